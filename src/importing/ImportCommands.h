#pragma once

namespace shelfmark {

class RecordWindow;

// File > Import a book list...: a CSV such as the book-list services and spreadsheets export,
// read by the same rules as shelfmark-export --from-csv, shown in the import dialog and added
// at the end of the open catalogue, every record or none.
void importBookList(RecordWindow &window);

} // namespace shelfmark

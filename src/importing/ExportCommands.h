#pragma once

namespace shelfmark {

class RecordWindow;

// File > Export...: every record of the catalogue as a CSV file, or as the printable HTML list
// (a name ending in .html or .htm), written as shelfmark-export --csv and --html write them,
// through one replacement of the file chosen.
void exportCatalogue(RecordWindow &window);

} // namespace shelfmark

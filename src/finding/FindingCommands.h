#pragma once

namespace shelfmark {

class RecordWindow;

// Looks through the catalogue from record 1 for the text typed into frmSearch, in the one
// field and the one way chosen there, stopping at the first match or going from match to
// match with a question after each.
void SearchRecords(RecordWindow &window);
// Shows the record whose number is chosen or typed in frmGoto.
void GoToRecord(RecordWindow &window);
// Lists every title in alphabetical order in frmSort and shows the record of the one chosen.
void ShowSortedIndex(RecordWindow &window);
// Lists the titles of the records of the type chosen in frmType, as ShowSortedIndex does.
void ShowRecordsByType(RecordWindow &window);

} // namespace shelfmark

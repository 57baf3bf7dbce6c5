#pragma once

namespace shelfmark {

class RecordWindow;

// The print command: asks frmPrint which record, fields, date line and copies, then prints
// one page per copy on the default printer, each copy its own job. A printer failure is
// reported with its reason and ends the command.
void PrintRecord(RecordWindow &window);

} // namespace shelfmark

#pragma once

#include "PrintJob.h"

namespace shelfmark {

// Starts a document for the system's default printer (a CUPS queue). The page is drawn into a
// PDF of the queue's page size and printable area and handed to the queue with lp when the
// document ends, so that a refused job is reported with the scheduler's own words; Qt's own
// CUPS hand-off drops that answer.
PrintJobStart startDefaultPrintJob();

} // namespace shelfmark

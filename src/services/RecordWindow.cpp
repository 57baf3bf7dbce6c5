/*
 * Runs the catalogue's check and, when it fails, extends the reason with the consequence, so one
 * message carries both.
 */
#include "RecordWindow.h"

#include "Catalogue.h"
#include "IoResult.h"

namespace shelfmark {

IoResult RecordWindow::checkUnchanged(const QString &consequence, Unchanged what)
{
    const qint32 shown = shownRecordNumber();
    // With no record on display, number 0, there is nothing to compare, so the check without a
    // record runs instead.
    const IoResult checked = what == Unchanged::ShownRecordToo && shown > 0
                                 ? catalogue().checkUnchanged(shown, shownRecord())
                                 : catalogue().checkUnchanged();
    return withConsequence(checked, consequence);
}

IoResult RecordWindow::withConsequence(const IoResult &checked, const QString &consequence)
{
    if (checked)
        return checked;
    return IoResult::failure(checked.what(),
                             checked.reason() + QStringLiteral(".\n\n") + consequence);
}

} // namespace shelfmark

#include "PrintRecord.h"

#include "RecordNumber.h"

#include "PrintDialog.h"
#include "PrintPage.h"

#include "BusyPointer.h"
#include "Catalogue.h"
#include "FieldBox.h"
#include "IoResult.h"
#include "Platform.h"
#include "RecordWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace shelfmark {
namespace {

// More copies than this are not a count anyone means; the old program's whole numbers stopped
// here as well.
constexpr qint64 MaxCopies = 32767;

void notice(RecordWindow &window, const QString &text)
{
    Platform &platform = window.platform();
    platform.beep();
    platform.showMessage(window.dialogParent(), text, programTitle(), MessageIcon::Exclamation,
                         MessageButtons::Ok);
}

void noSuchRecord(RecordWindow &window)
{
    notice(window, QStringLiteral("Sorry, no such record !"));
}

// Makes the typed record current and shows it; false when the command ends here.
bool chooseRecord(RecordWindow &window, const QString &entry)
{
    // The same rule as go-to: an empty entry ends the command without a word.
    Catalogue &catalogue = window.catalogue();
    const RecordNumberEntry read = readRecordNumber(entry, catalogue.count());
    if (read.kind != RecordNumberEntry::Kind::Record) {
        if (read.kind == RecordNumberEntry::Kind::Refused)
            noSuchRecord(window);
        return false;
    }
    const qint32 chosen = read.number;
    // Read first: a record that cannot be read must not become current while the boxes still
    // show another one, which would then be printed under its number.
    BookRecord record;
    if (!window.report(catalogue.read(chosen, record)))
        return false;
    catalogue.setCurrent(chosen);
    window.ShowRecord();
    window.showIndexEntry(chosen - 1);
    return true;
}

PageContent contentOf(RecordWindow &window, const PrintDialog &dialog)
{
    PageContent content;
    const bool all = dialog.chkAll->isChecked();
    const QCheckBox *choices[FieldCount] = {
        dialog.chkTitle,     dialog.chkAuthor,      dialog.chkYear,
        dialog.chkPublisher, dialog.chkDescription, dialog.chkISBN,
        dialog.chkType,      dialog.chkPages,       dialog.chkPrice};
    for (int i = 0; i < FieldCount; ++i) {
        content.values[size_t(i)] = window.fieldBox(static_cast<Field>(i))->text();
        content.printed[size_t(i)] = all || choices[i]->isChecked();
    }
    content.dateLine = dialog.chkPrintDateTime->isChecked();
    return content;
}

// Each copy is a document of its own; the first failure ends the printout.
void printCopies(RecordWindow &window, PageContent content, qint64 copies)
{
    Platform &platform = window.platform();
    QString failure;
    BusyPointer busy(platform);
    for (qint64 copy = 1; copy <= copies && failure.isEmpty(); ++copy) {
        PrintJobStart start = platform.startPrintJob();
        if (!start.job) {
            failure = start.failure;
            break;
        }
        content.date = platform.currentDate();
        content.time = platform.currentTime();
        PrintPage(*start.job, content);
        if (!start.job->endDocument())
            failure = start.job->failureReason();
    }
    busy.end();
    if (!failure.isEmpty())
        notice(window, QStringLiteral("The record could not be printed.\n\n") + failure);
}

} // namespace

void PrintRecord(RecordWindow &window)
{
    Platform &platform = window.platform();
    // Built afresh each time, so no choice is kept from one printout to the next.
    PrintDialog dialog(platform, window.dialogParent());
    platform.runModal(dialog);
    window.focusIndexList();
    const QString copiesText = dialog.cboCopies->currentText();
    if (dialog.cancelled())
        return;

    const std::optional<double> typed = numberFromEntry(copiesText);
    if (!typed) {
        notice(window, QStringLiteral("Sorry, the number of copies must be a number !"));
        return;
    }
    // A half goes to the even neighbour, as for a record number.
    const double copies = std::nearbyint(*typed);
    if (copies > MaxCopies) {
        notice(
            window,
            QStringLiteral("Sorry, the number of copies cannot be more than %1 !").arg(MaxCopies));
        return;
    }
    if (dialog.optSpecific->isChecked() && !chooseRecord(window, dialog.txtRecord->text()))
        return;
    // Below one copy nothing is printed; the count is only converted once it is in range.
    printCopies(window, contentOf(window, dialog), copies < 1 ? 0 : static_cast<qint64>(copies));
}

} // namespace shelfmark

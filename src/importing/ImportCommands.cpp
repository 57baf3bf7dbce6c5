/*
 * Takes an import from the choice of a list to the message that ends it. The catalogue's titles
 * are read once and serve two readings of the list: the scans the dialog shows, and the ListPass
 * whose records go to Catalogue::appendAll in pieces. The dialog's settings and the stamp of its
 * last scan join the two, so that the second reading can be held to what was shown.
 */
#include "ImportCommands.h"

#include "ImportDialog.h"
#include "ListPass.h"
#include "ProgressDialog.h"

#include "BusyPointer.h"
#include "Catalogue.h"
#include "ListText.h"
#include "Platform.h"
#include "RecordWindow.h"

#include <QFileInfo>

namespace shelfmark {
namespace {

// Records handed to the append at a time (about 1 MB).
constexpr qsizetype kPieceRecords = 1024;

// The one message after an import: how many were added, and what was passed by.
QString addedMessage(const ListCounts &counts, const QString &catalogue, bool duplicatesSkipped)
{
    // Both values go in by one arg call, so a "%1" within the catalogue's name stays as it is.
    QString text = QStringLiteral("%1 added to %2.")
                       .arg(plural(counts.toAdd, "record was", "records were"), catalogue);
    QStringList skipped;
    // ListPass counts duplicates even when they are added, so the count alone does not tell that
    // they were skipped.
    if (duplicatesSkipped && counts.duplicates > 0)
        skipped.append(plural(counts.duplicates, "title already in the catalogue",
                              "titles already in the catalogue"));
    if (counts.refused > 0)
        skipped.append(
            plural(counts.refused, "row that could not be added", "rows that could not be added"));
    if (counts.emptyRows > 0)
        skipped.append(plural(counts.emptyRows, "empty row", "empty rows"));
    if (!skipped.isEmpty())
        text += QStringLiteral(" Skipped: ") + skipped.join(QStringLiteral(", ")) + u'.';
    return text;
}

} // namespace

void importBookList(RecordWindow &window)
{
    Platform &platform = window.platform();
    Catalogue &catalogue = window.catalogue();
    // Said before any dialog, as Add does: a catalogue open for reading only, or full.
    if (!window.report(catalogue.appendable()))
        return;
    const QString path = platform.chooseFile(
        window.dialogParent(), Platform::FileChoice::Open, QStringLiteral("Import a book list"),
        QString(), QStringLiteral("Book lists (*.csv *.tsv *.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    QStringList titles;
    if (!window.report(catalogue.readTitles(titles)))
        return;
    const QSet<QString> known(titles.cbegin(), titles.cend());

    // The dialog calls this reader already in its constructor and again at later changes, so path
    // and known must outlive it.
    ImportDialog dialog(
        platform, QFileInfo(path).fileName(),
        [&](ListSettings &settings) {
            const BusyPointer busy(platform);
            return scanList(path, settings, known, ImportDialog::PreviewRows);
        },
        window.dialogParent());
    platform.runModal(dialog);
    window.focusIndexList();
    if (!dialog.importChosen())
        return;
    // Duplicates were judged by titles read before the dialog opened; a catalogue changed since
    // then would make that judgement stale.
    if (!window.confirmUnchanged(QStringLiteral("Nothing is added. The catalogue is read again "
                                                "and shown from its first record."),
                                 RecordWindow::Unchanged::File))
        return;

    // The list is read again as the dialog last read it, and added in one replacement.
    ListPass pass(path, dialog.settings(), known);
    const QString nothing =
        QStringLiteral("No record is added to %1; it is unchanged").arg(catalogue.name());
    if (!pass.open()) {
        window.report(IoResult::failure(nothing, pass.error()));
        return;
    }
    // Progress is measured against old and new records together: 200 in the catalogue and 30 to
    // add give 230.
    const qint64 total = catalogue.count() + dialog.scan().counts.toAdd;
    AppendedCopy::Outcome outcome;
    ProgressDialog progress(
        QStringLiteral("Adding the records"),
        [&](const ProgressDialog::Progress &step) {
            BookRecord record;
            outcome = catalogue.appendAll(
                [&](QByteArray &piece) {
                    // 1500 records come as 1024 with true, then 476 with false; exactly 1024 leave
                    // an empty piece for a second call. False also follows a failed read, which
                    // only pass.error() tells from the end of the list.
                    for (qsizetype n = 0; n < kPieceRecords; ++n) {
                        if (!pass.next(record))
                            return false;
                        piece.append(record.bytes().data(), BookRecord::Size);
                    }
                    return true;
                },
                // Up to the rename, the list must be the one the dialog showed.
                [&](qint64 copied) {
                    // When step returns false the stamps are not compared, so pass.error() gains
                    // no message about a changed list.
                    return step(copied, total) && pass.error().isEmpty()
                           && pass.unchangedSince(dialog.scan().stamp);
                });
        },
        window.dialogParent());
    platform.runModal(progress);
    window.focusIndexList();
    // Looked at before outcome.stopped, which returns without a message: a list that failed or
    // changed would otherwise go unreported.
    if (!pass.error().isEmpty()) {
        window.report(IoResult::failure(nothing, pass.error()));
        return;
    }
    if (outcome.stopped)
        return;
    if (!outcome.appended) {
        window.report(outcome.io);
        if (outcome.changedOutside)
            window.ReopenDataFile();
        return;
    }
    window.showWhetherChangeable();
    window.EnableRecordCommands();
    window.rebuildIndexList();
    window.ShowRecord();
    window.selectIndexEntry(catalogue.current() - 1);
    platform.showMessage(
        window.dialogParent(),
        addedMessage(pass.counts(), catalogue.name(), !dialog.settings().addDuplicates),
        programTitle(), MessageIcon::Information, MessageButtons::Ok);
    window.report(outcome.io);
}

} // namespace shelfmark

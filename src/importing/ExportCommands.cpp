/*
 * Exports the catalogue as CSV or as a printable HTML page to a path the user picks.
 * exportCatalogue settles path and format, refuses the catalogue's own file, and gives the work to
 * a ProgressDialog as a callback. Records become text in one shared buffer, which flush moves to a
 * ReplacementFile piece by piece, and commit puts the file in place at the end. Errors travel in
 * result and a stop by the user in cancelled; what the user is told is decided from them once the
 * dialog has closed.
 */
#include "ExportCommands.h"

#include "ProgressDialog.h"

#include "Catalogue.h"
#include "CatalogueText.h"
#include "IoResult.h"
#include "ListOrder.h"
#include "ListText.h"
#include "Platform.h"
#include "RecordWindow.h"
#include "ReplacementFile.h"
#include "SystemFile.h"

#include <QDir>
#include <QFileInfo>

namespace shelfmark {
namespace {

// Written out in pieces of about this size; progress is told as often.
constexpr qsizetype kPiece = 1 << 20;
constexpr qint32 kRecordsPerStep = 1024;

// Whether path names the catalogue's file by another name than its own: a link to it or to
// its folder, another mount of its folder, or on a drive that folds letter case (FAT, exFAT),
// its name in other letters, which such a drive's FUSE driver gives an inode number of its own.
bool namesTheCatalogue(const QString &path, const QString &catalogue)
{
    const QFileInfo target(SystemFile::finalPath(path));
    const QFileInfo own(SystemFile::finalPath(catalogue));
    SystemFile::Stamp targetFile;
    SystemFile::Stamp ownFile;
    // A new export usually has no file yet, so there is no identity to compare and the absolute
    // paths decide.
    if (SystemFile::stampOf(target.filePath(), targetFile) != 0
        || SystemFile::stampOf(own.filePath(), ownFile) != 0)
        return target.absoluteFilePath() == own.absoluteFilePath();
    // One identity means one file, whatever the two names are.
    if (targetFile.identity == ownFile.identity)
        return true;
    SystemFile::Stamp targetFolder;
    SystemFile::Stamp ownFolder;
    // Different identities leave only the drive that folds letter case, which needs one shared
    // folder and names that differ in nothing but case. Take Books.dat against books.dat: if the
    // folder lists Books.dat in just that spelling, it is a second file; if it lists only
    // books.dat, the path leads to the catalogue.
    if (target.fileName().compare(own.fileName(), Qt::CaseInsensitive) != 0
        || SystemFile::stampOf(target.absolutePath(), targetFolder) != 0
        || SystemFile::stampOf(own.absolutePath(), ownFolder) != 0
        || targetFolder.identity != ownFolder.identity)
        return false;
    // The name in other letters is a file of its own only where the folder lists it so.
    return !QDir(target.absolutePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System)
                .contains(target.fileName());
}

} // namespace

void exportCatalogue(RecordWindow &window)
{
    Platform &platform = window.platform();
    Catalogue &catalogue = window.catalogue();
    QString path = platform.chooseFile(
        window.dialogParent(), Platform::FileChoice::Save, QStringLiteral("Export the catalogue"),
        QDir(QFileInfo(catalogue.path()).path()).filePath(QStringLiteral("books.csv")),
        QStringLiteral("CSV file (*.csv);;Printable list (*.html)"));
    if (path.isEmpty())
        return;
    // The suffix picks the format, not the filter chosen in the dialog: list.html becomes a page,
    // list becomes list.csv, and list.txt keeps its name but holds CSV.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool html = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
    // Done before name is taken and the catalogue is compared, so that both see the final path.
    if (suffix.isEmpty())
        path += QStringLiteral(".csv");
    const QString name = QFileInfo(path).fileName();
    const QString what = QStringLiteral("%1 is not written").arg(name);
    if (namesTheCatalogue(path, catalogue.path())) {
        window.report(IoResult::failure(what, QStringLiteral("It is the catalogue itself")));
        return;
    }

    // The new file has no name until it is whole and synced; an old one stays until then.
    ReplacementFile file(path);
    IoResult result = IoResult::success();
    // Stores the error and returns false, so that a step can record its failure and stop in one
    // statement.
    const auto failed = [&](const QString &step, int error) {
        result = IoResult::fromErrno(QStringLiteral("%1: %2").arg(what, step), error);
        return false;
    };
    QByteArray bytes;
    // Must run once more after the last record, since what is left is usually less than a piece.
    // resize(0) empties the buffer but keeps its memory for the next piece.
    const auto flush = [&] {
        if (const int error = file.write(bytes.constData(), bytes.size()))
            return failed(QStringLiteral("cannot write it"), error);
        bytes.resize(0);
        return true;
    };
    bool cancelled = false;
    ProgressDialog progress(
        QStringLiteral("Exporting the catalogue"),
        [&](const ProgressDialog::Progress &step) {
            ReplacementFile::removeStaleTemporaries(path);
            if (const int error =
                    file.createUnnamedOrNamed(ReplacementFile::namedTemporaryFor(path))) {
                failed(QStringLiteral("cannot create it"), error);
                return;
            }
            const qint32 count = catalogue.count();
            BookRecord record;
            qint32 done = 0;
            // One record into the file; false to stop.
            const auto putRecord = [&](const BookRecord &one) {
                if (html)
                    appendHtmlRow(bytes, one);
                else
                    appendCsvRecord(bytes, one);
                // Tested after the record is added, so a piece can exceed kPiece by part of a
                // record, and a record is not split between two writes.
                if (bytes.size() >= kPiece && !flush())
                    return false;
                // The old value of done is tested and the new one reported: step hears of records
                // 1, 1025, 2049 and so on. A false answer from it means stop.
                if (done++ % kRecordsPerStep == 0 && !step(done, count)) {
                    cancelled = true;
                    return false;
                }
                return true;
            };
            const auto put = [&](qint32 number) {
                // The outcome is stored in result before it is tested, so a failed read is still
                // there to report after the walk has stopped.
                if (result = catalogue.read(number, record); !result)
                    return false;
                return putRecord(record);
            };
            // Turns false when a record could not be read or written or the user stopped. It is
            // kept apart from result because a cancel is no error and leaves result a success.
            bool whole = true;
            if (html) {
                bytes.append(htmlPageStart(catalogue.name(), count));
                // The page is in list order, so this takes two walks: the scan hands each number
                // and title to visit, then the numbers come back in order and put reads each
                // record singly.
                const IoResult ordered = ListOrder::run(
                    [&](const ListOrder::TitleVisit &visit) {
                        // scan stops when its callback returns true, while visit and putRecord
                        // return false to stop, hence the negation here and in the CSV branch.
                        return catalogue.scan(1, [&](qint32 number, const BookRecord &stored) {
                            return !visit(number, stored.rawField(Field::Title));
                        });
                    },
                    [&](qint32 number) { return whole = put(number); });
                if (!ordered)
                    result = ordered;
            } else {
                appendCsvHeader(bytes);
                // In file order, read in large blocks.
                const IoResult read = catalogue.scan(1, [&](qint32, const BookRecord &stored) {
                    return !(whole = putRecord(stored));
                });
                if (!read)
                    result = read;
            }
            // Leaving before commit means that nothing is put at path after a cancel or an error.
            if (!whole || !result)
                return;
            if (html)
                bytes.append(htmlPageEnd());
            if (!flush())
                return;
            // Read before commit, while path still names the old file, so that a replaced file
            // keeps its permissions. A negative answer gives 0644: the owner may write, everyone
            // may read.
            const int mode = SystemFile::permissionsOf(path);
            if (const int error = file.commit(mode < 0 ? 0644 : mode)) {
                // By this step the file already has its name, so the message must not say that it
                // is not written. It still counts as an error.
                if (file.failedStep() == ReplacementFile::Step::SyncFolder)
                    result = IoResult::fromErrno(
                        QStringLiteral("%1 was written, but its folder could not be synced; a "
                                       "power cut now could undo it")
                            .arg(name),
                        error);
                else
                    failed(QStringLiteral("cannot put it in place"), error);
                return;
            }
            // The regular reports seldom end on the last record: with 2000 records the last one
            // was 1025.
            step(count, count);
        },
        window.dialogParent());
    platform.runModal(progress);
    window.focusIndexList();
    // Checked ahead of the report, so a cancelled export ends without a message.
    if (cancelled || progress.cancelled())
        return;
    if (!window.report(result))
        return;
    platform.showMessage(
        window.dialogParent(),
        QStringLiteral("%1 of %2 exported to %3.")
            .arg(plural(catalogue.count(), "record", "records"), catalogue.name(), name),
        programTitle(), MessageIcon::Information, MessageButtons::Ok);
}

} // namespace shelfmark

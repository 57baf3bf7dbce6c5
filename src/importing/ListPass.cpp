/*
 * Reads a book list row by row into records, by the same code for the dialog's scan and for the
 * append. open() settles the encoding, the header and the fields of the columns, and must succeed
 * before next() is called; next() then gives one record to add at a time and counts what it passes
 * over. scanList runs a pass to its end and keeps the first records, the counts and the stamp.
 * Failures stay in m_error, where callers find them after a false return.
 */
#include "ListPass.h"

#include "IoResult.h"
#include "ListText.h"
#include "Windows1252.h"

#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shelfmark {
namespace {

// What a refused row or a duplicate is listed with, at most.
constexpr qsizetype kListed = 5;
// As the tool: no more of a value is kept than a field could use.
constexpr qsizetype kValueLimit = 8 * 1024;

} // namespace

// The title as stored, without its padding, so duplicates are compared after cutting and
// replacing. Two long titles that differ only past the cut are the same here; "Emma" and "emma"
// are not.
QString titleOf(const BookRecord &record)
{
    return decodeWindows1252(trimTrailingSpaces(record.rawField(Field::Title)));
}

// The titles are copied, as next() adds to them: each pass starts from the caller's set and leaves
// that set unchanged.
ListPass::ListPass(const QString &path, const ListSettings &settings, const QSet<QString> &titles)
    : m_path(path), m_settings(settings), m_titles(titles)
{}

bool ListPass::open()
{
    if (openAs(m_settings.options.encoding))
        return true;
    // Only when no encoding was set is the second one tried. The choice hangs on the words of the
    // error message, here and in scanList, so rewording that message would end the fallback.
    if (m_settings.options.encoding.isEmpty() && m_error.contains(u"not UTF-8"))
        return openAs(QStringLiteral("windows-1252"));
    return false;
}

bool ListPass::openAs(const QString &encoding)
{
    // open() may come here twice, so what the first attempt left is cleared, the reader before the
    // file it reads from.
    m_error.clear();
    m_reader.reset();
    m_file.close();
    m_file.setFileName(m_path);
    const QString name = QFileInfo(m_path).fileName();
    // Only a regular file: a FIFO would hold the open (and the window) until some program wrote
    // to it, so the file is looked at through a handle that does not wait.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {
    };
    // The checks look at the open handle, not at the path again, so they hold for the very file
    // that is read.
    const int error = fd < 0                    ? errno
                      : ::fstat(fd, &info) != 0 ? errno
                      : S_ISDIR(info.st_mode)   ? EISDIR
                      : !S_ISREG(info.st_mode)  ? IoResult::NotRegularFile
                                                : 0;
    // m_file closes the handle once it has taken it; until then it is closed by hand.
    if (error != 0 || !m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        m_error = QStringLiteral("Cannot open %1: %2")
                      .arg(name, error ? IoResult::reasonFor(error) : m_file.errorString());
        return false;
    }
    // The stamp of the file opened, not of whatever has its name by now: a list put in its
    // place meanwhile is not added under the stamp of the one shown. A stamp that cannot be
    // taken matches none: the list is then never added unseen.
    if (SystemFile::stampOfOpen(m_file.handle(), m_stamp) != 0)
        m_stamp = SystemFile::Stamp{{}, -1, 0, 0};
    m_reader.emplace(m_file, encoding, m_settings.options.delimiter);
    m_reader->setLimits(ImportColumns::NameLimit, ImportColumns::ColumnLimit + 1);
    CsvRow header;
    if (!m_reader->next(header)) {
        m_error = m_reader->error().isEmpty()
                      ? QStringLiteral("%1 is empty: it has no header row").arg(name)
                      : QStringLiteral("%1 cannot be read as a book list: %2")
                            .arg(name, m_reader->error());
        return false;
    }
    QString said;
    QTextStream err(&said);
    if (m_columns.read(header, name, m_settings.options, err) != ImportColumns::Verdict::Sound) {
        err.flush();
        m_error = said.trimmed();
        return false;
    }
    // Applied after the header is matched, so that a choice wins over the match. A choice for
    // column 7 is passed over while the list has only five columns.
    for (auto chosen = m_settings.chosen.cbegin(); chosen != m_settings.chosen.cend(); ++chosen) {
        if (chosen.key() < m_columns.count())
            m_columns.choose(chosen.key(), chosen.value());
    }
    // Must follow the choices, which can give the Title a column or take its last one away.
    // m_columns stays filled on this failure, and scanList still hands the columns to the dialog.
    if (m_columns.sourcesOf(Field::Title).isEmpty()) {
        m_error = QStringLiteral("No column of %1 goes to the Title: choose Title for one of "
                                 "them")
                      .arg(name);
        return false;
    }
    // The header was read under the limits for names; the rows need those for values.
    m_reader->setLimits(kValueLimit, m_columns.count() + 1);
    return true;
}

// Gives the next record to add, passing over empty and refused rows and, unless they are wanted,
// duplicates. False means the end or a failed read, told apart by error(). The record may have
// been written to by a row passed over, so it counts only after true.
bool ListPass::next(BookRecord &record, QList<RowNote> *notes)
{
    while (m_reader->next(m_row)) {
        ++m_counts.rows;
        const RowShape shape = recordFromRow(m_row, m_columns, m_settings.options, record, m_notes);
        if (shape == RowShape::Empty) {
            ++m_counts.emptyRows;
            continue;
        }
        if (shape == RowShape::Refused) {
            ++m_counts.refused;
            for (const RowNote &note : m_notes) {
                if (note.refuses() && m_counts.refusals.size() < kListed)
                    m_counts.refusals.append(
                        QStringLiteral("line %1: %2").arg(m_row.line).arg(note.text));
            }
            continue;
        }
        const QString title = titleOf(record);
        // Titles met earlier in the list count as well: if it has "Emma" twice and the catalogue
        // has none, the first is added and the second is a duplicate.
        if (m_titles.contains(title)) {
            ++m_counts.duplicates;
            if (m_counts.duplicateTitles.size() < kListed)
                m_counts.duplicateTitles.append(title);
            if (!m_settings.addDuplicates)
                continue;
        }
        m_titles.insert(title);
        // Reached only by rows that are added, so values cut in a skipped duplicate do not count.
        for (const RowNote &note : m_notes) {
            m_counts.cutValues += note.kind == RowNote::Kind::Cut ? 1 : 0;
            m_counts.replacedCharacters += note.kind == RowNote::Kind::Replaced ? note.count : 0;
            m_counts.notTypes += note.kind == RowNote::Kind::NotABookType ? 1 : 0;
        }
        m_counts.shortRows += shape == RowShape::Short ? 1 : 0;
        ++m_counts.toAdd;
        if (notes)
            *notes = m_notes;
        return true;
    }
    if (!m_reader->error().isEmpty())
        m_error = QStringLiteral("%1 cannot be read on: %2")
                      .arg(QFileInfo(m_path).fileName(), m_reader->error());
    return false;
}

// The file opened must be the one shown, and the path must still lead to it unchanged. The size of
// -1 set by openAs() is turned down first, so two stamps that could not be taken never pass as
// equal.
bool ListPass::unchangedSince(const SystemFile::Stamp &shown)
{
    SystemFile::Stamp now;
    if (m_stamp.size >= 0 && m_stamp == shown && SystemFile::stampOf(m_path, now) == 0
        && now == shown)
        return true;
    // An earlier read error is kept, as it tells more than the change does.
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1 was changed by another program after it was shown. Import "
                                 "it again to see it as it is now")
                      .arg(QFileInfo(m_path).fileName());
    return false;
}

ListScan scanList(const QString &path, ListSettings &settings, const QSet<QString> &titles,
                  qsizetype previewRows)
{
    ListScan scan;
    // Twice at most: the second attempt has its encoding set, so it cannot ask for another. Each
    // starts with an empty scan and a new pass, or rows read before the bad bytes would be counted
    // twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        scan = ListScan();
        ListPass pass(path, settings, titles);
        if (pass.open()) {
            BookRecord record;
            QList<RowNote> notes;
            while (pass.next(record, &notes)) {
                // The pass runs on for the counts after the preview is full: of 300 records, 20
                // may be kept while toAdd still reaches 300.
                if (scan.preview.size() >= previewRows)
                    continue;
                scan.preview.append(record);
                QList<Field> cut;
                for (const RowNote &note : notes) {
                    if (note.kind == RowNote::Kind::Cut && note.field)
                        cut.append(*note.field);
                }
                scan.previewCut.append(cut);
            }
        }
        scan.error = pass.error();
        scan.encoding = pass.encoding();
        scan.delimiter = pass.delimiter();
        scan.counts = pass.counts();
        scan.stamp = pass.stamp();
        for (qsizetype c = 0; c < pass.columns().count(); ++c) {
            scan.columnNames.append(pass.columns().nameOf(c));
            scan.fields.append(pass.columns().fieldOf(c));
        }
        // Bytes that are not UTF-8 further down: the whole file is read as ANSI instead.
        if (scan.error.contains(u"not UTF-8") && settings.options.encoding.isEmpty()) {
            settings.options.encoding = QStringLiteral("windows-1252");
            continue;
        }
        break;
    }
    // Keeps the encoding found, so that later scans and the append read the list by the same one
    // instead of detecting it again.
    if (settings.options.encoding.isEmpty() && scan.error.isEmpty())
        settings.options.encoding = scan.encoding;
    return scan;
}

} // namespace shelfmark

#include "FindingCommands.h"

#include "GotoDialog.h"
#include "SearchDialog.h"
#include "SearchMatch.h"
#include "SortDialog.h"
#include "TitleOrder.h"
#include "TypeDialog.h"

#include "BusyPointer.h"
#include "Catalogue.h"
#include "FieldBox.h"
#include "InParts.h"
#include "Platform.h"
#include "RecordNumber.h"
#include "RecordWindow.h"
#include "TitleSlots.h"
#include "Windows1252.h"
#include "YesNoDialog.h"

#include <QLabel>
#include <QPalette>
#include <QTextCursor>

#include <algorithm>
#include <cstring>
#include <vector>

namespace shelfmark {
namespace {

// The title the keyword modes give their notice at the last record.
QString keywordTitle() { return QStringLiteral("Lorekeep: Books"); }

void notify(RecordWindow &window, const QString &text, const QString &title, MessageIcon icon)
{
    Platform &platform = window.platform();
    platform.beep();
    platform.showMessage(window.dialogParent(), text, title, icon, MessageButtons::Ok);
}

// Makes number current and shows it, then highlights its index entry without the pick, which
// would go to the first record of that title instead. False when the record could not be read
// (that is reported, and the display stays whole on the record shown before).
bool showRecordOnly(RecordWindow &window, qint32 number)
{
    window.catalogue().setCurrent(number);
    window.ShowRecord();
    if (window.catalogue().current() != number)
        return false;
    window.showIndexEntry(number - 1);
    return true;
}

// Selects the match in its box. The index list has the focus meanwhile, so the selection is
// drawn in the colours of a focused box, or it could fade to nothing.
void selectMatch(FieldBox &box, qsizetype start, qsizetype length)
{
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    QPalette palette = box.palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    box.setPalette(palette);
}

// One run of the search, from record 1 to the end of the file.
class SearchRun
{
public:
    SearchRun(RecordWindow &window, const SearchMode *mode, QString typed)
        : m_window(window), m_mode(mode), m_typed(std::move(typed)),
          m_bytesMatch(mode ? *mode : searchModes().front(), m_typed)
    {}

    void run()
    {
        if (m_mode && !scan())
            return;
        finalReport();
    }

private:
    enum class Found { Nothing, Match, Failed };

    // The records from first on, up to the next match. Only where the walk stops is a record
    // shown: the window is not redrawn before the command returns, so the records passed by
    // would never be seen, and showing each one would cost the time of reading it twice.
    Found scanFrom(qint32 first, qint32 &matched, qsizetype &at)
    {
        const Catalogue &catalogue = m_window.catalogue();
        IoResult result;
        {
            // Normal again before anything is asked or shown.
            BusyPointer busy(m_window.platform());
            result = m_bytesMatch.usable() ? findOnBytes(first, matched, at)
                                           : findDecoded(first, matched, at);
        }
        if (!m_window.report(result))
            return Found::Failed;
        if (matched == 0)
            return showRecordOnly(m_window, catalogue.count()) ? Found::Nothing : Found::Failed;
        return showRecordOnly(m_window, matched) ? Found::Match : Found::Failed;
    }

    // Decoding each record's field costs more than reading it: the walk looks at the bytes,
    // in parts side by side, and decodes only the field that matched, for the match's place.
    IoResult findOnBytes(qint32 first, qint32 &matched, qsizetype &at) const
    {
        const Catalogue &catalogue = m_window.catalogue();
        const FieldLayout layout = fieldLayout(m_mode->field);
        // Each part keeps the record it stopped at and its field.
        struct Stop {
            qint32 number = 0;
            QByteArray field;
        };
        std::vector<Stop> stops(size_t(catalogue.partsFrom(first)));
        const IoResult result = catalogue.findRecord(
            first,
            [&](int part, qint32 number, QByteArrayView bytes) {
                const QByteArrayView field =
                    trimTrailingSpaces(bytes.sliced(layout.offset, layout.width));
                if (!m_bytesMatch.matches(field))
                    return false;
                stops[size_t(part)] = {number, field.toByteArray()};
                return true;
            },
            matched);
        for (const Stop &stop : stops) {
            if (matched != 0 && stop.number == matched)
                at = findMatch(*m_mode, boxTextFromField(stop.field), m_typed).value_or(0);
        }
        return result;
    }

    // A typed line break matches each of the ways the file may hold one: on the box text.
    IoResult findDecoded(qint32 first, qint32 &matched, qsizetype &at) const
    {
        return m_window.catalogue().scan(first, [&](qint32 number, const BookRecord &record) {
            const std::optional<qsizetype> found =
                findMatch(*m_mode, boxTextFromField(record.FieldText(m_mode->field)), m_typed);
            if (!found)
                return false;
            matched = number;
            at = *found;
            return true;
        });
    }

    // False when the command ends inside the scan, with nothing more to report.
    bool scan()
    {
        Platform &platform = m_window.platform();
        const qint32 count = m_window.catalogue().count();
        for (qint32 first = 1; first <= count;) {
            qint32 matched = 0;
            qsizetype at = 0;
            const Found found = scanFrom(first, matched, at);
            if (found == Found::Failed)
                return false;
            if (found == Found::Nothing)
                return true;
            platform.beep();
            selectMatch(*m_window.fieldBox(m_mode->field), at, m_typed.size());
            platform.beep();
            if (!m_mode->stepping) {
                m_tally = 2;
                return true;
            }
            m_tally += 2;
            m_lastMatch = matched;
            const YesNoAnswer answer = AskYesNo(platform, m_window.dialogParent(),
                                                QStringLiteral("Search criteria: <") + m_typed
                                                    + QStringLiteral("> found. Search for next?"));
            // Closing the question from its window menu goes on, as Yes does.
            if (answer == YesNoAnswer::No)
                return false;
            if (matched == count) {
                notify(m_window, noMoreText(),
                       m_mode->keywordTitle ? keywordTitle() : programTitle(),
                       MessageIcon::Information);
                showRecordOnly(m_window, m_lastMatch);
                return false;
            }
            first = matched + 1;
        }
        return true;
    }

    void finalReport()
    {
        if (m_tally == 1) {
            notify(m_window,
                   QStringLiteral("Sorry, the following search criteria: <") + m_typed
                       + QStringLiteral("> is not found!"),
                   programTitle(), MessageIcon::Information);
        } else if (m_tally >= 3) {
            notify(m_window, noMoreText(), programTitle(), MessageIcon::Information);
            showRecordOnly(m_window, m_lastMatch);
        }
    }

    QString noMoreText() const
    {
        return QStringLiteral(
                   "Sorry, there is no more record matching the following search criteria: <")
               + m_typed + QStringLiteral("> .");
    }

    RecordWindow &m_window;
    const SearchMode *m_mode;
    const QString m_typed;
    const FieldBytesMatch m_bytesMatch;
    // 1 for nothing found, 2 for the match of a single-match mode, 1 + 2 per stepping match.
    qint32 m_tally = 1;
    qint32 m_lastMatch = 0;
};

void showTitleList(RecordWindow &window, SortDialog &dialog)
{
    window.platform().runModal(dialog);
    window.PickFromSortedList(dialog.chosenTitle());
}

} // namespace

void SearchRecords(RecordWindow &window)
{
    SearchDialog dialog(window.platform(), window.dialogParent());
    window.platform().runModal(dialog);
    window.focusIndexList();
    const QString typed = dialog.searchText();
    if (typed.isEmpty())
        return;
    SearchRun(window, dialog.modeInForce(), typed).run();
}

void GoToRecord(RecordWindow &window)
{
    // The menu item hides the toolbar's Goto caption too, as the button does.
    window.hideButtonCaption(QStringLiteral("Goto"));
    Catalogue &catalogue = window.catalogue();
    GotoDialog dialog(window.platform(), window.dialogParent());
    dialog.setRecordCount(catalogue.count());
    window.platform().runModal(dialog);
    window.focusIndexList();

    const RecordNumberEntry entry = readRecordNumber(dialog.entry(), catalogue.count());
    switch (entry.kind) {
    case RecordNumberEntry::Kind::Empty: return;
    case RecordNumberEntry::Kind::Refused:
        notify(window, QStringLiteral("Sorry, no such record !"), programTitle(),
               MessageIcon::Exclamation);
        return;
    case RecordNumberEntry::Kind::Record:
        catalogue.setCurrent(entry.number);
        window.ShowRecord();
        // A record that could not be read was reported; the pick would only read it again.
        if (catalogue.current() == entry.number)
            window.selectIndexEntry(entry.number - 1);
        return;
    }
}

void ShowSortedIndex(RecordWindow &window)
{
    const Catalogue &catalogue = window.catalogue();
    // The order made at an earlier open, while the file is as it was then, spares reading it.
    RecordWindow::TitleOrder order = window.keptTitleOrder();
    if (!order) {
        TitleSlots read;
        if (!window.report(catalogue.readTitleSlots(read)))
            return;
        order = std::make_shared<const std::vector<quint32>>(
            titleOrder(read.count(), [&read](qsizetype place) {
                return decodeWindows1252(trimTrailingSpaces(read.slot(place)));
            }));
        window.keepTitleOrder(order);
    }
    SortDialog dialog(window.platform(), window.dialogParent());
    // The list reads the titles it shows from the file, as the index list does. A title that
    // cannot be read shows empty; the failure is told when the dialog is left, and nothing is
    // picked, since the choice may be that empty title.
    IoResult failed = IoResult::success();
    dialog.setOrderedTitles(order, [&catalogue, &failed](quint32 place) {
        QByteArray slot;
        if (const IoResult read = catalogue.readTitleSlot(qint32(place) + 1, slot); !read) {
            if (failed)
                failed = read;
            return QString();
        }
        return decodeWindows1252(trimTrailingSpaces(slot));
    });
    dialog.setCaption(QStringLiteral("Sorted Index:"));
    dialog.lblStatus->setText(QStringLiteral("Total record(s): ")
                              + QString::number(catalogue.count()));
    window.platform().runModal(dialog);
    const std::optional<QString> chosen = dialog.chosenTitle();
    if (window.report(failed))
        window.PickFromSortedList(chosen);
}

void ShowRecordsByType(RecordWindow &window)
{
    TypeDialog typeDialog(window.platform(), window.dialogParent());
    window.platform().runModal(typeDialog);
    const QString chosen = typeDialog.chosenType();
    if (chosen.isEmpty())
        return;

    // Only the Type field is looked at, as bytes: padded to its width, as a record holding the
    // chosen type has it, so one comparison tells. A type no record can hold matches none.
    const FieldLayout type = fieldLayout(Field::Type);
    const QByteArray stored = encodeWindows1252(chosen);
    const bool storable = stored.size() <= type.width && !stored.endsWith(' ');
    const QByteArray padded =
        stored + QByteArray(type.width - std::min(stored.size(), qsizetype(type.width)), ' ');
    const Catalogue &catalogue = window.catalogue();
    std::vector<QList<QByteArray>> found(size_t(catalogue.partsFrom(1)));
    qint32 none = 0;
    const IoResult result = catalogue.findRecord(
        1,
        [&](int part, qint32, QByteArrayView bytes) {
            if (storable
                && std::memcmp(bytes.data() + type.offset, padded.constData(), size_t(type.width))
                       == 0)
                found[size_t(part)].append(
                    trimTrailingSpaces(bytes.first(fieldWidth(Field::Title))).toByteArray());
            return false;
        },
        none);
    QStringList titles;
    for (const QList<QByteArray> &part : found) {
        for (const QByteArray &title : part)
            titles.append(decodeWindows1252(title));
    }
    if (!window.report(result))
        return;
    if (titles.isEmpty()) {
        notify(window,
               QStringLiteral("There are no records that match the Type: <") + chosen
                   + QStringLiteral("> ."),
               programTitle(), MessageIcon::Exclamation);
        return;
    }
    SortDialog dialog(window.platform(), window.dialogParent());
    dialog.setTitles(titles);
    dialog.setCaption(QStringLiteral("Sorted Index by Type (") + chosen + QStringLiteral(") :"));
    dialog.lblStatus->setText(QString::number(titles.size())
                              + (titles.size() == 1 ? QStringLiteral(" record found.")
                                                    : QStringLiteral(" records found.")));
    showTitleList(window, dialog);
}

} // namespace shelfmark

#include "PrintPage.h"

#include "FieldNames.h"
#include "PrintJob.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace shelfmark {
namespace {

const QString kTimes = QStringLiteral("Times New Roman");
const QString kArial = QStringLiteral("Arial");

void setFont(PrintJob &job, const QString &name, qreal points, bool bold, bool italic)
{
    job.setFontName(name);
    job.setFontSize(points);
    job.setFontBold(bold);
    job.setFontItalic(italic);
}

// The layout has no page break of its own: a line that would pass the bottom of the page goes
// on a new page of the same document, at the height of the first line. Only a line's start
// moves (X is 0 after a line end), so a value never leaves its label's line.
void makeRoomForLine(PrintJob &job)
{
    if (job.currentX() != 0 || job.currentY() <= page::FirstLineY
        || job.currentY() + job.lineHeight() <= job.pageHeight())
        return;
    job.newPage();
    job.setCurrentY(page::FirstLineY);
}

QStringView withoutLeadingBlanks(QStringView text)
{
    while (text.startsWith(u' '))
        text = text.mid(1);
    return text;
}

// How much of text, printed from x, stays within the printable width: all of it; else the
// part before the last blank that fits; else, for a word wider than the room, as many of its
// characters as fit. Never nothing of a text that has something, so that every line moves on.
qsizetype fittingLength(const PrintJob &job, int x, QStringView text)
{
    const int room = job.pageWidth() - x;
    const auto fits = [&](qsizetype length) {
        return job.textWidth(text.first(length).toString()) <= room;
    };
    if (fits(text.size()))
        return text.size();
    // Widths grow with the length, so the longest prefix that fits is found by halving.
    qsizetype low = 0;
    qsizetype high = text.size() - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    if (low > 0 && text.at(low) == u' ')
        return low;
    const qsizetype blank = text.first(low).lastIndexOf(u' ');
    if (blank > 0)
        return blank;
    return std::max<qsizetype>(low, 1);
}

// One printed line from x; the caller has made sure it fits.
void printPiece(PrintJob &job, int x, QStringView piece)
{
    makeRoomForLine(job);
    job.setCurrentX(x);
    job.printText(piece.toString());
    job.endLine();
}

// Prints text from x and ends the line. A line that would pass the right edge of the page is
// broken where it leaves the page and goes on from x on the lines below, its leading blanks
// dropped as at every break.
void printLine(PrintJob &job, int x, QStringView text)
{
    for (;;) {
        const qsizetype length = fittingLength(job, x, text);
        printPiece(job, x, text.first(length));
        text = withoutLeadingBlanks(text.mid(length));
        if (text.isEmpty())
            return;
    }
}

// Lets the windows repaint during a long printout; user input waits, so that no command can
// run in the middle of a page.
void letWindowsRepaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace

const std::array<Field, FieldCount> &printedFieldOrder()
{
    static constexpr std::array<Field, FieldCount> order = {
        Field::Title, Field::Author, Field::Year,  Field::Publisher,  Field::ISBN,
        Field::Type,  Field::Pages,  Field::Price, Field::Description};
    return order;
}

QString printLabel(Field field) { return QString::fromLatin1(fieldNames(field).printed); }

QString dateLineText(const QDate &date, const QTime &time)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("This record is generated on ")
           + english.toString(date, QStringLiteral("dddd, MMMM dd, yyyy")) + QStringLiteral(" at ")
           + english.toString(time, QStringLiteral("hh:mm AP"));
}

void PrintPage(PrintJob &job, const PageContent &content)
{
    job.setCurrentX(page::LeftMargin);
    job.setCurrentY(page::FirstLineY);
    PrintBanner(job);
    PrintRule(job);
    if (content.dateLine)
        PrintDateLine(job, content.date, content.time);
    for (Field field : printedFieldOrder()) {
        const auto index = static_cast<size_t>(field);
        if (content.printed[index])
            PrintField(job, field, content.values[index]);
    }
    PrintRule(job);
}

void PrintBanner(PrintJob &job)
{
    job.setCurrentX(page::LeftMargin);
    job.setCurrentY(page::FirstLineY);
    setFont(job, kTimes, 25, true, true);
    job.printText(QStringLiteral("ShelfMark 1.1 "));
    job.setFontSize(10);
    job.printText(QStringLiteral("for Windows"));
    job.endLine();
    job.endLine();
    job.endLine();
}

void PrintRule(PrintJob &job)
{
    job.setPenWidth(page::RulePenWidth);
    job.endLine();
    makeRoomForLine(job);
    // On paper narrower than the rule, it ends at the edge of what the printer can reach.
    const int end = std::min(page::RuleEndX, job.pageWidth());
    job.drawLine(page::LeftMargin, job.currentY(), end, job.currentY());
    job.endLine();
}

void PrintDateLine(PrintJob &job, const QDate &date, const QTime &time)
{
    setFont(job, kArial, 8, true, true);
    printLine(job, page::LeftMargin, dateLineText(date, time));
    job.endLine();
}

void PrintField(PrintJob &job, Field field, const QString &value)
{
    setFont(job, kArial, 12, true, false);
    makeRoomForLine(job);
    job.setCurrentX(page::LeftMargin);
    job.printText(printLabel(field));
    job.nextZone();
    job.printText(QStringLiteral(": "));
    setFont(job, kTimes, 12, false, true);
    if (field == Field::Author || field == Field::Publisher || field == Field::Description) {
        PrintLongText(job, value);
    } else {
        printLine(job, job.currentX(), value);
    }
}

void PrintLongText(PrintJob &job, const QString &text)
{
    const QString walked = text + QChar(u'\r');
    QString buffer;
    for (qsizetype i = 0; i < walked.size(); ++i) {
        const QChar c = walked.at(i);
        // The field box writes a line break as a lone line feed; after a carriage return a
        // line feed is the second half of one break.
        const bool endsParagraph =
            c == u'\r' || (c == u'\n' && (i == 0 || walked.at(i - 1) != u'\r'));
        if (endsParagraph) {
            if (buffer.size() > page::LongLineLimit)
                WrapLongLine(job, buffer);
            else
                printLine(job, page::LongTextX, buffer);
            buffer.clear();
        } else if (c != u'\n') {
            buffer.append(c);
        }
    }
}

void WrapLongLine(PrintJob &job, QStringView paragraph)
{
    qsizetype p = 0;
    while (p < paragraph.size()) {
        const QStringView window = paragraph.mid(p, page::BreakWindow);
        const bool rest = window.size() < page::BreakWindow;
        const qsizetype blank = window.lastIndexOf(u' ');
        // Without a blank past the window's first character there is no break point: the
        // word is broken after the window's last character instead.
        const qsizetype cut = rest || blank <= 0 ? window.size() : blank;
        const QStringView piece = withoutLeadingBlanks(window.first(cut));
        // A piece wider than the page breaks earlier, and the next window starts there.
        const qsizetype printed = fittingLength(job, page::LongTextX, piece);
        printPiece(job, page::LongTextX, piece.first(printed));
        letWindowsRepaint();
        if (rest && printed == piece.size())
            return;
        p += cut - piece.size() + printed;
    }
}

} // namespace shelfmark

#pragma once

#include <QString>

#include <memory>

namespace shelfmark {

// One document on its way to the printer, driven the way the page routines draw a record:
// a current position in twips from the top-left corner of the printable area, a font that
// stays in force until changed, text runs, print zones, line ends and ruled lines.
class PrintJob
{
public:
    virtual ~PrintJob() = default;

    virtual void setFontName(const QString &name) = 0;
    virtual void setFontSize(qreal points) = 0;
    virtual void setFontBold(bool bold) = 0;
    virtual void setFontItalic(bool italic) = 0;

    virtual void setCurrentX(int x) = 0;
    virtual void setCurrentY(int y) = 0;
    virtual int currentX() const = 0;
    virtual int currentY() const = 0;

    // Prints at the current position and leaves it just after the text, on the same line.
    virtual void printText(const QString &text) = 0;
    // The width of text in the current font.
    virtual int textWidth(const QString &text) const = 0;
    // Moves X to the next print zone of the current font (see nextZoneX).
    virtual void nextZone() = 0;
    // X becomes 0 and Y moves down by one line of the current font.
    virtual void endLine() = 0;
    // The height of one line of the current font.
    virtual int lineHeight() const = 0;
    // The height of the printable area; a line that would pass its bottom belongs on a new page.
    virtual int pageHeight() const = 0;
    // The width of the printable area; text that passes its right edge is lost on paper.
    virtual int pageWidth() const = 0;

    // In device pixels of the printer.
    virtual void setPenWidth(int pixels) = 0;
    // Draws a straight line; the current position becomes its end point.
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;

    // Starts a new page of the same document, at X = 0 and Y = 0.
    virtual void newPage() = 0;
    // Finishes the page and hands the document to the printer. False when the printer
    // refused it; failureReason() then says why.
    virtual bool endDocument() = 0;
    virtual QString failureReason() const = 0;
};

// A document started on the printer, or why none could be started.
struct PrintJobStart {
    std::unique_ptr<PrintJob> job;
    QString failure;
};

// A print zone is 14 average character widths of the current font.
constexpr int PrintZoneCharacters = 14;

// The first multiple of the zone width, counted from X = 0, that lies to the right of x.
constexpr int nextZoneX(int x, int zoneWidth)
{
    if (zoneWidth <= 0)
        return x;
    if (x < 0)
        return 0;
    return (x / zoneWidth + 1) * zoneWidth;
}

} // namespace shelfmark

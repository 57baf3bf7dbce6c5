#pragma once

#include "PrintJob.h"

#include <QFont>
#include <QStringList>

#include <memory>

namespace shelfmark::test {

// A printer with simple, exact metrics that writes down what lands on paper, one entry each:
//   "720,1440 Times New Roman 25 bold italic: ShelfMark 1.1 "   a text run with its font
//   "line 720,2240 10000,2240 pen 8"                            a drawn line
//   "page"  a new page of the same document,  "end"  the document handed over.
// A character is size * 10 twips wide (so a zone is 14 of those), a line size * 20 high.
// The page is wider than any line of the layout unless a test makes it narrow.
class RecordingPrintJob : public PrintJob
{
public:
    explicit RecordingPrintJob(std::shared_ptr<QStringList> log, int pageHeight = 15840,
                               int pageWidth = 20000)
        : m_log(std::move(log)), m_pageHeight(pageHeight), m_pageWidth(pageWidth)
    {}

    // endDocument() answers false with this reason.
    void failAtEnd(const QString &reason) { m_endFailure = reason; }

    void setFontName(const QString &name) override { m_name = name; }
    void setFontSize(qreal points) override { m_size = points; }
    void setFontBold(bool bold) override { m_bold = bold; }
    void setFontItalic(bool italic) override { m_italic = italic; }
    void setCurrentX(int x) override { m_x = x; }
    void setCurrentY(int y) override { m_y = y; }
    int currentX() const override { return m_x; }
    int currentY() const override { return m_y; }
    void printText(const QString &text) override;
    int textWidth(const QString &text) const override { return int(text.size()) * charWidth(); }
    void nextZone() override { m_x = nextZoneX(m_x, PrintZoneCharacters * charWidth()); }
    void endLine() override
    {
        m_x = 0;
        m_y += lineHeight();
    }
    int lineHeight() const override { return int(m_size * 20); }
    int pageHeight() const override { return m_pageHeight; }
    int pageWidth() const override { return m_pageWidth; }
    void setPenWidth(int pixels) override { m_pen = pixels; }
    void drawLine(int x1, int y1, int x2, int y2) override;
    void newPage() override;
    bool endDocument() override;
    QString failureReason() const override { return m_endFailure; }

private:
    int charWidth() const { return int(m_size * 10); }

    std::shared_ptr<QStringList> m_log;
    int m_pageHeight;
    int m_pageWidth;
    QString m_name = QStringLiteral("Arial");
    qreal m_size = 12;
    bool m_bold = false;
    bool m_italic = false;
    int m_x = 0;
    int m_y = 0;
    int m_pen = 1;
    QString m_endFailure;
};

} // namespace shelfmark::test

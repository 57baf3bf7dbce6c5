/*
 * Prints on the default printer by painting a PDF into a temporary folder and passing it to the lp
 * command. startDefaultPrintJob() checks the printer, builds the job and runs begin(), so a caller
 * gets either a job ready for drawing or a null one with the reason. Drawing calls work in twips
 * from a current position and font that the job keeps, and are converted to device pixels only
 * when painted or measured. endDocument() comes last: it closes the PDF, submits it and leaves its
 * reason in failureReason() when that does not succeed.
 */
#include "DefaultPrinter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace shelfmark {
namespace {

constexpr int TwipsPerInch = 1440;
// The resolution of the laser printers the layout was made for: a rule of 8 device pixels is
// then as heavy as it was on their paper.
constexpr int PrinterDpi = 300;
// lp returns as soon as the scheduler has the job; a scheduler that does not answer must not
// hang the program.
constexpr int SubmitTimeoutMs = 30000;

class QtPrintJob final : public PrintJob
{
public:
    explicit QtPrintJob(const QPrinterInfo &printer)
        : m_queue(printer.printerName()), m_printer(printer, QPrinter::HighResolution)
    {
        // QPrinter starts on the locale's paper whatever the queue's default is; CUPS would
        // then scale the page to the paper, and the layout would not be the one measured.
        m_printer.setPageSize(printer.defaultPageSize());
        m_font.setPointSizeF(12);
    }

    // Must succeed before any drawing call, since it opens the painter. The failure text is set
    // only when it returns false.
    bool begin(QString &failure)
    {
        if (!m_folder.isValid()) {
            failure =
                QStringLiteral("No temporary folder for the page: %1.").arg(m_folder.errorString());
            return false;
        }
        m_path = m_folder.filePath(QStringLiteral("record.pdf"));
        // The queue's own page size and printable area, kept across the switch to PDF.
        const QPageLayout layout = m_printer.pageLayout();
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_path);
        m_printer.setPageLayout(layout);
        // Has to come before the painter begins: a resolution changed later would not reliably
        // reach the page.
        m_printer.setResolution(PrinterDpi);
        m_printer.setDocName(QStringLiteral("ShelfMark"));
        // Puts the origin at the corner of the printable area, not of the paper, which matches the
        // sizes pageWidth() and pageHeight() report.
        m_printer.setFullPage(false);
        if (!m_painter.begin(&m_printer)) {
            failure = QStringLiteral("The page could not be prepared in %1.").arg(m_folder.path());
            return false;
        }
        m_painter.setPen(QPen(Qt::black));
        return true;
    }

    void setFontName(const QString &name) override { m_font.setFamilies({name}); }
    void setFontSize(qreal points) override { m_font.setPointSizeF(points); }
    void setFontBold(bool bold) override { m_font.setBold(bold); }
    void setFontItalic(bool italic) override { m_font.setItalic(italic); }

    void setCurrentX(int x) override { m_x = x; }
    void setCurrentY(int y) override { m_y = y; }
    int currentX() const override { return m_x; }
    int currentY() const override { return m_y; }

    void printText(const QString &text) override
    {
        m_painter.setFont(m_font);
        // Measured against the printer, not the screen: at 300 dpi a 12-point font is 50 pixels
        // high.
        const QFontMetricsF metrics(m_font, &m_printer);
        // The current position is the top of the line, while drawText() takes the baseline, so the
        // ascent is added.
        m_painter.drawText(QPointF(device(m_x), device(m_y) + metrics.ascent()), text);
        // The next text on the line continues where this one ends, rounded to a whole twip.
        m_x += fromDevice(metrics.horizontalAdvance(text));
    }
    int textWidth(const QString &text) const override
    {
        return fromDevice(QFontMetricsF(m_font, &m_printer).horizontalAdvance(text));
    }
    void nextZone() override
    {
        const QFontMetricsF metrics(m_font, &m_printer);
        const int zone = fromDevice(metrics.averageCharWidth() * PrintZoneCharacters);
        m_x = nextZoneX(m_x, zone);
    }
    void endLine() override
    {
        m_x = 0;
        // The step follows the font set at this moment, so a font change before the line ends
        // changes the spacing.
        m_y += lineHeight();
    }
    int lineHeight() const override
    {
        return fromDevice(QFontMetricsF(m_font, &m_printer).height());
    }
    int pageHeight() const override
    {
        return fromDevice(m_printer.pageRect(QPrinter::DevicePixel).height());
    }
    int pageWidth() const override
    {
        return fromDevice(m_printer.pageRect(QPrinter::DevicePixel).width());
    }

    // The width is in device pixels, unlike the twips used elsewhere: 8 pixels at 300 dpi is 38.4
    // twips.
    void setPenWidth(int pixels) override { m_painter.setPen(QPen(Qt::black, pixels)); }
    void drawLine(int x1, int y1, int x2, int y2) override
    {
        m_painter.drawLine(QPointF(device(x1), device(y1)), QPointF(device(x2), device(y2)));
        // A line moves the current position to its end point, so text printed next starts there.
        m_x = x2;
        m_y = y2;
    }

    void newPage() override
    {
        m_printer.newPage();
        m_x = 0;
        m_y = 0;
    }

    bool endDocument() override
    {
        // Ending the painter completes the PDF, so it must come before lp reads the file.
        if (!m_painter.end() || QFileInfo(m_path).size() <= 0)
            return fail(QStringLiteral("The page could not be written to %1.").arg(m_path));
        QProcess lp;
        lp.setProcessChannelMode(QProcess::SeparateChannels);
        // Names the queue the page was measured for, even if the default has changed since. The
        // arguments go as a list without a shell, so spaces in a queue name need no quoting.
        lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), m_queue, QStringLiteral("-t"),
                                        QStringLiteral("ShelfMark"), QStringLiteral("--"), m_path});
        if (!lp.waitForStarted())
            return fail(QStringLiteral("The print command lp could not be started: %1.")
                            .arg(lp.errorString()));
        // The PDF's folder is deleted with this job, so lp has to be finished with the file before
        // this returns.
        if (!lp.waitForFinished(SubmitTimeoutMs)) {
            lp.kill();
            lp.waitForFinished();
            return fail(QStringLiteral("The printer \"%1\" did not take the job within %2 seconds.")
                            .arg(m_queue)
                            .arg(SubmitTimeoutMs / 1000));
        }
        if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
            // Standard error is kept apart from standard output, so only lp's complaint reaches
            // the message.
            QString said = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
            if (said.isEmpty())
                said = QStringLiteral("lp ended with status %1.").arg(lp.exitCode());
            return fail(
                QStringLiteral("The printer \"%1\" refused the job: %2").arg(m_queue, said));
        }
        return true;
    }
    QString failureReason() const override { return m_failure; }

private:
    // At 300 dpi 720 twips become 150 pixels. Converting to qreal first keeps fractions: 100 twips
    // are 20.83 pixels, not 20.
    qreal device(int twips) const { return qreal(twips) * m_printer.resolution() / TwipsPerInch; }
    int fromDevice(qreal pixels) const
    {
        // Rounds to the nearest twip: one pixel at 300 dpi is 4.8 twips and becomes 5.
        return int(std::lround(pixels * TwipsPerInch / m_printer.resolution()));
    }
    // Returns false every time, so endDocument() can record the reason and leave in one statement.
    bool fail(const QString &reason)
    {
        m_failure = reason;
        return false;
    }

    QString m_queue;
    QPrinter m_printer;
    // Declared after m_printer and so destroyed before it: a job dropped without endDocument()
    // still ends its painting while the printer exists.
    QPainter m_painter;
    QTemporaryDir m_folder;
    QString m_path;
    QFont m_font;
    int m_x = 0;
    int m_y = 0;
    QString m_failure;
};

} // namespace

PrintJobStart startDefaultPrintJob()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return {nullptr, QStringLiteral("There is no default printer: no print scheduler is "
                                        "running, or none of its printers is the default.")};
    // A stopped queue takes jobs and holds them; the user would wait for paper that never
    // comes.
    if (printer.state() == QPrinter::Error || printer.state() == QPrinter::Aborted)
        return {nullptr,
                QStringLiteral("The printer \"%1\" is stopped.").arg(printer.printerName())};
    auto job = std::make_unique<QtPrintJob>(printer);
    QString failure;
    // On failure the half-prepared job is destroyed here, and its temporary folder with it.
    if (!job->begin(failure))
        return {nullptr, failure};
    return {std::move(job), QString()};
}

} // namespace shelfmark

/*
 * Logs text runs, lines, page breaks and the document's end as strings, moving the print position
 * along as it goes.
 */
#include "RecordingPrintJob.h"

namespace shelfmark::test {

void RecordingPrintJob::printText(const QString &text)
{
    QString font = m_name + u' ' + QString::number(m_size);
    if (m_bold)
        font += QStringLiteral(" bold");
    if (m_italic)
        font += QStringLiteral(" italic");
    // Logged before the move, so the entry holds where the run starts; at size 12, "abc" then
    // moves x by 360.
    m_log->append(QStringLiteral("%1,%2 %3: %4").arg(m_x).arg(m_y).arg(font, text));
    m_x += textWidth(text);
}

void RecordingPrintJob::drawLine(int x1, int y1, int x2, int y2)
{
    m_log->append(
        QStringLiteral("line %1,%2 %3,%4 pen %5").arg(x1).arg(y1).arg(x2).arg(y2).arg(m_pen));
    m_x = x2;
    m_y = y2;
}

void RecordingPrintJob::newPage()
{
    m_log->append(QStringLiteral("page"));
    m_x = 0;
    m_y = 0;
}

bool RecordingPrintJob::endDocument()
{
    m_log->append(QStringLiteral("end"));
    return m_endFailure.isEmpty();
}

} // namespace shelfmark::test

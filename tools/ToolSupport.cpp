/*
 * Names and opens files for the export jobs and gathers their output into large writes. A job
 * appends to bytes() and calls pass() after each record, which sends the buffer on once it holds
 * kPieceSize bytes. The job must end with finish(), which sends the rest and reports a failure
 * that m_ok has kept.
 */
#include "ToolSupport.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace shelfmark::tools {

QString fileName(const QString &path)
{
    return path == QLatin1String("-") ? QStringLiteral("stdin") : QFileInfo(path).fileName();
}

QString hexByte(unsigned char byte)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString whyNot(const QString &path, const QString &reason)
{
    const QFileInfo info(path);
    if (!info.dir().exists())
        return QStringLiteral("the folder %1 does not exist").arg(info.path());
    return reason;
}

bool openInput(QFile &file, const QString &path, QTextStream &err)
{
    const bool opened = path == QLatin1String("-")
                            ? file.open(STDIN_FILENO, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (opened)
        return true;
    err << "Cannot open " << fileName(path) << ": " << whyNot(path, file.errorString()) << '\n';
    return false;
}

// The spare 4096 bytes let a record run past kPieceSize before pass() empties the buffer, without
// a new allocation.
Output::Output(QIODevice &device) : m_device(device) { m_bytes.reserve(kPieceSize + 4096); }

bool Output::pass()
{
    if (m_bytes.size() >= kPieceSize)
        write();
    return m_ok;
}

bool Output::finish(QTextStream &err)
{
    write();
    // A file device may buffer what write() accepted, so a full disk can show only at the flush.
    if (auto *file = qobject_cast<QFileDevice *>(&m_device); file && m_ok)
        m_ok = file->flush();
    if (!m_ok)
        err << "Cannot write the output: " << m_device.errorString() << '\n';
    return m_ok;
}

void Output::write()
{
    if (m_ok && !m_bytes.isEmpty())
        m_ok = m_device.write(m_bytes) == m_bytes.size();
    // The bytes go even after a failure, so the buffer does not keep growing.
    m_bytes.resize(0);
}

} // namespace shelfmark::tools

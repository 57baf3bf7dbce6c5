#include "HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

namespace shelfmark {

HelpViewer::HelpViewer(QString collectionFile, QString assistantProgram)
    : m_collectionFile(std::move(collectionFile)), m_assistantProgram(std::move(assistantProgram))
{}

HelpViewer::~HelpViewer()
{
    // The viewer has no quit command; it ends with the program.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }
}

QString HelpViewer::defaultCollectionFile()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    // Beside the program in a build tree, or in the shared data folder once installed (named
    // relative to the program's folder, so an installed tree can be moved whole).
    for (const QString &candidate :
         {programDir.filePath(QStringLiteral("help/shelfmark.qhc")),
          programDir.filePath(QStringLiteral(SHELFMARK_INSTALLED_HELP "/shelfmark.qhc"))}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return QDir::cleanPath(programDir.filePath(QStringLiteral("help/shelfmark.qhc")));
}

QString HelpViewer::defaultAssistantProgram()
{
    return QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/assistant");
}

QString HelpViewer::windowGeometry(const QRect &available)
{
    // Nine tenths of the room: the topic beside the viewer's panes gets most of the width.
    const int width = available.width() * 9 / 10;
    const int height = available.height() * 9 / 10;
    const QPoint at = available.topLeft()
                      + QPoint((available.width() - width) / 2, (available.height() - height) / 2);
    return QStringLiteral("%1x%2+%3+%4").arg(width).arg(height).arg(at.x()).arg(at.y());
}

bool HelpViewer::start(QString *reason)
{
    if (!QFileInfo::exists(m_collectionFile)) {
        *reason = QStringLiteral("The help file %1 is missing.")
                      .arg(QDir::toNativeSeparators(m_collectionFile));
        return false;
    }
    if (!QFileInfo(m_assistantProgram).isExecutable()) {
        *reason = QStringLiteral("The help viewer %1 is not installed.")
                      .arg(QDir::toNativeSeparators(m_assistantProgram));
        return false;
    }
    // An argument list, never a shell: the paths cannot change what is run.
    m_process.setProgram(m_assistantProgram);
    QStringList arguments{QStringLiteral("-collectionFile"), m_collectionFile,
                          QStringLiteral("-enableRemoteControl")};
    if (m_screenArea.isValid())
        arguments << QStringLiteral("-geometry") << windowGeometry(m_screenArea);
    m_process.setArguments(arguments);
    // Commands go in; what the viewer prints is of no use, but what it complains of goes to
    // our standard error. Opened for writing only, QProcess would send that to the null device.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QIODevice::ReadWrite);
    if (!m_process.waitForStarted(10000)) {
        *reason = m_process.errorString();
        return false;
    }
    return true;
}

bool HelpViewer::showKeyword(const QString &keyword, QString *reason)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    if (!isRunning() && !start(reason))
        return false;
    // One command a line; a keyword is one line of text.
    QString clean = keyword;
    clean.replace(u'\n', u' ').replace(u'\r', u' ');
    m_process.write(QStringLiteral("activateKeyword %1\nshow\n").arg(clean).toUtf8());
    m_process.waitForBytesWritten(1000);
    return true;
}

} // namespace shelfmark

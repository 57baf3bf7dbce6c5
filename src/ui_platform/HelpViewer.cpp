#include "HelpViewer.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEngineCore>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QStandardPaths>
#include <QToolBar>

#include <algorithm>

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

QRect HelpViewer::windowRect(const QRect &available)
{
    // Nine tenths of the room: the topic beside the viewer's panes gets most of the width.
    const int width = available.width() * 9 / 10;
    const int height = available.height() * 9 / 10;
    const QPoint at = available.topLeft()
                      + QPoint((available.width() - width) / 2, (available.height() - height) / 2);
    return {at, QSize(width, height)};
}

int HelpViewer::paneWidth(int windowWidth, const QFontMetrics &font)
{
    // The title, and the tree's indent and arrow, the pane's frame and a scroll bar.
    const int needed = font.averageCharWidth() * titleCharacters + 4 * font.height();
    return std::min(needed, windowWidth / 3);
}

QString HelpViewer::userCollectionFile(const QString &collectionFile)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/shelfmark/help/") + QFileInfo(collectionFile).fileName();
}

bool HelpViewer::presetWindowGeometry(const QString &collectionFile, const QString &userCopy,
                                      const QRect &window, int paneWidth)
{
    // The viewer's own names for its main window's geometry and the layout of its panes, as
    // QWidget::saveGeometry and QMainWindow::saveState give them.
    static const QString geometryKey = QStringLiteral("MainWindowGeometry");
    static const QString stateKey = QStringLiteral("MainWindow");
    if (!QFileInfo::exists(userCopy)) {
        // A copy with the collection's creation time is the one the viewer would make itself:
        // it takes it as its own and keeps the value.
        if (!QDir().mkpath(QFileInfo(userCopy).absolutePath())
            || !QFile::copy(collectionFile, userCopy))
            return false;
        QFile::setPermissions(userCopy, QFile::permissions(userCopy) | QFile::WriteOwner);
    }
    QHelpEngineCore engine(userCopy);
    engine.setReadOnly(false);
    if (!engine.setupData())
        return false;
    if (!engine.customValue(geometryKey).toByteArray().isEmpty())
        return true;
    // Given a size, the viewer also takes the layout of its panes from the copy and no longer
    // stacks them as tabs by itself: without one it would pile all four up, taller than the
    // screen. The panes and bars by the names the viewer gives them, laid out as it does.
    QMainWindow shape;
    shape.setCentralWidget(new QWidget(&shape));
    QDockWidget *first = nullptr;
    for (const char *name : {"ContentWindow", "IndexWindow", "BookmarkWindow", "SearchWindow"}) {
        auto *pane = new QDockWidget(&shape);
        pane->setObjectName(QLatin1String(name));
        shape.addDockWidget(Qt::LeftDockWidgetArea, pane);
        if (first)
            shape.tabifyDockWidget(first, pane);
        else
            first = pane;
    }
    auto *openPages = new QDockWidget(&shape);
    openPages->setObjectName(QStringLiteral("Open Pages"));
    shape.addDockWidget(Qt::LeftDockWidgetArea, openPages);
    auto *navigation = shape.addToolBar(QString());
    navigation->setObjectName(QStringLiteral("NavigationToolBar"));
    auto *bookmarks = shape.addToolBar(QString());
    bookmarks->setObjectName(QStringLiteral("Bookmark Toolbar"));
    bookmarks->hide();
    first->raise();
    shape.setGeometry(window);
    // The topic has the rest of the width.
    shape.resizeDocks({first}, {paneWidth}, Qt::Horizontal);
    return engine.setCustomValue(stateKey, shape.saveState())
           && engine.setCustomValue(geometryKey, shape.saveGeometry());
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
    if (m_screenArea.isValid()) {
        const QRect window = windowRect(m_screenArea);
        presetWindowGeometry(m_collectionFile, userCollectionFile(m_collectionFile), window,
                             paneWidth(window.width(), QFontMetrics(QApplication::font())));
    }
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

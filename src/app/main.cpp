#include "HelpViewer.h"
#include "MainWindow.h"
#include "QtPlatform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

namespace {

// With SHELFMARK_SELF_CHECK set, the program starts as usual, and once its event loop runs it
// says whether its window is up and where its help is, then quits: how an installed copy
// shows, without a person, that it starts and finds its files. Non-zero if either is missing.
void reportAndQuit(const QWidget &window)
{
    const QString help = shelfmark::HelpViewer::defaultCollectionFile();
    const bool shown = window.isVisible();
    const bool helpFound = QFileInfo::exists(help);
    QTextStream out(stdout);
    out << "window: \"" << window.windowTitle() << "\" " << (shown ? "shown" : "not shown")
        << "\nhelp: " << help << (helpFound ? " (found)" : " (missing)") << '\n';
    out.flush();
    QApplication::exit(shown && helpFound ? 0 : 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ShelfMark"));
    QApplication::setApplicationVersion(QStringLiteral("1.1"));
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.shelfmark.ShelfMark"));

    shelfmark::QtPlatform platform;
    // The catalogue is the BOOK.DAT of the folder the program was started in.
    shelfmark::MainWindow window(platform, shelfmark::Catalogue::pathIn(QDir::currentPath()));
    window.load();
    window.showMaximized();
    if (qEnvironmentVariableIsSet("SHELFMARK_SELF_CHECK"))
        QTimer::singleShot(0, &window, [&window] { reportAndQuit(window); });
    return QApplication::exec();
}

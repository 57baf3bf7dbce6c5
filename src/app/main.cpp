#include "HelpViewer.h"
#include "MainWindow.h"
#include "QtPlatform.h"
#include "StartPlace.h"
#include "UnattendedPlatform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// With --self-check the program starts as usual, and once its event loop runs it says whether
// its window is up, which catalogue it opened and where its help is, then quits: how an
// installed copy shows, without a person, that it starts and finds its files. Non-zero if the
// window or the help is missing, or the start had something to say (on the error stream).
void reportAndQuit(const QWidget &window, const QString &catalogue, int messagesShown)
{
    const QString help = shelfmark::HelpViewer::defaultCollectionFile();
    const bool shown = window.isVisible();
    const bool helpFound = QFileInfo::exists(help);
    QTextStream out(stdout);
    out << "window: \"" << window.windowTitle() << "\" " << (shown ? "shown" : "not shown")
        << "\ncatalogue: " << catalogue << "\nhelp: " << help
        << (helpFound ? " (found)" : " (missing)") << '\n';
    out.flush();
    QApplication::exit(shown && helpFound && messagesShown == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ShelfMark"));
    QApplication::setApplicationVersion(QStringLiteral("1.1"));
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.shelfmark.ShelfMark"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A catalogue of books, one record per book."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption selfCheck(
        QStringLiteral("self-check"),
        QStringLiteral("Start, report the window, catalogue and help found, and quit."));
    const QCommandLineOption desktop(
        QStringLiteral("desktop"),
        QStringLiteral("Started by the desktop: without FOLDER or FILE, the user's own "
                       "catalogue folder."));
    parser.addOption(selfCheck);
    parser.addOption(desktop);
    parser.addPositionalArgument(
        QStringLiteral("FOLDER|FILE"),
        QStringLiteral("The catalogue's folder, or its BOOK.DAT; the current folder if none."),
        QStringLiteral("[FOLDER|FILE]"));

    // Parsed before the desktop is made: a check without a person gets one that never waits.
    const bool parsed = parser.parse(QApplication::arguments());
    const bool unattended = parsed && parser.isSet(selfCheck);
    QTextStream err(stderr);
    std::unique_ptr<shelfmark::QtPlatform> desktopPlatform;
    shelfmark::UnattendedPlatform *unattendedPlatform = nullptr;
    if (unattended)
        desktopPlatform.reset(unattendedPlatform = new shelfmark::UnattendedPlatform(err));
    else
        desktopPlatform = std::make_unique<shelfmark::QtPlatform>();
    shelfmark::QtPlatform &platform = *desktopPlatform;
    shelfmark::StartPlace place;
    if (!parsed) {
        place.error = parser.errorText();
    } else if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp();
    } else if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
    } else if (parser.positionalArguments().size() > 1) {
        place.error = QStringLiteral("ShelfMark opens one catalogue: give one folder or one "
                                     "BOOK.DAT.");
    } else {
        const QStringList given = parser.positionalArguments();
        place = shelfmark::findStartPlace(
            given.value(0),
            parser.isSet(desktop) ? shelfmark::StartMode::Desktop : shelfmark::StartMode::Terminal,
            QDir::currentPath(), qEnvironmentVariable("XDG_DATA_HOME"),
            qEnvironmentVariable("HOME"));
        if (place.ok())
            shelfmark::enterStartPlace(place);
    }
    if (!place.ok()) {
        // A check without a person must not wait on a message box.
        if (unattended)
            QTextStream(stdout) << "error: " << place.error << '\n';
        else
            shelfmark::showStartError(platform, place.error);
        return 2;
    }

    shelfmark::MainWindow window(platform, place.catalogue);
    window.load();
    window.showMaximized();
    if (unattended)
        QTimer::singleShot(0, &window, [&window, &place, unattendedPlatform] {
            reportAndQuit(window, place.catalogue, unattendedPlatform->shown());
        });
    return QApplication::exec();
}

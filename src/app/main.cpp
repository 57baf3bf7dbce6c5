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

#include <cstdio>
#include <cstdlib>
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

// The options Qt's application object takes off the command line for itself (qt6options(7)).
// The program reads its command line before Qt starts, so that --help works without a display,
// and lets these through untouched for Qt to take.
struct QtOption {
    const char *name;
    const char *value; // null for a switch
    const char *description;
};
constexpr QtOption qtOptions[] = {
    {"platform", "name", "The window system plugin: xcb, wayland, offscreen, ..."},
    {"platformpluginpath", "path", "Where Qt looks for window system plugins."},
    {"platformtheme", "name", "The desktop theme Qt follows."},
    {"plugin", "name", "An input plugin for Qt to load."},
    {"qwindowgeometry", "geometry", "The main window's size and place (WxH+X+Y)."},
    {"geometry", "geometry", "The same, on X11."},
    {"qwindowtitle", "title", "The main window's title."},
    {"title", "title", "The same, on X11."},
    {"qwindowicon", "icon", "The main window's icon."},
    {"icon", "icon", "The same, on X11."},
    {"display", "display", "The X display, instead of $DISPLAY."},
    {"name", "name", "The program's name to the X window manager."},
    {"session", "session", "The desktop session to restore."},
    {"style", "style", "The widget style."},
    {"stylesheet", "file", "A style sheet for the widgets."},
    {"reverse", nullptr, "Lays the windows out right to left."},
    {"widgetcount", nullptr, "Reports at the end how many widgets were left."},
};

// The program's command line, Qt's own options included (shown only with --help-all).
void describeCommandLine(QCommandLineParser &parser, bool qtOptionsShown)
{
    // Qt's own options are single-dash words (-platform NAME); so are the program's, then.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("A catalogue of books, one record per book."));
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Displays help on commandline options.")});
    parser.addOption(
        {QStringLiteral("help-all"), QStringLiteral("Displays help including Qt's own options.")});
    parser.addVersionOption();
    parser.addOption(
        {QStringLiteral("self-check"),
         QStringLiteral("Start, report the window, catalogue and help found, and quit.")});
    parser.addOption({QStringLiteral("desktop"),
                      QStringLiteral("Started by the desktop: without FOLDER or FILE, the user's "
                                     "own catalogue folder.")});
    parser.addPositionalArgument(
        QStringLiteral("FOLDER|FILE"),
        QStringLiteral("The catalogue's folder, or its BOOK.DAT; the current folder if none."),
        QStringLiteral("[FOLDER|FILE]"));
    for (const QtOption &option : qtOptions) {
        QCommandLineOption known(QString::fromLatin1(option.name),
                                 QString::fromLatin1(option.description),
                                 QString::fromLatin1(option.value));
        if (!qtOptionsShown)
            known.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(known);
    }
}

// A window needs a display: DISPLAY or WAYLAND_DISPLAY, unless Qt is told another platform.
bool displayNamed(const QCommandLineParser &parser)
{
    return parser.isSet(QStringLiteral("platform"))
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
           || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

const char noDisplay[] = "shelfmark: no display to show the window on: neither DISPLAY nor "
                         "WAYLAND_DISPLAY is set.\n";

// Where a named display cannot be reached, Qt ends the process with a fatal message while the
// application is made; the program says why and ends with 1 instead of aborting.
QtMessageHandler qtHandler = nullptr;
void startHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        qtHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "shelfmark: the window system cannot be started: %s\n",
                 message.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("ShelfMark"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1"));

    QCommandLineParser parser;
    describeCommandLine(parser, false);

    // All of the command line that needs no window is done before the window system starts:
    // over ssh without a display, --help still answers.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool parsed = parser.parse(arguments);
    const bool helpAll = parsed && parser.isSet(QStringLiteral("help-all"));
    if (helpAll || (parsed && parser.isSet(QStringLiteral("help")))) {
        QCommandLineParser described;
        describeCommandLine(described, helpAll);
        // Without an application object Qt cannot know the program's name.
        out << described.helpText().replace(QStringLiteral("<executable_name>"),
                                            arguments.value(0));
        if (!helpAll)
            out << "\nQt's own options (--help-all) are passed on to Qt.\n";
        return 0;
    }
    if (parsed && parser.isSet(QStringLiteral("version"))) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
            << '\n';
        return 0;
    }
    QString wrong = parsed ? QString() : parser.errorText();
    if (parsed && parser.positionalArguments().size() > 1)
        wrong = QStringLiteral("ShelfMark opens one catalogue: give one folder or one BOOK.DAT.");
    if (!wrong.isEmpty()) {
        err << "shelfmark: " << wrong << "\nTry 'shelfmark --help'.\n";
        return 2;
    }
    if (!displayNamed(parser)) {
        err << noDisplay;
        return 1;
    }

    qtHandler = qInstallMessageHandler(startHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.shelfmark.ShelfMark"));

    // A check without a person gets a desktop that never waits.
    const bool unattended = parser.isSet(QStringLiteral("self-check"));
    std::unique_ptr<shelfmark::QtPlatform> desktopPlatform;
    shelfmark::UnattendedPlatform *unattendedPlatform = nullptr;
    if (unattended)
        desktopPlatform.reset(unattendedPlatform = new shelfmark::UnattendedPlatform(err));
    else
        desktopPlatform = std::make_unique<shelfmark::QtPlatform>();
    shelfmark::QtPlatform &platform = *desktopPlatform;
    const QStringList given = parser.positionalArguments();
    shelfmark::StartPlace place = shelfmark::findStartPlace(
        given.value(0),
        parser.isSet(QStringLiteral("desktop")) ? shelfmark::StartMode::Desktop
                                                : shelfmark::StartMode::Terminal,
        QDir::currentPath(), qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME"));
    if (place.ok())
        shelfmark::enterStartPlace(place);
    if (!place.ok()) {
        // A check without a person must not wait on a message box.
        if (unattended)
            QTextStream(stdout) << "error: "
                                << shelfmark::UnattendedPlatform::reportLine(place.error) << '\n';
        else
            shelfmark::showStartError(platform, place.error);
        return 2;
    }

    int status = 0;
    {
        shelfmark::MainWindow window(platform, place.catalogue);
        window.load();
        window.showMaximized();
        if (unattended)
            QTimer::singleShot(0, &window, [&window, &place, unattendedPlatform] {
                reportAndQuit(window, place.catalogue, unattendedPlatform->shown());
            });
        status = QApplication::exec();
    }
    // The catalogue, its lock and the help viewer are closed by now.
    desktopPlatform.reset();
    // Qt 6.4's Wayland client can deadlock as it takes its connection down: its event thread
    // waits for a read that the main thread prepared and never makes, and the main thread waits
    // for that thread, so the program would never end. Nothing of the program's own is left
    // open, so on Wayland the process ends here.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        out.flush();
        err.flush();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

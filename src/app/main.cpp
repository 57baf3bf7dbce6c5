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

// The options Qt's application object takes off the command line for itself. The program reads
// its command line before Qt starts (so that --help works without a display), and lets these
// through untouched for Qt to take.
struct QtOption {
    const char *name;
    bool takesValue;
};
constexpr QtOption qtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"name", true},
    {"title", true},
    {"icon", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"dialogs", true},
    {"fontengine", true},
    {"reverse", false},
    {"widgetcount", false},
    {"testability", false},
};

void addQtOptions(QCommandLineParser &parser)
{
    for (const QtOption &option : qtOptions) {
        QCommandLineOption known(QString::fromLatin1(option.name));
        if (option.takesValue)
            known.setValueName(QStringLiteral("value"));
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
    // Qt's own options are single-dash words (-platform NAME); so are the program's, then.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("A catalogue of books, one record per book."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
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
    addQtOptions(parser);

    // All of the command line that needs no window is done before the window system starts:
    // over ssh without a display, --help still answers.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool parsed = parser.parse(arguments);
    if (parsed && parser.isSet(help)) {
        // Without an application object Qt cannot know the program's name.
        out << parser.helpText().replace(QStringLiteral("<executable_name>"), arguments.value(0))
            << "\nQt's own options, such as -platform NAME or -style NAME, are passed on to Qt.\n";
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
    const bool unattended = parser.isSet(selfCheck);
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
        parser.isSet(desktop) ? shelfmark::StartMode::Desktop : shelfmark::StartMode::Terminal,
        QDir::currentPath(), qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME"));
    if (place.ok())
        shelfmark::enterStartPlace(place);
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

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program as it starts over ssh: no display of any kind, and no platform asked for.
QProcessEnvironment sshEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

// What the command line gets without a display: answers for what needs no window, and a
// reason with a non-zero status for what does, never an abort.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplay_data();
    void withoutDisplay();

private:
    QTemporaryDir m_dir;
};

void TestCommandLine::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Each stream's expected text, a part of it; empty: the stream stays empty.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString usage =
        QStringLiteral("Usage: %1 [options] [FOLDER|FILE]").arg(QStringLiteral(SHELFMARK_PROGRAM));
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h, with the options it lists")
        << QStringList{"-h"} << 0 << QStringLiteral("  --self-check   ") << QString();
    QTest::newRow("--help points to Qt's own options")
        << QStringList{"--help"} << 0 << QStringLiteral("Qt's own options (--help-all)")
        << QString();
    QTest::newRow("--help-all lists them")
        << QStringList{"--help-all"} << 0 << QStringLiteral("  --platform <name>  ") << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("ShelfMark 1.1\n")
                               << QString();
    QTest::newRow("-v after a folder")
        << QStringList{".", "-v"} << 0 << QStringLiteral("ShelfMark 1.1\n") << QString();
    QTest::newRow("a wrong option")
        << QStringList{"--bogus"} << 2 << QString() << QStringLiteral("Unknown option 'bogus'.");
    QTest::newRow("a wrong option beside --self-check")
        << QStringList{"--self-check", "-x"} << 2 << QString()
        << QStringLiteral("Unknown option 'x'.");
    QTest::newRow("a value missing") << QStringList{"-platform"} << 2 << QString()
                                     << QStringLiteral("Missing value after '-platform'.");
    QTest::newRow("two catalogues") << QStringList{".", ".."} << 2 << QString()
                                    << QStringLiteral("ShelfMark opens one catalogue");
    QTest::newRow("--self-check") << QStringList{"--self-check"} << 1 << QString()
                                  << QStringLiteral("no display to show the window on");
    QTest::newRow("a start") << QStringList() << 1 << QString()
                             << QStringLiteral("no display to show the window on");
    // Where Qt is told of a display it cannot start, the program says so instead of aborting.
    QTest::newRow("a platform Qt does not have")
        << QStringList{"-platform", "nowhere", "--self-check"} << 1 << QString()
        << QStringLiteral("the window system cannot be started: This application failed");
    // A place the check cannot start on: one line for a script, and the start's status.
    QTest::newRow("--self-check on a folder that is not there")
        << QStringList{"-platform", "offscreen", "--self-check", "gone/deeper"} << 2
        << QStringLiteral("error: Cannot open gone/deeper: | No such file or directory\n")
        << QString();
    // Qt's own options still reach Qt: this one gives the check a window without a display.
    QTest::newRow("Qt's -platform")
        << QStringList{"-platform", "offscreen", "--self-check"} << 0
        << QStringLiteral("window: \"ShelfMark for Windows 1.1\" shown") << QString();
}

void TestCommandLine::withoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QVERIFY(m_dir.isValid());
    QProcess program;
    program.setProcessEnvironment(sshEnvironment());
    program.setWorkingDirectory(m_dir.path());
    program.start(QStringLiteral(SHELFMARK_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString complained = QString::fromLocal8Bit(program.readAllStandardError())
                                   .remove(QStringLiteral("This plugin does not support "
                                                          "propagateSizeHints()\n"));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == status,
             qPrintable(QString::number(program.exitCode()) + u' ' + said + complained));
    if (out.isEmpty())
        QCOMPARE(said, QString());
    else
        QVERIFY2(said.contains(out), qPrintable(said));
    if (err.isEmpty())
        QCOMPARE(complained, QString());
    else
        QVERIFY2(complained.contains(err), qPrintable(complained));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"

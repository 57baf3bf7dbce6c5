/*
 * Checks how findStartPlace() turns an argument, a start mode and the data and home folders into a
 * folder, a catalogue path or an error, then how enterStartPlace() and showStartError() act on
 * such results. The table in places_data() drives places(), which builds each row's files in a new
 * temporary folder. The other tests cover making the desktop folder, changing the current folder
 * and reporting an error.
 */
#include "ScriptedPlatform.h"
#include "StartPlace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// An empty file at root/relative, with the folders on its way.
void makeFile(const QString &root, const QString &relative)
{
    // For "cwd/books/x" this makes cwd/books; for a bare name the path is ".", which is already
    // there.
    QVERIFY(QDir(root).mkpath(QFileInfo(relative).path()));
    QFile file(root + QLatin1Char('/') + relative);
    // Opening for writing is what creates the file; it is closed when the helper returns.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// What the command line (or the desktop's launcher) names, and where the program then works.
class TestStartPlace : public QObject
{
    Q_OBJECT

private slots:
    void places_data();
    void places();
    void desktopFolderIsMade();
    void desktopFolderThatCannotBeMade();
    void entering();
    void errorIsShownInAMessageBox();

private:
    // Shared by the tests outside places(), which keep apart by using different names in it: made,
    // blocked and gone. Nothing may create gone, since entering() needs it missing.
    QTemporaryDir m_dir;
};

void TestStartPlace::places_data()
{
    // Files made in the temporary folder first; paths below are relative to it ("" for none).
    QTest::addColumn<QStringList>("files");
    // In argument, xdgDataHome and error an '@' stands for the temporary folder, whose name is
    // known only when the row runs.
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("xdgDataHome");
    // The expected folder and catalogue are written without '@', since places() puts the temporary
    // folder before them. Both are empty in the rows that expect an error.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("error");

    const QStringList none;
    // The folder the program was started in, as always.
    QTest::newRow("no argument") << none << "" << false << ""
                                 << "cwd"
                                 << "cwd/BOOK.DAT"
                                 << "";
    // The lower-case file is found without being named. With neither spelling there, the row above
    // expects BOOK.DAT as the path of a catalogue still to come.
    QTest::newRow("a lone book.dat in the current folder")
        << QStringList{"cwd/book.dat"} << "" << false << ""
        << "cwd"
        << "cwd/book.dat"
        << "";
    // The desktop's own folder for the user's catalogue.
    QTest::newRow("desktop, XDG_DATA_HOME set") << none << "" << true << "@/data"
                                                << "data/shelfmark"
                                                << "data/shelfmark/BOOK.DAT"
                                                << "";
    // A relative XDG_DATA_HOME is ignored, not resolved against the current folder, so this row
    // expects the same places as the unset one below.
    QTest::newRow("desktop, XDG_DATA_HOME relative") << none << "" << true << "relative/data"
                                                     << "home/.local/share/shelfmark"
                                                     << "home/.local/share/shelfmark/BOOK.DAT"
                                                     << "";
    QTest::newRow("desktop, XDG_DATA_HOME unset") << none << "" << true << ""
                                                  << "home/.local/share/shelfmark"
                                                  << "home/.local/share/shelfmark/BOOK.DAT"
                                                  << "";
    // A folder, given relative to the current one or not.
    QTest::newRow("relative folder") << QStringList{"cwd/books/x"} << "books" << false << ""
                                     << "cwd/books"
                                     << "cwd/books/BOOK.DAT"
                                     << "";
    // An argument overrides the desktop's own folder, and the slash at its end is gone from the
    // result. The file x is there only so that the folder exists.
    QTest::newRow("folder with a trailing slash, from the desktop")
        << QStringList{"stick/x"} << "@/stick/" << true << ""
        << "stick"
        << "stick/BOOK.DAT"
        << "";
    // A catalogue file, as the file manager passes it: that very file, in its folder.
    QTest::newRow("BOOK.DAT") << QStringList{"stick/BOOK.DAT"} << "@/stick/BOOK.DAT" << true << ""
                              << "stick"
                              << "stick/BOOK.DAT"
                              << "";
    // With both spellings present, the named file must win over the usual upper-case one.
    QTest::newRow("book.dat beside a BOOK.DAT is the one chosen")
        << QStringList{"stick/BOOK.DAT", "stick/book.dat"} << "@/stick/book.dat" << true << ""
        << "stick"
        << "stick/book.dat"
        << "";
    // The argument starts from cwd, so "../stick" is the stick folder beside it, and the expected
    // paths hold no "..".
    QTest::newRow("mixed case") << QStringList{"stick/Book.Dat"} << "../stick/Book.Dat" << false
                                << ""
                                << "stick"
                                << "stick/Book.Dat"
                                << "";
    // The file may be missing as long as its folder exists; the last row has the folder missing
    // too and expects an error.
    QTest::newRow("a catalogue not made yet")
        << QStringList{"new/x"} << "@/new/BOOK.DAT" << false << ""
        << "new"
        << "new/BOOK.DAT"
        << "";
    // What cannot be opened.
    QTest::newRow("another file") << QStringList{"stick/notes.txt"} << "@/stick/notes.txt" << true
                                  << ""
                                  << ""
                                  << ""
                                  << "@/stick/notes.txt is not a ShelfMark catalogue: the "
                                     "catalogue is a file named BOOK.DAT.";
    // A missing folder named by the user is an error even from the desktop; only the program's own
    // data folder is made on demand.
    QTest::newRow("missing folder") << none << "@/gone" << true << ""
                                    << ""
                                    << ""
                                    << "Cannot open @/gone:\nNo such file or directory";
    QTest::newRow("BOOK.DAT in a missing folder")
        << none << "@/gone/BOOK.DAT" << false << ""
        << ""
        << ""
        << "Cannot open @/gone/BOOK.DAT:\nNo such file or directory";
}

void TestStartPlace::places()
{
    QFETCH(QStringList, files);
    QFETCH(QString, argument);
    QFETCH(bool, desktop);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, folder);
    QFETCH(QString, catalogue);
    QFETCH(QString, error);

    // A new folder for each row, because a file left by one row, such as cwd/book.dat, would
    // change what another finds.
    QTemporaryDir dir;
    const QString root = dir.path();
    // The text is taken by value because replace() works in place; a text without '@' comes back
    // unchanged.
    const auto inRoot = [&root](QString text) { return text.replace(QLatin1Char('@'), root); };
    // Only the current folder is made beforehand. The data and home folders do not exist, so the
    // desktop rows start without them.
    QDir(root).mkpath(QStringLiteral("cwd"));
    for (const QString &file : files)
        makeFile(root, file);

    const StartPlace place = findStartPlace(
        inRoot(argument), desktop ? StartMode::Desktop : StartMode::Terminal,
        root + QStringLiteral("/cwd"), inRoot(xdgDataHome), root + QStringLiteral("/home"));
    // The error is compared first, so that a row failing unexpectedly shows its reason instead of
    // an empty folder.
    QCOMPARE(place.error, inRoot(error));
    QCOMPARE(place.folder, folder.isEmpty() ? QString() : root + QLatin1Char('/') + folder);
    QCOMPARE(place.catalogue,
             catalogue.isEmpty() ? QString() : root + QLatin1Char('/') + catalogue);
}

void TestStartPlace::desktopFolderIsMade()
{
    // Neither made nor deep exists yet, so the whole chain down to shelfmark has to be created.
    // The empty home folder does no harm while a data folder is given.
    const QString data = m_dir.filePath(QStringLiteral("made/deep"));
    const StartPlace place =
        findStartPlace(QString(), StartMode::Desktop, QStringLiteral("/"), data, QString());
    QVERIFY2(place.ok(), qPrintable(place.error));
    QVERIFY(QFileInfo(data + QStringLiteral("/shelfmark")).isDir());
}

void TestStartPlace::desktopFolderThatCannotBeMade()
{
    // A file where the data folder should be: the system's reason reaches the user.
    makeFile(m_dir.path(), QStringLiteral("blocked"));
    const QString data = m_dir.filePath(QStringLiteral("blocked"));
    StartPlace place =
        findStartPlace(QString(), StartMode::Desktop, QStringLiteral("/"), data, QString());
    QCOMPARE(place.error, QStringLiteral("Cannot make the folder %1/shelfmark for your "
                                         "catalogue:\nNot a directory")
                              .arg(data));

    // With neither a data folder nor a home folder there is nothing to build a path from, and the
    // message names HOME as the cause.
    place =
        findStartPlace(QString(), StartMode::Desktop, QStringLiteral("/"), QString(), QString());
    QCOMPARE(place.error, QStringLiteral("Cannot find your home folder: HOME is not set."));
}

void TestStartPlace::entering()
{
    const QString before = QDir::currentPath();
    // No BOOK.DAT exists here: entering needs the folder alone.
    StartPlace place{m_dir.path(), m_dir.filePath(QStringLiteral("BOOK.DAT")), QString()};
    QVERIFY(enterStartPlace(place));
    // The temporary path may lead through a symbolic link, while the current path is reported
    // resolved, so the canonical form is compared.
    QCOMPARE(QDir::currentPath(), QDir(m_dir.path()).canonicalPath());
    // The current folder belongs to the whole process, so it is put back for the other tests and
    // for the last check below.
    QDir::setCurrent(before);

    StartPlace gone{m_dir.filePath(QStringLiteral("gone")), QString(), QString()};
    QVERIFY(!enterStartPlace(gone));
    QCOMPARE(gone.error, QStringLiteral("Cannot start in the folder %1:\nNo such file or directory")
                             .arg(m_dir.filePath(QStringLiteral("gone"))));
    // A failed entry must leave the current folder as it was.
    QCOMPARE(QDir::currentPath(), before);
}

void TestStartPlace::errorIsShownInAMessageBox()
{
    ScriptedPlatform platform;
    // The scripted answer is queued before the call that shows the box.
    platform.answerNext(MessageAnswer::Ok);
    showStartError(platform, QStringLiteral("Cannot open /x:\nNo such file or directory"));
    // The events are compared as a whole list, so the order counts too: the beep comes before the
    // box, and nothing else happens.
    QCOMPARE(platform.events(),
             QStringList({QStringLiteral("beep"),
                          QStringLiteral("message exclamation ok ShelfMark: Cannot open /x:\nNo "
                                         "such file or directory")}));
}

QTEST_MAIN(TestStartPlace)
#include "tst_start_place.moc"

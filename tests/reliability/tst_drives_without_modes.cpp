#include "WindowHarness.h"

#include "FuseView.h"
#include "FuseVolume.h"
#include "InjectedFault.h"

#include "CatalogueLock.h"
#include "SystemFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace shelfmark;
using namespace shelfmark::test;

// A catalogue on a USB stick, and a USB stick as drive A:, as people have them: FAT, exFAT or
// NTFS. None holds Unix modes; through their FUSE drivers none has unnamed files or a rename
// that refuses to replace, and FAT and exFAT have no hard links either.

namespace {

const QStringList kBackupShown = {"beep", notice(kPutDisk), "busy",
                                  "beep", "normal",         notice(kBackedUp)};

// Written over in place and then cut, never by O_TRUNC at the open: fusefat ignores that, and
// refuses a cut to the length a file already has.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size()
           && (file.size() == bytes.size() || file.resize(bytes.size()));
}

// Every file, hidden ones too: a temporary name or a placeholder left behind shows here.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A main window on BOOK.DAT in catalogueFolder, with drive A: in driveFolder; every message
// box is answered OK unless the test says otherwise.
struct DriveHarness : WindowHarness {
    DriveHarness(const QString &catalogueFolder, const QString &driveFolder,
                 const QStringList &titles)
        : catalogue(QDir(catalogueFolder).filePath(QStringLiteral("BOOK.DAT"))),
          backup(QDir(driveFolder).filePath(QStringLiteral("book.dat")))
    {
        QVERIFY(writeFile(catalogue, titlesBytes(titles)));
        platform.setDriveA(driveFolder);
        platform.setAnswerOkByDefault(true);
        window = std::make_unique<MainWindow>(platform, catalogue);
        window->load();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QByteArray bytes() const { return fileContents(catalogue); }

    const QString catalogue;
    const QString backup;
};

using Kind = FuseVolume::Kind;

void addKindRows()
{
    QTest::addColumn<Kind>("kind");
    for (const Kind kind : {Kind::Vfat, Kind::Exfat, Kind::Ntfs})
        QTest::newRow(qPrintable(FuseVolume::name(kind))) << kind;
}

const QStringList kFive = {"One", "Two", "Three", "Four", "Five"};

} // namespace

class TestDrivesWithoutModes : public QObject
{
    Q_OBJECT

private slots:
    void backupAndRestore_data();
    void backupAndRestore();
    void recordCommandsOnTheDrive_data();
    void recordCommandsOnTheDrive();
    void leftoverTempFileGoesBeforeADelete_data();
    void leftoverTempFileGoesBeforeADelete();
    void importOnTheDrive_data();
    void importOnTheDrive();
    void renameWithoutReplaceKeepsWhatIsThere_data();
    void renameWithoutReplaceKeepsWhatIsThere();
    void refusedModesAreForgivenOnlyOnSuchADrive_data();
    void refusedModesAreForgivenOnlyOnSuchADrive();
};

void TestDrivesWithoutModes::backupAndRestore_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("catalogueOnTheDrive");
    for (const Kind kind : {Kind::Vfat, Kind::Exfat, Kind::Ntfs}) {
        const QByteArray name = FuseVolume::name(kind).toLatin1();
        QTest::addRow("%s as drive A:", name.constData()) << kind << false;
        QTest::addRow("%s holding the catalogue", name.constData()) << kind << true;
    }
}

void TestDrivesWithoutModes::backupAndRestore()
{
    QFETCH(Kind, kind);
    QFETCH(bool, catalogueOnTheDrive);
    const FuseVolume volume(kind);
    SHELFMARK_NEED_VOLUME(volume);
    const QTemporaryDir local;
    const QString catalogueFolder = catalogueOnTheDrive ? volume.folder() : local.path();
    const QString drive = catalogueOnTheDrive ? local.path() : volume.folder();
    DriveHarness h(catalogueFolder, drive, kFive);
    QVERIFY(h.window);
    QCOMPARE(h.platform.takeEvents(), QStringList());
    QVERIFY(h.window->catalogue().isWritable());

    // Onto an empty disk.
    h.action(QStringLiteral("mnuFileBackup"))->trigger();
    QCOMPARE(h.platform.takeEvents(), kBackupShown);
    QCOMPARE(fileContents(h.backup), titlesBytes(kFive));
    QCOMPARE(filesIn(drive), QStringList{"book.dat"});

    // Over an older backup.
    QVERIFY(writeFile(h.backup, titlesBytes({"Old"})));
    h.action(QStringLiteral("mnuFileBackup"))->trigger();
    QCOMPARE(h.platform.takeEvents(), kBackupShown);
    QCOMPARE(fileContents(h.backup), titlesBytes(kFive));
    QCOMPARE(filesIn(drive), QStringList{"book.dat"});
    QCOMPARE(h.bytes(), titlesBytes(kFive));

    // Another backup back in the catalogue's place.
    QVERIFY(writeFile(h.backup, titlesBytes({"Alpha", "Beta"})));
    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuFileRestore"))->trigger();
    QCOMPARE(h.platform.takeEvents(),
             (QStringList{"beep", question(kRestoreQuestion), "beep", notice(kPutBackup), "busy",
                          "normal", "beep", notice(kRestored)}));
    QCOMPARE(h.bytes(), titlesBytes({"Alpha", "Beta"}));
    QCOMPARE(filesIn(catalogueFolder), QStringList{"BOOK.DAT"});
    QCOMPARE(h.list()->entries(), (QStringList{"Alpha", "Beta"}));
    QCOMPARE(h.title(), QStringLiteral("Alpha"));
    QCOMPARE(h.indicator(), QStringLiteral("Record  1 of  2"));
    // The restored file is the window's to change, and locked as the old one was.
    QVERIFY(h.window->catalogue().isWritable());
    QVERIFY(!CatalogueLock::heldBy(h.catalogue).isEmpty());
}

void TestDrivesWithoutModes::recordCommandsOnTheDrive_data() { addKindRows(); }

void TestDrivesWithoutModes::recordCommandsOnTheDrive()
{
    QFETCH(Kind, kind);
    const FuseVolume volume(kind);
    SHELFMARK_NEED_VOLUME(volume);
    const QTemporaryDir drive;
    DriveHarness h(volume.folder(), drive.path(), {"One", "Two", "Three"});
    QVERIFY(h.window);
    QCOMPARE(h.platform.takeEvents(), QStringList());
    QVERIFY(h.window->catalogue().isWritable());
    QVERIFY(!CatalogueLock::heldBy(h.catalogue).isEmpty());
    QByteArray expected = h.bytes();

    // Add: one record appended.
    h.platform.onNextDialog([](QDialog &dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("txtTitle")),
                         QStringLiteral("Dune"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")),
                          Qt::LeftButton);
    });
    h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    QCOMPARE(h.platform.takeEvents(), QStringList{"dialog frmAdd"});
    BookRecord dune;
    dune.SetField(Field::Title, "Dune");
    expected += dune.bytes().toByteArray();
    QCOMPARE(h.bytes(), expected);
    QCOMPARE(h.indicator(), QStringLiteral("Record  4 of  4"));

    // Update: record 2 written in place.
    h.list()->pickRow(1);
    FieldBox *author = h.box(QStringLiteral("txtAuthor"));
    author->setFocus();
    QTest::keyClick(author, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(author, QStringLiteral(" Jr."));
    QTest::mouseClick(h.find<QPushButton>(QStringLiteral("imgOK")), Qt::LeftButton);
    QCOMPARE(h.platform.takeEvents(), (QStringList{"beep", updated(QStringLiteral("Two"))}));
    const QByteArray two =
        makeRecord("Two", Field::Author, "Author of Two Jr.").bytes().toByteArray();
    expected.replace(999, 999, two);
    QCOMPARE(h.bytes(), expected);

    // Delete: the file written again without record 1 and put in its place.
    h.list()->pickRow(0);
    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    QCOMPARE(h.platform.takeEvents(), (QStringList{"beep", deleteQuestion(QStringLiteral("One"))}));
    expected.remove(0, 999);
    QCOMPARE(h.bytes(), expected);
    QCOMPARE(filesIn(volume.folder()), QStringList{"BOOK.DAT"});
    QCOMPARE(h.list()->entries(), (QStringList{"Two", "Three", "Dune"}));
    QCOMPARE(h.title(), QStringLiteral("Two"));
    QVERIFY(h.window->catalogue().isWritable());
    QVERIFY(!CatalogueLock::heldBy(h.catalogue).isEmpty());
}

void TestDrivesWithoutModes::leftoverTempFileGoesBeforeADelete_data() { addKindRows(); }

// A delete killed on the stick, where the temporary has its name from the start, left BOOK.TMP:
// the next delete removes it before its copy, and leaves no temporary of its own once done.
void TestDrivesWithoutModes::leftoverTempFileGoesBeforeADelete()
{
    QFETCH(Kind, kind);
    const FuseVolume volume(kind);
    SHELFMARK_NEED_VOLUME(volume);
    QVERIFY(writeFile(volume.filePath(QStringLiteral("BOOK.TMP")), titlesBytes({"One", "Two"})));
    DriveHarness h(volume.folder(), volume.folder(), kFive);
    h.platform.takeEvents();
    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    QCOMPARE(h.platform.takeEvents(), (QStringList{"beep", deleteQuestion(QStringLiteral("One"))}));
    QCOMPARE(h.bytes(), titlesBytes({"Two", "Three", "Four", "Five"}));
    QCOMPARE(filesIn(volume.folder()), QStringList{"BOOK.DAT"});
}

void TestDrivesWithoutModes::importOnTheDrive_data() { addKindRows(); }

void TestDrivesWithoutModes::importOnTheDrive()
{
    QFETCH(Kind, kind);
    const FuseVolume volume(kind);
    SHELFMARK_NEED_VOLUME(volume);
    const QString out = volume.filePath(QStringLiteral("OUT.DAT"));
    const QString csv = volume.filePath(QStringLiteral("in.csv"));
    const auto import = [&](const QStringList &options, QByteArray &said) {
        QProcess tool;
        tool.setWorkingDirectory(volume.folder());
        tool.start(QStringLiteral(SHELFMARK_EXPORT),
                   QStringList{"--from-csv", "in.csv", "OUT.DAT"} + options);
        if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
            return -1;
        said = tool.readAllStandardError();
        return tool.exitCode();
    };
    const QByteArray header = "Title,Author\r\n";
    BookRecord dune;
    dune.SetField(Field::Title, "Dune");
    dune.SetField(Field::Author, "Frank Herbert");
    BookRecord emma;
    emma.SetField(Field::Title, "Emma");
    emma.SetField(Field::Author, "Jane Austen");
    QByteArray said;

    // A new catalogue.
    QVERIFY(writeFile(csv, header + "Dune,Frank Herbert\r\n"));
    QCOMPARE(import({}, said), 0);
    QCOMPARE(said, QByteArray());
    QCOMPARE(fileContents(out), dune.bytes().toByteArray());
    QCOMPARE(filesIn(volume.folder()), (QStringList{"OUT.DAT", "in.csv"}));

    // Over it: refused and kept without --force, replaced with it.
    QVERIFY(writeFile(csv, header + "Emma,Jane Austen\r\n"));
    QCOMPARE(import({}, said), 2);
    QVERIFY2(said.contains("OUT.DAT already exists; --force replaces it"), said);
    QCOMPARE(fileContents(out), dune.bytes().toByteArray());
    QCOMPARE(filesIn(volume.folder()), (QStringList{"OUT.DAT", "in.csv"}));
    QCOMPARE(import({"--force"}, said), 0);
    QCOMPARE(said, QByteArray());
    QCOMPARE(fileContents(out), emma.bytes().toByteArray());
    QCOMPARE(filesIn(volume.folder()), (QStringList{"OUT.DAT", "in.csv"}));
}

void TestDrivesWithoutModes::renameWithoutReplaceKeepsWhatIsThere_data() { addKindRows(); }

// Where the file system cannot refuse to replace in the rename itself, nor link, a file that
// has the name must still never be replaced.
void TestDrivesWithoutModes::renameWithoutReplaceKeepsWhatIsThere()
{
    QFETCH(Kind, kind);
    const FuseVolume volume(kind);
    SHELFMARK_NEED_VOLUME(volume);
    const QString from = volume.filePath(QStringLiteral("BOOK.TMP"));
    const QString taken = volume.filePath(QStringLiteral("BOOK.DAT"));
    const QString free = volume.filePath(QStringLiteral("NEW.DAT"));
    QVERIFY(writeFile(from, "new"));
    QVERIFY(writeFile(taken, "old"));

    QCOMPARE(SystemFile::renameNoReplace(from, taken), EEXIST);
    QCOMPARE(fileContents(taken), QByteArray("old"));
    QCOMPARE(fileContents(from), QByteArray("new"));
    QCOMPARE(filesIn(volume.folder()), (QStringList{"BOOK.DAT", "BOOK.TMP"}));

    QCOMPARE(SystemFile::renameNoReplace(from, free), 0);
    QCOMPARE(fileContents(free), QByteArray("new"));
    QCOMPARE(fileContents(taken), QByteArray("old"));
    QCOMPARE(filesIn(volume.folder()), (QStringList{"BOOK.DAT", "NEW.DAT"}));
}

enum class Drive { Vfat, Ordinary, FuseWithModes };

void TestDrivesWithoutModes::refusedModesAreForgivenOnlyOnSuchADrive_data()
{
    QTest::addColumn<Drive>("kind");
    QTest::newRow("drive A: on vfat") << Drive::Vfat;
    QTest::newRow("drive A: an ordinary folder") << Drive::Ordinary;
    // FUSE, as the FAT driver is, but a file system that keeps modes.
    QTest::newRow("drive A: a bindfs view") << Drive::FuseWithModes;
}

// A refused chmod means only "no modes here" on a drive that has none; anywhere else it is a
// real failure, and the backup says so rather than leave a copy anyone may read.
void TestDrivesWithoutModes::refusedModesAreForgivenOnlyOnSuchADrive()
{
    QFETCH(Drive, kind);
    std::optional<FuseVolume> volume;
    std::optional<FuseView> view;
    const QTemporaryDir ordinary;
    QString drive = ordinary.path();
    QStringList before;
    if (kind == Drive::Vfat) {
        volume.emplace(Kind::Vfat);
        SHELFMARK_NEED_VOLUME(*volume);
        drive = volume->folder();
    } else if (kind == Drive::FuseWithModes) {
        view.emplace(titlesBytes({"Old"}));
        if (!view->error().isEmpty()) {
            if (qEnvironmentVariable("CI") == u"true")
                QFAIL(qPrintable(view->error()));
            QSKIP(qPrintable(QStringLiteral("SKIPPED: ") + view->error()));
        }
        drive = QFileInfo(view->catalogue()).path();
        before = {QStringLiteral("BOOK.DAT")};
    }
    const QTemporaryDir local;
    DriveHarness h(local.path(), drive, kFive);
    QVERIFY(h.window);
    QCOMPARE(h.platform.takeEvents(), QStringList());
    {
        const InjectedFault refused(FileOp::Chmod, EPERM);
        h.action(QStringLiteral("mnuFileBackup"))->trigger();
        QVERIFY(refused.calls(FileOp::Chmod) > 0);
    }
    const QStringList events = h.platform.takeEvents();
    if (kind == Drive::Vfat) {
        QCOMPARE(events, kBackupShown);
        QCOMPARE(fileContents(h.backup), titlesBytes(kFive));
        QCOMPARE(filesIn(drive), QStringList{"book.dat"});
        return;
    }
    QCOMPARE(events.size(), kBackupShown.size());
    QCOMPARE(events.mid(0, 5), kBackupShown.mid(0, 5));
    const QString reason = QString::fromLocal8Bit(std::strerror(EPERM));
    QVERIFY2(events.at(5).startsWith(notice(kBackupFailed)) && events.at(5).contains(reason),
             qPrintable(events.at(5)));
    QCOMPARE(filesIn(drive), before);
    QCOMPARE(h.bytes(), titlesBytes(kFive));
}

QTEST_MAIN(TestDrivesWithoutModes)
#include "tst_drives_without_modes.moc"

// Another program changes BOOK.DAT between the window's read and its next write or step:
// renames a file over it, copies a shorter or longer one over it, cuts it, or removes its
// folder. No write may land in the changed file; the window says so and shows the file as it
// now is.
#include "CatalogueFixture.h"
#include "ExternalChange.h"
#include "Operations.h"
#include "OtherProcess.h"

#include "DataFile.h"
#include "FieldBox.h"
#include "IndexList.h"
#include "SystemFile.h"
#include "Windows1252.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

QByteArray newRecords(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += recordBytes("New " + QByteArray::number(i));
    return bytes;
}

QStringList titlesIn(const QByteArray &file)
{
    QStringList titles;
    for (qint32 i = 0; i < DataFile::recordsForLength(file.size()); ++i)
        titles.append(decodeWindows1252(trimTrailingSpaces(file.mid(qsizetype(i) * 999, 70))));
    return titles;
}

// The starting files in a folder of their own, and a window loaded on them.
struct StartedWindow {
    StartedWindow()
    {
        writeStartingFiles(catalogue, folder.filePath(QStringLiteral("backup")));
        window.load();
    }
    QTemporaryDir folder;
    const QString catalogue = folder.filePath(QStringLiteral("BOOK.DAT"));
    ScriptedPlatform platform;
    MainWindow window{platform, catalogue};
};

// Another process writes text (letters only) over BOOK.DAT of folder at offset, in place.
bool writeInPlaceElsewhere(const QString &folder, qsizetype offset, const QByteArray &text)
{
    return runElsewhere(
        folder, QStringLiteral("printf %1 | dd of=BOOK.DAT bs=1 seek=%2 conv=notrunc 2>/dev/null")
                    .arg(QString::fromLatin1(text))
                    .arg(offset));
}

// The operations of the fault matrix, and a Next step, which writes nothing.
const int kStep = -1;

} // namespace

class TestExternalChange : public QObject
{
    Q_OBJECT

private slots:
    void nothingLandsInAChangedFile_data();
    void nothingLandsInAChangedFile();
    void updateFollowsItsRecordIntoTheNewFile();
    void aRecordChangedInPlaceIsNotWrittenOver_data();
    void aRecordChangedInPlaceIsNotWrittenOver();
    void aChangeDuringTheWriteIsNotLost_data();
    void aChangeDuringTheWriteIsNotLost();
    void updateInAFileReadAgainStepsOn();
};

void TestExternalChange::nothingLandsInAChangedFile_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<ExternalChange>("change");
    QTest::addColumn<QByteArray>("replacement");
    const QList<std::pair<const char *, ExternalChange>> changes = {
        {"renamed over", ExternalChange::RenamedOver},
        {"copied over, shorter", ExternalChange::CopiedOverShorter},
        {"copied over, longer", ExternalChange::CopiedOverLonger},
        {"truncated", ExternalChange::Truncated},
        {"folder removed", ExternalChange::FolderRemoved},
    };
    QList<std::pair<QString, int>> operations = {{QStringLiteral("next"), kStep}};
    for (Operation operation : writingOperations()) {
        if (operation != Operation::Backup)
            operations.append({operationName(operation), static_cast<int>(operation)});
    }
    for (const auto &[name, operation] : operations) {
        for (const auto &[changeName, change] : changes) {
            const QByteArray replacement =
                newRecords(change == ExternalChange::CopiedOverShorter  ? 2
                           : change == ExternalChange::CopiedOverLonger ? 7
                                                                        : 5);
            QTest::addRow("%s, %s", qPrintable(name), changeName)
                << operation << change << replacement;
        }
    }
}

void TestExternalChange::nothingLandsInAChangedFile()
{
    QFETCH(int, operation);
    QFETCH(ExternalChange, change);
    QFETCH(QByteArray, replacement);
    QTemporaryDir folder;
    QTemporaryDir drive;
    const QString catalogue = folder.filePath(QStringLiteral("BOOK.DAT"));
    writeStartingFiles(catalogue, drive.filePath(QStringLiteral("book.dat")));
    ScriptedPlatform platform;
    platform.setDriveA(drive.path());
    MainWindow window(platform, catalogue);
    window.load();
    window.show();
    const bool step = operation == kStep;
    if (!step)
        prepare(static_cast<Operation>(operation), window, platform);
    platform.setAnswerOkByDefault(true);
    const QString typed = window.fieldBox(Field::Title)->text();
    // A refused add opens its dialog again with the typing; here it is then cancelled.
    const bool adding = !step && static_cast<Operation>(operation) == Operation::Add;
    QStringList typedAgain;
    if (adding) {
        platform.onNextDialog([&typedAgain](QDialog &dialog) {
            for (const char *box : {"txtTitle", "txtAuthor"})
                typedAgain.append(dialog.findChild<QLineEdit *>(QString::fromLatin1(box))->text());
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command2")),
                              Qt::LeftButton);
        });
    }

    QVERIFY(applyExternalChange(change, catalogue, replacement));
    const bool removed = change == ExternalChange::FolderRemoved;
    const QByteArray left = removed ? QByteArray() : fileContents(catalogue);
    platform.takeEvents();
    if (step)
        window.ui().action(QStringLiteral("mnuRecordNext"))->trigger();
    else
        perform(static_cast<Operation>(operation), window);

    // Nothing written: the file is as the other program left it.
    QCOMPARE(QFile::exists(catalogue), !removed);
    QCOMPARE(fileContents(catalogue), left);
    // Said once, and nothing claimed done.
    const QString said = platform.messages().join(u'\n');
    QCOMPARE(said.count(QStringLiteral("BOOK.DAT was changed outside ShelfMark")), 1);
    for (const char *success : {"has been updated", "successful"})
        QVERIFY2(!said.contains(QLatin1String(success)), qPrintable(said));
    // The window shows the file as it now is.
    QCOMPARE(window.recordCount(), titlesIn(left).size());
    QCOMPARE(window.findChild<IndexList *>(QStringLiteral("lstContents"))->entries(),
             titlesIn(left));
    if (adding)
        QCOMPARE(typedAgain, (QStringList{"Six", "Somebody"}));
    if (static_cast<Operation>(operation) == Operation::Update && !step) {
        // The typing is still there, for another Update or to be copied.
        QVERIFY(window.isEditing());
        QCOMPARE(window.fieldBox(Field::Title)->text(), typed);
    } else if (!left.isEmpty()) {
        QCOMPARE(window.currentRecord(), 1);
        QCOMPARE(window.fieldBox(Field::Title)->text(), titlesIn(left).first());
    }
}

void TestExternalChange::updateFollowsItsRecordIntoTheNewFile()
{
    // The record being edited is still in the new file, at another place: a second Update
    // stores the typing there. Where it is gone, Update leaves editing and writes nothing.
    StartedWindow started;
    auto &[folder, catalogue, platform, window] = started;
    prepare(Operation::Update, window, platform);
    const QByteArray edited = fileContents(catalogue).mid(4 * 999);
    // Records 1 and 2 removed by another program: record 5 is now record 3.
    QVERIFY(applyExternalChange(ExternalChange::RenamedOver, catalogue,
                                fileContents(catalogue).mid(2 * 999)));
    QPushButton *update = window.findChild<QPushButton *>(QStringLiteral("imgOK"));
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(platform.messages().join(u'\n').contains(
        QStringLiteral("the record you are editing is now record 3")));
    QCOMPARE(window.fieldBox(Field::Title)->text(), QStringLiteral("Five again"));
    const QByteArray before = fileContents(catalogue);
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(!window.isEditing());
    const QByteArray after = fileContents(catalogue);
    QCOMPARE(after.left(2 * 999), before.left(2 * 999));
    QCOMPARE(after.mid(2 * 999, 70).trimmed(), QByteArray("Five again"));
    QCOMPARE(after.mid(2 * 999 + 70), (edited + QByteArray(999 - edited.size(), ' ')).mid(70));

    // Now the record is changed outside as well: nothing to store it in.
    window.findChild<IndexList *>(QStringLiteral("lstContents"))->pickRow(0);
    FieldBox *title = window.fieldBox(Field::Title);
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("x"));
    QVERIFY(window.isEditing());
    QVERIFY(applyExternalChange(ExternalChange::RenamedOver, catalogue, newRecords(3)));
    platform.takeEvents();
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(platform.messages().join(u'\n').contains(QStringLiteral("no longer in it as it was")));
    QVERIFY(window.isEditing());
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(!window.isEditing());
    QCOMPARE(fileContents(catalogue), newRecords(3));
    QCOMPARE(window.fieldBox(Field::Title)->text(), QStringLiteral("New 1"));
}

void TestExternalChange::aRecordChangedInPlaceIsNotWrittenOver_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("changed");
    QTest::addColumn<bool>("refused");
    // Update edits record 5 and Delete deletes record 3 (see prepare()).
    QTest::newRow("update, its record") << int(Operation::Update) << 5 << true;
    QTest::newRow("update, another record") << int(Operation::Update) << 2 << false;
    QTest::newRow("delete, its record") << int(Operation::Delete) << 3 << true;
    QTest::newRow("delete, another record") << int(Operation::Delete) << 1 << false;
}

// Another program rewrites one record's Author in place: neither the file's name nor its length
// shows it. An Update would write back the old bytes of every field left alone, and a Delete
// would remove a record that is no longer the one the user was asked about.
void TestExternalChange::aRecordChangedInPlaceIsNotWrittenOver()
{
    QFETCH(int, operation);
    QFETCH(int, changed);
    QFETCH(bool, refused);
    StartedWindow started;
    auto &[folder, catalogue, platform, window] = started;
    prepare(static_cast<Operation>(operation), window, platform);
    const qsizetype author = qsizetype(changed - 1) * 999 + fieldLayout(Field::Author).offset;
    QVERIFY(writeInPlaceElsewhere(folder.path(), author, "Elsewhere"));
    const QByteArray left = fileContents(catalogue);
    QCOMPARE(left.mid(author, 9), QByteArray("Elsewhere"));
    platform.takeEvents();
    perform(static_cast<Operation>(operation), window);

    const QString said = platform.messages().join(u'\n');
    if (refused) {
        QCOMPARE(fileContents(catalogue), left);
        QCOMPARE(said.count(QStringLiteral("BOOK.DAT was changed outside ShelfMark")), 1);
        QVERIFY2(
            said.contains(QStringLiteral("Record %1 was changed by another program").arg(changed)),
            qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("has been updated")), qPrintable(said));
        return;
    }
    // The write goes ahead and the other program's change stays.
    QVERIFY2(!said.contains(QStringLiteral("changed outside")), qPrintable(said));
    const QByteArray now = fileContents(catalogue);
    QVERIFY(now.contains("Elsewhere"));
    if (static_cast<Operation>(operation) == Operation::Update)
        QCOMPARE(now.mid(4 * 999, 70).trimmed(), QByteArray("Five again"));
    else
        QCOMPARE(DataFile::recordsForLength(now.size()), 4);
}

// What another program does while the command runs, held at one of the command's own file
// steps by the fault hook: the command's check must come after its window of risk, not before.
enum class During { DeleteCopy, DeleteSync, UpdateWrite, UpdateSync };

void TestExternalChange::aChangeDuringTheWriteIsNotLost_data()
{
    QTest::addColumn<During>("during");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("said");
    // 0: record 4's Author rewritten in place; 1: a record appended; 2: a file renamed over.
    QTest::newRow("delete, written in place during the copy")
        << During::DeleteCopy << 0 << "Another program wrote to it meanwhile";
    QTest::newRow("delete, written in place during the sync")
        << During::DeleteSync << 0 << "Another program wrote to it meanwhile";
    QTest::newRow("delete, appended to during the sync")
        << During::DeleteSync << 1 << "It now holds 6 records, not 5";
    QTest::newRow("delete, renamed over during the sync")
        << During::DeleteSync << 2 << "Another file has taken its name";
    QTest::newRow("update, renamed over during the write")
        << During::UpdateWrite << 2 << "is not stored in BOOK.DAT";
    QTest::newRow("update, renamed over during the sync")
        << During::UpdateSync << 2 << "is not stored in BOOK.DAT";
}

void TestExternalChange::aChangeDuringTheWriteIsNotLost()
{
    QFETCH(During, during);
    QFETCH(int, change);
    QFETCH(QString, said);
    StartedWindow started;
    auto &[folder, catalogue, platform, window] = started;
    const bool deleting = during == During::DeleteCopy || during == During::DeleteSync;
    const Operation operation = deleting ? Operation::Delete : Operation::Update;
    prepare(operation, window, platform);
    const QString typed = window.fieldBox(Field::Title)->text();
    platform.takeEvents();

    const FileOp op = during == During::DeleteCopy || during == During::UpdateWrite ? FileOp::Write
                                                                                    : FileOp::Sync;
    const QString file = deleting ? QStringLiteral("BOOK.TMP") : QStringLiteral("BOOK.DAT");
    // The file as the other program leaves it: every record of its is to be kept.
    const QByteArray author = "Elsewhere";
    const qsizetype authorAt = 3 * 999 + fieldLayout(Field::Author).offset;
    QByteArray left = startingCatalogue();
    if (change == 0) {
        left.replace(authorAt, author.size(), author);
    } else if (change == 1) {
        // An append after the partial last record is completed, as ShelfMark would.
        const QByteArray added = QByteArray(999 * 5 - left.size(), ' ') + recordBytes("Appended");
        left += added;
        QFile appended(folder.filePath(QStringLiteral("appended")));
        QVERIFY(appended.open(QIODevice::WriteOnly));
        QCOMPARE(appended.write(added), added.size());
        appended.close();
    } else {
        left = recordBytes("Inserted") + left;
    }
    bool done = false;
    setFaultHook([&](FileOp step, const QString &path) {
        if (done || step != op || !path.endsWith(file))
            return 0;
        done = true;
        bool changed = false;
        if (change == 0)
            changed = writeInPlaceElsewhere(folder.path(), authorAt, author);
        else if (change == 1)
            changed = runElsewhere(folder.path(), QStringLiteral("cat appended >> BOOK.DAT"));
        else
            changed = applyExternalChange(ExternalChange::RenamedOver, catalogue, left);
        if (!changed)
            qWarning("the other program's change failed");
        return 0;
    });
    perform(operation, window);
    setFaultHook({});
    QVERIFY(done);

    // Every record of the other program's is there, and nothing was claimed done.
    QCOMPARE(fileContents(catalogue), left);
    const QString messages = platform.messages().join(u'\n');
    QVERIFY2(messages.contains(said), qPrintable(messages));
    for (const char *success : {"has been updated", "successful"})
        QVERIFY2(!messages.contains(QLatin1String(success)), qPrintable(messages));
    QCOMPARE(window.findChild<IndexList *>(QStringLiteral("lstContents"))->entries(),
             titlesIn(left));
    if (!deleting) {
        // The typing stays, on the record it was made on, now record 6 of the new file.
        QVERIFY(window.isEditing());
        QCOMPARE(window.fieldBox(Field::Title)->text(), typed);
        QVERIFY2(messages.contains(QStringLiteral("the record you are editing is now record 6")),
                 qPrintable(messages));
    }
}

// An Update that found the file replaced follows its record into the new file; the Update that
// stores it then steps on to the record after it, as every Update does.
void TestExternalChange::updateInAFileReadAgainStepsOn()
{
    QTemporaryDir folder;
    const QString catalogue = folder.filePath(QStringLiteral("BOOK.DAT"));
    const auto records = [](const QList<QByteArray> &titles) {
        QByteArray bytes;
        for (const QByteArray &title : titles)
            bytes += recordBytes(title);
        return bytes;
    };
    QVERIFY(applyExternalChange(ExternalChange::CopiedOverLonger, catalogue,
                                records({"One", "Two", "Three", "Four", "Five"})));
    ScriptedPlatform platform;
    platform.setAnswerOkByDefault(true);
    MainWindow window(platform, catalogue);
    window.load();
    window.findChild<IndexList *>(QStringLiteral("lstContents"))->pickRow(2);
    FieldBox *title = window.fieldBox(Field::Title);
    title->setFocus();
    QTest::keyClick(title, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(title, QStringLiteral(" again"));
    QVERIFY(applyExternalChange(ExternalChange::RenamedOver, catalogue,
                                records({"Zero", "One", "Two", "Three", "Four", "Five"})));
    QPushButton *update = window.findChild<QPushButton *>(QStringLiteral("imgOK"));
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(window.isEditing());
    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(!window.isEditing());
    QCOMPARE(fileContents(catalogue).mid(3 * 999, 70).trimmed(), QByteArray("Three again"));
    QCOMPARE(window.currentRecord(), 5);
    QCOMPARE(title->text(), QStringLiteral("Four"));
    QCOMPARE(window.findChild<IndexList *>(QStringLiteral("lstContents"))->selection(), 4);
}

QTEST_MAIN(TestExternalChange)
#include "tst_external_change.moc"

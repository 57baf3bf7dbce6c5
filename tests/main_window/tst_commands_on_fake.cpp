// The commands that change the catalogue, run on the window's narrow face alone: a real
// catalogue, real boxes and list, no main window.
#include "FakeRecordWindow.h"

#include "BackupCommands.h"
#include "EditCommands.h"
#include "RecordCommands.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

const QStringList kThree = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};

// Joins the record bytes of the titles in order, with nothing before, between or after them.
// Comparing a whole file with this therefore also catches leftover bytes of a removed record.
QByteArray recordsOf(const QStringList &titles)
{
    QByteArray bytes;
    for (const QString &title : titles)
        bytes += recordBytes(title.toLatin1());
    return bytes;
}

} // namespace

class TestCommandsOnFake : public QObject
{
    Q_OBJECT

private slots:
    void deleteShowsTheRecordThatFollowed();
    void updateStoresTheBoxesAndMovesOn();
    void backupCopiesAndReopens();
    void cutEntersEditingAndTakesTheSelection();
};

void TestCommandsOnFake::deleteShowsTheRecordThatFollowed()
{
    FakeRecordWindow window;
    window.open(kThree);
    window.list->pickRow(1);
    // The answer is queued first because the question is asked inside DeleteRecord(), before it
    // returns.
    window.scripted.answerNext(MessageAnswer::Yes);
    RecordCommands(window).DeleteRecord();
    QCOMPARE(window.fixture.bytes(), recordsOf({"One", "Three"}));
    // Rows count from 0 and records from 1, so row 1 was record 2. With it gone, Three moves up
    // into place 2: the number stays and the title changes.
    QCOMPARE(window.shownRecordNumber(), 2);
    QCOMPARE(window.boxText(Field::Title), QStringLiteral("Three"));
    QCOMPARE(window.list->entries(), (QStringList{"One", "Three"}));
}

void TestCommandsOnFake::updateStoresTheBoxesAndMovesOn()
{
    FakeRecordWindow window;
    window.open(kThree);
    window.scripted.setAnswerOkByDefault(true);
    RecordCommands commands(window);
    // Text set by the program does not count as typing, so editing is entered by a direct call
    // before the box is filled.
    commands.EnterEditing();
    QVERIFY(window.isEditing());
    window.fieldBox(Field::Author)->setPlainText(QStringLiteral("Somebody"));
    commands.UpdateRecord();
    QVERIFY(!window.isEditing());
    BookRecord stored;
    QVERIFY(window.catalogue().read(1, stored));
    QCOMPARE(stored.FieldText(Field::Author), QByteArray("Somebody"));
    // Untouched fields keep their bytes.
    QCOMPARE(stored.FieldText(Field::Publisher), QByteArray("Publisher of One"));
    // Storing record 1 moves the display on to the record after it.
    QCOMPARE(window.shownRecordNumber(), 2);
}

void TestCommandsOnFake::backupCopiesAndReopens()
{
    FakeRecordWindow window;
    window.open(kThree);
    QTemporaryDir drive;
    // A temporary folder plays drive A; the copy is looked for in it as book.dat.
    window.scripted.setDriveA(drive.path());
    window.scripted.setAnswerOkByDefault(true);
    BackupCommands(window).BackupDataFile();
    QFile backup(drive.filePath(QStringLiteral("book.dat")));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    QCOMPARE(backup.readAll(), recordsOf(kThree));
    // The window has to open the catalogue again exactly once and then show record 1.
    QCOMPARE(window.reopened, 1);
    QCOMPARE(window.shownRecordNumber(), 1);
    QVERIFY(window.scripted.messages().last().endsWith(QStringLiteral("Backup successful.")));
}

void TestCommandsOnFake::cutEntersEditingAndTakesTheSelection()
{
    FakeRecordWindow window;
    window.open(kThree);
    FieldBox *author = window.fieldBox(Field::Author);
    author->setFocus();
    QTextCursor cursor = author->textCursor();
    // Positions 0 to 6 span the first word of "Author of One", which leaves " of One" once it is
    // cut. textCursor() returns a copy, so the selection takes effect only through
    // setTextCursor().
    cursor.setPosition(0);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    author->setTextCursor(cursor);
    EditCommands(window).run("mnuEditCut");
    QVERIFY(window.isEditing());
    QCOMPARE(window.scripted.clipboardText(), QStringLiteral("Author"));
    QCOMPARE(author->text(), QStringLiteral(" of One"));
}

QTEST_MAIN(TestCommandsOnFake)
#include "tst_commands_on_fake.moc"

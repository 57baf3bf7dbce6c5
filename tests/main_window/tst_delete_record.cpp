/*
 * Deletes records through the full window and checks that the file on disk, the record numbers,
 * the boxes, the indicator and the contents list still agree afterwards. A typical test writes a
 * catalogue, starts the window on it, queues the answer to the question and then triggers the
 * command. The scripted platform logs beeps and messages in order, so what the user meets is
 * compared along with the stored bytes. Injected faults break single file steps to show that a
 * failed delete leaves both catalogue and display as they were.
 */
#include "WindowHarness.h"

#include "InjectedFault.h"

#include "SystemFile.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <cerrno>

using namespace shelfmark;
using namespace shelfmark::test;

// Lets FileOp travel through a QTest data column, which stores its values as QVariant. The macro
// has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(shelfmark::FileOp)

namespace {

// A command name can belong to an action or to a plain widget. The action is tried first, and the
// widget is looked up only when there is no action of that name.
bool commandEnabled(WindowHarness &h, const QString &name)
{
    QAction *item = h.action(name);
    return item ? item->isEnabled() : h.find(name)->isEnabled();
}

} // namespace

// A slot ending in _data fills the table for its namesake, which then runs once per row. Each test
// builds its own WindowHarness, so no catalogue or scripted answer carries over to the next.
class TestDeleteRecord : public QObject
{
    Q_OBJECT

private slots:
    void deletes_data();
    void deletes();
    void onlyRecordLeavesTheEmptyState();
    void answerNoChangesNothing();
    void questionWithAnEmptyTitle();
    void toolbarButtonHidesItsCaption();
    void failedStepKeepsEverything_data();
    void failedStepKeepsEverything();
    void deleteThenAdd();
    void nothingOnDisplayIsNotDeleted();
};

void TestDeleteRecord::deletes_data()
{
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("shownTitle");
    // The columns deleted and shown count records from 1, while selection counts list rows from 0;
    // selection is therefore shown - 1 in each row below.
    QTest::addColumn<int>("selection");
    const QStringList four = {"One", "Two", "Three", "Four"};
    QTest::newRow("2 of 4") << four << 2 << 2 << "Three" << 1;
    // Nothing follows the last record, so the new last one is shown: deleting 4 of 4 leaves three
    // records, with record 3 on display and row 2 selected.
    QTest::newRow("4 of 4") << four << 4 << 3 << "Three" << 2;
    QTest::newRow("1 of 4") << four << 1 << 1 << "Two" << 0;
    // Only the record on display goes; its twin stays (the lookup by title always shows the first).
    QTest::newRow("twins: the first of two apart")
        << QStringList{"One", "Twin", "Three", "Twin"} << 2 << 2 << "Three" << 1;
    // The second twin becomes record 1 under the same title, so title and number look as if
    // nothing had happened. The file bytes and the record count tell the difference.
    QTest::newRow("twins: the first")
        << QStringList{"Twin", "Twin", "Three"} << 1 << 1 << "Twin" << 0;
}

void TestDeleteRecord::deletes()
{
    QFETCH(QStringList, catalogue);
    QFETCH(int, deleted);
    QFETCH(int, shown);
    QFETCH(QString, shownTitle);
    QFETCH(int, selection);
    WindowHarness h;
    h.fixture.writeTitles(catalogue);
    h.start();
    h.list()->pickRow(deleted - 1);
    QCOMPARE(h.window->currentRecord(), deleted);
    // Empties the log, so that the comparison below sees only what the delete itself causes.
    h.platform.takeEvents();

    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();

    QCOMPARE(h.platform.events(),
             (QStringList{QStringLiteral("beep"), deleteQuestion(catalogue.at(deleted - 1))}));
    // The expected file and list both come from the original titles minus the deleted one, which
    // also proves that the remaining records keep their order.
    QStringList left = catalogue;
    left.removeAt(deleted - 1);
    QCOMPARE(h.fixture.bytes(), titlesBytes(left));
    QVERIFY(!QFile::exists(QDir(h.fixture.folder()).filePath("BOOK.TMP")));
    QCOMPARE(h.window->recordCount(), left.size());
    QCOMPARE(h.window->currentRecord(), shown);
    QCOMPARE(h.title(), shownTitle);
    // The fixture derives the author from the title, so this shows that the other boxes follow the
    // record and not just the title box.
    QCOMPARE(h.box(QStringLiteral("txtAuthor"))->text(), QStringLiteral("Author of ") + shownTitle);
    QCOMPARE(h.indicator(), QStringLiteral("Record  %1 of  %2").arg(shown).arg(left.size()));
    QCOMPARE(h.list()->entries(), left);
    QCOMPARE(h.list()->selection(), selection);
    QVERIFY(commandEnabled(h, QStringLiteral("mnuRecordDelete")));
}

void TestDeleteRecord::onlyRecordLeavesTheEmptyState()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Only")});
    h.start();
    h.platform.answerNext(MessageAnswer::Yes);
    // Goes through the keyboard shortcut here, where the other tests trigger the action directly.
    QTest::keySequence(h.window.get(), QKeySequence(QStringLiteral("Ctrl+D")));
    QCOMPARE(h.platform.messages(), QStringList{deleteQuestion(QStringLiteral("Only"))});
    // The emptied catalogue stays on disk as a file of zero bytes; it is not removed.
    QVERIFY(h.fixture.exists());
    QCOMPARE(h.fixture.bytes(), QByteArray());
    for (FieldBox *box : h.window->ui().boxes)
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    QCOMPARE(h.indicator(), QString());
    QCOMPARE(h.list()->entries(), QStringList());
    // With no records left, the row is -1 and the record number is 0, each one below its first
    // valid value.
    QCOMPARE(h.list()->selection(), -1);
    QCOMPARE(h.window->recordCount(), 0);
    QCOMPARE(h.window->currentRecord(), 0);
    for (const QString &name : recordCommandNames())
        QVERIFY2(!commandEnabled(h, name), qPrintable(name));
    QVERIFY(h.action(QStringLiteral("mnuRecordAdd"))->isEnabled());
}

void TestDeleteRecord::answerNoChangesNothing()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    h.start();
    const QByteArray before = h.fixture.bytes();
    h.platform.answerNext(MessageAnswer::No);
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    // The beep comes before the question, and answering No adds no further event.
    QCOMPARE(h.platform.events(),
             (QStringList{QStringLiteral("beep"), deleteQuestion(QStringLiteral("One"))}));
    QCOMPARE(h.fixture.bytes(), before);
    QCOMPARE(h.title(), QStringLiteral("One"));
    QCOMPARE(h.list()->entries().size(), 2);
}

void TestDeleteRecord::questionWithAnEmptyTitle()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QString(), QStringLiteral("Three")});
    h.start();
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    QCOMPARE(h.title(), QString());
    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    // The message is spelled out in full, so an empty title has to leave the angle brackets
    // standing with nothing between them. Icon and buttons are part of the comparison.
    QCOMPARE(h.platform.messages(),
             QStringList{ScriptedPlatform::describe(QStringLiteral("Delete this record: <> ?"),
                                                    QStringLiteral("ShelfMark"), MessageIcon::Stop,
                                                    MessageButtons::YesNo)});
    QCOMPARE(h.fixture.bytes(), titlesBytes({QStringLiteral("One"), QStringLiteral("Three")}));
    QCOMPARE(h.title(), QStringLiteral("Three"));
}

void TestDeleteRecord::toolbarButtonHidesItsCaption()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    h.start();
    EventLabel *caption = h.label(QStringLiteral("lblDelete"));
    // The caption is shown first, as otherwise the check for a hidden one could pass without the
    // click doing anything.
    caption->show();
    h.platform.answerNext(MessageAnswer::No);
    QTest::mouseClick(h.label(QStringLiteral("imgDelete")), Qt::LeftButton);
    QVERIFY(caption->isHidden());
    QCOMPARE(h.platform.messages(), QStringList{deleteQuestion(QStringLiteral("One"))});
}

void TestDeleteRecord::failedStepKeepsEverything_data()
{
    QTest::addColumn<FileOp>("op");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("step");
    QTest::newRow("create BOOK.TMP") << FileOp::Create << EACCES << "BOOK.TMP"
                                     << "Cannot create BOOK.TMP";
    QTest::newRow("write BOOK.TMP") << FileOp::Write << ENOSPC << "BOOK.TMP"
                                    << "Cannot write BOOK.TMP";
    // A failed sync is reported with the same words as a failed write; only the system's error
    // text differs.
    QTest::newRow("sync BOOK.TMP") << FileOp::Sync << EIO << "BOOK.TMP"
                                   << "Cannot write BOOK.TMP";
    // The fault is tied to the name being replaced, BOOK.DAT, although the message names both
    // files.
    QTest::newRow("rename") << FileOp::Rename << EBUSY << "BOOK.DAT"
                            << "Cannot rename BOOK.TMP to BOOK.DAT";
}

void TestDeleteRecord::failedStepKeepsEverything()
{
    QFETCH(FileOp, op);
    QFETCH(int, error);
    QFETCH(QString, target);
    QFETCH(QString, step);
    WindowHarness h;
    const QStringList four = {"One", "Two", "Three", "Four"};
    h.fixture.writeTitles(four);
    h.start();
    h.list()->pickRow(1);
    const QByteArray before = h.fixture.bytes();

    {
        // The fault lasts as long as this object, so the braces limit it to the one delete and the
        // retry further down runs without it.
        InjectedFault fault(op, error, target);
        h.platform.answerNext(MessageAnswer::Yes);
        // The queued Yes answers the question; the OK by default then closes the failure notice
        // that follows it.
        h.platform.setAnswerOkByDefault(true);
        h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    }

    // The second beep and the notice come after the question. The error text is taken from
    // strerror(), since its wording depends on the platform.
    QCOMPARE(
        h.platform.events(),
        (QStringList{
            QStringLiteral("beep"), deleteQuestion(QStringLiteral("Two")), QStringLiteral("beep"),
            notice(QStringLiteral("Record 2 is not deleted; BOOK.DAT is unchanged. ") + step
                   + QStringLiteral(":\n") + QString::fromLocal8Bit(strerror(error)) + u'.')}));
    QCOMPARE(h.fixture.bytes(), before);
    // No half-made temporary file may stay behind, whichever step failed.
    QVERIFY(!QFile::exists(QDir(h.fixture.folder()).filePath("BOOK.TMP")));
    // The window still shows the catalogue as it is on disk, the record still on display.
    QCOMPARE(h.window->recordCount(), 4);
    QCOMPARE(h.window->currentRecord(), 2);
    QCOMPARE(h.title(), QStringLiteral("Two"));
    QCOMPARE(h.box(QStringLiteral("txtAuthor"))->text(), QStringLiteral("Author of Two"));
    QCOMPARE(h.indicator(), QStringLiteral("Record  2 of  4"));
    QCOMPARE(h.list()->entries(), four);
    QCOMPARE(h.list()->selection(), 1);

    // Once the fault is gone the same delete goes through.
    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    QCOMPARE(h.fixture.bytes(), titlesBytes({"One", "Three", "Four"}));
}

void TestDeleteRecord::deleteThenAdd()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Only")});
    h.start();
    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    // The handler has to be in place before the add command is triggered, because the dialog opens
    // and closes within that call.
    h.platform.onNextDialog([](QDialog &dialog) {
        QTest::keyClicks(dialog.findChild<QWidget *>(QStringLiteral("txtTitle")),
                         QStringLiteral("New"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")),
                          Qt::LeftButton);
    });
    h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    // One record takes 999 bytes, so this size means that the file emptied by the delete holds the
    // new record and nothing else.
    QCOMPARE(h.fixture.bytes().size(), 999);
    QCOMPARE(h.window->currentRecord(), 1);
    QCOMPARE(h.indicator(), QStringLiteral("Record  1 of  1"));
    QCOMPARE(h.title(), QStringLiteral("New"));
}

void TestDeleteRecord::nothingOnDisplayIsNotDeleted()
{
    // No record could be read at start: there is nothing to name in the question or to delete.
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    const QByteArray before = h.fixture.bytes();
    h.platform.setAnswerOkByDefault(true);
    {
        // Only the start meets the read fault. It is lifted before the delete, so the delete is
        // held back by the lack of a displayed record and not by a new read error.
        InjectedFault fault(FileOp::Read, EIO);
        h.start();
    }
    h.platform.takeEvents();
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    // Not even a beep is allowed: the command has to stop before it asks anything.
    QVERIFY(h.platform.events().isEmpty());
    QCOMPARE(h.fixture.bytes(), before);
}

QTEST_MAIN(TestDeleteRecord)
#include "tst_delete_record.moc"

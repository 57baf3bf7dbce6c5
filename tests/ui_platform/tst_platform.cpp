/*
 * Runs the platform layer and the input widgets under Qt Test. The clipboard and message box cases
 * use a real QtPlatform, while the busy pointer works on a ScriptedPlatform, whose recorded events
 * show the order of calls. The field and list cases drive the widgets directly and watch their
 * signals with QSignalSpy. Table-driven tests come in pairs: the _data slot declares columns and
 * rows, and its partner runs once per row and fetches the columns by name, so names and types must
 * match on both sides.
 */
#include "ScriptedPlatform.h"

#include "BusyPointer.h"
#include "DriveA.h"
#include "FieldBox.h"
#include "IndexList.h"
#include "PlainLabel.h"
#include "QtPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace shelfmark;

// The test table stores its cells by metatype, so characterKeys_data() needs these two types known
// there before it can use them as columns.
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these private slots through the meta-object, hence Q_OBJECT. A slot ending in
    // _data is not run as a test of its own; it fills the table for the slot with the same name
    // less the ending.
    void driveA_data();
    void driveA();
    void realClipboardAndDriveA();
    void realMessageBoxIsShownAndAnswered_data();
    void realMessageBoxIsShownAndAnswered();
    void busyPointerEndsOnEveryWayOut();
    void characterKeys_data();
    void characterKeys();
    void programChangesAreNotKeys();
    void typingStopsAtTheFieldWidth();
    void lineBreakCountsTwo();
    void pasteIsCutToFit();
    void listSelectionWithAndWithoutPick();
    void spokenCaptions_data();
    void spokenCaptions();
};

void TestPlatform::spokenCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("colon") << "Copies:"
                           << "Copies";
    // The blank before the colon has to go with it, so that nothing trails after the closing
    // bracket.
    QTest::newRow("blank before the colon") << "Sorted Index by Type (Novel) :"
                                            << "Sorted Index by Type (Novel)";
    QTest::newRow("access key") << "&Title:"
                                << "Title";
    QTest::newRow("access key inside") << "No. of &pages:"
                                       << "No. of pages";
    // A doubled ampersand stands for one that is shown, so one of the two stays; a single one only
    // marks the access key and goes, even with no letter after it, as in the next row.
    QTest::newRow("a shown ampersand") << "Rock && Roll:"
                                       << "Rock & Roll";
    QTest::newRow("an ampersand at the end") << "Title&"
                                             << "Title";
    QTest::newRow("a colon inside stays") << "Time: now"
                                          << "Time: now";
    QTest::newRow("nothing to take away") << "Display Type"
                                          << "Display Type";
}

void TestPlatform::spokenCaptions()
{
    QFETCH(QString, caption);
    QFETCH(QString, spoken);
    QCOMPARE(spokenCaption(caption), spoken);
}

void TestPlatform::realMessageBoxIsShownAndAnswered_data()
{
    // The enums travel as int, which needs no metatype declaration. The press column holds a
    // QMessageBox button and the answer column the MessageAnswer it must be turned into, so the
    // two are not interchangeable.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("icon");
    QTest::newRow("notice") << int(MessageButtons::Ok) << int(QMessageBox::Ok)
                            << int(MessageAnswer::Ok) << int(QMessageBox::Warning);
    QTest::newRow("question, yes") << int(MessageButtons::YesNo) << int(QMessageBox::Yes)
                                   << int(MessageAnswer::Yes) << int(QMessageBox::Critical);
    QTest::newRow("question, no") << int(MessageButtons::YesNo) << int(QMessageBox::No)
                                  << int(MessageAnswer::No) << int(QMessageBox::Critical);
}

void TestPlatform::realMessageBoxIsShownAndAnswered()
{
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, answer);
    QFETCH(int, icon);
    QtPlatform platform;
    QString seenText, seenTitle;
    QStringList markup;
    // No icon has the value -1, so the comparison further down fails if the timer's code never got
    // to read the box.
    int seenIcon = -1;
    // The box is modal: answer it from inside its own event loop, as a user would.
    QTimer::singleShot(0, [&] {
        // This is queued before showMessage() because that call returns only once the box is
        // answered. The texts and the icon are copied out while the box is still open and compared
        // after the call.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenText = box->text();
        seenTitle = box->windowTitle();
        seenIcon = box->icon();
        markup = test::ScriptedPlatform::markupLabels(*box);
        box->button(static_cast<QMessageBox::StandardButton>(press))->click();
    });
    // The icon asked for follows from the buttons, so the icon column must agree: Ok asks for
    // Exclamation and expects Warning, YesNo asks for Stop and expects Critical.
    const MessageIcon wanted =
        buttons == int(MessageButtons::Ok) ? MessageIcon::Exclamation : MessageIcon::Stop;
    const MessageAnswer got = platform.showMessage(
        nullptr, QStringLiteral("Delete this record: <x> ?"), QStringLiteral("ShelfMark"), wanted,
        static_cast<MessageButtons>(buttons));
    QCOMPARE(int(got), answer);
    QCOMPARE(seenText, QStringLiteral("Delete this record: <x> ?"));
    QCOMPARE(seenTitle, QStringLiteral("ShelfMark"));
    QCOMPARE(seenIcon, icon);
    // The box shows "<x>" as typed, not as a tag.
    QCOMPARE(markup, QStringList());
    QVERIFY(QApplication::topLevelWidgets().size() <= 1 || !QApplication::activeModalWidget());
}

void TestPlatform::characterKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("reported");
    QTest::newRow("letter") << Qt::Key_A << Qt::KeyboardModifiers() << true;
    QTest::newRow("shifted letter")
        << Qt::Key_A << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("digit") << Qt::Key_5 << Qt::KeyboardModifiers() << true;
    QTest::newRow("space") << Qt::Key_Space << Qt::KeyboardModifiers() << true;
    QTest::newRow("backspace") << Qt::Key_Backspace << Qt::KeyboardModifiers() << true;
    QTest::newRow("enter") << Qt::Key_Return << Qt::KeyboardModifiers() << true;
    QTest::newRow("escape") << Qt::Key_Escape << Qt::KeyboardModifiers() << true;
    QTest::newRow("delete") << Qt::Key_Delete << Qt::KeyboardModifiers() << true;
    QTest::newRow("ctrl+v") << Qt::Key_V << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    // Copying leaves the text as it is and is still reported, so the signal follows the key and
    // not a change of the contents.
    QTest::newRow("ctrl+c") << Qt::Key_C << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("left") << Qt::Key_Left << Qt::KeyboardModifiers() << false;
    QTest::newRow("right") << Qt::Key_Right << Qt::KeyboardModifiers() << false;
    QTest::newRow("up") << Qt::Key_Up << Qt::KeyboardModifiers() << false;
    QTest::newRow("home") << Qt::Key_Home << Qt::KeyboardModifiers() << false;
    QTest::newRow("end") << Qt::Key_End << Qt::KeyboardModifiers() << false;
    QTest::newRow("shift alone") << Qt::Key_Shift << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << false;
    QTest::newRow("f1") << Qt::Key_F1 << Qt::KeyboardModifiers() << false;
}

void TestPlatform::characterKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, reported);
    // Four characters in a width of 70 leave plenty of room, so the width limit cannot be the
    // reason a key goes unreported.
    FieldBox box(70);
    box.setText(QStringLiteral("text"));
    QSignalSpy spy(&box, &FieldBox::characterKeyPressed);
    QTest::keyClick(&box, key, modifiers);
    QCOMPARE(spy.count(), reported ? 1 : 0);
}

void TestPlatform::busyPointerEndsOnEveryWayOut()
{
    test::ScriptedPlatform platform;
    {
        BusyPointer busy(platform);
        // takeEvents() also empties the record, so the next comparison sees only what the end of
        // the scope added.
        QCOMPARE(platform.takeEvents(), QStringList{"busy"});
    }
    QCOMPARE(platform.takeEvents(), QStringList{"normal"});
    {
        BusyPointer busy(platform);
        busy.end();
        // The beep marks the place of end() in the record: "normal" must come before it, and the
        // destructor must not add a second one after it.
        platform.beep();
    }
    // Ended early, once.
    QCOMPARE(platform.takeEvents(), QStringList({"busy", "normal", "beep"}));
}

void TestPlatform::programChangesAreNotKeys()
{
    FieldBox box(70);
    QSignalSpy spy(&box, &FieldBox::characterKeyPressed);
    box.setText(QStringLiteral("set by the program"));
    // The text is 200 characters in a field of width 70, so this call also shows that setText()
    // does not apply the limit.
    box.setText(QString(200, u'x'));
    QCOMPARE(spy.count(), 0);
    // The program may show a longer text than the user may type.
    QCOMPARE(box.text().size(), 200);
}

void TestPlatform::typingStopsAtTheFieldWidth()
{
    FieldBox box(4);
    QTest::keyClicks(&box, QStringLiteral("19955"));
    // The fifth key finds the field full and is dropped; the four characters before it stay.
    QCOMPARE(box.text(), QStringLiteral("1995"));
    // Typing over a selection has room again.
    box.selectAll();
    // The "2" replaces the four selected characters, which leaves room for the "0" after it.
    QTest::keyClicks(&box, QStringLiteral("20"));
    QCOMPARE(box.text(), QStringLiteral("20"));
}

void TestPlatform::lineBreakCountsTwo()
{
    // With a width of 6, "abc" takes 3 and the break 2, so "d" fills the field and "xyz" is
    // dropped. text() still gives the break as a single "\n", so its size is not the measure used
    // for the limit.
    FieldBox box(6);
    QTest::keyClicks(&box, QStringLiteral("abc"));
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.text(), QStringLiteral("abc\n"));
    QTest::keyClicks(&box, QStringLiteral("dxyz"));
    QCOMPARE(box.text(), QStringLiteral("abc\nd"));
    // A break needs two places and none is left, so Return changes nothing.
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.text(), QStringLiteral("abc\nd"));
}

void TestPlatform::pasteIsCutToFit()
{
    FieldBox box(10);
    box.setText(QStringLiteral("12345"));
    // The paste goes in at the cursor, and the expected text has it after the digits.
    box.moveCursor(QTextCursor::End);
    QMimeData data;
    data.setText(QStringLiteral("ab\r\ncdef"));
    box.insertFromMimeData(&data); // through the same path as Ctrl+V and a drop
    // Of the 10 places the digits take 5, "ab" 2, the break 2 and "c" the last, so "def" is lost.
    // The pasted "\r\n" comes back as one "\n".
    QCOMPARE(box.text(), QStringLiteral("12345ab\nc"));
}

void TestPlatform::listSelectionWithAndWithoutPick()
{
    IndexList list;
    list.appendTitles({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    QSignalSpy picked(&list, &IndexList::picked);
    // Moving the selection from the program must not emit picked, unlike pickRow() below. Rows
    // count from 0, so 2 is "Three".
    list.showSelection(2);
    QCOMPARE(list.selection(), 2);
    QCOMPARE(picked.count(), 0);
    list.pickRow(1);
    QCOMPARE(list.selection(), 1);
    QCOMPARE(picked.count(), 1);
    // Selecting the entry that is already selected still runs the pick.
    list.pickRow(1);
    QCOMPARE(picked.count(), 2);
    QCOMPARE(list.selectedText(), QStringLiteral("Two"));
    list.clear();
    QCOMPARE(list.selection(), -1);
    QCOMPARE(list.count(), 0);
}

void TestPlatform::driveA_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QStringList>("mounts");
    QTest::addColumn<QString>("folder");
    // None of these is a stick: /media/floppy lies directly under /media and not in a user's
    // folder.
    const QStringList system = {"/", "/boot", "/media/floppy"};
    QTest::newRow("named wins") << "/tmp/a" << QStringList{"/media/ann/STICK"} << "/tmp/a";
    QTest::newRow("one stick") << "" << (system + QStringList{"/media/ann/STICK"})
                               << "/media/ann/STICK";
    QTest::newRow("one stick under /run/media")
        << "" << QStringList{"/", "/run/media/ann/CARD"} << "/run/media/ann/CARD";
    // A stick is taken only when it is the single candidate; with two, one from each parent
    // folder, the choice falls back to the floppy.
    QTest::newRow("two sticks: the floppy")
        << "" << QStringList{"/media/ann/ONE", "/run/media/ann/TWO"} << "/media/floppy";
    QTest::newRow("another user's stick")
        << "" << QStringList{"/media/bob/STICK"} << "/media/floppy";
    // Only a mount directly inside the user's folder counts, so one a level further down is passed
    // over.
    QTest::newRow("mounted deeper")
        << "" << QStringList{"/media/ann/STICK/inner"} << "/media/floppy";
    QTest::newRow("nothing") << "" << system << "/media/floppy";
}

void TestPlatform::driveA()
{
    QFETCH(QString, named);
    QFETCH(QStringList, mounts);
    QFETCH(QString, folder);
    // The user is "ann" for all rows, which is what makes the stick under /media/bob somebody
    // else's.
    QCOMPARE(chooseDriveAFolder(named, mounts, QStringLiteral("ann")), folder);
}

void TestPlatform::realClipboardAndDriveA()
{
    QtPlatform platform;
    // The line break and the no-break space must come back unchanged; a conversion to plain blanks
    // would show up here.
    platform.setClipboardText(QStringLiteral("two\nlines\u00A0"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("two\nlines\u00A0"));
    QCOMPARE(platform.clipboardText(), QStringLiteral("two\nlines\u00A0"));
    platform.clearClipboard();
    QCOMPARE(platform.clipboardText(), QString());
    // The platform object already exists when the variable is set, so driveAFolder() has to look
    // it up at the call. The environment belongs to the whole process, hence the unset afterwards.
    qputenv("SHELFMARK_DRIVE_A", "/somewhere/a");
    QCOMPARE(platform.driveAFolder(), QStringLiteral("/somewhere/a"));
    qunsetenv("SHELFMARK_DRIVE_A");
}

// The widgets need a QApplication, which this main creates. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"

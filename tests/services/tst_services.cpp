/*
 * Drives the program's dialogs, About box and help under Qt Test, partly through a
 * ScriptedPlatform that records events, partly through a QtPlatform whose modal loops really run.
 * A scripted test registers its reaction with onNextDialog before the call that opens the dialog.
 * A real one queues a zero timer first, because the call blocks until the dialog closes and the
 * timer's lambda is what closes it. What the lambdas see goes into locals by reference and is
 * compared after the call returns. The tests that open the compiled help work on copies in
 * temporary folders.
 */
#include "WindowHarness.h"

#include "AboutBox.h"
#include "CaptionBar.h"
#include "Colors.h"
#include "HelpViewer.h"
#include "MessageBox.h"
#include "QtPlatform.h"
#include "Twips.h"
#include "YesNoDialog.h"

#include <QDirIterator>
#include <QDockWidget>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QTimer>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// How many processes run Assistant on this collection.
int viewerProcesses(const QString &collection)
{
    int count = 0;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        // The command line holds the arguments with NUL bytes between them, so a plain byte search
        // finds the path wherever it stands among them. Folders that are no process have no such
        // file, and a process that ends during the scan cannot be opened; both are skipped.
        QFile cmdline(it.next() + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)
            && cmdline.readAll().contains(collection.toLocal8Bit()))
            ++count;
    }
    return count;
}

// The bytes waiting in the standard input pipe of process pid, -1 when it cannot be seen.
int unreadInput(qint64 pid)
{
    // Opening the descriptor's entry in /proc gives a second read end of the same pipe. O_NONBLOCK
    // keeps the open from waiting for a writer, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    const QByteArray input = QStringLiteral("/proc/%1/fd/0").arg(pid).toLocal8Bit();
    const int fd = ::open(input.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // FIONREAD counts the bytes without taking them from the viewer. A failed call gives -1 like a
    // failed open, so 0 means only that the pipe was seen and was empty.
    int waiting = -1;
    if (::ioctl(fd, FIONREAD, &waiting) != 0)
        waiting = -1;
    ::close(fd);
    return waiting;
}

void copyHelpInto(const QTemporaryDir &dir)
{
    // The .qhc only registers documentation, while topics and keywords are in the .qch, so the two
    // have to go into the folder together and under their own names.
    const QFileInfo collection(QStringLiteral(SHELFMARK_HELP_COLLECTION));
    for (const QString &name : {QStringLiteral("shelfmark.qhc"), QStringLiteral("shelfmark.qch")})
        QVERIFY(QFile::copy(collection.dir().filePath(name), dir.filePath(name)));
}

} // namespace

// Qt Test finds the private slots by itself and runs them in the order declared. A slot ending in
// _data is not a test: it fills the rows for the slot of the same name without that ending, which
// then runs once per row.
class TestServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoQuestionsInARow();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void closingTheQuestionGivesTheEmptyText();
    void questionLayoutAndKeys();
    void titleBarOfTheirOwn();
    void aMaximizedSurfaceKeepsTheDialogInTheMiddle_data();
    void aMaximizedSurfaceKeepsTheDialogInTheMiddle();
    void aboutBoxClearsHintsAndClosesOnAClick();
    void realAboutBoxClosesOnItsKeys_data();
    void realAboutBoxClosesOnItsKeys();
    void helpMenuAsksForIntroduction_data();
    void helpMenuAsksForIntroduction();
    void compiledHelpHasEveryKeyword_data();
    void compiledHelpHasEveryKeyword();
    void viewerSizeIsWrittenOnlyWhenThereIsNone_data();
    void viewerSizeIsWrittenOnlyWhenThereIsNone();
    void realViewerRunsOnceForTwoRequests();
    void missingViewerIsReportedOnce();

private:
    // Lives as long as the test object, so the folders named in initTestCase stay valid for every
    // test and are removed at the end.
    QTemporaryDir m_home;
};

void TestServices::initTestCase()
{
    // Assistant keeps a cache of the collection in the user's data folder: keep it here.
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
    // Qt Test calls this slot once before the first test, so the variables are set before a child
    // process can inherit the environment.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toLocal8Bit());
}

void TestServices::twoQuestionsInARow()
{
    ScriptedPlatform platform;
    QStringList seen;
    QList<YesNoAnswer> answersSeen;
    // The reactions are used up in order: this one answers the first question with Yes, the next
    // one the second with No. The casts rely on AskYesNo opening a YesNoDialog.
    platform.onNextDialog([&](QDialog &dialog) {
        auto &question = static_cast<YesNoDialog &>(dialog);
        seen << question.Label1->text();
        answersSeen << question.answer();
        question.Command1->click();
    });
    platform.onNextDialog([&](QDialog &dialog) {
        auto &question = static_cast<YesNoDialog &>(dialog);
        seen << question.Label1->text();
        answersSeen << question.answer();
        question.Command2->click();
    });
    QCOMPARE(AskYesNo(platform, nullptr, QStringLiteral("Continue searching?")), YesNoAnswer::Yes);
    QCOMPARE(AskYesNo(platform, nullptr, QStringLiteral("Second question")), YesNoAnswer::No);
    QCOMPARE(seen, QStringList({"Continue searching?", "Second question"}));
    // Each answer is read before the click, so the second None shows that the Yes given to the
    // first question is not carried over.
    QCOMPARE(answersSeen, QList<YesNoAnswer>({YesNoAnswer::None, YesNoAnswer::None}));
    QCOMPARE(platform.events(), QStringList({"dialog frmNext", "dialog frmNext"}));
}

void TestServices::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<YesNoAnswer>("answer");
    // Qt has separate codes for the main Return key and the keypad's Enter, so each needs a row;
    // using a different button in each also shows that the answer follows the button and not the
    // key.
    QTest::newRow("Return on Yes") << "Command1" << int(Qt::Key_Return) << YesNoAnswer::Yes;
    QTest::newRow("keypad Enter on No") << "Command2" << int(Qt::Key_Enter) << YesNoAnswer::No;
}

void TestServices::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(YesNoAnswer, answer);
    ScriptedPlatform platform;
    platform.onNextDialog([&](QDialog &dialog) {
        auto *focused = dialog.findChild<QPushButton *>(button);
        // The key goes straight to the named button, so the row decides which one gets it,
        // whatever had the focus when the dialog opened.
        QTest::keyClick(focused, Qt::Key(key));
    });
    QCOMPARE(AskYesNo(platform, nullptr, QStringLiteral("Continue?")), answer);
}

void TestServices::closingTheQuestionGivesTheEmptyText()
{
    QtPlatform platform;
    bool wasVisible = false;
    // Queued before AskYesNo because that call does not return while the dialog is open. The timer
    // fires inside its event loop, when the question is the active modal widget.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        wasVisible = dialog->isVisible();
        dialog->close(); // what the window menu's Close does
    });
    QCOMPARE(AskYesNo(platform, nullptr, QStringLiteral("Go on?")), YesNoAnswer::None);
    // None is also the answer before any click, so this makes sure that it came from a dialog that
    // was really on screen.
    QVERIFY(wasVisible);
}

void TestServices::questionLayoutAndKeys()
{
    QtPlatform platform;
    bool stillOpen = false;
    bool answerHidden = false;
    QString focused;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<YesNoDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Read before any key is sent, so it is the initial focus. focusWidget() also names the
        // child that would get the focus if the window became active, so the check does not depend
        // on activation.
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        // The answer label lies below the visible part of the window.
        answerHidden = dialog->Label2->geometry().top() >= dialog->height();
        // The keys go to the dialog and not to a button. A plain QDialog would be rejected by
        // Escape and would press its default button on Return; the question has to stay open and
        // unanswered after both. The click on Command2 then ends the blocked call with No.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Return);
        stillOpen = dialog->isVisible() && dialog->answer() == YesNoAnswer::None;
        dialog->Command2->click();
    });
    QCOMPARE(AskYesNo(platform, nullptr, QStringLiteral("Continue?")), YesNoAnswer::No);
    QVERIFY(stillOpen);
    QVERIFY(answerHidden);
    QCOMPARE(focused, QStringLiteral("Command1"));
}

// As on Wayland: the windows draw their own title bar, with a close box only where they have
// one, and the contents below it as laid out; a close from it means what any close means.
void TestServices::titleBarOfTheirOwn()
{
    // Elsewhere the window system's title bar, without minimize or maximize.
    const Qt::WindowFlags onX11 = buildMessageBox(nullptr, QStringLiteral("Noted."), programTitle(),
                                                  MessageIcon::Information, MessageButtons::Ok)
                                      ->windowFlags();
    // This hint turns off the default title bar buttons, so the missing minimize and maximize
    // hints below really mean that there are no such buttons.
    QVERIFY(onX11 & Qt::CustomizeWindowHint);
    QVERIFY(!(onX11 & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    // Switched before the dialogs below are built, since their flags and bar are checked straight
    // after construction. The guard switches it back even when a failed check returns early, so
    // later tests do not inherit it.
    setOwnCaptions(true);
    const auto asOnX11 = qScopeGuard([] { setOwnCaptions(false); });
    QtPlatform platform;

    YesNoDialog question;
    QVERIFY(question.windowFlags() & Qt::FramelessWindowHint);
    auto *bar = question.findChild<CaptionBar *>();
    QVERIFY(bar);
    QVERIFY(bar->closeButton());
    // The contents keep their 253 by 150 pixels; the bar is added to the height and takes nothing
    // from them.
    QCOMPARE(question.size(), QSize(253, 150 + CaptionBar::barHeight));
    QRect yes;
    QSize largest;
    QTimer::singleShot(0, [&] {
        // Geometry and limit are taken while the dialog is shown; the click comes last because it
        // closes the dialog and lets runModal return.
        yes = question.Command1->geometry();
        largest = question.maximumSize();
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    });
    platform.runModal(question);
    QCOMPARE(question.answer(), YesNoAnswer::None);
    QVERIFY(!question.isVisible());
    // The button keeps its place from the layout in twips, moved down by the bar's height and not
    // sideways.
    QCOMPARE(yes, twipsRect(480, 1560, 1100, 500).translated(0, CaptionBar::barHeight));
    // A compositor's maximize is followed, not refused (which would end the program).
    QCOMPARE(largest, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // Without a close box the close is refused, as before.
    DialogFrame frame(QStringLiteral("frmPlain"), DialogFrame::Frame::TitleOnly,
                      QRect(0, 0, 1500, 1500), nullptr);
    QVERIFY(frame.findChild<CaptionBar *>());
    QVERIFY(!frame.findChild<CaptionBar *>()->closeButton());
    // The About box has no border, so it gets no bar even while the setting is on.
    QVERIFY(!AboutBox().findChild<CaptionBar *>());

    // The close box of a notice is its OK; a question has none.
    const std::unique_ptr<QMessageBox> notice =
        buildMessageBox(nullptr, QStringLiteral("Noted."), programTitle(), MessageIcon::Information,
                        MessageButtons::Ok);
    QVERIFY(notice->windowFlags() & Qt::FramelessWindowHint);
    // Qt lays out the message box itself, so the room for the bar comes from the top contents
    // margin and not from moved children.
    QCOMPARE(notice->contentsMargins().top(), CaptionBar::barHeight);
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(notice->findChild<CaptionBar *>()->closeButton(), Qt::LeftButton);
    });
    QCOMPARE(notice->exec(), int(QMessageBox::Ok));
    const std::unique_ptr<QMessageBox> asked =
        buildMessageBox(nullptr, QStringLiteral("Sure?"), programTitle(), MessageIcon::Exclamation,
                        MessageButtons::YesNo);
    QVERIFY(!asked->findChild<CaptionBar *>()->closeButton());
}

// As on Wayland, where a compositor may give a dialog the whole screen: the dialog keeps its
// size and layout in the middle of it, title bar included, and gets them back when restored.
// The program's dialogs, a borderless one, and a message box laid out by Qt.
void TestServices::aMaximizedSurfaceKeepsTheDialogInTheMiddle_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("question") << QStringLiteral("question");
    QTest::newRow("about box, borderless") << QStringLiteral("about");
    QTest::newRow("message box") << QStringLiteral("message");
}

void TestServices::aMaximizedSurfaceKeepsTheDialogInTheMiddle()
{
    QFETCH(QString, which);
    setOwnCaptions(true);
    const auto asOnX11 = qScopeGuard([] { setOwnCaptions(false); });
    // Held as a plain QWidget so that one body serves three kinds of dialog; what differs is only
    // whether there is a bar.
    std::unique_ptr<QWidget> dialog;
    if (which == u"question") {
        auto question = std::make_unique<YesNoDialog>();
        question->setQuestion(QStringLiteral("Search criteria: <Dune> found. Search for next?"));
        dialog = std::move(question);
    } else if (which == u"about") {
        dialog = std::make_unique<AboutBox>();
    } else {
        dialog = buildMessageBox(nullptr, QStringLiteral("The record is not added."),
                                 programTitle(), MessageIcon::Exclamation, MessageButtons::Ok);
    }
    // Shown without a modal loop, so the test itself can resize the dialog and compare its layout
    // between steps.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QSize own = dialog->size();
    auto *bar = dialog->findChild<CaptionBar *>();
    QCOMPARE(bar != nullptr, which != u"about");
    // Direct children are enough, as deeper ones move with their parents. Children that are
    // windows are left out because their geometry is in screen coordinates and says nothing about
    // the layout.
    const auto places = [&] {
        QList<QRect> found;
        for (QWidget *child : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                found << child->geometry();
        }
        return found;
    };
    const QList<QRect> before = places();
    // Without this an empty or nearly empty list would let the comparisons below pass while
    // proving nothing.
    QVERIFY(before.size() > 2);
    if (bar) {
        QCOMPARE(bar->geometry(), QRect(0, 0, own.width(), CaptionBar::barHeight));
        QCOMPARE(bar->closeButton() == nullptr
                     || bar->closeButton()->geometry().right() < own.width(),
                 true);
    }

    // The resize stands in for the compositor's maximize. The odd 401 makes the centring round: a
    // dialog 253 wide gets a surface of 654, and (654 - 253) / 2 gives 200 on the left and 201 on
    // the right. The 300 extra rows give 150 above and below.
    const QSize screen(own.width() + 401, own.height() + 300);
    dialog->resize(screen);
    QTRY_COMPARE(dialog->size(), screen);
    const QPoint middle((screen.width() - own.width()) / 2, (screen.height() - own.height()) / 2);
    const QList<QRect> maximized = places();
    QCOMPARE(maximized.size(), before.size());
    // Every child, the bar included, has to move by the same offset and keep its size. The order
    // of the children is the same in both lists, so they are compared by index.
    for (qsizetype i = 0; i < before.size(); ++i)
        QCOMPARE(maximized.at(i), before.at(i).translated(middle));
    // The surface around it is the dialog's own background.
    const QImage drawn = dialog->grab().toImage();
    // With margins of 200 and 150 pixels, the point (5, 5) lies well outside the centred contents.
    QCOMPARE(drawn.pixelColor(5, 5), dialog->palette().color(QPalette::Window));

    dialog->resize(own);
    QTRY_COMPARE(dialog->size(), own);
    QCOMPARE(places(), before);
}

void TestServices::aboutBoxClearsHintsAndClosesOnAClick()
{
    WindowHarness h;
    // The catalogue is written before start(), so the file is there when the window comes up.
    h.fixture.writeTitles({QStringLiteral("Kept")});
    h.start();
    h.label(QStringLiteral("lblStatus"))->setText(QStringLiteral("Goto next record."));
    // All three are made visible first, so the zeros and ones seen later are the work of the About
    // command and not the state at the start.
    for (const char *name : {"lblNext", "lblSort", "lblBackup"})
        h.label(QString::fromLatin1(name))->show();
    QStringList seen;
    h.platform.onNextDialog([&](QDialog &dialog) {
        seen << h.label(QStringLiteral("lblStatus"))->text();
        // isVisibleTo() tells whether the label would show if the window did, so the result does
        // not depend on the window being on screen.
        for (const char *name : {"lblNext", "lblSort", "lblBackup"})
            seen << QString::number(
                h.label(QString::fromLatin1(name))->isVisibleTo(h.window.get()));
        // The click lands on the picture and not on the box itself, and still has to close it; the
        // result is read at once, before the callback returns.
        QTest::mouseClick(dialog.findChild<QLabel *>(QStringLiteral("Image3")), Qt::LeftButton);
        seen << QString::number(dialog.result());
    });
    h.action(QStringLiteral("mnuAboutAbout"))->trigger();
    // In order: the status text cleared, lblNext hidden, lblSort and lblBackup left visible, and
    // the box accepted.
    QCOMPARE(seen, QStringList({"", "0", "1", "1", QString::number(QDialog::Accepted)}));
    QCOMPARE(h.platform.events(), QStringList{"dialog frmAbout"});
    QCOMPARE(h.title(), QStringLiteral("Kept"));
}

void TestServices::realAboutBoxClosesOnItsKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << false;
}

// A keyboard closes the box as a click does; other keys leave it, and a click then closes it.
void TestServices::realAboutBoxClosesOnItsKeys()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    QtPlatform platform;
    AboutBox box;
    bool openAfterKey = false;
    QTimer::singleShot(0, [&] {
        QTest::keyClick(&box, Qt::Key(key));
        openAfterKey = box.isVisible();
        // For a key that leaves the box open, this click is what lets runModal return. The point
        // (20, 300) is inside the box's 331 by 434 pixels.
        if (openAfterKey)
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(20, 300));
    });
    // The result is the same for both ways of closing, so openAfterKey is what tells them apart.
    QCOMPARE(platform.runModal(box), int(QDialog::Accepted));
    QCOMPARE(openAfterKey, !closes);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.size(), QSize(331, 434));
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
             QStringLiteral("for Windows, version 1.1b"));
}

void TestServices::helpMenuAsksForIntroduction_data()
{
    QTest::addColumn<bool>("records");
    QTest::newRow("empty catalogue") << false;
    QTest::newRow("with records") << true;
}

void TestServices::helpMenuAsksForIntroduction()
{
    QFETCH(bool, records);
    WindowHarness h;
    // In the other row nothing is written, so the window starts without a catalogue from the
    // fixture.
    if (records)
        h.fixture.writeTitles({QStringLiteral("A"), QStringLiteral("B")});
    h.start();
    h.action(QStringLiteral("mnuAboutHelp"))->trigger();
    h.action(QStringLiteral("mnuAboutHelp"))->trigger();
    // Two entries for two clicks: the second request must reach the platform too, and the keyword
    // is the same with and without records.
    QCOMPARE(h.platform.events(), QStringList({"help Introduction", "help Introduction"}));
}

void TestServices::compiledHelpHasEveryKeyword_data()
{
    QTest::addColumn<QString>("keyword");
    for (const char *keyword :
         {"Introduction", "Add", "Search", "Goto", "Print", "Display Sort", "Display Type"})
        QTest::newRow(keyword) << keyword;
}

void TestServices::compiledHelpHasEveryKeyword()
{
    QFETCH(QString, keyword);
    QTemporaryDir dir;
    copyHelpInto(dir);
    QHelpEngineCore engine(dir.filePath(QStringLiteral("shelfmark.qhc")));
    // Set before setupData(), which opens the collection, so that looking up topics does not
    // change the file.
    engine.setReadOnly(true);
    QVERIFY(engine.setupData());
    const QList<QHelpLink> topics = engine.documentsForKeyword(keyword);
    // Exactly one topic: with none the keyword would lead nowhere, with two it would not say which
    // page to show. The file data is then read because a link alone does not prove that its page
    // was compiled in.
    QCOMPARE(topics.size(), 1);
    QVERIFY(!engine.fileData(topics.first().url).isEmpty());
}

void TestServices::viewerSizeIsWrittenOnlyWhenThereIsNone_data()
{
    QTest::addColumn<bool>("copyExists");
    QTest::addColumn<QRect>("usersOwn");
    QTest::newRow("no copy yet") << false << QRect();
    QTest::newRow("copy without a size") << true << QRect();
    QTest::newRow("the user's size") << true << QRect(20, 20, 500, 300);
}

void TestServices::viewerSizeIsWrittenOnlyWhenThereIsNone()
{
    QFETCH(bool, copyExists);
    QFETCH(QRect, usersOwn);
    QTemporaryDir dir;
    copyHelpInto(dir);
    const QString collection = dir.filePath(QStringLiteral("shelfmark.qhc"));
    const QString userCopy = dir.filePath(QStringLiteral("user/shelfmark/help/shelfmark.qhc"));
    // Opens a new engine on each call, so it reads what is stored in the file and not what another
    // engine holds. When the copy cannot be opened the value is an invalid QVariant, which turns
    // into an empty byte array.
    const auto valueIn = [&](const QString &key) {
        QHelpEngineCore engine(userCopy);
        engine.setReadOnly(true);
        return engine.setupData() ? engine.customValue(key) : QVariant();
    };
    QByteArray usersGeometry;
    if (copyExists) {
        QVERIFY(QDir().mkpath(QFileInfo(userCopy).absolutePath()));
        QVERIFY(QFile::copy(collection, userCopy));
        // QFile::copy takes over the permissions of the source, so a copy of a read-only
        // collection has to be made writable before anything can be stored in it.
        QFile::setPermissions(userCopy, QFile::permissions(userCopy) | QFile::WriteOwner);
    }
    // A default QRect is not valid, so only the last row stores a geometry of the user's own. It
    // is saved by a real widget, which gives it the format that restoreGeometry() reads.
    if (usersOwn.isValid()) {
        QWidget window;
        window.setGeometry(usersOwn);
        usersGeometry = window.saveGeometry();
        QHelpEngineCore engine(userCopy);
        engine.setReadOnly(false);
        QVERIFY(engine.setupData());
        QVERIFY(engine.setCustomValue(QStringLiteral("MainWindowGeometry"), usersGeometry));
    }

    const QRect wanted(40, 30, 900, 650);
    QVERIFY(HelpViewer::presetWindowGeometry(collection, userCopy, wanted, 300));

    // The copy stays the one the viewer would have made: it keeps it rather than copy again.
    QHelpEngineCore original(collection);
    original.setReadOnly(true);
    QVERIFY(original.setupData());
    QCOMPARE(valueIn(QStringLiteral("CreationTime")),
             original.customValue(QStringLiteral("CreationTime")));
    const QByteArray geometry = valueIn(QStringLiteral("MainWindowGeometry")).toByteArray();
    if (usersOwn.isValid()) {
        // A size already there stays byte for byte, and no pane layout is added beside it. The
        // checks after this block are for the rows where the preset had to write.
        QCOMPARE(geometry, usersGeometry);
        QVERIFY(valueIn(QStringLiteral("MainWindow")).toByteArray().isEmpty());
        return;
    }
    QMainWindow restored;
    QVERIFY(restored.restoreGeometry(geometry));
    // Only the size is compared; the position is not part of what this test asks for.
    QCOMPARE(restored.geometry().size(), wanted.size());
    // The panes as tabs of one dock beside the topic, not piled up, as wide as asked: read back
    // into a window with the viewer's panes by their names.
    QMainWindow viewer;
    viewer.setCentralWidget(new QWidget(&viewer));
    QList<QDockWidget *> panes;
    for (const char *name :
         {"ContentWindow", "IndexWindow", "BookmarkWindow", "SearchWindow", "Open Pages"}) {
        panes << new QDockWidget(&viewer);
        panes.last()->setObjectName(QLatin1String(name));
        // All panes start on the right, so finding one on the left later proves that the stored
        // state was applied.
        viewer.addDockWidget(Qt::RightDockWidgetArea, panes.last());
    }
    QVERIFY(viewer.restoreGeometry(geometry));
    QVERIFY(viewer.restoreState(valueIn(QStringLiteral("MainWindow")).toByteArray()));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(viewer.dockWidgetArea(panes[1]), Qt::LeftDockWidgetArea);
    // tabifiedDockWidgets() leaves out the pane it is asked about, so 3 means four tabs in one
    // dock; of the five panes one is not among them.
    QCOMPARE(viewer.tabifiedDockWidgets(panes[0]).size(), 3);
    QVERIFY(qAbs(panes[0]->width() - 300) <= 8);
    // A second call with another size succeeds but changes nothing: the geometry written by the
    // first call now counts as one that is there.
    QVERIFY(HelpViewer::presetWindowGeometry(collection, userCopy, QRect(0, 0, 300, 200), 100));
    QCOMPARE(valueIn(QStringLiteral("MainWindowGeometry")).toByteArray(), geometry);
}

void TestServices::realViewerRunsOnceForTwoRequests()
{
    // The viewer's own complaints reach the program's standard error: a channel set up so
    // that they cannot is a warning of QProcess.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QProcess")));
    QTemporaryDir dir;
    copyHelpInto(dir);
    const QString collection = dir.filePath(QStringLiteral("shelfmark.qhc"));
    {
        // The block ends the life of the HelpViewer, and the check after it expects the viewer's
        // process to go with it.
        HelpViewer viewer(collection, HelpViewer::defaultAssistantProgram());
        QString reason;
        QVERIFY2(viewer.showKeyword(QStringLiteral("Add"), &reason), qPrintable(reason));
        const qint64 pid = viewer.processId();
        QVERIFY(viewer.showKeyword(QStringLiteral("Display Sort"), &reason));
        // Once the viewer has read both commands, it must not have quit over them.
        QTRY_COMPARE(unreadInput(pid), 0);
        QVERIFY(viewer.isRunning());
        // The same process id and a count of one show together that the second keyword went to the
        // running viewer and started no other.
        QCOMPARE(viewer.processId(), pid);
        QCOMPARE(viewerProcesses(collection), 1);
    }
    // Polled, because a process may take a moment to disappear from /proc.
    QTRY_COMPARE(viewerProcesses(collection), 0);
}

void TestServices::missingViewerIsReportedOnce()
{
    // In the test folder there is no compiled help beside the program.
    QtPlatform platform;
    QStringList shown;
    // Does nothing when no message box is open, which is what the second request should find. If a
    // second box did appear, it would be noted and clicked away, so the test would fail on the
    // count instead of hanging.
    auto answer = [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown << box->windowTitle() + QStringLiteral(": ") + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    };
    QTimer::singleShot(0, answer);
    platform.showHelp(QStringLiteral("Add"));
    QTimer::singleShot(0, answer);
    platform.showHelp(QStringLiteral("Search"));
    QCOMPARE(shown.size(), 1);
    // Only the start is compared, as the rest of the text depends on where the test runs. The size
    // check above has to come first, because first() needs a list that is not empty.
    QVERIFY2(shown.first().startsWith(
                 QStringLiteral("ShelfMark: Help is not available:\nThe help file ")),
             qPrintable(shown.first()));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestServices)
#include "tst_services.moc"

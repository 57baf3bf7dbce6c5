/*
 * Checks that text with markup or no-break spaces reaches labels, searches and stored records
 * exactly as typed. Dialog answers are queued as lambdas before the command that opens the
 * dialogs, because the command returns only once they are answered; the test then compares the
 * recorded messages, the current record or the stored bytes. Search tests drive a
 * FakeRecordWindow, the others that need a window a WindowHarness, whose fixture is filled before
 * start().
 */
#include "FakeRecordWindow.h"
#include "WindowHarness.h"

#include "FindingCommands.h"
#include "MessageBox.h"
#include "Windows1252.h"
#include "YesNoDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

ScriptedPlatform::DialogScript searchFor(const QString &box, const QString &text)
{
    // Captures copies, since the script runs after this function has returned and the caller's
    // temporary strings are gone.
    return [=](QDialog &dialog) {
        QTest::mouseClick(dialog.findChild<QCheckBox *>(box), Qt::LeftButton);
        // Key events take the text through the box's own input handling, which setting it directly
        // could bypass.
        QTest::keyClicks(dialog.findChild<FieldBox *>(QStringLiteral("txtSearch")), text);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")),
                          Qt::LeftButton);
    };
}

// Builds the expected record of the message. The message adds its own angle brackets, so typing
// <b> gives <<b>>.
QString notFound(const QString &typed)
{
    return ScriptedPlatform::describe(
        QStringLiteral("Sorry, the following search criteria: <%1> is not found!").arg(typed),
        QStringLiteral("ShelfMark"), MessageIcon::Information, MessageButtons::Ok);
}

} // namespace

// QTEST_MAIN runs the private slots as tests, with the _data slot supplying rows to the slot of
// the same name. The .moc include at the end is needed because a Q_OBJECT class is defined in a
// .cpp file.
class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxShowsMarkupAsTyped_data();
    void messageBoxShowsMarkupAsTyped();
    void searchMessagesQuoteMarkupAsTyped();
    void yesNoQuestionShowsMarkupAsTyped();
    void noLabelOfTheWindowReadsMarkup();
    void searchTextKeepsANoBreakSpace();
    void addDialogKeepsEveryCharacter();
};

void TestPlainText::messageBoxShowsMarkupAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bold tag") << "Delete this record <b>?";
    QTest::newRow("style tag") << "Sorry, the following search criteria: <style> is not found!";
    // Read as rich text, &amp; would show as a single ampersand.
    QTest::newRow("entity") << "Record : <Tom &amp; Jerry> has been updated.";
}

void TestPlainText::messageBoxShowsMarkupAsTyped()
{
    QFETCH(QString, text);
    const std::unique_ptr<QMessageBox> box = buildMessageBox(
        nullptr, text, programTitle(), MessageIcon::Exclamation, MessageButtons::Ok);
    // This is the object name Qt gives the text label inside a QMessageBox, which has no public
    // accessor.
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    // QLabel::text() returns its source string even when it renders markup, so only the format
    // proves what the user sees.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // As typed, but for the line break a text too wide for the box takes before its quote.
    QCOMPARE(QString(label->text()).replace(QLatin1String(":\n<"), QLatin1String(": <")), text);
}

void TestPlainText::searchMessagesQuoteMarkupAsTyped()
{
    FakeRecordWindow window;
    window.open(QList<BookRecord>{makeRecord("Dune", Field::Author, "Herbert")});
    // The second text has no outer brackets: those of the message complete it to <style>x</style>,
    // a whole element.
    for (const QString &typed : {QStringLiteral("<b>"), QStringLiteral("style>x</style")}) {
        window.scripted.onNextDialog(searchFor(QStringLiteral("chkTitle"), typed));
        window.scripted.setAnswerOkByDefault(true);
        SearchRecords(window);
        QCOMPARE(window.scripted.messages(), QStringList{notFound(typed)});
        // Drops this pass's events, as the comparison above expects exactly one message.
        window.scripted.takeEvents();
    }
}

void TestPlainText::yesNoQuestionShowsMarkupAsTyped()
{
    FakeRecordWindow window;
    window.open(QList<BookRecord>{makeRecord("One", Field::Author, "<i>Anon</i>"),
                                  makeRecord("Two", Field::Author, "Smith")});
    QString asked;
    // Typed in lower case against the stored <i>Anon</i>, so the question checked below must quote
    // the search text, not the record.
    window.scripted.onNextDialog(searchFor(QStringLiteral("chkAuthor"), "<i>anon</i>"));
    // Answers the second dialog, the question raised by the match. The cast relies on that order.
    // The text is copied out here because the dialog need not outlive the search.
    window.scripted.onNextDialog([&asked](QDialog &dialog) {
        auto &question = static_cast<YesNoDialog &>(dialog);
        asked = question.Label1->text();
        QCOMPARE(question.Label1->textFormat(), Qt::PlainText);
        question.Command2->click();
    });
    SearchRecords(window);
    QCOMPARE(asked, QStringLiteral("Search criteria: <<i>anon</i>> found. Search for next?"));
}

void TestPlainText::noLabelOfTheWindowReadsMarkup()
{
    WindowHarness h;
    h.fixture.writeBytes(makeRecord("<b>Bold</b>", Field::Author, "<style>").bytes().toByteArray());
    h.start();
    QCOMPARE(h.title(), QStringLiteral("<b>Bold</b>"));
    QCOMPARE(ScriptedPlatform::markupLabels(*h.window), QStringList());
}

void TestPlainText::searchTextKeepsANoBreakSpace()
{
    const QString typed = QStringLiteral("Dune\u00a0Messiah");
    FakeRecordWindow window;
    // The titles differ in one byte, 0x20 against 0xA0. Were the typed character turned into a
    // plain space, the search would stop at record 1.
    window.open(QList<BookRecord>{makeRecord("Dune Messiah", Field::Author, "Herbert"),
                                  makeRecord(encodeWindows1252(typed), Field::Author, "Herbert")});
    window.scripted.onNextDialog(searchFor(QStringLiteral("chkTitle"), typed));
    SearchRecords(window);
    // The title mode stops at its match, which only the character typed leads to.
    QCOMPARE(window.catalogue().current(), 2);
    QCOMPARE(window.scripted.messages(), QStringList());
}

void TestPlainText::addDialogKeepsEveryCharacter()
{
    WindowHarness h;
    h.fixture.writeTitles({"First"});
    h.start();
    const QString nbsp = QStringLiteral("\u00a0");
    h.platform.onNextDialog([&nbsp](QDialog &dialog) {
        for (const char *name :
             {"txtTitle", "txtAuthor", "txtPublisher", "txtISBN", "txtPages", "txtPrice"})
            QTest::keyClicks(dialog.findChild<QLineEdit *>(QString::fromLatin1(name)),
                             QStringLiteral("a") + nbsp + QStringLiteral("b"));
        QTest::keyClicks(dialog.findChild<QComboBox *>(QStringLiteral("cboYear"))->lineEdit(),
                         QStringLiteral("1") + nbsp + QStringLiteral("2"));
        QTest::keyClicks(dialog.findChild<FieldBox *>(QStringLiteral("txtDescription")),
                         QStringLiteral("a") + nbsp + QStringLiteral("b"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")),
                          Qt::LeftButton);
    });
    // The new record follows the fixture's single one, hence number 2 below.
    h.window->AddRecord();
    BookRecord stored;
    QVERIFY(h.window->catalogue().read(2, stored).ok());
    // U+00A0 is the single byte 0xA0 in Windows-1252. The literal is split because a hex escape
    // takes every hex digit after it, and b is one.
    for (Field field : {Field::Title, Field::Author, Field::Publisher, Field::Description,
                        Field::ISBN, Field::Pages, Field::Price})
        QCOMPARE(stored.FieldText(field), QByteArray("a\xa0"
                                                     "b"));
    QCOMPARE(stored.FieldText(Field::Year), QByteArray("1\xa0"
                                                       "2"));
}

QTEST_MAIN(TestPlainText)
#include "tst_plain_text.moc"

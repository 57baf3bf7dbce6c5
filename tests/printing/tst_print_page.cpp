/*
 * Checks the printed record page by drawing it on a printer that logs each step as a line of text,
 * so places, fonts and texts can be compared as strings. Whole pages go through print(), which
 * returns the log of one PageContent; long values go through longTextLines(), which also checks
 * where each line stands. The right-edge tests use the same helpers with a narrow page, and the
 * page-break test uses a low one. The expected field rows rest on the recording printer's metrics:
 * 10 twips of width for a character and 20 of line height for each point of font size.
 */
#include "RecordingPrintJob.h"

#include "PrintPage.h"

#include <QLocale>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// The heading and first rule of every page, with the recording printer's metrics.
const QStringList kHead = {
    QStringLiteral("720,1440 Times New Roman 25 bold italic: ShelfMark 1.1 "),
    QStringLiteral("4220,1440 Times New Roman 10 bold italic: for Windows"),
    QStringLiteral("line 720,2240 10000,2240 pen 8"),
};

// The values stand in Field order, where the description ("Sand") is fifth, although the page
// prints it last. Date and time are filled in as well, but they show only once a test sets
// dateLine.
PageContent content(bool allFields)
{
    PageContent page;
    page.values = {
        QStringLiteral("Dune"),    QStringLiteral("Frank Herbert"), QStringLiteral("1965"),
        QStringLiteral("Chilton"), QStringLiteral("Sand"),          QStringLiteral("0-441-17271-7"),
        QStringLiteral("Novel"),   QStringLiteral("412"),           QStringLiteral("5.95")};
    page.printed.fill(allFields);
    page.date = QDate(1996, 1, 8);
    page.time = QTime(21, 5);
    return page;
}

// The log is shared with the job, so it can be read here after PrintPage has drawn into it.
// Nothing ends the job, so the log stops at the closing rule.
QStringList print(const PageContent &page, int pageHeight = 15840, int pageWidth = 20000)
{
    auto log = std::make_shared<QStringList>();
    RecordingPrintJob job(log, pageHeight, pageWidth);
    PrintPage(job, page);
    return *log;
}

// The texts one long text prints, each with its X, from a label line at Y 0.
QStringList longTextLines(const QString &text, int pageWidth = 20000)
{
    auto log = std::make_shared<QStringList>();
    RecordingPrintJob job(log, 15840, pageWidth);
    job.setFontSize(12);
    // This is where a value stands after its colon. The lines are still expected at 3400, so a
    // long text must set its own start.
    job.setCurrentX(3600);
    PrintLongText(job, text);
    QStringList lines;
    int y = 0;
    for (const QString &entry : *log) {
        // A page break would log a lone "page" entry, which has no such place and is therefore
        // reported as misplaced too.
        const QString place = entry.section(u' ', 0, 0);
        // Every line starts at X 3400 and on the line below the one before.
        if (place != QStringLiteral("3400,%1").arg(y))
            return {QStringLiteral("misplaced: ") + entry};
        // A 12 point line is 240 twips high here, so the second line is expected at 3400,240 and
        // the third at 3400,480.
        y += 240;
        lines.append(entry.section(QStringLiteral(": "), 1));
    }
    return lines;
}

} // namespace

class TestPrintPage : public QObject
{
    Q_OBJECT

private slots:
    void defaultPage();
    void dateLineAndNoFields();
    void dateLineIsEnglish_data();
    void dateLineIsEnglish();
    void longTexts_data();
    void longTexts();
    void longTextsAtTheRightEdge_data();
    void longTextsAtTheRightEdge();
    void shortValuesAndRuleAtTheRightEdge();
    void recordPastTheBottomGoesOnANewPage();
    void zones_data();
    void zones();
};

void TestPrintPage::defaultPage()
{
    // One field row. The ten characters of "Title     " end at 720 + 10 * 120 = 1920, the colon
    // goes on to 3360, which is twice the 1680 of the zone test, and its two characters end at
    // 3600. Short values go on from there; long ones step back to 3400.
    const auto field = [](int y, const QString &label, const QString &value, bool longText) {
        return QStringList{
            QStringLiteral("720,%1 Arial 12 bold: %2").arg(y).arg(label),
            QStringLiteral("3360,%1 Arial 12 bold: : ").arg(y),
            QStringLiteral("%1,%2 Times New Roman 12 italic: %3")
                .arg(longText ? 3400 : 3600)
                .arg(y)
                .arg(value),
        };
    };
    QStringList expected = kHead;
    // Rows are 240 apart, and one empty row comes before the rule: 4360 + 2 * 240 = 4840.
    expected << field(2440, QStringLiteral("Title     "), QStringLiteral("Dune"), false)
             << field(2680, QStringLiteral("Author  "), QStringLiteral("Frank Herbert"), true)
             << field(2920, QStringLiteral("Year     "), QStringLiteral("1965"), false)
             << field(3160, QStringLiteral("Publisher"), QStringLiteral("Chilton"), true)
             << field(3400, QStringLiteral("ISBN      "), QStringLiteral("0-441-17271-7"), false)
             << field(3640, QStringLiteral("Type     "), QStringLiteral("Novel"), false)
             << field(3880, QStringLiteral("No. of pages"), QStringLiteral("412"), false)
             << field(4120, QStringLiteral("Price     "), QStringLiteral("5.95"), false)
             << field(4360, QStringLiteral("Description"), QStringLiteral("Sand"), true)
             << QStringLiteral("line 720,4840 10000,4840 pen 8");
    QCOMPARE(print(content(true)), expected);
}

void TestPrintPage::dateLineAndNoFields()
{
    PageContent page = content(false);
    page.dateLine = true;
    QStringList expected = kHead;
    // An 8 point line is 160 high. The date line and its empty line bring Y from 2440 to 2760, and
    // one more empty line puts the rule at 2920.
    expected << QStringLiteral("720,2440 Arial 8 bold italic: This record is generated on Monday, "
                               "January 08, 1996 at 09:05 PM")
             << QStringLiteral("line 720,2920 10000,2920 pen 8");
    QCOMPARE(print(page), expected);

    // One field chosen: it alone follows the date line, after its empty line.
    page.printed[size_t(Field::Year)] = true;
    const QStringList withYear = print(page);
    // Three heading entries, the date line, three entries for the field and the closing rule.
    QCOMPARE(withYear.size(), 8);
    QCOMPARE(withYear.at(4), QStringLiteral("720,2760 Arial 12 bold: Year     "));
    QCOMPARE(withYear.at(6), QStringLiteral("3600,2760 Times New Roman 12 italic: 1965"));
}

void TestPrintPage::dateLineIsEnglish_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("written");
    QTest::newRow("evening") << QDate(1996, 1, 8) << QTime(21, 5)
                             << "Monday, January 08, 1996 at 09:05 PM";
    QTest::newRow("noon") << QDate(2024, 12, 25) << QTime(12, 0)
                          << "Wednesday, December 25, 2024 at 12:00 PM";
    // Seconds are cut, not rounded: 0:30:59 stays at 30 minutes, and hour 0 is written as 12.
    QTest::newRow("after midnight")
        << QDate(2000, 2, 29) << QTime(0, 30, 59) << "Tuesday, February 29, 2000 at 12:30 AM";
}

void TestPrintPage::dateLineIsEnglish()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, written);
    // A default-built QLocale takes the current default, kept here to be put back. Under the
    // German default, day and month names that follow the user's locale would fail the test.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = dateLineText(date, time);
    // Restored before the check, since a failed QCOMPARE returns at once and would leave German
    // set for later tests.
    QLocale::setDefault(before);
    QCOMPARE(text, QStringLiteral("This record is generated on ") + written);
}

void TestPrintPage::longTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    const QString eighty = QString(79, u'a') + u'b';
    // Words of 9 letters and a blank: the last blank of the first 72 characters is at 69.
    QString words;
    for (int i = 0; i < 9; ++i)
        words += QStringLiteral("abcdefghi ");
    // Without its last blank the text has 9 * 10 - 1 = 89 characters, with blanks at 9, 19 and so
    // on up to 79.
    words.chop(1);
    const QString seventy(70, u'x');

    QTest::newRow("empty") << QString() << QStringList{QString()};
    QTest::newRow("80 characters") << eighty << QStringList{eighty};
    // Seven words take 7 * 10 - 1 = 69 characters. The blank at 69 is dropped, so the second line
    // holds the 11 characters from 70 to 80.
    QTest::newRow("81 characters at the blank")
        << words.left(81) << QStringList{words.left(69), words.mid(70, 11)};
    QTest::newRow("89 characters") << words << QStringList{words.left(69), words.mid(70)};
    QTest::newRow("paragraphs, CR LF") << QStringLiteral("One\r\nTwo")
                                       << QStringList{QStringLiteral("One"), QStringLiteral("Two")};
    QTest::newRow("paragraphs, box line break")
        << QStringLiteral("One\nTwo") << QStringList{QStringLiteral("One"), QStringLiteral("Two")};
    QTest::newRow("trailing line break")
        << QStringLiteral("One\r\n") << QStringList{QStringLiteral("One"), QString()};
    QTest::newRow("no blank: broken after 72")
        << QString(100, u'z') << QStringList{QString(72, u'z'), QString(28, u'z')};
    // The first line breaks at the blank at 70, and the second window starts on that blank.
    // Breaking there again would print nothing and not move on, so the window is cut after 72
    // characters and loses its leading blank, which leaves 71.
    QTest::newRow("only blank first in its window")
        << seventy + u' ' + QString(80, u'y')
        << QStringList{seventy, QString(71, u'y'), QString(9, u'y')};
    QTest::newRow("no blank, exactly 144")
        << QString(144, u'q') << QStringList{QString(72, u'q'), QString(72, u'q')};
}

void TestPrintPage::longTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(longTextLines(text), lines);
}

void TestPrintPage::longTextsAtTheRightEdge_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // The page ends 20 characters after X 3400 (12 pt is 120 twips a character here).
    const QString twenty(20, u'a');
    QString words; // nine words of nine letters, 89 characters
    for (int i = 0; i < 9; ++i)
        words += QStringLiteral("abcdefghi ");
    words.chop(1);
    // Two words take 19 of the 20 characters; a third would end at 29. If a whole window of seven
    // words were wrapped before the next began, the fourth line would hold one word, not two.
    const QString two = QStringLiteral("abcdefghi abcdefghi");

    QTest::newRow("exactly to the edge") << twenty << QStringList{twenty};
    QTest::newRow("the word past the edge goes below")
        << QStringLiteral("aaaa bbbb cccc dddd eeee")
        << QStringList{QStringLiteral("aaaa bbbb cccc dddd"), QStringLiteral("eeee")};
    QTest::newRow("a word ending at the edge stays")
        << QStringLiteral("aaaa bbbb cccc ddddd  eeee")
        << QStringList{QStringLiteral("aaaa bbbb cccc ddddd"), QStringLiteral("eeee")};
    QTest::newRow("a word wider than the page")
        << QString(45, u'z') << QStringList{QString(20, u'z'), QString(20, u'z'), QString(5, u'z')};
    // The 72-character windows start where the last printed line stopped.
    QTest::newRow("over 80, each window cut to the page")
        << words << QStringList{two, two, two, two, QStringLiteral("abcdefghi")};
    QTest::newRow("paragraphs each wrapped")
        << QStringLiteral("aaaa bbbb cccc dddd eeee\r\nffff")
        << QStringList{QStringLiteral("aaaa bbbb cccc dddd"), QStringLiteral("eeee"),
                       QStringLiteral("ffff")};
}

void TestPrintPage::longTextsAtTheRightEdge()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(longTextLines(text, 3400 + 20 * 120), lines);
}

void TestPrintPage::shortValuesAndRuleAtTheRightEdge()
{
    PageContent page = content(false);
    page.printed[size_t(Field::Title)] = true;
    page.values[size_t(Field::Title)] = QStringLiteral("Dune Messiah Children");
    // Ten characters of room after the Title's colon, at X 3600.
    const QStringList printed = print(page, 15840, 4800);
    // "Dune Messiah" has 12 characters and does not fit in 10, so each word gets a line, still at
    // X 3600. The rules end at the page width of 4800 instead of 10000.
    const QStringList expected = {
        QStringLiteral("720,1440 Times New Roman 25 bold italic: ShelfMark 1.1 "),
        QStringLiteral("4220,1440 Times New Roman 10 bold italic: for Windows"),
        QStringLiteral("line 720,2240 4800,2240 pen 8"),
        QStringLiteral("720,2440 Arial 12 bold: Title     "),
        QStringLiteral("3360,2440 Arial 12 bold: : "),
        QStringLiteral("3600,2440 Times New Roman 12 italic: Dune"),
        QStringLiteral("3600,2680 Times New Roman 12 italic: Messiah"),
        QStringLiteral("3600,2920 Times New Roman 12 italic: Children"),
        QStringLiteral("line 720,3400 4800,3400 pen 8"),
    };
    QCOMPARE(printed, expected);
}

void TestPrintPage::recordPastTheBottomGoesOnANewPage()
{
    PageContent page = content(true);
    // At a height of 4000 the row at 3640 ends at 3880 and fits, while the next would end at 4120.
    // On the new page the six description lines run from 1920 to 3120, with the rule 480 below the
    // last.
    page.values[size_t(Field::Description)] = QStringLiteral("a\nb\nc\nd\ne\nf");
    const QStringList printed = print(page, 4000);
    QCOMPARE(printed.count(QStringLiteral("page")), 1);
    const qsizetype at = printed.indexOf(QStringLiteral("page"));
    // The first line that did not fit opens the new page at the height of the first line.
    QCOMPARE(printed.at(at - 1), QStringLiteral("3600,3640 Times New Roman 12 italic: Novel"));
    QCOMPARE(printed.at(at + 1), QStringLiteral("720,1440 Arial 12 bold: No. of pages"));
    QCOMPARE(printed.last(), QStringLiteral("line 720,3600 10000,3600 pen 8"));
}

void TestPrintPage::zones_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("zone");
    QTest::addColumn<int>("next");
    QTest::newRow("inside the first") << 1200 << 1680 << 1680;
    QTest::newRow("on a boundary moves on") << 1680 << 1680 << 3360;
    QTest::newRow("just before") << 3359 << 1680 << 3360;
    QTest::newRow("at 0") << 0 << 1680 << 1680;
    // Without a width there is no next zone, so X stays as it is and nothing is divided by zero.
    QTest::newRow("no width") << 500 << 0 << 500;
}

void TestPrintPage::zones()
{
    QFETCH(int, x);
    QFETCH(int, zone);
    QFETCH(int, next);
    QCOMPARE(nextZoneX(x, zone), next);
}

QTEST_MAIN(TestPrintPage)
#include "tst_print_page.moc"

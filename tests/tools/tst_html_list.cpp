/*
 * Runs the HTML export on small catalogues written by a fixture and reads the page back with an
 * XML parser, so the checks compare cell texts instead of markup. recordWith() builds the stored
 * bytes, run() gathers the exit code, page and messages of exportHtml(), and parse() splits the
 * page into title, header and rows. The last test makes no page: it feeds titles straight to
 * ListOrder::run() and compares the order with titleOrder()'s. The tests share no state, so they
 * can run in any order or alone.
 */
#include "BookRecord.h"
#include "CatalogueFixture.h"
#include "CatalogueTool.h"
#include "FieldNames.h"
#include "HtmlList.h"
#include "ListOrder.h"
#include "TitleOrder.h"
#include "Windows1252.h"

#include <QBuffer>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

using namespace shelfmark;
using namespace shelfmark::test;
using namespace shelfmark::tools;

// The printable list must hold every record once, in the sorted index's order, and show every
// value as the text it is: a title that looks like markup must never become markup.
class TestHtmlList : public QObject
{
    Q_OBJECT

private slots:
    void everyRecordOnceInTitleOrder();
    // Qt Test calls the slot with the _data ending first and then runs the test of the same name
    // once for each row it added.
    void valuesAreTextNotMarkup_data();
    void valuesAreTextNotMarkup();
    void emptyCatalogue();
    void failuresAreSaid();
    void partsMergeToTheSameOrder_data();
    void partsMergeToTheSameOrder();
};

namespace {

QByteArray recordWith(const QByteArray &title, const QByteArray &author,
                      const QByteArray &description = QByteArray())
{
    BookRecord record;
    record.SetField(Field::Title, title);
    record.SetField(Field::Author, author);
    record.SetField(Field::Description, description);
    return record.bytes().toByteArray();
}

// When error is set, the rows may stop short or hold cells with text missing, so the tests look at
// error before anything else.
struct Page {
    QString title;
    QStringList header;
    QList<QStringList> rows;
    QString error;
};

// Reads the page back as XML (it is written as markup both an HTML and an XML parser read
// alike): the header's captions and every body row's cells, a <br/> read as a line feed.
Page parse(const QByteArray &html)
{
    Page page;
    QXmlStreamReader xml(html);
    // Points at the row being filled inside page.rows. Appending a row may move the list's
    // storage, so it is set again right after each append.
    QStringList *cells = nullptr;
    QString cell;
    bool inCell = false;
    bool inTitle = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("title"))
                inTitle = true;
            else if (xml.name() == QLatin1String("tr")) {
                page.rows.append(QStringList());
                cells = &page.rows.last();
            } else if (xml.name() == QLatin1String("td") || xml.name() == QLatin1String("th")) {
                // Header and body cells are read alike, so the caption row lands in rows with the
                // others until the end.
                inCell = true;
                cell.clear();
            } else if (xml.name() == QLatin1String("br") && inCell)
                cell.append(u'\n');
            else if (inCell)
                page.error = QStringLiteral("markup inside a cell: ") + xml.name().toString();
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("title"))
                inTitle = false;
            else if ((xml.name() == QLatin1String("td") || xml.name() == QLatin1String("th"))
                     && cells) {
                // The cell is stored at its end tag, not when its text arrives: an empty cell
                // brings no text at all and must still count as an empty string.
                cells->append(cell);
                inCell = false;
            }
            break;
        // Text comes in pieces around a <br/>, so it is appended: "one<br/>two" arrives as "one",
        // a line feed and "two". The reader has already resolved the entities.
        case QXmlStreamReader::Characters:
            if (inCell)
                cell.append(xml.text());
            else if (inTitle)
                page.title.append(xml.text());
            break;
        default: break;
        }
    }
    // atEnd() is also true after a parse error, which ends the loop. The parser's message replaces
    // one about markup in a cell.
    if (xml.hasError())
        page.error = xml.errorString();
    // The first row is the caption row by position. A catalogue without records therefore leaves
    // rows empty and header filled.
    if (!page.rows.isEmpty())
        page.header = page.rows.takeFirst();
    return page;
}

struct Run {
    int code = -1;
    QByteArray html;
    QString said;
};

Run run(const QString &path)
{
    Run result;
    // The buffer and the text stream write straight into members of result, which is declared
    // before them and so outlives both.
    QBuffer out(&result.html);
    out.open(QIODevice::WriteOnly);
    QTextStream err(&result.said);
    result.code = exportHtml(path, out, err);
    err.flush();
    return result;
}

} // namespace

void TestHtmlList::everyRecordOnceInTitleOrder()
{
    CatalogueFixture fixture;
    // Equal titles stay in file order: the authors tell them apart.
    const QList<std::pair<QByteArray, QByteArray>> records = {
        {"zebra", "1"}, {"\xC9mile", "2"}, {"apple", "3"},    {"Emile", "4"},
        {"apple", "5"}, {"Banana", "6"},   {"10 Years", "7"}, {"", "8"},
    };
    QByteArray bytes;
    QStringList titles;
    // The same titles are kept twice: as stored bytes for the catalogue and as decoded text for
    // the comparison.
    for (const auto &[title, author] : records) {
        bytes += recordWith(title, author);
        titles.append(decodeWindows1252(title));
    }
    fixture.writeBytes(bytes);

    const Run ran = run(fixture.path());
    QCOMPARE(ran.code, int(ExitOk));
    QCOMPARE(ran.said, QString());
    const Page page = parse(ran.html);
    QCOMPARE(page.error, QString());
    QCOMPARE(page.title, QStringLiteral("BOOK.DAT"));
    QCOMPARE(page.header, QStringList({"Title", "Author", "Year", "Publisher", "Description",
                                       "ISBN", "Type", "Pages", "Price"}));
    QCOMPARE(page.rows.size(), records.size());
    QStringList shownTitles;
    QStringList authors;
    for (const QStringList &row : page.rows) {
        // Checked before the cells are taken by index, as at() needs the place to exist.
        QCOMPARE(row.size(), 9);
        shownTitles.append(row.at(0));
        authors.append(row.at(1));
    }
    // The sorted index's own order, and each record once.
    QCOMPARE(shownTitles, sortedTitles(titles));
    // The empty title (8) comes first, then "10 Years" (7), the two "apple" in file order (3, 5),
    // "Banana" (6), "Emile" (4) before its accented twin (2), and "zebra" (1).
    QCOMPARE(authors, QStringList({"8", "7", "3", "5", "6", "4", "2", "1"}));
}

void TestHtmlList::valuesAreTextNotMarkup_data()
{
    // "stored" is the field's bytes, "shown" the cell's text as parse() returns it. They differ
    // for control characters: 0x1B is expected as U+241B, which is 0x2400 plus the byte, but 0x7F
    // as U+2421.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("markup") << QByteArray("<b>bold</b> & <script>x()</script>")
                            << QStringLiteral("<b>bold</b> & <script>x()</script>");
    QTest::newRow("quotes") << QByteArray("\"double\" 'single'")
                            << QStringLiteral("\"double\" 'single'");
    // The ampersand itself has to be escaped. Written as it is, "&amp;" would be read back as a
    // bare "&".
    QTest::newRow("an entity's spelling")
        << QByteArray("&amp; &#60;") << QStringLiteral("&amp; &#60;");
    // CR LF is one break, and so is a lone CR or LF: three breaks here, so three line feeds.
    // Counting CR LF twice would show an empty line.
    QTest::newRow("line breaks") << QByteArray("one\r\ntwo\rthree\nfour")
                                 << QStringLiteral("one\ntwo\nthree\nfour");
    QTest::newRow("upper half of the code page")
        << QByteArray("\x80 \xE9\xFC \xA3") << QStringLiteral(u"\u20AC \u00E9\u00FC \u00A3");
    // What HTML may not hold is shown for what it is.
    QTest::newRow("control characters") << QByteArray("a\x01"
                                                      "b\x1B"
                                                      "c\x7F")
                                        << QStringLiteral(u"a\u2401b\u241Bc\u2421");
    QTest::newRow("a byte with no character")
        << QByteArray("x\x81y") << QStringLiteral(u"x\uFFFDy");
}

void TestHtmlList::valuesAreTextNotMarkup()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    CatalogueFixture fixture;
    BookRecord record;
    // Puts the value in all the fields, cut to what each can hold, so a narrow field may end in
    // the middle of a tag and the page must still parse.
    for (const FieldNames &names : kFieldNames)
        record.SetField(names.field, stored.left(fieldWidth(names.field)));
    fixture.writeBytes(record.bytes().toByteArray());

    const Run ran = run(fixture.path());
    QCOMPARE(ran.code, int(ExitOk));
    const Page page = parse(ran.html);
    QCOMPARE(page.error, QString());
    QCOMPARE(page.rows.size(), 1);
    const QStringList &cells = page.rows.first();
    QCOMPARE(cells.size(), 9);
    // Cell i belongs to kFieldNames[i]. A field too narrow for the value got a cut one, so its
    // text is not compared.
    for (int i = 0; i < 9; ++i) {
        const int width = fieldWidth(kFieldNames[size_t(i)].field);
        if (stored.size() <= width)
            QCOMPARE(cells.at(i), shown);
    }
}

void TestHtmlList::emptyCatalogue()
{
    CatalogueFixture fixture;
    fixture.writeBytes(QByteArray());
    const Run ran = run(fixture.path());
    QCOMPARE(ran.code, int(ExitOk));
    const Page page = parse(ran.html);
    QCOMPARE(page.error, QString());
    QCOMPARE(page.header.size(), 9);
    QVERIFY(page.rows.isEmpty());
    // Looked for in the raw page, because parse() drops text outside the title and the cells.
    QVERIFY(ran.html.contains("0 records"));
}

void TestHtmlList::failuresAreSaid()
{
    CatalogueFixture fixture;
    // A catalogue that can be read, so that in the last case below only the output can fail.
    fixture.writeBytes(recordWith("One", "A"));

    const Run missing = run(fixture.folder() + QStringLiteral("/NONE.DAT"));
    QCOMPARE(missing.code, int(ExitFailed));
    QVERIFY2(missing.said.contains(QStringLiteral("NONE.DAT")), qPrintable(missing.said));

    const Run piped = run(QStringLiteral("-"));
    QCOMPARE(piped.code, int(ExitFailed));
    QVERIFY(piped.said.contains(QStringLiteral("standard input")));

    // On Linux this device opens normally and fails each write as if the disk were full. QFile
    // buffers small writes, so the error may appear only at a flush.
    QFile full(QStringLiteral("/dev/full"));
    QVERIFY(full.open(QIODevice::WriteOnly));
    QString said;
    QTextStream err(&said);
    QCOMPARE(exportHtml(fixture.path(), full, err), int(ExitFailed));
    err.flush();
    QVERIFY2(said.startsWith(QStringLiteral("Cannot write the output: ")), qPrintable(said));
}

// The list's order made a part at a time, in temporary files merged, is titleOrder()'s over
// the whole catalogue at once: accents, letter case, equal titles (in file order) and all,
// whatever the parts' size.
void TestHtmlList::partsMergeToTheSameOrder_data()
{
    // Goes to ListOrder::run() as its last argument. For the 2000 titles, 64 makes 31 full parts
    // and one of 16, and 999 makes two full parts and one of 2.
    QTest::addColumn<qsizetype>("partTitles");
    QTest::newRow("one part") << qsizetype(100000);
    QTest::newRow("parts of 64") << qsizetype(64);
    QTest::newRow("parts of 1") << qsizetype(1);
    QTest::newRow("parts of 999, the last one short") << qsizetype(999);
}

void TestHtmlList::partsMergeToTheSameOrder()
{
    QFETCH(qsizetype, partTitles);
    const QStringList stems{u"Émile"_qs, "emile",   "Zebra",   u"Ärger"_qs, "apple",   "Apple",
                            "",          "10 Days", "9 Lives", "the end",   "The End", u"Ça va"_qs};
    QList<QByteArray> titles;
    for (int i = 0; i < 2000; ++i) {
        // 7 and 12 share no factor, so twelve steps in a row use each stem once. Every third title
        // gets a number: i = 3 takes stem 21 % 12 = 9 and adds 111 % 101 = 10, giving "the end
        // 10". The others repeat unchanged, which makes many equal titles.
        QString title = stems.at((i * 7) % stems.size());
        if (i % 3 == 0)
            title += QStringLiteral(" %1").arg((i * 37) % 101);
        // Padded with spaces to 70 bytes, the width of a stored Title. ListOrder gets these bytes
        // as they are, while the titleOrder() call below trims and decodes them first.
        titles.append(encodeWindows1252(title).leftJustified(70, ' '));
    }
    const std::vector<quint32> expected = titleOrder(titles.size(), [&](qsizetype place) {
        return decodeWindows1252(trimTrailingSpaces(titles.at(place)));
    });
    std::vector<quint32> found;
    const IoResult ordered = ListOrder::run(
        [&](const ListOrder::TitleVisit &visit) {
            for (qsizetype i = 0; i < titles.size(); ++i) {
                // Record numbers start at 1 here, places in titles at 0. The visitor returns false
                // to stop the reading.
                if (!visit(qint32(i + 1), titles.at(i)))
                    break;
            }
            return IoResult::success();
        },
        [&](qint32 number) {
            // Back from a record number to a place, so that the result can be compared with
            // titleOrder()'s.
            found.push_back(quint32(number - 1));
            return true;
        },
        partTitles);
    QVERIFY(ordered);
    QCOMPARE(found.size(), expected.size());
    QVERIFY(found == expected);
}

QTEST_APPLESS_MAIN(TestHtmlList)
#include "tst_html_list.moc"

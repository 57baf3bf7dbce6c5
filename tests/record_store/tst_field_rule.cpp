// The one rule of what a field may hold, and the three ways into a field that follow it: the
// bytes of a box's text, a cut to the field's width, and the check of a stored field.
#include "BookRecord.h"
#include "FieldRule.h"
#include "Windows1252.h"

#include <QTest>

using namespace shelfmark;

// Feeds short byte strings and box texts through the field rule and compares the bytes that come
// out with literal ones. Each test slot runs once for each row of the _data slot named after it
// and fetches that row's columns by name, so a column's name or type has to change on both sides.
// Rows share no state, and no slot needs another to have run. The expected bytes are themselves
// put through the fault check, which ties the rule's two halves together.
class TestFieldRule : public QObject
{
    Q_OBJECT

private slots:
    void normalized_data();
    void normalized();
    void boxTextFollowsTheRule_data();
    void boxTextFollowsTheRule();
    void cutKeepsLineBreaksWhole_data();
    void cutKeepsLineBreaksWhole();
    void checkFlagsWhatTheRuleNeverWrites_data();
    void checkFlagsWhatTheRuleNeverWrites();
};

void TestFieldRule::normalized_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("nuls");
    QTest::newRow("CR LF stays") << QByteArray("a\r\nb") << QByteArray("a\r\nb") << 0;
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n") << 0;
    QTest::newRow("CR only") << QByteArray("\ra\rb") << QByteArray("\r\na\r\nb") << 0;
    // A pair counts only in the order CR, LF. Here the LF and the CR each become their own CR LF,
    // so four bytes grow to six.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb") << 0;
    // The length is given because the literal holds NULs, where a plain C string would end. Of the
    // 7 bytes, 3 are dropped and 4 stay.
    QTest::newRow("NULs left out") << QByteArray("D\0u\0\0ne", 7) << QByteArray("Dune") << 3;
    QTest::newRow("TAB and other controls kept")
        << QByteArray("\t\x01\x1f\x7f") << QByteArray("\t\x01\x1f\x7f") << 0;
}

void TestFieldRule::normalized()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, stored);
    QFETCH(int, nuls);
    // Starts at a value no count can have, so a call that leaves it unset fails even in the rows
    // that expect 0.
    qsizetype dropped = -1;
    QCOMPARE(FieldRule::normalized(bytes, &dropped), stored);
    QCOMPARE(dropped, qsizetype(nuls));
    for (qsizetype i = 0; i < stored.size(); ++i)
        QVERIFY2(FieldRule::faultAt(stored, i).isNull(), qPrintable(QString::number(i)));
}

void TestFieldRule::boxTextFollowsTheRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("pasted NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                                << QByteArray("ab");
    QTest::newRow("pasted TAB") << QStringLiteral("a\tb") << QByteArray("a\tb");
    QTest::newRow("CR LF in the text is one break")
        << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << QByteArray("a\r\nb");
}

void TestFieldRule::boxTextFollowsTheRule()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    QCOMPARE(fieldFromBoxText(text), stored);
    QCOMPARE(storedLength(text), int(stored.size()));
    // A paste becomes box text that stores the same bytes.
    QCOMPARE(fieldFromBoxText(FieldRule::pastedText(text)), stored);
    QVERIFY(!FieldRule::pastedText(text).contains(QChar(0)));
}

void TestFieldRule::cutKeepsLineBreaksWhole_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("year");
    QTest::newRow("fits") << QByteArray("19") << QByteArray("19  ");
    QTest::newRow("cut after a pair") << QByteArray("ab\r\ncd") << QByteArray("ab\r\n");
    // The field is four bytes wide, so a plain cut would keep the CR at index 3 and lose its LF.
    // The CR goes too, and a space pads its place.
    QTest::newRow("pair across the edge") << QByteArray("abc\r\nd") << QByteArray("abc ");
    QTest::newRow("plain cut") << QByteArray("19955") << QByteArray("1995");
}

void TestFieldRule::cutKeepsLineBreaksWhole()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, year);
    BookRecord record;
    record.SetField(Field::Year, value);
    QCOMPARE(record.rawField(Field::Year).toByteArray(), year);
}

void TestFieldRule::checkFlagsWhatTheRuleNeverWrites_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QList<int>>("flagged");
    QTest::newRow("sound") << QByteArray("a\r\nb\t\x01\x7f\x81") << QList<int>{};
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QList<int>{1};
    QTest::newRow("lone LF and CR") << QByteArray("a\nb\r") << QList<int>{1, 3};
    // The CR at 0 is followed by another CR, so it stands alone; the CR at 1 has its LF at 2.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << QList<int>{0};
    QTest::newRow("LF first") << QByteArray("\n\r\n") << QList<int>{0};
}

void TestFieldRule::checkFlagsWhatTheRuleNeverWrites()
{
    QFETCH(QByteArray, field);
    QFETCH(QList<int>, flagged);
    QList<int> found;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (!FieldRule::faultAt(field, i).isNull())
            found.append(int(i));
    }
    // The loop walks upwards, so a row must list its positions in rising order.
    QCOMPARE(found, flagged);
    // What is flagged is exactly what normalizing would change.
    QCOMPARE(FieldRule::normalized(field) == field, flagged.isEmpty());
}

QTEST_APPLESS_MAIN(TestFieldRule)
#include "tst_field_rule.moc"

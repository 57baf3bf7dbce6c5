// A long scripted session on a large catalogue: adds, updates, deletes, moves and searches
// through the window, with the file checked against a plain model of what it must hold, and
// the process checked for growing memory and leaked descriptors.
#include "WindowHarness.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <malloc.h>
#include <sys/stat.h>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

constexpr int kRecords = 10000;

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// By the file, not its name: a handle on a file made without a name shows none.
int descriptorsOn(const QString &path)
{
    struct stat file {
    };
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return 0;
    int count = 0;
    for (const QFileInfo &fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        struct stat open {
        };
        count += ::stat(QFile::encodeName(fd.filePath()).constData(), &open) == 0
                 && open.st_dev == file.st_dev && open.st_ino == file.st_ino;
    }
    return count;
}

// Resident memory in kB, after the allocator has handed back what it holds free, so that
// what is measured is memory in use rather than fragmentation.
qint64 residentKb()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

BookRecord titled(const QByteArray &title, const QByteArray &author = QByteArray())
{
    BookRecord record = makeRecord(title);
    if (!author.isNull()) {
        record.clear();
        record.SetField(Field::Title, title);
        record.SetField(Field::Author, author);
    }
    return record;
}

} // namespace

class TestLoad : public QObject
{
    Q_OBJECT

private slots:
    void longSession();
};

void TestLoad::longSession()
{
    const int steps = qEnvironmentVariableIntValue("SHELFMARK_LOAD_STEPS") > 0
                          ? qEnvironmentVariableIntValue("SHELFMARK_LOAD_STEPS")
                          : 10000;
    WindowHarness h;
    QList<BookRecord> model;
    {
        QByteArray bytes;
        for (int i = 1; i <= kRecords; ++i) {
            model.append(makeRecord("Title " + QByteArray::number(i)));
            bytes.append(model.last().data(), BookRecord::Size);
        }
        h.fixture.writeBytes(bytes);
    }
    h.platform.setAnswerOkByDefault(true);
    h.start();
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));

    const auto fileMatchesModel = [&] {
        QByteArray expected;
        expected.reserve(model.size() * BookRecord::Size);
        for (const BookRecord &record : std::as_const(model))
            expected.append(record.data(), BookRecord::Size);
        return h.fixture.bytes() == expected;
    };
    const auto shownTitle = [&] {
        return QString::fromLatin1(
            model.at(h.window->shownRecordNumber() - 1).FieldText(Field::Title));
    };

    QRandomGenerator random(13);
    // Both taken once the session has settled (fonts loaded, caches filled).
    int descriptors = 0;
    qsizetype objects = 0;
    qint64 settledKb = 0;
    int added = 0;
    QMap<QString, int> done;
    QElapsedTimer timer;
    timer.start();
    for (int step = 1; step <= steps; ++step) {
        const int roll = random.bounded(100);
        const qint32 shown = h.window->shownRecordNumber();
        QVERIFY(shown >= 1);
        if (roll < 10) {
            const QByteArray title = "Added " + QByteArray::number(++added);
            h.platform.onNextDialog([title](QDialog &dialog) {
                QTest::keyClicks(dialog.findChild<QWidget *>(QStringLiteral("txtTitle")),
                                 QString::fromLatin1(title));
                QTest::keyClicks(dialog.findChild<QWidget *>(QStringLiteral("txtAuthor")),
                                 QStringLiteral("Load"));
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")),
                                  Qt::LeftButton);
            });
            h.action(QStringLiteral("mnuRecordAdd"))->trigger();
            model.append(titled(title, "Load"));
            QCOMPARE(h.window->shownRecordNumber(), model.size());
            ++done[QStringLiteral("add")];
        } else if (roll < 30) {
            const QString price = QStringLiteral("P") + QString::number(step);
            FieldBox *box = h.window->fieldBox(Field::Price);
            box->setFocus();
            box->selectAll();
            h.platform.setClipboardText(price);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QTest::mouseClick(h.find<QPushButton>(QStringLiteral("imgOK")), Qt::LeftButton);
            model[shown - 1].SetField(Field::Price, price.toLatin1());
            ++done[QStringLiteral("update")];
        } else if (roll < 35) {
            h.platform.answerNext(MessageAnswer::Yes);
            h.action(QStringLiteral("mnuRecordDelete"))->trigger();
            model.removeAt(shown - 1);
            ++done[QStringLiteral("delete")];
        } else if (roll < 85) {
            static const char *const moves[] = {"mnuRecordNext", "mnuRecordPrevious",
                                                "mnuRecordFirst", "mnuRecordLast"};
            const int move = random.bounded(5);
            if (move < 4) {
                // At either end the window says so; the scripted OK answers it.
                h.action(QString::fromLatin1(moves[move]))->trigger();
            } else {
                h.list()->pickRow(int(random.bounded(qsizetype(model.size()))));
            }
            ++done[QStringLiteral("move")];
        } else {
            const qint32 wanted = qint32(random.bounded(qsizetype(model.size()))) + 1;
            const QString title = QString::fromLatin1(model.at(wanted - 1).FieldText(Field::Title));
            h.platform.onNextDialog([title](QDialog &dialog) {
                QTest::mouseClick(dialog.findChild<QCheckBox *>(QStringLiteral("chkTitle")),
                                  Qt::LeftButton);
                QTest::keyClicks(dialog.findChild<QPlainTextEdit *>(QStringLiteral("txtSearch")),
                                 title);
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")),
                                  Qt::LeftButton);
            });
            h.action(QStringLiteral("mnuRecordSearch"))->trigger();
            QCOMPARE(h.window->shownRecordNumber(), wanted);
            ++done[QStringLiteral("search")];
        }
        QCOMPARE(h.platform.pendingAnswers(), 0);
        // The recorded events would grow with the session; only failures matter here.
        QCOMPARE(h.platform.takeEvents().filter(QStringLiteral("Cannot")), QStringList());
        QCOMPARE(h.title(), shownTitle());

        if (step % 100 == 0) {
            QVERIFY2(fileMatchesModel(), qPrintable(QStringLiteral("after step %1").arg(step)));
            QCOMPARE(h.window->recordCount(), model.size());
            QCOMPARE(h.list()->entries().size(), model.size());
            if (step == std::min(1000, steps)) {
                settledKb = residentKb();
                descriptors = openDescriptors();
            }
            // Some objects are made on first use only (the first delete's, say).
            if (step == std::min(2000, steps))
                objects = h.window->findChildren<QObject *>().size();
            // No dialog, box or timer left behind by a command.
            const qsizetype alive = h.window->findChildren<QObject *>().size();
            QVERIFY2(objects == 0 || alive <= objects, qPrintable(QString::number(alive)));
            // Qt may close what it opened early (fonts); nothing may pile up, and the catalogue
            // is open exactly twice: the handle it is read and written through, and its lock's.
            QVERIFY2(descriptors == 0 || openDescriptors() <= descriptors,
                     qPrintable(QString::number(openDescriptors())));
            QCOMPARE(descriptorsOn(h.fixture.path()), 2);
        }
    }
    QVERIFY(fileMatchesModel());
    const qint64 growthKb = residentKb() - settledKb;
    qInfo("%d steps (%s) in %lld ms on %d records; resident memory grew by %lld kB", steps,
          qPrintable([&] {
              QStringList parts;
              for (auto it = done.cbegin(); it != done.cend(); ++it)
                  parts.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
              return parts.join(QStringLiteral(", "));
          }()),
          timer.elapsed(), kRecords, growthKb);
#ifndef SHELFMARK_SANITIZED
    // Past the first thousand steps (caches filled) the catalogue, the model and the index
    // list grow by a few hundred records; the rest may grow by little more than 1 kB a step.
    QVERIFY2(growthKb < 16 * 1024, qPrintable(QString::number(growthKb)));
#endif
}

QTEST_MAIN(TestLoad)
#include "tst_load.moc"

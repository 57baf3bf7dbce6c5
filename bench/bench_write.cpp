// How long an Add and an Update take: in the record store alone, and as the user sees it, from
// the press of the dialog's Add button or of Update until the window shows the result. Each is
// run RUNS times (31 unless given) on a catalogue of RECORDS records (10 000 unless given) in a
// folder of FOLDER (the system's temporary folder unless given), and its median, fastest and
// slowest are printed. Every write is synced, so the figures are the disk's as much as ours.
//   bench_write [RECORDS [RUNS [FOLDER]]]
#include "BenchSupport.h"
#include "ScriptedPlatform.h"

#include "Catalogue.h"
#include "FieldBox.h"
#include "IndexList.h"
#include "MainWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

using namespace shelfmark;
using namespace shelfmark::bench;

namespace {

void print(const char *what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("  %-44s median %7.2f ms  fastest %7.2f ms  slowest %7.2f ms  (%zu runs)\n", what,
                median(times), times.front(), times.back(), times.size());
}

BookRecord recordTitled(const QByteArray &title)
{
    BookRecord record;
    record.SetField(Field::Title, title);
    record.SetField(Field::Author, "A Writer");
    return record;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 31;
    QTemporaryDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("BOOK.DAT"));
    std::printf("%8d records, %d runs each\n", records, runs);

    {
        makeCatalogue(path, records);
        Catalogue catalogue(path);
        if (!catalogue.open())
            qFatal("cannot open the catalogue");
        std::vector<double> updates;
        std::vector<double> adds;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const IoResult written = catalogue.overwrite(
                1 + (i * 7919) % records, recordTitled("Updated " + QByteArray::number(i)));
            updates.push_back(elapsedMs(timer));
            if (!written)
                qFatal("%s", qPrintable(written.message()));
        }
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const IoResult written =
                catalogue.append(recordTitled("Added " + QByteArray::number(i)));
            adds.push_back(elapsedMs(timer));
            if (!written)
                qFatal("%s", qPrintable(written.message()));
        }
        print("update, in the record store", updates);
        print("add, in the record store", adds);
    }

    {
        makeCatalogue(path, records);
        test::ScriptedPlatform platform;
        platform.setAnswerOkByDefault(true);
        MainWindow window(platform, path);
        window.load();
        window.show();
        auto *update = window.findChild<QPushButton *>(QStringLiteral("imgOK"));
        auto *list = window.findChild<IndexList *>(QStringLiteral("lstContents"));
        std::vector<double> updates;
        for (int i = 0; i < runs; ++i) {
            list->pickRow((i * 7919) % records);
            FieldBox *author = window.fieldBox(Field::Author);
            author->setFocus();
            QTest::keyClick(author, Qt::Key_X);
            if (!window.isEditing())
                qFatal("the typing did not start editing");
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(update, Qt::LeftButton);
            updates.push_back(elapsedMs(timer));
        }
        // One add right after another, and one after the window has had a moment to itself
        // (as between a user's adds), when it has read the titles' hashes again.
        std::vector<double> adds;
        std::vector<double> addsWhenIdle;
        for (int i = 0; i < 2 * runs; ++i) {
            const bool idle = i >= runs;
            if (idle) {
                QDeadlineTimer deadline(60000);
                while (window.readingTitlesWhenIdle() && !deadline.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            QElapsedTimer timer;
            platform.onNextDialog([&timer, i](QDialog &dialog) {
                dialog.findChild<QLineEdit *>(QStringLiteral("txtTitle"))
                    ->setText(QStringLiteral("A new book %1").arg(i));
                timer.start();
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")),
                                  Qt::LeftButton);
            });
            window.ui().action(QStringLiteral("mnuRecordAdd"))->trigger();
            (idle ? addsWhenIdle : adds).push_back(elapsedMs(timer));
        }
        print("update, from the press of Update", updates);
        print("add, from the press of the dialog's Add", adds);
        print("add, the same with the window idle before", addsWhenIdle);
        if (window.recordCount() != records + 2 * runs)
            qFatal("not every add was stored");
    }
    return 0;
}

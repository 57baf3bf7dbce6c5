// Measures browsing a catalogue of N records made on the fly, the way the user sees it: each
// command is triggered, then the event loop runs until the window has painted what changed.
// Prints the start-up to the first record shown, a Next and a Previous step, the steps onto the
// last record (its title lookup included) and back to the first, an index-list pick, and the
// peak memory.
// Usage: bench_browse RECORDS [REPEATS]
//        bench_browse --make RECORDS PATH   writes such a catalogue to PATH
//        bench_browse --start PATH          opens PATH, paints the window once and ends, to be
//                                           timed as a whole process from outside
//        bench_browse --settled PATH        the same, ending only once the window has done what
//                                           it reads after its first paint (the title hashes and
//                                           the sorted order), for the peak memory of a whole run
// Goals (bench/run.sh, whole process): start at 1 000 000 records within 1.5 times the start at
// 10 000, peak memory at 1 000 000 records 60 MB or less; Next, Last and a pick the same at
// every size.

#include "BenchSupport.h"
#include "BookRecord.h"
#include "IndexList.h"
#include "MainWindow.h"
#include "QtPlatform.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace shelfmark;

namespace {

using namespace shelfmark::bench;

// Runs the step, then the event loop until the window has painted what changed: the posted
// update requests paint only the dirty parts, as they would on screen.
template <typename Step> double timed(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QApplication::processEvents();
    return elapsedMs(timer);
}

// The last record's title is its own, so that the step onto it looks through the whole file.
void makeBenchCatalogue(const QString &path, int records)
{
    makeCatalogue(path, records, [records](int number, BookRecord &record) {
        if (number == records)
            record.SetField(Field::Title, "The very last book of the catalogue");
    });
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QStringLiteral("--make") && argc == 4) {
        makeBenchCatalogue(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]));
        return 0;
    }
    QApplication app(argc, argv);
    QtPlatform platform;
    if ((mode == QStringLiteral("--start") || mode == QStringLiteral("--settled")) && argc == 3) {
        MainWindow window(platform, QString::fromLocal8Bit(argv[2]));
        window.load();
        window.showMaximized();
        QApplication::processEvents();
        while (mode == QStringLiteral("--settled") && window.readingTitlesWhenIdle())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return 0;
    }
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 21;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BOOK.DAT"));
    makeBenchCatalogue(path, records);

    QElapsedTimer timer;
    timer.start();
    MainWindow window(platform, path);
    window.load();
    window.showMaximized();
    window.repaint();
    QApplication::processEvents();
    const double startup = elapsedMs(timer);
    // The steps are timed as a user meets them, in a window that has done what it reads once
    // idle (the title hashes, the sorted order): that takes this long from the start.
    while (window.readingTitlesWhenIdle())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double settled = elapsedMs(timer);

    const MainWindowUi &ui = window.ui();
    QAction *next = ui.action(QStringLiteral("mnuRecordNext"));
    QAction *previous = ui.action(QStringLiteral("mnuRecordPrevious"));
    QAction *last = ui.action(QStringLiteral("mnuRecordLast"));
    QAction *first = ui.action(QStringLiteral("mnuRecordFirst"));
    IndexList *list = ui.lstContents;

    std::vector<double> nexts, previouses, lasts, firsts, picks;
    // Steps 1 to 2, 2 to 3 ...: from the start, as a user pages on.
    list->pickRow(0);
    QApplication::processEvents();
    for (int i = 0; i < repeats; ++i)
        nexts.push_back(timed([&] { next->trigger(); }));
    for (int i = 0; i < repeats; ++i)
        previouses.push_back(timed([&] { previous->trigger(); }));
    for (int i = 0; i < repeats; ++i) {
        lasts.push_back(timed([&] { last->trigger(); }));
        firsts.push_back(timed([&] { first->trigger(); }));
    }
    for (int i = 0; i < repeats; ++i) {
        // Entries near the end: the lookup walks the whole file to find them.
        picks.push_back(timed([&] { list->pickRow(records - 2 - (i % 2)); }));
    }

    struct rusage usage {
    };
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%8d records  startup %7.1f ms (idle work done %7.1f ms)  next %6.2f ms"
                "  previous %6.2f ms  last %6.2f ms  first %6.2f ms  pick %6.2f ms"
                "  peak memory %6.1f MB\n",
                records, startup, settled, median(nexts), median(previouses), median(lasts),
                median(firsts), median(picks), usage.ru_maxrss / 1024.0);
    return 0;
}

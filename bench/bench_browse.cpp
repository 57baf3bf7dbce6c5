// Measures start-up to the first record shown, one Next step and one index-list pick on a
// catalogue of N records made on the fly, and the peak memory of the process.
// Usage: bench_browse RECORDS [REPEATS]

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

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace shelfmark;
using namespace shelfmark::bench;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 15;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BOOK.DAT"));
    makeCatalogue(path, records);

    QtPlatform platform;
    QElapsedTimer timer;
    timer.start();
    MainWindow window(platform, path);
    window.load();
    window.showMaximized();
    QApplication::processEvents();
    const double startup = elapsedMs(timer);

    QAction *next = window.ui().action(QStringLiteral("mnuRecordNext"));
    IndexList *list = window.ui().lstContents;
    // Start in the middle, so each Next reads the whole file and looks halfway through it.
    list->setSelection(records / 2);
    QApplication::processEvents();

    std::vector<double> steps;
    for (int i = 0; i < repeats; ++i) {
        timer.restart();
        next->trigger();
        QApplication::processEvents();
        steps.push_back(elapsedMs(timer));
    }
    std::vector<double> picks;
    for (int i = 0; i < repeats; ++i) {
        // The last entries: the lookup walks the whole file to find them.
        timer.restart();
        list->setSelection(records - 1 - (i % 2));
        QApplication::processEvents();
        picks.push_back(elapsedMs(timer));
    }

    struct rusage usage {
    };
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%8d records  startup %7.1f ms  next %7.1f ms  pick %7.1f ms  peak memory %6.1f MB"
                "  (record %d shown)\n",
                records, startup, median(steps), median(picks), usage.ru_maxrss / 1024.0,
                window.currentRecord());
    return 0;
}

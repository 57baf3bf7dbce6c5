// Measures browsing a catalogue of N records made on the fly, the way the user sees it: each
// command is triggered, then the event loop runs until the window has repainted. Prints the
// start-up to the first record shown, a Next and a Previous step, the step onto the last
// record (its title lookup included), an index-list pick, and the peak memory.
// Usage: bench_browse RECORDS [REPEATS]

#include "BookRecord.h"
#include "IndexList.h"
#include "MainWindow.h"
#include "QtPlatform.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace shelfmark;

namespace {

// Titles as a real catalogue has them: a few words, lengths spread up to 70 characters, and
// now and then a title that repeats an earlier one.
QByteArray realisticTitle(QRandomGenerator &random, const QList<QByteArray> &earlier)
{
    static const char *const words[] = {
        "The",     "of",      "and",      "Garden",   "History", "Night",   "River",
        "Letters", "Modern",  "Complete", "Guide",    "Winter",  "Journey", "Secret",
        "House",   "Science", "a",        "Mountain", "Short",   "Stories", "Collected",
        "Poems",   "Life",    "in",       "Kitchen",  "World",   "Atlas",   "Birds",
    };
    if (!earlier.isEmpty() && random.bounded(20) == 0)
        return earlier.at(random.bounded(earlier.size()));
    const int length = 8 + random.bounded(63);
    QByteArray title;
    while (title.size() < length) {
        if (!title.isEmpty())
            title += ' ';
        title += words[random.bounded(int(std::size(words)))];
    }
    return title.left(length).trimmed();
}

void makeCatalogue(const QString &path, int records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator random(1996);
    QList<QByteArray> recent;
    QByteArray block;
    for (int i = 1; i <= records; ++i) {
        BookRecord record;
        const QByteArray title = realisticTitle(random, recent);
        if (recent.size() < 500)
            recent.append(title);
        record.SetField(Field::Title, title);
        record.SetField(Field::Author, "An Author");
        record.SetField(Field::Description, "A description of some length.\r\nSecond line.");
        block.append(record.data(), BookRecord::Size);
        if (block.size() > (1 << 22)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double elapsedMs(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Runs the step, then the event loop until the window has painted what changed.
template <typename Step> double timed(QWidget &window, Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    window.repaint();
    QApplication::processEvents();
    return elapsedMs(timer);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 21;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BOOK.DAT"));
    makeCatalogue(path, records);

    QtPlatform platform;
    QElapsedTimer timer;
    timer.start();
    MainWindow window(platform, path);
    window.load();
    window.showMaximized();
    window.repaint();
    QApplication::processEvents();
    const double startup = elapsedMs(timer);

    const MainWindowUi &ui = window.ui();
    QAction *next = ui.action(QStringLiteral("mnuRecordNext"));
    QAction *previous = ui.action(QStringLiteral("mnuRecordPrevious"));
    QAction *last = ui.action(QStringLiteral("mnuRecordLast"));
    IndexList *list = ui.lstContents;

    std::vector<double> nexts, previouses, lasts, picks;
    // Steps 1 to 2, 2 to 3 ...: from the start, as a user pages on.
    list->setSelection(0);
    QApplication::processEvents();
    for (int i = 0; i < repeats; ++i)
        nexts.push_back(timed(window, [&] { next->trigger(); }));
    for (int i = 0; i < repeats; ++i)
        previouses.push_back(timed(window, [&] { previous->trigger(); }));
    for (int i = 0; i < repeats; ++i) {
        // Back to the start through the list: First on record 1 would stop at its message.
        list->setSelection(0);
        QApplication::processEvents();
        lasts.push_back(timed(window, [&] { last->trigger(); }));
    }
    for (int i = 0; i < repeats; ++i) {
        // Entries near the end: the lookup walks the whole file to find them.
        picks.push_back(timed(window, [&] { list->setSelection(records - 2 - (i % 2)); }));
    }

    struct rusage usage {
    };
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%8d records  startup %7.1f ms  next %6.1f ms  previous %6.1f ms  last %6.1f ms"
                "  pick %6.1f ms  peak memory %6.1f MB\n",
                records, startup, median(nexts), median(previouses), median(lasts), median(picks),
                usage.ru_maxrss / 1024.0);
    return 0;
}

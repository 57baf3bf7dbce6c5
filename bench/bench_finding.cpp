// Measures the finding commands on a catalogue of N records made on the fly: a search that
// finds nothing, to its final message; the sorted index (its first open, then the opens after
// it while the file stays as it was) and the display by type (a type held by one record in ten)
// until the title list shows; the go-to dialog until it shows. The window is left idle first,
// as a user finds it, for what it reads once it is drawn.
// Goal: the sorted index's first open at 1 000 000 records within 100 ms.
// Usage: bench_finding RECORDS [REPEATS]

#include "ScriptedPlatform.h"

#include "BenchSupport.h"
#include "BookRecord.h"
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace shelfmark;
using namespace shelfmark::bench;
using shelfmark::test::ScriptedPlatform;

namespace {

// Shows the dialog, notes the time once it is painted, and leaves it with the button.
ScriptedPlatform::DialogScript timeShowing(QElapsedTimer &timer, double &ms, const char *button)
{
    return [&timer, &ms, button](QDialog &dialog) {
        dialog.show();
        QApplication::processEvents();
        ms = elapsedMs(timer);
        dialog.findChild<QPushButton *>(QString::fromLatin1(button))->click();
    };
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BOOK.DAT"));
    makeCatalogue(path, records, [](int number, BookRecord &record) {
        record.SetField(Field::Type, number % 10 == 0 ? "Horror" : "Fiction");
    });

    ScriptedPlatform platform;
    platform.setAnswerOkByDefault(true);
    MainWindow window(platform, path);
    window.load();
    window.showMaximized();
    QApplication::processEvents();
    while (window.readingTitlesWhenIdle())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QElapsedTimer timer;

    std::vector<double> searches, sorts, types, gotos;
    for (int i = 0; i < repeats; ++i) {
        platform.onNextDialog([&timer](QDialog &dialog) {
            dialog.findChild<QCheckBox *>(QStringLiteral("chkTitle"))->click();
            dialog.findChild<QPlainTextEdit *>(QStringLiteral("txtSearch"))
                ->setPlainText(QStringLiteral("No such title"));
            timer.restart();
            dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        window.ui().action(QStringLiteral("mnuRecordSearch"))->trigger();
        QApplication::processEvents();
        searches.push_back(elapsedMs(timer));

        double ms = 0;
        platform.onNextDialog(timeShowing(timer, ms, "Command2"));
        timer.restart();
        window.ui().action(QStringLiteral("mnuRecordDisplay"))->trigger();
        sorts.push_back(ms);

        platform.onNextDialog([&timer](QDialog &dialog) {
            auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cboType"));
            list->setCurrentIndex(list->findText(QStringLiteral("Horror")));
            timer.restart();
            dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        platform.onNextDialog(timeShowing(timer, ms, "Command2"));
        window.ui().action(QStringLiteral("mnuRecordType"))->trigger();
        types.push_back(ms);

        platform.onNextDialog(timeShowing(timer, ms, "cmdOk"));
        timer.restart();
        window.ui().action(QStringLiteral("mnuRecordGoto"))->trigger();
        gotos.push_back(ms);
    }
    const double firstSort = sorts.front();
    sorts.erase(sorts.begin());
    if (sorts.empty())
        sorts.push_back(firstSort);
    std::printf("%8d records  search (none found) %7.1f ms  sorted index %7.1f ms first, %7.1f ms"
                " again  by type %7.1f ms  go-to dialog %7.1f ms  (record %d shown)\n",
                records, median(searches), firstSort, median(sorts), median(types), median(gotos),
                window.currentRecord());
    return 0;
}

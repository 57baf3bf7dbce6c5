// How long File > Import a book list... takes as the user sees it: ROWS rows (100 000 unless
// given) of a generated list into a catalogue of RECORDS records (100 000 unless given), from
// the choice of the file to the message that says how many were added: the dialog's reading
// of the list, then the append with its progress dialog. It also says how many times the
// progress let the window's events through, which is how responsive it stayed.
//   bench_import [ROWS [RECORDS]]
#include "ScriptedPlatform.h"

#include "MainWindow.h"
#include "MainWindowUi.h"
#include "ProgressDialog.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace shelfmark;
using namespace shelfmark::test;

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100000;
    const qint64 records = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100000;
    QTemporaryDir folder;
    {
        QFile catalogue(folder.filePath(QStringLiteral("BOOK.DAT")));
        if (!catalogue.open(QIODevice::WriteOnly))
            return 2;
        for (qint64 i = 1; i <= records; ++i) {
            QByteArray record = "Book " + QByteArray::number(i);
            record.resize(999, ' ');
            catalogue.write(record);
        }
        QFile list(folder.filePath(QStringLiteral("list.csv")));
        if (!list.open(QIODevice::WriteOnly))
            return 2;
        list.write("Book Id,Title,Author,ISBN13,My Rating,Publisher,Binding,Number of Pages,"
                   "Year Published,My Review\r\n");
        for (qint64 i = 1; i <= rows; ++i)
            list.write(QByteArray::number(i) + ",Listed title " + QByteArray::number(i)
                       + ",\"Doe, Jane\",\"=\"\"978" + QByteArray::number(1000000000 + i)
                       + "\"\"\",4,Caf\xc3\xa9 Press,Paperback,320,2011,\"Good.<br/>Again.\"\r\n");
    }
    ScriptedPlatform platform;
    platform.setAnswerOkByDefault(true);
    MainWindow window(platform, folder.filePath(QStringLiteral("BOOK.DAT")));
    window.load();
    QElapsedTimer clock;
    qint64 dialogShown = 0;
    int steps = 0;
    platform.answerFileDialog(folder.filePath(QStringLiteral("list.csv")));
    platform.onNextDialog([&](QDialog &dialog) {
        dialogShown = clock.elapsed();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdImport")),
                          Qt::LeftButton);
    });
    platform.onNextDialog([&](QDialog &dialog) {
        auto &progress = static_cast<ProgressDialog &>(dialog);
        QObject::connect(&progress, &ProgressDialog::progressed, &progress, [&] { ++steps; });
        QTRY_VERIFY_WITH_TIMEOUT(progress.finished(), 600000);
    });
    clock.start();
    window.ui().action(QStringLiteral("mnuFileImport"))->trigger();
    const qint64 total = clock.elapsed();
    std::printf("import of %lld rows into %lld records: dialog after %lld ms, done after %lld ms "
                "(%d progress steps)\n%s\n",
                static_cast<long long>(rows), static_cast<long long>(records),
                static_cast<long long>(dialogShown), static_cast<long long>(total), steps,
                qPrintable(platform.messages().value(0)));
    std::fflush(stdout);
    return 0;
}

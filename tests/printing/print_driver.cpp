// Prints record 2 of a small catalogue through the program's own print command on the real
// default printer: print_driver COPIES. The dialog is answered as a user would (Specific
// Record 2, the copies, date and time on); every message the program shows goes to stdout.
#include "CatalogueFixture.h"
#include "ScriptedPlatform.h"

#include "DefaultPrinter.h"
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

using namespace shelfmark;
using namespace shelfmark::test;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString copies = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1");

    CatalogueFixture fixture;
    BookRecord second;
    second.SetField(Field::Title, "Paper Trail");
    second.SetField(Field::Author, "Ada Quill");
    second.SetField(Field::Year, "1996");
    second.SetField(Field::Publisher, "Shelf House");
    second.SetField(Field::Description,
                    "Opening paragraph of a description that is long enough to be broken into "
                    "two printed lines by the wrapping rule.\r\nSecond paragraph.");
    second.SetField(Field::ISBN, "0-123-45678-9");
    second.SetField(Field::Type, "Fiction");
    second.SetField(Field::Pages, "321");
    second.SetField(Field::Price, "12.50");
    fixture.writeBytes(makeRecord("First Book").bytes().toByteArray()
                       + second.bytes().toByteArray());

    ScriptedPlatform platform;
    platform.setAnswerOkByDefault(true);
    platform.setPrinter(&startDefaultPrintJob);
    platform.setDate(QDate(1996, 1, 8));
    platform.setTime(QTime(21, 5));
    platform.onNextDialog([copies](QDialog &dialog) {
        dialog.findChild<QRadioButton *>(QStringLiteral("optSpecific"))->click();
        dialog.findChild<QLineEdit *>(QStringLiteral("txtRecord"))->setText(QStringLiteral("2"));
        dialog.findChild<QComboBox *>(QStringLiteral("cboCopies"))->setEditText(copies);
        dialog.findChild<QCheckBox *>(QStringLiteral("chkPrintDateTime"))->click();
        dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });

    MainWindow window(platform, fixture.path());
    window.load();
    window.ui().action(QStringLiteral("mnuRecordPrint"))->trigger();

    for (const QString &event : platform.events())
        std::printf("%s\n", qPrintable(event));
    return 0;
}

// Prints a record of a small catalogue through the program's own print command on the real
// default printer: print_driver COPIES [RECORD]. Record 2 (the default) is an ordinary book,
// record 3 one whose texts are as wide as its fields allow. The dialog is answered as a user
// would (Specific Record, the copies, date and time on); every message the program shows goes
// to stdout, and so does each value printed, as "value TEXT" with its line breaks as blanks.
#include "CatalogueFixture.h"
#include "ScriptedPlatform.h"

#include "DefaultPrinter.h"
#include "MainWindow.h"
#include "PrintPage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <cstdio>

using namespace shelfmark;
using namespace shelfmark::test;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString copies = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1");
    const QString record = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("2");

    CatalogueFixture fixture;
    // Fields in the file's order: Title, Author, Year, Publisher, Description, ISBN, Type,
    // Pages, Price.
    const auto book = [](const std::array<const char *, FieldCount> &values) {
        BookRecord made;
        for (int i = 0; i < FieldCount; ++i)
            made.SetField(static_cast<Field>(i), values[size_t(i)]);
        return made;
    };
    const BookRecord second =
        book({"Paper Trail", "Ada Quill", "1996", "Shelf House",
              "Opening paragraph of a description that is long enough to be broken into "
              "two printed lines by the wrapping rule.\r\nSecond paragraph.",
              "0-123-45678-9", "Fiction", "321", "12.50"});
    // Wide letters in every long line: an 80-character Author and a full 72-character window
    // cross the printable width of A4 and of Letter in the page's 12 pt italic.
    const BookRecord wide = book(
        {"Wandering Through the Wide World of Woolly Mammoths and Wombats, Vol 2",
         "Wilhelmina Montgomery-Worthington and Maximilian Hawthorne-Whitmore (editors) 19", "1999",
         "Worldwide Museum Press of the Northern Highlands, Membership Department, Windermere",
         "WOMBATS WANDER WESTWARD WHENEVER MAMMOTHS MARCH MOURNFULLY MOUNTAINWARD, "
         "WHILE WOMBLING WALRUSES WATCH WARILY.\r\n"
         "Mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"
         "mmmmmmmmmmmmmmmmmmmmmm\r\n"
         "Seventy-five characters of Mammoth, Wombat and Walrus: Wholly Wonderful WW.",
         "978-0-00-000000-0", "Reference Work, Multi-Volume", "1234567890", "WWW 1234567.89"});
    fixture.writeBytes(makeRecord("First Book").bytes().toByteArray() + second.bytes().toByteArray()
                       + wide.bytes().toByteArray());
    const BookRecord &printed = record == QLatin1String("3") ? wide : second;
    for (Field field : printedFieldOrder()) {
        QString value = QString::fromLatin1(printed.FieldText(field));
        std::printf("value %s\n",
                    qPrintable(value.replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
    }

    ScriptedPlatform platform;
    platform.setAnswerOkByDefault(true);
    platform.setPrinter(&startDefaultPrintJob);
    platform.setDate(QDate(1996, 1, 8));
    platform.setTime(QTime(21, 5));
    platform.onNextDialog([copies, record](QDialog &dialog) {
        dialog.findChild<QRadioButton *>(QStringLiteral("optSpecific"))->click();
        dialog.findChild<QLineEdit *>(QStringLiteral("txtRecord"))->setText(record);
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

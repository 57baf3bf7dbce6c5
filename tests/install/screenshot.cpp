// Takes the picture of the main window that the AppStream metainfo offers: the real window,
// drawn by Qt, on a small catalogue made here; the window alone, without the screen around it.
//   screenshot OUT.png
#include "BookRecord.h"
#include "MainWindow.h"
#include "QtPlatform.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextStream>

using namespace shelfmark;

namespace {

struct Book {
    const char *title;
    const char *author;
    const char *year;
    const char *publisher;
    const char *description;
    const char *isbn;
    const char *type;
    const char *pages;
    const char *price;
};

const Book kBooks[] = {
    {"The Lighthouse Keeper's Almanac", "Maren Holt", "1994", "Northwind Press",
     "A year on a small island, month by month: the weather, the birds, the ships that pass "
     "and the people who wait for them.\r\nWith drawings by the author.",
     "0-000-00001-1", "Nature", "312", "14.95"},
    {"Bread Without Hurry", "Tomas Lind", "1991", "Hearth & Home", "", "0-000-00002-2", "Cookery",
     "198", "9.50"},
    {"A Short History of Maps", "Ines Carvalho", "1988", "Meridian Books", "", "0-000-00003-3",
     "History", "254", "12.00"},
    {"Garden Birds of the North", "Peter Ash", "1990", "Northwind Press", "", "0-000-00004-4",
     "Nature", "144", "8.75"},
    {"The Clockmaker's Daughter", "Lena Vogt", "1993", "Quill House", "", "0-000-00005-5",
     "Fiction", "420", "11.25"},
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: screenshot OUT.png\n";
        return 2;
    }
    QTemporaryDir dir;
    const QString catalogue = dir.filePath(QStringLiteral("BOOK.DAT"));
    QFile file(catalogue);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    for (const Book &book : kBooks) {
        BookRecord record;
        record.clear();
        record.SetField(Field::Title, book.title);
        record.SetField(Field::Author, book.author);
        record.SetField(Field::Year, book.year);
        record.SetField(Field::Publisher, book.publisher);
        record.SetField(Field::Description, book.description);
        record.SetField(Field::ISBN, book.isbn);
        record.SetField(Field::Type, book.type);
        record.SetField(Field::Pages, book.pages);
        record.SetField(Field::Price, book.price);
        file.write(record.bytes().data(), BookRecord::Size);
    }
    file.close();

    QtPlatform platform;
    MainWindow window(platform, catalogue);
    window.load();
    window.show();
    QApplication::processEvents();
    // At the size its layout needs, the menu bar's height above the layout's own: a larger
    // window only adds empty grey to the right and below.
    const auto *scroller = qobject_cast<QScrollArea *>(window.centralWidget());
    if (!scroller || !scroller->widget()) {
        QTextStream(stderr) << "the main window has no scrolled layout to measure\n";
        return 1;
    }
    window.resize(scroller->widget()->minimumSize() + (window.size() - scroller->size()));
    QApplication::processEvents();
    if (!window.grab().save(arguments.at(1))) {
        QTextStream(stderr) << "cannot write " << arguments.at(1) << '\n';
        return 1;
    }
    return 0;
}

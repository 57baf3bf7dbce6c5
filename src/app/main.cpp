#include "MainWindow.h"
#include "QtPlatform.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ShelfMark"));
    QApplication::setApplicationVersion(QStringLiteral("1.1"));

    shelfmark::QtPlatform platform;
    // The catalogue is the BOOK.DAT of the folder the program was started in.
    shelfmark::MainWindow window(platform, shelfmark::Catalogue::pathIn(QDir::currentPath()));
    window.load();
    window.showMaximized();
    return QApplication::exec();
}

/*
 * Turns the command-line argument, the start mode and the environment's folders into a folder and
 * a catalogue path, or into an error text for the user. A place carries either both paths or an
 * error, so callers look at the error first. Finding a place leaves the current folder alone,
 * though a desktop start may create its data folder; entering the place is a separate, later step
 * that moves the whole process there.
 */
#include "StartPlace.h"

#include "Catalogue.h"
#include "IoResult.h"
#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace shelfmark {

namespace {

bool isCatalogueName(const QString &fileName)
{
    return fileName.compare(QStringLiteral("BOOK.DAT"), Qt::CaseInsensitive) == 0;
}

StartPlace inFolder(const QString &folder)
{
    // Whether the folder holds a catalogue yet is not checked here, so a new, empty folder is a
    // valid place.
    const QString clean = QDir::cleanPath(folder);
    return {clean, Catalogue::pathIn(clean), QString()};
}

StartPlace failure(const QString &error) { return {QString(), QString(), error}; }

StartPlace desktopPlace(const QString &xdgDataHome, const QString &home)
{
    const QString folder = desktopFolder(xdgDataHome, home);
    if (folder.isEmpty())
        return failure(QStringLiteral("Cannot find your home folder: HOME is not set."));
    std::error_code made;
    // With an error code passed in, a failure is reported instead of thrown, and a folder that
    // already exists counts as success.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), made);
    if (made)
        return failure(
            QStringLiteral("Cannot make the folder %1 for your catalogue:\n%2")
                .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(made.message())));
    return inFolder(folder);
}

} // namespace

QString desktopFolder(const QString &xdgDataHome, const QString &home)
{
    // An empty or relative value counts as unset: "data" with the home "/home/u" gives
    // "/home/u/.local/share/shelfmark".
    if (QDir::isAbsolutePath(xdgDataHome))
        return QDir::cleanPath(xdgDataHome + QStringLiteral("/shelfmark"));
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home + QStringLiteral("/.local/share/shelfmark"));
    return QString();
}

StartPlace findStartPlace(const QString &argument, StartMode mode, const QString &currentFolder,
                          const QString &xdgDataHome, const QString &home)
{
    if (argument.isEmpty())
        return mode == StartMode::Desktop ? desktopPlace(xdgDataHome, home)
                                          : inFolder(currentFolder);

    // An absolute argument ignores currentFolder; a relative one is resolved against it.
    const QFileInfo info(QDir(currentFolder), argument);
    if (info.isDir())
        return inFolder(info.absoluteFilePath());
    // A dangling link still names the file the user chose; opening it says what is wrong.
    const bool present = info.exists() || info.isSymLink();
    // The file keeps the spelling it was given: "Book.dat" in /srv stays /srv/Book.dat.
    if (present && isCatalogueName(info.fileName()))
        return {QDir::cleanPath(info.absolutePath()), QDir::cleanPath(info.absoluteFilePath()),
                QString()};
    if (present)
        return failure(QStringLiteral("%1 is not a ShelfMark catalogue: the catalogue is a file "
                                      "named BOOK.DAT.")
                           .arg(QDir::toNativeSeparators(argument)));
    // A catalogue not made yet, in a folder that exists, is started as in that folder.
    if (isCatalogueName(info.fileName()) && QFileInfo(info.absolutePath()).isDir())
        return inFolder(info.absolutePath());
    // The system's own reason: a folder on the way may be missing or closed to the user.
    struct stat status;
    // errno means something only after a failed call; if the file has appeared since the checks
    // above, stat succeeds and ENOENT stands in.
    const int missing = ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &status) == 0
                            ? ENOENT
                            : errno;
    return failure(QStringLiteral("Cannot open %1:\n%2")
                       .arg(QDir::toNativeSeparators(argument), IoResult::reasonFor(missing)));
}

bool enterStartPlace(StartPlace &place)
{
    // Needs a place without an error: an empty folder fails here too, and its first error would be
    // overwritten.
    if (::chdir(QFile::encodeName(place.folder).constData()) == 0)
        return true;
    // Read before any other call can change errno.
    const QString reason = IoResult::reasonFor(errno);
    place.error = QStringLiteral("Cannot start in the folder %1:\n%2")
                      .arg(QDir::toNativeSeparators(place.folder), reason);
    return false;
}

void showStartError(Platform &platform, const QString &error)
{
    // The temporary stream flushes as the statement ends, so the terminal has the text before the
    // message box opens.
    QTextStream(stderr) << "shelfmark: " << error << '\n';
    platform.beep();
    platform.showMessage(nullptr, error, programTitle(), MessageIcon::Exclamation,
                         MessageButtons::Ok);
}

} // namespace shelfmark

#include "SystemFile.h"

#include "FileSystemKind.h"
#include "IoResult.h"
#include "SystemCalls.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// SystemFile's operations on names: what a path names, renames, removals, the folder's sync.
namespace shelfmark {

using namespace systemcall;

bool SystemFile::names(const QString &path, const Identity &identity)
{
    struct stat info {
    };
    return ::lstat(nativePath(path).constData(), &info) == 0 && info.st_dev == identity.device
           && info.st_ino == identity.inode;
}

int SystemFile::stampOf(const QString &path, Stamp &stamp)
{
    struct stat info {
    };
    if (::stat(nativePath(path).constData(), &info) != 0)
        return errno;
    stamp = stampFrom(info);
    return 0;
}

int SystemFile::rename(const QString &from, const QString &to, const Identity *own)
{
    if (int error = injected(FileOp::Rename, to))
        return error;
    if (own && !names(from, *own))
        return IoResult::NameTaken;
    return traced(::rename(nativePath(from).constData(), nativePath(to).constData()),
                  [&] { return FileEvent{FileOp::Rename, from, to, 0, 0, {}}; });
}

int SystemFile::renameNoReplace(const QString &from, const QString &to, const Identity *own)
{
    if (int error = injected(FileOp::Rename, to))
        return error;
    if (own && !names(from, *own))
        return IoResult::NameTaken;
    const QByteArray source = nativePath(from);
    const QByteArray target = nativePath(to);
    const auto renamed = [&] { return FileEvent{FileOp::Rename, from, to, 0, 0, {}}; };
    const int moved =
        ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (moved == 0 || !lacks(DriveFeature::NoReplaceRename, errno))
        return traced(moved, renamed);
    // A file system without the flag: a hard link never replaces either, then drop the old name.
    if (::link(source.constData(), target.constData()) == 0) {
        // As the replay sees it: the name moves, as a rename would. A source name that cannot
        // be dropped would leave the file with two names: the new one goes again.
        const int dropped = ::unlink(source.constData());
        if (dropped != 0) {
            const int error = errno;
            ::unlink(target.constData());
            return error;
        }
        return traced(dropped, renamed);
    }
    if (!lacks(DriveFeature::HardLinks, errno))
        return errno;
    // Nor hard links (FAT): the name is taken first by an empty file of our own, made only
    // where nothing is, and locked so that no window starts writing into it; the rename then
    // replaces only that file.
    SystemFile placeholder;
    if (int error = placeholder.createNew(to))
        return error;
    Identity held;
    int error = placeholder.identity(held);
    if (error == 0) {
        const int locked = placeholder.lockForWriting();
        if (locked == EAGAIN)
            error = IoResult::NameTaken;
    }
    if (error == 0 && !names(to, held))
        return IoResult::NameTaken;
    if (error == 0) {
        error = traced(::rename(source.constData(), target.constData()), renamed);
        if (error == 0)
            return 0;
    }
    remove(to, &held);
    return error;
}

int SystemFile::remove(const QString &path, const Identity *own)
{
    if (int error = injected(FileOp::Remove, path))
        return error;
    if (own && !names(path, *own))
        return 0;
    return traced(::unlink(nativePath(path).constData()),
                  [&] { return FileEvent{FileOp::Remove, path, {}, 0, 0, {}}; });
}

bool SystemFile::exists(const QString &path)
{
    struct stat info {
    };
    return ::lstat(nativePath(path).constData(), &info) == 0;
}

int SystemFile::permissionsOf(const QString &path)
{
    if (int error = injected(FileOp::Stat, path))
        return -error;
    struct stat info {
    };
    if (::stat(nativePath(path).constData(), &info) != 0)
        return -errno;
    return static_cast<int>(info.st_mode & 07777);
}

QString SystemFile::finalPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A link to a file not yet made: follow the chain by hand to where the file would be.
    // The hop limit is the kernel's own, so a loop of links ends here as it would there.
    QString target = path;
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

int SystemFile::syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (int error = injected(FileOp::SyncFolder, folder))
        return error;
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result =
        traced(::fsync(fd), [&] { return FileEvent{FileOp::SyncFolder, folder, {}, 0, 0, {}}; });
    ::close(fd);
    // Some file systems cannot sync a folder; the rename itself has still happened.
    return (result == EINVAL || result == EROFS) ? 0 : result;
}

} // namespace shelfmark

#include "FileSystemKind.h"

#include <QFile>
#include <QList>

#include <array>
#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace shelfmark {
namespace {

using Modes = FileSystemKind::Modes;

struct Row {
    unsigned long type;
    Modes modes;
    bool madeUpInodes;
    bool unseenWriters;
};

constexpr std::array kTable = {
    Row{0x4d44UL, Modes::None, true, false},        // vfat, msdos
    Row{0x2011bab0UL, Modes::None, true, false},    // exfat
    Row{0x5346544eUL, Modes::None, false, false},   // ntfs
    Row{0x7366746eUL, Modes::None, false, false},   // ntfs3
    Row{0x65735546UL, Modes::ByDriver, true, true}, // FUSE (sshfs, bindfs, virtiofs as well)
    Row{0x6969UL, Modes::Kept, false, true},        // NFS
    Row{0x517BUL, Modes::Kept, false, true},        // SMB
    Row{0xFF534D42UL, Modes::Kept, false, true},    // CIFS
    Row{0xFE534D42UL, Modes::Kept, false, true},    // SMB2
    Row{0x6A656A63UL, Modes::Kept, false, true},    // virtiofs
    Row{0x00C36400UL, Modes::Kept, false, true},    // Ceph
    Row{0x01021997UL, Modes::Kept, false, true},    // 9P
    Row{0x5346414FUL, Modes::Kept, false, true},    // AFS
    Row{0x73757245UL, Modes::Kept, false, true},    // Coda
    Row{0x564CUL, Modes::Kept, false, true},        // NCP
    Row{0x7461636FUL, Modes::Kept, false, true},    // OCFS2
    Row{0x01161970UL, Modes::Kept, false, true},    // GFS2
    Row{0x0BD00BD0UL, Modes::Kept, false, true},    // Lustre
    Row{0x786F4256UL, Modes::Kept, false, true},    // VirtualBox shared folders
};

const Row *rowFor(long type)
{
    for (const Row &row : kTable) {
        if (row.type == static_cast<unsigned long>(type))
            return &row;
    }
    return nullptr;
}

// The type /proc/self/mountinfo gives the mount that holds fd ("fuse.fusefat", "fuseblk"), or
// empty. statfs says only "FUSE", which bindfs and sshfs are too.
QByteArray mountTypeOf(int fd)
{
    struct stat info {
    };
    if (::fstat(fd, &info) != 0)
        return QByteArray();
    const QByteArray device =
        QByteArray::number(major(info.st_dev)) + ':' + QByteArray::number(minor(info.st_dev));
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return QByteArray();
    // A /proc file has no size to read up to: read until the read comes back empty.
    const QList<QByteArray> lines = mounts.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = line.indexOf(" - ");
        if (fields.size() > 2 && fields.at(2) == device && separator > 0)
            return line.mid(separator + 3).split(' ').value(0);
    }
    return QByteArray();
}

// Whether the FUSE driver of the mount that holds fd is one of a drive without modes.
bool driverHasNoModes(int fd)
{
    const QByteArray type = mountTypeOf(fd);
    if (type == "fuseblk")
        return true;
    static const QList<QByteArray> drivers = {"fusefat", "exfat", "exfat-fuse", "ntfs",
                                              "ntfs-3g", "ntfs3", "vfat",       "msdos"};
    return type.startsWith("fuse.") && drivers.contains(type.mid(5));
}

} // namespace

FileSystemKind FileSystemKind::ofType(long type)
{
    FileSystemKind kind;
    if (const Row *row = rowFor(type)) {
        kind.modes = row->modes;
        kind.madeUpInodes = row->madeUpInodes;
        kind.unseenWriters = row->unseenWriters;
    }
    return kind;
}

FileSystemKind FileSystemKind::of(int fd)
{
    struct statfs info {
    };
    if (::fstatfs(fd, &info) != 0)
        return FileSystemKind();
    return ofType(static_cast<long>(info.f_type));
}

bool FileSystemKind::hasNoModes(int fd)
{
    switch (of(fd).modes) {
    case Modes::Kept: return false;
    case Modes::None: return true;
    case Modes::ByDriver: return driverHasNoModes(fd);
    }
    return false;
}

bool lacks(DriveFeature feature, int error)
{
    switch (feature) {
    case DriveFeature::Modes:
    case DriveFeature::HardLinks: return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
    case DriveFeature::NoReplaceRename: return error == EINVAL || error == ENOSYS;
    case DriveFeature::UnnamedFiles:
        return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
    case DriveFeature::Locks: return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
    }
    return false;
}

} // namespace shelfmark

#pragma once

namespace shelfmark {

// What the drive a file is on cannot do, where that must be known before or instead of trying:
// the one table of file system types (statfs) the program goes by.
struct FileSystemKind {
    // Whether fchmod is refused, every file having the mode the drive gives all of them (FAT,
    // exFAT, NTFS, in the kernel or through FUSE); on FUSE, only the mount's driver can say.
    enum class Modes { Kept, None, ByDriver };
    Modes modes = Modes::Kept;
    // Inode numbers are made up at each mount, so the same file may come back under another
    // (FAT, exFAT, FUSE).
    bool madeUpInodes = false;
    // inotify does not hear other clients' writes (network and FUSE file systems, whose other
    // clients the kernel never hears of).
    bool unseenWriters = false;

    // The kind of a statfs type (f_type); one the table does not list is a plain drive.
    static FileSystemKind ofType(long type);
    // The kind of the drive fd is on; a drive fstatfs cannot tell is taken as a plain one.
    static FileSystemKind of(int fd);
    // Whether the drive fd is on holds no modes, asking a FUSE mount's driver (the mount table).
    static bool hasNoModes(int fd);
};

// What else a drive lacks is learnt from its refusal, which the kernel gives for any drive, one
// that no table lists included: the errors that mean "this drive has no such thing", by feature.
enum class DriveFeature {
    // fchmod
    Modes,
    // link(2)
    HardLinks,
    // renameat2 with RENAME_NOREPLACE
    NoReplaceRename,
    // open with O_TMPFILE
    UnnamedFiles,
    // fcntl F_OFD_SETLK
    Locks,
};
bool lacks(DriveFeature feature, int error);

} // namespace shelfmark

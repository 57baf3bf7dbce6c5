#include "CatalogueLock.h"

#include "FileSystemKind.h"
#include "IoResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace shelfmark {
namespace {

// The name of the program a process runs, as its window would call it.
QString programName(const QString &process)
{
    const QString program = QFileInfo(QFile::symLinkTarget(process + QStringLiteral("/exe")))
                                .fileName()
                                .remove(QStringLiteral(" (deleted)"));
    if (program == u"shelfmark")
        return QStringLiteral("ShelfMark");
    if (!program.isEmpty())
        return program;
    // The program file cannot be looked at: the process's own name, cut to 15 bytes.
    QFile comm(process + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll().trimmed());
    return QStringLiteral("a program");
}

// The process that holds an open-file-description lock on file: the kernel does not say (such
// a lock belongs to an open, not to a process), but each process's open files, as /proc shows
// them, list the locks on them. Only the user's own processes can be looked at; -1 when none of
// them holds it.
qint64 lockingProcess(const SystemFile::Identity &file, QString &program)
{
    const QDir proc(QStringLiteral("/proc"));
    const QStringList processes = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &process : processes) {
        bool isNumber = false;
        const qint64 pid = process.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QDir fds(proc.filePath(process + QStringLiteral("/fd")));
        const QStringList entries =
            fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : entries) {
            struct stat info {
            };
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &info) != 0
                || info.st_dev != file.device || info.st_ino != file.inode)
                continue;
            QFile details(proc.filePath(process + QStringLiteral("/fdinfo/") + fd));
            if (!details.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = details.readAll();
            if (!text.contains("OFDLCK") || !text.contains("WRITE"))
                continue;
            program = programName(proc.filePath(process));
            return pid;
        }
    }
    return -1;
}

QString describeHolder(const SystemFile &file)
{
    SystemFile::Identity identity;
    if (file.identity(identity) != 0)
        return QStringLiteral("another program");
    QString program;
    const qint64 pid = lockingProcess(identity, program);
    if (pid < 0)
        return QStringLiteral("another program");
    return QStringLiteral("%1 (process %2)").arg(program).arg(pid);
}

bool isUnsupported(int error) { return lacks(DriveFeature::Locks, error); }

} // namespace

CatalogueLock::Outcome CatalogueLock::take(const SystemFile &file)
{
    m_why.clear();
    if (holds(file))
        return Outcome::Taken;
    SystemFile handle;
    if (const int error = file.duplicate(handle)) {
        m_why = IoResult::reasonFor(error);
        return Outcome::Failed;
    }
    const int error = handle.lockForWriting();
    if (error == 0) {
        m_held = std::move(handle);
        return Outcome::Taken;
    }
    if (error == EAGAIN) {
        m_why = QStringLiteral("It is open for changes in %1").arg(describeHolder(handle));
        return Outcome::HeldElsewhere;
    }
    if (isUnsupported(error)) {
        m_why = QStringLiteral("Its file system does not lock files (%1)")
                    .arg(IoResult::reasonFor(error));
        return Outcome::NotSupported;
    }
    m_why = QStringLiteral("It cannot be locked: %1").arg(IoResult::reasonFor(error));
    return Outcome::Failed;
}

CatalogueLock::Outcome CatalogueLock::take(const QString &path)
{
    SystemFile file;
    if (const int error = file.open(path, SystemFile::Access::ReadWrite)) {
        m_why = IoResult::reasonFor(error);
        return Outcome::Failed;
    }
    return take(file);
}

bool CatalogueLock::holds(const SystemFile::Identity &file) const
{
    SystemFile::Identity held;
    return m_held.isOpen() && m_held.identity(held) == 0 && held == file;
}

bool CatalogueLock::holds(const SystemFile &file) const
{
    SystemFile::Identity identity;
    return file.isOpen() && file.identity(identity) == 0 && holds(identity);
}

void CatalogueLock::release()
{
    m_held.close();
    m_successor.close();
}

int CatalogueLock::lockSuccessor(const SystemFile &successor)
{
    m_successor.close();
    if (const int error = successor.duplicate(m_successor))
        return error;
    const int error = m_successor.lockForWriting();
    // Where nothing could be locked before, the new file goes unlocked too; but a held name is
    // never handed to an unlocked file.
    if (error != 0 && (isHeld() || !isUnsupported(error))) {
        m_successor.close();
        return error;
    }
    return 0;
}

void CatalogueLock::adoptSuccessor()
{
    if (!m_successor.isOpen())
        return;
    // Locked first, released second: the name is never without a lock.
    m_held = std::move(m_successor);
}

void CatalogueLock::dropSuccessor() { m_successor.close(); }

QString CatalogueLock::heldBy(const QString &path)
{
    SystemFile file;
    if (file.open(path, SystemFile::Access::ReadOnly) != 0)
        return QString();
    return holderOf(file);
}

QString CatalogueLock::holderOf(const SystemFile &file)
{
    bool held = false;
    if (file.lockedElsewhere(held) != 0 || !held)
        return QString();
    return describeHolder(file);
}

} // namespace shelfmark

#include "ReplacementFile.h"

#include "FileSystemKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

namespace shelfmark {

ReplacementFile::ReplacementFile(const QString &target) : m_final(SystemFile::finalPath(target)) {}

bool ReplacementFile::removeLeftover(const QString &path)
{
    SystemFile there;
    if (there.openNoFollow(path) != 0)
        return false;
    bool inUse = false;
    SystemFile::Identity identity;
    if (there.lockedElsewhere(inUse) != 0 || inUse || there.identity(identity) != 0)
        return false;
    there.close();
    return SystemFile::remove(path, &identity) == 0 && !SystemFile::exists(path);
}

int ReplacementFile::create(const QString &preferredTempPath, Leftover leftover)
{
    abandon();
    m_leftover = leftover;
    m_temp = preferredTempPath;
    int error = m_file.createNew(m_temp);
    if (error == EEXIST && leftover == Leftover::Remove && removeLeftover(m_temp))
        error = m_file.createNew(m_temp);
    // Whatever else has the name is not ours to replace or remove.
    if (error == EEXIST)
        error = m_file.createUnique(m_temp);
    if (const int taken = takeCreated(error))
        return taken;
    m_pending = true;
    return 0;
}

int ReplacementFile::takeCreated(int error)
{
    if (error == 0)
        error = m_file.identity(m_identity);
    if (error) {
        m_file.close();
        return error;
    }
    // In use while it is written, so that another window's delete does not take it for a
    // leftover. Where the file system keeps no locks it cannot be told; nothing is lost then
    // but that it may be removed as one.
    m_file.markInUse();
    m_size = 0;
    return 0;
}

int ReplacementFile::createUnnamed(const QString &tempPath)
{
    abandon();
    const int error = m_file.createUnnamedFor(
        QDir(QFileInfo(m_final).absolutePath()).filePath(QFileInfo(tempPath).fileName()));
    if (const int taken = takeCreated(error))
        return taken;
    m_temp = tempPath;
    m_unnamed = true;
    return 0;
}

int ReplacementFile::createUnnamedOrNamed(const QString &tempPath, Leftover leftover)
{
    const int error = createUnnamed(tempPath);
    m_leftover = leftover;
    if (lacks(DriveFeature::UnnamedFiles, error))
        return create(tempPath, leftover);
    return error;
}

int ReplacementFile::write(const char *data, qint64 size)
{
    qint64 written = 0;
    const int error = m_file.writeAt(m_size, data, size, &written);
    m_size += written;
    return error;
}

int ReplacementFile::commit(int mode, bool replace)
{
    if (const int error = prepare(mode))
        return error;
    return place(replace);
}

int ReplacementFile::prepare(int mode)
{
    // The temporary file stays for abandon() (or the destructor), which can say whether its
    // removal failed.
    if (mode >= 0) {
        if (const int error = m_file.setPermissions(mode)) {
            m_failedStep = Step::Permissions;
            return error;
        }
    }
    if (const int error = m_file.sync()) {
        m_failedStep = Step::Sync;
        return error;
    }
    return 0;
}

int ReplacementFile::place(bool replace)
{
    const auto fail = [this](Step step, int error) {
        m_failedStep = step;
        if (m_lock)
            m_lock->dropSuccessor();
        return error;
    };
    // Locked before it has the name, so that a window opening the name at once finds it held.
    if (m_lock) {
        if (const int error = m_lock->lockSuccessor(m_file))
            return fail(Step::Lock, error);
    }
    const auto placed = [this] {
        if (m_lock)
            m_lock->adoptSuccessor();
        m_file.close();
        if (const int error = SystemFile::syncFolderOf(m_final)) {
            m_failedStep = Step::SyncFolder;
            return error;
        }
        return 0;
    };
    if (m_unnamed) {
        // Without replace, the name is the final one at once, and an existing file stays. The
        // temporary name may be taken (a user's own BOOK.TMP): another beside it is, then.
        int linked = m_file.linkAs(replace ? m_temp : m_final);
        if (replace && linked == EEXIST && m_leftover == Leftover::Remove && removeLeftover(m_temp))
            linked = m_file.linkAs(m_temp);
        for (int attempt = 0; replace && linked == EEXIST && attempt < 100; ++attempt) {
            const QString other =
                m_temp + u'.' + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36);
            linked = m_file.linkAs(other);
            if (linked == 0)
                m_temp = other;
        }
        if (const int error = linked)
            return fail(Step::Rename, error);
        m_unnamed = false;
        if (!replace)
            return placed();
        m_pending = true;
    }
    // Another program may have put something else under the temporary name since; renaming
    // that over the target would put its file, or its link, in the catalogue's place. The
    // file stays open until it has its new name, so that its inode cannot be reused meanwhile
    // for what was put there, which would then pass for it.
    const int renamed = replace ? SystemFile::rename(m_temp, m_final, &m_identity)
                                : SystemFile::renameNoReplace(m_temp, m_final, &m_identity);
    if (renamed)
        return fail(Step::Rename, renamed);
    m_pending = false;
    return placed();
}

int ReplacementFile::abandon()
{
    int error = 0;
    if (m_pending)
        error = SystemFile::remove(m_temp, &m_identity);
    m_file.close();
    m_pending = false;
    m_unnamed = false;
    return error;
}

QString ReplacementFile::temporaryBeside(const QString &target, const QString &stem)
{
    const QFileInfo final(SystemFile::finalPath(target));
    return final.dir().filePath((stem.isEmpty() ? final.completeBaseName() : stem)
                                + QStringLiteral(".TMP"));
}

QString ReplacementFile::namedTemporaryFor(const QString &target)
{
    const QFileInfo info(target);
    return QStringLiteral("%1/.%2.shelfmark-export-%3.tmp")
        .arg(info.path(), info.fileName())
        .arg(QCoreApplication::applicationPid());
}

void ReplacementFile::removeStaleTemporaries(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = QStringLiteral(".%1.shelfmark-export-").arg(info.fileName());
    const QStringList found = QDir(info.path())
                                  .entryList({prefix + QStringLiteral("*.tmp")},
                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : found) {
        bool number = false;
        const qint64 pid = name.mid(prefix.size()).chopped(4).toLongLong(&number);
        if (!number || pid <= 0)
            continue;
        // This process has not made one yet: one with its number is an earlier holder's. A
        // process that is there under another user (EPERM) may still be writing its own.
        const QString path = QDir(info.path()).filePath(name);
        const bool own = pid == QCoreApplication::applicationPid();
        if (own || SystemFile::probeProcess(pid, path) == ESRCH)
            SystemFile::remove(path);
    }
}

} // namespace shelfmark

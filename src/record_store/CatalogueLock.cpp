#include "CatalogueLock.h"

#include "SystemFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace shelfmark {
namespace {

// Long enough for a window that is closing to let go, short enough not to be noticed.
constexpr int kWaitMs = 200;

QString describeHolder(qint64 pid, const QString &host, const QString &application)
{
    const QString program = application.isEmpty() ? QStringLiteral("ShelfMark") : application;
    if (host.isEmpty())
        return QStringLiteral("%1 (process %2)").arg(program).arg(pid);
    return QStringLiteral("%1 (process %2 on %3)").arg(program).arg(pid).arg(host);
}

} // namespace

QString CatalogueLock::lockPathFor(const QString &catalogue)
{
    // Beside the file a link leads to, so two names of one catalogue share one lock; hidden,
    // as it is the program's business, not the user's.
    const QFileInfo file(SystemFile::finalPath(catalogue));
    return file.dir().filePath(QStringLiteral(".%1.lock").arg(file.fileName()));
}

CatalogueLock::CatalogueLock(const QString &catalogue) : m_lock(lockPathFor(catalogue))
{
    // Held for a whole session: never stale by age, only when its holder is gone.
    m_lock.setStaleLockTime(0);
}

CatalogueLock::Outcome CatalogueLock::take()
{
    m_why.clear();
    if (m_lock.isLocked() || m_lock.tryLock(kWaitMs))
        return Outcome::Taken;
    const QString lockName = QFileInfo(m_lock.fileName()).fileName();
    switch (m_lock.error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host;
        QString application;
        if (m_lock.getLockInfo(&pid, &host, &application))
            m_why = QStringLiteral("It is open for changes in %1")
                        .arg(describeHolder(pid, host, application));
        else
            m_why = QStringLiteral("It is open for changes in another program (%1 is held)")
                        .arg(lockName);
        return Outcome::HeldElsewhere;
    }
    case QLockFile::PermissionError:
        m_why = QStringLiteral("Its folder does not allow the lock file %1").arg(lockName);
        return Outcome::Unavailable;
    case QLockFile::NoError:
    case QLockFile::UnknownError: break;
    }
    m_why = QStringLiteral("The lock file %1 cannot be made").arg(lockName);
    return Outcome::Unavailable;
}

QString CatalogueLock::heldBy(const QString &catalogue)
{
    QLockFile lock(lockPathFor(catalogue));
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return QString();
    // Another machine's process cannot be asked after; count it as running.
    const bool here = host.isEmpty() || host == QSysInfo::machineHostName();
    const bool running =
        !here || pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    return running ? describeHolder(pid, host, application) : QString();
}

} // namespace shelfmark

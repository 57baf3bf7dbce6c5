/*
 * Finds the folder that stands for drive A:. findDriveAFolder() gathers the environment variable,
 * the user's name and the ready volumes, and chooseDriveAFolder() decides from those values alone,
 * without looking at the system or checking that the folder exists.
 */
#include "DriveA.h"

#include <QStorageInfo>

#include <pwd.h>
#include <unistd.h>

namespace shelfmark {

QString chooseDriveAFolder(const QString &named, const QStringList &mountPoints,
                           const QString &user)
{
    if (!named.isEmpty())
        return named;
    QStringList removable;
    if (!user.isEmpty()) {
        // The closing slash keeps one user's name from matching a longer one that starts the same.
        const QStringList parents = {QStringLiteral("/media/%1/").arg(user),
                                     QStringLiteral("/run/media/%1/").arg(user)};
        for (const QString &mount : mountPoints) {
            for (const QString &parent : parents) {
                // A volume directly below the user's folder, not something mounted deeper.
                if (mount.startsWith(parent) && mount.size() > parent.size()
                    && !mount.mid(parent.size()).contains(u'/'))
                    removable.append(mount);
            }
        }
    }
    // With two sticks mounted neither is preferred, and the fixed folder is used.
    if (removable.size() == 1)
        return removable.first();
    return QStringLiteral("/media/floppy");
}

QString findDriveAFolder()
{
    QString user;
    if (const passwd *entry = ::getpwuid(::getuid()))
        user = QString::fromLocal8Bit(entry->pw_name);
    QStringList mountPoints;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            mountPoints.append(volume.rootPath());
    }
    return chooseDriveAFolder(qEnvironmentVariable("SHELFMARK_DRIVE_A"), mountPoints, user);
}

} // namespace shelfmark

#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace shelfmark::test {

// A FUSE view of a folder (bindfs, a FUSE file system as sshfs is one), mounted while it lives.
class FuseView
{
public:
    FuseView(const QString &folder, const QString &view) : m_view(view)
    {
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) {
            m_error = QStringLiteral("bindfs is not installed");
            return;
        }
        QProcess mount;
        mount.start(bindfs, {folder, view});
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit
            || mount.exitCode() != 0) {
            m_error = QStringLiteral("bindfs could not mount a FUSE file system here: ")
                      + QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
            return;
        }
        m_mounted = true;
    }
    ~FuseView()
    {
        // fusermount is FUSE 2's, fusermount3 FUSE 3's; root may also just unmount.
        if (m_mounted
            && QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_view}) != 0
            && QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), m_view})
                   != 0)
            QProcess::execute(QStringLiteral("umount"), {m_view});
    }
    FuseView(const FuseView &) = delete;
    FuseView &operator=(const FuseView &) = delete;

    const QString &error() const { return m_error; }

private:
    QString m_view;
    QString m_error;
    bool m_mounted = false;
};

} // namespace shelfmark::test

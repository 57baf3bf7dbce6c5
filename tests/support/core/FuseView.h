#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace shelfmark::test {

// A BOOK.DAT holding bytes in a folder of its own, and a FUSE view of that folder (bindfs, a
// FUSE file system as sshfs is one), mounted while this lives. A change made in folder() is one
// made beside the FUSE file system, as by another client of a network one.
class FuseView
{
public:
    explicit FuseView(const QByteArray &bytes)
    {
        const QDir top(m_dir.path());
        if (!top.mkdir(QStringLiteral("folder")) || !top.mkdir(QStringLiteral("view"))) {
            m_error = QStringLiteral("cannot make the folders");
            return;
        }
        QFile file(top.filePath(QStringLiteral("folder/BOOK.DAT")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            m_error = QStringLiteral("cannot write the catalogue");
            return;
        }
        file.close();
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) {
            m_error = QStringLiteral("bindfs is not installed");
            return;
        }
        QProcess mount;
        mount.start(bindfs, {folder(), view()});
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit
            || mount.exitCode() != 0) {
            m_error = QStringLiteral("bindfs could not mount a FUSE file system here: ")
                      + QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
            return;
        }
        m_mounted = true;
        if (!QTest::qWaitFor([this] { return QFile::exists(catalogue()); }))
            m_error = QStringLiteral("the FUSE view never showed the catalogue");
    }
    ~FuseView()
    {
        // fusermount is FUSE 2's, fusermount3 FUSE 3's; root may also just unmount.
        if (m_mounted
            && QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), view()}) != 0
            && QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), view()})
                   != 0)
            QProcess::execute(QStringLiteral("umount"), {view()});
    }
    FuseView(const FuseView &) = delete;
    FuseView &operator=(const FuseView &) = delete;

    // Empty once mounted; else why the test cannot run here.
    const QString &error() const { return m_error; }
    // The folder itself, and the catalogue as the FUSE file system shows it.
    QString folder() const { return m_dir.filePath(QStringLiteral("folder")); }
    QString catalogue() const { return m_dir.filePath(QStringLiteral("view/BOOK.DAT")); }

private:
    QString view() const { return m_dir.filePath(QStringLiteral("view")); }

    QTemporaryDir m_dir;
    QString m_error;
    bool m_mounted = false;
};

} // namespace shelfmark::test

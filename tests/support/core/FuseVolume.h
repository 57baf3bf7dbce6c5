#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <sys/vfs.h>

namespace shelfmark::test {

// A small drive of a file system that has no Unix modes (FAT, exFAT, NTFS: a USB stick as
// people have them), made in an image file and mounted through its FUSE driver while this
// lives. Its drivers are user programs, so the test needs no kernel module and no real device.
class FuseVolume
{
public:
    enum class Kind { Vfat, Exfat, Ntfs };

    explicit FuseVolume(Kind kind) : m_kind(kind)
    {
        if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("drive"))) {
            m_error = QStringLiteral("cannot make the folders");
            return;
        }
        const QString image = m_dir.filePath(QStringLiteral("drive.img"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(16) << 20)) {
            m_error = QStringLiteral("cannot make the image file");
            return;
        }
        file.close();
        if (!format(image) || !mount(image))
            return;
        m_mounted = true;
        if (!QTest::qWaitFor([this] { return isFuse(folder()); }, 10000))
            m_error = name() + QStringLiteral(" never showed as mounted");
    }
    ~FuseVolume()
    {
        // fusermount is FUSE 2's, fusermount3 FUSE 3's; root may also just unmount. The window
        // on the drive is gone by now, so nothing holds it busy.
        if (m_mounted && run(QStringLiteral("fusermount"), {QStringLiteral("-u"), folder()}) != 0
            && run(QStringLiteral("fusermount3"), {QStringLiteral("-u"), folder()}) != 0)
            run(QStringLiteral("umount"), {folder()});
        if (!m_loop.isEmpty())
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop});
    }
    FuseVolume(const FuseVolume &) = delete;
    FuseVolume &operator=(const FuseVolume &) = delete;

    // Empty once mounted; else why the test cannot run here.
    const QString &error() const { return m_error; }
    Kind kind() const { return m_kind; }
    QString name() const { return name(m_kind); }
    static QString name(Kind kind)
    {
        switch (kind) {
        case Kind::Vfat: return QStringLiteral("vfat");
        case Kind::Exfat: return QStringLiteral("exfat");
        case Kind::Ntfs: return QStringLiteral("ntfs");
        }
        return QString();
    }
    // The top folder of the drive.
    QString folder() const { return m_dir.filePath(QStringLiteral("drive")); }
    QString filePath(const QString &name) const { return QDir(folder()).filePath(name); }

    static bool isFuse(const QString &path)
    {
        constexpr unsigned long fuseSuperMagic = 0x65735546UL;
        struct statfs info {
        };
        return ::statfs(QFile::encodeName(path).constData(), &info) == 0
               && static_cast<unsigned long>(info.f_type) == fuseSuperMagic;
    }

private:
    bool format(const QString &image)
    {
        switch (m_kind) {
        case Kind::Vfat: return run(QStringLiteral("mkfs.vfat"), {image}) == 0;
        case Kind::Exfat: return run(QStringLiteral("mkfs.exfat"), {image}) == 0;
        case Kind::Ntfs:
            // -F: an image file, not a block device; -q: the quick format, no zeroing.
            return run(QStringLiteral("mkntfs"),
                       {QStringLiteral("-F"), QStringLiteral("-q"), image})
                   == 0;
        }
        return false;
    }

    bool mount(const QString &image)
    {
        switch (m_kind) {
        case Kind::Vfat:
            // fusefat mounts read-only unless told otherwise.
            return run(QStringLiteral("fusefat"),
                       {QStringLiteral("-o"), QStringLiteral("rw+"), image, folder()})
                   == 0;
        case Kind::Ntfs: return run(QStringLiteral("ntfs-3g"), {image, folder()}) == 0;
        case Kind::Exfat: {
            // Run by a user, the driver takes the image; run by root it wants a block device,
            // which a loop device over the image is.
            if (run(QStringLiteral("mount.exfat-fuse"), {image, folder()}) == 0)
                return true;
            const QString direct = m_error;
            QString device;
            if (run(QStringLiteral("losetup"),
                    {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device)
                != 0) {
                m_error = direct + QStringLiteral("; ") + m_error;
                return false;
            }
            m_loop = device.trimmed();
            m_error.clear();
            return run(QStringLiteral("mount.exfat-fuse"), {m_loop, folder()}) == 0;
        }
        }
        return false;
    }

    // Runs program to its end: 0, or else its exit code (-1 when it did not run) with m_error
    // saying why. Its output goes to a file of its own, since a driver that goes on in the
    // background keeps it open. out, when given, receives what it wrote on its standard output.
    int run(const QString &program, const QStringList &arguments, QString *out = nullptr)
    {
        // The formatters and losetup live in the system folders, which a user's PATH may lack;
        // whatever PATH says, a drive that could be mounted must be unmounted again.
        QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(
                program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                          QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
        if (found.isEmpty()) {
            m_error = program + QStringLiteral(" is not installed");
            return -1;
        }
        const QString log = m_dir.filePath(QStringLiteral("run-%1.log").arg(++m_runs));
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(log);
        process.setStandardErrorFile(log + QStringLiteral(".err"));
        process.start(found, arguments);
        const bool ended = process.waitForFinished(60000);
        QFile output(log);
        if (out && output.open(QIODevice::ReadOnly))
            *out = QString::fromLocal8Bit(output.readAll());
        if (ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return 0;
        QFile errors(log + QStringLiteral(".err"));
        const QString said = errors.open(QIODevice::ReadOnly)
                                 ? QString::fromLocal8Bit(errors.readAll()).trimmed()
                                 : QString();
        m_error = program + QStringLiteral(" failed")
                  + (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
        return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    Kind m_kind;
    QTemporaryDir m_dir;
    QString m_error;
    QString m_loop;
    int m_runs = 0;
    bool m_mounted = false;
};

} // namespace shelfmark::test

// Leaves a test whose drive could not be made here, saying why. In CI that is a failure, never
// a quiet skip: the drivers are among the packages set up there.
#define SHELFMARK_NEED_VOLUME(volume)                                                              \
    do {                                                                                           \
        if (!(volume).error().isEmpty()) {                                                         \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL(qPrintable((volume).name() + QStringLiteral(": ") + (volume).error()));      \
            QSKIP(qPrintable(QStringLiteral("SKIPPED: no %1 drive here: %2")                       \
                                 .arg((volume).name(), (volume).error())));                        \
        }                                                                                          \
    } while (false)

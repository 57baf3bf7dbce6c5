// Every sync a writing command makes, seen where the kernel sees it: the command runs as a
// process of its own under strace, and its system calls on the catalogue's and drive A:'s
// files and folders are read back in order. Each file's bytes must be synced after its last
// write and before the step that relies on them (the catalogue's write, the rename that puts a
// new file in place, the journal's removal), and each new name's folder synced after it.
#include "CatalogueFixture.h"
#include "Operations.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

enum class Kind { Write, Sync, SyncFolder, Rename, Unlink };

// One system call that succeeded: the file or folder it worked on (a descriptor's path as
// strace -yy gives it, or the first name it was given), and a rename's or link's new name.
struct Call {
    Kind kind;
    QString file;
    QString to;
};

QString describe(const Call &call)
{
    static const char *const names[] = {"write", "sync", "sync folder", "rename", "unlink"};
    QString text = QString::fromLatin1(names[int(call.kind)]) + u' ' + call.file;
    if (!call.to.isEmpty())
        text += QStringLiteral(" -> ") + call.to;
    return text;
}

// The calls of an strace -f -yy log that touched files under one of folders.
QList<Call> readLog(const QString &log, const QStringList &folders)
{
    static const QRegularExpression line(
        QStringLiteral("^\\d+\\s+(\\w+)\\((.*)\\)\\s+=\\s+(-?\\d+)(?:\\s.*)?$"));
    static const QRegularExpression descriptor(QStringLiteral("^\\d+<([^>]*)>"));
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    const auto inFolders = [&folders](const QString &path) {
        for (const QString &folder : folders) {
            if (path == folder || path.startsWith(folder + u'/'))
                return true;
        }
        return false;
    };
    QList<Call> calls;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(raw));
        if (!match.hasMatch() || match.captured(3).toLongLong() < 0)
            continue;
        const QString name = match.captured(1);
        const QString arguments = match.captured(2);
        QStringList names;
        for (auto it = quoted.globalMatch(arguments); it.hasNext();)
            names.append(it.next().captured(1));
        const QString fd = descriptor.match(arguments).captured(1);
        Call call{Kind::Write, fd, QString()};
        if (name == u"pwrite64" || name == u"write" || name == u"ftruncate")
            call.kind = Kind::Write;
        else if (name == u"fdatasync" || name == u"fsync")
            call.kind = folders.contains(fd) ? Kind::SyncFolder : Kind::Sync;
        else if (name.startsWith(u"rename") || name.startsWith(u"link")) {
            if (names.size() < 2)
                continue;
            call = {Kind::Rename, names.at(0), names.at(1)};
        } else if (name.startsWith(u"unlink")) {
            if (names.isEmpty())
                continue;
            call = {Kind::Unlink, names.at(0), QString()};
        } else {
            continue;
        }
        if (inFolders(call.file) || inFolders(call.to))
            calls.append(call);
    }
    return calls;
}

// Whether calls hold steps in this order (others between them allowed); a sync must also
// follow every write to its file made before the next step. Empty when so, else what is wrong.
QString checkOrder(const QList<Call> &calls, const QList<Call> &steps)
{
    qsizetype at = 0;
    for (qsizetype step = 0; step < steps.size(); ++step) {
        const Call &want = steps.at(step);
        while (at < calls.size()
               && !(calls.at(at).kind == want.kind && calls.at(at).file == want.file
                    && (want.to.isEmpty() || calls.at(at).to == want.to)))
            ++at;
        if (at == calls.size())
            return QStringLiteral("no %1 after step %2").arg(describe(want)).arg(step);
        ++at;
        if (want.kind != Kind::Sync || step + 1 == steps.size())
            continue;
        const Call &next = steps.at(step + 1);
        for (qsizetype later = at; later < calls.size(); ++later) {
            const Call &call = calls.at(later);
            if (call.kind == next.kind && call.file == next.file)
                break;
            if (call.kind == Kind::Write && call.file == want.file)
                return QStringLiteral("%1 written again after its sync").arg(want.file);
        }
    }
    return QString();
}

// The file a replacement wrote its bytes to: the last written before the rename to target.
QString temporaryFor(const QList<Call> &calls, const QString &target)
{
    QString written;
    for (const Call &call : calls) {
        if (call.kind == Kind::Rename && call.to == target)
            return written;
        if (call.kind == Kind::Write && call.file != target)
            written = call.file;
    }
    return QString();
}

enum class Run { Add, Update, Delete, Backup, Restore, Import };

} // namespace

class TestRealSyncs : public QObject
{
    Q_OBJECT

private slots:
    void syncsLandWhereTheyShould_data();
    void syncsLandWhereTheyShould();
};

void TestRealSyncs::syncsLandWhereTheyShould_data()
{
    QTest::addColumn<Run>("command");
    QTest::newRow("add") << Run::Add;
    QTest::newRow("update") << Run::Update;
    QTest::newRow("delete") << Run::Delete;
    QTest::newRow("backup") << Run::Backup;
    QTest::newRow("restore") << Run::Restore;
    QTest::newRow("--from-csv --force") << Run::Import;
}

void TestRealSyncs::syncsLandWhereTheyShould()
{
    QFETCH(Run, command);
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("strace is not installed");
        QSKIP("SKIPPED: strace is not installed");
    }
    QTemporaryDir here;
    QTemporaryDir driveA;
    // strace -yy gives paths with links resolved.
    const QString folder = QDir(here.path()).canonicalPath();
    const QString drive = QDir(driveA.path()).canonicalPath();
    const QString catalogue = QDir(folder).filePath(QStringLiteral("BOOK.DAT"));
    const QString backup = QDir(drive).filePath(QStringLiteral("book.dat"));
    writeStartingFiles(catalogue, backup);
    const QString log = QDir(here.path()).filePath(QStringLiteral("strace.log"));

    QStringList arguments = {QStringLiteral("-f"),
                             QStringLiteral("-yy"),
                             QStringLiteral("-qq"),
                             QStringLiteral("-e"),
                             QStringLiteral("trace=pwrite64,write,ftruncate,fdatasync,fsync,"
                                            "rename,renameat,renameat2,link,linkat,unlink,"
                                            "unlinkat"),
                             QStringLiteral("-o"),
                             log};
    if (command == Run::Import) {
        const QString csv = QDir(drive).filePath(QStringLiteral("books.csv"));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Title,Author\r\nImported,Somebody\r\n");
        file.close();
        arguments << QStringLiteral(SHELFMARK_EXPORT) << QStringLiteral("--from-csv") << csv
                  << catalogue << QStringLiteral("--force") << QStringLiteral("--ignore-unknown");
    } else {
        const QStringList names = {"add", "update", "delete", "backup", "restore"};
        arguments << QStringLiteral(KILL_DRIVER) << names.at(int(command)) << folder << drive
                  << QStringLiteral("0");
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The leak checker of a sanitized build cannot run under ptrace; the leaks are the other
    // tests' to find.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (sanitizer.isEmpty() ? QString() : sanitizer + u':')
                           + QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(strace, arguments);
    QVERIFY(process.waitForFinished(120000));
    if (process.exitCode() != 0 && QFile(log).size() == 0)
        QSKIP("SKIPPED: strace cannot trace here (ptrace refused)");
    QCOMPARE(process.exitCode(), 0);
    const QList<Call> calls = readLog(log, {folder, drive});

    const QString journal = QDir(folder).filePath(QStringLiteral(".BOOK.DAT.journal"));
    QList<Call> steps;
    switch (command) {
    case Run::Add:
    case Run::Update:
        // The journal whole and named on the disk before the catalogue is touched; the
        // catalogue's bytes on the disk before the journal goes.
        steps = {{Kind::Write, journal, {}},     {Kind::Sync, journal, {}},
                 {Kind::SyncFolder, folder, {}}, {Kind::Write, catalogue, {}},
                 {Kind::Sync, catalogue, {}},    {Kind::Unlink, journal, {}}};
        break;
    case Run::Delete:
    case Run::Restore:
    case Run::Import:
    case Run::Backup: {
        // The new file written and synced, renamed over its target, and that folder synced.
        const bool toDrive = command == Run::Backup;
        const QString target = toDrive ? backup : catalogue;
        const QString temporary = temporaryFor(calls, target);
        QVERIFY2(!temporary.isEmpty(), qPrintable(QStringLiteral("no replacement of ") + target));
        steps = {{Kind::Write, temporary, {}},
                 {Kind::Sync, temporary, {}},
                 {Kind::Rename, {}, target},
                 {Kind::SyncFolder, toDrive ? drive : folder, {}}};
        break;
    }
    }
    // A rename step names only where the file goes.
    for (Call &step : steps) {
        if (step.kind == Kind::Rename) {
            const auto found = std::find_if(calls.cbegin(), calls.cend(), [&](const Call &call) {
                return call.kind == Kind::Rename && call.to == step.to;
            });
            if (found != calls.cend())
                step.file = found->file;
        }
    }
    QStringList seen;
    for (const Call &call : calls)
        seen.append(describe(call));
    const QString wrong = checkOrder(calls, steps);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong + QStringLiteral("\n") + seen.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestRealSyncs)
#include "tst_real_syncs.moc"

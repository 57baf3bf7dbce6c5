// A power cut at any moment of a writing command: the command's own file system calls, as the
// store makes them, replayed into every state a power cut may leave between two of them. Data
// written but not synced may be lost, kept, or (one write) torn at a 512-byte sector, with
// zeros where a longer file lost its new bytes; changes of names since the folder's last sync
// may be lost, the latest first. In every state the folder is opened as the program opens it
// at its start, and BOOK.DAT (and drive A:'s book.dat) must then be, byte for byte, as before
// the command or as after it; once the command was reported done, only as after.
#include "CatalogueFixture.h"
#include "FileSteps.h"
#include "Operations.h"

#include "Catalogue.h"
#include "CatalogueTool.h"
#include "SystemFile.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

constexpr qint64 kSector = 512;
// The most states tried at one point between two calls; beyond it, an even sample of them.
constexpr int kMostStatesAtAPoint = 64;

// The files of the watched folders as a power cut left them: path to bytes.
using DiskState = QMap<QString, QByteArray>;

// What the calls did, as the disk may or may not hold it yet.
class DiskModel
{
public:
    // Every regular file in folders, taken as durable: the test syncs them first.
    explicit DiskModel(const QStringList &folders)
    {
        for (const QString &folder : folders) {
            Folder &model = m_folders[folder];
            const QDir dir(folder);
            for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                const QString path = dir.filePath(name);
                struct stat info {
                };
                if (::stat(QFile::encodeName(path).constData(), &info) != 0)
                    continue;
                File &file = m_files[info.st_ino];
                file.durable = file.current = fileContents(path);
                model.durable[name] = model.current[name] = info.st_ino;
            }
        }
    }

    void apply(const FileEvent &event)
    {
        switch (event.op) {
        case FileOp::Create:
            if (!m_files.contains(event.file))
                m_files.insert(event.file, File());
            if (!event.path.isEmpty())
                nameOp({NameOp::Link, QString(), event.path, event.file});
            break;
        case FileOp::Write: {
            File &file = m_files[event.file];
            file.pending.append({event.offset, event.data, false});
            applyTo(file.current, file.pending.last());
            break;
        }
        case FileOp::Truncate: {
            File &file = m_files[event.file];
            file.pending.append({event.offset, QByteArray(), true});
            applyTo(file.current, file.pending.last());
            break;
        }
        case FileOp::Sync: {
            File &file = m_files[event.file];
            file.durable = file.current;
            file.pending.clear();
            break;
        }
        case FileOp::Rename:
            if (event.path.isEmpty())
                nameOp({NameOp::Link, QString(), event.to, event.file});
            else
                nameOp({NameOp::Move, event.path, event.to, 0});
            break;
        case FileOp::Remove: nameOp({NameOp::Unlink, event.path, QString(), 0}); break;
        case FileOp::SyncFolder: {
            auto found = m_folders.find(QDir::cleanPath(event.path));
            if (found != m_folders.end()) {
                found->durable = found->current;
                found->pending.clear();
            }
            break;
        }
        default: break;
        }
    }

    // Every state a power cut now may leave (at most kMostStatesAtAPoint of them, evenly taken);
    // tried receives how many there were in all.
    QList<DiskState> crashStates(int &all) const
    {
        // Names: each folder keeps a prefix of its changes since its last sync.
        QList<QMap<QString, QMap<QString, ino_t>>> namings{{}};
        for (auto folder = m_folders.cbegin(); folder != m_folders.cend(); ++folder) {
            QList<QMap<QString, QMap<QString, ino_t>>> next;
            for (qsizetype kept = 0; kept <= folder->pending.size(); ++kept) {
                QMap<QString, ino_t> names = folder->durable;
                for (qsizetype i = 0; i < kept; ++i)
                    rename(names, folder.key(), folder->pending.at(i));
                for (auto naming : namings) {
                    naming[folder.key()] = names;
                    next.append(naming);
                }
            }
            namings = next;
        }
        // Contents: each file with unsynced writes, in each of its possible states.
        QList<QMap<ino_t, QByteArray>> contents{{}};
        for (auto file = m_files.cbegin(); file != m_files.cend(); ++file) {
            if (file->pending.isEmpty())
                continue;
            QList<QMap<ino_t, QByteArray>> next;
            for (const QByteArray &bytes : variants(*file)) {
                for (auto content : contents) {
                    content[file.key()] = bytes;
                    next.append(content);
                }
            }
            contents = next;
        }
        all = int(namings.size() * contents.size());
        const int step = std::max(1, (all + kMostStatesAtAPoint - 1) / kMostStatesAtAPoint);
        QList<DiskState> states;
        for (int n = 0; n < all; n += step) {
            const auto &naming = namings.at(n / contents.size());
            const auto &content = contents.at(n % contents.size());
            DiskState state;
            for (auto folder = naming.cbegin(); folder != naming.cend(); ++folder) {
                for (auto name = folder->cbegin(); name != folder->cend(); ++name) {
                    const ino_t inode = name.value();
                    state[QDir(folder.key()).filePath(name.key())] =
                        content.contains(inode) ? content.value(inode)
                                                : m_files.value(inode).durable;
                }
            }
            states.append(state);
        }
        return states;
    }

private:
    struct Write {
        qint64 offset;
        QByteArray data;
        bool truncate;
    };
    struct File {
        QByteArray durable;
        QByteArray current;
        QList<Write> pending;
    };
    struct NameOp {
        enum Kind { Link, Move, Unlink } kind;
        QString from;
        QString to;
        ino_t file;
    };
    struct Folder {
        QMap<QString, ino_t> durable;
        QMap<QString, ino_t> current;
        QList<NameOp> pending;
    };

    static void applyTo(QByteArray &bytes, const Write &write)
    {
        if (write.truncate) {
            bytes.resize(write.offset, '\0');
            return;
        }
        if (bytes.size() < write.offset + write.data.size())
            bytes.resize(write.offset + write.data.size(), '\0');
        bytes.replace(write.offset, write.data.size(), write.data);
    }

    // The file as a power cut may leave it: any of its unsynced writes kept or lost (in their
    // order where there are many), one of them torn at a sector boundary with the part on
    // either side kept, and with a longer length kept though its bytes were lost (zeros).
    static QList<QByteArray> variants(const File &file)
    {
        QList<QByteArray> found;
        const auto add = [&found](const QByteArray &bytes) {
            if (!found.contains(bytes))
                found.append(bytes);
        };
        const qsizetype writes = file.pending.size();
        const bool subsets = writes <= 6;
        const qsizetype choices = subsets ? (qsizetype(1) << writes) : writes + 1;
        for (qsizetype choice = 0; choice < choices; ++choice) {
            QByteArray bytes = file.durable;
            for (qsizetype i = 0; i < writes; ++i) {
                const bool kept = subsets ? (choice >> i) & 1 : i < choice;
                if (kept)
                    applyTo(bytes, file.pending.at(i));
            }
            add(bytes);
            // The length reached the disk, the bytes did not.
            if (bytes.size() < file.current.size())
                add(bytes + QByteArray(file.current.size() - bytes.size(), '\0'));
        }
        for (qsizetype torn = 0; torn < writes; ++torn) {
            const Write &write = file.pending.at(torn);
            if (write.truncate)
                continue;
            QByteArray before = file.durable;
            for (qsizetype i = 0; i < torn; ++i)
                applyTo(before, file.pending.at(i));
            const qint64 end = write.offset + write.data.size();
            for (qint64 cut = (write.offset / kSector + 1) * kSector; cut < end; cut += kSector) {
                const qint64 head = cut - write.offset;
                // The sectors before the cut reached the disk; the length too, or not.
                QByteArray first = before;
                applyTo(first, {write.offset, write.data.first(head), false});
                add(first);
                if (first.size() < end)
                    add(first + QByteArray(end - first.size(), '\0'));
                // The sectors after the cut reached the disk, before them old bytes or zeros.
                QByteArray second = before;
                if (second.size() < end)
                    second.resize(end, '\0');
                second.replace(cut, end - cut, write.data.sliced(head));
                add(second);
            }
        }
        return found;
    }

    void nameOp(const NameOp &op)
    {
        const QString path = op.kind == NameOp::Link ? op.to : op.from;
        auto folder = m_folders.find(QFileInfo(path).path());
        if (folder == m_folders.end())
            return;
        rename(folder->current, folder.key(), op);
        folder->pending.append(op);
    }

    static void rename(QMap<QString, ino_t> &names, const QString &, const NameOp &op)
    {
        switch (op.kind) {
        case NameOp::Link: names[QFileInfo(op.to).fileName()] = op.file; break;
        case NameOp::Move: {
            const QString from = QFileInfo(op.from).fileName();
            if (names.contains(from))
                names[QFileInfo(op.to).fileName()] = names.take(from);
            break;
        }
        case NameOp::Unlink: names.remove(QFileInfo(op.from).fileName()); break;
        }
    }

    QMap<ino_t, File> m_files;
    QMap<QString, Folder> m_folders;
};

// Answers as ScriptedPlatform does, and notes how many calls had been made when the command
// said it was done.
class MarkingPlatform : public ScriptedPlatform
{
public:
    MessageAnswer showMessage(QWidget *parent, const QString &text, const QString &title,
                              MessageIcon icon, MessageButtons buttons) override
    {
        if (text.contains(u"has been updated") || text.contains(u"successful."))
            doneAt = *calls;
        return ScriptedPlatform::showMessage(parent, text, title, icon, buttons);
    }
    const qsizetype *calls = nullptr;
    qsizetype doneAt = -1;
};

void syncEverything() { ::sync(); }

void putInPlace(const QStringList &folders, const DiskState &state)
{
    for (const QString &folder : folders) {
        QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(name);
    }
    for (auto file = state.cbegin(); file != state.cend(); ++file) {
        QFile out(file.key());
        if (out.open(QIODevice::WriteOnly))
            out.write(file.value());
    }
}

enum class Cut { Add, Update, Delete, BackupToEmpty, BackupOverOlder, Restore, Import };

} // namespace

class TestPowerCut : public QObject
{
    Q_OBJECT

private slots:
    void everyStateIsBeforeOrAfter_data();
    void everyStateIsBeforeOrAfter();
};

void TestPowerCut::everyStateIsBeforeOrAfter_data()
{
    QTest::addColumn<Cut>("command");
    QTest::newRow("add") << Cut::Add;
    QTest::newRow("update") << Cut::Update;
    QTest::newRow("delete") << Cut::Delete;
    QTest::newRow("backup to an empty drive A:") << Cut::BackupToEmpty;
    QTest::newRow("backup over an older backup") << Cut::BackupOverOlder;
    QTest::newRow("restore") << Cut::Restore;
    QTest::newRow("shelfmark-export --from-csv --force") << Cut::Import;
}

void TestPowerCut::everyStateIsBeforeOrAfter()
{
    QFETCH(Cut, command);
    QTemporaryDir folder;
    QTemporaryDir drive;
    const QString catalogue = folder.filePath(QStringLiteral("BOOK.DAT"));
    const QString backup = drive.filePath(QStringLiteral("book.dat"));
    writeStartingFiles(catalogue, backup);
    if (command == Cut::BackupToEmpty)
        QVERIFY(QFile::remove(backup));
    const QString csv = drive.filePath(QStringLiteral("books.csv"));
    if (command == Cut::Import) {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Title,Author\r\nImported,Somebody\r\nAnother,Someone\r\n");
    }
    const QStringList folders = {folder.path(), drive.path()};
    const DiskState before{{catalogue, fileContents(catalogue)}, {backup, fileContents(backup)}};

    // The command, its calls recorded from the moment the window is ready.
    QList<FileEvent> calls;
    qsizetype callCount = 0;
    qsizetype doneAt = -1;
    std::optional<DiskModel> model;
    const auto record = [&] {
        syncEverything();
        model.emplace(folders);
        setTraceHook([&](const FileEvent &event) {
            calls.append(event);
            callCount = calls.size();
        });
    };
    if (command == Cut::Import) {
        // Another program, while no window holds the catalogue.
        record();
        QString text;
        QTextStream out(&text);
        QTextStream err(&text);
        tools::ImportOptions options;
        options.replaceExisting = true;
        options.ignoreUnknown = true;
        const int exit = tools::importCsv(csv, catalogue, options, out, err);
        setTraceHook({});
        QVERIFY2(exit == 0, qPrintable(text));
        doneAt = calls.size();
    } else {
        static const QMap<Cut, Operation> operations = {{Cut::Add, Operation::Add},
                                                        {Cut::Update, Operation::Update},
                                                        {Cut::Delete, Operation::Delete},
                                                        {Cut::BackupToEmpty, Operation::Backup},
                                                        {Cut::BackupOverOlder, Operation::Backup},
                                                        {Cut::Restore, Operation::Restore}};
        MarkingPlatform platform;
        platform.calls = &callCount;
        platform.setDriveA(drive.path());
        MainWindow window(platform, catalogue);
        window.load();
        prepare(operations.value(command), window, platform);
        record();
        perform(operations.value(command), window);
        setTraceHook({});
        // Add says nothing: it is done when it returns.
        doneAt = platform.doneAt >= 0 ? platform.doneAt : calls.size();
    }
    const DiskState after{{catalogue, fileContents(catalogue)}, {backup, fileContents(backup)}};
    QVERIFY(after != before);
    QVERIFY(!calls.isEmpty());

    QStringList wrong;
    int tried = 0;
    int possible = 0;
    for (qsizetype point = 0; point <= calls.size(); ++point) {
        if (point > 0)
            model->apply(calls.at(point - 1));
        int all = 0;
        const QList<DiskState> states = model->crashStates(all);
        possible += all;
        for (const DiskState &state : states) {
            ++tried;
            putInPlace(folders, state);
            {
                // As the program starts on the folder: the open finishes what a journal holds.
                Catalogue opened(catalogue);
                opened.open();
            }
            const QByteArray now = fileContents(catalogue);
            const QByteArray nowBackup = fileContents(backup);
            const bool wasBefore =
                now == before.value(catalogue) && nowBackup == before.value(backup);
            const bool isAfter = now == after.value(catalogue) && nowBackup == after.value(backup);
            const bool done = point >= doneAt;
            if (isAfter || (wasBefore && !done))
                continue;
            const QByteArray &expected = after.value(catalogue);
            qsizetype at = 0;
            while (at < now.size() && at < expected.size() && now.at(at) == expected.at(at))
                ++at;
            const QString call = point == 0 ? QStringLiteral("none")
                                            : fileOpName(calls.at(point - 1).op) + u' '
                                                  + QFileInfo(calls.at(point - 1).path.isEmpty()
                                                                  ? calls.at(point - 1).to
                                                                  : calls.at(point - 1).path)
                                                        .fileName();
            wrong.append(QStringLiteral("after call %1 of %2 (%3)%4: BOOK.DAT %5 bytes, "
                                        "book.dat %6 bytes, first differing from after at %7")
                             .arg(point)
                             .arg(calls.size())
                             .arg(call, done ? QStringLiteral(", reported done") : QString())
                             .arg(now.size())
                             .arg(nowBackup.size())
                             .arg(at));
        }
    }
    qInfo("%lld calls, %d crash states tried of %d possible", static_cast<long long>(calls.size()),
          tried, possible);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(u'\n')));
}

QTEST_MAIN(TestPowerCut)
#include "tst_power_cut.moc"

#pragma once

#include "Catalogue.h"
#include "CatalogueFixture.h"
#include "FileSteps.h"
#include "SystemFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace shelfmark::test {

// A power cut at any moment of a writing command: the command's own file system calls, as the
// store makes them (setTraceHook), replayed into every state a power cut may leave between two
// of them. Data written but not synced may be lost, kept, or (one write) torn at a 512-byte
// sector, with zeros where a longer file lost its new bytes; changes of names since the
// folder's last sync may be lost, the latest first.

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
                    rename(names, folder->pending.at(i));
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
        rename(folder->current, op);
        folder->pending.append(op);
    }

    static void rename(QMap<QString, ino_t> &names, const NameOp &op)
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

// Every write of every process made durable: the state a command starts from.
inline void syncEverything() { ::sync(); }

// A file the state keeps is written over in place, so that it stays the file it was (its inode),
// as it is on the disk after a power cut: a journal knows its catalogue by it. Not on FUSE,
// whose inode numbers tell nothing anyway, and where the kernel's attribute cache could give the
// length from before the write for a while.
inline void putInPlace(const QStringList &folders, const DiskState &state)
{
    for (const QString &folder : folders) {
        QDir dir(folder);
        struct statfs info {
        };
        const bool fuse = ::statfs(QFile::encodeName(folder).constData(), &info) == 0
                          && static_cast<unsigned long>(info.f_type) == 0x65735546UL;
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (fuse || !state.contains(dir.filePath(name)))
                dir.remove(name);
        }
    }
    for (auto file = state.cbegin(); file != state.cend(); ++file) {
        QFile out(file.key());
        if (out.open(QIODevice::WriteOnly))
            out.write(file.value());
    }
}

// The store's calls while it lives, and the folders as they were, synced, when it began.
class CallRecorder
{
public:
    explicit CallRecorder(const QStringList &folders) : model(synced(folders))
    {
        setTraceHook([this](const FileEvent &event) { calls.append(event); });
    }
    ~CallRecorder() { stop(); }
    CallRecorder(const CallRecorder &) = delete;
    CallRecorder &operator=(const CallRecorder &) = delete;
    void stop() { setTraceHook({}); }

    DiskModel model;
    QList<FileEvent> calls;

private:
    static DiskModel synced(const QStringList &folders)
    {
        syncEverything();
        return DiskModel(folders);
    }
};

// Replays calls on model (made of folders as they were before the first call) and, at every
// point between two calls, puts each state a power cut may leave in place, opens the catalogue
// as the program does at its start, and checks that it and the backup are each as before or as
// after; from doneAt on (the command said it was done), only as after. What went wrong, a line
// each; tried and possible count the states.
inline QStringList exploreCrashStates(DiskModel &model, const QStringList &folders,
                                      const QList<FileEvent> &calls, qsizetype doneAt,
                                      const QString &catalogue, const QString &backup,
                                      const DiskState &before, const DiskState &after, int &tried,
                                      int &possible)
{
    QStringList wrong;
    tried = 0;
    possible = 0;
    for (qsizetype point = 0; point <= calls.size(); ++point) {
        if (point > 0)
            model.apply(calls.at(point - 1));
        int all = 0;
        const QList<DiskState> states = model.crashStates(all);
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
            const FileEvent *last = point > 0 ? &calls.at(point - 1) : nullptr;
            const QString call =
                last ? fileOpName(last->op) + u' '
                           + QFileInfo(last->path.isEmpty() ? last->to : last->path).fileName()
                     : QStringLiteral("none");
            wrong.append(QStringLiteral("after call %1 of %2 (%3)%4: %5 %6 bytes, %7 %8 bytes, "
                                        "first differing from after at %9")
                             .arg(point)
                             .arg(calls.size())
                             .arg(call, done ? QStringLiteral(", reported done") : QString())
                             .arg(QFileInfo(catalogue).fileName())
                             .arg(now.size())
                             .arg(QFileInfo(backup).fileName())
                             .arg(nowBackup.size())
                             .arg(at));
        }
    }
    return wrong;
}

} // namespace shelfmark::test

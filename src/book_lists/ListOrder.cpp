#include "ListOrder.h"

#include "BookRecord.h"
#include "InParts.h"
#include "TitleOrder.h"
#include "Windows1252.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <queue>
#include <vector>

namespace shelfmark {
namespace {

// A run file holds, for each title in order: its record number (4 bytes), its key's length (2
// bytes) and the key. A key is far shorter than 65 536 bytes: 70 bytes of title make it.
struct Entry {
    QByteArray key;
    qint32 number = 0;
};

bool before(const Entry &a, const Entry &b)
{
    const int order = std::memcmp(a.key.constData(), b.key.constData(),
                                  size_t(std::min(a.key.size(), b.key.size())));
    if (order != 0)
        return order < 0;
    if (a.key.size() != b.key.size())
        return a.key.size() < b.key.size();
    return a.number < b.number;
}

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using RunFile = std::unique_ptr<std::FILE, FileCloser>;

IoResult failure(int error)
{
    return IoResult::fromErrno(QStringLiteral("Cannot sort the titles in a temporary file"), error);
}

bool writeRun(std::FILE *file, std::vector<Entry> &entries)
{
    std::sort(entries.begin(), entries.end(), before);
    for (const Entry &entry : entries) {
        const auto length = quint16(entry.key.size());
        if (std::fwrite(&entry.number, sizeof entry.number, 1, file) != 1
            || std::fwrite(&length, sizeof length, 1, file) != 1
            || std::fwrite(entry.key.constData(), 1, length, file) != length)
            return false;
    }
    entries.clear();
    return std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0;
}

bool readEntry(std::FILE *file, Entry &entry)
{
    quint16 length = 0;
    if (std::fread(&entry.number, sizeof entry.number, 1, file) != 1
        || std::fread(&length, sizeof length, 1, file) != 1)
        return false;
    entry.key.resize(length);
    return std::fread(entry.key.data(), 1, length, file) == length;
}

// A part's titles as the file holds them, side by side, and their record numbers.
struct TitleBatch {
    static constexpr qsizetype Width = 70;
    QByteArray bytes;
    std::vector<qint32> numbers;

    void add(qint32 number, QByteArrayView title)
    {
        const qsizetype at = bytes.size();
        bytes.append(title.first(std::min(title.size(), Width)));
        bytes.resize(at + Width, ' ');
        numbers.push_back(number);
    }
    qsizetype count() const { return qsizetype(numbers.size()); }
    // The part's entries, keyed on threads side by side: the keys are most of the work.
    void keyInto(std::vector<Entry> &entries)
    {
        entries.resize(numbers.size());
        const qsizetype all = count();
        const int parts = partCount(all, 16384, 4);
        runInParts(parts, [&](int part) {
            for (qsizetype i = all * part / parts; i < all * (part + 1) / parts; ++i) {
                const QByteArrayView title(bytes.constData() + i * Width, Width);
                entries[size_t(i)] = {titleSortKey(decodeWindows1252(trimTrailingSpaces(title))),
                                      numbers[size_t(i)]};
            }
        });
        bytes.resize(0);
        numbers.clear();
    }
};

} // namespace

IoResult ListOrder::run(const TitleWalk &walk, const Place &place, qsizetype partTitles)
{
    std::vector<RunFile> runs;
    std::vector<Entry> entries;
    TitleBatch part;
    part.bytes.reserve(partTitles * TitleBatch::Width);
    int error = 0;
    const auto endPart = [&] {
        part.keyInto(entries);
        // tmpfile(): a file without a name, so nothing is ever left behind.
        RunFile file(std::tmpfile());
        if (!file || !writeRun(file.get(), entries)) {
            error = errno ? errno : EIO;
            return false;
        }
        runs.push_back(std::move(file));
        return true;
    };
    const IoResult walked = walk([&](qint32 number, QByteArrayView title) {
        part.add(number, title);
        return part.count() < partTitles || endPart();
    });
    if (!walked)
        return walked;
    if (error)
        return failure(error);
    // The last part, if it is the only one, needs no file.
    if (runs.empty()) {
        part.keyInto(entries);
        std::sort(entries.begin(), entries.end(), before);
        for (const Entry &entry : entries) {
            if (!place(entry.number))
                break;
        }
        return IoResult::success();
    }
    if (part.count() > 0 && !endPart())
        return failure(error);

    // The heads of the runs, the least first.
    std::vector<Entry> heads(runs.size());
    const auto later = [&](size_t a, size_t b) { return before(heads[b], heads[a]); };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> next(later);
    for (size_t r = 0; r < runs.size(); ++r) {
        if (readEntry(runs[r].get(), heads[r]))
            next.push(r);
    }
    while (!next.empty()) {
        const size_t r = next.top();
        next.pop();
        if (!place(heads[r].number))
            return IoResult::success();
        if (readEntry(runs[r].get(), heads[r]))
            next.push(r);
        else if (std::ferror(runs[r].get()))
            return failure(EIO);
    }
    return IoResult::success();
}

} // namespace shelfmark

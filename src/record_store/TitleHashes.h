#pragma once

#include "IoResult.h"

#include <QByteArrayView>

#include <atomic>
#include <functional>
#include <vector>

namespace shelfmark {

class DataFile;

// One 32-bit hash of each record's title slot, in record order: four bytes a record, so that
// finding the first record that holds a title looks at four megabytes at a million records
// instead of reading the file, and reads only the titles whose hash matches. The titles
// themselves stay in the file.
class TitleHashes
{
public:
    qsizetype count() const { return qsizetype(m_hashes.size()); }
    bool isEmpty() const { return m_hashes.empty(); }
    void clear() { std::vector<quint32>().swap(m_hashes); }

    // The hashes of records 1 to count, read in large blocks (in parts side by side); stop, when
    // it turns true, ends the read early and the result is then a failure. After a failure the
    // hashes are empty.
    IoResult read(const DataFile &file, qint32 count, const std::atomic<bool> *stop = nullptr);

    // Reads the title slot of record number (1-based), for a comparison.
    using SlotReader = std::function<IoResult(qint32 number, QByteArray &slot)>;
    // The first record whose trimmed title equals title; found is count() + 1 when none does.
    // A record whose hash matches is read (readSlot) to compare, except hint, a record already
    // known to hold title.
    IoResult find(QByteArrayView title, qint32 hint, const SlotReader &readSlot,
                  qint32 &found) const;

    static quint32 hashOf(const char *slot);

private:
    std::vector<quint32> m_hashes;
};

} // namespace shelfmark

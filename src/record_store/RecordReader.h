#pragma once

#include "BookRecord.h"

#include <QByteArray>
#include <QIODevice>

namespace shelfmark {

// A catalogue read once from its start to its end, a piece at a time, so that a file of any
// length, or a pipe, is read in the same small memory. A last fragment that counts as a record
// (lastFragmentCounts) is one, its missing bytes spaces, as DataFile reads it; fewer bytes are
// left out. The device's read must wait for bytes to come, as a file's or a pipe's through
// QFile does: a read that gives none is the end.
class RecordReader
{
public:
    explicit RecordReader(QIODevice &in);

    // The next record; false at the end, or when a read failed (failed() then says so).
    bool next(BookRecord &record);
    bool failed() const { return m_failed; }

    // The records handed out so far.
    qint64 count() const { return m_count; }
    // The bytes read so far: the whole length once next() has returned false.
    qint64 length() const { return m_length; }

private:
    bool refill();

    QIODevice &m_in;
    QByteArray m_block;
    qsizetype m_at = 0;
    qsizetype m_filled = 0;
    qint64 m_length = 0;
    qint64 m_count = 0;
    bool m_ended = false;
    bool m_failed = false;
};

} // namespace shelfmark

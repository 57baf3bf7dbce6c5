#include "RecordReader.h"

#include <algorithm>
#include <cstring>

namespace shelfmark {
namespace {

// Records read per piece (about 1 MB): few system calls, little memory.
constexpr qsizetype kPieceRecords = 1024;

} // namespace

RecordReader::RecordReader(QIODevice &in)
    : m_in(in), m_block(kPieceRecords * BookRecord::Size, Qt::Uninitialized)
{}

bool RecordReader::next(BookRecord &record)
{
    if (m_at + BookRecord::Size > m_filled && !refill())
        return false;
    const qsizetype take = std::min<qsizetype>(BookRecord::Size, m_filled - m_at);
    record.clear();
    std::memcpy(record.data(), m_block.constData() + m_at, size_t(take));
    m_at += take;
    ++m_count;
    return true;
}

bool RecordReader::refill()
{
    // The bytes not handed out yet move to the front, and the piece is filled up behind them.
    const qsizetype left = m_filled - m_at;
    std::memmove(m_block.data(), m_block.constData() + m_at, size_t(left));
    m_filled = left;
    m_at = 0;
    while (!m_ended && m_filled < m_block.size()) {
        const qint64 got = m_in.read(m_block.data() + m_filled, m_block.size() - m_filled);
        if (got <= 0) {
            m_ended = true;
            m_failed = got < 0;
            break;
        }
        m_filled += got;
        m_length += got;
    }
    if (m_filled >= BookRecord::Size)
        return true;
    // What is left at the end: a record when the count takes it as one.
    const bool lastRecord = !m_failed && lastFragmentCounts(m_filled);
    if (!lastRecord)
        m_filled = 0;
    return lastRecord;
}

} // namespace shelfmark

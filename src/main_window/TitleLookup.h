#pragma once

#include "IoResult.h"
#include "TitleHashes.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace shelfmark {

class Catalogue;

// What the window knows of the catalogue's titles without holding them: a hash of each title
// (TitleHashes), so that finding the first record that holds a title needs no walk through the
// file, and the order of the sorted index. Both are made on a thread of their own once the
// window is idle (the order also when the sorted index is first opened before that), and kept
// only while the change watch says nothing can have changed the file since they were read;
// until the hashes are there, a lookup walks the file.
class TitleLookup : public QObject
{
    Q_OBJECT

public:
    explicit TitleLookup(Catalogue &catalogue, QObject *parent = nullptr);
    ~TitleLookup() override;

    // The file may have changed: the hashes and the order are dropped, a read under way stops.
    void forget();
    // The hashes are to be read once reads are allowed, after the window's first paint.
    void readWhenIdle();
    void allowReads();
    // Whether hashes are wanted but not there yet (read under way or waiting for idle), or the
    // order is still being made.
    bool busy() const;
    bool ready() const;

    // The first record whose trimmed title equals title, found (count + 1 when none does).
    // hint, when not 0, is a record known to hold title: it needs no read to compare.
    IoResult find(QByteArrayView title, qint32 hint, qint32 &found) const;

    // The sorted index's order of the records (0-based places), kept until forget().
    using Order = std::shared_ptr<const std::vector<quint32>>;
    const Order &keptOrder() const { return m_order; }
    void keepOrder(Order order) { m_order = std::move(order); }

private:
    void startRead();
    bool stillTheFile(qsizetype count);
    void takeHashes(quint64 generation, const std::shared_ptr<TitleHashes> &read, bool ok);
    void takeOrder(quint64 generation, const Order &order);
    void stopRead();

    Catalogue &m_catalogue;
    TitleHashes m_hashes;
    Order m_order;
    bool m_wanted = false;
    bool m_allowed = false;
    bool m_scheduled = false;
    quint64 m_generation = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_reader;
};

} // namespace shelfmark

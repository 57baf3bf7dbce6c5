#include "TitleLookup.h"

#include "Catalogue.h"
#include "FileChange.h"
#include "TitleOrder.h"
#include "Windows1252.h"

#include <QTimer>

namespace shelfmark {

TitleLookup::TitleLookup(Catalogue &catalogue, QObject *parent)
    : QObject(parent), m_catalogue(catalogue)
{}

TitleLookup::~TitleLookup() { stopRead(); }

void TitleLookup::stopRead()
{
    if (!m_reader.joinable())
        return;
    // The read stops within a block; its result, posted meanwhile, is of an old generation.
    m_stop = true;
    m_reader.join();
    m_stop = false;
}

void TitleLookup::forget()
{
    ++m_generation;
    stopRead();
    m_hashes.clear();
    m_order.reset();
    m_wanted = false;
}

void TitleLookup::readWhenIdle()
{
    // Where the watch cannot hear other writers, every look says the file may have changed:
    // hashes read now would be dropped at the next step.
    if (ready() || m_catalogue.count() == 0 || !m_catalogue.watchSeesOtherWriters())
        return;
    m_wanted = true;
    if (!m_allowed || m_scheduled || m_reader.joinable())
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        startRead();
    });
}

void TitleLookup::allowReads()
{
    if (m_allowed)
        return;
    m_allowed = true;
    if (m_wanted)
        readWhenIdle();
}

bool TitleLookup::busy() const { return (m_wanted && !ready()) || m_reader.joinable(); }

bool TitleLookup::ready() const
{
    return !m_hashes.isEmpty() && m_hashes.count() == m_catalogue.count();
}

void TitleLookup::startRead()
{
    if (!m_wanted || ready() || m_reader.joinable())
        return;
    // A handle of its own: a reopen of the catalogue meanwhile must not close it under the read.
    auto file = std::make_shared<DataFile>(m_catalogue.path());
    if (!m_catalogue.duplicateForReading(*file)) {
        m_wanted = false;
        return;
    }
    const quint64 generation = m_generation;
    const qint32 count = m_catalogue.count();
    const bool ordered = bool(m_order);
    m_reader = std::thread([this, file, generation, count, ordered] {
        auto read = std::make_shared<TitleHashes>();
        const bool ok = read->read(*file, count, &m_stop).ok();
        QMetaObject::invokeMethod(
            this, [this, generation, read, ok] { takeHashes(generation, read, ok); },
            Qt::QueuedConnection);
        // The sorted index's order too, so that its first open costs only the drawing. Each
        // title is read on its own (the page cache holds them by now): no copy of them all.
        Order order;
        if (ok && !ordered) {
            std::atomic<bool> failed = false;
            auto made = std::make_shared<std::vector<quint32>>(titleOrderInLittleMemory(
                count,
                [&](qsizetype place) {
                    QByteArray slot;
                    if (m_stop.load(std::memory_order_relaxed) || failed.load()
                        || !file->readTitleSlot(qint32(place) + 1, slot)) {
                        failed = true;
                        return QString();
                    }
                    return decodeWindows1252(trimTrailingSpaces(slot));
                },
                4096, &m_stop));
            if (!failed && !m_stop)
                order = std::move(made);
        }
        file->CloseDataFile();
        QMetaObject::invokeMethod(
            this, [this, generation, order] { takeOrder(generation, order); },
            Qt::QueuedConnection);
    });
}

bool TitleLookup::stillTheFile(qsizetype count)
{
    // What was read is the file only if nothing can have changed it since the watch started;
    // a change is the next step's to notice, which then asks for the hashes again.
    return count == m_catalogue.count() && m_catalogue.look().kind == FileChange::Kind::Unchanged;
}

void TitleLookup::takeHashes(quint64 generation, const std::shared_ptr<TitleHashes> &read, bool ok)
{
    if (generation != m_generation)
        return;
    // A read that failed is not tried again until the file changes: lookups walk the file,
    // and a step that cannot read it says so.
    if (!ok || !stillTheFile(read->count())) {
        m_wanted = false;
        return;
    }
    m_hashes = std::move(*read);
}

void TitleLookup::takeOrder(quint64 generation, const Order &order)
{
    if (m_reader.joinable())
        m_reader.join();
    if (generation != m_generation || !order || m_order || !ready())
        return;
    if (stillTheFile(qsizetype(order->size())))
        m_order = order;
}

IoResult TitleLookup::find(QByteArrayView title, qint32 hint, qint32 &found) const
{
    if (!ready())
        return m_catalogue.findFirstTitle(title, found);
    return m_hashes.find(
        title, hint,
        [this](qint32 number, QByteArray &slot) { return m_catalogue.readTitleSlot(number, slot); },
        found);
}

} // namespace shelfmark

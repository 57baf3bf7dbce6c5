#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace shelfmark {

// The order of the title lists (the sorted index, the printable list of the catalogue): a
// dictionary order, letter case ignored and accents counting only between otherwise equal
// titles; titles that still compare equal keep the order they were added in (file order), so
// the listing is the same on every run and every machine.

// Gives title place (0-based, in file order); called from several threads at once.
using TitleSource = std::function<QString(qsizetype place)>;
// The places of count titles in that order.
std::vector<quint32> titleOrder(qsizetype count, const TitleSource &titleAt);
// The same order in little memory, for a catalogue's whole order made in the background: the
// titles are keyed and sorted a stretch at a time (each stretch keeping only its order, four
// bytes a title), then the stretches are merged, each title keyed again as it comes up. About
// twice the work of titleOrder, and a few megabytes besides the order whatever the count.
// stop, when given and turned true, ends the work early with an empty order.
std::vector<quint32> titleOrderInLittleMemory(qsizetype count, const TitleSource &titleAt,
                                              qsizetype stretch = 4096,
                                              const std::atomic<bool> *stop = nullptr);
// The titles in that order.
QStringList sortedTitles(const QStringList &titles);
// The key titleOrder() sorts a title by, ending in its zero byte: titles in the order of their
// keys (compared byte by byte, unsigned), equal keys in file order, are in that order. For a
// sort of more titles than memory should hold, a part at a time.
QByteArray titleSortKey(const QString &title);

} // namespace shelfmark

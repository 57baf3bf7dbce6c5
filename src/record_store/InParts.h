#pragma once

#include <QtGlobal>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace shelfmark {

// How many parts a piece of work of items is worth cutting into: one a processor, up to most,
// each at least perPart items; never fewer than one.
inline int partCount(qint64 items, qint64 perPart, int most)
{
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(
        std::clamp<qint64>(std::min<qint64>(items / perPart, processors), 1, most));
}

// Runs work(0) to work(parts - 1) side by side: the first here, each other on a thread of its
// own (or here, when no thread can be had), and returns when all are done.
template <typename Work> void runInParts(int parts, Work &&work)
{
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(work, part);
        } catch (const std::system_error &) {
            work(part);
        }
    }
    if (parts > 0)
        work(0);
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace shelfmark

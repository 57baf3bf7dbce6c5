#pragma once

#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <new>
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
// own (or here, when no thread can be had), and returns when all are done. What a part throws
// (std::bad_alloc, say) is thrown here once every part has ended, so that it is a failure the
// caller can report rather than the end of the process.
template <typename Work> void runInParts(int parts, Work &&work)
{
    std::vector<std::exception_ptr> thrown(static_cast<size_t>(std::max(parts, 0)));
    const auto run = [&](int part) {
        try {
            work(part);
        } catch (...) {
            thrown[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(run, part);
        } catch (const std::system_error &) {
            run(part);
        } catch (const std::bad_alloc &) {
            run(part);
        }
    }
    if (parts > 0)
        run(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &error : thrown) {
        if (error)
            std::rethrow_exception(error);
    }
}

} // namespace shelfmark

// Compares two ways of reading the 70-byte titles of a whole catalogue of N records made on the
// fly: pread in blocks of 1024 records on one thread, the same in four parts side by side (what
// DataFile does with a large catalogue), and a read-only mapping in windows of 32 MB (a
// whole-file mapping would count the file's every page in the process's memory). Prints the
// median time and the peak memory of each, each in a process of its own.
// Usage: bench_title_read RECORDS [REPEATS]

#include "BenchSupport.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace shelfmark;
using namespace shelfmark::bench;

namespace {

constexpr long kRecord = 999;
constexpr long kTitle = 70;

void byPreadFrom(int fd, long from, long records, std::vector<char> &titles)
{
    constexpr long block = 1024;
    std::vector<char> buffer(static_cast<size_t>(block * kRecord));
    for (long first = from; first < records; first += block) {
        const long count = std::min(block, records - first);
        if (::pread(fd, buffer.data(), size_t(count * kRecord), first * kRecord) < 0)
            std::perror("pread");
        for (long i = 0; i < count; ++i)
            std::memcpy(&titles[size_t((first + i) * kTitle)], &buffer[size_t(i * kRecord)],
                        kTitle);
    }
}

void byMapping(int fd, long records, std::vector<char> &titles)
{
    // Whole records per window, and windows on page boundaries: 32 768 pages hold 134 316
    // records of 999 bytes with 4 096 bytes to spare, which the next window starts from.
    const long page = ::sysconf(_SC_PAGESIZE);
    const long windowBytes = 32L << 20;
    for (long first = 0; first < records;) {
        const long offset = (first * kRecord) / page * page;
        const long length = std::min(windowBytes, records * kRecord - offset);
        void *mapped = ::mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fd, offset);
        if (mapped == MAP_FAILED) {
            std::perror("mmap");
            return;
        }
        ::madvise(mapped, size_t(length), MADV_SEQUENTIAL);
        const char *bytes = static_cast<const char *>(mapped);
        long record = first;
        for (; record < records && (record * kRecord + kTitle) <= offset + length; ++record)
            std::memcpy(&titles[size_t(record * kTitle)], bytes + (record * kRecord - offset),
                        kTitle);
        ::munmap(mapped, size_t(length));
        first = record;
    }
}

void byPread(int fd, long records, std::vector<char> &titles)
{
    byPreadFrom(fd, 0, records, titles);
}

// As DataFile reads a large catalogue: four parts side by side.
void byPreadInParts(int fd, long records, std::vector<char> &titles)
{
    std::vector<std::thread> parts;
    for (long i = 1; i < 4; ++i)
        parts.emplace_back(byPreadFrom, fd, records * i / 4, records * (i + 1) / 4,
                           std::ref(titles));
    byPreadFrom(fd, 0, records / 4, titles);
    for (std::thread &part : parts)
        part.join();
}

} // namespace

int main(int argc, char *argv[])
{
    const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 7;
    if (argc == 5) {
        const std::string way = argv[3];
        const int fd = ::open(argv[4], O_RDONLY | O_CLOEXEC);
        std::vector<char> titles(size_t(records * kTitle));
        std::vector<double> times;
        for (int i = 0; i < repeats; ++i) {
            QElapsedTimer timer;
            timer.start();
            (way == "map"     ? byMapping
             : way == "parts" ? byPreadInParts
                              : byPread)(fd, records, titles);
            times.push_back(elapsedMs(timer));
        }
        struct rusage usage {
        };
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%8ld records  %-5s titles read %7.1f ms  peak memory %6.1f MB\n", records,
                    way.c_str(), median(times), usage.ru_maxrss / 1024.0);
        return 0;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BOOK.DAT"));
    makeCatalogue(path, int(records));
    const QByteArray file = path.toLocal8Bit();
    for (const char *way : {"pread", "parts", "map"}) {
        const pid_t child = ::fork();
        if (child == 0) {
            const std::string count = std::to_string(records), times = std::to_string(repeats);
            ::execl("/proc/self/exe", argv[0], count.c_str(), times.c_str(), way, file.constData(),
                    static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return 0;
}

#pragma once

#include <QFile>
#include <QTest>

namespace shelfmark::test {

// Whether file modes bind this process. Root's DAC override capability passes them by, so a
// test of a real read-only file or folder proves nothing there; the harness runs such tests
// without it (tests/support/without_dac_override.sh, through setpriv).
inline bool fileModesBind()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("CapEff:")) {
            constexpr unsigned long long dacOverride = 1ULL << 1;
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) & dacOverride) == 0;
        }
    }
    return true;
}

} // namespace shelfmark::test

// Leaves a test that needs file modes to bind. In CI that is a failure, never a quiet skip:
// there the harness must have dropped the override.
#define SHELFMARK_NEED_FILE_MODES()                                                                \
    do {                                                                                           \
        if (!shelfmark::test::fileModesBind()) {                                                   \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL("file modes do not bind this process: run it without the DAC override");     \
            QSKIP("file modes do not bind this process (root with the DAC override)");             \
        }                                                                                          \
    } while (false)

#pragma once

#include <QProcess>
#include <QString>

namespace shelfmark::test {

// Runs a shell command line in a process of its own, in folder, and waits for it to end: a
// change made by another program, as the kernel sees it.
inline bool runElsewhere(const QString &folder, const QString &commandLine)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), commandLine});
    return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

} // namespace shelfmark::test

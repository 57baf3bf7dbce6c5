#pragma once

#include "record_store/SystemFile.h"

#include <QString>

namespace shelfmark::test {

// Makes one kind of file operation fail with the given errno, on every file or only on files
// whose path ends with target, until the guard goes.
class InjectedFault
{
public:
    InjectedFault(FileOp op, int error, const QString &target = QString())
    {
        setFaultHook([op, error, target](FileOp called, const QString &path) {
            return called == op && path.endsWith(target) ? error : 0;
        });
    }
    ~InjectedFault() { setFaultHook({}); }
    InjectedFault(const InjectedFault &) = delete;
    InjectedFault &operator=(const InjectedFault &) = delete;
};

} // namespace shelfmark::test

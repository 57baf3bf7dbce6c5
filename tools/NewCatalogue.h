#pragma once

#include "CatalogueLock.h"
#include "ReplacementFile.h"

#include <QString>
#include <QTextStream>

namespace shelfmark::tools {

// The catalogue an import writes, made beside its target and put in its place only once it
// is whole, with what the tool says when a step fails. Every step returns false with the
// reason on err; dropped before commit(), it leaves the target as it was.
class NewCatalogue
{
public:
    NewCatalogue(const QString &target, bool replaceExisting, QTextStream &err);

    // The name of the file replaced, for messages.
    const QString &name() const { return m_name; }
    // Whether the target may be written: it is not there, or replaceExisting and no window
    // holds it. Takes the target's lock, held until the new file is in place, and then on it:
    // a window that opens the catalogue meanwhile opens it for reading only, so nothing it
    // could add is replaced.
    bool claim();
    // Removes what an earlier import killed before its end left, and makes the new file.
    bool create();
    bool write(const char *data, qsizetype size);
    // Puts the new file in the target's place, with the target's permissions.
    bool commit();

private:
    bool failed(int errorCode);

    ReplacementFile m_file;
    CatalogueLock m_lock;
    QString m_name;
    bool m_replaceExisting;
    QTextStream &m_err;
};

} // namespace shelfmark::tools

#pragma once

#include <QLockFile>
#include <QString>

namespace shelfmark {

// One writer per catalogue: a window that has the catalogue open for changes holds a lock file
// beside it for as long as it runs. Not a lock on the catalogue itself, which a delete replaces.
// A lock left by a program that crashed or was killed is taken over without a question.
class CatalogueLock
{
public:
    explicit CatalogueLock(const QString &catalogue);

    enum class Outcome { Taken, HeldElsewhere, Unavailable };
    // Takes the lock, waiting a moment for a holder that is just ending. Any outcome but Taken
    // comes with why() saying who holds it, or why no lock file can be made.
    Outcome take();
    const QString &why() const { return m_why; }

    // Who holds the lock of catalogue ("ShelfMark (process 4242 on shelf)"), or empty when no
    // running process does. Only looks: a stale lock is neither taken nor removed, so that a
    // program other than ShelfMark may ask before it replaces the catalogue.
    static QString heldBy(const QString &catalogue);

    static QString lockPathFor(const QString &catalogue);

private:
    QLockFile m_lock;
    QString m_why;
};

} // namespace shelfmark

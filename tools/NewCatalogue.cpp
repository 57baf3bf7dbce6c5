/*
 * Takes a catalogue through claim(), create(), write() and commit(), in that order, over one
 * shared ReplacementFile. claim() hands that file the lock before anything is written, and
 * commit() asks again whether an existing target may be replaced. Plain errno failures go through
 * failed(), which prints one line and returns false, so a step can return its result directly.
 */
#include "NewCatalogue.h"

#include "IoResult.h"
#include "Journal.h"
#include "SystemFile.h"
#include "ToolSupport.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace shelfmark::tools {

// m_name is computed from m_file, so m_file has to stay declared before it.
NewCatalogue::NewCatalogue(const QString &target, bool replaceExisting, QTextStream &err)
    : m_file(target), m_name(fileName(m_file.finalPath())), m_replaceExisting(replaceExisting),
      m_err(err)
{}

bool NewCatalogue::failed(int errorCode)
{
    const IoResult failure =
        IoResult::fromErrno(QStringLiteral("Cannot write %1").arg(m_name), errorCode);
    m_err << failure.what() << ": " << whyNot(m_file.finalPath(), failure.reason()) << '\n';
    return false;
}

bool NewCatalogue::claim()
{
    const QString &target = m_file.finalPath();
    if (SystemFile::exists(target) && !m_replaceExisting) {
        m_err << m_name << " already exists; --force replaces it\n";
        return false;
    }
    if (!QFileInfo(target).dir().exists())
        return failed(ENOENT);
    // Locked before the journal is cleared, so that a refused import leaves the holder's journal
    // alone.
    if (SystemFile::exists(target)
        && m_lock.take(target) == CatalogueLock::Outcome::HeldElsewhere) {
        m_err << m_name << ": " << m_lock.why() << "; it is not replaced\n";
        return false;
    }
    // A journal of the old file would be applied to the new one at the next open.
    if (const int code = Journal::clearStale(target))
        return failed(code);
    m_file.setLock(&m_lock);
    return true;
}

bool NewCatalogue::create()
{
    const QString &target = m_file.finalPath();
    ReplacementFile::removeStaleTemporaries(target);
    if (const int created = m_file.createUnnamedOrNamed(ReplacementFile::namedTemporaryFor(target)))
        return failed(created);
    return true;
}

bool NewCatalogue::write(const char *data, qsizetype size)
{
    if (const int code = m_file.write(data, size))
        return failed(code);
    return true;
}

bool NewCatalogue::commit()
{
    // A replaced catalogue keeps who may read and change it; a mode that cannot be read stops
    // the import rather than give the new file another.
    const int mode = SystemFile::permissionsOf(m_file.finalPath());
    // A negative mode is an errno; -ENOENT only means there is no old file to take a mode from.
    if (mode < 0 && mode != -ENOENT)
        return failed(-mode);
    const int code = m_file.commit(mode, m_replaceExisting);
    if (code == 0)
        return true;
    // The target can appear between claim() and here, so the refusal is repeated.
    if (code == EEXIST && !m_replaceExisting) {
        m_err << m_name << " already exists; --force replaces it\n";
        return false;
    }
    // When only the folder's sync failed, the new file already has its name, so the message must
    // not say it could not be written.
    if (m_file.failedStep() != ReplacementFile::Step::SyncFolder)
        return failed(code);
    const IoResult failure = IoResult::fromErrno(
        QStringLiteral("%1 was written, but its folder could not be synced; a power cut now "
                       "could undo it")
            .arg(m_name),
        code);
    m_err << failure.what() << ": " << failure.reason() << '\n';
    return false;
}

} // namespace shelfmark::tools

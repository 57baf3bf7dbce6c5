/*
 * Writes a file's new contents under another name, or none, then moves them into place. Either
 * create call starts afresh, write appends at the running size, and commit sets the mode, syncs
 * and renames. m_pending means a temporary name exists to be removed; m_unnamed means the file has
 * no name yet.
 */
#include "ReplacementFile.h"

#include <QFileInfo>

namespace shelfmark {

ReplacementFile::ReplacementFile(const QString &target) : m_final(SystemFile::finalPath(target)) {}

int ReplacementFile::create(const QString &tempPath)
{
    abandon();
    if (const int error = m_file.createNew(tempPath))
        return error;
    m_temp = tempPath;
    m_size = 0;
    m_pending = true;
    return 0;
}

int ReplacementFile::createUnnamed(const QString &tempPath)
{
    abandon();
    if (const int error = m_file.createUnnamedIn(QFileInfo(m_final).absolutePath()))
        return error;
    m_temp = tempPath;
    m_size = 0;
    // m_pending stays false: abandon() has no name to remove yet.
    m_unnamed = true;
    return 0;
}

int ReplacementFile::write(const char *data, qint64 size)
{
    qint64 written = 0;
    const int error = m_file.writeAt(m_size, data, size, &written);
    m_size += written;
    return error;
}

int ReplacementFile::commit(int mode, bool replace)
{
    const auto fail = [this](int error) {
        abandon();
        return error;
    };
    if (mode >= 0) {
        if (const int error = m_file.setPermissions(mode))
            return fail(error);
    }
    // The bytes must be durable before the final name leads to them.
    if (const int error = m_file.sync())
        return fail(error);
    if (m_unnamed) {
        // Without replace, the name is the final one at once, and an existing file stays.
        if (const int error = m_file.linkAs(replace ? m_temp : m_final))
            return fail(error);
        m_unnamed = false;
        // A replace now has a temporary name, which a failed rename must remove.
        m_pending = replace;
        if (!replace) {
            m_file.close();
            return 0;
        }
    }
    m_file.close();
    const int renamed = replace ? SystemFile::rename(m_temp, m_final)
                                : SystemFile::renameNoReplace(m_temp, m_final);
    if (renamed)
        return fail(renamed);
    // The name has moved, so the destructor must not remove m_temp.
    m_pending = false;
    return 0;
}

void ReplacementFile::abandon()
{
    m_file.close();
    if (m_pending)
        SystemFile::remove(m_temp);
    m_pending = false;
    m_unnamed = false;
}

} // namespace shelfmark

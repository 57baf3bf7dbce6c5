#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace shelfmark::test {

// What another program may do to the catalogue while a window has it open.
enum class ExternalChange {
    None,
    // A new file renamed over it, as an editor or shelfmark-export --force saves.
    RenamedOver,
    // cp of another file: the same file cut and written again, shorter or longer.
    CopiedOverShorter,
    CopiedOverLonger,
    // truncate: the last record cut off.
    Truncated,
    // The catalogue's folder removed with everything in it.
    FolderRemoved,
};

// Does the change to the catalogue at path; replacement holds the records the other program
// writes (for the kinds that write any).
inline bool applyExternalChange(ExternalChange change, const QString &path,
                                const QByteArray &replacement)
{
    const auto writeInPlace = [&path](const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite | QIODevice::Truncate)
               && file.write(bytes) == bytes.size();
    };
    switch (change) {
    case ExternalChange::None: return true;
    case ExternalChange::RenamedOver: {
        const QString aside = path + QStringLiteral(".new");
        QFile file(aside);
        if (!file.open(QIODevice::WriteOnly) || file.write(replacement) != replacement.size())
            return false;
        file.close();
        return std::rename(QFile::encodeName(aside).constData(),
                           QFile::encodeName(path).constData())
               == 0;
    }
    case ExternalChange::CopiedOverShorter:
    case ExternalChange::CopiedOverLonger: return writeInPlace(replacement);
    case ExternalChange::Truncated: {
        QFile file(path);
        return file.resize(std::max<qint64>(0, file.size() - 999));
    }
    case ExternalChange::FolderRemoved: return QDir(QFileInfo(path).path()).removeRecursively();
    }
    return false;
}

} // namespace shelfmark::test

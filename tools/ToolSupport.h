#pragma once

// What every job of shelfmark-export shares: how its messages name files and text, how it opens
// its input, and its output in large pieces.

#include "ListText.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringView>
#include <QTextStream>

namespace shelfmark::tools {

// Output and records go out in pieces of about this size.
constexpr qsizetype kPieceSize = 1 << 20;

// The name a message gives path: its file name, or stdin for "-".
QString fileName(const QString &path);
// "0x0A".
QString hexByte(unsigned char byte);
// Why path cannot be opened when its folder is missing, which the system's reason leaves
// unsaid; else the system's reason.
QString whyNot(const QString &path, const QString &reason);
// Opens path, or standard input for "-", for reading; says why not on err. Read in sequence,
// so a pipe serves as well as a file.
bool openInput(QFile &file, const QString &path, QTextStream &err);

// Bytes for a device, handed on in large pieces; the first failed write is kept, and
// finish() reports it with the last piece.
class Output
{
public:
    explicit Output(QIODevice &device);

    QByteArray &bytes() { return m_bytes; }
    // False once a write has failed.
    bool pass();
    bool finish(QTextStream &err);

private:
    void write();

    QIODevice &m_device;
    QByteArray m_bytes;
    bool m_ok = true;
};

} // namespace shelfmark::tools

#pragma once

#include <QString>

namespace shelfmark {

class Platform;

// Where the program works: the folder it starts in and the catalogue it opens there.
struct StartPlace {
    QString folder;
    QString catalogue;
    // Why the place cannot be used, in the user's words; empty when it can.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// A start from a terminal works in the current folder; the desktop's launcher starts on the
// user's own catalogue folder, since a menu entry has no meaningful current folder.
enum class StartMode { Terminal, Desktop };

// The user's own catalogue folder: $XDG_DATA_HOME/shelfmark, or ~/.local/share/shelfmark when
// XDG_DATA_HOME is unset, empty or relative (a relative one is to be ignored). Empty when
// neither gives an absolute folder.
QString desktopFolder(const QString &xdgDataHome, const QString &home);

// The place the command line names. The argument is a folder, or a catalogue file named
// BOOK.DAT in any letter case (what a file manager passes); relative to currentFolder. Without
// one: the current folder, or for the desktop the user's folder, made when missing.
StartPlace findStartPlace(const QString &argument, StartMode mode, const QString &currentFolder,
                          const QString &xdgDataHome, const QString &home);

// Makes the place's folder the current one, as if the program had been started there, so that
// the files it writes beside the catalogue land there too. False, with error set, when it
// cannot.
bool enterStartPlace(StartPlace &place);

// Tells the user why the program does not start: a message box, since a start from the desktop
// has no terminal, and the same text on standard error.
void showStartError(Platform &platform, const QString &error);

} // namespace shelfmark

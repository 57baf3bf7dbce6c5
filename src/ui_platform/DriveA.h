#pragma once

#include <QString>
#include <QStringList>

namespace shelfmark {

// Drive A: is a folder: the one SHELFMARK_DRIVE_A names; else the one removable volume a
// desktop has mounted for the user under /media/<user>/ or /run/media/<user>/ (a USB stick);
// else /media/floppy.
QString chooseDriveAFolder(const QString &named, const QStringList &mountPoints,
                           const QString &user);
// The same, for this process: its environment, its user and the volumes mounted now.
QString findDriveAFolder();

} // namespace shelfmark

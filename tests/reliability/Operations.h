#pragma once

#include "ScriptedPlatform.h"

#include "MainWindow.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace shelfmark::test {

// The operations that write a file, each driven through the window as a user would.
enum class Operation { Add, Update, Delete, Backup, Restore, Import };

const QList<Operation> &writingOperations();
QString operationName(Operation operation);
std::optional<Operation> operationNamed(const QString &name);

// What every run starts from: four records and a partial fifth (so an add has to complete
// it and an update overwrites a record the file holds only in part), and a backup of three.
QByteArray startingCatalogue();
QByteArray startingBackup();
void writeStartingFiles(const QString &catalogue, const QString &backup);

// Brings the window to where the operation starts (the record chosen, the typing done) and
// scripts the answers it will need.
void prepare(Operation operation, MainWindow &window, ScriptedPlatform &platform);
// Starts the operation; on return it has run to its end, or failed.
void perform(Operation operation, MainWindow &window);

} // namespace shelfmark::test

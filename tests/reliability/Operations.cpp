/*
 * Scripts the catalogue operations that write files, so that a test can run one of them through
 * the real main window. A test lays down the starting files, calls prepare() to set up the window
 * and queue the replies its dialogs will need, then calls perform() to set the operation off. The
 * order matters, because the replies have to be waiting before a dialog asks for them. Both calls
 * must be given the same operation. The names convert both ways, so an operation can also be
 * passed as text.
 */
#include "Operations.h"

#include "CatalogueFixture.h"

#include "FieldBox.h"
#include "IndexList.h"
#include "MainWindowUi.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace shelfmark::test {
namespace {

QByteArray recordsOf(const QList<QByteArray> &titles)
{
    QByteArray bytes;
    for (const QByteArray &title : titles)
        bytes += recordBytes(title);
    return bytes;
}

// WriteOnly truncates, so an existing file is replaced whole. A failed open or a short write ends
// the process through qFatal, so no test continues on missing input.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void trigger(MainWindow &window, const char *action)
{
    window.ui().action(QString::fromLatin1(action))->trigger();
}

} // namespace

const QList<Operation> &writingOperations()
{
    static const QList<Operation> operations = {Operation::Add,     Operation::Update,
                                                Operation::Delete,  Operation::Backup,
                                                Operation::Restore, Operation::Import};
    return operations;
}

QString operationName(Operation operation)
{
    switch (operation) {
    case Operation::Add: return QStringLiteral("add");
    case Operation::Update: return QStringLiteral("update");
    case Operation::Delete: return QStringLiteral("delete");
    case Operation::Backup: return QStringLiteral("backup");
    case Operation::Restore: return QStringLiteral("restore");
    case Operation::Import: return QStringLiteral("import");
    }
    return QString();
}

// Searches writingOperations() by operationName(), so an operation left out of that list is not
// found even if it has a name. An unknown name gives nullopt.
std::optional<Operation> operationNamed(const QString &name)
{
    for (Operation operation : writingOperations()) {
        if (operationName(operation) == name)
            return operation;
    }
    return std::nullopt;
}

QByteArray startingCatalogue()
{
    // Four whole records are followed by just the first 700 bytes of a fifth.
    return recordsOf({"One", "Two", "Three", "Four"}) + recordBytes("Five").left(700);
}

// Shares no title with the starting catalogue, so restored contents can be told from the old ones.
QByteArray startingBackup() { return recordsOf({"Alpha", "Beta", "Gamma"}); }

void writeStartingFiles(const QString &catalogue, const QString &backup)
{
    writeFile(catalogue, startingCatalogue());
    writeFile(backup, startingBackup());
}

void prepare(Operation operation, MainWindow &window, ScriptedPlatform &platform)
{
    platform.setAnswerOkByDefault(true);
    IndexList *list = window.findChild<IndexList *>(QStringLiteral("lstContents"));
    switch (operation) {
    case Operation::Add:
        platform.onNextDialog([](QDialog &dialog) {
            QTest::keyClicks(dialog.findChild<QWidget *>(QStringLiteral("txtTitle")),
                             QStringLiteral("Six"));
            QTest::keyClicks(dialog.findChild<QWidget *>(QStringLiteral("txtAuthor")),
                             QStringLiteral("Somebody"));
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")),
                              Qt::LeftButton);
        });
        break;
    case Operation::Update: {
        list->pickRow(4);
        FieldBox *title = window.fieldBox(Field::Title);
        title->setFocus();
        // Ctrl+End puts the cursor behind the existing text, so the typing extends the title:
        // "Four" would become "Four again". The edit stays pending until perform() clicks imgOK.
        QTest::keyClick(title, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(title, QStringLiteral(" again"));
        break;
    }
    case Operation::Delete:
        list->pickRow(2);
        platform.answerNext(MessageAnswer::Yes);
        break;
    case Operation::Backup: break;
    case Operation::Restore: platform.answerNext(MessageAnswer::Yes); break;
    case Operation::Import: {
        // The list lies outside the catalogue's folder, which the tests watch.
        const QString bookList = QDir::temp().filePath(
            QStringLiteral("shelfmark-import-%1.csv").arg(QCoreApplication::applicationPid()));
        writeFile(bookList, "Title,Author\r\nSix,Somebody\r\nSeven,Someone\r\n");
        platform.answerFileDialog(bookList);
        platform.onNextDialog([](QDialog &dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdImport")),
                              Qt::LeftButton);
        });
        // The second handler waits for the dialog's "finished" property while events keep running.
        // On a timeout QTRY_VERIFY records a failure but returns only from this lambda.
        platform.onNextDialog(
            [](QDialog &dialog) { QTRY_VERIFY(dialog.property("finished").toBool()); });
        break;
    }
    }
}

void perform(Operation operation, MainWindow &window)
{
    switch (operation) {
    case Operation::Add: trigger(window, "mnuRecordAdd"); break;
    case Operation::Update:
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("imgOK")), Qt::LeftButton);
        break;
    case Operation::Delete: trigger(window, "mnuRecordDelete"); break;
    case Operation::Backup: trigger(window, "mnuFileBackup"); break;
    case Operation::Restore: trigger(window, "mnuFileRestore"); break;
    case Operation::Import: trigger(window, "mnuFileImport"); break;
    }
}

} // namespace shelfmark::test

// Every writing operation, failed at each of its file steps in turn and killed at each of them
// in a child process: the catalogue and the backup must end wholly old or wholly new, every
// failure must be reported with the system's reason, and the window must show the file as it is.
#include "CatalogueFixture.h"
#include "FileSteps.h"
#include "Operations.h"

#include "DataFile.h"
#include "FieldBox.h"
#include "IndexList.h"
#include "Windows1252.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// A catalogue folder and a drive A: folder, holding the files every run starts from.
struct Files {
    // The body runs after both temporary folders below have been made, so the paths from
    // catalogue() and backup() already exist when the files are written.
    Files() { writeStartingFiles(catalogue(), backup()); }
    QString catalogue() const { return folder.filePath(QStringLiteral("BOOK.DAT")); }
    QString backup() const { return drive.filePath(QStringLiteral("book.dat")); }
    QByteArray catalogueBytes() const { return fileContents(catalogue()); }
    QByteArray backupBytes() const { return fileContents(backup()); }
    // "catalogue/BOOK.TMP", "A:/book.dat": where a step went, without this run's folders.
    QString place(const QString &path) const
    {
        // Each run gets folders with new names. Replacing the folder part gives a step the same
        // text in each run, so it can serve as a row label in the table.
        if (path.startsWith(folder.path()))
            return QStringLiteral("catalogue") + path.mid(folder.path().size());
        if (path.startsWith(drive.path()))
            return QStringLiteral("A:") + path.mid(drive.path().size());
        return path;
    }

    QTemporaryDir folder;
    QTemporaryDir drive;
};

// The two files are judged as a pair, so an operation that touches both cannot pass with one of
// them changed and the other not.
struct Outcome {
    QByteArray catalogue;
    QByteArray backup;
};

Outcome outcomeOf(const Files &files) { return {files.catalogueBytes(), files.backupBytes()}; }

// Record number of the file's bytes; missing bytes read as spaces.
BookRecord recordAt(const QByteArray &file, qint32 number)
{
    BookRecord record;
    // Numbers start at 1: record 1 begins at byte 0 and record 5 at 4 * BookRecord::Size. mid()
    // stops at the end of the file, so a partial last record gives fewer bytes and the copy below
    // never overruns the record.
    const QByteArray bytes = file.mid(qsizetype(number - 1) * BookRecord::Size, BookRecord::Size);
    std::memcpy(record.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return record;
}

// "old", "new", or what is wrong.
QString compare(const Outcome &found, const Outcome &before, const Outcome &after)
{
    // "old" is tested first, so an operation that changed nothing would be "old" even where before
    // and after are equal. A new catalogue beside an old backup matches neither pair when the
    // operation changes both, and comes out as "MIXED".
    if (found.catalogue == before.catalogue && found.backup == before.backup)
        return QStringLiteral("old");
    if (found.catalogue == after.catalogue && found.backup == after.backup)
        return QStringLiteral("new");
    return QStringLiteral("MIXED");
}

// Empty when the window shows the catalogue as the file holds it. After a failed read the
// window may know less than the file holds (no count, a shorter index list), never other.
QString outOfStep(MainWindow &window, const QByteArray &file, bool readFailed)
{
    const qint32 inFile = DataFile::recordsForLength(file.size());
    QStringList titles;
    for (qint32 i = 0; i < inFile; ++i)
        titles.append(boxTextFromField(recordAt(file, i + 1).FieldText(Field::Title)));
    const QStringList listed =
        window.findChild<IndexList *>(QStringLiteral("lstContents"))->entries();
    // After a failed read only a count of 0 is excused; any other wrong number is still an error.
    const bool countHolds =
        window.recordCount() == inFile || (readFailed && window.recordCount() == 0);
    // A shorter list must be the beginning of the file's titles: three entries against five
    // records are compared with the first three titles. A list longer than the file fails here
    // too, because mid() cannot return more titles than there are.
    const bool listHolds = readFailed ? titles.mid(0, listed.size()) == listed : titles == listed;
    if (!countHolds || !listHolds)
        return QStringLiteral("window counts %1 records and lists %2, file holds %3")
            .arg(window.recordCount())
            .arg(listed.size())
            .arg(inFile);
    const qint32 shown = window.shownRecordNumber();
    // While editing, the title box holds the user's typing, which may rightly differ from the
    // file, so the comparison is skipped.
    if (shown > 0 && !window.isEditing()) {
        const QString title = boxTextFromField(recordAt(file, shown).FieldText(Field::Title));
        if (window.fieldBox(Field::Title)->text() != title)
            return QStringLiteral("window shows \"%1\" as record %2, the file \"%3\"")
                .arg(window.fieldBox(Field::Title)->text())
                .arg(shown)
                .arg(title);
    }
    return QString();
}

// A window opened on one run's files. The platform is set up before the window is made in the
// body, and being declared first it is destroyed after the window that was given a reference to
// it. Declare the Files before this, so that its folders outlive the window.
struct Window {
    explicit Window(const Files &files)
    {
        platform.setDriveA(files.drive.path());
        platform.setAnswerOkByDefault(true);
        window = std::make_unique<MainWindow>(platform, files.catalogue());
        window->load();
        window->show();
    }
    ScriptedPlatform platform;
    std::unique_ptr<MainWindow> window;
};

// One file step of one operation. faults() fills fault with the verdict and then the system's
// reason, kills() fills kill with the verdict alone; a cell stays empty when its test did not get
// that far.
struct Row {
    QString step;
    QString fault;
    QString kill;
};

// The matrix, filled in by both tests and printed when they are done.
QMap<QString, QList<Row>> &matrix()
{
    static QMap<QString, QList<Row>> rows;
    return rows;
}

Row &rowFor(const QString &operation, int step)
{
    QList<Row> &rows = matrix()[operation];
    // Either test may reach a step first, so the list grows on demand and never shrinks: step 3 of
    // an empty list makes three rows and returns the one at index 2. The reference holds only
    // until the list grows again.
    if (rows.size() < step)
        rows.resize(step);
    return rows[step - 1];
}

// The steps of one operation run without a fault, and what it leaves behind.
struct Expected {
    QStringList steps;
    Outcome after;
};

Expected runWithoutFault(Operation operation)
{
    Files files;
    Window w(files);
    prepare(operation, *w.window, w.platform);
    Expected expected;
    {
        // Made after prepare() and gone before the files are read back, so that the list holds the
        // steps of the operation itself. The position in this list, counted from 1, is the step
        // number both tests use.
        FileSteps steps;
        perform(operation, *w.window);
        for (const FileStep &step : steps.steps())
            expected.steps.append(fileOpName(step.op) + u' ' + files.place(step.path));
    }
    expected.after = outcomeOf(files);
    return expected;
}

// The match is exact: a verdict with anything added, such as "old JOURNAL LEFT", does not hold.
bool held(const QString &verdict) { return verdict == u"old" || verdict == u"new"; }

} // namespace

class TestFaultMatrix : public QObject
{
    Q_OBJECT

private slots:
    void faults_data();
    void faults();
    // Qt Test looks up a test's rows by its name plus _data, so this gives both tests the same
    // operations.
    void kills_data() { faults_data(); }
    void kills();
    void cleanupTestCase();
};

void TestFaultMatrix::faults_data()
{
    QTest::addColumn<Operation>("operation");
    for (Operation operation : writingOperations())
        QTest::newRow(qPrintable(operationName(operation))) << operation;
}

void TestFaultMatrix::faults()
{
    QFETCH(Operation, operation);
    const QString name = operationName(operation);
    const Outcome before{startingCatalogue(), startingBackup()};
    const Expected expected = runWithoutFault(operation);
    QVERIFY(!expected.steps.isEmpty());
    QVERIFY(compare(expected.after, before, before) != u"old");

    QStringList failures;
    for (int n = 1; n <= expected.steps.size(); ++n) {
        Files files;
        Window w(files);
        prepare(operation, *w.window, w.platform);
        // After a failed write the add dialog opens again with what was typed: cancelled.
        if (operation == Operation::Add) {
            w.platform.onNextDialog([](QDialog &dialog) {
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command2")),
                                  Qt::LeftButton);
            });
        }
        w.platform.takeEvents();
        int error = 0;
        bool readFailed = false;
        {
            FileSteps steps(n, [&](const FileStep &step) {
                error = faultErrorFor(step.op);
                readFailed = step.op == FileOp::Read || step.op == FileOp::Stat;
                return error;
            });
            perform(operation, *w.window);
        }
        // A row the view could not read while it painted is told once the paint is done.
        QCoreApplication::processEvents();
        QVERIFY2(error != 0, qPrintable(QStringLiteral("step %1 never came").arg(n)));
        const Outcome found = outcomeOf(files);
        QString verdict = compare(found, before, expected.after);
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        const bool reported = w.platform.events().join(u'\n').contains(reason);
        if (!reported)
            verdict += QStringLiteral(" UNREPORTED");
        const QString step = outOfStep(*w.window, found.catalogue, readFailed);
        if (!step.isEmpty())
            verdict += QStringLiteral(" OUT OF STEP (") + step + u')';
        Row &row = rowFor(name, n);
        row.step = expected.steps.at(n - 1);
        row.fault = verdict + u' ' + reason;
        if (verdict != u"old" && verdict != u"new")
            failures.append(QStringLiteral("%1 failed at step %2 (%3): %4")
                                .arg(name)
                                .arg(n)
                                .arg(row.step, verdict));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

void TestFaultMatrix::kills()
{
    QFETCH(Operation, operation);
    const QString name = operationName(operation);
    const Outcome before{startingCatalogue(), startingBackup()};
    const Expected expected = runWithoutFault(operation);

    // Runs the operation in a child process on the given folders, with at as the step to be killed
    // at, or 0 to run to the end. The child's standard output has one line per step. The result is
    // -1 when the child died instead of exiting, otherwise its exit code.
    const auto runDriver = [&name](const Files &files, int at, QByteArray *out) {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(QStringLiteral(KILL_DRIVER),
                     {name, files.folder.path(), files.drive.path(), QString::number(at)});
        driver.waitForFinished(60000);
        if (out)
            *out = driver.readAllStandardOutput();
        return driver.exitStatus() == QProcess::CrashExit ? -1 : driver.exitCode();
    };

    // The child takes the same steps as this process does.
    {
        Files files;
        QByteArray out;
        // The kills below are numbered by the child's steps but labelled with the steps recorded
        // here, so the two counts must agree before any label can be believed.
        QCOMPARE(runDriver(files, 0, &out), 0);
        QCOMPARE(QString::fromLocal8Bit(out).count(u'\n'), expected.steps.size());
        QCOMPARE(compare(outcomeOf(files), before, expected.after), QStringLiteral("new"));
    }

    QStringList failures;
    for (int n = 1; n <= expected.steps.size(); ++n) {
        Files files;
        // A child that finished normally would show nothing about a kill, so its death is itself
        // checked.
        QCOMPARE(runDriver(files, n, nullptr), -1);

        // The next start: the window opens on what the kill left (finishing a change its journal
        // holds), says nothing but that a change never reported done was dropped, leaves no
        // journal, and counts exactly the records of the old or the new file.
        Window next(files);
        // Read only after the window has opened, because opening may finish the interrupted change
        // and so turn the files from old or half-done to new.
        const Outcome found = outcomeOf(files);
        QString verdict = compare(found, before, expected.after);
        QStringList said = next.platform.messages();
        // The notice of a dropped change is accepted only when the files are old. If they are new,
        // the change was kept and the same message would be wrong.
        if (verdict == u"old")
            said.removeIf([](const QString &text) { return text.contains(u"was cut short"); });
        if (!said.isEmpty())
            verdict += QStringLiteral(" START SAYS ") + said.join(u'|');
        if (QFile::exists(files.folder.filePath(QStringLiteral(".BOOK.DAT.journal"))))
            verdict += QStringLiteral(" JOURNAL LEFT");
        // Nothing fails during this start, so the window gets no allowance for a failed read.
        const QString step = outOfStep(*next.window, found.catalogue, false);
        if (!step.isEmpty())
            verdict += QStringLiteral(" OUT OF STEP (") + step + u')';
        Row &row = rowFor(name, n);
        row.step = expected.steps.at(n - 1);
        row.kill = verdict;
        if (!held(verdict))
            failures.append(QStringLiteral("%1 killed at step %2 (%3): %4")
                                .arg(name)
                                .arg(n)
                                .arg(row.step, verdict));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

// Qt Test calls this after the last test, when the matrix is as full as it will get. A negative
// width pads on the right, and the heading and the rows must use the same widths to line up.
void TestFaultMatrix::cleanupTestCase()
{
    QString table = QStringLiteral("%1 %2 %3 %4 %5\n")
                        .arg(QStringLiteral("operation"), -10)
                        .arg(QStringLiteral("step"), 4)
                        .arg(QStringLiteral("file step"), -32)
                        .arg(QStringLiteral("killed there"), -14)
                        .arg(QStringLiteral("failed there (reason shown)"));
    int cells = 0;
    int holding = 0;
    for (auto it = matrix().cbegin(); it != matrix().cend(); ++it) {
        for (qsizetype i = 0; i < it->size(); ++i) {
            const Row &row = it->at(i);
            table += QStringLiteral("%1 %2 %3 %4 %5\n")
                         .arg(it.key(), -10)
                         .arg(i + 1, 4)
                         .arg(row.step, -32)
                         .arg(row.kill, -14)
                         .arg(row.fault);
            // The fault cell is judged by its first word, since the reason follows it: "old
            // Input/output error" counts as "old". The kill cell is judged whole. Empty cells are
            // not counted, so running one test alone still gives a true total.
            for (const QString &cell : {row.kill, row.fault.section(u' ', 0, 0)}) {
                cells += !cell.isEmpty();
                holding += held(cell);
            }
        }
    }
    table += QStringLiteral("%1 of %2 cells hold: after a kill or a failure the files are wholly "
                            "old or wholly new.\n")
                 .arg(holding)
                 .arg(cells);
    const QString path = qEnvironmentVariable("SHELFMARK_MATRIX_TABLE");
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(table.toUtf8());
    }
    // noquote() keeps the line breaks; a quoted string would be printed with them escaped, as one
    // long line.
    qInfo().noquote() << table;
}

QTEST_MAIN(TestFaultMatrix)
#include "tst_fault_matrix.moc"

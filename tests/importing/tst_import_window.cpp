// File > Import a book list... through the real dialogs: the file dialog answered, the mapping
// and the preview read and changed on their widgets, the progress dialog run to its end or
// cancelled, and the catalogue, the index list and the messages looked at afterwards.
#include "WindowHarness.h"

#include "CatalogueLock.h"
#include "FuseVolume.h"
#include "ImportDialog.h"
#include "PlainLabel.h"
#include "ProgressDialog.h"
#include "Windows1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

const QStringList kThree{"Dune", "Emma", "Quiet Orbits"};

QByteArray listFile(const QString &name)
{
    QFile file(QStringLiteral(SHELFMARK_LISTS "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The titles of the catalogue file, in order.
QStringList titlesIn(const QByteArray &bytes)
{
    QStringList titles;
    for (qsizetype at = 0; at + BookRecord::Size <= bytes.size(); at += BookRecord::Size) {
        BookRecord record;
        std::memcpy(record.data(), bytes.constData() + at, BookRecord::Size);
        titles.append(decodeWindows1252(record.FieldText(Field::Title)));
    }
    return titles;
}

// One field of record number (from 1) of the catalogue file.
QString fieldOf(const QByteArray &bytes, int number, Field field)
{
    BookRecord record;
    std::memcpy(record.data(), bytes.constData() + (number - 1) * BookRecord::Size,
                BookRecord::Size);
    return decodeWindows1252(record.FieldText(field));
}

QString cell(QTableWidget *table, int row, Field field)
{
    QTableWidgetItem *item = table->item(row, int(field));
    return item ? item->text() : QString();
}

// The progress dialog run to its end.
void runToTheEnd(QDialog &dialog) { QTRY_VERIFY(dialog.property("finished").toBool()); }

class ImportHarness : public WindowHarness
{
public:
    void startWith(const QStringList &titles)
    {
        fixture.writeTitles(titles);
        start();
    }
    QString writeList(const QByteArray &bytes, const QString &name = QStringLiteral("list.csv"))
    {
        const QString path = QDir(fixture.folder()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    void importFile() { window->ui().action(QStringLiteral("mnuFileImport"))->trigger(); }
};

} // namespace

class TestImportWindow : public QObject
{
    Q_OBJECT

private slots:
    void addsAListToTheCatalogue_data();
    void addsAListToTheCatalogue();
    void aChangedMapping();
    void cancelAddsNothing_data();
    void cancelAddsNothing();
    void duplicatesSkippedOrAdded_data();
    void duplicatesSkippedOrAdded();
    void readOnlyWindowRefusesBeforeAnyDialog();
    void listChangedAfterItWasShownAddsNothing_data();
    void listChangedAfterItWasShownAddsNothing();
    void onlyAFileIsRead_data();
    void onlyAFileIsRead();
    void exportsAsTheToolWrites_data();
    void exportsAsTheToolWrites();
    void exportNeverReplacesTheCatalogue_data();
    void exportNeverReplacesTheCatalogue();
};

// A Goodreads-shaped and a LibraryThing-shaped file into a catalogue of three: what the dialog
// finds and shows, then the records at the end of the file, the list, the record shown and the
// one message.
void TestImportWindow::addsAListToTheCatalogue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QStringList>("mapping"); // "column=field" for a few columns
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("firstAuthor");
    QTest::addColumn<QString>("message");

    QTest::newRow("Goodreads")
        << listFile(QStringLiteral("goodreads.csv"))
        << "list.csv: UTF-8 text, values separated by commas, 3 rows under the header"
        << QStringList{"Book Id=(skip)", "ISBN13=ISBN", "Binding=Type", "My Review=Description"}
        << QStringList{"The Lantern Keeper", "Salt, and Other Stories"} << "Ada Finch"
        << "2 records were added to BOOK.DAT. Skipped: 1 title already in the catalogue.";
    QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("LibraryThing")
        << QByteArray(toUtf16(QString::fromUtf8(listFile(QStringLiteral("librarything.txt")))))
        << "list.csv: UTF-16LE text, values separated by tabs, 2 rows under the header"
        << QStringList{"Primary Author=Author", "Summary=(skip)", "Publication=Publisher"}
        << QStringList{"The Lantern Keeper", u"Ångström Days"_qs} << "Finch, Ada"
        << "2 records were added to BOOK.DAT.";
    // Excel's CSV in German: ANSI, not UTF-8, which the dialog finds by itself.
    QTest::newRow("a German spreadsheet")
        << listFile(QStringLiteral("excel-de.csv"))
        << "list.csv: windows-1252 text, values separated by semicolons, 4 rows under the header"
        << QStringList{"Title=Title", "Price=Price"} << QStringList{"Die Laterne", "Salz"}
        << "Ada Finch"
        << "2 records were added to BOOK.DAT. Skipped: 2 empty rows.";
}

void TestImportWindow::addsAListToTheCatalogue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, found);
    QFETCH(QStringList, mapping);
    QFETCH(QStringList, added);
    QFETCH(QString, firstAuthor);
    QFETCH(QString, message);
    ImportHarness h;
    h.startWith(kThree);
    const QString list = h.writeList(file);
    h.platform.answerFileDialog(list);
    h.platform.onNextDialog([&](QDialog &dialog) {
        auto &import = static_cast<ImportDialog &>(dialog);
        QCOMPARE(import.lblFound->text(), found);
        for (const QString &pair : mapping) {
            const QString column = pair.section(u'=', 0, 0);
            bool seen = false;
            for (qsizetype row = 0; row < import.fieldBoxes().size(); ++row) {
                if (import.columnCaptions().at(row)->text() != column)
                    continue;
                seen = true;
                QCOMPARE(import.fieldBoxes().at(row)->currentText(), pair.section(u'=', 1));
            }
            QVERIFY2(seen, qPrintable(column));
        }
        QCOMPARE(import.tblPreview->rowCount(), added.size());
        QCOMPARE(cell(import.tblPreview, 0, Field::Title), added.first());
        QCOMPARE(cell(import.tblPreview, 0, Field::Author), firstAuthor);
        QVERIFY2(import.lblCounts->text().startsWith(
                     QStringLiteral("To add: %1 records").arg(added.size())),
                 qPrintable(import.lblCounts->text()));
        QVERIFY(import.chkCut->isChecked());
        QVERIFY(import.chkReplace->isChecked());
        QVERIFY(!import.chkDuplicates->isChecked());
        QTest::mouseClick(import.cmdImport, Qt::LeftButton);
    });
    h.platform.onNextDialog(runToTheEnd);
    h.platform.answerNext(MessageAnswer::Ok);
    h.platform.takeEvents();
    h.importFile();

    QCOMPARE(titlesIn(h.fixture.bytes()), kThree + added);
    QCOMPARE(fieldOf(h.fixture.bytes(), 4, Field::Author), firstAuthor);
    QCOMPARE(h.list()->count(), kThree.size() + added.size());
    QCOMPARE(h.title(), added.first());
    QCOMPARE(h.list()->selection(), kThree.size());
    QCOMPARE(h.platform.messages(),
             QStringList{ScriptedPlatform::describe(message, QStringLiteral("ShelfMark"),
                                                    MessageIcon::Information, MessageButtons::Ok)});
    QCOMPARE(h.platform.pendingAnswers(), 0);
}

// A header the program does not know: no Title at first and Import greyed; the user gives
// each column its field, the preview follows, and the records take those fields.
void TestImportWindow::aChangedMapping()
{
    ImportHarness h;
    h.startWith(kThree);
    const QString list = h.writeList("Name,Writer,Shelf,Notes\r\nUlysses,James Joyce,attic,"
                                     + QByteArray(700, 'n') + "\r\n");
    h.platform.answerFileDialog(list);
    h.platform.onNextDialog([&](QDialog &dialog) {
        auto &import = static_cast<ImportDialog &>(dialog);
        QVERIFY(!import.cmdImport->isEnabled());
        QVERIFY2(import.lblFound->text().contains(u"Title"), qPrintable(import.lblFound->text()));
        const auto choose = [&](int column, const QString &field) {
            QComboBox *box = import.fieldBoxes().at(column);
            box->setCurrentIndex(box->findText(field));
        };
        choose(0, QStringLiteral("Title"));
        QVERIFY(import.cmdImport->isEnabled());
        QCOMPARE(cell(import.tblPreview, 0, Field::Title), QStringLiteral("Ulysses"));
        QCOMPARE(cell(import.tblPreview, 0, Field::Author), QString());
        choose(1, QStringLiteral("Author"));
        choose(3, QStringLiteral("Description"));
        QCOMPARE(cell(import.tblPreview, 0, Field::Author), QStringLiteral("James Joyce"));
        // 700 bytes in a field of 650: cut, and marked so.
        QTableWidgetItem *description = import.tblPreview->item(0, int(Field::Description));
        QCOMPARE(description->data(Qt::UserRole).toString(), QStringLiteral("cut"));
        QVERIFY(description->text().endsWith(QLatin1String("[cut]")));
        QVERIFY2(import.lblCounts->text().contains(u"Values cut to fit their field: 1"),
                 qPrintable(import.lblCounts->text()));
        QTest::mouseClick(import.cmdImport, Qt::LeftButton);
    });
    h.platform.onNextDialog(runToTheEnd);
    h.platform.answerNext(MessageAnswer::Ok);
    h.importFile();

    const QByteArray bytes = h.fixture.bytes();
    QCOMPARE(titlesIn(bytes), kThree + QStringList{"Ulysses"});
    QCOMPARE(fieldOf(bytes, 4, Field::Author), QStringLiteral("James Joyce"));
    QCOMPARE(fieldOf(bytes, 4, Field::Description), QString(650, u'n'));
    QCOMPARE(fieldOf(bytes, 4, Field::Type), QString());
}

// Cancel in the import dialog, or in the progress once the append has begun: the catalogue
// is as it was, with nothing left beside it, and nothing is said.
void TestImportWindow::cancelAddsNothing_data()
{
    QTest::addColumn<bool>("duringTheAppend");
    QTest::newRow("in the import dialog") << false;
    QTest::newRow("while the records are added") << true;
}

void TestImportWindow::cancelAddsNothing()
{
    QFETCH(bool, duringTheAppend);
    ImportHarness h;
    h.startWith(kThree);
    const QByteArray before = h.fixture.bytes();
    h.platform.answerFileDialog(h.writeList(listFile(QStringLiteral("goodreads.csv"))));
    h.platform.onNextDialog([&](QDialog &dialog) {
        auto &import = static_cast<ImportDialog &>(dialog);
        QTest::mouseClick(duringTheAppend ? import.cmdImport : import.cmdCancel, Qt::LeftButton);
    });
    int steps = 0;
    if (duringTheAppend) {
        h.platform.onNextDialog([&](QDialog &dialog) {
            auto &progress = static_cast<ProgressDialog &>(dialog);
            // Pressed once the copy is under way: the step after it stops the append.
            QObject::connect(&progress, &ProgressDialog::progressed, &progress, [&] {
                if (++steps == 1)
                    QTest::mouseClick(progress.cmdCancel, Qt::LeftButton);
            });
            QTRY_VERIFY(progress.finished());
            QVERIFY(progress.cancelled());
        });
    }
    h.platform.takeEvents();
    h.importFile();

    QCOMPARE(steps > 0, duringTheAppend);
    QCOMPARE(h.fixture.bytes(), before);
    QCOMPARE(QDir(h.fixture.folder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"BOOK.DAT", "list.csv"}));
    QCOMPARE(h.list()->count(), kThree.size());
    QCOMPARE(h.platform.messages(), QStringList());
    QCOMPARE(h.platform.pendingAnswers(), 0);
}

// A title the catalogue has (or the list had before) is skipped, as Add refuses it, unless the
// user asks for it to be added all the same.
void TestImportWindow::duplicatesSkippedOrAdded_data()
{
    QTest::addColumn<bool>("addThem");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("counted");
    QTest::newRow("skipped") << false << QStringList{"Ulysses"}
                             << "Titles already in the catalogue, skipped: 2 (Emma, Ulysses)";
    QTest::newRow("added all the same")
        << true << QStringList{"Emma", "Ulysses", "Ulysses"}
        << "Titles already in the catalogue, added all the same: 2 (Emma, Ulysses)";
}

void TestImportWindow::duplicatesSkippedOrAdded()
{
    QFETCH(bool, addThem);
    QFETCH(QStringList, added);
    QFETCH(QString, counted);
    ImportHarness h;
    h.startWith(kThree);
    h.platform.answerFileDialog(h.writeList("Title\r\nEmma\r\nUlysses\r\nUlysses\r\n"));
    h.platform.onNextDialog([&](QDialog &dialog) {
        auto &import = static_cast<ImportDialog &>(dialog);
        if (addThem)
            import.chkDuplicates->setChecked(true);
        QVERIFY2(import.lblCounts->text().contains(counted), qPrintable(import.lblCounts->text()));
        QTest::mouseClick(import.cmdImport, Qt::LeftButton);
    });
    h.platform.onNextDialog(runToTheEnd);
    h.platform.answerNext(MessageAnswer::Ok);
    h.importFile();
    QCOMPARE(titlesIn(h.fixture.bytes()), kThree + added);
}

// A catalogue another window holds is open for reading only: the command says so before it
// asks for a file, as Add does.
void TestImportWindow::readOnlyWindowRefusesBeforeAnyDialog()
{
    ImportHarness h;
    h.fixture.writeTitles(kThree);
    CatalogueLock other;
    QCOMPARE(other.take(h.fixture.path()), CatalogueLock::Outcome::Taken);
    h.platform.setAnswerOkByDefault(true);
    h.start();
    h.platform.takeEvents();
    const QByteArray before = h.fixture.bytes();
    h.importFile();
    const QStringList events = h.platform.takeEvents();
    QVERIFY2(!events.join(u'\n').contains(u"file dialog"), qPrintable(events.join(u'\n')));
    QVERIFY2(events.join(u'\n').contains(u"Cannot add record 4 to BOOK.DAT"),
             qPrintable(events.join(u'\n')));
    QCOMPARE(h.fixture.bytes(), before);
}

// The dialog shows what Import adds. A list another program changes after that (a spreadsheet
// saving it again, a download still being written) is not added as it now is, unseen, nor
// half of it: nothing is added, and the message says why.
void TestImportWindow::listChangedAfterItWasShownAddsNothing_data()
{
    QTest::addColumn<QByteArray>("changed");
    QTest::newRow("a row added") << QByteArray("Title\r\nUlysses\r\nWalden\r\nNadja\r\n");
    QTest::newRow("a title changed, the same length")
        << QByteArray("Title\r\nUlysses\r\nWaldon\r\n");
    QTest::newRow("cut short") << QByteArray("Title\r\nUlysses\r\n");
}

void TestImportWindow::listChangedAfterItWasShownAddsNothing()
{
    QFETCH(QByteArray, changed);
    ImportHarness h;
    h.startWith(kThree);
    const QByteArray before = h.fixture.bytes();
    const QString list = h.writeList("Title\r\nUlysses\r\nWalden\r\n");
    h.platform.answerFileDialog(list);
    h.platform.onNextDialog([&](QDialog &dialog) {
        auto &import = static_cast<ImportDialog &>(dialog);
        QVERIFY2(import.lblCounts->text().startsWith(u"To add: 2 records"),
                 qPrintable(import.lblCounts->text()));
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(file.write(changed), changed.size());
        file.close();
        QTest::mouseClick(import.cmdImport, Qt::LeftButton);
    });
    h.platform.onNextDialog(runToTheEnd);
    h.platform.answerNext(MessageAnswer::Ok);
    h.platform.takeEvents();
    h.importFile();
    QCOMPARE(h.fixture.bytes(), before);
    QCOMPARE(h.list()->count(), kThree.size());
    QCOMPARE(h.platform.messages(),
             QStringList{ScriptedPlatform::describe(
                 QStringLiteral("No record is added to BOOK.DAT; it is unchanged:\nlist.csv was "
                                "changed by another program after it was shown. Import it again "
                                "to see it as it is now."),
                 QStringLiteral("ShelfMark"), MessageIcon::Exclamation, MessageButtons::Ok)});
    QCOMPARE(QDir(h.fixture.folder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"BOOK.DAT", "list.csv"}));
}

// What the file dialog may give besides a file: a FIFO, which an open would wait on until some
// program wrote to it, and a folder. The dialog says what it is, offers nothing to add, and
// the catalogue stays as it was.
void TestImportWindow::onlyAFileIsRead_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("said");
    QTest::newRow("a FIFO") << true << "It is not a regular file but a FIFO, a device or a socket";
    QTest::newRow("a folder") << false << "Is a directory";
}

void TestImportWindow::onlyAFileIsRead()
{
    QFETCH(bool, fifo);
    QFETCH(QString, said);
    ImportHarness h;
    h.startWith(kThree);
    const QByteArray before = h.fixture.bytes();
    const QString path = QDir(h.fixture.folder()).filePath(QStringLiteral("list.csv"));
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir(h.fixture.folder()).mkdir(QStringLiteral("list.csv")));
    h.platform.answerFileDialog(path);
    bool shown = false;
    h.platform.onNextDialog([&](QDialog &dialog) {
        shown = true;
        auto &import = static_cast<ImportDialog &>(dialog);
        QVERIFY2(import.lblFound->text().contains(said), qPrintable(import.lblFound->text()));
        QVERIFY(!import.cmdImport->isEnabled());
        QTest::mouseClick(import.cmdCancel, Qt::LeftButton);
    });
    h.importFile();
    QVERIFY(shown);
    QCOMPARE(h.fixture.bytes(), before);
    QCOMPARE(h.platform.pendingAnswers(), 0);
}

// File > Export...: the file chosen holds, byte for byte, what shelfmark-export writes of the
// catalogue; a file already there is replaced whole, and Cancel leaves it as it was.
void TestImportWindow::exportsAsTheToolWrites_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("CSV") << "books.csv"
                         << "--csv" << false;
    QTest::newRow("the printable list") << "books.html"
                                        << "--html" << false;
    QTest::newRow("cancelled") << "books.csv"
                               << "--csv" << true;
}

void TestImportWindow::exportsAsTheToolWrites()
{
    QFETCH(QString, name);
    QFETCH(QString, mode);
    QFETCH(bool, cancel);
    ImportHarness h;
    QStringList titles;
    for (int i = 3000; i >= 1; --i)
        titles.append(QStringLiteral("Title, \"%1\"").arg(i));
    h.startWith(titles);
    const QString target = h.writeList("old contents", name);
    h.platform.answerFileDialog(target);
    h.platform.onNextDialog([&](QDialog &dialog) {
        auto &progress = static_cast<ProgressDialog &>(dialog);
        if (cancel)
            QObject::connect(&progress, &ProgressDialog::progressed, &progress,
                             [&] { QTest::mouseClick(progress.cmdCancel, Qt::LeftButton); });
        QTRY_VERIFY(progress.finished());
    });
    if (!cancel)
        h.platform.answerNext(MessageAnswer::Ok);
    h.window->ui().action(QStringLiteral("mnuFileExport"))->trigger();
    QCOMPARE(h.platform.pendingAnswers(), 0);

    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    if (cancel) {
        QCOMPARE(written.readAll(), QByteArray("old contents"));
        QCOMPARE(h.platform.messages(), QStringList());
        return;
    }
    QProcess tool;
    tool.start(QStringLiteral(SHELFMARK_EXPORT), {h.fixture.path(), mode});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(written.readAll(), tool.readAllStandardOutput());
    QVERIFY2(h.platform.messages().value(0).contains(
                 QStringLiteral("3000 records of BOOK.DAT exported to %1.").arg(name)),
             qPrintable(h.platform.messages().value(0)));
}

// The catalogue under another name than the window's is still the catalogue: reached through
// a link to its folder, or on a FAT drive, which folds letter case, named in other letters.
// The export writes nothing over it and says why.
void TestImportWindow::exportNeverReplacesTheCatalogue_data()
{
    QTest::addColumn<bool>("onFat");
    QTest::addColumn<QString>("name");
    QTest::newRow("through a link to its folder") << false << "BOOK.DAT";
    QTest::newRow("in small letters on FAT") << true << "book.dat";
}

void TestImportWindow::exportNeverReplacesTheCatalogue()
{
    QFETCH(bool, onFat);
    QFETCH(QString, name);
    QTemporaryDir here;
    std::optional<FuseVolume> volume;
    QString folder = here.filePath(QStringLiteral("books"));
    QString chosen = here.filePath(QStringLiteral("link"));
    if (onFat) {
        volume.emplace(FuseVolume::Kind::Vfat);
        if (!volume->error().isEmpty()) {
            if (qEnvironmentVariable("CI") == u"true")
                QFAIL(qPrintable(volume->error()));
            QSKIP(qPrintable(QStringLiteral("SKIPPED: ") + volume->error()));
        }
        folder = chosen = volume->folder();
    } else {
        QVERIFY(QDir(here.path()).mkdir(QStringLiteral("books")));
        QVERIFY(QFile::link(folder, chosen));
    }
    const QString catalogue = QDir(folder).filePath(QStringLiteral("BOOK.DAT"));
    QByteArray before;
    for (const QString &title : kThree)
        before += recordBytes(title.toLatin1());
    {
        QFile file(catalogue);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }
    {
        ScriptedPlatform platform;
        MainWindow window(platform, catalogue);
        window.load();
        platform.answerFileDialog(QDir(chosen).filePath(name));
        platform.answerNext(MessageAnswer::Ok);
        platform.takeEvents();
        window.ui().action(QStringLiteral("mnuFileExport"))->trigger();
        QCOMPARE(platform.messages(),
                 QStringList{ScriptedPlatform::describe(
                     QStringLiteral("%1 is not written:\nIt is the catalogue itself.").arg(name),
                     QStringLiteral("ShelfMark"), MessageIcon::Exclamation, MessageButtons::Ok)});
        QCOMPARE(platform.pendingAnswers(), 0);
    }
    QCOMPARE(fileContents(catalogue), before);
}

QTEST_MAIN(TestImportWindow)
#include "tst_import_window.moc"

#include "CatalogueTool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace shelfmark::tools;

namespace {

// Read like a manual page, since this is what a user of the tool first sees.
const char kManual[] = R"(NAME
    shelfmark-export - a ShelfMark catalogue as CSV or JSON, checked, or made from CSV

SYNOPSIS
    shelfmark-export BOOK.DAT --csv
    shelfmark-export BOOK.DAT --json
    shelfmark-export BOOK.DAT --check
    shelfmark-export --from-csv FILE.csv OUT.DAT [--cut] [--force]

DESCRIPTION
    A ShelfMark catalogue (BOOK.DAT) is a file of 999-byte records of Windows-1252 text.
    This tool reads one without changing it, or writes a new one.

    --csv   Prints every record as CSV (RFC 4180) in UTF-8 on standard output: a header
            row Title,Author,Year,Publisher,Description,ISBN,Type,Pages,Price, then one
            row per record in file order, each ending in CR LF. A value is quoted when it
            holds a comma, a quote or a line break, or starts with a space. The padding
            spaces after a value are left out; a line break in a description stays as it
            is stored (CR LF).

    --json  Prints the same records as a JSON array of objects, one per record, with the
            nine field names as keys.

    --check Reports the number of records, bytes at the end that do not make a whole
            record, and every byte that ShelfMark's boxes could not have written: a
            control character, or a line break anywhere but as CR LF in Description.

    --from-csv FILE.csv OUT.DAT
            Writes a new catalogue OUT.DAT from a CSV file such as --csv prints (UTF-8;
            the header row names the nine fields, in any order). Each value must be
            Windows-1252 text that fits its field: Title 70 bytes, Author 100, Year 4,
            Publisher 100, Description 650 (a line break counts two), ISBN 20, Type 30,
            Pages 10, Price 15. Every record that breaks a rule is named with its line,
            and then nothing is written. The new file is written under a temporary name
            beside OUT.DAT, synced, and renamed to OUT.DAT only when complete.

    A catalogue exported with --csv and read back with --from-csv is the same, byte for
    byte, as the one ShelfMark wrote.

OPTIONS
    --cut   With --from-csv: a value longer than its field is cut to the field's width
            (and named) instead of refusing the import.
    --force With --from-csv: replaces OUT.DAT if it exists; without it, an existing
            file is never touched.
    -h, --help
            Prints this text.
    -v, --version
            Prints the version.

EXIT STATUS
    0   success; with --check, the catalogue is sound
    1   --check found damage, or --from-csv refused records (nothing was written)
    2   wrong arguments, or a file could not be read or written (the reason is printed)

EXAMPLES
    shelfmark-export ~/.local/share/shelfmark/BOOK.DAT --csv > books.csv
    shelfmark-export --from-csv books.csv NEW.DAT
    shelfmark-export NEW.DAT --check
)";

int usageError(QTextStream &err, const QString &message)
{
    err << "shelfmark-export: " << message << "\nTry 'shelfmark-export --help'.\n";
    return ExitFailed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("shelfmark-export"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SHELFMARK_VERSION));

    QFile stdoutFile;
    if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
        return ExitFailed;
    QTextStream out(&stdoutFile);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption csv(QStringLiteral("csv"), QString());
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption check(QStringLiteral("check"), QString());
    const QCommandLineOption fromCsv(QStringLiteral("from-csv"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption cut(QStringLiteral("cut"), QString());
    const QCommandLineOption force(QStringLiteral("force"), QString());
    parser.addOptions({help, version, csv, json, check, fromCsv, cut, force});
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(err, parser.errorText());
    if (parser.isSet(help)) {
        out << kManual;
        return ExitOk;
    }
    if (parser.isSet(version)) {
        out << "shelfmark-export " << SHELFMARK_VERSION << '\n';
        return ExitOk;
    }

    const QStringList files = parser.positionalArguments();
    const int modes = int(parser.isSet(csv)) + int(parser.isSet(json)) + int(parser.isSet(check))
                      + int(parser.isSet(fromCsv));
    if (modes != 1)
        return usageError(err, QStringLiteral("give one of --csv, --json, --check, --from-csv"));
    if (parser.isSet(fromCsv)) {
        if (files.size() != 1)
            return usageError(err, QStringLiteral("--from-csv needs FILE.csv and OUT.DAT"));
        ImportOptions options;
        options.cutLongFields = parser.isSet(cut);
        options.replaceExisting = parser.isSet(force);
        return importCsv(parser.value(fromCsv), files.first(), options, out, err);
    }
    if (parser.isSet(cut) || parser.isSet(force))
        return usageError(err, QStringLiteral("--cut and --force go with --from-csv"));
    if (files.size() != 1)
        return usageError(err, QStringLiteral("name one catalogue file"));
    if (parser.isSet(check))
        return checkCatalogue(files.first(), out, err);
    out.flush();
    return parser.isSet(csv) ? exportCsv(files.first(), stdoutFile, err)
                             : exportJson(files.first(), stdoutFile, err);
}

/*
 * Turns the command line into one job of the tool, and the job's outcome into the exit status.
 * main calls runTool, which sets up the streams, parses the options and checks that they fit
 * together before a job starts. An import gets its settings in an ImportOptions and reports
 * through out, while the HTML and CSV exports write straight to stdoutFile, the device beneath
 * out. Whatever was printed through out has to pass through finished() before the status is
 * returned, because only there does a failed write change it.
 */
#include "CatalogueTool.h"
#include "HtmlList.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <new>
#include <optional>
#include <unistd.h>

using namespace shelfmark::tools;

namespace {

// The manual page is made from this text at build time (help2man), so the two cannot drift:
// headings end in a colon at the start of a line, options are indented two spaces, and no
// wrapped line starts with a dash.
const char kManual[] = R"(Usage: shelfmark-export BOOK.DAT --csv [--safe]
  or:  shelfmark-export BOOK.DAT --json
  or:  shelfmark-export BOOK.DAT --html
  or:  shelfmark-export BOOK.DAT --check
  or:  shelfmark-export --from-csv FILE.csv OUT.DAT [OPTION]...
  or:  shelfmark-export --from-csv FILE.csv --append BOOK.DAT [OPTION]...
shelfmark-export writes a ShelfMark catalogue as CSV, JSON or a printable HTML
list, checks one, or makes one from a CSV such as book-list services and
spreadsheets export.

A ShelfMark catalogue (BOOK.DAT) is a file of 999-byte records of Windows-1252
text. This tool reads one without changing it, or writes a new one. It reads and
writes record by record, so a catalogue of any size takes the same small memory.
A file name of - is standard input, which may be a pipe.

A catalogue exported with --csv and read back with --from-csv is the same, byte
for byte, as the one ShelfMark wrote.

Modes:
  --csv             Prints every record as CSV (RFC 4180) in UTF-8 on standard
                    output: a header row of the nine field names (Title, Author,
                    Year, Publisher, Description, ISBN, Type, Pages, Price, with
                    no blanks), then one row per record in file order, each
                    ending in CR LF. A value is quoted when it holds a comma, a
                    quote or a line break, or starts with a space. The padding
                    spaces after a value are left out; a line break stays as it
                    is stored (CR LF).
  --json            Prints the same records as a JSON array of objects, one per
                    record, with the nine field names as keys, in the order of
                    the fields.
  --html            Prints every record as one HTML page in UTF-8, for a browser
                    or a printer: a table in the order of ShelfMark's sorted
                    index (a dictionary order, letter case aside; equal titles
                    in file order), every value shown as the text it is, with a
                    style sheet that prints it landscape on A4 or Letter. The
                    titles are read first and ordered a part at a time in
                    temporary files that have no name (so none is ever left
                    behind), then each record is read by its number, so memory
                    holds neither the titles nor the records; standard input
                    cannot be read twice and is refused.
  --check           Reports every byte that ShelfMark never writes (a NUL, or a
                    line break byte outside a CR LF pair), the number of
                    records, and bytes at the end that do not make a whole
                    record.
  --from-csv FILE.csv OUT.DAT
                    Writes a new catalogue OUT.DAT from a CSV file such as --csv
                    prints, or a book list exported from elsewhere: see
                    Importing a CSV. The options may come before, between or
                    after the two names.

Importing a CSV:
  The header row names the columns, in any order; a field with no column stays
  empty, but a Title column is needed. A column is known by the field's name,
  its caption in ShelfMark's window ("No. of pages"), or the name a book-list
  export gives it: the columns of Goodreads' library export, LibraryThing's
  export, calibre's CSV catalogue and Tellico's CSV export are all known, each
  one to a field or, where a record has no field for it (a rating, a shelf,
  LibraryThing's Summary, which it makes from the title and author), skipped
  without a word; so are "Number of Pages" and "No. of pages". Letter
  case and blanks around and inside a name do not matter. --map COLUMN=FIELD
  says which field a column is, or skips it, before any of these.

  Where two columns give the same field, each record takes the first of them
  that is not empty: those --map names, in the order of the header, then the
  field's own name, then the exporters' names in this order: for Year, Year
  Published or Publication Year, Original Publication Year, Date, pubdate,
  Copyright Year; for ISBN, ISBN13 or ISBN#, then ISBNs; for Author, Primary
  Author, then authors; for Description, My Review or Plot Summary, Review,
  Comment, comments; for Type, Binding, then Media; for Pages, Number of Pages,
  then Page Count.

  The same name twice is refused, as is a column that is no field, unless
  --ignore-unknown skips them. A column with no name (a comma at the end of
  every line) is skipped when it holds nothing. Unless every column is a field
  by its own name, the tool first prints which column went to which field.

  Values are taken as people's files hold them: a spreadsheet's text guard
  ="0439023483" (and ="" for an empty value) is taken off any value, the
  brackets LibraryThing puts around an ISBN ([0439023483]) off the ISBN, and a
  Year written as a date (2008-09-14, with or without a time after it) is its
  year. Goodreads' line breaks in My Review, written <br/>, are line breaks
  again; LibraryThing's Publication ("Galahad Books (1998), Hardcover") gives
  the publisher only. A binding or medium (Binding, Media) is the Type only
  when it is one of ShelfMark's book types; "Hardcover" is none, so the Type is
  left empty and the report counts them, unless --map COLUMN=Type says to store
  them as they are. Nothing else in a value is changed.

  A row of delimiters only (;;;;;;;; below a spreadsheet's data) is skipped,
  and a row shorter than the header takes empty values for the cells missing at
  its end; both are counted in the report. A row longer than the header is
  refused.

  The file is UTF-8 unless --encoding names another. A UTF-16 or UTF-8 byte
  order mark at its start wins over --encoding, since the file was written in
  what it says (the tool says so when the two differ). The values are separated by commas, or by semicolons
  or TABs when the header row holds that one of the three and neither of the
  others; --delimiter names another. Rows may end in CR LF, LF or CR. Text is
  brought to Unicode's composed form (NFC) first, so an accent written as a
  combining mark counts as the one letter it makes.

  Each value must be Windows-1252 text that fits its field: Title 70 bytes,
  Author 100, Year 4, Publisher 100, Description 650, ISBN 20, Type 30, Pages
  10, Price 15. A line break (CR LF, LF or CR) is stored as CR LF and counts two
  bytes; a NUL is left out, and said so. Every record that breaks a rule is
  named with its line and column, and then nothing is written. Memory stays
  small whatever the file holds: no more of a value is kept than a field could
  use, and a header may have up to 1024 columns of up to 256 characters.

  The new file has no name until it is complete and synced; then it takes the
  name OUT.DAT. Killed at any moment, the tool leaves either nothing or the
  finished file, but for a hidden .OUT.DAT.shelfmark-export-PID.tmp beside
  OUT.DAT in two cases: on a file system that cannot make a file without a name
  (it is written under that name there), and in the moment before an existing
  OUT.DAT is replaced. The next import to OUT.DAT removes it once that process
  is gone.

Exit status:
  0   success; with --check, the catalogue is sound
  1   --check found damage, or --from-csv refused the CSV: a header it cannot
      take (a column that is no field, a name twice, no Title, a first line that
      looks like a record) or records that break a rule (nothing was written)
  2   wrong arguments (--map naming no column or no field included), or a file
      could not be read or written, standard output included (the reason is
      printed; a catalogue written in full before the report failed is said to
      be), or memory ran out

Options:
  --safe            With --csv: a value that starts with =, +, -, @, TAB or CR
                    gets a ' in front, so that a spreadsheet shows it as text
                    instead of running it as a formula (as OWASP advises for CSV
                    files opened in spreadsheets). Off by default, because such
                    a file no longer reads back byte for byte: the ' becomes
                    part of the value.
  --cut             With --from-csv: a value longer than its field is cut to the
                    field's width (and named) instead of refusing the record; a
                    line break is never cut in half.
  --force           With --from-csv: replaces OUT.DAT if it exists; without it,
                    an existing file is never touched. A catalogue that a
                    ShelfMark window holds open for changes is never replaced,
                    even so: the tool names the process that holds it and exits
                    with 2. While it reads the rows, the tool holds the
                    catalogue itself, so a window opened meanwhile opens it for
                    reading only and nothing typed there can be replaced.
  --replace         With --from-csv: a character that Windows-1252 cannot hold
                    is stored as "?", as ShelfMark's boxes store it, and named,
                    instead of refusing the record.
  --ignore-unknown  With --from-csv: skips the columns that are no field of a
                    record, and a second column of the same name.
  --map COLUMN=FIELD
                    With --from-csv: the column whose header is COLUMN goes to
                    FIELD (a field's name or caption), or is skipped when FIELD
                    is -. May be given again for other columns; each must name
                    a column of the header, checked before anything is written.
  --encoding NAME   With --from-csv: the CSV's character set, any name Qt knows:
                    utf-8, windows-1252 (what spreadsheets call ANSI), latin1,
                    utf-16 (after its byte order mark, else little-endian),
                    utf-16le, utf-16be and more.
  --delimiter CHAR  With --from-csv: the character between values, such as , or
                    ; or the word tab.
  --append BOOK.DAT
                    With --from-csv: adds the records after the last one of the
                    catalogue BOOK.DAT instead of writing a new one: all of them
                    or, when a record is refused or anything fails, none. The
                    catalogue and the new records are written to a new file
                    beside it, which takes its name once complete and synced,
                    so a kill or a power cut leaves it as it was or with every
                    record added. Refused while a ShelfMark window holds the
                    catalogue open for changes (the tool names who), and where
                    the catalogue would hold more than 2000000 records.
  -h, --help        Prints the usage, the modes and the options.
  -v, --version     Prints the version.

Examples:
  $ shelfmark-export ~/.local/share/shelfmark/BOOK.DAT --csv > books.csv
  $ shelfmark-export --from-csv books.csv NEW.DAT
  $ shelfmark-export --from-csv goodreads_library_export.csv NEW.DAT
  $ shelfmark-export --from-csv books.csv --append BOOK.DAT
  $ shelfmark-export --from-csv --map Name=Title --map Notes=- my.csv B.DAT
  $ shelfmark-export BOOK.DAT --html > books.html
  $ shelfmark-export --from-csv --encoding windows-1252 list.csv NEW.DAT
  $ shelfmark-export NEW.DAT --check
)";

// Its callers return the result directly as the exit status. It is called before a job starts, so
// a wrong command line leaves standard output empty and the catalogue untouched.
int usageError(QTextStream &err, const QString &message)
{
    err << "shelfmark-export: " << message << "\nTry 'shelfmark-export --help'.\n";
    return ExitFailed;
}

// The character --delimiter names: itself, or the word tab.
std::optional<QChar> delimiterNamed(const QString &name)
{
    // This test has to come before the one for length, since tab has three letters and \t, as
    // typed in a shell without further quoting, is two characters. The word matches in any letter
    // case, so TAB works too.
    if (name.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0
        || name == QLatin1String("\\t"))
        return QChar(u'\t');
    // A quote, CR or LF cannot separate values, because CSV already uses them to enclose a value
    // and to end a row. The size counts UTF-16 units: ";" has size 1 and passes, "::" has size 2
    // and is refused, and so is a single character outside the Basic Multilingual Plane, which
    // takes two units. A TAB typed as itself has size 1 and passes.
    if (name.size() != 1 || name == QLatin1String("\"") || name == QLatin1String("\r")
        || name == QLatin1String("\n"))
        return std::nullopt;
    return name.front();
}

// The whole run lives in this function so that the application object, the streams and all that a
// job holds are destroyed before main reports that memory ran out. The order of the checks decides
// which message a user sees when several things are wrong: parse errors first, then help and
// version, then the mode, then what belongs to that mode.
int runTool(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("shelfmark-export"));
    // SHELFMARK_VERSION must be a string literal, since QStringLiteral accepts nothing else.
    QCoreApplication::setApplicationVersion(QStringLiteral(SHELFMARK_VERSION));

    // Declared before the other streams, so it is destroyed after them. What it still buffers is
    // written at that point at the latest.
    QTextStream err(stderr);
    // Unbuffered, so that every write meets its error here and none waits for the exit.
    QFile stdoutFile;
    // QFile works on the descriptor the process already has. DontCloseHandle leaves that
    // descriptor open when stdoutFile is destroyed, as it belongs to the process and not to this
    // object.
    if (!stdoutFile.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                         QFileDevice::DontCloseHandle)) {
        err << "shelfmark-export: Cannot write the output: " << stdoutFile.errorString() << '\n';
        return ExitFailed;
    }
    // Declared after stdoutFile, so that it is destroyed first and its last flush still has a
    // device to write to.
    QTextStream out(&stdoutFile);
    // What a report printed on out came to: a failed write makes any outcome a failure.
    const auto finished = [&](int code) {
        // Text may still wait in the stream's own buffer, so the flush must come before the checks
        // or its failure would be missed. An earlier failure is found as well, because the stream
        // keeps its first bad status: the report of importCsv is flushed while the job runs, with
        // no check there, and is judged here. When both checks pass the job's own code goes back
        // unchanged, otherwise ExitFailed takes its place.
        out.flush();
        if (out.status() == QTextStream::Ok && stdoutFile.error() == QFileDevice::NoError)
            return code;
        err << "shelfmark-export: Cannot write the output: " << stdoutFile.errorString() << '\n';
        return int(ExitFailed);
    };

    // Help and version are declared as ordinary options, so the parser neither prints nor exits
    // for them. The text of --help is kManual, and the parser's own help text is never asked for,
    // so a new option needs its entry in kManual as well as its declaration here.
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption csv(QStringLiteral("csv"), QString());
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption html(QStringLiteral("html"), QString());
    const QCommandLineOption check(QStringLiteral("check"), QString());
    // A mode like the others: FILE.csv and OUT.DAT are the first two names, wherever the
    // options stand among them.
    const QCommandLineOption fromCsv(QStringLiteral("from-csv"), QString());
    const QCommandLineOption safe(QStringLiteral("safe"), QString());
    const QCommandLineOption cut(QStringLiteral("cut"), QString());
    const QCommandLineOption force(QStringLiteral("force"), QString());
    const QCommandLineOption replace(QStringLiteral("replace"), QString());
    const QCommandLineOption ignoreUnknown(QStringLiteral("ignore-unknown"), QString());
    // The third argument is what makes an option take a value: with it, --encoding latin1 uses up
    // the next word, and without it latin1 would count as a file name. The same holds for
    // --delimiter, --map and --append.
    const QCommandLineOption encoding(QStringLiteral("encoding"), QString(),
                                      QStringLiteral("NAME"));
    const QCommandLineOption delimiter(QStringLiteral("delimiter"), QString(),
                                       QStringLiteral("CHAR"));
    const QCommandLineOption map(QStringLiteral("map"), QString(), QStringLiteral("COLUMN=FIELD"));
    const QCommandLineOption append(QStringLiteral("append"), QString(),
                                    QStringLiteral("BOOK.DAT"));
    parser.addOptions({help, version, csv, json, html, check, fromCsv, safe, cut, force, replace,
                       ignoreUnknown, encoding, delimiter, map, append});
    // parse() only returns false on an unknown option or a missing value, where process() would
    // print and exit by itself. That keeps every exit on the path through runTool, with the
    // streams flushed and the tool's own status. Since this comes first, an unknown option is
    // reported even when --help is given too.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(err, parser.errorText());
    // Help and version are answered before the mode is checked, so they work without a file name
    // or a mode, and win over any mode given with them.
    if (parser.isSet(help)) {
        out << kManual;
        return finished(ExitOk);
    }
    if (parser.isSet(version)) {
        out << "shelfmark-export " << SHELFMARK_VERSION << '\n';
        return finished(ExitOk);
    }

    // What is left once the options and their values are taken out, in the order typed. A lone
    // dash counts as a name here and not as an option, which is how standard input can be asked
    // for.
    const QStringList files = parser.positionalArguments();
    // Each isSet() adds 0 or 1, so the sum is the number of different modes. No mode gives 0 and
    // --csv with --json gives 2, both refused below, while --csv typed twice still counts as 1.
    // From here on exactly one mode is set, and the code below relies on that when it picks a job
    // by elimination.
    const int modes = int(parser.isSet(csv)) + int(parser.isSet(json)) + int(parser.isSet(html))
                      + int(parser.isSet(check)) + int(parser.isSet(fromCsv));
    if (modes != 1)
        return usageError(err,
                          QStringLiteral("give one of --csv, --json, --html, --check, --from-csv"));
    // Checked ahead of the import branch, so that --safe is refused with --from-csv too and not
    // only with the other exports.
    if (parser.isSet(safe) && !parser.isSet(csv))
        return usageError(err, QStringLiteral("--safe goes with --csv"));
    if (parser.isSet(fromCsv)) {
        // Comes before the names are counted, so that a run with both options hears of the
        // conflict and not of a wrong number of files.
        if (parser.isSet(append) && parser.isSet(force))
            return usageError(err, QStringLiteral("--force replaces a catalogue, --append adds "
                                                  "to one: give one of them"));
        // The catalogue is the value of --append and so is not among the names, which leaves the
        // CSV as the only one. Without --append there must be two names, the CSV and then the
        // target. These counts also guarantee that first() and last() below have an element to
        // return.
        if (parser.isSet(append) && files.size() != 1)
            return usageError(err, QStringLiteral("--from-csv with --append needs FILE.csv alone"));
        if (!parser.isSet(append) && files.size() != 2)
            return usageError(err, QStringLiteral("--from-csv needs FILE.csv and OUT.DAT"));
        ImportOptions options;
        options.cutLongFields = parser.isSet(cut);
        options.replaceExisting = parser.isSet(force);
        options.replaceUnstorable = parser.isSet(replace);
        options.ignoreUnknown = parser.isSet(ignoreUnknown);
        // The name is passed on as typed. importCsv gives it to CsvReader and asks isValid()
        // before it reads a row.
        options.encoding = parser.value(encoding);
        // The value is looked at only when the option was given. That way an empty result can only
        // mean a name delimiterNamed() refused, and a run without the option keeps the default of
        // ImportOptions.
        if (parser.isSet(delimiter)) {
            options.delimiter = delimiterNamed(parser.value(delimiter));
            if (!options.delimiter)
                return usageError(err, QStringLiteral("--delimiter takes one character, or tab"));
        }
        // values() returns every --map in the order typed, where value() would return only the
        // last one.
        for (const QString &given : parser.values(map)) {
            // A header name may hold "=", a field name never does.
            const qsizetype split = given.lastIndexOf(u'=');
            // Only a text with no "=" at all is refused here. For "a=b=Title" the split is at 3,
            // so the column is "a=b" and the field "Title"; "Notes=-" gives "Notes" and "-".
            // Whether the column and the field exist cannot be told before the header is read, so
            // ImportColumns::read decides that.
            if (split < 0)
                return usageError(
                    err, QStringLiteral("--map takes COLUMN=FIELD, not \"%1\"").arg(given));
            options.maps.append({given.left(split), given.mid(split + 1)});
        }
        options.append = parser.isSet(append);
        // When appending, the last name is the CSV itself, so the target has to come from the
        // option.
        const QString target = options.append ? parser.value(append) : files.last();
        // By the time this returns, the import is over: with ExitOk, the new catalogue has its
        // name or the records have been added. What follows concerns only whether the report
        // reached standard output, and cannot undo the import.
        const int imported = importCsv(files.first(), target, options, out, err);
        // The catalogue is whole even when its report could not be printed: say so, since
        // a run again without --force would refuse the file now there.
        if (imported == ExitOk && finished(ExitOk) != ExitOk) {
            // finished() has already put the reason for the failed write on err, and this line
            // adds what became of the catalogue.
            err << "shelfmark-export: " << target
                << " was written in full; only the report of it could not be printed\n";
            return ExitFailed;
        }
        // Reached after a failed import, or after a good one whose report was printed. In the
        // second case the stream is already flushed and the repeated check changes nothing. In the
        // first, ExitDamaged turns into ExitFailed if standard output failed as well.
        return finished(imported);
    }
    // The import branch returns on every path, so from here the mode is an export or the check,
    // and an import option would have no effect. It is refused instead of being ignored: --csv
    // --cut ends with "--cut goes with --from-csv". The first one set in this list's order is
    // named, and names() holds just the long name for each of them. An option added for imports
    // alone belongs in this list too.
    for (const QCommandLineOption *importOnly :
         {&cut, &force, &replace, &ignoreUnknown, &encoding, &delimiter, &map, &append}) {
        if (parser.isSet(*importOnly))
            return usageError(
                err,
                QStringLiteral("--%1 goes with --from-csv").arg(importOnly->names().constFirst()));
    }
    // Both no name and several names are refused, so first() below is valid. A dash is accepted
    // here, and exportHtml refuses it for itself.
    if (files.size() != 1)
        return usageError(err, QStringLiteral("name one catalogue file"));
    // The findings go through out, so the result needs finished() to notice a report that could
    // not be written.
    if (parser.isSet(check))
        return finished(checkCatalogue(files.first(), out, err));
    // The exports below write to stdoutFile directly, past the buffer of out. Anything still in
    // that buffer has to go first, or it would appear after or inside their output.
    out.flush();
    // Returned without finished(), because exportHtml and exportCsv hand their bytes to an Output,
    // whose finish() checks the writes and puts the reason on err.
    if (parser.isSet(html))
        return exportHtml(files.first(), stdoutFile, err);
    // With the other four modes dealt with, a run without --csv can only be --json.
    return parser.isSet(csv) ? exportCsv(files.first(), stdoutFile, err, parser.isSet(safe))
                             : exportJson(files.first(), stdoutFile, err);
}

} // namespace

int main(int argc, char *argv[])
{
    // Memory that cannot be had is a failure like any other: said, never an abort. A new
    // catalogue is not given its name until it is whole, so nothing half made is left.
    try {
        // The returned value becomes the exit status of the process. Only std::bad_alloc is caught
        // here.
        return runTool(argc, argv);
    } catch (const std::bad_alloc &) {
        // The stack is unwound before this runs, so err is gone and its buffered messages come
        // before this line. fputs with a fixed text builds no string, where a QString or a new
        // stream would have to ask for memory again just after a request for it failed.
        std::fputs("shelfmark-export: not enough memory; nothing was written\n", stderr);
        return ExitFailed;
    }
}

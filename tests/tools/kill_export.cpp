// Runs one --from-csv and dies by SIGKILL just before file step N:
//     kill_export CSV OUT.DAT N unnamed|named new|replace|append
// "named" makes the file system refuse a file without a name, as some do. With N 0 it runs
// to its end and prints how many file steps it took.
#include "CatalogueTool.h"
#include "SystemFile.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cerrno>
#include <csignal>

using namespace shelfmark;
using namespace shelfmark::tools;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 6) {
        err << "usage: kill_export CSV OUT.DAT N unnamed|named new|replace|append\n";
        return 2;
    }
    const int killAt = args.at(3).toInt();
    const bool named = args.at(4) == QLatin1String("named");
    int steps = 0;
    bool refused = false;
    setFaultHook([&](FileOp op, const QString &path) {
        if (++steps == killAt)
            std::raise(SIGKILL);
        // The temporary file's making, never the catalogue's opening (--append opens it first).
        if (named && op == FileOp::Create && path.endsWith(QLatin1String(".tmp")) && !refused) {
            refused = true;
            return EOPNOTSUPP;
        }
        return 0;
    });
    ImportOptions options;
    options.replaceExisting = args.at(5) == QLatin1String("replace");
    options.append = args.at(5) == QLatin1String("append");
    QString report;
    QTextStream out(&report);
    const int code = importCsv(args.at(1), args.at(2), options, out, err);
    setFaultHook({});
    QTextStream(stdout) << steps << '\n';
    return code;
}

// Runs one writing operation through the window and dies by SIGKILL just before file step N:
//     kill_driver OPERATION FOLDER DRIVE_A N
// With N 0 it runs to its end and prints the steps it took, one "kind<TAB>path" a line.
#include "FileSteps.h"
#include "Operations.h"

#include "Catalogue.h"

#include <QApplication>
#include <QTextStream>

#include <csignal>

using namespace shelfmark;
using namespace shelfmark::test;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const std::optional<Operation> operation =
        args.size() == 5 ? operationNamed(args.at(1)) : std::nullopt;
    if (!operation) {
        QTextStream(stderr) << "usage: kill_driver add|update|delete|backup|restore FOLDER "
                               "DRIVE_A STEP\n";
        return 2;
    }
    ScriptedPlatform platform;
    platform.setDriveA(args.at(3));
    MainWindow window(platform, Catalogue::pathIn(args.at(2)));
    window.load();
    window.show();
    prepare(*operation, window, platform);

    FileSteps steps(args.at(4).toInt(), [](const FileStep &) {
        std::raise(SIGKILL);
        return 0;
    });
    perform(*operation, window);
    QTextStream out(stdout);
    for (const FileStep &step : steps.steps())
        out << fileOpName(step.op) << '\t' << step.path << '\n';
    return 0;
}

// vormid-cli with the catalogue commands' runs linked in rather than loaded: the build with
// crash points (CMakeLists.txt).

#include "cli/CatalogueCommands.h"
#include "cli/CommandLine.h"
#include "cli/DocumentCommands.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QList<vormid::cli::Command> commands = vormid::cli::catalogueCommands() + vormid::cli::documentCommands();
    return vormid::cli::runCommandLine(commands, app.arguments().mid(1), out, err);
}

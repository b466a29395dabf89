// vormid-cli: the catalogue of templates and the filling of documents, without windows.

#include "cli/CatalogueCommands.h"
#include "cli/CatalogueModule.h"
#include "cli/CommandLine.h"
#include "cli/DocumentCommands.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QList<vormid::cli::Command> commands =
        vormid::cli::catalogueCommands(vormid::cli::catalogueRunFromModule) + vormid::cli::documentCommands();
    return vormid::cli::runCommandLine(commands, app.arguments().mid(1), out, err);
}

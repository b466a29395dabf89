// vormid-cli: the catalogue of templates and the filling of documents, without windows.

#include "cli/BatchCommands.h"
#include "cli/CatalogueCommands.h"
#include "cli/CommandLine.h"
#include "cli/DocumentCommands.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QList<vormid::cli::Command> commands = vormid::cli::catalogueCommands() + vormid::cli::batchCommands() + vormid::cli::documentCommands();
    return vormid::cli::runCommandLine(commands, app.arguments().mid(1), out, err);
}

// vormid-cli: the catalogue of templates and the filling of documents, without windows.

#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include <QCoreApplication>

#include <optional>

int main(int argc, char* argv[])
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The words are parsed before Qt is started: help, the version and wrong words need none of it.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const vormid::cli::Parsed parsed = vormid::cli::parseCommandLine(vormid::cli::allCommands(), args);
    if (const auto* printed = std::get_if<vormid::cli::Printed>(&parsed))
        return vormid::cli::print(*printed, out, err);
    const auto& toRun = std::get<vormid::cli::ToRun>(parsed);
    std::optional<QCoreApplication> app;
    if (toRun.command->needsApplication(toRun.invocation))
        app.emplace(argc, argv);
    return vormid::cli::run(toRun, out, err);
}

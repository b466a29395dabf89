#include "AddStandardCommand.h"
#include "AnchorsCommand.h"
#include "Command.h"
#include "FillCommand.h"
#include "InitCommand.h"
#include "ListCommand.h"
#include "SampleWorkspaceCommand.h"

#include <QCoreApplication>

#include <exception>
#include <memory>
#include <vector>

using vormid::cli::Command;

namespace {

std::vector<std::unique_ptr<Command>> makeCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<vormid::cli::InitCommand>());
    commands.push_back(std::make_unique<vormid::cli::ListCommand>());
    commands.push_back(std::make_unique<vormid::cli::AddStandardCommand>());
    commands.push_back(std::make_unique<vormid::cli::FillCommand>());
    commands.push_back(std::make_unique<vormid::cli::AnchorsCommand>());
    commands.push_back(std::make_unique<vormid::cli::SampleWorkspaceCommand>());
    return commands;
}

void printOverview(const std::vector<std::unique_ptr<Command>>& commands, QTextStream& out)
{
    out << "Использование: vormid-cli КОМАНДА [АРГУМЕНТЫ...]\n"
        << "Работает в текущей папке, как и программа vormid.\n\nКоманды:\n";
    for (const auto& command : commands)
        out << "  " << command->name().leftJustified(14) << command->summary() << '\n';
    out << "\nvormid-cli КОМАНДА --help: справка по команде.\n";
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto commands = makeCommands();

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printOverview(commands, args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const auto& command : commands) {
        if (command->name() != name)
            continue;
        if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
            out << command->help() << '\n';
            return 0;
        }
        try {
            return command->execute(args, out, err);
        } catch (const std::exception& e) {
            out.flush();
            err << "vormid-cli " << name << ": " << QString::fromUtf8(e.what()) << '\n';
            return 1;
        }
    }
    err << "vormid-cli: неизвестная команда «" << name << "»\n";
    printOverview(commands, err);
    return 2;
}

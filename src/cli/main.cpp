#include "AddStandardCommand.h"
#include "AnchorsCommand.h"
#include "Command.h"
#include "FillCommand.h"
#include "InitCommand.h"
#include "ListCommand.h"
#include "SampleWorkspaceCommand.h"
#include "app/WorkingFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <optional>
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
    out << "Использование: vormid-cli [--workdir ПАПКА] КОМАНДА [АРГУМЕНТЫ...]\n"
        << "Работает в той же рабочей папке, что и программа vormid: в ПАПКЕ, если она указана;\n"
        << "иначе в текущей папке, если в ней есть Vormid_DB.mdb или way.txt; иначе в папке\n"
        << "данных $XDG_DATA_HOME/vormid (обычно ~/.local/share/vormid).\n\nКоманды:\n";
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
    std::optional<QString> workdir;
    if (!args.isEmpty() && args.first().startsWith(QLatin1String("--workdir="))) {
        workdir = args.takeFirst().mid(10);
    } else if (!args.isEmpty() && args.first() == QLatin1String("--workdir")) {
        args.removeFirst();
        if (args.isEmpty()) {
            err << "vormid-cli: параметру --workdir нужна папка\n";
            return 2;
        }
        workdir = args.takeFirst();
    }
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
            for (const qsizetype i : command->pathArguments()) {
                if (i < args.size() && !args[i].isEmpty())
                    args[i] = QFileInfo(args[i]).absoluteFilePath();
            }
            if (command->usesWorkingFolder())
                vormid::app::enterWorkingFolder(workdir);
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

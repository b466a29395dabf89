#pragma once

// The one argument handling of vormid-cli, for every command:
//
//   vormid-cli [--workdir DIR] [--database CONNINFO] COMMAND [ITS OPTIONS] [--] [ITS ARGUMENTS]
//
// Options come first: the global ones before the command's name, the command's own before its
// positional arguments. The first positional argument, or "--", ends the options, so a value
// may be anything, "-h" included. "vormid-cli --help" lists the commands, "vormid-cli COMMAND
// --help" gives the command's help, "vormid-cli --version" the version; they exit 0. Wrong
// arguments print what is wrong and the usage on standard error and exit 2, before anything
// else happens. Parsing needs no application object: what is only printed starts none.

#include "cli/Command.h"

#include <QList>
#include <QStringList>
#include <QTextStream>

#include <variant>

namespace vormid::cli {

// What the words ask for: help to print and an exit code (0 for help asked for, 2 for wrong
// arguments), or a command to run.
struct Printed
{
    QString text;
    int exitCode = 0;
};
struct ToRun
{
    const Command* command;
    Invocation invocation;
};
using Parsed = std::variant<Printed, ToRun>;

// Parses args, the words after the program's name, against commands. Path arguments come back
// absolute, resolved against the current directory; names without the blanks around them.
Parsed parseCommandLine(const QList<const Command*>& commands, const QStringList& args);

// Prints what was parsed to be printed, help to out when asked for and to err otherwise;
// returns its exit code.
int print(const Printed& printed, QTextStream& out, QTextStream& err);

// Runs the command in the working folder its invocation names; returns the exit code. A
// failure goes to err as "vormid-cli NAME: reason", with exit code 1.
int run(const ToRun& toRun, QTextStream& out, QTextStream& err);

} // namespace vormid::cli

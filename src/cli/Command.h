#pragma once

// One small class per command of vormid-cli.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace vormid::cli {

class Command
{
public:
    virtual ~Command() = default;
    virtual QString name() const = 0;
    // One line for the overview of all commands.
    virtual QString summary() const = 0;
    // The full help of the command: usage line and what it does.
    virtual QString help() const = 0;
    // Whether the command works on the working folder's database and settings files;
    // vormid-cli makes that folder the current directory before it runs one that does.
    virtual bool usesWorkingFolder() const { return true; }
    // Positions in args of file and folder arguments: they are read relative to the folder
    // vormid-cli was started in, not to the working folder.
    virtual QList<qsizetype> pathArguments() const { return {}; }
    // args are the words after the command's name. Returns the exit code; errors go to err.
    virtual int execute(const QStringList& args, QTextStream& out, QTextStream& err) = 0;
};

} // namespace vormid::cli

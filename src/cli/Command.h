#pragma once

// A command of vormid-cli, described as data: its name, what it does, its options and its
// positional arguments. CommandLine parses every command's words by this description, in one
// place, and builds the usage and help texts from it.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace vormid::cli {

struct Option
{
    QString name;      // "--kind"
    QString valueName; // "ВИД"; empty for an option without a value
    QString help;      // one line for the command's help
    bool path = false; // its value is a file or folder, read as Argument::path says
};

struct Argument
{
    enum class Count { One, Optional, Any };
    QString name; // "ШАБЛОН.docx"
    Count count = Count::One;
    // A file or folder: read relative to the folder vormid-cli was started in, whatever the
    // working folder.
    bool path = false;
};

// A command's words, parsed.
struct Invocation
{
    std::optional<QString> workdir;  // --workdir, given before the command's name
    std::optional<QString> database; // --database, given before the command's name
    QMap<QString, QString> options; // by name; an option without a value has the empty text
    QStringList arguments;          // the positional arguments, in order
};

// Runs a command; returns the exit code. A failure throws std::exception, whose text
// vormid-cli prints after the command's name, exiting with 1.
using Run = std::function<int(const Invocation& invocation, QTextStream& out, QTextStream& err)>;

struct Command
{
    QString name;
    QString summary;     // one line for the overview of all commands
    QString description; // the help below the usage line
    QList<Option> options;
    bool oneOptionAtMost = false; // the options are alternatives
    QList<Argument> arguments;
    Run run;

    // "Использование: vormid-cli NAME [OPTIONS] ARGUMENTS"
    QString usage() const;
    // The usage line, then the description.
    QString help() const;
};

} // namespace vormid::cli

#pragma once

// A command of vormid-cli: its description as data (name, summary, options, positional
// arguments) and its run, together in one file of its own (Fill.cpp, List.cpp, ...), listed
// once in Commands.cpp. CommandLine parses every command's words by its description, in one
// place, and builds the usage and help texts from it; a run reads its options through the
// constants it declared them with, never by their spelling.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace vormid::cli {

class Workplace;

struct Option
{
    QString name;      // "--kind"
    QString valueName; // "ВИД"; empty for an option without a value
    QString help;      // one line for the command's help
    // The values it takes, when they are few: any other is wrong (compared without regard to
    // letter case). Empty: any value.
    QStringList values = {};
    bool path = false; // its value is a file or folder, read as Argument::Type::Path says
    // Why a value is wrong (empty when it is right), for values a list cannot give.
    QString (*wrongValue)(const QString& value) = nullptr;
};

struct Argument
{
    enum class Count { One, Optional, Any };
    enum class Type {
        Text, // taken as given
        Name, // a template's or a document's name: the blanks around it are dropped
        // A file or folder: read relative to the folder vormid-cli was started in, whatever
        // the working folder.
        Path,
    };
    QString name; // "ШАБЛОН.docx"
    Count count = Count::One;
    Type type = Type::Text;
    // A path's endings, when it must have one of them (".csv", ".xlsx"; any letter case).
    QStringList extensions = {};
};

// A command's words, parsed.
struct Invocation
{
    std::optional<QString> workdir;  // --workdir, given before the command's name
    std::optional<QString> database; // --database, given before the command's name
    QHash<const Option*, QString> options; // the command's own, given; without a value, the empty text
    QStringList arguments;                 // the positional arguments, in order

    bool isSet(const Option& option) const { return options.contains(&option); }
    QString value(const Option& option) const { return options.value(&option); }
};

// One run of a command: its words, where it works, and where it writes.
struct Run
{
    const Invocation& invocation;
    Workplace& place;
    QTextStream& out;
    QTextStream& err;
};

class Command
{
public:
    virtual ~Command() = default;

    // Runs the command; returns the exit code. A failure throws std::exception, whose text
    // vormid-cli prints after the command's name, exiting with 1.
    virtual int execute(Run& run) const = 0;
    // Whether the run needs Qt's application object (the store's database drivers, external
    // programs, the locale of the environment). A run that only reads and writes documents
    // needs none, and starts sooner without it.
    virtual bool needsApplication(const Invocation&) const { return true; }

    // "Использование: vormid-cli NAME [OPTIONS] ARGUMENTS"
    QString usage() const;
    // The usage line, then the description and a line per option.
    QString help() const;

    QString name;
    QString summary;     // one line for the overview of all commands
    QString description; // the help below the usage line
    QList<const Option*> options;
    // How many of the options may be given: they are alternatives when at most or exactly one.
    enum class Choice { Any, AtMostOne, ExactlyOne };
    Choice choice = Choice::Any;
    QList<Argument> arguments;

protected:
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
};

} // namespace vormid::cli

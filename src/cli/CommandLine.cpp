/*
 * Turns the words after the program's name into either text to print or a command to run, and then
 * carries out whichever it is. Words are taken from the front of one list: parseCommandLine
 * consumes the global options and the command's name, then hands the rest, with the partly filled
 * Invocation, to parseCommand, which takes the command's options and judges its arguments. The
 * caller passes the result to print or to run. Options are recorded by the address of their
 * description, so the Command objects must outlive what is parsed from them.
 */
#include "cli/CommandLine.h"

#include "cli/Workplace.h"
#include "templates/PathRules.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>

namespace vormid::cli {

namespace {

const QString kProgram = QStringLiteral("vormid-cli");
const QString kWorkdir = QStringLiteral("--workdir");
const QString kDatabase = QStringLiteral("--database");
const QString kEndOfOptions = QStringLiteral("--");

bool isHelp(const QString& word)
{
    return word == QLatin1String("--help") || word == QLatin1String("-h");
}

// An option's value as the list of its values is compared with it.
QString foldedValue(const QString& value)
{
    // Normalized first, so that a letter typed as base plus combining mark, such as "й" in two
    // code points, equals the same letter in one.
    return value.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// A word that stands for an option: it starts with "-" and is more than "-" (which, like any
// other word, is an argument).
bool looksLikeOption(const QString& word)
{
    // "--" passes this test too, so both parsing loops must check for it before they look a word
    // up as an option.
    return word.size() > 1 && word.startsWith(QLatin1Char('-'));
}

QString overview(const QList<const Command*>& commands)
{
    QString text;
    QTextStream out(&text);
    out << "Использование: vormid-cli [--workdir ПАПКА] [--database ПОДКЛЮЧЕНИЕ] КОМАНДА [ПАРАМЕТРЫ] [АРГУМЕНТЫ...]\n"
        << "Работает в той же рабочей папке, что и программа vormid: в ПАПКЕ, если она указана;\n"
        << "иначе в текущей папке, если в ней есть Vormid_DB.mdb, way.txt или db.txt; иначе в папке\n"
        << "данных $XDG_DATA_HOME/vormid (обычно ~/.local/share/vormid).\n"
        << "База шаблонов та, что записана в файле db.txt рабочей папки: база на сервере PostgreSQL\n"
        << "или, если файла нет или он пуст, файл Vormid_DB.mdb рабочей папки. --database заменяет её\n"
        << "на одну команду: строка подключения libpq («host=… dbname=… user=…») или адрес\n"
        << "postgresql://…; пустая строка означает Vormid_DB.mdb. Пароль в строке не указывается:\n"
        << "он берётся из ~/.pgpass.\n"
        << "Параметры команды идут перед её аргументами; первый аргумент или «--» завершает\n"
        << "параметры, так что аргумент может начинаться с «-».\n"
        << "vormid-cli --version: версия программы.\n\nКоманды:\n";
    // Summaries line up two columns after the longest name: with names of 5 and 12 characters both
    // are padded to 14.
    qsizetype width = 0;
    for (const Command* command : commands)
        width = std::max(width, command->name.size());
    for (const Command* command : commands)
        out << "  " << command->name.leftJustified(width + 2) << command->summary << '\n';
    out << "\nvormid-cli КОМАНДА --help: справка по команде.";
    return text;
}

// The exit code 2 is also what makes print choose the error stream.
Printed wrongWords(const QString& reason, const QString& help)
{
    return {reason + QLatin1Char('\n') + help, 2};
}

// What is wrong with the options given, judged together once all are read: alternatives
// given together or none of them, a value of an option that takes few that is none of them.
std::optional<QString> wrongOptions(const Command& command, const Invocation& invocation)
{
    QStringList given; // in the order the command lists them
    for (const Option* option : command.options) {
        if (invocation.isSet(*option))
            given << option->name;
    }
    // Two or more fail here for AtMostOne and ExactlyOne alike, so the next test has only the
    // empty case left to catch.
    if (command.choice != Command::Choice::Any && given.size() > 1)
        return QStringLiteral("параметры %1 не указываются вместе").arg(given.join(QStringLiteral(", ")));
    if (command.choice == Command::Choice::ExactlyOne && given.isEmpty()) {
        QStringList names;
        for (const Option* option : command.options)
            names << option->name;
        return QStringLiteral("укажите один из параметров %1").arg(names.join(QStringLiteral(", ")));
    }
    for (const Option* option : command.options) {
        // An option with both a wrongValue function and a list of values must pass both; the
        // function is asked first, and only about an option that was given.
        if (invocation.isSet(*option) && option->wrongValue) {
            const QString reason = option->wrongValue(invocation.value(*option));
            if (!reason.isEmpty())
                return QStringLiteral("%1: %2").arg(option->name, reason);
        }
        if (!invocation.isSet(*option) || option->values.isEmpty())
            continue;
        const QString text = invocation.value(*option);
        const QString value = foldedValue(text);
        // Folding serves the comparison alone: the invocation keeps the value in the letter case
        // it was typed in, so a command reading it must allow for that.
        if (std::none_of(option->values.begin(), option->values.end(),
                         [&value](const QString& v) { return foldedValue(v) == value; })) {
            // One arg call fills all the places at once, so a typed value containing "%3" is shown
            // as typed and not filled in by the next argument.
            return QStringLiteral("у параметра %1 нет значения «%2»; возможные значения: %3")
                .arg(option->name, text, option->values.join(QStringLiteral(", ")));
        }
    }
    return std::nullopt;
}

// The command's own words: options first, then the positional arguments.
Parsed parseCommand(const Command& command, QStringList words, Invocation invocation)
{
    const auto wrong = [&command](const QString& reason) {
        return wrongWords(QStringLiteral("%1 %2: %3").arg(kProgram, command.name, reason), command.help());
    };
    // A value is taken together with its option inside the loop and never reaches this test, so
    // "--kind -h" gives the value "-h" and not the help.
    while (!words.isEmpty() && looksLikeOption(words.first())) {
        const QString word = words.takeFirst();
        if (word == kEndOfOptions)
            break;
        // Help returns at once, before the options are judged together and the arguments counted,
        // so an incomplete command line still gets it.
        if (isHelp(word))
            return Printed{command.help(), 0};
        // Only the first "=" divides the word: "--kind=a=b" is the option "--kind" with the value
        // "a=b".
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? word : word.left(equals);
        const auto found = std::find_if(command.options.begin(), command.options.end(),
                                        [&name](const Option* o) { return o->name == name; });
        if (found == command.options.end())
            return wrong(QStringLiteral("неизвестный параметр «%1»").arg(word));
        const Option& option = **found;
        if (invocation.isSet(option))
            return wrong(QStringLiteral("параметр %1 указан дважды").arg(name));
        QString value;
        // Even "--name=" with nothing after the sign is refused for an option without a value.
        if (option.valueName.isEmpty()) {
            if (equals >= 0)
                return wrong(QStringLiteral("параметру %1 не нужно значение").arg(name));
        } else if (equals >= 0) {
            value = word.mid(equals + 1);
        } else if (!words.isEmpty()) {
            value = words.takeFirst();
        } else {
            return wrong(QStringLiteral("параметру %1 нужно значение %2").arg(name, option.valueName));
        }
        // Resolved while parsing, before run creates the Workplace. An empty value stays empty
        // instead of becoming a folder's path.
        if (option.path && !value.isEmpty())
            value = QFileInfo(value).absoluteFilePath();
        invocation.options.insert(&option, value);
    }
    // Must wait for the end of the loop: whether alternatives clash or one is lacking is known
    // only when all options are read.
    if (const std::optional<QString> reason = wrongOptions(command, invocation))
        return wrong(*reason);

    qsizetype required = 0;
    bool unbounded = false;
    for (const Argument& argument : command.arguments) {
        // The comparison adds 1 or 0. With one One and one Optional argument, required is 1 and
        // the description's size, 2, is the upper limit; a single Any lifts that limit.
        required += argument.count == Argument::Count::One;
        unbounded = unbounded || argument.count == Argument::Count::Any;
    }
    if (words.size() < required)
        return wrong(QStringLiteral("не хватает аргументов"));
    // This also guards the loop below: a command that describes no arguments gets past here only
    // without words, so the index there cannot become -1.
    if (!unbounded && words.size() > command.arguments.size())
        return wrong(QStringLiteral("лишний аргумент «%1»").arg(words.at(command.arguments.size())));
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Words beyond the descriptions share the last one: with two descriptions and four words,
        // the indexes are 0, 1, 1, 1. An argument of count Any therefore has to be described last.
        const Argument& argument = command.arguments.at(std::min(i, command.arguments.size() - 1));
        QString& word = words[i];
        // Checked before the path is made absolute, so the message shows the word as it was typed.
        if (!argument.extensions.isEmpty()
            && std::none_of(argument.extensions.begin(), argument.extensions.end(),
                            [&word](const QString& e) { return word.endsWith(e, Qt::CaseInsensitive); })) {
            return wrong(QStringLiteral("имя файла «%1» должно кончаться на %2")
                             .arg(word, argument.extensions.join(QStringLiteral(" или "))));
        }
        if (argument.type == Argument::Type::Name)
            word = templates::enteredName(word);
        else if (argument.type == Argument::Type::Path && !word.isEmpty())
            word = QFileInfo(word).absoluteFilePath();
    }
    invocation.arguments = words;
    return ToRun{&command, invocation};
}

// "--kind ВИД", or the name alone for an option without a value.
QString shown(const Option& option)
{
    return option.valueName.isEmpty() ? option.name : option.name + QLatin1Char(' ') + option.valueName;
}

} // namespace

QString Command::usage() const
{
    QString line = QStringLiteral("Использование: %1 %2").arg(kProgram, name);
    QStringList shownOptions;
    for (const Option* option : options)
        shownOptions << shown(*option);
    // Alternatives as "[--a X | --b Y]", others each in brackets of its own.
    const QString between = choice == Choice::Any ? QStringLiteral("] [") : QStringLiteral(" | ");
    if (!shownOptions.isEmpty())
        line += QStringLiteral(" [%1]").arg(shownOptions.join(between));
    for (const Argument& argument : arguments) {
        switch (argument.count) {
        case Argument::Count::One: line += QLatin1Char(' ') + argument.name; break;
        case Argument::Count::Optional: line += QStringLiteral(" [%1]").arg(argument.name); break;
        case Argument::Count::Any: line += QStringLiteral(" [%1...]").arg(argument.name); break;
        }
    }
    return line;
}

QString Command::help() const
{
    QString text = usage() + QLatin1Char('\n') + description;
    for (const Option* option : options)
        text += QStringLiteral("\n  %1 %2").arg(shown(*option).leftJustified(16), option->help);
    // A longer option is not cut at 16 characters; its help then simply starts further right.
    return text;
}

Parsed parseCommandLine(const QList<const Command*>& commands, const QStringList& args)
{
    QStringList words = args;
    Invocation invocation;
    const auto wrong = [&commands](const QString& reason) {
        return wrongWords(QStringLiteral("%1: %2").arg(kProgram, reason), overview(commands));
    };
    while (!words.isEmpty() && looksLikeOption(words.first())) {
        const QString word = words.takeFirst();
        if (word == kEndOfOptions)
            break;
        if (isHelp(word))
            return Printed{overview(commands), 0};
        if (word == QLatin1String("--version"))
            return Printed{QStringLiteral("%1 %2").arg(kProgram, QStringLiteral(VORMID_VERSION)), 0};
        // The global options: each a value, given as "--name VALUE" or "--name=VALUE", once.
        const struct
        {
            const QString& name;
            // References into the invocation: assigning through the table fills the field itself.
            std::optional<QString>& value;
            QString valueName;
        } globals[] = {{kWorkdir, invocation.workdir, QStringLiteral("папка")},
                       {kDatabase, invocation.database, QStringLiteral("строка подключения")}};
        // The "=" is part of the prefix, so "--workdirs" does not pass for "--workdir".
        const auto global = std::find_if(std::begin(globals), std::end(globals), [&word](const auto& g) {
            return word == g.name || word.startsWith(g.name + QLatin1Char('='));
        });
        if (global == std::end(globals))
            return wrong(QStringLiteral("неизвестный параметр «%1»").arg(word));
        // The optional tells an empty value from none: after "--database=" a second "--database"
        // is still a repetition.
        if (global->value)
            return wrong(QStringLiteral("параметр %1 указан дважды").arg(global->name));
        if (word != global->name) {
            // "--workdir" has 9 characters, so the value of "--workdir=/a" starts at position 10.
            global->value = word.mid(global->name.size() + 1);
        } else if (words.isEmpty()) {
            return wrong(QStringLiteral("параметру %1 нужна %2").arg(global->name, global->valueName));
        } else {
            global->value = words.takeFirst();
        }
    }
    // The same text as for "--help", but with exit code 2, so it goes to the error stream.
    if (words.isEmpty())
        return Printed{overview(commands), 2};
    const QString name = words.takeFirst();
    // A command of two words ("cards import") before one of the first word alone.
    if (!words.isEmpty()) {
        // For "cards import x" the name matches with "import" included, and mid(1) drops that
        // word, leaving "x" to the command.
        const QString twoWords = name + QLatin1Char(' ') + words.first();
        for (const Command* command : commands) {
            if (command->name == twoWords)
                return parseCommand(*command, words.mid(1), invocation);
        }
    }
    for (const Command* command : commands) {
        if (command->name == name)
            return parseCommand(*command, words, invocation);
    }
    return wrong(QStringLiteral("неизвестная команда «%1»").arg(name));
}

int print(const Printed& printed, QTextStream& out, QTextStream& err)
{
    (printed.exitCode == 0 ? out : err) << printed.text << '\n';
    return printed.exitCode;
}

int run(const ToRun& toRun, QTextStream& out, QTextStream& err)
{
    try {
        // Created inside the try, so a std::exception from preparing the working folder is
        // reported like one from the command itself.
        Workplace place(toRun.invocation.workdir, toRun.invocation.database);
        Run run{toRun.invocation, place, out, err};
        return toRun.command->execute(run);
    } catch (const std::exception& e) {
        // Flushed first, so that lines the command had already written come before the reason
        // where both streams share a terminal.
        out.flush();
        err << kProgram << ' ' << toRun.command->name << ": " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}

} // namespace vormid::cli

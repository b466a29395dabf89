// vormid-cli's one argument handling, over its real commands: what the words ask for, before
// anything runs.

#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace vormid::cli;

namespace {

// A command to run, as "name; workdir=DIR; database=TEXT; --option=value ...; argument|argument".
QString describe(const ToRun& run)
{
    // The name is always the first part; a global option adds a part only when it was given, so an
    // expected text without "workdir=" also checks that none was set.
    QStringList parts{run.command->name};
    if (run.invocation.workdir)
        parts << QStringLiteral("workdir=") + *run.invocation.workdir;
    // Tests whether the option was given, not whether it has text: "--database=" yields
    // "database=", and leaving the option out yields nothing.
    if (run.invocation.database)
        parts << QStringLiteral("database=") + *run.invocation.database;
    QStringList options;
    // The options follow the order in which the command declares them, not the order of the words
    // typed. An option without a value, such as --update, comes out as "--update=".
    for (const Option* option : run.command->options) {
        if (run.invocation.isSet(*option))
            options << option->name + QLatin1Char('=') + run.invocation.value(*option);
    }
    if (!options.isEmpty())
        parts << options.join(QLatin1Char(' '));
    // Added even when there are no arguments, which is why the expected text of such a run ends in
    // "; ", as in "sample; ".
    parts << run.invocation.arguments.join(QLatin1Char('|'));
    return parts.join(QStringLiteral("; "));
}

} // namespace

// Nothing is executed here: parseCommandLine() returns either a command to run with its
// invocation, or a text to print with an exit code, and the tests look at that result. The rows
// use the program's real commands, so a change to a command's options or arguments can change what
// is expected here.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void usageLines_data();
    void usageLines();
};

// The program's own name is not among the args. An expected text that begins with "vormid-cli
// NAME:" does more than compare: it also makes parse() look for the usage of that command.
void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode"); // -1: a command runs
    QTest::addColumn<QString>("expected"); // the run (describe), or a part of the printed text

    // File arguments are made absolute against the current folder, so the expected paths can only
    // be put together when the test runs.
    const QString here = QDir::currentPath();
    // Help and the overview.
    QTest::newRow("nothing") << QStringList{} << 2 << "Команды:";
    // The same overview as for no words at all, but asked for, so the exit code is 0 instead of 2.
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Команды:";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "Команды:";
    QTest::newRow("a command's help") << QStringList{"list", "--help"} << 0
                                      << "Использование: vormid-cli list [--kind ВИД | --search ТЕКСТ]";
    QTest::newRow("a command's -h") << QStringList{"fill", "-h"} << 0 << "Использование: vormid-cli fill [--overwrite]";
    // Global options before the command's name.
    QTest::newRow("--workdir") << QStringList{"--workdir", "/w", "init"} << -1 << "init; workdir=/w; ";
    QTest::newRow("--workdir=") << QStringList{"--workdir=/w", "init"} << -1 << "init; workdir=/w; ";
    QTest::newRow("--workdir without folder") << QStringList{"--workdir"} << 2
                                              << "vormid-cli: параметру --workdir нужна папка";
    // The value has blanks and equals signs of its own and must arrive whole.
    QTest::newRow("--database") << QStringList{"--database", "host=h dbname=d", "list"} << -1
                                << "list; database=host=h dbname=d; ";
    // An empty value is still a value: the option counts as given, unlike in the rows without it.
    QTest::newRow("--database= empty") << QStringList{"--database=", "list"} << -1 << "list; database=; ";
    QTest::newRow("both global options") << QStringList{"--database=postgresql://h/d", "--workdir", "/w", "init"} << -1
                                         << "init; workdir=/w; database=postgresql://h/d; ";
    QTest::newRow("--database without value") << QStringList{"--database"} << 2
                                              << "vormid-cli: параметру --database нужна строка подключения";
    // A repeated option is an error; neither the first nor the last value wins.
    QTest::newRow("--database twice") << QStringList{"--database=a", "--database=b", "list"} << 2
                                      << "vormid-cli: параметр --database указан дважды";
    QTest::newRow("unknown global option") << QStringList{"--bogus", "init"} << 2
                                           << "vormid-cli: неизвестный параметр «--bogus»";
    QTest::newRow("unknown command") << QStringList{"nothing"} << 2 << "vormid-cli: неизвестная команда «nothing»";
    // A command's options before its arguments; the first argument or -- ends them.
    QTest::newRow("option and value") << QStringList{"list", "--kind", "стандарт"} << -1 << "list; --kind=стандарт; ";
    QTest::newRow("option=value") << QStringList{"list", "--kind=стандарт"} << -1 << "list; --kind=стандарт; ";
    // The word after an option that needs a value is taken as that value whatever it looks like,
    // so -h does not ask for help here.
    QTest::newRow("a value like an option") << QStringList{"list", "--search", "-h"} << -1 << "list; --search=-h; ";
    // After the first argument every word is an argument. A value to fill in may therefore begin
    // with a dash.
    QTest::newRow("-h after the first argument") << QStringList{"fill", "T", "O.docx", "12", "-h"} << -1
                                                 << "fill; T|O.docx|12|-h";
    // The -- itself is dropped and lets the first argument begin with a dash. In the next row it
    // comes after an argument, has no special meaning any more and is kept.
    QTest::newRow("-- ends the options") << QStringList{"fill", "--", "-T", "O.docx"} << -1 << "fill; -T|O.docx";
    QTest::newRow("-- after an argument") << QStringList{"fill", "T", "O.docx", "--"} << -1 << "fill; T|O.docx|--";
    // A lone dash is neither taken for an option nor turned into a path in the current folder.
    QTest::newRow("- is an argument") << QStringList{"anchors", "-"} << -1 << "anchors; -";
    // Only the file becomes absolute; the title and the description stay as typed.
    QTest::newRow("path made absolute") << QStringList{"add-standard", "А", "Б", "f.docx"} << -1
                                        << "add-standard; А|Б|" + here + "/f.docx";
    QTest::newRow("optional argument left out") << QStringList{"sample"} << -1 << "sample; ";
    // "cards" is a command too, so the longer name has to be tried first, or "export" would be
    // taken for an argument of "cards".
    QTest::newRow("a command of two words") << QStringList{"cards", "export", "к.csv"} << -1
                                            << "cards export; " + here + "/к.csv";
    QTest::newRow("two words, its option") << QStringList{"cards", "import", "--update", "к.xlsx"} << -1
                                          << "cards import; --update=; " + here + "/к.xlsx";
    // The counterpart of the two rows above: the next word does not complete a longer name, so
    // "cards" alone is the command.
    QTest::newRow("the first word alone") << QStringList{"cards", "--kind", "own"} << -1 << "cards; --kind=own; ";
    // Wrong arguments: the reason and the command's usage.
    QTest::newRow("option without its value") << QStringList{"list", "--kind"} << 2
                                              << "vormid-cli list: параметру --kind нужно значение ВИД";
    QTest::newRow("alternatives together") << QStringList{"list", "--kind", "a", "--search", "b"} << 2
                                           << "vormid-cli list: параметры --kind, --search не указываются вместе";
    QTest::newRow("an option twice") << QStringList{"list", "--kind", "a", "--kind", "b"} << 2
                                     << "vormid-cli list: параметр --kind указан дважды";
    // --workdir is known only before the command's name; after it the command's own options apply.
    QTest::newRow("an option the command has not") << QStringList{"init", "--workdir", "/w"} << 2
                                                   << "vormid-cli init: неизвестный параметр «--workdir»";
    // F ends the options, so --help is a second argument, and sample takes at most one.
    QTest::newRow("an option after an argument") << QStringList{"sample", "F", "--help"} << 2
                                                 << "vormid-cli sample: лишний аргумент «--help»";
    QTest::newRow("too few arguments") << QStringList{"add-standard", "А", "Б"} << 2
                                       << "vormid-cli add-standard: не хватает аргументов";
    QTest::newRow("too many arguments") << QStringList{"list", "x"} << 2 << "vormid-cli list: лишний аргумент «x»";
    QTest::newRow("a kind there is not") << QStringList{"list", "--kind", "client"} << 2
                                         << "vormid-cli list: у параметра --kind нет значения «client»; возможные значения: "
                                            "стандарт, клиентский";
    QTest::newRow("a day that is no date") << QStringList{"journal", "--from", "вчера"} << 2
                                           << "vormid-cli journal: --from: «вчера» — не дата; нужны день, месяц и год";
    // The form is right but February has no day 31, so the date must be checked against the
    // calendar and not only by its pattern.
    QTest::newRow("a day that does not exist") << QStringList{"journal", "--to=31.02.2026"} << 2
                                               << "vormid-cli journal: --to: «31.02.2026» — не дата";
    // Both spellings are accepted, and the invocation keeps the text as typed: 5.3.2026 is not
    // rewritten.
    QTest::newRow("a day in either spelling") << QStringList{"journal", "--from=5.3.2026", "--to", "2026-03-31"} << -1
                                              << "journal; --from=5.3.2026 --to=2026-03-31; ";
    // The kind is matched without regard to case but also passed on as typed, so the command that
    // runs gets «КЛИЕНТСКИЙ».
    QTest::newRow("a kind in other letters") << QStringList{"list", "--kind=КЛИЕНТСКИЙ"} << -1 << "list; --kind=КЛИЕНТСКИЙ; ";
    // Leaving out both alternatives is an error for this command, while list, which also has two,
    // runs without either.
    QTest::newRow("neither of two alternatives") << QStringList{"copy-catalogue"} << 2
                                                 << "vormid-cli copy-catalogue: укажите один из параметров --to, --from";
    QTest::newRow("a table neither .csv nor .xlsx") << QStringList{"table", "Договор", "x.ods"} << 2
                                                    << "vormid-cli table: имя файла «x.ods» должно кончаться на .csv или .xlsx";
    // The ending is compared without regard to case, and the name keeps its capitals.
    QTest::newRow("a table in capitals") << QStringList{"batch", "Договор", "X.XLSX"} << -1
                                         << "batch; Договор|" + here + "/X.XLSX";
    QTest::newRow("an output neither .docx nor .pdf") << QStringList{"fill", "T", "out.doc"} << 2
                                                      << "vormid-cli fill: имя файла «out.doc» должно кончаться на .docx или .pdf";
    // Names as the windows take them: the blanks around them dropped; other words as given.
    QTest::newRow("a name with blanks around it") << QStringList{"add-standard", " Акт\t", " описание ", "f.docx"} << -1
                                                  << "add-standard; Акт| описание |" + here + "/f.docx";
    // Blanks in a value to fill in belong to the document's text and must survive.
    QTest::newRow("a value with blanks around it") << QStringList{"fill", "T", "O.docx", " a "} << -1 << "fill; T|O.docx| a ";
    // The macro has to be a string literal, since it is joined to the text before it by the
    // compiler.
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "vormid-cli " VORMID_VERSION;
}

// A row with -1 must give a run, compared whole through describe(); the others must give a printed
// text, of which the expected text is only a part.
void tst_CommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    const QList<const Command*> commands = allCommands();

    const Parsed parsed = parseCommandLine(commands, args);
    if (exitCode < 0) {
        // If a text came back instead of a run, the test fails with that text; std::get below
        // would only throw without saying why.
        if (const auto* printed = std::get_if<Printed>(&parsed))
            QFAIL(qPrintable(printed->text));
        QCOMPARE(describe(std::get<ToRun>(parsed)), expected);
        return;
    }
    // Must come before std::get, which throws when the other alternative is held.
    QVERIFY(std::holds_alternative<Printed>(parsed));
    const Printed& printed = std::get<Printed>(parsed);
    QCOMPARE(printed.exitCode, exitCode);
    // The overview names every command apart from its summary, the longest name too.
    if (printed.text.contains(QStringLiteral("\nКоманды:\n"))) {
        // Two blanks have to follow the name, so the line of "cards export" cannot stand in for
        // that of "cards".
        for (const Command* command : commands)
            QVERIFY2(printed.text.contains(QStringLiteral("\n  %1  ").arg(command->name)), qPrintable(command->name));
    }
    QVERIFY2(printed.text.contains(expected), qPrintable(printed.text));
    // A wrong word of a command is followed by that command's usage.
    static const QRegularExpression commandError(QStringLiteral("^vormid-cli (\\S+):"));
    // The pattern is applied to the expected text, not to the printed one. "vormid-cli list: ..."
    // gives "list"; "vormid-cli: ..." has no blank after the program's name, does not match and
    // needs no usage. A name of two words does not match either, since \S+ stops at the blank.
    if (const QRegularExpressionMatch match = commandError.match(expected); match.hasMatch())
        QVERIFY2(printed.text.contains(QStringLiteral("\nИспользование: vormid-cli ") + match.captured(1)),
                 qPrintable(printed.text));
}

// The rows cover the notation: square brackets for what may be left out, a bar between
// alternatives, the accepted endings after a file's name, and dots for an argument that repeats.
void tst_CommandLine::usageLines_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("usage");
    QTest::newRow("init") << "init" << "Использование: vormid-cli init";
    QTest::newRow("list") << "list" << "Использование: vormid-cli list [--kind ВИД | --search ТЕКСТ]";
    QTest::newRow("add-standard") << "add-standard"
                                  << "Использование: vormid-cli add-standard НАЗВАНИЕ ОПИСАНИЕ ФАЙЛ.docx|.doc|.odt|.rtf";
    QTest::newRow("fill") << "fill"
                          << "Использование: vormid-cli fill [--overwrite] [--allow-missing] ШАБЛОН.docx ДОКУМЕНТ.docx|.pdf "
                             "[ЗНАЧЕНИЕ...]";
    QTest::newRow("anchors") << "anchors" << "Использование: vormid-cli anchors ДОКУМЕНТ.docx";
    QTest::newRow("convert") << "convert"
                             << "Использование: vormid-cli convert [--overwrite] ДОКУМЕНТ.doc|.odt|.rtf ДОКУМЕНТ.docx";
    QTest::newRow("sample") << "sample" << "Использование: vormid-cli sample [ПАПКА]";
    QTest::newRow("copy-catalogue") << "copy-catalogue"
                                    << "Использование: vormid-cli copy-catalogue [--to ПОДКЛЮЧЕНИЕ | --from ПОДКЛЮЧЕНИЕ]";
}

// The usage line is compared whole, and the help must begin with that same line followed by a line
// break, so the two cannot drift apart.
void tst_CommandLine::usageLines()
{
    QFETCH(QString, command);
    QFETCH(QString, usage);
    for (const Command* c : allCommands()) {
        if (c->name == command) {
            QCOMPARE(c->usage(), usage);
            QVERIFY(c->help().startsWith(usage + QLatin1Char('\n')));
            return;
        }
    }
    // Reached only when no command has the name, because a match returns above. Without it a
    // renamed command would pass unchecked.
    QFAIL("no such command");
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"

// vormid-cli init, list and add-standard, run as a user would: the built program in a
// working folder of its own.

#include "util/CliRun.h"
#include "util/TestData.h"

#include "docx/DocxBuilder.h"
#include "store/TemplateStore.h"
#include "templates/AnchorReport.h"
#include "templates/Messages.h"
#include "templates/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vormid::store;

namespace {

using Run = vormid::test::CliRun;

// A file that is missing or cannot be opened gives an empty array. Tests use this to check that a
// document is gone: they compare with QByteArray().
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fixture that cannot be written whole ends the test program through qFatal, so no check is ever
// made against a half-prepared folder. A short write counts as a failure too.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Put where the catalogue belongs. The commands must refuse it, and the tests compare the file
// with these bytes to see that it was not overwritten.
const QByteArray kForeign("Это не база\r\n");
// A Word document, which add-standard copies byte for byte; and a file that only looks like one.
const QByteArray kSourceBytes = QByteArray::fromStdString(vormid::engine::DocxBuilder().paragraph("Бланк").build());
// It begins with PK and the bytes 3 and 4, as a ZIP archive and so a .docx does, but no archive
// follows. A check of the first bytes alone would accept it.
const QByteArray kNotADocument("PK\x03\x04 не настоящий docx", 31);

} // namespace

// Each row works in a temporary folder of its own: the test lays out catalogue, settings and
// documents there, runs the program as a separate process through run() or runIn(), then reads the
// folder and the catalogue again. The crash tests use a second build, VORMID_CLI_CRASHING_PATH,
// which dies at a named step. Exit code 1 stands for a refused or failed command and 2 for wrong
// arguments or, with check, an unknown name.
class tst_StoreCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void help_data();
    void help();
    void initCommand_data();
    void initCommand();
    void listCommand_data();
    void listCommand();
    void addStandard_data();
    void addStandard();
    void addStandardConverts_data();
    void addStandardConverts();
    void registerCommand_data();
    void registerCommand();
    void workingFolder_data();
    void workingFolder();
    void addStandardCrashLeavesBothOrNeither_data();
    void addStandardCrashLeavesBothOrNeither();
    void sampleKilledEndsWhole_data();
    void sampleKilledEndsWhole();
    void removeFindsOrMakesTheTrash_data();
    void removeFindsOrMakesTheTrash();
    void sampleCommand();
    void sampleOnACatalogueWithoutTemplates_data();
    void sampleOnACatalogueWithoutTemplates();
    void readingCreatesNoCatalogue_data();
    void readingCreatesNoCatalogue();
    void showAndRemove_data();
    void showAndRemove();
    void databaseThatIsNoFile_data();
    void databaseThatIsNoFile();
    void checkCommand_data();
    void checkCommand();
    void oneProgram();

private:
    // Needs m_dir, so it may be used in tests and helpers but not in the _data functions, which
    // run before init(). That is why rows write "@" or "%1" where a path is expected.
    QString path(const QString& relative) const { return QDir(m_dir->path()).filePath(relative); }
    // Only names the folder. A test has to create it and write its path into way.txt before the
    // program takes it as the template folder.
    QString templates() const { return path(QStringLiteral("шаблоны")); }
    // The subfolder where add-standard puts its documents. Tests leave it unmade unless the row is
    // about it, because a failed add must not leave it behind.
    QString package() const { return path(QStringLiteral("шаблоны/Стандартный пакет")); }
    // vormid-cli started in the test's folder and told to work there. A command that has not
    // ended after timeoutMs is killed and gives exit code -1.
    Run run(const QStringList& args, int timeoutMs = 60000)
    {
        // --workdir has to come before the command: workingFolder() shows that after the command
        // it is refused with exit code 2.
        return runIn(m_dir->path(), QStringList{QStringLiteral("--workdir"), m_dir->path()} + args, timeoutMs);
    }
    // vormid-cli started in a folder, with home/ and data/ of the test's folder as the user's.
    // crashAt: the step where the build with crash points dies (exit code -1).
    Run runIn(const QString& folder, const QStringList& args, int timeoutMs = 60000,
              const QString& program = QStringLiteral(VORMID_CLI_PATH), const QString& crashAt = {})
    {
        // The rest of the environment is inherited, but HOME and XDG_DATA_HOME point into the
        // test's folder, so the trash and the data folder of whoever runs the tests stay
        // untouched. Neither folder is created here; a test that needs one makes it itself.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        // Set only when a step is named, so an ordinary run gets no crash request from here.
        if (!crashAt.isEmpty())
            env.insert(QStringLiteral("VORMID_TEST_CRASH_AT"), crashAt);
        return vormid::test::runCli(program, args, folder, env, timeoutMs);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each data row, so every row begins with an empty folder: no catalogue, no way.txt,
// no template folder.
void tst_StoreCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Destroying the QTemporaryDir deletes the folder with everything the program made in it, after a
// failed row as well.
void tst_StoreCommands::cleanup()
{
    m_dir.reset();
}

void tst_StoreCommands::help_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("init") << QStringLiteral("init");
    QTest::newRow("list") << QStringLiteral("list");
    QTest::newRow("add-standard") << QStringLiteral("add-standard");
    QTest::newRow("register") << QStringLiteral("register");
    QTest::newRow("show") << QStringLiteral("show");
    QTest::newRow("remove") << QStringLiteral("remove");
    QTest::newRow("check") << QStringLiteral("check");
}

// Checks a command's help, and then the general usage text, which the program prints to standard
// error when it gets no command.
void tst_StoreCommands::help()
{
    QFETCH(QString, command);
    const Run r = run({command, QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.outText().startsWith(QStringLiteral("Использование: vormid-cli ") + command), qPrintable(r.outText()));
    QVERIFY(!QFile::exists(path(defaultDatabaseName()))); // help touches nothing
    QVERIFY(run({}).err.contains(command));             // and the overview names the command
}

void tst_StoreCommands::initCommand_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // part of stdout, or of stderr on failure
    QTest::newRow("missing database") << QString() << 0 << QStringLiteral("создана");
    QTest::newRow("existing database") << QStringLiteral("existing") << 0 << QStringLiteral("уже есть");
    QTest::newRow("foreign file") << QStringLiteral("foreign") << 1 << QStringLiteral("не является базой данных Vormid");
    // The exit code also chooses the arguments: initCommand() adds a superfluous word exactly when
    // 2 is expected.
    QTest::newRow("extra argument") << QString() << 2 << QStringLiteral("Использование: vormid-cli init");
}

// Runs init on a folder with no catalogue, one with a template in it, or one with a foreign file
// in its place, and checks that init never replaces what is there.
void tst_StoreCommands::initCommand()
{
    QFETCH(QString, setup);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const QString db = path(defaultDatabaseName());
    // The template makes the catalogue recognisable: if init made a new one over it, the count
    // below would be 0 instead of 1.
    if (setup == QLatin1String("existing"))
        TemplateStore(db).add_template(QStringLiteral("Акт"), QString());
    if (setup == QLatin1String("foreign"))
        writeBytes(db, kForeign);

    const Run r = run(exitCode == 2 ? QStringList{QStringLiteral("init"), QStringLiteral("лишнее")} : QStringList{QStringLiteral("init")});
    QCOMPARE(r.exitCode, exitCode);
    // Success is reported on standard output, refusals and usage on standard error. Both are shown
    // if the check fails, since the text may have gone to the other one.
    QVERIFY2((exitCode == 0 ? r.outText() : r.err).contains(output), qPrintable(r.outText() + r.err));
    if (setup == QLatin1String("foreign")) {
        QCOMPARE(readBytes(db), kForeign);
        // The message has to give the file's full path, so the user can tell which file is meant.
        QVERIFY(r.err.contains(db));
    } else if (exitCode == 0) {
        QCOMPARE(TemplateStore(db).list_templates(TemplateFilter::all()).size(), setup.isEmpty() ? 0 : 1);
    } else {
        // Wrong arguments are found before anything is opened, so no catalogue appears.
        QVERIFY(!QFile::exists(db));
    }
}

void tst_StoreCommands::listCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // whole stdout, or part of stderr on failure

    // The description's CR LF and tab each become one space.
    const QString lease = QStringLiteral("Договор аренды\tНа год со второй строкой и табуляцией\n");
    // Templates are listed in the order listCommand() adds them, and a filter keeps that order.
    // Each line is the name, a tab and the description; the tab stays when the description is
    // empty.
    const QString all = lease + QStringLiteral("Акт 100%\tПроцент\nДОГОВОР поставки\t\na_b\tДругой вид\n");
    QTest::newRow("all") << QStringList{} << 0 << all;
    QTest::newRow("empty search lists all") << QStringList{"--search", ""} << 0 << all;
    QTest::newRow("kind") << QStringList{"--kind", "стандарт"} << 0 << lease;
    // The kind is compared without regard to letter case, for Cyrillic letters too.
    QTest::newRow("kind other case") << QStringList{"--kind", "КЛИЕНТСКИЙ"} << 0 << QStringLiteral("Акт 100%\tПроцент\nДОГОВОР поставки\t\n");
    QTest::newRow("search any case") << QStringList{"--search", "дОг"} << 0
                                     << lease + QStringLiteral("ДОГОВОР поставки\t\n");
    // In an SQL LIKE pattern the percent sign and the underscore are wildcards. Here they must be
    // taken literally: "%" finds only "Акт 100%" and "_" only "a_b". As wildcards, each would list
    // all four templates.
    QTest::newRow("search percent") << QStringList{"--search", "%"} << 0 << QStringLiteral("Акт 100%\tПроцент\n");
    QTest::newRow("search underscore") << QStringList{"--search", "_"} << 0 << QStringLiteral("a_b\tДругой вид\n");
    // Finding nothing is a success with empty output, not an error.
    QTest::newRow("search nothing found") << QStringList{"--search", "нет"} << 0 << QString();
    QTest::newRow("kind without value") << QStringList{"--kind"} << 2 << QStringLiteral("Использование: vormid-cli list");
    QTest::newRow("both filters") << QStringList{"--kind", "стандарт", "--search", "а"} << 2 << QStringLiteral("Использование");
    QTest::newRow("unknown option") << QStringList{"--all"} << 2 << QStringLiteral("Использование");
    QTest::newRow("unknown kind") << QStringList{"--kind", "client"} << 2
                                  << QStringLiteral("у параметра --kind нет значения «client»");
    // This word never reaches the program. listCommand() takes it as the sign to put a foreign
    // file in place of the catalogue, and clears the arguments.
    QTest::newRow("foreign database") << QStringList{"foreign"} << 1 << QStringLiteral("не является базой данных Vormid");
}

// Success is compared with the whole of standard output, so a surplus line or a changed order
// fails. On failure standard output must stay empty, so a script reading it gets no half list.
void tst_StoreCommands::listCommand()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    const QString db = path(defaultDatabaseName());
    if (args == QStringList{QStringLiteral("foreign")}) {
        writeBytes(db, kForeign);
        args.clear();
    } else {
        TemplateStore store(db);
        store.add_template_of_kind(QStringLiteral("Договор аренды"), QStringLiteral("На год со\r\nвторой строкой и\tтабуляцией"), standardKind());
        store.add_template(QStringLiteral("Акт 100%"), QStringLiteral("Процент"));
        store.add_template(QStringLiteral("ДОГОВОР поставки"), QString());
        // A kind that is neither standard nor client: the template is in the full list and in a
        // search, but must not turn up under either --kind filter.
        store.add_template_of_kind(QStringLiteral("a_b"), QStringLiteral("Другой вид"), QStringLiteral("другой"));
    }
    const Run r = run(QStringList{QStringLiteral("list")} + args);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(r.outText(), expected);
        QVERIFY(r.err.isEmpty());
    } else {
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        QVERIFY(r.outText().isEmpty());
    }
}

void tst_StoreCommands::addStandard_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // part of stderr on failure
    QTest::addColumn<bool>("added");

    const QString src = QStringLiteral("источник.docx");
    const QString desc = QStringLiteral("Описание\nв две строки");
    const QStringList ok{QStringLiteral("Акт сверки"), desc, src};
    QTest::newRow("adds") << QString() << ok << 0 << QString() << true;
    QTest::newRow("apostrophe and percent") << QString() << QStringList{"O'Neil 100% _", desc, src} << 0 << QString() << true;
    QTest::newRow("package folder exists") << QStringLiteral("package") << ok << 0 << QString() << true;
    QTest::newRow("way.txt with trailing line") << QStringLiteral("two-lines") << ok << 0 << QString() << true;
    // The name becomes a file name in the package folder. "../Акт" would put the copy one folder
    // higher, so names with a slash, the name ".." and the empty name are refused before anything
    // is written.
    QTest::newRow("slash in name") << QString() << QStringList{"../Акт", desc, src} << 1 << vormid::templates::invalidNameMessage() << false;
    QTest::newRow("dot dot") << QString() << QStringList{"..", desc, src} << 1 << vormid::templates::invalidNameMessage() << false;
    QTest::newRow("empty name") << QString() << QStringList{"", desc, src} << 1 << vormid::templates::invalidNameMessage() << false;
    // addStandard() puts "Договор" into the catalogue beforehand; the same name in capitals counts
    // as taken.
    QTest::newRow("existing name, other case") << QString() << QStringList{"ДОГОВОР", desc, src} << 1
                                               << vormid::templates::duplicateNameMessage() << false;
    QTest::newRow("no way.txt") << QStringLiteral("no-way") << ok << 1 << QStringLiteral("Папка шаблонов не выбрана") << false;
    QTest::newRow("empty way.txt") << QStringLiteral("empty-way") << ok << 1 << QStringLiteral("Папка шаблонов не выбрана") << false;
    QTest::newRow("unreadable way.txt") << QStringLiteral("way-is-folder") << ok << 1
                                        << QStringLiteral("Не удалось прочитать файл way.txt: это папка") << false;
    QTest::newRow("template folder missing") << QStringLiteral("missing-folder") << ok << 1 << QStringLiteral("не найдена") << false;
    QTest::newRow("source missing") << QString() << QStringList{"Акт сверки", desc, "нет.docx"} << 1 << QStringLiteral("/нет.docx» не найден") << false;
    QTest::newRow("source is a folder") << QString() << QStringList{"Акт сверки", desc, "шаблоны"} << 1
                                        << QStringLiteral("не является обычным файлом") << false;
    QTest::newRow("source is no Word document") << QString() << QStringList{"Акт сверки", desc, "заметки.txt"} << 1
                                                << QStringLiteral("не является документом Word") << false;
    QTest::newRow("source only looks like one") << QString() << QStringList{"Акт сверки", desc, "не документ.docx"} << 1
                                                << QStringLiteral("не является документом Word") << false;
    QTest::newRow("blanks around the name") << QString() << QStringList{" Акт сверки\t", desc, src} << 0 << QString() << true;
    QTest::newRow("blanks around a taken name") << QString() << QStringList{" Договор ", desc, src} << 1
                                                << vormid::templates::duplicateNameMessage() << false;
    // The name is free in the catalogue, but a file of that name is already in the package folder.
    // It must not be overwritten.
    QTest::newRow("file of that name exists") << QStringLiteral("occupied") << QStringList{"Занятый", desc, src} << 1
                                              << QStringLiteral("уже есть файл") << false;
    QTest::newRow("package folder links outside") << QStringLiteral("package-links-outside") << ok << 1
                                                  << QStringLiteral("ведёт за пределы папки") << false;
    QTest::newRow("package folder cannot be made") << QStringLiteral("package-is-file") << ok << 1
                                                   << QStringLiteral("Не удалось создать папку") << false;
    QTest::newRow("database refuses the row") << QStringLiteral("trigger") << ok << 1 << QStringLiteral("строки запрещены") << false;
    QTest::newRow("foreign database") << QStringLiteral("foreign") << ok << 1 << QStringLiteral("не является базой данных Vormid") << false;
    QTest::newRow("too few arguments") << QString() << QStringList{"Акт", src} << 2 << QStringLiteral("Использование") << false;
}

// Lays out the folder as setup says, takes the catalogue's bytes, runs the command, and then
// checks one of two outcomes: row and copy both there, or neither there and everything as before.
// A new setup needs its branch here and, if it makes the package folder, an exception in the
// checks after a failure.
void tst_StoreCommands::addStandard()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, added);

    const QString db = path(defaultDatabaseName());
    QVERIFY(QDir().mkpath(templates()));
    writeBytes(path(QStringLiteral("источник.docx")), kSourceBytes);
    writeBytes(path(QStringLiteral("заметки.txt")), "просто заметки\n");
    writeBytes(path(QStringLiteral("не документ.docx")), kNotADocument);
    // Except with a foreign file, the catalogue holds one template beforehand. It is the taken
    // name for the duplicate rows and the first of the two rows counted after a success.
    if (setup == QLatin1String("foreign")) {
        writeBytes(db, kForeign);
    } else {
        TemplateStore(db).add_template(QStringLiteral("Договор"), QString());
    }
    // Only the first line of way.txt counts, so in "two-lines" the second folder is ignored.
    // "missing-folder" names a subfolder that is never made, "way-is-folder" puts a folder where
    // the file belongs, and "no-way" writes nothing. Any other setup gets a valid way.txt.
    if (setup == QLatin1String("two-lines"))
        writeBytes(path(QStringLiteral("way.txt")), (templates() + QStringLiteral("\r\n/другая/папка\r\n")).toUtf8());
    else if (setup == QLatin1String("empty-way"))
        writeBytes(path(QStringLiteral("way.txt")), "\r\n");
    else if (setup == QLatin1String("missing-folder"))
        writeBytes(path(QStringLiteral("way.txt")), (templates() + QStringLiteral("/нет\r\n")).toUtf8());
    else if (setup == QLatin1String("way-is-folder"))
        QVERIFY(QDir().mkdir(path(QStringLiteral("way.txt"))));
    else if (setup != QLatin1String("no-way"))
        writeBytes(path(QStringLiteral("way.txt")), (templates() + QStringLiteral("\r\n")).toUtf8());
    const QByteArray occupiedBytes("чужой файл");
    // Both setups put the same file into the package folder. For "package" it is an unrelated
    // neighbour that must survive; for "occupied" it has the very name the new copy would take.
    if (setup == QLatin1String("occupied") || setup == QLatin1String("package")) {
        QVERIFY(QDir().mkpath(package()));
        writeBytes(package() + QStringLiteral("/Занятый.docx"), occupiedBytes);
    }
    // A regular file at this path prevents a folder of that name from being created.
    if (setup == QLatin1String("package-is-file"))
        writeBytes(package(), "файл на месте папки");
    const QString outside = path(QStringLiteral("чужая папка"));
    if (setup == QLatin1String("package-links-outside")) {
        QVERIFY(QDir().mkpath(outside));
        // The package folder becomes a symbolic link to a folder beside the template folder.
        // Following it would write the document outside the folder the user chose.
        QVERIFY(QFile::link(outside, package()));
    }
    if (setup == QLatin1String("trigger")) {
        // A connection name of its own keeps this apart from the default connection and from those
        // TemplateStore may have open.
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("trigger"));
        sql.setDatabaseName(db);
        QVERIFY(sql.open());
        // The trigger makes SQLite abort each insert into inform_examp with this text. The text
        // must reach the user, and the copy of the document must not stay without its row.
        QVERIFY(QSqlQuery(sql).exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON inform_examp BEGIN SELECT RAISE(ABORT, 'строки запрещены'); END")));
        sql.close();
        // removeDatabase() wants no QSqlDatabase object left that refers to the connection, or Qt
        // warns that it is still in use. Assigning an empty one drops this last reference.
        sql = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("trigger"));
    }
    // Taken after all preparation, the trigger included, so a later difference can only come from
    // the command.
    const QByteArray dbBefore = readBytes(db);

    const Run r = run(QStringList{QStringLiteral("add-standard")} + args);
    QCOMPARE(r.exitCode, exitCode);
    const QString name = args.value(0).trimmed(); // as typed, without the blanks around it
    const QString target = package() + QLatin1Char('/') + name + QStringLiteral(".docx");
    if (added) {
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY2(r.outText().contains(target), qPrintable(r.outText()));
        QCOMPARE(readBytes(target), kSourceBytes);
        TemplateStore store(db);
        QCOMPARE(store.get_template_kind(name), standardKind());
        const QList<TemplateRow> rows = store.list_templates(TemplateFilter::all());
        // The two are "Договор" from the preparation and the new template, which is listed last.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.last().name, name);
        QCOMPARE(rows.last().description, args[1]);
        // Nothing but the copy lands in the folder: no temporary file stays behind.
        QStringList expectedFiles{name + QStringLiteral(".docx")};
        if (setup == QLatin1String("package"))
            expectedFiles.prepend(QStringLiteral("Занятый.docx"));
        QStringList files = QDir(package()).entryList(QDir::Files | QDir::Hidden);
        // Both lists are sorted by the same comparison, so the order in which QDir returns names
        // does not matter.
        files.sort();
        expectedFiles.sort();
        QCOMPARE(files, expectedFiles);
        return;
    }
    // Files of the working folder are named by their whole path.
    message.replace(QStringLiteral("файл way.txt"), QStringLiteral("файл ") + path(QStringLiteral("way.txt")));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.outText().isEmpty());
    // Neither row nor file: the database is as it was, and so is the template folder.
    QCOMPARE(readBytes(db), dbBefore);
    // What the folder must look like depends on what was in it before: the occupying file
    // unchanged and alone, or the linked folder empty. With "package-is-file" the path exists by
    // design and is not checked. In the other failures the package folder must not exist at all.
    if (setup == QLatin1String("occupied")) {
        QCOMPARE(readBytes(target), occupiedBytes);
        QCOMPARE(QDir(package()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Занятый.docx")});
    } else if (setup == QLatin1String("package-links-outside")) {
        QVERIFY(QDir(outside).isEmpty());
    } else if (setup != QLatin1String("package-is-file")) {
        QVERIFY2(!QFileInfo::exists(package()), "a failed add left the package folder behind");
    }
    // Wrong arguments, exit code 2, print the usage text instead, which has no such prefix.
    if (exitCode == 1)
        QVERIFY2(r.err.startsWith(QStringLiteral("vormid-cli add-standard: ")), qPrintable(r.err));
}

void tst_StoreCommands::addStandardConverts_data()
{
    QTest::addColumn<bool>("withOffice"); // LibreOffice on PATH
    // This row leaves PATH as it is, so it needs LibreOffice installed on the machine that runs
    // the tests.
    QTest::newRow("converted") << true;
    QTest::newRow("without LibreOffice") << false;
}

// An .rtf goes into the standard set as the .docx LibreOffice makes of it; the user's file
// stays as it was.
void tst_StoreCommands::addStandardConverts()
{
    QFETCH(bool, withOffice);
    const QString db = path(defaultDatabaseName());
    QVERIFY(QDir().mkpath(templates()));
    writeBytes(path(QStringLiteral("way.txt")), (templates() + QStringLiteral("\r\n")).toUtf8());
    TemplateStore(db).add_template(QStringLiteral("Договор"), QString());
    const QString rtf = path(QStringLiteral("бланк.rtf"));
    QVERIFY(vormid::test::copyTestData(QStringLiteral("договор.rtf"), rtf));
    const QByteArray source = readBytes(rtf);
    // An empty folder. As the whole of PATH it makes sure that no LibreOffice can be found there.
    QVERIFY(QDir().mkpath(path(QStringLiteral("bin"))));

    // The environment is built here because runIn() has no way to change PATH. HOME is still moved
    // into the test's folder, so LibreOffice does not write its profile into the real one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    if (!withOffice)
        env.insert(QStringLiteral("PATH"), path(QStringLiteral("bin")));
    const Run r = vormid::test::runCli(QStringLiteral(VORMID_CLI_PATH),
                                       {QStringLiteral("--workdir"), m_dir->path(), QStringLiteral("add-standard"),
                                        QStringLiteral("Бланк"), QStringLiteral("Описание"), rtf},
                                       m_dir->path(), env);
    // Checked before the two outcomes part, so it holds for the refused conversion as well.
    QCOMPARE(readBytes(rtf), source);
    const QString target = package() + QStringLiteral("/Бланк.docx");
    if (!withOffice) {
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(vormid::templates::noLibreOfficeForDocxMessage(rtf)), qPrintable(r.err));
        // A conversion that cannot start leaves no trace: one template as before, and no package
        // folder.
        QCOMPARE(TemplateStore(db).list_templates(TemplateFilter::all()).size(), 1);
        QVERIFY(!QFileInfo::exists(package()));
        return;
    }
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The user gave an .rtf and gets a .docx, so the output has to name the source file and say
    // that it was converted.
    QVERIFY2(r.outText().contains(QStringLiteral("«бланк.rtf»")) && r.outText().contains(QStringLiteral("преобразовал")),
             qPrintable(r.outText()));
    QVERIFY2(r.outText().contains(target), qPrintable(r.outText()));
    // An exception leaving a test function would end the whole test program; caught here, it fails
    // this row alone and shows its message.
    try {
        // The map goes from anchor number to how often it occurs: anchors 1 and 2 once each. So
        // the anchors have survived the conversion, not just the file.
        QCOMPARE(vormid::templates::scanDocument(target).counts(), (std::map<unsigned, std::size_t>{{1, 1}, {2, 1}}));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QCOMPARE(TemplateStore(db).get_template_kind(QStringLiteral("Бланк")), standardKind());
    // Hidden files are listed too, so neither a temporary file nor a copy of the .rtf may remain
    // beside the result.
    QCOMPARE(QDir(package()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Бланк.docx")});
}

void tst_StoreCommands::registerCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // the whole of standard output on success
    QTest::addColumn<QString>("err");  // standard error on success, a part of it on failure
    QTest::addColumn<QString>("show"); // what show prints of it afterwards; empty: not registered

    const QString src = QStringLiteral("счёт.docx"); // anchors <q1>..<q5>, <q3>..<q5> in a table's row
    const QStringList head{QStringLiteral("Счёт"), QStringLiteral("Счёт на оплату"), src};
    // "@" stands for the test's folder, which is not known when the rows are built;
    // registerCommand() puts it in.
    const QString registered = QStringLiteral("Шаблон «Счёт» зарегистрирован: @/шаблоны/Счёт.docx\nЯкоря в документе: <q1>–<q5>\n");
    const QString shownHead = QStringLiteral("Название\tСчёт\nВид\tклиентский\nОписание\tСчёт на оплату\nДокумент\t@/шаблоны/Счёт.docx\n");
    // Each word after the document is one category: its name, a colon, and fields separated by
    // commas, each with an optional kind after a colon. A star marks a table. Blanks are dropped
    // and kinds match in any case, so "ИНН:инн" is shown as kind ИНН. The 2 and 3 fields take up
    // anchors 1 to 5.
    QTest::newRow("a repeating category and kinds")
        << head + QStringList{" Покупатель : Название, ИНН:инн ", "Товары* : Наименование, Количество:Число, Цена: сумма"} << 0
        << registered << QString()
        << shownHead
               + QStringLiteral("Категория\tПокупатель\nПоле\tНазвание\nПоле\tИНН\nВид поля\tИНН\nКатегория\tТовары\nТаблица\tда\n"
                                "Поле\tНаименование\nПоле\tКоличество\nВид поля\tЧисло\nПоле\tЦена\nВид поля\tСумма\n");
    // Three fields answer to anchors 1 to 3, so 4 and 5 are left without one. This is a remark on
    // standard error; the template is registered and the exit code is 0.
    QTest::newRow("findings reported, registered all the same")
        << head + QStringList{"Стороны: А, Б, В"} << 0 << registered
        << QStringLiteral("Полей: 3, якорей: 5 — для <q4>, <q5> нет полей\n")
        << shownHead + QStringLiteral("Категория\tСтороны\nПоле\tА\nПоле\tБ\nПоле\tВ\n");
    // Fields are numbered across the categories in order: А and Б take anchors 1 and 2, and В, Г,
    // Д take 3 to 5. The table category thus gets the two anchors that stand in the plain
    // paragraph, which is what the remark reports.
    QTest::newRow("a table's anchors outside its row")
        << head + QStringList{"Товары*: А, Б", "Итог: В, Г, Д"} << 0 << registered
        << QStringLiteral("Якоря таблицы «Товары» должны стоять в одной строке таблицы документа, а <q1>, <q2> — вне "
                          "таблицы\n")
        << shownHead
               + QStringLiteral("Категория\tТовары\nТаблица\tда\nПоле\tА\nПоле\tБ\nКатегория\tИтог\nПоле\tВ\nПоле\tГ\n"
                                "Поле\tД\n");
    QTest::newRow("no category") << head << 1 << QString() << QStringLiteral("Нет ни одной категории") << QString();
    QTest::newRow("no colon") << head + QStringList{"Стороны: А", "Товары"} << 1 << QString()
                              << QStringLiteral("Категория «Товары»: нет двоеточия") << QString();
    QTest::newRow("unknown kind") << head + QStringList{"Товары*: Цена:Деньги"} << 1 << QString()
                                  << QStringLiteral("неизвестный вид поля «Деньги»; виды: Текст, Многострочный текст") << QString();
    QTest::newRow("empty field") << head + QStringList{"Стороны: А, , Б"} << 1 << QString()
                                 << QStringLiteral("Категория «Стороны: А, , Б»: пустое название поля") << QString();
    // ":Число" gives a kind but no name before it, and counts as an empty field name.
    QTest::newRow("field of a kind alone") << head + QStringList{"Стороны: :Число"} << 1 << QString()
                                           << QStringLiteral("пустое название поля") << QString();
    // A star alone marks a table that has no name; the star is not taken for the name.
    QTest::newRow("no category name") << head + QStringList{" * : А"} << 1 << QString()
                                      << QStringLiteral("нет названия категории") << QString();
    QTest::newRow("no field") << head + QStringList{"Стороны:  "} << 1 << QString() << QStringLiteral("нет ни одного поля")
                              << QString();
    QTest::newRow("no description") << QStringList{"Счёт", "", src, "Стороны: А"} << 1 << QString()
                                    << QStringLiteral("Введите основную информацию о шаблоне") << QString();
    QTest::newRow("taken name") << QStringList{"договор", "есть", src, "Стороны: А"} << 1 << QString()
                                << vormid::templates::duplicateNameMessage() << QString();
    QTest::newRow("no Word document") << QStringList{"Счёт", "описание", "не документ.docx", "Стороны: А"} << 1
                                      << QString() << QStringLiteral("не является документом Word") << QString();
    QTest::newRow("too few arguments") << QStringList{"Счёт", src} << 2 << QString() << QStringLiteral("Использование") << QString();
}

// Registers one template and then asks show what the catalogue holds, so the arguments are checked
// all the way through to the stored categories, fields and kinds.
void tst_StoreCommands::registerCommand()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, show);
    QVERIFY(QDir().mkpath(templates()));
    writeBytes(path(QStringLiteral("way.txt")), templates().toUtf8());
    // One paragraph with anchors 1 and 2, then a table of one row: anchor 3 in its first cell, 4
    // and 5 in its second. The rows about tables depend on this layout.
    writeBytes(path(QStringLiteral("счёт.docx")),
               QByteArray::fromStdString(vormid::engine::DocxBuilder()
                                             .paragraph("<q1> <q2>")
                                             .bodyXml("<w:tbl><w:tr><w:tc><w:p>" + vormid::engine::DocxBuilder::run("<q3>")
                                                      + "</w:p></w:tc><w:tc><w:p>" + vormid::engine::DocxBuilder::run("<q4> <q5>")
                                                      + "</w:p></w:tc></w:tr></w:tbl>")
                                             .build()));
    writeBytes(path(QStringLiteral("не документ.docx")), kNotADocument);
    TemplateStore(path(defaultDatabaseName())).add_template(QStringLiteral("Договор"), QString());

    const Run r = run(QStringList{QStringLiteral("register")} + args);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(r.outText(), out.replace(QLatin1Char('@'), m_dir->path()));
        // On success standard error is compared whole, so an unexpected remark fails the row that
        // should have none; on failure a part of it is enough.
        QCOMPARE(r.err, err);
    } else {
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
    }
    // Run for failed rows too: show then finds no "Счёт" and prints nothing to standard output,
    // which equals the empty text in the row.
    const Run shown = run({QStringLiteral("show"), QStringLiteral("Счёт")});
    QCOMPARE(shown.outText(), show.replace(QLatin1Char('@'), m_dir->path()));
    // All or nothing: without the template, no document of it either.
    QCOMPARE(QFile::exists(templates() + QStringLiteral("/Счёт.docx")), !show.isEmpty());
}

void tst_StoreCommands::workingFolder_data()
{
    // "@" is the test's folder; vormid-cli starts in @/home unless the row says @/old, which
    // holds way.txt naming @/old/шаблоны, and @/home holds бланк.docx.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("made"); // files that exist afterwards, or a part of stderr

    const QString home = QStringLiteral("@/home");
    const QStringList init{QStringLiteral("init")};
    const QString workdir = QStringLiteral("--workdir");
    // runIn() sets XDG_DATA_HOME to @/data. Started in a folder that is not in use as a working
    // folder, the program works in the vormid folder below it.
    QTest::newRow("data folder") << home << init << 0 << QStringList{"@/data/vormid/Vormid_DB.mdb"};
    // Here way.txt lies in the folder where the program starts, and so that folder is the working
    // folder and not the data folder.
    QTest::newRow("a folder in use") << QStringLiteral("@/old") << init << 0 << QStringList{"@/old/Vormid_DB.mdb"};
    QTest::newRow("--workdir") << home << QStringList{workdir, "@/other", "init"} << 0
                               << QStringList{"@/other/Vormid_DB.mdb"};
    // A relative folder counts from where the program was started: ../other from @/home is
    // @/other.
    QTest::newRow("--workdir= relative") << home << QStringList{"--workdir=../other", "init"} << 0
                                         << QStringList{"@/other/Vormid_DB.mdb"};
    QTest::newRow("--workdir missing") << home << QStringList{workdir, "@/nowhere", "init"} << 1
                                       << QStringList{"vormid-cli init: Рабочая папка «@/nowhere» не найдена"};
    QTest::newRow("--workdir without folder") << home << QStringList{workdir} << 2
                                              << QStringList{"параметру --workdir нужна папка"};
    // After the command's name the option belongs to the command, and init takes no arguments, so
    // this is a usage error.
    QTest::newRow("--workdir after the command") << home << QStringList{"init", workdir, "@/other"} << 2
                                                 << QStringList{"Использование: vormid-cli init"};
    QTest::newRow("a command's wrong arguments") << home << QStringList{"list", "--kind"} << 2
                                                 << QStringList{"Использование: vormid-cli list"};
    // Files named on the command line are where the user started it.
    QTest::newRow("add-standard reads the file here") << home
        << QStringList{workdir, "../old", "add-standard", "Бланк", "Описание", "бланк.docx"} << 0
        << QStringList{"@/old/шаблоны/Стандартный пакет/Бланк.docx", "@/old/Vormid_DB.mdb"};
    // The two paths have different bases: the sample's folder is relative to the starting folder,
    // giving @/Документы, while way.txt and the catalogue go into the folder --workdir names.
    QTest::newRow("sample folder from here") << home << QStringList{workdir, "@/other", "sample", "../Документы"} << 0
        << QStringList{"@/Документы/templates/Договор оказания услуг.docx", "@/other/way.txt", "@/other/Vormid_DB.mdb"};
    QTest::newRow("anchors needs no working folder") << home << QStringList{"anchors", "не документ.docx"} << 1
        << QStringList{"не документ.docx"};
    // Commands that only read create no data folder, and no catalogue in it.
    for (const QStringList& reading : {QStringList{"list"}, QStringList{"show", "Акт"}, QStringList{"check"},
                                       QStringList{"table", "Акт"}}) {
        // list and check succeed on nothing; show and table miss the template and give exit code
        // 1. For the first two "@/home" is only a file that exists in any case: what matters is
        // that it does not begin with @/data, so workingFolder() expects no data folder.
        QTest::newRow(qPrintable(reading.first() + QStringLiteral(" in a new account")))
            << home << reading << (reading.first() == QLatin1String("list") || reading.first() == QLatin1String("check") ? 0 : 1)
            << QStringList{reading.size() > 1 ? QStringLiteral("Шаблон «Акт» не найден") : QStringLiteral("@/home")};
    }
}

// Prepares three possible working folders, starts the program in the one the row names, and checks
// where its files landed. @/data is left unmade on purpose, so its existence afterwards shows that
// the program created it.
void tst_StoreCommands::workingFolder()
{
    QFETCH(QString, current);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, made);
    // The text is taken by value, so replacing in it leaves the row's own strings as they are.
    const auto at = [this](QString text) { return text.replace(QLatin1Char('@'), m_dir->path()); };
    for (const char* folder : {"home", "old/шаблоны", "other"})
        QVERIFY(QDir().mkpath(path(QString::fromUtf8(folder))));
    writeBytes(path(QStringLiteral("old/way.txt")), (path(QStringLiteral("old/шаблоны")) + QStringLiteral("\r\n")).toUtf8());
    writeBytes(path(QStringLiteral("home/бланк.docx")), kSourceBytes);
    writeBytes(path(QStringLiteral("home/не документ.docx")), kNotADocument);
    for (QString& arg : args)
        arg = at(arg);

    const Run r = runIn(at(current), args);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
    if (exitCode == 0) {
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        for (const QString& file : made)
            QVERIFY2(QFileInfo::exists(at(file)), qPrintable(at(file)));
    } else {
        QVERIFY2(r.err.contains(at(made.first())), qPrintable(r.err));
    }
    // The data folder is made only when it is the working folder; wrong arguments make nothing.
    QCOMPARE(QFileInfo::exists(path(QStringLiteral("data"))), made.first().startsWith(QLatin1String("@/data")));
}

void tst_StoreCommands::addStandardCrashLeavesBothOrNeither_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<bool>("sameName"); // the next write adds the same name again, or another
    // The steps stand in the order add-standard passes them. The first word names the data row,
    // the second is the value handed to the program as the crash point.
    const QList<std::pair<const char*, const char*>> steps{
        {"row added", "rows"},         {"copy begun", "writing"},       {"copy written", "written"},
        {"change recorded", "recorded"}, {"copy in place", "placed"},   {"row committed", "committed"},
        {"names published", "published"}};
    for (const bool sameName : {true, false}) {
        for (const auto& [row, step] : steps) {
            // The commit is the dividing line: after a crash at "committed" or "published" the
            // template must exist, after one at any earlier step it must not.
            const bool committed = qstrcmp(step, "committed") == 0 || qstrcmp(step, "published") == 0;
            QTest::newRow(qPrintable(QStringLiteral("%1, then %2").arg(QLatin1String(row), sameName ? "the same name" : "another")))
                << QString::fromLatin1(step) << committed << sameName;
        }
    }
}

// Kills add-standard at one step and looks at what is left, then makes a second change with the
// ordinary program. That change has to clear away the remains of the first, whether it adds the
// same name or another.
void tst_StoreCommands::addStandardCrashLeavesBothOrNeither()
{
    QFETCH(QString, step);
    QFETCH(bool, committed);
    QFETCH(bool, sameName);
    const QString db = path(defaultDatabaseName());
    QVERIFY(QDir().mkpath(templates()));
    writeBytes(path(QStringLiteral("источник.docx")), kSourceBytes);
    writeBytes(path(QStringLiteral("way.txt")), (templates() + QStringLiteral("\r\n")).toUtf8());
    TemplateStore(db).add_template(QStringLiteral("Договор"), QString());
    const QStringList args{QStringLiteral("Акт сверки"), QStringLiteral("Описание"), QStringLiteral("источник.docx")};
    const QString target = package() + QStringLiteral("/Акт сверки.docx");

    // Started directly and not through run(), because exitStatus() tells a crash from a program
    // that ended by itself with some error code.
    QProcess dying;
    dying.setWorkingDirectory(m_dir->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORMID_TEST_CRASH_AT"), step);
    dying.setProcessEnvironment(environment);
    dying.start(QStringLiteral(VORMID_CLI_CRASHING_PATH), QStringList{QStringLiteral("--workdir"), m_dir->path(),
                                                                        QStringLiteral("add-standard")} + args);
    QVERIFY(dying.waitForFinished(60000));
    // If the step were never reached, the program would end normally and the test would prove
    // nothing; so the crash itself is checked.
    QVERIFY2(dying.exitStatus() == QProcess::CrashExit, dying.readAllStandardError().constData());

    // Both the row and the whole copy, or no row; a copy without its row is a leftover that
    // the next change of the catalogue takes away.
    QCOMPARE(TemplateStore(db).template_exists(args[0]), committed);
    // From the commit on, the document must already be whole at its final place, since nothing
    // would finish the copy for a row that is already there.
    if (committed)
        QCOMPARE(readBytes(target), kSourceBytes);

    if (!sameName) {
        const Run other = run({QStringLiteral("add-standard"), QStringLiteral("Другой"), QStringLiteral("Описание"),
                               QStringLiteral("источник.docx")});
        QVERIFY2(other.exitCode == 0, qPrintable(other.err));
        // "Договор" and "Другой" make 2; the template from the killed run makes 3 if it was
        // committed.
        QCOMPARE(TemplateStore(db).list_templates(TemplateFilter::all()).size(), committed ? 3 : 2);
        QStringList expected{QStringLiteral("Другой.docx")};
        if (committed)
            expected.prepend(QStringLiteral("Акт сверки.docx"));
        // Without the commit, a copy of "Акт сверки.docx" may have been left in the folder. It
        // must be gone after this second change, while a committed one must stay.
        QCOMPARE(QDir(package()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        // The template folder itself may hold no files either, hidden ones included.
        QCOMPARE(QDir(templates()).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    // The user simply repeats the command. After a commit the name is taken and the command
    // refuses; before it, the command must succeed even when the killed run had already put its
    // copy at the target path.
    const Run again = run(QStringList{QStringLiteral("add-standard")} + args);
    if (committed) {
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(vormid::templates::duplicateNameMessage()), qPrintable(again.err));
    } else {
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    }
    // Either way there are two templates, "Договор" and one "Акт сверки", never a double.
    QCOMPARE(TemplateStore(db).list_templates(TemplateFilter::all()).size(), 2);
    QCOMPARE(readBytes(target), kSourceBytes);
    QCOMPARE(QDir(package()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Акт сверки.docx")});
}

void tst_StoreCommands::sampleKilledEndsWhole_data()
{
    QTest::addColumn<QString>("step");
    // Without an earlier catalogue the rows are committed in a database aside, so "committed" is
    // not yet enough and only "published" counts as made. With an empty catalogue in place the
    // rows go straight into it, and "committed" is enough.
    QTest::addColumn<bool>("made");           // the templates in the database in place
    QTest::addColumn<bool>("emptyCatalogue"); // made by init before: the templates go into it
    QTest::newRow("first document begun") << "rows" << false << false;
    QTest::newRow("change recorded") << "recorded" << false << false;
    QTest::newRow("documents in place") << "placed" << false << false;
    QTest::newRow("rows committed aside") << "committed" << false << false;
    QTest::newRow("names published") << "published" << true << false;
    QTest::newRow("empty catalogue, first document begun") << "rows" << false << true;
    QTest::newRow("empty catalogue, change recorded") << "recorded" << false << true;
    QTest::newRow("empty catalogue, rows committed") << "committed" << true << true;
}

// The sample adds its four templates in one change, committed by the database taking its
// place: killed at any step, the next run (the sample again, or a template added) ends with the
// whole workspace and nothing else.
void tst_StoreCommands::sampleKilledEndsWhole()
{
    QFETCH(QString, step);
    QFETCH(bool, made);
    QFETCH(bool, emptyCatalogue);
    const QString folder = path(QStringLiteral("пример"));
    // init makes the empty catalogue that the last three rows start from.
    if (emptyCatalogue)
        QCOMPARE(run({QStringLiteral("init")}).exitCode, 0);
    const Run killed = runIn(m_dir->path(), {QStringLiteral("--workdir"), m_dir->path(), QStringLiteral("sample"), folder},
                             60000, QStringLiteral(VORMID_CLI_CRASHING_PATH), step);
    // runCli() gives -1 for a program that did not end by itself, so the crash point was reached.
    QCOMPARE(killed.exitCode, -1);
    // The catalogue file is there only if the sample was complete or init had made it. A file from
    // a half-done sample would make the next attempt look like a workspace already in use.
    QCOMPARE(QFileInfo::exists(path(defaultDatabaseName())), made || emptyCatalogue);

    writeBytes(path(QStringLiteral("источник.docx")), kSourceBytes);
    // After a finished sample, a second one would be refused because the catalogue holds
    // templates, so another command has to do the clearing up. Otherwise the sample is simply
    // tried again in the same folder.
    const Run next = made ? run({QStringLiteral("add-standard"), QStringLiteral("Другой"), QStringLiteral("Описание"),
                                 QStringLiteral("источник.docx")})
                          : run({QStringLiteral("sample"), folder});
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));
    // The sample has four templates, two client and two standard; "Другой" is the fifth where it
    // was added.
    QCOMPARE(TemplateStore(path(defaultDatabaseName())).list_templates(TemplateFilter::all()).size(), made ? 5 : 4);
    const QString sampleTemplates = folder + QStringLiteral("/templates");
    QCOMPARE(QDir(sampleTemplates).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("Договор оказания услуг.docx"), QStringLiteral("Служебная записка.docx")}));
    QStringList standard{QStringLiteral("Доверенность.docx"), QStringLiteral("Заявление на отпуск.docx")};
    // Position 1 keeps the list in order of name, as QDir::Name returns it: "Доверенность",
    // "Другой", "Заявление".
    if (made)
        standard.insert(1, QStringLiteral("Другой.docx"));
    QCOMPARE(QDir(sampleTemplates + QStringLiteral("/Стандартный пакет")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             standard);
    // No file whose name begins with a dot may be left in the working folder.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
}

void tst_StoreCommands::removeFindsOrMakesTheTrash_data()
{
    QTest::addColumn<QString>("home");     // "@": the test's folder
    QTest::addColumn<QString>("dataHome"); // XDG_DATA_HOME, unset when empty
    QTest::addColumn<QString>("trash");    // where the document goes; empty: it stays
    QTest::addColumn<QString>("message");  // a part of the error otherwise

    // Neither @/нет nor the folder below it exists, so the whole path down to the trash has to be
    // made.
    QTest::newRow("data folder not made yet") << "@/home" << "@/нет/данные" << "@/нет/данные/Trash" << QString();
    QTest::newRow("no ~/.local/share yet") << "@/home" << QString() << "@/home/.local/share/Trash" << QString();
    // The desktop's base directory standard has a relative XDG_DATA_HOME ignored, so the result is
    // the same as with the variable unset.
    QTest::newRow("data folder relative: ~/.local/share") << "@/home" << "данные" << "@/home/.local/share/Trash" << QString();
    // @/файл is a regular file, so no folder can be made below it and the removal has to fail.
    QTest::newRow("trash cannot be made") << "@/home" << "@/файл/данные" << QString() << "Не удалось создать папку";
    // With HOME empty and XDG_DATA_HOME unset there is nothing to derive a trash from.
    QTest::newRow("no home folder") << "" << QString() << QString() << "не задана домашняя папка";
}

// The trash the desktop standard names, made when missing; the document never lands in the
// working folder, and the output says where it went, or the template stays with its document.
void tst_StoreCommands::removeFindsOrMakesTheTrash()
{
    QFETCH(QString, home);
    QFETCH(QString, dataHome);
    QFETCH(QString, trash);
    QFETCH(QString, message);
    const auto at = [this](QString text) { return text.replace(QLatin1Char('@'), m_dir->path()); };
    TemplateStore(path(defaultDatabaseName())).add_template(QStringLiteral("Договор"), QString());
    QVERIFY(QDir().mkpath(templates()));
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
    writeBytes(path(QStringLiteral("файл")), "не папка");
    writeBytes(path(QStringLiteral("way.txt")), (templates() + QStringLiteral("\r\n")).toUtf8());
    writeBytes(templates() + QStringLiteral("/Договор.docx"), kSourceBytes);

    // runIn() always sets both variables, so this test makes its own environment. An empty
    // dataHome removes the variable, since the rows are about it being unset and the one inherited
    // from the desktop would lead to the real trash.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), at(home));
    if (dataHome.isEmpty())
        env.remove(QStringLiteral("XDG_DATA_HOME"));
    else
        env.insert(QStringLiteral("XDG_DATA_HOME"), at(dataHome));
    const Run r = vormid::test::runCli(QStringLiteral(VORMID_CLI_PATH),
                                       {QStringLiteral("--workdir"), m_dir->path(), QStringLiteral("remove"), QStringLiteral("Договор")},
                                       m_dir->path(), env);
    // The expected trash decides everything below: if the row names one, template and document are
    // gone from their places; if not, both must still be there.
    const bool removed = !trash.isEmpty();
    QVERIFY2(r.exitCode == (removed ? 0 : 1), qPrintable(r.err));
    QCOMPARE(TemplateStore(path(defaultDatabaseName())).template_exists(QStringLiteral("Договор")), !removed);
    // readBytes() gives an empty array for a missing file, so one comparison covers both outcomes:
    // moved away, or still there unchanged.
    QCOMPARE(readBytes(templates() + QStringLiteral("/Договор.docx")), removed ? QByteArray() : kSourceBytes);
    // files and info are the two folders inside a trash. Finding them here would mean that an
    // empty trash path was taken as relative to the working folder.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("files"))) && !QFileInfo::exists(path(QStringLiteral("info"))));
    if (!removed) {
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        return;
    }
    const QString file = at(trash) + QStringLiteral("/files/Договор.docx");
    QCOMPARE(readBytes(file), kSourceBytes);
    QVERIFY2(r.outText().endsWith(QStringLiteral("Его документ в корзине: %1\n").arg(file)), qPrintable(r.outText()));
    // The trash standard wants a note beside each file, with the original path percent-encoded and
    // its slashes kept, so that a file manager can restore the document. The date changes with
    // each run, so only its key is checked.
    const QByteArray info = readBytes(at(trash) + QStringLiteral("/info/Договор.docx.trashinfo"));
    QVERIFY2(info.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(templates() + QStringLiteral("/Договор.docx"), "/")
                             + "\nDeletionDate="),
             info.constData());
}

// Makes the sample in a folder named by the user, then tries again without a folder in the same
// working folder, which by then has a catalogue with templates.
void tst_StoreCommands::sampleCommand()
{
    // A document of the user's where a sample template goes is kept, and the output says so.
    const QString folder = path(QStringLiteral("Документы"));
    const QString contract = folder + QStringLiteral("/templates/Договор оказания услуг.docx");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/templates")));
    writeBytes(contract, "правленый договор");

    const Run made = run({QStringLiteral("sample"), folder});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    QVERIFY2(made.outText().contains(QStringLiteral("Шаблон уже был, оставлен как есть: ") + contract), qPrintable(made.outText()));
    QVERIFY2(made.outText().contains(QStringLiteral("Шаблон: ") + folder + QStringLiteral("/templates/Служебная записка.docx")),
             qPrintable(made.outText()));
    // The catalogue is in the working folder and not in the sample's folder, and the last line of
    // output says so.
    QVERIFY2(made.outText().endsWith(QStringLiteral("База: ") + path(defaultDatabaseName()) + QLatin1Char('\n')),
             qPrintable(made.outText()));
    QCOMPARE(readBytes(contract), QByteArray("правленый договор"));

    // A working folder with a database is left alone.
    const Run again = run({QStringLiteral("sample")});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.startsWith(QStringLiteral("vormid-cli sample: ")) && again.err.contains(defaultDatabaseName()),
             qPrintable(again.err));
    // Without a folder argument the templates would go here, below the working folder. The refusal
    // has to come before this folder is made.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("templates"))));
}

// A catalogue that holds no template, and settings that choose no folder, are a workspace
// still to prepare: an earlier start, or vormid-cli init, may have made the empty file.
void tst_StoreCommands::sampleOnACatalogueWithoutTemplates_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("refusal"); // empty: the sample is made
    QTest::newRow("made by init") << "init" << QString();
    // A file of zero bytes is not a catalogue, unlike the one init makes, and the sample may not
    // take it over.
    QTest::newRow("an empty file, no catalogue") << "empty file" << QStringLiteral("не является базой данных Vormid");
    QTest::newRow("way.txt without a folder") << "blank way.txt" << QString();
    // This way.txt already names the folder the sample would choose, so there is no choice of the
    // user's to overwrite.
    QTest::newRow("a folder of the sample's chosen") << "sample's way.txt" << QString();
    QTest::newRow("another template folder chosen") << "other way.txt" << QStringLiteral("уже выбрана папка шаблонов");
    QTest::newRow("another document folder chosen") << "other way_doc.txt" << QStringLiteral("уже выбрана папка документов");
    QTest::newRow("a template in it") << "template" << QStringLiteral("уже есть шаблоны");
    // The window would work on the server and never see the sample's file.
    QTest::newRow("db.txt names a server") << "server db.txt" << QStringLiteral("на сервере");
    QTest::newRow("--database names a server") << "--database" << QStringLiteral("на сервере");
}

// Prepares one state of the working folder, runs sample without a folder, and checks either the
// refusal with nothing changed or a complete workspace.
void tst_StoreCommands::sampleOnACatalogueWithoutTemplates()
{
    QFETCH(QString, setup);
    QFETCH(QString, refusal);
    const QString db = path(defaultDatabaseName());
    // There are two chains because a row may need both a catalogue and a setting: "blank way.txt"
    // opens a catalogue without adding a template here, and gets its settings file in the second
    // chain.
    if (setup == QLatin1String("init"))
        QCOMPARE(run({QStringLiteral("init")}).exitCode, 0);
    else if (setup == QLatin1String("empty file"))
        writeBytes(db, QByteArray());
    else if (setup == QLatin1String("blank way.txt"))
        TemplateStore(db).open();
    else if (setup == QLatin1String("template"))
        TemplateStore(db).add_template(QStringLiteral("Акт"), QString());
    if (setup == QLatin1String("blank way.txt"))
        writeBytes(path(QStringLiteral("way.txt")), "\r\n");
    else if (setup == QLatin1String("sample's way.txt"))
        writeBytes(path(QStringLiteral("way.txt")), (path(QStringLiteral("templates")) + QStringLiteral("\r\n")).toUtf8());
    else if (setup == QLatin1String("other way.txt"))
        writeBytes(path(QStringLiteral("way.txt")), (path(QStringLiteral("мои шаблоны")) + QStringLiteral("\r\n")).toUtf8());
    else if (setup == QLatin1String("other way_doc.txt"))
        writeBytes(path(QStringLiteral("way_doc.txt")), (path(QStringLiteral("мои документы")) + QStringLiteral("\r\n")).toUtf8());
    else if (setup == QLatin1String("server db.txt"))
        writeBytes(path(QStringLiteral("db.txt")), "host=/nonexistent/vormid dbname=vormid\r\n");
    // Read before the run. For rows without a catalogue file this is empty and must still be so
    // after a refusal.
    const QByteArray dbBefore = readBytes(db);

    const QStringList server{QStringLiteral("--database"), QStringLiteral("host=/nonexistent/vormid dbname=vormid")};
    // Like --workdir, --database goes before the command.
    const Run r = run((setup == QLatin1String("--database") ? server : QStringList()) + QStringList{QStringLiteral("sample")});
    if (!refusal.isEmpty()) {
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("vormid-cli sample: ")) && r.err.contains(refusal), qPrintable(r.err));
        QCOMPARE(readBytes(db), dbBefore);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("templates"))));
        return;
    }
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(TemplateStore(db).list_templates(TemplateFilter::all()).size(), 4);
    // The sample also records its template folder in way.txt, in place of the blank line where
    // there was one.
    QCOMPARE(vormid::templates::readSettingLine(path(QStringLiteral("way.txt"))), path(QStringLiteral("templates")));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("templates/Договор оказания услуг.docx"))));
    // What it reads back is what the window shows: the templates are there to fill.
    const Run listed = run({QStringLiteral("check")});
    // check ends with 0 only if it finds nothing to report. Its findings go to standard output, so
    // both texts are shown when this fails.
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.outText() + listed.err));
}

// In a working folder without a catalogue, commands that only read find nothing and make
// nothing: no Vormid_DB.mdb appears to block the first start.
void tst_StoreCommands::readingCreatesNoCatalogue_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // a part of it
    const QString missing = QStringLiteral("Шаблон «Акт» не найден");
    QTest::newRow("list") << QStringList{"list"} << 0 << QString();
    QTest::newRow("list --kind") << QStringList{"list", "--kind", "стандарт"} << 0 << QString();
    QTest::newRow("show") << QStringList{"show", "Акт"} << 1 << missing;
    QTest::newRow("remove") << QStringList{"remove", "Акт"} << 1 << missing;
    QTest::newRow("check") << QStringList{"check"} << 0 << QString();
    // check gives exit code 2 for a name it does not know, while show, remove and table give 1.
    QTest::newRow("check NAME") << QStringList{"check", "Акт"} << 2 << QStringLiteral("шаблона «Акт» нет в каталоге");
    QTest::newRow("table") << QStringList{"table", "Акт"} << 1 << missing;
    // The missing file is reported before any connection is tried: the message is about the
    // catalogue file, not about the server.
    QTest::newRow("copy-catalogue --to") << QStringList{"copy-catalogue", "--to", "host=/nowhere dbname=x"} << 1
                                         << QStringLiteral("нет базы Vormid_DB.mdb");
}

void tst_StoreCommands::readingCreatesNoCatalogue()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    // A folder inside the test's folder, because home and data are set to lie in the latter. The
    // working folder itself can then be required to stay entirely empty.
    const QString work = path(QStringLiteral("работа"));
    QVERIFY(QDir().mkpath(work));
    const Run r = runIn(m_dir->path(), QStringList{QStringLiteral("--workdir"), work} + args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // Folders and hidden files count as well, so a lock or temporary file left by a reading
    // command would fail here.
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

void tst_StoreCommands::databaseThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << "fifo" << "list" << QStringLiteral("это именованный канал");
    QTest::newRow("socket") << "socket" << "init" << QStringLiteral("это сокет");
    QTest::newRow("folder") << "folder" << "list" << QStringLiteral("это папка");
}

// Puts something other than a regular file under the catalogue's name, runs a command on it, and
// checks that the command names the reason, ends in time and leaves the thing as it was.
void tst_StoreCommands::databaseThatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);
    QFETCH(QString, reason);
    const QString db = path(defaultDatabaseName());
    // The POSIX calls below need the name as bytes in the encoding of the file system, not as a
    // QString.
    const QByteArray native = QFile::encodeName(db);
    int server = -1;
    if (kind == QLatin1String("fifo")) {
        // Opening a pipe to read normally waits until somebody opens it to write. Nobody does
        // here, so a command that opened the catalogue without looking at its type first would
        // hang.
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    } else if (kind == QLatin1String("socket")) {
        // bind() is what creates the socket's entry in the folder. The descriptor stays open
        // during the run and is closed afterwards.
        server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a short array of fixed size. The strict comparison leaves room for the
        // ending zero, which is there because address was cleared when it was declared.
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QVERIFY(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    } else {
        QVERIFY(QDir().mkdir(db));
    }
    struct stat before {};
    // lstat() describes the entry itself and does not open it, so taking this note cannot block on
    // the pipe.
    QVERIFY(::lstat(native.constData(), &before) == 0);

    // Nothing may wait on it: the command answers at once.
    const Run r = run({command}, 20000);
    // Closed before the checks, because a failing check returns at once and would leave the
    // descriptor open.
    if (server >= 0)
        ::close(server);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("«%1» не является базой данных Vormid: %2").arg(db, reason)), qPrintable(r.err));
    struct stat after {};
    QVERIFY(::lstat(native.constData(), &after) == 0);
    // The mode includes the type of the entry, and the inode number shows that it is the same one.
    // Together they rule out that the command deleted it and put something else in its place.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
}

void tst_StoreCommands::showAndRemove_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // standard output on success, a part of the error otherwise
    QTest::addColumn<QStringList>("names"); // the templates afterwards

    const QStringList all{"Договор", "Приказ", "Акт", "АКТ"};
    // A line break in the description is printed as a backslash and an n, so each property stays
    // on one line. "%1" is the template folder.
    QTest::newRow("show, any letter case")
        << QStringList{"show", "ДОГОВОР"} << 0
        << QStringLiteral("Название\tДоговор\nВид\tклиентский\nОписание\tдве\\nстроки\n"
                          "Документ\t%1/Договор.docx\nКатегория\tA\nПоле\ta1\nПоле\ta2\nКатегория\tB\nПоле\tb1\n")
        << all;
    QTest::newRow("show, none") << QStringList{"show", "Нет"} << 1 << "Шаблон «Нет» не найден" << all;
    // "@": the test's folder.
    QTest::newRow("remove") << QStringList{"remove", "договор"} << 0
                            << "Шаблон «договор» удалён.\nЕго документ в корзине: @/data/Trash/files/Договор.docx\n"
                            << QStringList{"Приказ", "Акт", "АКТ"};
    QTest::newRow("remove, none") << QStringList{"remove", "Нет"} << 1 << "Шаблон «Нет» не найден" << all;
    // "акт" matches both "Акт" and "АКТ". The command cannot tell which is meant, so it removes
    // neither and sends the user to the window.
    QTest::newRow("remove, several share the name") << QStringList{"remove", "акт"} << 1
                                                    << "удалите нужный в окне программы" << all;
}

// Runs show or remove on a catalogue of four templates, then compares the names left, the
// template's document, the trash and a finished document with what the row expects.
void tst_StoreCommands::showAndRemove()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QStringList, names);
    // An older catalogue: "Акт" twice, in two letter cases.
    {
        TemplateStore store(path(defaultDatabaseName()));
        const qint64 contract = store.add_template(QStringLiteral("Договор"), QStringLiteral("две\nстроки"));
        const qint64 a = store.add_category(contract, QStringLiteral("A"));
        store.add_field(a, QStringLiteral("a1"));
        store.add_field(a, QStringLiteral("a2"));
        store.add_field(store.add_category(contract, QStringLiteral("B")), QStringLiteral("b1"));
        store.add_template_of_kind(QStringLiteral("Приказ"), QString(), standardKind());
        store.add_template(QStringLiteral("Акт"), QString());
        store.add_template(QStringLiteral("АКТ"), QString());
    }
    QVERIFY(QDir().mkpath(templates()));
    writeBytes(path(QStringLiteral("way.txt")), (templates() + QStringLiteral("\r\n")).toUtf8());
    writeBytes(templates() + QStringLiteral("/Договор.docx"), kSourceBytes);
    // A document made from the template earlier. Removing the template must not touch it.
    QVERIFY(QDir().mkpath(path(QStringLiteral("документы/Договор"))));
    writeBytes(path(QStringLiteral("документы/Договор/Готовый.docx")), "produced");
    // The desktop's trash: in the user's data folder, on the disk of the user's home.
    QVERIFY(QDir().mkpath(path(QStringLiteral("data"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));

    const Run r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    // An expected text has either "%1" for the template folder or "@" for the test's folder. arg()
    // is used only where "%1" occurs, since it warns about a text without a place marker.
    if (exitCode == 0)
        QCOMPARE(r.outText(), output.contains(QLatin1String("%1")) ? output.arg(templates())
                                                                   : output.replace(QLatin1Char('@'), m_dir->path()));
    else
        QVERIFY2(r.err.contains(output), qPrintable(r.err));
    QStringList remaining;
    for (const TemplateRow& row : TemplateStore(path(defaultDatabaseName())).list_templates(TemplateFilter::all()))
        remaining << row.name;
    QCOMPARE(remaining, names);
    // The document goes to the trash with its template, and only then; produced ones stay.
    const bool removed = !names.contains(QStringLiteral("Договор"));
    QCOMPARE(QFile::exists(templates() + QStringLiteral("/Договор.docx")), !removed);
    // The document must arrive in the trash unchanged; when nothing was removed, the missing file
    // reads as empty.
    QCOMPARE(readBytes(path(QStringLiteral("data/Trash/files/Договор.docx"))), removed ? kSourceBytes : QByteArray());
    QCOMPARE(readBytes(path(QStringLiteral("документы/Договор/Готовый.docx"))), QByteArray("produced"));
}

void tst_StoreCommands::checkCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");

    const QString missing = QStringLiteral("Счёт\tНе удалось открыть документ «%1/Счёт.docx»: файл не найден");
    // The first line comes from 2 fields against 3 anchors, the second from an anchor with a blank
    // in it, in the footer. One template can give several lines, each beginning with its name.
    const QStringList act{"Акт\tПолей: 2, якорей: 3 — для <q3> нет поля", "Акт\tНеверный якорь «<q 4>» (нижний колонтитул)"};
    // "<q2:прописю>" is a misspelt form and so unknown. "<q2:сумма>" is a known form, but field 2
    // has the kind ФИО, which it does not fit.
    const QStringList request{"Заявка\tНеверный якорь «<q2:прописю>» (основной текст): неизвестная форма",
                              "Заявка\t<q2:сумма> у поля вида «ФИО»"};
    // Findings follow the order in which checkCommand() adds the templates: "Акт", "Счёт",
    // "Заявка". "Договор" agrees and "Бланк" is a standard template, so neither adds a line.
    QTest::newRow("every client template") << QStringList{} << 1 << act + QStringList{missing} + request << QString();
    QTest::newRow("forms against the kinds of fields") << QStringList{"Заявка"} << 1 << request << QString();
    QTest::newRow("one that agrees") << QStringList{"Договор"} << 0 << QStringList{} << QString();
    QTest::newRow("one that disagrees, any case") << QStringList{"АКТ"} << 1 << act << QString();
    QTest::newRow("missing document") << QStringList{"Счёт"} << 1 << QStringList{missing} << QString();
    // checkCommand() makes no document for "Бланк", yet check reports nothing: a standard template
    // is not checked for one as client templates are.
    QTest::newRow("standard template") << QStringList{"Бланк"} << 0 << QStringList{} << QString();
    QTest::newRow("unknown") << QStringList{"Нет такого"} << 2 << QStringList{}
                             << QStringLiteral("vormid-cli check: шаблона «Нет такого» нет в каталоге\n");
}

// A small catalogue: a client template that agrees, one that does not, one without its
// document, and a standard one.
void tst_StoreCommands::checkCommand()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QString, err);

    QVERIFY(QDir().mkpath(templates()));
    writeBytes(path(QStringLiteral("way.txt")), templates().toUtf8());
    {
        TemplateStore store(path(QStringLiteral("Vormid_DB.mdb")));
        // Adds a client template with one category for each inner list. The categories share one
        // name, as only the number and order of the fields matter for the anchors.
        const auto client = [&](const QString& name, const QList<QStringList>& categories) {
            const qint64 id = store.add_template(name, QStringLiteral("описание"));
            for (const QStringList& fields : categories) {
                const qint64 category = store.add_category(id, QStringLiteral("категория"));
                for (const QString& field : fields)
                    store.add_field(category, field);
            }
        };
        // Three fields over two categories answer to anchors 1 to 3. The third anchor is in the
        // header of the document, so the check has to look there as well.
        client(QStringLiteral("Договор"), {{"a", "b"}, {"c"}});
        client(QStringLiteral("Акт"), {{"a"}, {"b"}});
        client(QStringLiteral("Счёт"), {{"a"}});
        store.add_template_of_kind(QStringLiteral("Бланк"), QStringLiteral("описание"), standardKind());
        const qint64 request = store.add_category(store.add_template(QStringLiteral("Заявка"), QStringLiteral("описание")),
                                                  QStringLiteral("категория"));
        // The order of these two lines gives the numbers: "Сумма" is field 1 and "Кто" field 2,
        // which the anchors in the document refer to.
        store.add_field_of_type(request, QStringLiteral("Сумма"), QStringLiteral("Сумма"));
        store.add_field_of_type(request, QStringLiteral("Кто"), QStringLiteral("ФИО"));
    }
    // The first two anchors have forms that fit the kinds of their fields and must not be
    // reported; the last two are the two findings the rows expect.
    vormid::engine::DocxBuilder()
        .paragraph("<q1:сумма прописью> <q2:родительный> <q2:сумма> <q2:прописю>")
        .save((templates() + "/Заявка.docx").toStdString());
    vormid::engine::DocxBuilder().paragraph("<q1> <q2>").header("<q3>").save((templates() + "/Договор.docx").toStdString());
    vormid::engine::DocxBuilder().paragraph("<q1> <q2> <q3>").footer("<q 4>").save((templates() + "/Акт.docx").toStdString());

    const Run r = run(QStringList{QStringLiteral("check")} + args);
    QCOMPARE(r.exitCode, exitCode);
    QStringList expected;
    // Only some lines contain "%1", and arg() warns about a text without a place marker, so the
    // others are taken as they are.
    for (const QString& line : out)
        expected.append(line.contains("%1") ? line.arg(templates()) : line);
    // With no findings the output is entirely empty, without even a line end.
    QCOMPARE(r.outText(), expected.isEmpty() ? QString() : expected.join('\n') + '\n');
    // Findings are results and go to standard output; standard error holds only the message about
    // an unknown name, and is compared whole.
    QCOMPARE(r.err, err);
}

// vormid-cli is one program: a copy of it elsewhere, with nothing beside it, runs the
// catalogue commands as well as the help.
void tst_StoreCommands::oneProgram()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("bin"))));
    const QString copy = path(QStringLiteral("bin/vormid-cli"));
    // QFile::copy() takes over the permissions as well, so the copy can be executed.
    QVERIFY(QFile::copy(QStringLiteral(VORMID_CLI_PATH), copy));

    // init has to work with the catalogue, so this would fail if the program looked for a library
    // or helper beside itself.
    const Run r = runIn(m_dir->path(), {QStringLiteral("--workdir"), m_dir->path(), QStringLiteral("init")}, 60000, copy);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(QFile::exists(path(defaultDatabaseName())));

    const Run help = runIn(m_dir->path(), {QStringLiteral("--help")}, 60000, copy);
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.outText().contains(QStringLiteral("add-standard")));
}

// Starts the tests with a QCoreApplication and no window system, so they also run on a machine
// without a display.
QTEST_GUILESS_MAIN(tst_StoreCommands)
#include "tst_StoreCommands.moc"

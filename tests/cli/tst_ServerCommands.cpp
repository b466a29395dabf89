// vormid-cli on a catalogue on a server, run as a user would: the catalogue db.txt names, the
// --database option, and copy-catalogue both ways, against the test PostgreSQL server.

#include "store/TemplateStore.h"
#include "util/CliRun.h"
#include "util/PostgresTestServer.h"
#include "util/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vormid::store;

namespace {

using Run = vormid::test::CliRun;

// "$SERVER" in a word stands for the test's server catalogue.
QStringList withServer(QStringList words, const QString& connection)
{
    // A data row cannot know the connection, since Qt Test runs the _data functions before init()
    // makes the schema; so rows carry the marker and the test fills it in. With connection C,
    // {"--database", "$SERVER", "list"} becomes {"--database", C, "list"}, and a word without the
    // marker passes unchanged.
    for (QString& word : words)
        word.replace(QStringLiteral("$SERVER"), connection);
    return words;
}

} // namespace

// Each data row gets a new folder and a new schema from init(). A test fills the catalogues
// through TemplateStore, runs the built program once or more, and judges it by exit code, output
// and what the stores or the schema hold afterwards.
class tst_ServerCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void chosenCatalogue_data();
    void chosenCatalogue();
    void copyCatalogue_data();
    void copyCatalogue();
    void readingCreatesNoTables_data();
    void readingCreatesNoTables();

private:
    // Valid only between init() and cleanup(), as it reads m_dir; local() and run() depend on it
    // in the same way.
    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    StoreLocation local() const { return StoreLocation::file(path(defaultDatabaseName())); }
    StoreLocation server() const { return StoreLocation::server(m_schema->connection()); }
    // Truncating makes db.txt hold exactly these bytes. The file is closed when the helper
    // returns, so the program started next reads it whole.
    void writeDbTxt(const QByteArray& bytes)
    {
        QFile file(path(QStringLiteral("db.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // vormid-cli working in the test's folder.
    Run run(const QStringList& args)
    {
        // The folder goes in front of args because --workdir is an option of the program and not
        // of a command, and args may begin with the command's name.
        return vormid::test::runCli(QStringLiteral(VORMID_CLI_PATH),
                                    QStringList{QStringLiteral("--workdir"), m_dir->path()} + args, m_dir->path());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<vormid::test::PostgresSchema> m_schema;
};

// Runs before each data row. When a check fails here, Qt Test skips the row's test function, so
// the tests use both members without looking for null.
void tst_ServerCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_schema = std::make_unique<vormid::test::PostgresSchema>();
    // The constructor reports trouble through error(), so an unreachable test server fails the row
    // with its reason.
    QVERIFY2(m_schema->error().isEmpty(), qPrintable(m_schema->error()));
}

// Runs after each row, failed ones too, so no catalogue or settings file is left for the next row
// to find.
void tst_ServerCommands::cleanup()
{
    m_schema.reset();
    m_dir.reset();
}

void tst_ServerCommands::chosenCatalogue_data()
{
    QTest::addColumn<QByteArray>("dbTxt"); // null: no file
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // An empty out or err matches any text, so a row leaves empty what it does not check.
    QTest::addColumn<QString>("out"); // what standard output starts with
    QTest::addColumn<QString>("err"); // a part of standard error

    const QStringList list{QStringLiteral("list")};
    QTest::newRow("no db.txt: the file") << QByteArray() << list << 0 << "Местный\t\n" << QString();
    QTest::newRow("empty db.txt: the file") << QByteArray("\r\n") << list << 0 << "Местный\t\n" << QString();
    QTest::newRow("db.txt names the server") << QByteArray("$SERVER\r\n") << list << 0 << "Общий\t\n" << QString();
    // An empty value after --database= still counts as a choice: it selects the file although
    // db.txt names the server.
    QTest::newRow("--database overrides db.txt") << QByteArray("$SERVER\r\n") << QStringList{"--database=", "list"} << 0
                                                 << "Местный\t\n" << QString();
    QTest::newRow("--database names the server") << QByteArray() << QStringList{"--database", "$SERVER", "list"} << 0
                                                 << "Общий\t\n" << QString();
    QTest::newRow("init on the server") << QByteArray("$SERVER\r\n") << QStringList{"init"} << 0
                                        << "База шаблонов «$SERVER» готова." << QString();
    QTest::newRow("password in db.txt") << QByteArray("$SERVER password=тайна\r\n") << list << 1 << QString()
                                        << "vormid-cli list: Файл db.txt рабочей папки: Строка подключения содержит пароль";
    QTest::newRow("password in --database") << QByteArray() << QStringList{"--database", "postgresql://u:тайна@h/d", "list"}
                                            << 1 << QString() << "~/.pgpass";
    // A host that begins with a slash is, to libpq, the directory of a Unix socket. This one does
    // not exist, so the connection fails without any network.
    QTest::newRow("server unreachable") << QByteArray("host=/nonexistent/vormid dbname=vormid\r\n") << list << 1
                                        << QString() << "сервер недоступен";
}

void tst_ServerCommands::chosenCatalogue()
{
    QFETCH(QByteArray, dbTxt);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString connection = m_schema->connection();
    // Each catalogue gets a template of its own name, so the first line that list prints tells
    // which of the two was opened.
    TemplateStore(local()).add_template(QStringLiteral("Местный"), QString());
    TemplateStore(server()).add_template(QStringLiteral("Общий"), QString());
    // The test is for null, not for empty: the row without a file has a null array, while an empty
    // setting is given as a bare line end and must be written.
    if (!dbTxt.isNull())
        writeDbTxt(dbTxt.replace("$SERVER", connection.toUtf8()));

    const Run r = run(withServer(args, connection));
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
    // The init row expects the connection itself in the output, so the marker is replaced in the
    // expected text as well.
    QVERIFY2(r.outText().startsWith(out.replace(QStringLiteral("$SERVER"), connection)), qPrintable(r.outText()));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // This word is the password in the two password rows; the refusal must not repeat it.
    QVERIFY2(!r.err.contains(QStringLiteral("тайна")), qPrintable(r.err));
    // libpq's own words, if any, only on the line for support.
    QVERIFY2(!vormid::test::hasEnglishPhrase(vormid::test::userWords(r.err)), qPrintable(r.err));
}

void tst_ServerCommands::copyCatalogue_data()
{
    QTest::addColumn<bool>("toServer");
    QTest::newRow("--to") << true;
    QTest::newRow("--from") << false;
}

// Only the server is named on the command line; the other end is the file in the working folder.
// The source therefore changes sides with the option, and the rest of the test is the same for
// both directions.
void tst_ServerCommands::copyCatalogue()
{
    QFETCH(bool, toServer);
    const StoreLocation sourceLocation = toServer ? local() : server();
    const StoreLocation targetLocation = toServer ? server() : local();
    {
        TemplateStore source(sourceLocation);
        // One standard template, and one client template with one category and one field, give the
        // counts expected below: 2, 1, 1, and 0 cards.
        source.add_template_of_kind(QStringLiteral("Стандартный"), QStringLiteral("Описание"), standardKind());
        const qint64 key = source.add_template(QStringLiteral("Клиентский"), QString());
        source.add_field(source.add_category(key, QStringLiteral("Стороны")), QStringLiteral("Заказчик"));
    }
    const QStringList args{QStringLiteral("copy-catalogue"), toServer ? QStringLiteral("--to") : QStringLiteral("--from"),
                           m_schema->connection()};

    Run r = run(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.outText().contains(QStringLiteral("шаблонов 2, категорий 1, полей 1, карточек 0")), qPrintable(r.outText()));
    TemplateStore target(targetLocation);
    // value(0) gives a default row when the list is empty, so a template that was not copied fails
    // the comparison instead of reading past the end.
    QCOMPARE(target.list_templates(TemplateFilter::ofKind(standardKind())).value(0).description, QStringLiteral("Описание"));
    const QList<CategoryRow> categories = target.list_categories(QStringLiteral("Клиентский"));
    QCOMPARE(categories.size(), 1);
    QCOMPARE(target.list_fields(categories[0].id), QStringList{QStringLiteral("Заказчик")});

    // Once more: the target has rows now, and stays as it is.
    r = run(args);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("не пуста")), qPrintable(r.err));
    // Still 2 and not 4: the refused second run added nothing.
    QCOMPARE(target.list_templates(TemplateFilter::all()).size(), 2);
}

// A database without our tables is an empty catalogue to the commands that only read: they
// find nothing there and write nothing to the office's server.
void tst_ServerCommands::readingCreatesNoTables_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // a part of it
    const QString missing = QStringLiteral("Шаблон «Акт» не найден");
    QTest::newRow("list") << QStringList{"list"} << 0 << QString();
    QTest::newRow("show") << QStringList{"show", "Акт"} << 1 << missing;
    QTest::newRow("remove") << QStringList{"remove", "Акт"} << 1 << missing;
    QTest::newRow("check") << QStringList{"check"} << 0 << QString();
    QTest::newRow("table") << QStringList{"table", "Акт"} << 1 << missing;
    QTest::newRow("journal") << QStringList{"journal"} << 0 << QString();
    QTest::newRow("cards") << QStringList{"cards"} << 0 << QString();
    QTest::newRow("card") << QStringList{"card", "ООО «Ромашка»"} << 1 << QStringLiteral("не найдена");
    // A database without a catalogue, perhaps a misspelt one, has nothing to copy.
    QTest::newRow("copy-catalogue --from") << QStringList{"copy-catalogue", "--from", "$SERVER"} << 1
                                           << QStringLiteral("копировать нечего");
}

void tst_ServerCommands::readingCreatesNoTables()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    // The test opens no TemplateStore on the server here, so a table found afterwards can only
    // come from the program.
    writeDbTxt(m_schema->connection().toUtf8() + "\r\n");

    const Run r = run(withServer(args, m_schema->connection()));
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // Only tables in this test's own schema are counted. A query without a result gives an empty
    // string below, which differs from "0" and fails.
    const QList<QStringList> tables =
        m_schema->sql(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = $1"), {m_schema->name()});
    QCOMPARE(tables.value(0).value(0), QStringLiteral("0"));
    // Nor may the program fall back to a catalogue file in the working folder.
    QVERIFY(!QFileInfo::exists(path(defaultDatabaseName())));
}

QTEST_GUILESS_MAIN(tst_ServerCommands)
#include "tst_ServerCommands.moc"

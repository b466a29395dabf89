// The catalogue on a PostgreSQL server: what only a server has (its schema made on first
// use, foreign tables, folding that cannot lean on the server's locale, connecting and its
// failures, a server that goes away). What both engines share is in tst_TemplateStore.

#include "store/PostgresBackend.h"
#include "store/StoreTestUtil.h"
#include "store/TemplateStore.h"
#include "util/PostgresTestServer.h"
#include "util/ReleasedTogether.h"
#include "util/TestData.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <libpq-fe.h>

#include <functional>
#include <future>
#include <memory>

using namespace vormid::store;
using vormid::test::namesOf;
using vormid::test::PostgresSchema;
using vormid::test::writerLocation;

namespace {

// Turns a StoreError thrown by the action into its text and gives a null string when nothing was
// thrown, so an empty result means success. Other exception types pass through to the caller and
// are not mistaken for the store's own errors.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const StoreError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Our tables in the schema, with their columns, and the rows of each: what "untouched" means.
// The name index is named after a digest of its expression, shown here as "*".
QStringList shape(const PostgresSchema& schema)
{
    // The trailing space anchors the match at the end of the relation name, and the replacement
    // puts it back: "inform_examp_name_3fa9 i: translate id" becomes "inform_examp_name_* i:
    // translate id". Without this the expected lists would depend on the digest.
    static const QRegularExpression digest(QStringLiteral("^inform_examp_name_[0-9a-f]+ "));
    QStringList tables;
    // Gives one line per relation, such as "poles_pkey i: id": its name, its relkind letter and
    // its columns in attnum order. Indexes are relations too, so they are listed beside the
    // tables. System and dropped columns are filtered out, and so are sequences (relkind 'S'),
    // which serial keys bring along. Only names and kinds are compared: a changed column type
    // would not show here.
    for (const QStringList& row : schema.sql(QStringLiteral(
             "SELECT c.relname || ' ' || c.relkind::text || ': ' || string_agg(a.attname, ' ' ORDER BY a.attnum)"
             " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
             " JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
             " WHERE n.nspname = $1 AND c.relkind <> 'S' GROUP BY c.relname, c.relkind ORDER BY c.relname"),
             {schema.name()})) {
        tables << QString(row[0]).replace(digest, QStringLiteral("inform_examp_name_* "));
    }
    return tables;
}

// The name index as shape shows it: the folded name and the key.
const QString kNameIndex = QStringLiteral("inform_examp_name_* i: translate id");

} // namespace

// Each test function, and each data row of one, gets a schema of its own: Qt Test calls init()
// before it and cleanup() after it. The _data functions run before init(), when m_schema is still
// null, so they may only build strings and must not touch the schema.
class tst_PostgresStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void schemaIsCreatedOnFirstUse();
    void foldingAgreesForEveryCharacter();
    void foreignTables_data();
    void foreignTables();
    void databaseNotInUtf8IsRefused();
    void connectionFailuresSayWhy_data();
    void connectionFailuresSayWhy();
    void passwordComesFromPgpass();
    void writerThatDoesNotOwnTheTables();
    void failingStatementNamesCatalogueAndCause();
    void serverGoingAwayWhileIdle();
    void serverGoingAwayInATransaction();
    void serverGoingAwayDuringAStatement();
    void workstationsStartingOnAnEmptyDatabaseTogether();

private:
    // The client name lets a test pick out one of several stores later: terminateConnections()
    // takes the same name, and the server lists the connection under an application_name that ends
    // in it. Tests with a single store leave it empty.
    StoreLocation location(const QString& client = {}) const { return StoreLocation::server(m_schema->connection(client)); }
    // The schema as the role vormid_pw reaches it, which gives its password from the password file.
    StoreLocation otherRoleLocation() const;
    // Null until init() and again after cleanup(); location() and otherRoleLocation() dereference
    // it and so work only inside a test.
    std::unique_ptr<PostgresSchema> m_schema;
};

void tst_PostgresStore::init()
{
    m_schema = std::make_unique<PostgresSchema>();
    // A failure here makes Qt Test skip the test function, so the tests can use m_schema without
    // checking it again.
    QVERIFY2(m_schema->error().isEmpty(), qPrintable(m_schema->error()));
}

void tst_PostgresStore::cleanup()
{
    // The stores are locals of the test functions, so they are already destroyed when the schema
    // object goes.
    m_schema.reset();
}

// Constructing the store must leave the server untouched; the first operation, even a mere read,
// makes the tables. The rows are then read back with plain SQL, so that what the store reports and
// what it really wrote are checked apart.
void tst_PostgresStore::schemaIsCreatedOnFirstUse()
{
    TemplateStore store(location());
    QCOMPARE(shape(*m_schema), QStringList()); // nothing before the first operation
    QVERIFY(store.list_templates(TemplateFilter::all()).isEmpty());
    // The lines come in order of relation name, as shape() sorts them. The extra parentheses keep
    // the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(shape(*m_schema), (QStringList{
                                   QStringLiteral("categories r: id id_examp name_category"),
                                   QStringLiteral("categories_id_examp_idx i: id_examp"),
                                   QStringLiteral("categories_pkey i: id"),
                                   QStringLiteral("inform_examp r: id name_examp inf_name_examp type_examp"),
                                   kNameIndex,
                                   QStringLiteral("inform_examp_pkey i: id"),
                                   QStringLiteral("poles r: id id_category name_pole type_pole"),
                                   QStringLiteral("poles_id_category_idx i: id_category"),
                                   QStringLiteral("poles_pkey i: id"),
                               }));
    // Keys come from the server.
    const qint64 first = store.add_template(QStringLiteral("Один"), QStringLiteral("Описание"));
    const qint64 second = store.add_template(QStringLiteral("Два"), QString());
    QVERIFY(first > 0);
    QVERIFY(second > first);
    // The category goes to the second template only, so the inner joins below give exactly one
    // row: the first template has no category and drops out.
    const qint64 category = store.add_category(second, QStringLiteral("К"));
    store.add_field(category, QStringLiteral("П"));
    // The kind and the field type were never passed in: add_template and add_field filled them
    // with clientKind() and «Текст». The query pins those defaults as they are stored.
    QCOMPARE(m_schema->sql(QStringLiteral("SELECT i.id, i.name_examp, i.type_examp, c.id, c.name_category, p.name_pole,"
                                          " p.type_pole FROM inform_examp i JOIN categories c ON c.id_examp = i.id"
                                          " JOIN poles p ON p.id_category = c.id")),
             (QList<QStringList>{{QString::number(second), QStringLiteral("Два"), clientKind(), QString::number(category),
                                  QStringLiteral("К"), QStringLiteral("П"), QStringLiteral("Текст")}}));
    // A second store finds the schema ours and adds to it.
    TemplateStore other(location());
    other.add_template(QStringLiteral("Три"), QString());
    // The first store is still open and must see the other's row. The expected order is that of
    // adding, not the alphabet, which would put «Два» first.
    QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())),
             (QStringList{QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три")}));
}

void tst_PostgresStore::foldingAgreesForEveryCharacter()
{
    // Names are equal on the server exactly when comparableText makes them equal, in the
    // database whose LC_CTYPE is "C". Checked for every character that has a letter case
    // (planes 0 and 1): a character and its folded form are one name on the server, and two
    // characters the server takes as one name fold alike in the program. A noncharacter
    // carries "İ" through the server's folding and is left out.
    QStringList characters;
    // Parallel to characters: entry i is the program's folding of character i. The comparison at
    // the end goes by index, so both lists must grow together.
    QStringList folded;
    // Starts at 1 because a PostgreSQL text value cannot hold the zero character. With the 2048
    // surrogates, which are no characters by themselves, and U+FDD0 left out, 131071 - 2049 =
    // 129022 strings go to the server.
    for (char32_t c = 1; c < 0x20000; ++c) {
        if ((c >= 0xD800 && c < 0xE000) || c == 0xFDD0)
            continue;
        // Above U+FFFF one character takes two QChars, so the lists hold strings and not single
        // QChars.
        characters << QString::fromUcs4(&c, 1);
        folded << comparableText(characters.last());
    }
    QString error;
    PGconn* conn = vormid::test::connectPostgres(m_schema->connection(), &error);
    QVERIFY2(conn, qPrintable(error));
    // Folds a whole list on the server in one query, by passing it as a PostgreSQL array literal,
    // instead of making one round trip for each character. The result is in the order of the
    // input. The list must not be empty, since the last comma is what becomes the closing brace.
    const auto onServer = [&](const QStringList& texts) {
        QString array = QStringLiteral("{");
        for (const QString& text : texts) {
            QString quoted = text;
            // Backslashes must be doubled before quotes are escaped. The other way round, the
            // backslash just added before a quote would itself be doubled, and the quote would end
            // the array element early.
            quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            array += QLatin1Char('"') + quoted + QStringLiteral("\",");
        }
        // Overwrites the comma left after the last element: {"a","b", becomes {"a","b"}.
        array.back() = QLatin1Char('}');
        QStringList result;
        // unnest alone promises no order once rows are processed further, so WITH ORDINALITY
        // numbers the elements and ORDER BY n restores their places. postgresFold() supplies the
        // SQL expression that stands at %1; arg() leaves $1 alone, as that is the query's bound
        // parameter.
        for (const QStringList& row : vormid::test::runPostgres(
                 conn,
                 QStringLiteral("SELECT %1 FROM unnest($1::text[]) WITH ORDINALITY AS u(x, n) ORDER BY n")
                     .arg(postgresFold(QStringLiteral("x"))),
                 {array}))
            result << row[0];
        return result;
    };
    const QStringList server = onServer(characters);
    const QStringList serverOfFolded = onServer(folded);
    // Closed before the first comparison, because a failing QCOMPARE returns from the function at
    // once and would leave the connection open.
    PQfinish(conn);
    // Guards the loop below, which indexes all the lists by the same i.
    QCOMPARE(server.size(), characters.size());
    // Collects every mismatch instead of stopping at the first, since folding faults tend to come
    // in ranges. An entry is a code point in hex padded to four digits, such as U+0131, and at
    // most 40 of them are printed.
    QStringList disagreements;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // The first half says that a character and its program-folded form are one name on the
        // server. The second says that folding the server's result in the program leads back to
        // the same folded form; so if the server gives one result for two characters, their
        // entries in folded are equal too. Together they cover both directions without comparing
        // every pair.
        if (server[i] != serverOfFolded[i] || comparableText(server[i]) != folded[i])
            disagreements << QStringLiteral("U+%1").arg(characters[i].toUcs4().at(0), 4, 16, QLatin1Char('0'));
    }
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.mid(0, 40).join(QLatin1Char(' '))));
}

// Each row is a list of statements that build the tables and the reason the refusal must contain.
// A null reason marks tables that have to be accepted.
void tst_PostgresStore::foreignTables_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QString>("reason"); // empty: the tables are ours

    // serial gives the id a default drawn from a sequence, which is what makes the server hand out
    // the keys.
    const QString templates = QStringLiteral("CREATE TABLE inform_examp (id serial PRIMARY KEY, name_examp text,"
                                             " inf_name_examp text, type_examp text)");
    const QString categories = QStringLiteral("CREATE TABLE categories (id serial PRIMARY KEY, id_examp int, name_category text)");
    const QString fields = QStringLiteral("CREATE TABLE poles (id serial PRIMARY KEY, id_category int, name_pole text, type_pole text)");
    // The other two tables are absent as well, yet the expected reason is the missing column: the
    // columns of inform_examp are reported ahead of the missing tables.
    QTest::newRow("another program's table") << QStringList{QStringLiteral("CREATE TABLE inform_examp (x int)")}
                                             << QStringLiteral("в таблице «inform_examp» нет столбца «id»");
    QTest::newRow("one of the three") << QStringList{templates} << QStringLiteral("в ней нет таблицы «categories»");
    QTest::newRow("a column missing")
        << QStringList{templates, categories,
                       QStringLiteral("CREATE TABLE poles (id serial, id_category int, name_pole text)")}
        << QStringLiteral("в таблице «poles» нет столбца «type_pole»");
    // All the columns are there, but a plain int id has no default, so an insert without a key
    // would get none from the server.
    QTest::newRow("keys not from the server")
        << QStringList{QStringLiteral("CREATE TABLE inform_examp (id int, name_examp text, inf_name_examp text, type_examp text)"),
                       categories, fields}
        << QStringLiteral("столбец «id» таблицы «inform_examp» не получает ключей от сервера");
    // The view shows every expected column, so only its relation kind gives it away.
    QTest::newRow("a view") << QStringList{QStringLiteral("CREATE TABLE t (id serial, name_examp text, inf_name_examp text, type_examp text)"),
                                           QStringLiteral("CREATE VIEW inform_examp AS SELECT * FROM t"), categories, fields}
                            << QStringLiteral("«inform_examp» в ней не таблица");
    QTest::newRow("made by hand with serial keys") << QStringList{templates, categories, fields} << QString();
}

void tst_PostgresStore::foreignTables()
{
    QFETCH(QStringList, fixture);
    QFETCH(QString, reason);
    for (const QString& statement : fixture)
        m_schema->sql(statement);
    // Taken before the store exists, so any table, index or column the store adds shows up as a
    // difference.
    const QStringList before = shape(*m_schema);
    TemplateStore store(location());
    if (reason.isEmpty()) {
        // Tables of an older Vormid: reads leave them as they are, the first write adds the name index.
        m_schema->sql(QStringLiteral("INSERT INTO inform_examp (name_examp) VALUES ('Счёт')"));
        // The row came in by plain SQL and there is no name index yet, so the lookup has to fold
        // the stored name itself to match another letter case.
        QVERIFY(store.template_exists(QStringLiteral("СЧЁТ")));
        QCOMPARE(shape(*m_schema), before);
        // Runs from the inside out: the new template's key goes to add_category, and the
        // category's key to add_field.
        store.add_field(store.add_category(store.add_template(QStringLiteral("Акт"), QString()), QStringLiteral("К")),
                        QStringLiteral("П"));
        QCOMPARE(store.list_fields(store.list_categories(QStringLiteral("акт")).value(0).id), QStringList{QStringLiteral("П")});
        // The index must be the only change. Sorting puts its line where shape() lists it, between
        // inform_examp and its primary key.
        QStringList upgraded = before;
        upgraded << kNameIndex;
        upgraded.sort();
        QCOMPARE(shape(*m_schema), upgraded);
        // The row that was there before the index must still be found after the index is made.
        QVERIFY(store.template_exists(QStringLiteral("счёт")));
        return;
    }
    for (int attempt = 0; attempt < 2; ++attempt) { // refused again, not half-opened
        const QString error = errorOf([&] { store.list_templates(TemplateFilter::all()); });
        QVERIFY2(error.contains(QStringLiteral("«%1» на сервере не подходит для каталога Vormid").arg(m_schema->connection())),
                 qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
    QCOMPARE(shape(*m_schema), before);
}

// The encoding belongs to the whole database, so this test uses a database of its own and not the
// schema from init(). The refusal must come before any table is made, which the count at the end
// checks over a plain libpq connection.
void tst_PostgresStore::databaseNotInUtf8IsRefused()
{
    // postgresServer() gives the start of a keyword=value connection string, so what is appended
    // has to begin with a space. The same holds for the other locations built from it.
    const QString connection = vormid::test::postgresServer() + QStringLiteral(" user=vormid dbname=vormid_ascii");
    TemplateStore store(StoreLocation::server(connection));
    const QString error = errorOf([&] { store.open(); });
    QVERIFY2(error.contains(QStringLiteral("в кодировке SQL_ASCII, а нужна UTF8")), qPrintable(error));
    QString connectError;
    PGconn* conn = vormid::test::connectPostgres(connection, &connectError);
    QVERIFY2(conn, qPrintable(connectError));
    QCOMPARE(vormid::test::runPostgres(conn, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")),
             QList<QStringList>{{QStringLiteral("0")}});
    PQfinish(conn);
}

// A null passwordFile means that no file is written and the connection string stays as it is; an
// empty but non-null one means an empty file. The two must not be mixed up.
void tst_PostgresStore::connectionFailuresSayWhy_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("passwordFile"); // its content; a file is written when not null

    const QString server = vormid::test::postgresServer();
    // libpq takes a host that begins with a slash as the folder of a Unix socket, so this fails
    // without any network.
    QTest::newRow("server unreachable") << QStringLiteral("host=/nonexistent/vormid port=5432 user=vormid dbname=vormid")
                                        << QStringLiteral("сервер недоступен") << QString();
    QTest::newRow("database missing") << server + QStringLiteral(" user=vormid dbname=vormid_missing")
                                      << QStringLiteral("на сервере нет такой базы данных") << QString();
    QTest::newRow("unknown user") << server + QStringLiteral(" user=vormid_nobody dbname=vormid")
                                  << QStringLiteral("сервер не принял вход") << QString();
    // The empty file stands in for ~/.pgpass, so a password kept by whoever runs the tests cannot
    // be found and let the connection through.
    QTest::newRow("no password anywhere") << server + QStringLiteral(" user=vormid_pw dbname=vormid")
                                          << QStringLiteral("серверу нужен пароль, а его нет ни в ~/.pgpass")
                                          << QStringLiteral("");
    // The four stars match any host, port, database and user, so this password is the one that
    // gets sent.
    QTest::newRow("wrong password") << server + QStringLiteral(" user=vormid_pw dbname=vormid")
                                    << QStringLiteral("сервер не принял вход") << QStringLiteral("*:*:*:*:неверный-пароль\n");
}

void tst_PostgresStore::connectionFailuresSayWhy()
{
    QFETCH(QString, connection);
    QFETCH(QString, reason);
    QFETCH(QString, passwordFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Must be isNull() and not isEmpty(): the row without any password relies on an empty file
    // being written.
    if (!passwordFile.isNull()) {
        QFile file(dir.filePath(QStringLiteral("pgpass")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(passwordFile.toUtf8());
        file.close();
        // On Unix, libpq ignores a password file that its group or others can read. With wider
        // permissions the wrong password would never be tried.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        // Appended to connection itself, since the message checked below quotes the whole
        // connection string, passfile included.
        connection += QStringLiteral(" passfile=") + file.fileName();
    }
    TemplateStore store(StoreLocation::server(connection));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString error = errorOf([&] { store.list_templates(TemplateFilter::all()); });
        QVERIFY2(error.startsWith(QStringLiteral("Не удалось подключиться к базе шаблонов «%1»: %2").arg(connection, reason)),
                 qPrintable(error));
        // The message quotes the connection, but the password read from the file must never get
        // into it.
        QVERIFY2(!error.contains(QStringLiteral("неверный-пароль")), qPrintable(error));
    }
}

// The options part sets search_path as the session starts, so unqualified table names lead to this
// test's schema although the role is not the one that made it.
StoreLocation tst_PostgresStore::otherRoleLocation() const
{
    return StoreLocation::server(vormid::test::postgresServer()
                                 + QStringLiteral(" user=vormid_pw dbname=vormid passfile=%1 options='-csearch_path=%2'")
                                       .arg(vormid::test::postgresPasswordFile(), m_schema->name()));
}

void tst_PostgresStore::passwordComesFromPgpass()
{
    QVERIFY2(!vormid::test::postgresPasswordFile().isEmpty(),
             "VORMID_TEST_POSTGRES_PASSFILE is not set: run the tests through scripts/test");
    // The role needs the right to create in the schema, because its first write here makes the
    // tables, which it then owns.
    m_schema->sql(QStringLiteral("GRANT ALL ON SCHEMA %1 TO vormid_pw").arg(m_schema->name()));
    TemplateStore store(otherRoleLocation());
    store.add_template(QStringLiteral("Через pgpass"), QString());
    QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())), QStringList{QStringLiteral("Через pgpass")});
}

// A catalogue of an older Vormid whose tables another role owns, and which this role may only
// read and write: its writes go on without the name index, which only the owner can make.
void tst_PostgresStore::writerThatDoesNotOwnTheTables()
{
    QVERIFY2(!vormid::test::postgresPasswordFile().isEmpty(),
             "VORMID_TEST_POSTGRES_PASSFILE is not set: run the tests through scripts/test");
    // The order matters: GRANT ... ON ALL TABLES covers only the tables that exist at that moment.
    // The role gets no CREATE on the schema, and it needs USAGE on the sequences because the
    // serial keys are drawn from them on insert.
    for (const char* statement : {
             "CREATE TABLE inform_examp (id serial PRIMARY KEY, name_examp text, inf_name_examp text, type_examp text)",
             "CREATE TABLE categories (id serial PRIMARY KEY, id_examp int, name_category text)",
             "CREATE TABLE poles (id serial PRIMARY KEY, id_category int, name_pole text, type_pole text)",
             "GRANT USAGE ON SCHEMA %1 TO vormid_pw",
             "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO vormid_pw",
             "GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO vormid_pw",
         })
        m_schema->sql(QString::fromLatin1(statement).arg(m_schema->name()));
    const QStringList before = shape(*m_schema);
    TemplateStore writer(otherRoleLocation());
    writer.add_field(writer.add_category(writer.add_template(QStringLiteral("Акт"), QString()), QStringLiteral("К")),
                     QStringLiteral("П"));
    writer.rename_template(QStringLiteral("акт"), QStringLiteral("Акт сдачи"));
    QVERIFY(writer.template_exists(QStringLiteral("АКТ СДАЧИ")));
    // Adding and renaming both went through, and yet no index appeared: not being allowed to make
    // it must not fail the write.
    QCOMPARE(shape(*m_schema), before);

    // The owner's first write makes the index while the writer is still open; the writer must go
    // on finding names, including the one just added.
    TemplateStore owner(location());
    owner.add_template(QStringLiteral("Счёт"), QString());
    QVERIFY(shape(*m_schema).contains(kNameIndex));
    QVERIFY(writer.template_exists(QStringLiteral("счёт")));
}

void tst_PostgresStore::failingStatementNamesCatalogueAndCause()
{
    TemplateStore store(location());
    const qint64 key = store.add_template(QStringLiteral("Акт"), QString());
    // Dropped after the store has already worked with the schema, so the error comes from the
    // failing statement itself and not from the check that refuses unsuitable tables.
    m_schema->sql(QStringLiteral("DROP TABLE categories"));
    const QString error = errorOf([&] { store.add_category(key, QStringLiteral("Стороны")); });
    // The user's words first; the server's own and the operation's name on the line for support.
    QCOMPARE(vormid::test::userWords(error),
             QStringLiteral("Ошибка базы данных «%1»: сервер не выполнил запрос").arg(m_schema->connection()));
    const QString detail = vormid::test::detailLine(error);
    QVERIFY2(detail.contains(QStringLiteral("categories")) && detail.contains(QStringLiteral("add_category")),
             qPrintable(error));
}

void tst_PostgresStore::serverGoingAwayWhileIdle()
{
    TemplateStore store(location());
    store.add_template(QStringLiteral("До"), QString());
    // Returns how many connections were ended; 1 means the store held exactly one.
    QCOMPARE(m_schema->terminateConnections(), 1);
    // The next operation finds the connection gone and makes a new one.
    store.add_template(QStringLiteral("После"), QString());
    QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())), (QStringList{QStringLiteral("До"), QStringLiteral("После")}));
    // Again 1: the new connection has taken the place of the lost one, and none has piled up
    // beside it.
    QCOMPARE(m_schema->terminateConnections(), 1);
}

// Unlike an idle store, one inside a transaction must not quietly reconnect. The server has
// dropped the uncommitted template, so the whole block has to fail; only after it may the store
// connect again.
void tst_PostgresStore::serverGoingAwayInATransaction()
{
    TemplateStore store(location());
    store.add_template(QStringLiteral("Сохранённый"), QString());
    {
        TemplateStore::Transaction transaction(store);
        const qint64 key = store.add_template(QStringLiteral("Брошенный"), QString());
        QCOMPARE(m_schema->terminateConnections(), 1);
        const QString error = errorOf([&] { store.add_category(key, QStringLiteral("К")); });
        QVERIFY2(error.startsWith(QStringLiteral("Связь с сервером базы шаблонов «%1» прервалась").arg(m_schema->connection())),
                 qPrintable(error));
        // Within the lost transaction nothing runs, not even on a new connection: the rest
        // of a registration must not land without its beginning.
        QVERIFY(!errorOf([&] { store.add_template(QStringLiteral("Без начала"), QString()); }).isEmpty());
        // A commit that returned normally would tell the caller that the lost template had been
        // saved.
        QVERIFY(!errorOf([&] { transaction.commit(); }).isEmpty());
    }
    // Runs after the block, when the Transaction object is gone, and shows that the store is
    // usable again without being built anew.
    QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())), QStringList{QStringLiteral("Сохранённый")});
    QVERIFY(store.list_categories(QStringLiteral("Брошенный")).isEmpty());
}

void tst_PostgresStore::serverGoingAwayDuringAStatement()
{
    TemplateStore holder(location(QStringLiteral("holder")));
    TemplateStore waiter(location(QStringLiteral("waiter")));
    // Connects before the holder takes its lock, so that what waits below is the waiter's
    // transaction and not its first connection.
    waiter.open();
    // Declared outside the block on purpose. The destructor of a std::async future waits for its
    // thread; if a check fails early, held is destroyed first and lets go of its lock, so the
    // waiter can finish. Declared after held inside the block, it would wait for a thread that is
    // itself waiting for that lock.
    std::future<QString> waiting;
    {
        TemplateStore::Transaction held(holder);
        holder.add_template(QStringLiteral("Держатель"), QString());
        // The waiter's transaction waits for the holder's lock on the server...
        waiting = std::async(std::launch::async, [&] {
            // The error is caught on the waiting thread and comes back as text through the future.
            return errorOf([&] {
                TemplateStore::Transaction transaction(waiter);
                waiter.add_template(QStringLiteral("Ждущий"), QString());
                transaction.commit();
            });
        });
        // Polls until the server itself reports the waiter as blocked on a lock. Ending the
        // connection sooner could hit it while idle, which is another case. The application name
        // is the schema's name with "_waiter" added.
        QTRY_COMPARE(m_schema->sql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = $1"
                                                  " AND wait_event_type = 'Lock'"),
                                   {m_schema->name() + QStringLiteral("_waiter")}),
                     QList<QStringList>{{QStringLiteral("1")}});
        // ... when its connection goes.
        QCOMPARE(m_schema->terminateConnections(QStringLiteral("waiter")), 1);
        const QString error = waiting.get();
        QVERIFY2(error.contains(QStringLiteral("прервалась")), qPrintable(error));
        held.commit();
    }
    // The holder's commit is unaffected, the waiter's row is not there, and the waiter can work
    // again on a new connection.
    QCOMPARE(namesOf(waiter.list_templates(TemplateFilter::all())), QStringList{QStringLiteral("Держатель")});
}

void tst_PostgresStore::workstationsStartingOnAnEmptyDatabaseTogether()
{
    // Many first starts at one moment on a database without our tables: the tables are made
    // once, and every workstation's row lands.
    constexpr int kWriters = 8;
    QList<QStringList> writers;
    QStringList expected;
    // Each process adds one template, so process 3 leaves «П3-1». With 8 writers the number stays
    // a single digit, and expected is already in sorted order.
    for (int i = 0; i < kWriters; ++i) {
        const QString prefix = QStringLiteral("П%1").arg(i);
        writers << writerLocation(location()) + QStringList{QStringLiteral("add"), prefix, QStringLiteral("1")};
        expected << prefix + QStringLiteral("-1");
    }
    QList<vormid::test::Finished> finished;
    vormid::test::runReleasedByPipe(QStringLiteral(VORMID_STORE_WRITER), writers, finished);
    // The process's own error output is the failure message, as nothing else tells which step of
    // its start went wrong.
    for (const vormid::test::Finished& writer : finished)
        QVERIFY2(writer.exitCode == 0, qPrintable(writer.err));
    TemplateStore store(location());
    QStringList names = namesOf(store.list_templates(TemplateFilter::all()));
    // Which process comes first is up to the race, so only the set of names is compared.
    names.sort();
    QCOMPARE(names, expected);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(tst_PostgresStore)
#include "tst_PostgresStore.moc"

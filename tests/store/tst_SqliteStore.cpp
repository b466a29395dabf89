// The catalogue in an SQLite file: what only a file has (its creation, foreign and damaged
// files, a writer that died, the name index of a file that an older Vormid or another program
// wrote). What both engines share is in tst_TemplateStore.

#include "store/StoreTestUtil.h"
#include "store/TemplateStore.h"
#include "util/ReleasedTogether.h"
#include "util/TestData.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vormid::store;
using vormid::test::fileNameIndexProblem;
using vormid::test::namesOf;
using vormid::test::writerLocation;

namespace {

// A file that cannot be opened gives a marker and not an empty array, so a missing file is not
// taken for an empty one in the byte comparisons.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Stops the whole run on failure: a QVERIFY in a helper would return from the helper only, and the
// test would go on with a broken fixture.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

// An SQLite file made with plain SQL, for the fixtures that are SQLite but not ours.
QByteArray sqliteFileWith(const QString& folder, const QStringList& statements)
{
    // The file is only a means to get its bytes: it is removed again, so the same folder serves
    // for one fixture after another.
    const QString path = QDir(folder).filePath(QStringLiteral("fixture.sqlite"));
    QFile::remove(path);
    {
        // The inner block makes sure that the database handle and the query are gone before
        // removeDatabase(), which warns about a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot create fixture");
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!query.exec(statement))
                qFatal("fixture statement failed: %s", qPrintable(statement));
        }
        // Assigning an empty query lets go of the last statement, so that nothing holds the
        // connection when it is closed.
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    // Read only after the close. For a fixture in WAL mode, closing the last connection moves the
    // contents of the -wal file into the database, so these bytes are complete by themselves.
    const QByteArray bytes = readBytes(path);
    QFile::remove(path);
    return bytes;
}

} // namespace

// Each test function, and each data row, works in a temporary folder of its own, so tests may list
// the folder and expect nothing but what they or the store put there.
class tst_SqliteStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keysAndSchemaOfNewFile();
    void missingFileIsCreatedOnFirstUse();
    void missingFolderIsAnError();
    void foreignFileIsRefusedAndLeftAlone_data();
    void foreignFileIsRefusedAndLeftAlone();
    void failingStatementNamesFileAndCause();
    void fileLeftByADeadWriter_data();
    void fileLeftByADeadWriter();
    void processesCreatingTheFileTogetherLoseNoRow();
    void oldFileIsReadAndUpgradedOnFirstWrite();
    void nameIndexChangedByAnotherProgram_data();
    void nameIndexChangedByAnotherProgram();

private:
    // The folder exists only between init() and cleanup(), so this must not be called from a _data
    // function.
    QString dbPath() const { return m_dir->filePath(QStringLiteral("Vormid_DB.mdb")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SqliteStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_SqliteStore::cleanup()
{
    // Deletes the folder with all its files. The stores are locals of the tests and have been
    // destroyed by now.
    m_dir.reset();
}

// Checks the keys through the store, then closes it and reads the file with a plain SQLite
// connection, so that names and values that other programs rely on are pinned apart from the
// store's own reading.
void tst_SqliteStore::keysAndSchemaOfNewFile()
{
    {
        TemplateStore store(dbPath());
        const qint64 first = store.add_template(QStringLiteral("Один"), QStringLiteral("Описание"));
        const qint64 second = store.add_template(QStringLiteral("Два"), QString());
        QVERIFY(first > 0);
        QVERIFY(second > first);
        const qint64 category = store.add_category(second, QStringLiteral("К"));
        store.add_field(category, QStringLiteral("П"));
        const QList<CategoryRow> categories = store.list_categories(QStringLiteral("Два"));
        QCOMPARE(categories.size(), 1);
        // The key add_category returned must be the one that a later lookup by template name
        // gives.
        QCOMPARE(categories[0].id, category);
        QCOMPARE(store.get_template_kind(QStringLiteral("Один")), clientKind());
    }
    // What another reader of the file sees: exactly our tables, columns and values.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(dbPath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        const QList<QPair<QString, QString>> expected = {
            {"inform_examp", "id name_examp inf_name_examp type_examp"},
            {"categories", "id id_examp name_category"},
            {"poles", "id id_category name_pole type_pole"},
        };
        for (const auto& [table, columns] : expected) {
            QVERIFY(query.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)));
            QStringList got;
            while (query.next())
                got << query.value(0).toString();
            QCOMPARE(got.join(QLatin1Char(' ')), columns);
        }
        // Only the second template has a category with a field, so the inner joins give a single
        // row.
        QVERIFY(query.exec(QStringLiteral("SELECT i.name_examp, i.type_examp, c.name_category, p.name_pole, p.type_pole"
                                          " FROM inform_examp i JOIN categories c ON c.id_examp = i.id"
                                          " JOIN poles p ON p.id_category = c.id")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("Два"));
        // The literal is spelled out here and not taken from clientKind(), so a change of the
        // stored word is noticed.
        QCOMPARE(query.value(1).toString(), QStringLiteral("клиентский"));
        QCOMPARE(query.value(2).toString(), QStringLiteral("К"));
        QCOMPARE(query.value(3).toString(), QStringLiteral("П"));
        QCOMPARE(query.value(4).toString(), QStringLiteral("Текст"));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// The working directory is changed back as soon as the store is built. If the store resolved its
// relative path only on first use, the file would appear in the wrong folder and the checks on
// dbPath() would fail.
void tst_SqliteStore::missingFileIsCreatedOnFirstUse()
{
    const QString relative = QStringLiteral("Vormid_DB.mdb");
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    {
        TemplateStore store(relative);
        QVERIFY(QDir::setCurrent(previous)); // the path was taken against the working directory
        QCOMPARE(store.databasePath(), QDir(m_dir->path()).absoluteFilePath(relative));
        QVERIFY(!QFile::exists(dbPath())); // nothing before the first operation
        QVERIFY(store.list_templates(TemplateFilter::all()).isEmpty());
        QVERIFY(QFile::exists(dbPath()));
    }
    // Only the database is left behind: no temporary or journal file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{relative});
    // A catalogue made by a mere read has tables but no rows; opening it again must accept it as
    // ours.
    TemplateStore again(dbPath());
    again.open();
    QCOMPARE(again.list_templates(TemplateFilter::all()).size(), 0);
}

// The store creates a missing file but not a missing folder. The message must name the full path,
// as that is what the user can act on.
void tst_SqliteStore::missingFolderIsAnError()
{
    const QString path = m_dir->filePath(QStringLiteral("нет папки/Vormid_DB.mdb"));
    TemplateStore store(path);
    try {
        store.open();
        QFAIL("no error");
    } catch (const StoreError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
    }
}

// Each row is the full content of a file and the reason its refusal must contain. The rows run
// from files that are not SQLite at all to real SQLite files whose tables are not quite ours.
void tst_SqliteStore::foreignFileIsRefusedAndLeftAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QByteArray access(4096, '\0');
    // The length 19 is given explicitly (4 bytes and the 15 characters of the text) because the
    // array begins with a zero byte, at which a plain C string would end.
    access.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    const QTemporaryDir scratch; // _data runs before init()
    QByteArray validHeader = sqliteFileWith(scratch.path(), {QStringLiteral("CREATE TABLE t (x)")});
    // The first 100 bytes of an SQLite file are its header. Kept whole before 4096 bytes of
    // garbage, they pass a look at the signature, so the damage shows only when the pages are
    // read.
    QByteArray broken = validHeader.left(100) + QByteArray(4096, '\xAB');

    QTest::newRow("text file") << QByteArray("Это просто текст\r\nвторая строка\r\n") << QStringLiteral("не файл базы данных SQLite");
    QTest::newRow("access file") << access << QStringLiteral("Microsoft Access");
    // A file that exists but is empty is refused, while a missing one is created: emptiness must
    // not be taken for a new database.
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("пуст");
    // 18 bytes: the 16-byte signature with its closing zero and two more, far short of the
    // 100-byte header.
    QTest::newRow("truncated sqlite header") << QByteArray("SQLite format 3\0\x10\x00", 18) << QStringLiteral("не файл базы данных SQLite");
    QTest::newRow("broken after a valid header") << broken << QStringLiteral("повреждён");
    QTest::newRow("sqlite without our tables") << validHeader << QStringLiteral("нет таблицы «inform_examp»");
    // A file in WAL mode gets its -wal and -shm files from whoever opens it.
    QTest::newRow("sqlite in WAL mode without our tables")
        << sqliteFileWith(scratch.path(), {QStringLiteral("PRAGMA journal_mode = WAL"), QStringLiteral("CREATE TABLE t (x)")})
        << QStringLiteral("нет таблицы «inform_examp»");
    // poles has no id column here either, and none in the next fixture; the expected reasons name
    // something else, so its absence is not what is reported.
    QTest::newRow("sqlite missing a column")
        << sqliteFileWith(scratch.path(), {QStringLiteral("CREATE TABLE inform_examp (id INTEGER PRIMARY KEY, name_examp, inf_name_examp, type_examp)"),
                                          QStringLiteral("CREATE TABLE categories (id INTEGER PRIMARY KEY, id_examp, name_category)"),
                                          QStringLiteral("CREATE TABLE poles (id_category, name_pole)")})
        << QStringLiteral("нет столбца «type_pole»");
    // The three tables would be accepted by themselves. A table that merely bears the index's name
    // must be refused and not overwritten.
    QTest::newRow("our tables beside a name index of another program")
        << sqliteFileWith(scratch.path(), {QStringLiteral("CREATE TABLE inform_examp (id INTEGER PRIMARY KEY, name_examp, inf_name_examp, type_examp)"),
                                          QStringLiteral("CREATE TABLE categories (id INTEGER PRIMARY KEY, id_examp, name_category)"),
                                          QStringLiteral("CREATE TABLE poles (id_category, name_pole, type_pole)"),
                                          QStringLiteral("CREATE TABLE vormid_name_index (id INTEGER PRIMARY KEY, name_examp)")})
        << QStringLiteral("в таблице «vormid_name_index» нет столбца «folded»");
}

void tst_SqliteStore::foreignFileIsRefusedAndLeftAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    writeBytes(dbPath(), bytes);

    TemplateStore store(dbPath());
    for (int attempt = 0; attempt < 2; ++attempt) { // refused again, not half-opened
        try {
            store.list_templates(TemplateFilter::all());
            QFAIL("a foreign file was accepted");
        } catch (const StoreError& e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(text.contains(QStringLiteral("«%1» не является базой данных Vormid").arg(dbPath())), e.what());
            QVERIFY2(text.contains(reason), e.what());
        }
    }
    // Writing must be refused as well as reading, and after two failed attempts, when a
    // half-opened store would be most likely to let it through.
    QVERIFY_THROWS_EXCEPTION(StoreError, store.add_template(QStringLiteral("x"), QString()));
    QCOMPARE(readBytes(dbPath()), bytes);
    // Only the database may be in the folder. This matters most for the fixture in WAL mode, which
    // would gain companion files if it were opened in the ordinary way.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Vormid_DB.mdb")});
}

void tst_SqliteStore::failingStatementNamesFileAndCause()
{
    TemplateStore store(dbPath());
    // The store has made and used the file before the table is dropped, so the failure comes from
    // the statement in add_category and not from the check for foreign files.
    const qint64 key = store.add_template(QStringLiteral("Акт"), QString());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("breaker"));
        db.setDatabaseName(dbPath());
        QVERIFY(db.open());
        // The query is a temporary that ends with this line, so it no longer holds the connection
        // when that is closed.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE categories")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("breaker"));
    try {
        store.add_category(key, QStringLiteral("Стороны"));
        QFAIL("no error");
    } catch (const StoreError& e) {
        const QString text = QString::fromUtf8(e.what());
        QVERIFY2(text.contains(dbPath()), e.what());
        QVERIFY2(text.contains(QStringLiteral("no such table: categories")), e.what());
        // The user's words first; SQLite's own and the operation's name on the line for support.
        QCOMPARE(vormid::test::userWords(text), QStringLiteral("Ошибка базы данных «%1»: ошибка SQLite").arg(dbPath()));
        // SQLite's own words and the operation's name must be on the detail line itself and not
        // just somewhere in the text.
        const QString detail = vormid::test::detailLine(text);
        QVERIFY2(detail.contains(QStringLiteral("no such table: categories")) && detail.contains(QStringLiteral("add_category")),
                 e.what());
    }
}

void tst_SqliteStore::fileLeftByADeadWriter_data()
{
    QTest::addColumn<bool>("ours");
    QTest::newRow("foreign file stays as it is") << false;
    QTest::newRow("our file is rolled back") << true;
}

void tst_SqliteStore::fileLeftByADeadWriter()
{
    QFETCH(bool, ours);
    // A writer that died inside a transaction leaves the file with some of the
    // transaction's pages in it and the journal that undoes them. Both are copied here in
    // mid-transaction; a tiny page cache makes the transaction spill into the file.
    const QString source = m_dir->filePath(QStringLiteral("source.sqlite"));
    // SQLite finds a rollback journal by this name beside the database, so the copied journal has
    // to be named after the copy and not after the source.
    const QString journal = dbPath() + QStringLiteral("-journal");
    if (ours) {
        // The store is a temporary that is destroyed at the end of the statement, so the file is
        // closed before the second connection opens it.
        TemplateStore(source).add_template(QStringLiteral("До сбоя"), QString());
    } else {
        writeBytes(source, sqliteFileWith(m_dir->path(), {QStringLiteral("CREATE TABLE t (x)"),
                                                          QStringLiteral("INSERT INTO t VALUES ('до сбоя')")}));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dying"));
        db.setDatabaseName(source);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Two pages of cache: once more pages are changed, SQLite has to write some into the file
        // before the commit, which is the state this test needs.
        QVERIFY(query.exec(QStringLiteral("PRAGMA cache_size = 2")));
        QVERIFY(query.exec(QStringLiteral("BEGIN")));
        const QString insert = ours ? QStringLiteral("INSERT INTO inform_examp (name_examp, inf_name_examp) VALUES ('после', ?)")
                                    : QStringLiteral("INSERT INTO t VALUES (?)");
        // 500 rows of 200 characters make about 100000 bytes, many times what two pages hold.
        for (int i = 0; i < 500; ++i) {
            QVERIFY(query.prepare(insert));
            query.addBindValue(QString(200, QLatin1Char('x')));
            QVERIFY(query.exec());
        }
        // Both copies must be taken while the transaction is open and after the inserts: the
        // ROLLBACK below restores the source and ends the use of its journal.
        QVERIFY(QFile::copy(source, dbPath()));
        QVERIFY(QFile::copy(source + QStringLiteral("-journal"), journal));
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dying"));
    // Recorded before a store touches the copies, as the comparison for the foreign case depends
    // on it.
    const QByteArray fileBytes = readBytes(dbPath());
    const QByteArray journalBytes = readBytes(journal);
    // The source has been rolled back by now. If the copy equalled it, nothing had spilled into
    // the file and the test would prove nothing.
    QVERIFY2(fileBytes != readBytes(source), "the fixture's file holds none of the transaction");

    TemplateStore store(dbPath());
    if (ours) {
        // Ours: the journal is played back, and the rows of the dead transaction are gone.
        QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())), QStringList{QStringLiteral("До сбоя")});
        // SQLite deletes a journal once it has been played back; one left behind would mean that
        // the recovery was not finished.
        QVERIFY(!QFile::exists(journal));
        return;
    }
    try {
        store.open();
        QFAIL("a foreign file was accepted");
    } catch (const StoreError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("нет таблицы «inform_examp»")), e.what());
    }
    // An ordinary SQLite connection would play the journal back on its first read and so change
    // both files. A foreign file must be judged without that, since its recovery belongs to the
    // program that owns it.
    QVERIFY(readBytes(dbPath()) == fileBytes);
    QVERIFY(readBytes(journal) == journalBytes);
}

void tst_SqliteStore::processesCreatingTheFileTogetherLoseNoRow()
{
    // Many first starts at one moment: each process finds no database, creates it and adds a
    // row. The race is narrow, so it is run a number of times.
    constexpr int kWriters = 16;
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        // A new folder for each round, so that the file is missing every time and the race to
        // create it is run again.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString db = dir.filePath(defaultDatabaseName());
        QList<QStringList> writers;
        QStringList expected;
        for (int i = 0; i < kWriters; ++i) {
            // Padded to two digits so that expected is in sorted order already: without the
            // padding «П10-1» would sort before «П2-1».
            const QString prefix = QStringLiteral("П%1").arg(i, 2, 10, QLatin1Char('0'));
            writers << writerLocation(StoreLocation::file(db)) + QStringList{QStringLiteral("add"), prefix, QStringLiteral("1")};
            expected << prefix + QStringLiteral("-1");
        }
        QList<vormid::test::Finished> finished;
        vormid::test::runReleasedByPipe(QStringLiteral(VORMID_STORE_WRITER), writers, finished);
        // The round is named in the message, as a failure may show up in just one of the ten.
        for (const vormid::test::Finished& writer : finished)
            QVERIFY2(writer.exitCode == 0, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(writer.err)));
        TemplateStore store(db);
        QStringList names = namesOf(store.list_templates(TemplateFilter::all()));
        // The processes land their rows in any order, so both sides are compared sorted. A lost
        // row or one added twice still makes the lists differ.
        names.sort();
        QVERIFY2(names == expected, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(names.join(QLatin1Char(' ')))));
    }
}

namespace {

// Statements run on the file as another program would run them.
void runOnFile(const QString& path, const QStringList& statements)
{
    {
        // The query is declared after the database and so destroyed before it at the end of the
        // block, which leaves removeDatabase() nothing still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!query.exec(statement))
                qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other program"));
}

// Each name found once, in another letter case, and kept as stored.
void verifyFound(TemplateStore& store, const QStringList& names)
{
    for (const QString& name : names) {
        // The name is looked up in capitals, so a hit proves folding; the stored spelling is then
        // compared with the original. Exactly one key is demanded, so a name that another differs
        // from only in case must not be passed in. A failed check returns from this helper only:
        // the test is marked as failed, but its caller runs on.
        const QList<qint64> keys = store.template_keys(name.toUpper());
        QVERIFY2(keys.size() == 1, qPrintable(name));
        QCOMPARE(store.find_template(keys[0])->name, name);
    }
}

} // namespace

// A file of an older Vormid, without the name index: read as it is, never written by a read,
// and given the index by the first write.
void tst_SqliteStore::oldFileIsReadAndUpgradedOnFirstWrite()
{
    // The tables are new, so «Акт приёмки» gets key 1, which is what the category's id_examp
    // refers to. «Договор» and «ДОГОВОР» differ only in letter case, a pair the catalogue has to
    // live with in a file made elsewhere.
    runOnFile(dbPath(), {
        QStringLiteral("CREATE TABLE inform_examp (id INTEGER PRIMARY KEY AUTOINCREMENT, name_examp TEXT, inf_name_examp TEXT, type_examp TEXT)"),
        QStringLiteral("CREATE TABLE categories (id INTEGER PRIMARY KEY AUTOINCREMENT, id_examp INTEGER, name_category TEXT)"),
        QStringLiteral("CREATE TABLE poles (id INTEGER PRIMARY KEY AUTOINCREMENT, id_category INTEGER, name_pole TEXT, type_pole TEXT)"),
        QStringLiteral("INSERT INTO inform_examp (name_examp, type_examp) VALUES ('Акт приёмки', 'клиентский'), ('Договор', 'стандарт'),"
                       " ('ДОГОВОР', 'клиентский')"),
        QStringLiteral("INSERT INTO categories (id_examp, name_category) VALUES (1, 'Стороны')"),
    });
    // Taken before the store is built; the comparison after the lookups shows that none of them
    // wrote to the file.
    const QByteArray bytes = readBytes(dbPath());
    TemplateStore store(dbPath());
    verifyFound(store, {QStringLiteral("Акт приёмки")});
    QCOMPARE(store.template_keys(QStringLiteral("договор")).size(), 2);
    // Two templates match when letter case is ignored, with different kinds; the answer expected
    // is that of the row spelled exactly as asked.
    QCOMPARE(store.get_template_kind(QStringLiteral("Договор")), standardKind());
    QCOMPARE(store.list_categories(QStringLiteral("акт приёмки")).size(), 1);
    QVERIFY(!store.template_exists(QStringLiteral("Счёт")));
    QCOMPARE(readBytes(dbPath()), bytes);

    // The first write also has to index the rows that were already there, not only the one it
    // adds.
    store.add_template(QStringLiteral("Счёт"), QString());
    QCOMPARE(fileNameIndexProblem(dbPath()), QString());
    verifyFound(store, {QStringLiteral("Акт приёмки"), QStringLiteral("Счёт")});
    // Names that fold alike must both be in the index: one entry for each folded name would lose a
    // template.
    QCOMPARE(store.template_keys(QStringLiteral("договор")).size(), 2);
}

// Each row is one statement of another program, the names that must be found after it and those
// that must not. The names refer to the two templates that the test itself adds first.
void tst_SqliteStore::nameIndexChangedByAnotherProgram_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("notFound");

    QTest::newRow("template added") << QStringLiteral("INSERT INTO inform_examp (name_examp) VALUES ('Чужой')")
                                    << QStringList{"Чужой", "Счёт"} << QStringList{};
    QTest::newRow("template renamed")
        << QStringLiteral("UPDATE inform_examp SET name_examp = 'Акт сдачи' WHERE name_examp = 'Акт приёмки'")
        << QStringList{"Акт сдачи"} << QStringList{"Акт приёмки"};
    QTest::newRow("template removed") << QStringLiteral("DELETE FROM inform_examp WHERE name_examp = 'Счёт'")
                                      << QStringList{"Акт приёмки"} << QStringList{"Счёт"};
    // Key and name change together, so whatever the index held for the old key now points at a
    // template that is no longer there.
    QTest::newRow("its key given to another")
        << QStringLiteral("UPDATE inform_examp SET id = id + 100, name_examp = 'Другой' WHERE name_examp = 'Счёт'")
        << QStringList{"Другой"} << QStringList{"Счёт"};
    // The templates are untouched and only the index is emptied: a lookup that trusted it would
    // find nothing.
    QTest::newRow("name index emptied") << QStringLiteral("DELETE FROM vormid_name_index")
                                        << QStringList{"Акт приёмки", "Счёт"} << QStringList{};
}

// Another program changes the templates while the store is open and has used its index: the
// store's lookups see the change at once (through no index that disagrees), reads leave the
// file as it is, and the first write makes the index again.
void tst_SqliteStore::nameIndexChangedByAnotherProgram()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, found);
    QFETCH(QStringList, notFound);

    TemplateStore store(dbPath());
    // The key is kept for the write at the end. No statement in the data removes this template or
    // changes its key, so it stays valid in every row, even where the template is renamed.
    const qint64 act = store.add_template(QStringLiteral("Акт приёмки"), QString());
    store.add_template(QStringLiteral("Счёт"), QString());
    // Makes the store use its index once before the file changes behind its back, so anything it
    // remembers about the index is out of date afterwards.
    verifyFound(store, {QStringLiteral("Акт приёмки"), QStringLiteral("Счёт")});

    runOnFile(dbPath(), {statement});
    // Taken after the other program's statement, so the later comparisons measure only what the
    // store does.
    const QByteArray bytes = readBytes(dbPath());
    verifyFound(store, found);
    for (const QString& name : notFound)
        QVERIFY2(store.template_keys(name).isEmpty(), qPrintable(name));
    QCOMPARE(readBytes(dbPath()), bytes);
    {
        // A first write that is rolled back takes the index it made along.
        TemplateStore::Transaction abandoned(store);
        store.add_template(QStringLiteral("Брошенный"), QString());
    }
    // The transaction ended without a commit, so its write was undone on leaving the block. The
    // lookups must not rely on the index that went with it, and the file must be back to the same
    // bytes.
    verifyFound(store, found);
    QCOMPARE(readBytes(dbPath()), bytes);

    // Adding a category touches no template name, and yet it is a write, which is enough to have
    // the index made again.
    store.add_category(act, QStringLiteral("Стороны"));
    QCOMPARE(fileNameIndexProblem(dbPath()), QString());
    verifyFound(store, found);
}

// The tests use QtCore and QtSql but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_SqliteStore)
#include "tst_SqliteStore.moc"

#include "store/TemplateStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace vormid::store;

namespace {

struct Seed
{
    QString name;
    QString description;
    QString kind;
};

// Added in this order; every listing must come back in it.
const QList<Seed> kSeed = {
    {"Договор аренды", "Аренда помещения\nна год", "стандарт"},
    {"Акт приёмки", "Приёмка работ", "клиентский"},
    {"O'Neil 100%", "Кавычка и процент", "клиентский"},
    {"a_b", "Подчёркивание", "другой"},
    {"ДОГОВОР поставки", "Поставка", "клиентский"},
    {"Договор аренды", "Второй с тем же названием", "клиентский"},
    {"aXb", "Похож на a_b", "клиентский"},
    {"Ёлка", "", "СТАНДАРТ"},
};

QStringList namesOf(const QList<TemplateRow>& rows)
{
    QStringList names;
    for (const TemplateRow& row : rows)
        names << row.name;
    return names;
}

QStringList seedNames(std::initializer_list<int> indexes)
{
    QStringList names;
    for (int i : indexes)
        names << kSeed[i].name;
    return names;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

// An SQLite file made with plain SQL, for the fixtures that are SQLite but not ours.
QByteArray sqliteFileWith(const QString& folder, const QStringList& statements)
{
    const QString path = QDir(folder).filePath(QStringLiteral("fixture.sqlite"));
    QFile::remove(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot create fixture");
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!query.exec(statement))
                qFatal("fixture statement failed: %s", qPrintable(statement));
        }
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    const QByteArray bytes = readBytes(path);
    QFile::remove(path);
    return bytes;
}

} // namespace

class tst_TemplateStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listTemplates_data();
    void listTemplates();
    void listTemplatesOfEmptyTable_data();
    void listTemplatesOfEmptyTable();
    void getTemplateKind_data();
    void getTemplateKind();
    void templateExists_data();
    void templateExists();
    void renameTemplate_data();
    void renameTemplate();
    void categoriesAndFields_data();
    void categoriesAndFields();
    void keysAndSchemaOfNewFile();

    void missingFileIsCreatedOnFirstUse();
    void missingFolderIsAnError();
    void foreignFileIsRefusedAndLeftAlone_data();
    void foreignFileIsRefusedAndLeftAlone();
    void failingStatementNamesFileAndCause();
    void fileLeftByADeadWriter_data();
    void fileLeftByADeadWriter();

    void transactionIsAllOrNothing();
    void writerWaitsForAnotherProcess();
    void concurrentWritersLoseNoRow();
    void processesCreatingTheFileTogetherLoseNoRow();

private:
    QString dbPath() const { return m_dir->filePath(QStringLiteral("Vormid_DB.mdb")); }
    void seed(TemplateStore& store)
    {
        for (const Seed& s : kSeed)
            store.add_template_of_kind(s.name, s.description, s.kind);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_TemplateStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_TemplateStore::cleanup()
{
    m_dir.reset();
}

void tst_TemplateStore::listTemplates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const int all = int(TemplateFilter::Type::All);
    const int kind = int(TemplateFilter::Type::Kind);
    const int part = int(TemplateFilter::Type::NamePart);
    QTest::newRow("all") << all << QString() << seedNames({0, 1, 2, 3, 4, 5, 6, 7});
    QTest::newRow("kind standard") << kind << QStringLiteral("стандарт") << seedNames({0, 7});
    QTest::newRow("kind standard upper") << kind << QStringLiteral("СТАНДАРТ") << seedNames({0, 7});
    QTest::newRow("kind client") << kind << QStringLiteral("клиентский") << seedNames({1, 2, 4, 5, 6});
    QTest::newRow("kind client mixed case") << kind << QStringLiteral("Клиентский") << seedNames({1, 2, 4, 5, 6});
    QTest::newRow("other kind") << kind << QStringLiteral("другой") << seedNames({3});
    QTest::newRow("unknown kind") << kind << QStringLiteral("нет такого") << QStringList();
    QTest::newRow("kind is not a pattern") << kind << QStringLiteral("%") << QStringList();
    QTest::newRow("search lower finds any case") << part << QStringLiteral("дог") << seedNames({0, 4, 5});
    QTest::newRow("search upper") << part << QStringLiteral("АРЕНДЫ") << seedNames({0, 5});
    QTest::newRow("search yo") << part << QStringLiteral("ёЛ") << seedNames({7});
    QTest::newRow("search decomposed yo") << part << QStringLiteral("е\u0308Л") << seedNames({7});
    QTest::newRow("search percent literal") << part << QStringLiteral("%") << seedNames({2});
    QTest::newRow("search underscore literal") << part << QStringLiteral("_") << seedNames({3});
    QTest::newRow("search apostrophe") << part << QStringLiteral("o'n") << seedNames({2});
    QTest::newRow("search whole name") << part << QStringLiteral("акт приёмки") << seedNames({1});
    QTest::newRow("search nothing") << part << QStringLiteral("zzz") << QStringList();
    QTest::newRow("search sql text") << part << QStringLiteral("') OR 1=1 --") << QStringList();
}

void tst_TemplateStore::listTemplates()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    TemplateStore store(dbPath());
    seed(store);
    const auto t = TemplateFilter::Type(type);
    const TemplateFilter filter = t == TemplateFilter::Type::All    ? TemplateFilter::all()
                                  : t == TemplateFilter::Type::Kind ? TemplateFilter::ofKind(text)
                                                                    : TemplateFilter::nameContains(text);
    const QList<TemplateRow> rows = store.list_templates(filter);
    QCOMPARE(namesOf(rows), expected);
    // Descriptions travel with their own rows, line breaks and all.
    for (const TemplateRow& row : rows) {
        bool found = false;
        for (const Seed& s : kSeed)
            found = found || (s.name == row.name && s.description == row.description);
        QVERIFY2(found, qPrintable(row.name + " / " + row.description));
    }
}

void tst_TemplateStore::listTemplatesOfEmptyTable_data()
{
    QTest::addColumn<TemplateFilter>("filter");
    QTest::newRow("all") << TemplateFilter::all();
    QTest::newRow("kind") << TemplateFilter::ofKind(standardKind());
    QTest::newRow("name part") << TemplateFilter::nameContains(QStringLiteral("а"));
}

void tst_TemplateStore::listTemplatesOfEmptyTable()
{
    QFETCH(TemplateFilter, filter);
    TemplateStore store(dbPath());
    QVERIFY(store.list_templates(filter).isEmpty());
}

void tst_TemplateStore::getTemplateKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::newRow("first of two same names") << QStringLiteral("Договор аренды") << QStringLiteral("стандарт");
    QTest::newRow("upper case name") << QStringLiteral("ДОГОВОР АРЕНДЫ") << QStringLiteral("стандарт");
    QTest::newRow("lower case name") << QStringLiteral("договор поставки") << QStringLiteral("клиентский");
    QTest::newRow("apostrophe percent") << QStringLiteral("o'neil 100%") << QStringLiteral("клиентский");
    QTest::newRow("underscore is no wildcard") << QStringLiteral("a_b") << QStringLiteral("другой");
    QTest::newRow("kind as stored") << QStringLiteral("ёлка") << QStringLiteral("СТАНДАРТ");
    QTest::newRow("part of a name") << QStringLiteral("Договор") << QString();
    QTest::newRow("no such name") << QStringLiteral("Нет такого") << QString();
    QTest::newRow("empty name") << QString() << QString();
}

void tst_TemplateStore::getTemplateKind()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    TemplateStore store(dbPath());
    seed(store);
    QCOMPARE(store.get_template_kind(name), kind);
}

void tst_TemplateStore::templateExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("exact") << QStringLiteral("Акт приёмки") << true;
    QTest::newRow("other case") << QStringLiteral("АКТ ПРИЁМКИ") << true;
    QTest::newRow("apostrophe") << QStringLiteral("O'NEIL 100%") << true;
    QTest::newRow("part only") << QStringLiteral("Акт") << false;
    QTest::newRow("percent is no wildcard") << QStringLiteral("O'Neil %") << false;
    QTest::newRow("underscore is no wildcard") << QStringLiteral("a_c") << false;
    QTest::newRow("none") << QStringLiteral("Нет") << false;
    // "ё" typed as "е" and a combining diaeresis looks the same and is the same name.
    QTest::newRow("decomposed letter") << QStringLiteral("Акт прие\u0308мки") << true;
    QTest::newRow("decomposed, other case") << QStringLiteral("Е\u0308ЛКА") << true;
    QTest::newRow("base letter only") << QStringLiteral("Акт приемки") << false;
}

void tst_TemplateStore::templateExists()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    TemplateStore store(dbPath());
    seed(store);
    QCOMPARE(store.template_exists(name), exists);
}

void tst_TemplateStore::renameTemplate_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("expected");

    QStringList names = seedNames({0, 1, 2, 3, 4, 5, 6, 7});
    QStringList bothRenamed = names;
    bothRenamed[0] = bothRenamed[5] = QStringLiteral("Найм");
    QTest::newRow("every row of the name, any case") << QStringLiteral("договор АРЕНДЫ") << QStringLiteral("Найм") << bothRenamed;
    QStringList quoted = names;
    quoted[2] = QStringLiteral("O'Neil 200% _");
    QTest::newRow("apostrophe and percent") << QStringLiteral("O'Neil 100%") << QStringLiteral("O'Neil 200% _") << quoted;
    QStringList underscore = names;
    underscore[3] = QStringLiteral("ab");
    QTest::newRow("underscore matches itself only") << QStringLiteral("a_b") << QStringLiteral("ab") << underscore;
    QTest::newRow("no such name") << QStringLiteral("Нет такого") << QStringLiteral("Что-то") << names;
}

void tst_TemplateStore::renameTemplate()
{
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(QStringList, expected);
    TemplateStore store(dbPath());
    seed(store);
    store.rename_template(oldName, newName);
    // Renamed rows keep their places in store order.
    QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())), expected);
}

void tst_TemplateStore::categoriesAndFields_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QStringList>("expected"); // "category: field, field"

    QTest::newRow("first client") << QStringLiteral("Акт")
                                  << QStringList{"Стороны: Заказчик, Исполнитель", "Сумма: Цифрами, Прописью",
                                                 "Стороны: Свидетель"};
    QTest::newRow("same category name, own fields") << QStringLiteral("Договор")
                                                    << QStringList{"Стороны: Арендатор", "O'Neil 100%: %, _, '"};
    QTest::newRow("other case") << QStringLiteral("АКТ") << QStringList{"Стороны: Заказчик, Исполнитель", "Сумма: Цифрами, Прописью",
                                                                         "Стороны: Свидетель"};
    QTest::newRow("two templates of one name") << QStringLiteral("Двойной")
                                               << QStringList{"Первый: А", "Второй: Б"};
    QTest::newRow("template without categories") << QStringLiteral("Пустой") << QStringList();
    QTest::newRow("no such template") << QStringLiteral("Нет") << QStringList();
}

void tst_TemplateStore::categoriesAndFields()
{
    QFETCH(QString, templateName);
    QFETCH(QStringList, expected);

    TemplateStore store(dbPath());
    const qint64 act = store.add_template(QStringLiteral("Акт"), QString());
    const qint64 contract = store.add_template(QStringLiteral("Договор"), QString());
    const qint64 actSides = store.add_category(act, QStringLiteral("Стороны"));
    const qint64 contractSides = store.add_category(contract, QStringLiteral("Стороны"));
    // Fields added interleaved between the templates: each must stay with its own key.
    store.add_field(actSides, QStringLiteral("Заказчик"));
    store.add_field(contractSides, QStringLiteral("Арендатор"));
    store.add_field(actSides, QStringLiteral("Исполнитель"));
    const qint64 sum = store.add_category(act, QStringLiteral("Сумма"));
    store.add_field(sum, QStringLiteral("Цифрами"));
    store.add_field(sum, QStringLiteral("Прописью"));
    const qint64 quoted = store.add_category(contract, QStringLiteral("O'Neil 100%"));
    for (const char* field : {"%", "_", "'"})
        store.add_field(quoted, QString::fromLatin1(field));
    // A second block of the same name in one template is a category of its own.
    store.add_field(store.add_category(act, QStringLiteral("Стороны")), QStringLiteral("Свидетель"));
    store.add_field(store.add_category(store.add_template(QStringLiteral("Двойной"), QString()), QStringLiteral("Первый")), QStringLiteral("А"));
    store.add_field(store.add_category(store.add_template(QStringLiteral("двойной"), QString()), QStringLiteral("Второй")), QStringLiteral("Б"));
    store.add_template(QStringLiteral("Пустой"), QString());

    QStringList got;
    for (const CategoryRow& category : store.list_categories(templateName))
        got << category.name + QStringLiteral(": ") + store.list_fields(category.id).join(QStringLiteral(", "));
    QCOMPARE(got, expected);
    QVERIFY(store.list_fields(999999).isEmpty());
}

void tst_TemplateStore::keysAndSchemaOfNewFile()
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
        QVERIFY(query.exec(QStringLiteral("SELECT i.name_examp, i.type_examp, c.name_category, p.name_pole, p.type_pole"
                                          " FROM inform_examp i JOIN categories c ON c.id_examp = i.id"
                                          " JOIN poles p ON p.id_category = c.id")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("Два"));
        QCOMPARE(query.value(1).toString(), QStringLiteral("клиентский"));
        QCOMPARE(query.value(2).toString(), QStringLiteral("К"));
        QCOMPARE(query.value(3).toString(), QStringLiteral("П"));
        QCOMPARE(query.value(4).toString(), QStringLiteral("Текст"));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void tst_TemplateStore::missingFileIsCreatedOnFirstUse()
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
    TemplateStore again(dbPath());
    again.open();
    QCOMPARE(again.list_templates(TemplateFilter::all()).size(), 0);
}

void tst_TemplateStore::missingFolderIsAnError()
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

void tst_TemplateStore::foreignFileIsRefusedAndLeftAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QByteArray access(4096, '\0');
    access.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    const QTemporaryDir scratch; // _data runs before init()
    QByteArray validHeader = sqliteFileWith(scratch.path(), {QStringLiteral("CREATE TABLE t (x)")});
    QByteArray broken = validHeader.left(100) + QByteArray(4096, '\xAB');

    QTest::newRow("text file") << QByteArray("Это просто текст\r\nвторая строка\r\n") << QStringLiteral("не файл базы данных SQLite");
    QTest::newRow("access file") << access << QStringLiteral("Microsoft Access");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("пуст");
    QTest::newRow("truncated sqlite header") << QByteArray("SQLite format 3\0\x10\x00", 18) << QStringLiteral("не файл базы данных SQLite");
    QTest::newRow("broken after a valid header") << broken << QStringLiteral("повреждён");
    QTest::newRow("sqlite without our tables") << validHeader << QStringLiteral("нет таблицы «inform_examp»");
    QTest::newRow("sqlite missing a column")
        << sqliteFileWith(scratch.path(), {QStringLiteral("CREATE TABLE inform_examp (id INTEGER PRIMARY KEY, name_examp, inf_name_examp, type_examp)"),
                                          QStringLiteral("CREATE TABLE categories (id INTEGER PRIMARY KEY, id_examp, name_category)"),
                                          QStringLiteral("CREATE TABLE poles (id_category, name_pole)")})
        << QStringLiteral("нет столбца «type_pole»");
}

void tst_TemplateStore::foreignFileIsRefusedAndLeftAlone()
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
    QVERIFY_THROWS_EXCEPTION(StoreError, store.add_template(QStringLiteral("x"), QString()));
    QCOMPARE(readBytes(dbPath()), bytes);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Vormid_DB.mdb")});
}

void tst_TemplateStore::failingStatementNamesFileAndCause()
{
    TemplateStore store(dbPath());
    const qint64 key = store.add_template(QStringLiteral("Акт"), QString());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("breaker"));
        db.setDatabaseName(dbPath());
        QVERIFY(db.open());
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
    }
}

void tst_TemplateStore::fileLeftByADeadWriter_data()
{
    QTest::addColumn<bool>("ours");
    QTest::newRow("foreign file stays as it is") << false;
    QTest::newRow("our file is rolled back") << true;
}

void tst_TemplateStore::fileLeftByADeadWriter()
{
    QFETCH(bool, ours);
    // A writer that died inside a transaction leaves the file with some of the
    // transaction's pages in it and the journal that undoes them. Both are copied here in
    // mid-transaction; a tiny page cache makes the transaction spill into the file.
    const QString source = m_dir->filePath(QStringLiteral("source.sqlite"));
    const QString journal = dbPath() + QStringLiteral("-journal");
    if (ours) {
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
        QVERIFY(query.exec(QStringLiteral("PRAGMA cache_size = 2")));
        QVERIFY(query.exec(QStringLiteral("BEGIN")));
        const QString insert = ours ? QStringLiteral("INSERT INTO inform_examp (name_examp, inf_name_examp) VALUES ('после', ?)")
                                    : QStringLiteral("INSERT INTO t VALUES (?)");
        for (int i = 0; i < 500; ++i) {
            QVERIFY(query.prepare(insert));
            query.addBindValue(QString(200, QLatin1Char('x')));
            QVERIFY(query.exec());
        }
        QVERIFY(QFile::copy(source, dbPath()));
        QVERIFY(QFile::copy(source + QStringLiteral("-journal"), journal));
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dying"));
    const QByteArray fileBytes = readBytes(dbPath());
    const QByteArray journalBytes = readBytes(journal);
    QVERIFY2(fileBytes != readBytes(source), "the fixture's file holds none of the transaction");

    TemplateStore store(dbPath());
    if (ours) {
        // Ours: the journal is played back, and the rows of the dead transaction are gone.
        QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())), QStringList{QStringLiteral("До сбоя")});
        QVERIFY(!QFile::exists(journal));
        return;
    }
    try {
        store.open();
        QFAIL("a foreign file was accepted");
    } catch (const StoreError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("нет таблицы «inform_examp»")), e.what());
    }
    QVERIFY(readBytes(dbPath()) == fileBytes);
    QVERIFY(readBytes(journal) == journalBytes);
}

void tst_TemplateStore::transactionIsAllOrNothing()
{
    TemplateStore store(dbPath());
    {
        TemplateStore::Transaction transaction(store);
        const qint64 key = store.add_template(QStringLiteral("Брошенный"), QString());
        store.add_field(store.add_category(key, QStringLiteral("К")), QStringLiteral("П"));
        // no commit: gone
    }
    try {
        TemplateStore::Transaction transaction(store);
        store.add_template(QStringLiteral("Прерванный"), QString());
        throw std::runtime_error("копирование не удалось");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(store.list_templates(TemplateFilter::all()).isEmpty());
    QVERIFY(store.list_categories(QStringLiteral("Брошенный")).isEmpty());
    {
        TemplateStore::Transaction transaction(store);
        const qint64 key = store.add_template(QStringLiteral("Сохранённый"), QString());
        store.add_field(store.add_category(key, QStringLiteral("К")), QStringLiteral("П"));
        transaction.commit();
    }
    TemplateStore other(dbPath()); // seen from another connection too
    QCOMPARE(namesOf(other.list_templates(TemplateFilter::all())), QStringList{QStringLiteral("Сохранённый")});
    const QList<CategoryRow> categories = other.list_categories(QStringLiteral("Сохранённый"));
    QCOMPARE(categories.size(), 1);
    QCOMPARE(other.list_fields(categories[0].id), QStringList{QStringLiteral("П")});
}

void tst_TemplateStore::writerWaitsForAnotherProcess()
{
    TemplateStore store(dbPath());
    QProcess writer;
    {
        TemplateStore::Transaction transaction(store);
        store.add_template(QStringLiteral("Наш"), QString());
        writer.start(QStringLiteral(VORMID_STORE_WRITER), {dbPath(), QStringLiteral("Их"), QStringLiteral("1")});
        QVERIFY(writer.waitForStarted());
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += writer.readAllStandardOutput()).contains("ready"),
                                  qPrintable(output + writer.readAllStandardError()), 60000);
        // The other process is now trying to write while we hold the lock.
        QTest::qWait(1000);
        QCOMPARE(writer.state(), QProcess::Running);
        transaction.commit();
    }
    QVERIFY(writer.waitForFinished(30000));
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0, writer.readAllStandardError().constData());
    QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())), (QStringList{QStringLiteral("Наш"), QStringLiteral("Их-1")}));
}

void tst_TemplateStore::concurrentWritersLoseNoRow()
{
    constexpr int perWriter = 60;
    TemplateStore store(dbPath());
    store.open();
    QList<QProcess*> writers;
    for (const char* prefix : {"А", "Б"}) {
        auto* writer = new QProcess(this);
        writer->start(QStringLiteral(VORMID_STORE_WRITER), {dbPath(), QString::fromUtf8(prefix), QString::number(perWriter)});
        QVERIFY(writer->waitForStarted());
        writers << writer;
    }
    // This process writes at the same time, with single statements and with transactions.
    for (int i = 1; i <= perWriter; ++i) {
        if (i % 2) {
            store.add_template(QStringLiteral("В-%1").arg(i), QString());
        } else {
            TemplateStore::Transaction transaction(store);
            store.add_template(QStringLiteral("В-%1").arg(i), QString());
            transaction.commit();
        }
        // Readers meanwhile always get a complete answer.
        store.list_templates(TemplateFilter::nameContains(QStringLiteral("а-")));
    }
    for (QProcess* writer : writers) {
        QVERIFY(writer->waitForFinished(120000));
        QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                 writer->readAllStandardError().constData());
        delete writer;
    }
    const QList<TemplateRow> rows = store.list_templates(TemplateFilter::all());
    QCOMPARE(rows.size(), 3 * perWriter);
    for (const char* prefix : {"А", "Б", "В"}) {
        // Each writer's rows in the order it added them.
        QStringList mine;
        for (const TemplateRow& row : rows) {
            if (row.name.startsWith(QString::fromUtf8(prefix) + QLatin1Char('-')))
                mine << row.name;
        }
        QStringList expected;
        for (int i = 1; i <= perWriter; ++i)
            expected << QStringLiteral("%1-%2").arg(QString::fromUtf8(prefix)).arg(i);
        QCOMPARE(mine, expected);
    }
    const QList<CategoryRow> categories = store.list_categories(QStringLiteral("Б-%1").arg(perWriter));
    QCOMPARE(categories.size(), 1);
    QCOMPARE(store.list_fields(categories[0].id), (QStringList{QStringLiteral("первое"), QStringLiteral("второе")}));
}

void tst_TemplateStore::processesCreatingTheFileTogetherLoseNoRow()
{
    // Many first starts at one moment: each process finds no database, creates it and adds a
    // row. The race is narrow, so it is run a number of times.
    constexpr int kWriters = 16;
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString db = dir.filePath(defaultDatabaseName());
        // The writers block on the read end until the last write end closes: all released at once.
        int barrier[2];
        QVERIFY(::pipe(barrier) == 0);
        QVERIFY(::fcntl(barrier[1], F_SETFD, FD_CLOEXEC) == 0);
        std::vector<std::unique_ptr<QProcess>> writers;
        QStringList expected;
        for (int i = 0; i < kWriters; ++i) {
            auto writer = std::make_unique<QProcess>();
            const QString prefix = QStringLiteral("П%1").arg(i, 2, 10, QLatin1Char('0'));
            writer->start(QStringLiteral(VORMID_STORE_WRITER),
                          {db, prefix, QStringLiteral("1"), QString::number(barrier[0])});
            QVERIFY(writer->waitForStarted());
            writers.push_back(std::move(writer));
            expected << prefix + QStringLiteral("-1");
        }
        for (const auto& writer : writers)
            QTRY_VERIFY_WITH_TIMEOUT(writer->canReadLine() || writer->state() != QProcess::Running, 60000);
        ::close(barrier[0]);
        ::close(barrier[1]);
        for (const auto& writer : writers) {
            QVERIFY(writer->waitForFinished(60000));
            QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(QString::fromUtf8(writer->readAllStandardError()))));
        }
        TemplateStore store(db);
        QStringList names = namesOf(store.list_templates(TemplateFilter::all()));
        names.sort();
        QVERIFY2(names == expected, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(names.join(QLatin1Char(' ')))));
    }
}

QTEST_GUILESS_MAIN(tst_TemplateStore)
#include "tst_TemplateStore.moc"

#include "TemplateStore.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

namespace vormid::store {

namespace {

// A writer waits this long for another process's transaction before giving up.
constexpr int kBusyTimeoutMs = 10000;

const char* const kFoldFunction = "vormid_fold";

// SQLite folds ASCII only; names and kinds must compare alike in any letter case of any
// script ("ДОГОВОР" = "договор"), so every comparison goes through this function.
void foldFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString folded = QString::fromUtf16(text, bytes / 2).toCaseFolded();
    sqlite3_result_text16(context, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

// The empty schema. poles gets a key of its own so that its store order survives a VACUUM;
// listings order it by rowid, which that key is, so a poles table without it works as well.
const char* const kSchema[] = {
    "CREATE TABLE inform_examp (id INTEGER PRIMARY KEY AUTOINCREMENT, name_examp TEXT,"
    " inf_name_examp TEXT, type_examp TEXT)",
    "CREATE TABLE categories (id INTEGER PRIMARY KEY AUTOINCREMENT, id_examp INTEGER,"
    " name_category TEXT)",
    "CREATE TABLE poles (id INTEGER PRIMARY KEY AUTOINCREMENT, id_category INTEGER,"
    " name_pole TEXT, type_pole TEXT)",
    "CREATE INDEX categories_id_examp ON categories (id_examp)",
    "CREATE INDEX poles_id_category ON poles (id_category)",
};

struct RequiredTable
{
    const char* name;
    QStringList columns;
};

const RequiredTable kRequiredTables[] = {
    {"inform_examp", {"id", "name_examp", "inf_name_examp", "type_examp"}},
    {"categories", {"id", "id_examp", "name_category"}},
    {"poles", {"id_category", "name_pole", "type_pole"}},
};

QString moveAsideAdvice()
{
    return QStringLiteral(" Переместите или переименуйте этот файл, и программа создаст новую пустую базу.");
}

// SQLite addressed by URI so that the open mode is explicit: an existing file is opened
// without the create flag, and a vanished file is never recreated behind our back.
QString sqliteUri(const QString& path, const char* mode)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=") + QLatin1String(mode);
}

QAtomicInteger<quint64> connectionCounter;

} // namespace

class TemplateStore::Impl
{
public:
    explicit Impl(QString path) : m_path(std::move(path)) {}

    ~Impl()
    {
        if (m_db.isValid()) {
            m_db.close();
            m_db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
        }
    }

    const QString& path() const { return m_path; }

    void ensureOpen()
    {
        if (m_db.isValid() && m_db.isOpen())
            return;
        const QFileInfo info(m_path);
        bool created = false;
        if (!info.exists() && !info.isSymLink())
            created = createFile(); // false: another process created it meanwhile
        if (!created)
            checkForeignFile();
        openConnection(created);
    }

    QSqlQuery prepare(const char* operation, const QString& statement)
    {
        ensureOpen();
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.prepare(statement))
            fail(operation, query.lastError());
        return query;
    }

    void exec(const char* operation, QSqlQuery& query)
    {
        if (!query.exec())
            fail(operation, query.lastError());
    }

    void execText(const char* operation, const QString& statement)
    {
        QSqlQuery query = prepare(operation, statement);
        exec(operation, query);
    }

    [[noreturn]] void fail(const char* operation, const QSqlError& error) const
    {
        throw StoreError(QStringLiteral("Ошибка базы данных «%1» (%2): %3")
                             .arg(m_path, QLatin1String(operation), errorText(error))
                             .toStdString());
    }

    bool m_inTransaction = false;

private:
    static QString errorText(const QSqlError& error)
    {
        QString text = error.databaseText();
        if (text.isEmpty())
            text = error.text();
        return text;
    }

    [[noreturn]] void refuse(const QString& reason) const
    {
        throw StoreError(QStringLiteral("Файл «%1» не является базой данных Vormid: %2.%3")
                             .arg(m_path, reason, moveAsideAdvice())
                             .toStdString());
    }

    // Looks at the file before SQLite may touch it: only a file that starts as an SQLite
    // database is opened at all, so a foreign file stays exactly as it was.
    void checkForeignFile() const
    {
        const QFileInfo info(m_path);
        if (info.isDir())
            refuse(QStringLiteral("это папка"));
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw StoreError(QStringLiteral("Не удалось открыть базу данных «%1»: %2")
                                 .arg(m_path, file.errorString())
                                 .toStdString());
        const QByteArray header = file.read(100);
        if (header.isEmpty())
            refuse(QStringLiteral("файл пуст"));
        if (header.mid(4, 15) == "Standard Jet DB" || header.mid(4, 15) == "Standard ACE DB")
            refuse(QStringLiteral("это база Microsoft Access, а программа работает с базой SQLite"));
        if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
            refuse(QStringLiteral("это не файл базы данных SQLite"));
    }

    // Opens the connection to the existing file (no create flag), installs the folding
    // function and, unless the file was just made by us, checks our three tables by
    // reading only.
    void openConnection(bool justCreated)
    {
        const QString name = QStringLiteral("vormid_store_%1").arg(++connectionCounter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(sqliteUri(m_path, "rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        auto drop = [&] {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        };
        if (!db.open()) {
            const QString text = errorText(db.lastError());
            drop();
            throw StoreError(QStringLiteral("Не удалось открыть базу данных «%1»: %2").arg(m_path, text).toStdString());
        }
        try {
            installFold(db);
            if (!justCreated)
                checkSchema(db);
        } catch (...) {
            drop();
            throw;
        }
        m_db = db;
        m_connectionName = name;
    }

    void installFold(QSqlDatabase& db) const
    {
        const QVariant handle = db.driver()->handle();
        sqlite3* sqlite = nullptr;
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            sqlite = *static_cast<sqlite3* const*>(handle.constData());
        if (!sqlite)
            throw StoreError(QStringLiteral("Не удалось открыть базу данных «%1»: нет доступа к SQLite").arg(m_path).toStdString());
        const int rc = sqlite3_create_function_v2(sqlite, kFoldFunction, 1,
                                                  SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                  nullptr, foldFunction, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw StoreError(QStringLiteral("Не удалось открыть базу данных «%1»: %2")
                                 .arg(m_path, QString::fromUtf8(sqlite3_errstr(rc)))
                                 .toStdString());
    }

    // Only a damaged or non-database file is foreign; a lock held too long, a read error or
    // missing rights are ordinary failures and must not suggest moving the file away.
    [[noreturn]] void schemaReadFailed(const QSqlError& error) const
    {
        const int code = error.nativeErrorCode().toInt() & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            refuse(QStringLiteral("файл повреждён (%1)").arg(errorText(error)));
        throw StoreError(QStringLiteral("Не удалось открыть базу данных «%1»: %2").arg(m_path, errorText(error)).toStdString());
    }

    void checkSchema(QSqlDatabase& db) const
    {
        for (const RequiredTable& table : kRequiredTables) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // pragma_table_info reads the schema only; a damaged file fails here.
            if (!query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)")))
                schemaReadFailed(query.lastError());
            query.addBindValue(QString::fromLatin1(table.name));
            if (!query.exec())
                schemaReadFailed(query.lastError());
            QStringList columns;
            while (query.next())
                columns << query.value(0).toString().toLower();
            if (columns.isEmpty())
                refuse(QStringLiteral("в нём нет таблицы «%1»").arg(QLatin1String(table.name)));
            for (const QString& column : table.columns) {
                if (!columns.contains(column))
                    refuse(QStringLiteral("в таблице «%1» нет столбца «%2»").arg(QLatin1String(table.name), column));
            }
        }
    }

    // Builds the empty database beside the target and moves it into place only when
    // complete, never over a file that appeared meanwhile. Returns false when another
    // process got there first.
    bool createFile()
    {
        const QFileInfo info(m_path);
        const QString temp = QDir(info.absolutePath())
                                 .filePath(QStringLiteral(".%1.%2.new").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
        const QString name = QStringLiteral("vormid_store_create_%1").arg(++connectionCounter);
        QString failure;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(sqliteUri(temp, "rwc"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            if (!db.open()) {
                failure = errorText(db.lastError());
            } else {
                QSqlQuery query(db);
                bool ok = query.exec(QStringLiteral("BEGIN"));
                for (const char* statement : kSchema) {
                    if (ok)
                        ok = query.exec(QString::fromLatin1(statement));
                }
                if (ok)
                    ok = query.exec(QStringLiteral("COMMIT"));
                if (!ok)
                    failure = errorText(query.lastError());
                query = QSqlQuery();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        if (failure.isEmpty() && !QFile::rename(temp, m_path)) {
            QFile::remove(temp);
            if (QFileInfo::exists(m_path))
                return false;
            failure = QStringLiteral("не удалось переместить новый файл на место");
        }
        if (!failure.isEmpty()) {
            QFile::remove(temp);
            QFile::remove(temp + QStringLiteral("-journal"));
            throw StoreError(QStringLiteral("Не удалось создать базу данных «%1»: %2").arg(m_path, failure).toStdString());
        }
        return true;
    }

    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
};

namespace {

// The listing queries share these: every value is read as text, a missing value as empty.
QList<TemplateRow> readTemplates(QSqlQuery& query)
{
    QList<TemplateRow> rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString()});
    return rows;
}

} // namespace

TemplateStore::TemplateStore(QString databasePath)
    : m_impl(std::make_unique<Impl>(QFileInfo(databasePath).absoluteFilePath()))
{
}

TemplateStore::~TemplateStore() = default;

void TemplateStore::open()
{
    m_impl->ensureOpen();
}

QString TemplateStore::databasePath() const
{
    return m_impl->path();
}

QList<TemplateRow> TemplateStore::list_templates(const TemplateFilter& filter)
{
    const char* op = "list_templates";
    QString statement = QStringLiteral("SELECT name_examp, inf_name_examp FROM inform_examp");
    switch (filter.type()) {
    case TemplateFilter::Type::All:
        break;
    case TemplateFilter::Type::Kind:
        statement += QStringLiteral(" WHERE vormid_fold(type_examp) = vormid_fold(?)");
        break;
    case TemplateFilter::Type::NamePart:
        // instr, not LIKE: "%", "_" and quotes in the search text are plain characters.
        statement += QStringLiteral(" WHERE instr(vormid_fold(name_examp), vormid_fold(?)) > 0");
        break;
    }
    statement += QStringLiteral(" ORDER BY id");
    QSqlQuery query = m_impl->prepare(op, statement);
    if (filter.type() != TemplateFilter::Type::All)
        query.addBindValue(filter.text());
    m_impl->exec(op, query);
    return readTemplates(query);
}

QString TemplateStore::get_template_kind(const QString& name)
{
    const char* op = "get_template_kind";
    QSqlQuery query = m_impl->prepare(op, QStringLiteral(
        "SELECT type_examp FROM inform_examp WHERE vormid_fold(name_examp) = vormid_fold(?) ORDER BY id LIMIT 1"));
    query.addBindValue(name);
    m_impl->exec(op, query);
    return query.next() ? query.value(0).toString() : QString();
}

void TemplateStore::rename_template(const QString& oldName, const QString& newName)
{
    const char* op = "rename_template";
    QSqlQuery query = m_impl->prepare(op, QStringLiteral(
        "UPDATE inform_examp SET name_examp = ? WHERE vormid_fold(name_examp) = vormid_fold(?)"));
    query.addBindValue(newName);
    query.addBindValue(oldName);
    m_impl->exec(op, query);
}

qint64 TemplateStore::add_template(const QString& name, const QString& description)
{
    return add_template_of_kind(name, description, clientKind());
}

qint64 TemplateStore::add_template_of_kind(const QString& name, const QString& description, const QString& kind)
{
    const char* op = "add_template";
    QSqlQuery query = m_impl->prepare(op, QStringLiteral(
        "INSERT INTO inform_examp (name_examp, inf_name_examp, type_examp) VALUES (?, ?, ?)"));
    query.addBindValue(name);
    query.addBindValue(description);
    query.addBindValue(kind);
    m_impl->exec(op, query);
    return query.lastInsertId().toLongLong();
}

qint64 TemplateStore::add_category(qint64 templateKey, const QString& name)
{
    const char* op = "add_category";
    QSqlQuery query = m_impl->prepare(op, QStringLiteral(
        "INSERT INTO categories (id_examp, name_category) VALUES (?, ?)"));
    query.addBindValue(templateKey);
    query.addBindValue(name);
    m_impl->exec(op, query);
    return query.lastInsertId().toLongLong();
}

void TemplateStore::add_field(qint64 categoryKey, const QString& name)
{
    const char* op = "add_field";
    QSqlQuery query = m_impl->prepare(op, QStringLiteral(
        "INSERT INTO poles (id_category, name_pole, type_pole) VALUES (?, ?, ?)"));
    query.addBindValue(categoryKey);
    query.addBindValue(name);
    query.addBindValue(QStringLiteral("Текст"));
    m_impl->exec(op, query);
}

QList<CategoryRow> TemplateStore::list_categories(const QString& templateName)
{
    const char* op = "list_categories";
    QSqlQuery query = m_impl->prepare(op, QStringLiteral(
        "SELECT id, name_category FROM categories WHERE id_examp IN"
        " (SELECT id FROM inform_examp WHERE vormid_fold(name_examp) = vormid_fold(?)) ORDER BY id"));
    query.addBindValue(templateName);
    m_impl->exec(op, query);
    QList<CategoryRow> rows;
    while (query.next())
        rows.append({query.value(0).toString().toLongLong(), query.value(1).toString()});
    return rows;
}

QStringList TemplateStore::list_fields(qint64 categoryKey)
{
    const char* op = "list_fields";
    QSqlQuery query = m_impl->prepare(op, QStringLiteral(
        "SELECT name_pole FROM poles WHERE id_category = ? ORDER BY rowid"));
    query.addBindValue(categoryKey);
    m_impl->exec(op, query);
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

bool TemplateStore::template_exists(const QString& name)
{
    const char* op = "template_exists";
    QSqlQuery query = m_impl->prepare(op, QStringLiteral(
        "SELECT 1 FROM inform_examp WHERE vormid_fold(name_examp) = vormid_fold(?) LIMIT 1"));
    query.addBindValue(name);
    m_impl->exec(op, query);
    return query.next();
}

TemplateStore::Transaction::Transaction(TemplateStore& store) : m_store(store)
{
    Impl& impl = *m_store.m_impl;
    if (impl.m_inTransaction)
        throw StoreError(QStringLiteral("Ошибка базы данных «%1»: транзакция уже начата").arg(impl.path()).toStdString());
    // IMMEDIATE takes the write lock now: a transaction that read first and wrote later
    // could fail on another writer instead of waiting for it.
    impl.execText("begin", QStringLiteral("BEGIN IMMEDIATE"));
    impl.m_inTransaction = true;
}

TemplateStore::Transaction::~Transaction()
{
    if (m_done)
        return;
    Impl& impl = *m_store.m_impl;
    try {
        impl.execText("rollback", QStringLiteral("ROLLBACK"));
    } catch (const StoreError&) {
        // SQLite has already rolled back when a statement's failure ended the transaction.
    }
    impl.m_inTransaction = false;
}

void TemplateStore::Transaction::commit()
{
    Impl& impl = *m_store.m_impl;
    impl.execText("commit", QStringLiteral("COMMIT"));
    impl.m_inTransaction = false;
    m_done = true;
}

} // namespace vormid::store

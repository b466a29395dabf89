#include "store/SqliteBackend.h"

#include "base/QtReason.h"
#include "store/TemplateStore.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::store {

namespace {

const char* const kFoldFunction = "vormid_fold";
const char* const kContainsFunction = "vormid_contains";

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
    const QString folded = comparableText(QString::fromUtf16(text, bytes / 2));
    sqlite3_result_text16(context, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

// 1 when the first text holds the second, byte for byte (as UTF-8: a match of whole
// characters), 0 when not, NULL for a NULL; two blobs compare as their bytes. SQLite's instr
// compares at every position; a search through every row of the register must read tens of
// megabytes at memmem's speed.
void containsFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Texts as UTF-8; bytes (the register's search text, JournalStore) as they are.
    const auto bytesOf = [](sqlite3_value* value) {
        return sqlite3_value_type(value) == SQLITE_BLOB ? sqlite3_value_blob(value)
                                                        : static_cast<const void*>(sqlite3_value_text(value));
    };
    const void* haystack = bytesOf(argv[0]);
    const int haystackBytes = sqlite3_value_bytes(argv[0]);
    const void* needle = bytesOf(argv[1]);
    const int needleBytes = sqlite3_value_bytes(argv[1]);
    if (needleBytes == 0) {
        sqlite3_result_int(context, 1);
        return;
    }
    sqlite3_result_int(context, ::memmem(haystack, std::size_t(haystackBytes), needle, std::size_t(needleBytes)) != nullptr);
}

// A table of the catalogue: the columns the store relies on, and the statements that make it
// with its indexes. The three tables must be there. A table of our own beside them is made
// by the first write that finds it missing (a file of an older Vormid lacks it); a file whose
// table of that name lacks those columns is not ours.
struct Table
{
    const char* name;
    QStringList columns;
    QList<const char*> statements;
    bool ours = false;
};

// poles gets a key of its own so that its store order survives a VACUUM; listings order it by
// rowid, which that key is, so a poles table without it works as well.
const Table kTables[] = {
    {"inform_examp",
     {"id", "name_examp", "inf_name_examp", "type_examp"},
     {"CREATE TABLE inform_examp (id INTEGER PRIMARY KEY AUTOINCREMENT, name_examp TEXT,"
      " inf_name_examp TEXT, type_examp TEXT)"}},
    {"categories",
     {"id", "id_examp", "name_category"},
     {"CREATE TABLE categories (id INTEGER PRIMARY KEY AUTOINCREMENT, id_examp INTEGER, name_category TEXT)",
      "CREATE INDEX categories_id_examp ON categories (id_examp)"}},
    {"poles",
     {"id_category", "name_pole", "type_pole"},
     {"CREATE TABLE poles (id INTEGER PRIMARY KEY AUTOINCREMENT, id_category INTEGER, name_pole TEXT, type_pole TEXT)",
      "CREATE INDEX poles_id_category ON poles (id_category)"}},
    // The name index: each template's key, its name as indexed and that name as
    // comparableText makes it, so that a lookup by name reads an index instead of folding
    // every row's name. Only the store writes it, with every write that adds, renames or
    // removes a template; namesAgree says when it may be trusted.
    {"vormid_name_index",
     {"id", "name_examp", "folded"},
     {"CREATE TABLE IF NOT EXISTS vormid_name_index (id INTEGER PRIMARY KEY, name_examp, folded TEXT)",
      "CREATE INDEX IF NOT EXISTS vormid_name_index_folded ON vormid_name_index (folded)"},
     true},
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

// One connection under a name of its own, removed with the object.
class SqliteConnection
{
public:
    SqliteConnection(const QString& uri, const QString& options)
        : m_name(QStringLiteral("vormid_store_%1").arg(++connectionCounter))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(uri);
        m_db.setConnectOptions(options);
    }
    ~SqliteConnection()
    {
        for (sqlite3_stmt* statement : std::as_const(m_statements))
            sqlite3_finalize(statement); // else the connection would not close
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    QSqlDatabase& db() { return m_db; }
    // SQLite's own handle of the open connection; nullptr when there is none.
    sqlite3* handle() const
    {
        const QVariant handle = m_db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            return *static_cast<sqlite3* const*>(handle.constData());
        return nullptr;
    }
    // The statement of this text, compiled at its first use and kept: adding many rows parses
    // each statement once. nullptr when it does not compile. Our texts are a fixed few (every
    // value is bound), so the statements kept are too.
    sqlite3_stmt* statement(const QString& text)
    {
        if (sqlite3_stmt* kept = m_statements.value(text)) {
            Q_ASSERT(!sqlite3_stmt_busy(kept)); // not run again while its rows are being taken
            return kept;
        }
        sqlite3_stmt* compiled = nullptr;
        if (sqlite3_prepare16_v3(handle(), text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_PREPARE_PERSISTENT,
                                 &compiled, nullptr)
            != SQLITE_OK) {
            sqlite3_finalize(compiled);
            return nullptr;
        }
        m_statements.insert(text, compiled);
        return compiled;
    }

private:
    QString m_name;
    QSqlDatabase m_db;
    QHash<QString, sqlite3_stmt*> m_statements;
};

namespace {

using Connection = SqliteConnection;

QString busyTimeoutOption()
{
    return QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kWriterWaitMs);
}

int sqliteCode(const QSqlError& error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

// What SQLite's result code means for the user; SQLite's own words go to the detail line.
QString sqliteReason(int code, const QString& sqliteText)
{
    QString reason;
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        reason = QStringLiteral("база занята: в неё сейчас пишет другая программа или другое рабочее место; "
                                "повторите действие немного позже");
        break;
    case SQLITE_READONLY: reason = QStringLiteral("нет прав на запись в файл базы или в его папку"); break;
    case SQLITE_PERM:
    case SQLITE_AUTH: reason = QStringLiteral("нет прав доступа к файлу базы"); break;
    case SQLITE_CANTOPEN:
        reason = QStringLiteral("файл базы не открывается: нет прав на него или на его папку, либо папки нет");
        break;
    case SQLITE_FULL: reason = QStringLiteral("на диске нет места"); break;
    case SQLITE_IOERR: reason = QStringLiteral("ошибка чтения или записи диска"); break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: reason = QStringLiteral("файл повреждён"); break;
    case SQLITE_NOMEM: reason = QStringLiteral("недостаточно памяти"); break;
    default: reason = QStringLiteral("ошибка SQLite"); break;
    }
    return base::withDetail(reason, QStringLiteral("SQLite: ") + sqliteText);
}

QString errorText(const QSqlError& error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return sqliteReason(sqliteCode(error), text);
}

// Why a path that is no regular file cannot be the database.
QString notAFileReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("это папка");
    if (S_ISFIFO(mode))
        return QStringLiteral("это именованный канал");
    if (S_ISSOCK(mode))
        return QStringLiteral("это сокет");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("это устройство");
    return QStringLiteral("это не обычный файл");
}

// Gives the complete file at from the name to, unless something has that name already: never
// copies and never replaces. Returns 0, EEXIST when to is taken, or another errno.
int placeNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without the no-replace rename: a new hard link never replaces either.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

} // namespace

SqliteBackend::SqliteBackend(QString path) : m_path(std::move(path)) {}

SqliteBackend::~SqliteBackend() = default;

void SqliteBackend::open()
{
    if (m_connection)
        return;
    const QFileInfo info(m_path);
    bool created = false;
    if (!info.exists() && !info.isSymLink())
        created = createFile(); // false: another process created it meanwhile
    if (!created)
        checkSchemaReadOnly(checkForeignFile());
    openConnection();
}

void SqliteBackend::moveTo(const QString& path)
{
    Q_ASSERT(!m_inTransaction);
    open();
    m_connection.reset();
    m_handle = nullptr;
    const int error = placeNoReplace(m_path, path);
    if (error == EEXIST)
        throw StoreError(QStringLiteral("Не удалось переместить базу данных «%1» в «%2»: файл с этим именем уже есть")
                             .arg(m_path, path)
                             .toStdString());
    if (error != 0)
        throw StoreError(QStringLiteral("Не удалось переместить базу данных «%1» в «%2»: %3")
                             .arg(m_path, path, base::systemReasonText(error))
                             .toStdString());
    m_path = path;
}

// Straight through SQLite's own interface: a long listing costs no QSqlQuery values.
void SqliteBackend::each(const char* operation, const QString& statement, const QVariantList& values,
                         const std::function<void(Row& row)>& take)
{
    open();
    sqlite3_stmt* prepared = m_connection->statement(statement);
    if (!prepared)
        fail(operation, lastError());
    // Ends the statement when done, whatever happens: an insert that returned its key commits
    // here, not later, and a reading statement holds no lock afterwards.
    const auto reset = [](sqlite3_stmt* done) {
        sqlite3_reset(done);
        sqlite3_clear_bindings(done);
    };
    const std::unique_ptr<sqlite3_stmt, decltype(reset)> finished(prepared, reset);
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant& value = values[i];
        int rc = SQLITE_OK;
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
            rc = sqlite3_bind_null(prepared, i + 1);
        } else if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            rc = sqlite3_bind_text16(prepared, i + 1, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(prepared, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else {
            Q_ASSERT(value.canConvert<qint64>());
            rc = sqlite3_bind_int64(prepared, i + 1, value.toLongLong());
        }
        if (rc != SQLITE_OK)
            fail(operation, lastError());
    }
    const int columns = sqlite3_column_count(prepared);
    for (;;) {
        const int rc = sqlite3_step(prepared);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(operation, lastError());
        Row row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            // As UTF-8, which our files hold: Qt decodes it faster than SQLite converts it.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared, c));
            row.append(text ? QString::fromUtf8(text, sqlite3_column_bytes(prepared, c)) : QString());
        }
        take(row);
    }
}

QString SqliteBackend::lastError() const
{
    return sqliteReason(sqlite3_errcode(m_handle) & 0xff, QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

void SqliteBackend::begin()
{
    if (m_inTransaction)
        throw StoreError(QStringLiteral("Ошибка базы данных «%1»: транзакция уже начата").arg(m_path).toStdString());
    // IMMEDIATE takes the write lock now: a transaction that read first and wrote later
    // could fail on another writer instead of waiting for it.
    run("begin", QStringLiteral("BEGIN IMMEDIATE"), {});
    m_inTransaction = true;
    m_writePrepared = false;
}

void SqliteBackend::commit()
{
    run("commit", QStringLiteral("COMMIT"), {});
    m_inTransaction = false;
}

void SqliteBackend::rollback() noexcept
{
    try {
        run("rollback", QStringLiteral("ROLLBACK"), {});
    } catch (const StoreError&) {
        // SQLite has already rolled back when a statement's failure ended the transaction.
    }
    m_inTransaction = false;
    m_namesVersion = kNamesUnchecked; // a rebuilt name index may have gone with the rest
}

bool SqliteBackend::inTransaction() const
{
    return m_inTransaction;
}

void SqliteBackend::prepareWrite()
{
    Q_ASSERT(m_inTransaction);
    if (m_writePrepared)
        return;
    for (const Table& table : kTables) {
        if (!table.ours)
            continue;
        for (const char* statement : table.statements)
            run("prepareWrite", QString::fromLatin1(statement), {});
    }
    if (!namesUsable())
        rebuildNames();
    m_writePrepared = true;
}

void SqliteBackend::nameWritten(qint64 key)
{
    Q_ASSERT(m_writePrepared);
    run("nameWritten",
        QStringLiteral("INSERT OR REPLACE INTO vormid_name_index (id, name_examp, folded)"
                       " SELECT id, name_examp, %1 FROM inform_examp WHERE id = ?")
            .arg(fold(QStringLiteral("name_examp"))),
        {key});
    if (sqlite3_changes(m_handle) == 0) // the template is gone
        run("nameWritten", QStringLiteral("DELETE FROM vormid_name_index WHERE id = ?"), {key});
}

void SqliteBackend::rowsCopied()
{
    // SQLite's keys go on from the largest key there is (with AUTOINCREMENT, from the largest
    // ever given).
    Q_ASSERT(m_writePrepared);
    rebuildNames();
}

QString SqliteBackend::sameName()
{
    if (namesUsable())
        return QStringLiteral("id IN (SELECT id FROM vormid_name_index WHERE folded = %1)").arg(fold(QStringLiteral("?")));
    return fold(QStringLiteral("name_examp")) + QStringLiteral(" = ") + fold(QStringLiteral("?"));
}

// Whether the name index may be trusted now. Looked at again only when another connection
// (another process or tool) has committed since the last look; this connection's own writes
// keep the index as they change the names.
bool SqliteBackend::namesUsable()
{
    const qint64 version = run("names", QStringLiteral("PRAGMA data_version"), {}).value(0).value(0).toLongLong();
    if (version != m_namesVersion) {
        m_namesCurrent = namesAgree();
        m_namesVersion = version;
    }
    return m_namesCurrent;
}

// The rule that makes the name index trustworthy: it holds one row for every row of
// inform_examp, of its key and its exact name, and no other. The comparison is plain (no
// folding): two counts, and a join by key that counts the templates whose row here bears
// their exact name. (Templates of one repeated key share one row here, which agrees with one
// name at most: such a file is looked up the slow way.)
bool SqliteBackend::namesAgree()
{
    const Rows table = run("names",
                           QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'vormid_name_index'"),
                           {});
    if (table.value(0).value(0) == QLatin1String("0"))
        return false;
    return run("names",
               QStringLiteral("SELECT templates = indexed AND templates = agreeing FROM"
                              " (SELECT (SELECT count(*) FROM inform_examp) AS templates,"
                              " (SELECT count(*) FROM vormid_name_index) AS indexed,"
                              " (SELECT count(*) FROM inform_examp i JOIN vormid_name_index n ON n.id = i.id"
                              " WHERE n.name_examp IS i.name_examp) AS agreeing)"),
               {})
               .value(0)
               .value(0)
           == QLatin1String("1");
}

// The name index made again from the template rows, in the open transaction.
void SqliteBackend::rebuildNames()
{
    run("names", QStringLiteral("DELETE FROM vormid_name_index"), {});
    run("names",
        QStringLiteral("INSERT OR REPLACE INTO vormid_name_index (id, name_examp, folded)"
                       " SELECT id, name_examp, %1 FROM inform_examp WHERE id IS NOT NULL")
            .arg(fold(QStringLiteral("name_examp"))),
        {});
    m_namesCurrent = namesAgree();
}

QString SqliteBackend::fold(const QString& expression) const
{
    return QLatin1String(kFoldFunction) + QLatin1Char('(') + expression + QLatin1Char(')');
}

QString SqliteBackend::contains(const QString& haystack, const QString& needle) const
{
    // Not LIKE: "%", "_" and quotes in the needle are plain characters.
    return QStringLiteral("%1(%2, %3)").arg(QLatin1String(kContainsFunction), haystack, needle);
}

QString SqliteBackend::identity()
{
    const QFileInfo info(m_path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QStringLiteral("file:") + QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
}

QString SqliteBackend::fieldOrder() const
{
    // poles of an old catalogue may lack an id; rowid is that key when it is there.
    return QStringLiteral("rowid");
}

void SqliteBackend::fail(const char* operation, const QString& reason) const
{
    // The operation is for support: its name is the program's, not the user's.
    throw StoreError(base::withDetail(QStringLiteral("Ошибка базы данных «%1»: %2").arg(m_path, reason),
                                      QLatin1String(operation))
                         .toStdString());
}

void SqliteBackend::refuse(const QString& reason) const
{
    throw StoreError(base::beforeDetail(QStringLiteral("Файл «%1» не является базой данных Vormid: %2").arg(m_path, reason),
                                        QLatin1Char('.') + moveAsideAdvice())
                         .toStdString());
}

void SqliteBackend::cannotOpen(const QString& reason) const
{
    throw StoreError(QStringLiteral("Не удалось открыть базу данных «%1»: %2").arg(m_path, reason).toStdString());
}

// Looks at the file before SQLite may touch it: only a regular file that starts as an
// SQLite database is opened at all, so a foreign file stays exactly as it was. A pipe, a
// device or a socket is refused by its type, before anything opens it. Returns whether the
// file is in WAL mode.
bool SqliteBackend::checkForeignFile() const
{
    const QByteArray native = QFile::encodeName(m_path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0)
        cannotOpen(base::systemReasonText(errno));
    if (!S_ISREG(status.st_mode))
        refuse(notAFileReason(status.st_mode));
    // Without blocking: a file swapped for a pipe meanwhile cannot hang the open.
    struct Descriptor
    {
        int fd;
        ~Descriptor() { ::close(fd); }
    };
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        cannotOpen(base::systemReasonText(errno));
    const Descriptor closer{fd};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        refuse(notAFileReason(status.st_mode));
    QByteArray header(100, '\0');
    qsizetype got = 0;
    while (got < header.size()) {
        const ssize_t n = ::read(fd, header.data() + got, size_t(header.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            cannotOpen(base::systemReasonText(errno));
        if (n == 0)
            break;
        got += n;
    }
    header.truncate(got);
    if (header.isEmpty())
        refuse(QStringLiteral("файл пуст"));
    if (header.mid(4, 15) == "Standard Jet DB" || header.mid(4, 15) == "Standard ACE DB")
        refuse(QStringLiteral("это база Microsoft Access, а программа работает с базой SQLite"));
    if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        refuse(QStringLiteral("это не файл базы данных SQLite"));
    // The file format's read and write versions: 2 in WAL mode.
    return header.at(18) == 2 || header.at(19) == 2;
}

// Checks our three tables on a read-only connection: a file we do not yet know as ours is
// never written. Left by a writer that died, a journal would be rolled back into the file
// at the first read; read-only SQLite refuses that instead, and then the file is read as
// it stands, journal ignored. Only a connection that may write, once the file is known as
// ours, rolls the journal back.
// A file in WAL mode gets a -wal and a -shm file beside it from any connection, a read-only
// one included. Without a -wal file the database is whole in its file and is read as it
// stands, which opens nothing beside it; otherwise what the look made beside it goes again
// when the file is refused.
void SqliteBackend::checkSchemaReadOnly(bool walMode) const
{
    const QString wal = m_path + QStringLiteral("-wal");
    const QString shm = m_path + QStringLiteral("-shm");
    const bool walThere = QFileInfo::exists(wal) || QFileInfo(wal).isSymLink();
    const bool shmThere = QFileInfo::exists(shm) || QFileInfo(shm).isSymLink();
    if (walMode && !walThere) {
        Connection asItStands(sqliteUri(m_path, "ro&immutable=1"), busyTimeoutOption());
        if (!asItStands.db().open())
            cannotOpen(errorText(asItStands.db().lastError()));
        checkSchema(asItStands.db());
        return;
    }
    try {
        checkSchemaOnReadOnlyConnection();
    } catch (...) {
        if (!walThere)
            QFile::remove(wal);
        if (!shmThere)
            QFile::remove(shm);
        throw;
    }
}

void SqliteBackend::checkSchemaOnReadOnlyConnection() const
{
    Connection readOnly(sqliteUri(m_path, "ro"), busyTimeoutOption());
    if (!readOnly.db().open())
        cannotOpen(errorText(readOnly.db().lastError()));
    QSqlQuery probe(readOnly.db());
    if (probe.exec(QStringLiteral("PRAGMA schema_version"))) {
        probe = QSqlQuery();
        checkSchema(readOnly.db());
        return;
    }
    const QSqlError error = probe.lastError();
    probe = QSqlQuery();
    if (sqliteCode(error) != SQLITE_READONLY)
        schemaReadFailed(error);
    Connection asItStands(sqliteUri(m_path, "ro&immutable=1"), busyTimeoutOption());
    if (!asItStands.db().open())
        cannotOpen(errorText(asItStands.db().lastError()));
    checkSchema(asItStands.db());
}

// Opens the connection that serves the operations, with the folding function installed.
// The URI opens an existing file only: a vanished file is never recreated behind our back.
void SqliteBackend::openConnection()
{
    auto connection = std::make_unique<Connection>(sqliteUri(m_path, "rw"), busyTimeoutOption());
    if (!connection->db().open())
        cannotOpen(errorText(connection->db().lastError()));
    m_handle = connection->handle();
    if (!m_handle)
        cannotOpen(QStringLiteral("нет доступа к SQLite"));
    installFold();
    m_connection = std::move(connection);
    m_namesVersion = kNamesUnchecked; // data_version counts per connection
}

void SqliteBackend::installFold() const
{
    const int rc = sqlite3_create_function_v2(m_handle, kFoldFunction, 1,
                                              SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                              nullptr, foldFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        cannotOpen(sqliteReason(rc & 0xff, QString::fromUtf8(sqlite3_errstr(rc))));
    const int contains = sqlite3_create_function_v2(m_handle, kContainsFunction, 2,
                                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                                    containsFunction, nullptr, nullptr, nullptr);
    if (contains != SQLITE_OK)
        cannotOpen(sqliteReason(contains & 0xff, QString::fromUtf8(sqlite3_errstr(contains))));
}

// Only a damaged or non-database file is foreign; a lock held too long, a read error or
// missing rights are ordinary failures and must not suggest moving the file away.
void SqliteBackend::schemaReadFailed(const QSqlError& error) const
{
    const int code = sqliteCode(error);
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
        refuse(errorText(error));
    cannotOpen(errorText(error));
}

void SqliteBackend::checkSchema(QSqlDatabase& db) const
{
    for (const Table& table : kTables) {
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
        if (columns.isEmpty() && table.ours)
            continue;
        if (columns.isEmpty())
            refuse(QStringLiteral("в нём нет таблицы «%1»").arg(QLatin1String(table.name)));
        for (const QString& column : table.columns) {
            if (!columns.contains(column))
                refuse(QStringLiteral("в таблице «%1» нет столбца «%2»").arg(QLatin1String(table.name), column));
        }
    }
}

// Builds the empty database beside the target and gives it the target's name only when
// complete, never over a file that appeared meanwhile. Returns false when another
// process got there first.
bool SqliteBackend::createFile()
{
    const QFileInfo info(m_path);
    const QString temp = QDir(info.absolutePath())
                             .filePath(QStringLiteral(".%1.%2.new").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    QString failure;
    {
        Connection connection(sqliteUri(temp, "rwc"), QStringLiteral("QSQLITE_OPEN_URI"));
        if (!connection.db().open()) {
            failure = errorText(connection.db().lastError());
        } else {
            QSqlQuery query(connection.db());
            bool ok = query.exec(QStringLiteral("BEGIN"));
            for (const Table& table : kTables) {
                for (const char* statement : table.statements) {
                    if (ok)
                        ok = query.exec(QString::fromLatin1(statement));
                }
            }
            if (ok)
                ok = query.exec(QStringLiteral("COMMIT"));
            if (!ok)
                failure = errorText(query.lastError());
        }
    }
    if (failure.isEmpty()) {
        const int error = placeNoReplace(temp, m_path);
        if (error == 0)
            return true;
        QFile::remove(temp);
        if (error == EEXIST)
            return false;
        failure = base::systemReasonText(error);
    }
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    throw StoreError(QStringLiteral("Не удалось создать базу данных «%1»: %2").arg(m_path, failure).toStdString());
}

QStringList SqliteBackend::columnsOf(const QString& table)
{
    QStringList columns;
    for (const Row& row : run("columnsOf", QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        columns << row.value(0).toLower();
    return columns;
}

QString SqliteBackend::keyColumn() const
{
    // AUTOINCREMENT: a key once given is never given again, so store order is insert order.
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

} // namespace vormid::store

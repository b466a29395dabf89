#pragma once

#include "store/Backend.h"

#include <memory>

struct pg_conn;
struct pg_result;

namespace vormid::store {

// The catalogue in a database on a PostgreSQL server, reached through libpq with every value
// sent apart from its statement. The first connection checks the database (UTF8, folding
// as comparableText folds) and creates our three tables when it has none of them; a database
// whose tables of those names are not ours is refused untouched. Names are looked up through
// an index on their folded form, made with the tables, or by the first write in a catalogue
// of an older Vormid. A connection found lost
// before a statement is made again; one lost during a statement ends that operation (and
// its transaction) with a message, and the next operation connects again.
class PostgresBackend final : public Backend
{
public:
    // connection: a libpq connection string or URI without a password.
    explicit PostgresBackend(QString connection);
    ~PostgresBackend() override;

    void open() override;
    // Whether the database holds a table of one of our tables' names (open checks them, and
    // refuses tables that are not ours). Connects, and creates nothing.
    bool hasTables();
    void each(const char* operation, const QString& statement, const QVariantList& values,
              const std::function<void(Row& row)>& take) override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    bool inTransaction() const override;
    void prepareWrite() override;
    void nameWritten(qint64 key) override;
    void rowsCopied() override;
    QString sameName() override;
    QString fold(const QString& expression) const override;
    QString contains(const QString& haystack, const QString& needle) const override;
    QString identity() override;
    QString fieldOrder() const override;
    QStringList columnsOf(const QString& table) override;
    QString keyColumn() const override;

private:
    struct ResultDeleter
    {
        void operator()(pg_result* result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;

    void connect();
    bool connectionAlive();
    void drop() noexcept;
    void prepareDatabase();
    enum class SchemaState { None, Ours, Foreign };
    void checkOrCreateSchema();
    // In the open transaction, waits (up to kWriterWaitMs) for the store's write lock.
    void takeWriteLock(const char* operation);
    SchemaState schemaProblem(QString* reason = nullptr);
    Result execute(const char* operation, const QString& statement, const QVariantList& values = {});
    [[noreturn]] void lost(const char* operation, const QString& detail);
    [[noreturn]] void fail(const char* operation, const QString& reason) const;
    [[noreturn]] void refuse(const QString& reason) const;

    QString m_connection;
    pg_conn* m_conn = nullptr;
    bool m_checked = false;         // the database is known to hold our schema
    bool m_inTransaction = false;
    bool m_transactionLost = false; // the connection went while a transaction was open
    bool m_ownObjectsThere = false; // the name index (OwnObject) is known to be there
    QString m_identity;
};

// The SQL expression that folds the text expression on PostgreSQL exactly as
// comparableText classes texts, whatever the database's locale: NFC, then ICU's lowercase
// (collation "und-x-icu"), then the few characters that case folding joins and lowercase
// keeps apart.
QString postgresFold(const QString& expression);

} // namespace vormid::store

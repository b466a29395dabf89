#pragma once

#include "store/Backend.h"

#include <memory>

class QSqlDatabase;
class QSqlError;

namespace vormid::store {

class SqliteConnection;

// The catalogue in an SQLite file. A missing file is created with the empty schema; a file
// that is not ours is refused and left exactly as it was.
class SqliteBackend final : public Backend
{
public:
    explicit SqliteBackend(QString path);
    ~SqliteBackend() override;

    void open() override;
    Rows run(const char* operation, const QString& statement, const QVariantList& values) override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    bool inTransaction() const override;
    QString fold(const QString& expression) const override;
    QString contains(const QString& haystack, const QString& needle) const override;
    void keysGiven() override;
    QString identity() override;
    QString fieldOrder() const override;
    QStringList columnsOf(const QString& table) override;
    QString keyColumn() const override;
    void tableKeysGiven(const QString& table) override;

    // Gives the file the name path, never over a file that is there already.
    void moveTo(const QString& path);

private:
    bool checkForeignFile() const;
    void checkSchemaReadOnly(bool walMode) const;
    void checkSchemaOnReadOnlyConnection() const;
    void openConnection();
    void installFold(QSqlDatabase& db) const;
    void checkSchema(QSqlDatabase& db) const;
    [[noreturn]] void schemaReadFailed(const QSqlError& error) const;
    bool createFile();
    [[noreturn]] void fail(const char* operation, const QString& reason) const;
    [[noreturn]] void refuse(const QString& reason) const;
    [[noreturn]] void cannotOpen(const QString& reason) const;

    QString m_path;
    std::unique_ptr<SqliteConnection> m_connection;
    bool m_inTransaction = false;
};

} // namespace vormid::store

#pragma once

#include "store/Backend.h"

#include <memory>

class QSqlDatabase;
class QSqlError;
struct sqlite3;

namespace vormid::store {

class SqliteConnection;

// The catalogue in an SQLite file. A missing file is created with the empty schema; a file
// that is not ours is refused and left exactly as it was. Names are looked up through a
// table of our own, the name index, which the first write brings up to date when a file of
// an older Vormid lacks it or another tool has changed the templates (namesAgree); until
// then, and wherever it cannot be trusted, a lookup folds every row's name.
class SqliteBackend final : public Backend
{
public:
    explicit SqliteBackend(QString path);
    ~SqliteBackend() override;

    void open() override;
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

    // Gives the file the name path, never over a file that is there already.
    void moveTo(const QString& path);

private:
    bool checkForeignFile() const;
    void checkSchemaReadOnly(bool walMode) const;
    void checkSchemaOnReadOnlyConnection() const;
    void openConnection();
    void installFold() const;
    QString lastError() const;
    void checkSchema(QSqlDatabase& db) const;
    [[noreturn]] void schemaReadFailed(const QSqlError& error) const;
    bool createFile();
    [[noreturn]] void fail(const char* operation, const QString& reason) const;
    [[noreturn]] void refuse(const QString& reason) const;
    [[noreturn]] void cannotOpen(const QString& reason) const;
    bool namesUsable();
    bool namesAgree();
    void rebuildNames();

    static constexpr qint64 kNamesUnchecked = -1;

    QString m_path;
    std::unique_ptr<SqliteConnection> m_connection;
    sqlite3* m_handle = nullptr; // SQLite's handle of m_connection
    bool m_inTransaction = false;
    bool m_writePrepared = false; // the open transaction has prepared for writing
    // The file's data_version when the name index was last looked at, and whether it agreed.
    qint64 m_namesVersion = kNamesUnchecked;
    bool m_namesCurrent = false;
};

} // namespace vormid::store

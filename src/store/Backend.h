#pragma once

// The two database engines behind TemplateStore: the embedded SQLite file and a PostgreSQL
// server. The operations are written once, in TemplateStore.cpp, as SQL that both engines
// understand; what differs between the dialects (folding of letter case, the contains
// search, the key that orders fields, the schema, the transaction) lives in a backend.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vormid::store {

// How long a writer waits for another workstation's or process's transaction before giving up.
inline constexpr int kWriterWaitMs = 10000;

// One row of a result: every value as text, a NULL as the empty text.
using Row = QStringList;
using Rows = QList<Row>;

class Backend
{
public:
    virtual ~Backend() = default;

    // Connects, and on the first connection checks (or creates) the schema. Does nothing
    // while connected.
    virtual void open() = 0;

    // Runs one statement whose values are bound to its "?" placeholders, in order (texts
    // and integers), and gives back its complete result. Throws StoreError naming the
    // catalogue and the operation.
    virtual Rows run(const char* operation, const QString& statement, const QVariantList& values = {}) = 0;

    // The store's write lock is taken at begin: another writer that begins meanwhile waits
    // for the commit or the rollback.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    virtual bool inTransaction() const = 0;

    // Rows were added with keys the caller gave: keys made afterwards must come after them.
    virtual void keysGiven() = 0;

    // Which catalogue this is, the same text wherever it is reached from (TemplateStore::
    // catalogueIdentity). Outside a transaction.
    virtual QString identity() = 0;

    // SQL expressions of the dialect.
    // The text expression as comparableText makes it (equal for equal names).
    virtual QString fold(const QString& expression) const = 0;
    // True when haystack holds needle, every character literal.
    virtual QString contains(const QString& haystack, const QString& needle) const = 0;
    // The column of poles that gives its store order.
    virtual QString fieldOrder() const = 0;

    // For the tables of our own beside the three (store/JournalTables.h): the columns of the
    // table of this name, in lower case; none when there is no such table.
    virtual QStringList columnsOf(const QString& table) = 0;
    // The definition of a table's key column: given by the store on insert, in insert order.
    virtual QString keyColumn() const = 0;
    // Rows were copied into that table with the keys the caller gave: keys made afterwards
    // must come after them.
    virtual void tableKeysGiven(const QString& table) = 0;
};

} // namespace vormid::store

#pragma once

// The two database engines behind TemplateStore: the embedded SQLite file and a PostgreSQL
// server. The operations are written once, in TemplateStore.cpp, as SQL that both engines
// understand; what differs between the dialects (folding of letter case, the contains
// search, the key that orders fields, the schema, the transaction, how a name is looked up
// without folding every row's name) lives in a backend.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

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
    // and integers), and hands the rows of its result to take, one at a time, in order:
    // a long result is never held whole. Throws StoreError naming the catalogue and the
    // operation.
    virtual void each(const char* operation, const QString& statement, const QVariantList& values,
                      const std::function<void(Row& row)>& take) = 0;

    // As each, giving back the complete result.
    Rows run(const char* operation, const QString& statement, const QVariantList& values = {})
    {
        Rows rows;
        each(operation, statement, values, [&rows](Row& row) { rows.append(std::move(row)); });
        return rows;
    }

    // The store's write lock is taken at begin: another writer that begins meanwhile waits
    // for the commit or the rollback.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    virtual bool inTransaction() const = 0;

    // Called in a transaction before each write: the first of the transaction makes what the
    // store keeps beside the three tables (made on first use: a catalogue of an older Vormid
    // lacks it) and brings the name index up to date, under the write lock.
    virtual void prepareWrite() = 0;
    // The template of this key was added or renamed, or is gone: the name index follows.
    virtual void nameWritten(qint64 key) = 0;
    // Rows were copied in with the keys the caller gave: keys made afterwards must come after
    // them, and the name index takes them in.
    virtual void rowsCopied() = 0;

    // Which catalogue this is, the same text wherever it is reached from (TemplateStore::
    // catalogueIdentity). Outside a transaction.
    virtual QString identity() = 0;

    // SQL expressions of the dialect.
    // The condition that a row of inform_examp bears the name bound to its one "?", as the
    // store compares names; through an index wherever the index can be trusted.
    virtual QString sameName() = 0;
    // The text expression as comparableText makes it (equal for equal names).
    virtual QString fold(const QString& expression) const = 0;
    // True when haystack holds needle, every character literal.
    virtual QString contains(const QString& haystack, const QString& needle) const = 0;
    // The column of poles that gives its store order.
    virtual QString fieldOrder() const = 0;

    // For the tables of our own beside the three (store/CardTables.h, store/JournalTables.h):
    // the columns of the table of this name, in lower case; none when there is no such table.
    virtual QStringList columnsOf(const QString& table) = 0;
    // The definition of a table's key column: given by the store on insert, in insert order.
    virtual QString keyColumn() const = 0;
};

} // namespace vormid::store

#pragma once

// What the tests of the store share: the names of a listing, how the writer process
// (store_writer) is told where the catalogue is, what a file's name index holds, and a
// catalogue's tables as the engine lists them.

#include "store/TemplateStore.h"
#include "util/EmptyCatalogue.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace vormid::test {

inline QStringList namesOf(const QList<store::TemplateRow>& rows)
{
    QStringList names;
    for (const store::TemplateRow& row : rows)
        names << row.name;
    return names;
}

// The first two arguments of store_writer: "file PATH" or "server CONNECTION".
inline QStringList writerLocation(const store::StoreLocation& location)
{
    return {location.isServer() ? QStringLiteral("server") : QStringLiteral("file"), location.text()};
}

// What is wrong with the name index of the catalogue file at path, read as another program
// would: empty when it holds, for every template and nothing else, its key, its name and that
// name as comparableText makes it.
inline QString fileNameIndexProblem(const QString& path)
{
    const QString connection = QStringLiteral("name index check");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (!db.open()
            || !query.exec(QStringLiteral("SELECT i.id, i.name_examp, n.id, n.name_examp, n.folded FROM inform_examp i"
                                          " LEFT JOIN vormid_name_index n ON n.id = i.id"
                                          " UNION ALL SELECT NULL, NULL, n.id, n.name_examp, n.folded FROM vormid_name_index n"
                                          " WHERE n.id NOT IN (SELECT id FROM inform_examp)"))) {
            problem = db.lastError().text() + query.lastError().text();
        }
        while (query.next()) {
            const QString name = query.value(1).toString();
            if (query.value(0).isNull() || query.value(2).isNull() || query.value(3).toString() != name
                || query.value(4).toString() != store::comparableText(name)) {
                problem += QStringLiteral("template %1 «%2», index %3 «%4» «%5»; ")
                               .arg(query.value(0).toString(), name, query.value(2).toString(), query.value(3).toString(),
                                    query.value(4).toString());
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return problem;
}

// The catalogue's tables, as the engine itself lists them.
inline QStringList tablesOf(const EmptyCatalogue& catalogue)
{
    QStringList names;
    if (const PostgresSchema* schema = catalogue.schema()) {
        for (const QStringList& row :
             schema->sql(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY tablename")))
            names << row.value(0);
        return names;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(catalogue.location().text());
        if (!db.open())
            qFatal("cannot open the catalogue");
        QSqlQuery query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"
                                       " ORDER BY name"),
                        db);
        while (query.next())
            names << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return names;
}

// Runs a statement on the catalogue as another program would; the rows of its result, each
// value as text.
inline QList<QStringList> executeIn(const EmptyCatalogue& catalogue, const QString& statement)
{
    if (const PostgresSchema* schema = catalogue.schema())
        return schema->sql(statement);
    QList<QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(catalogue.location().text());
        QSqlQuery query(db);
        if (!db.open() || !query.exec(statement))
            qFatal("fixture statement failed: %s", qPrintable(statement));
        while (query.next()) {
            QStringList row;
            for (int c = 0; c < query.record().count(); ++c)
                row << query.value(c).toString();
            rows << row;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return rows;
}

} // namespace vormid::test

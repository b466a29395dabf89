#pragma once

// Catalogues of the benchmarks on a PostgreSQL server (VORMID_BENCH_POSTGRES): each one a schema
// of its own, created on demand and dropped with this object.

#include <QString>
#include <QStringList>
#include <QUuid>

#include <libpq-fe.h>

#include <functional>
#include <memory>

class ServerSchemas
{
public:
    explicit ServerSchemas(QString server) : m_server(std::move(server)) {}
    ~ServerSchemas()
    {
        for (const QString& schema : m_schemas)
            sql(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    }
    ServerSchemas(const ServerSchemas&) = delete;
    ServerSchemas& operator=(const ServerSchemas&) = delete;

    // A new empty schema; the connection string that works in it.
    QString create()
    {
        const QString schema = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        sql(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        m_schemas << schema;
        return m_server + QStringLiteral(" options='-csearch_path=%1'").arg(schema);
    }

    // Runs statements (no parameters) on the connection, in one transaction.
    static void sql(const QString& connection, const QString& statements)
    {
        PGconn* conn = PQconnectdb(connection.toUtf8().constData());
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr); // "drop cascades to ..."
        PGresult* result = PQexec(conn, statements.toUtf8().constData());
        if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
            qFatal("%s: %s", qPrintable(statements), PQerrorMessage(conn));
        PQclear(result);
        PQfinish(conn);
    }

private:
    void sql(const QString& statement) const { sql(m_server, statement); }

    QString m_server;
    QStringList m_schemas;
};

// Registers the benchmarks on SQLite, and on the server that VORMID_BENCH_POSTGRES names, if
// any, whose schemas server then holds.
inline void registerOnEngines(std::unique_ptr<ServerSchemas>& server,
                              const std::function<void(bool onServer, const char* engine)>& registerOn)
{
    registerOn(false, "sqlite");
    if (const QString connection = qEnvironmentVariable("VORMID_BENCH_POSTGRES"); !connection.isEmpty()) {
        server = std::make_unique<ServerSchemas>(connection);
        registerOn(true, "postgres");
    }
}

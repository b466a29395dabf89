#pragma once

// Catalogues of the benchmarks on a PostgreSQL server: a schema of its own for each, created on
// demand and dropped with the object.

#include <QString>
#include <QStringList>
#include <QUuid>

#include <libpq-fe.h>

// A server's schema for one catalogue, created now and dropped with the process.
class ServerSchemas
{
public:
    explicit ServerSchemas(QString server) : m_server(std::move(server)) {}
    ~ServerSchemas()
    {
        for (const QString& schema : m_schemas)
            sql(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    }
    QString create()
    {
        const QString schema = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        sql(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        m_schemas << schema;
        return m_server + QStringLiteral(" options='-csearch_path=%1'").arg(schema);
    }

private:
    void sql(const QString& statement) const
    {
        PGconn* conn = PQconnectdb(m_server.toUtf8().constData());
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr); // "drop cascades to ..."
        PGresult* result = PQexec(conn, statement.toUtf8().constData());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            qFatal("%s: %s", qPrintable(statement), PQerrorMessage(conn));
        PQclear(result);
        PQfinish(conn);
    }
    QString m_server;
    QStringList m_schemas;
};

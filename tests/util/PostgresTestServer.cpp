/*
 * Gives each test a randomly named schema on a shared PostgreSQL server and removes it afterwards.
 * PostgresSchema opens one administrative connection, which creates the schema, runs fixture
 * statements and finally drops it. The connections under test are opened separately from the
 * string connection() builds; its application name carries the schema's name, and that is how
 * terminateConnections() and the destructor find them. Failing to connect is reported as text,
 * whereas a failing statement ends the test program.
 */
#include "util/PostgresTestServer.h"

#include <QUuid>

#include <libpq-fe.h>

#include <vector>

namespace vormid::test {

QString postgresServer()
{
    return qEnvironmentVariable("VORMID_TEST_POSTGRES").trimmed();
}

QString postgresPasswordFile()
{
    return qEnvironmentVariable("VORMID_TEST_POSTGRES_PASSFILE");
}

namespace {

// Why there is no server, and how to get one.
QString postgresMissingMessage()
{
    return QStringLiteral("No PostgreSQL test server: VORMID_TEST_POSTGRES is not set. Run the tests through "
                          "scripts/test (scripts/test -R NAME for some), which starts a throw-away server for the "
                          "run; the server comes from the Debian package postgresql (scripts/install-deps installs "
                          "it).");
}

} // namespace

// The caller owns the connection returned and closes it with PQfinish.
pg_conn* connectPostgres(const QString& connection, QString* error)
{
    PGconn* conn = PQconnectdb(connection.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        *error = QStringLiteral("cannot connect to the PostgreSQL test server (%1): %2")
                     .arg(connection, QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        // libpq needs PQfinish even after a failed connect, and the message belongs to conn, so it
        // is copied first.
        PQfinish(conn);
        return nullptr;
    }
    // The server's notices ("drop cascades to ...") are no news to a test.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return conn;
}

QList<QStringList> runPostgres(pg_conn* conn, const QString& statement, const QStringList& values)
{
    // Owns the UTF-8 bytes that pointers refers to, so it must live until PQexecParams returns.
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    texts.reserve(values.size());
    for (const QString& value : values) {
        texts.push_back(value.toUtf8());
        // A null QString becomes SQL NULL; an empty but non-null one is sent as an empty text.
        pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
    }
    // Types are left for the server to infer, and values and results travel as text. PQexecParams
    // takes a single statement per call.
    PGresult* result = PQexecParams(conn, statement.toUtf8().constData(), int(pointers.size()), nullptr,
                                    pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const QByteArray message = PQerrorMessage(conn);
        PQclear(result);
        qFatal("fixture statement failed: %s: %s", qPrintable(statement), message.constData());
    }
    // Stays empty for a statement that returns no rows. NULL cells come back as null strings, so
    // isNull() tells them from empty texts.
    QList<QStringList> rows;
    for (int r = 0; r < PQntuples(result); ++r) {
        QStringList row;
        for (int c = 0; c < PQnfields(result); ++c)
            row << (PQgetisnull(result, r, c) ? QString() : QString::fromUtf8(PQgetvalue(result, r, c)));
        rows << row;
    }
    PQclear(result);
    return rows;
}

// The name is "t_" and 16 lower-case hex digits, so it can stand unquoted in SQL. It is spliced in
// because identifiers cannot be passed as $1.
PostgresSchema::PostgresSchema()
    : m_name(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16))
{
    const QString server = postgresServer();
    if (server.isEmpty()) {
        m_error = postgresMissingMessage();
        return;
    }
    // On failure m_admin stays null and m_error says why; the destructor then has nothing to undo.
    m_admin = connectPostgres(server + QStringLiteral(" user=vormid dbname=vormid"), &m_error);
    if (!m_admin)
        return;
    runPostgres(m_admin, QStringLiteral("CREATE SCHEMA %1").arg(m_name));
    runPostgres(m_admin, QStringLiteral("SET search_path = %1").arg(m_name));
}

PostgresSchema::~PostgresSchema()
{
    if (!m_admin)
        return;
    // Clients go first, since a transaction still open in one could hold locks that block the
    // DROP. The prefix match catches both the plain name and names with a client suffix.
    // MATERIALIZED collects the pids before any backend is ended; each call waits up to 10
    // seconds.
    runPostgres(m_admin,
                QStringLiteral("WITH mine AS MATERIALIZED (SELECT pid FROM pg_stat_activity"
                               " WHERE starts_with(application_name, $1) AND pid <> pg_backend_pid())"
                               " SELECT pg_terminate_backend(pid, 10000) FROM mine"),
                {m_name});
    runPostgres(m_admin, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_name));
    PQfinish(m_admin);
}

// For client "a" the application name is the schema name followed by "_a"; without a client it is
// the schema name alone. The options part sets the search path from the start of the session.
QString PostgresSchema::connection(const QString& client) const
{
    return postgresServer()
        + QStringLiteral(" user=vormid dbname=vormid application_name=%1%2 options='-csearch_path=%1'")
              .arg(m_name, client.isEmpty() ? QString() : QLatin1Char('_') + client);
}

QList<QStringList> PostgresSchema::sql(const QString& statement, const QStringList& values) const
{
    Q_ASSERT(m_admin);
    return runPostgres(m_admin, statement, values);
}

// Matches the name exactly, unlike the destructor: an empty client leaves connections with a
// suffix alone. The count includes only backends whose termination succeeded within 10 seconds.
// Needs a ready schema.
int PostgresSchema::terminateConnections(const QString& client) const
{
    return runPostgres(m_admin,
                       QStringLiteral("WITH mine AS MATERIALIZED (SELECT pid FROM pg_stat_activity"
                                      " WHERE application_name = $1 AND pid <> pg_backend_pid())"
                                      " SELECT count(*) FILTER (WHERE pg_terminate_backend(pid, 10000)) FROM mine"),
                       {client.isEmpty() ? m_name : m_name + QLatin1Char('_') + client})
        .value(0)
        .value(0)
        .toInt();
}

} // namespace vormid::test

#pragma once

// The throw-away PostgreSQL server that scripts/test starts once for a run and names in
// VORMID_TEST_POSTGRES ("host=… port=…"); scripts/test-server says what it holds. A test
// that needs it and finds none fails with a message saying how to get one.

#include <QList>
#include <QString>
#include <QStringList>

struct pg_conn;

namespace vormid::test {

// "host=… port=…" of the test server, or empty when the run has none.
QString postgresServer();
// The password file that holds the password of the role "vormid_pw".
QString postgresPasswordFile();

// A schema of its own in the test database "vormid" (LC_CTYPE "C"), dropped with the
// object: an empty server catalogue for one test.
class PostgresSchema
{
public:
    PostgresSchema();
    ~PostgresSchema();
    PostgresSchema(const PostgresSchema&) = delete;
    PostgresSchema& operator=(const PostgresSchema&) = delete;

    // Empty when the schema is ready; else what went wrong (the server missing, ...).
    const QString& error() const { return m_error; }
    const QString& name() const { return m_name; }
    // A connection string that works in this schema, under an application name of its own
    // (one per client when several must be told apart).
    QString connection(const QString& client = {}) const;
    // Runs a statement as the test role with the schema first in the search path; values
    // go to $1, $2, ... Fails the test (qFatal) on an error: fixtures must hold.
    QList<QStringList> sql(const QString& statement, const QStringList& values = {}) const;
    // Ends the server connections that connection(client) made (as a server going away
    // does), and waits until they are gone. Returns how many there were.
    int terminateConnections(const QString& client = {}) const;

private:
    QString m_name;
    QString m_error;
    pg_conn* m_admin = nullptr;
};

// Opens a connection for fixtures; nullptr with error set when it fails.
pg_conn* connectPostgres(const QString& connection, QString* error);
// Runs a statement on it, qFatal on an error.
QList<QStringList> runPostgres(pg_conn* conn, const QString& statement, const QStringList& values = {});

} // namespace vormid::test

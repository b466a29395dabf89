#pragma once

#include <QString>

namespace vormid::store {

// Where a catalogue lives: the embedded SQLite file, or a database on a PostgreSQL server
// named by a libpq connection string ("host=… port=… dbname=… user=…") or a
// "postgresql://" URI. A server's connection never carries a password: libpq finds it in
// ~/.pgpass, a service file or PGPASSWORD, or the server needs none.
class StoreLocation
{
public:
    // The file at path, made absolute against the working directory now.
    static StoreLocation file(const QString& path);
    // Throws StoreError when connection cannot be read as a connection string or URI, or
    // when it holds a password (the message points to ~/.pgpass and never repeats it).
    static StoreLocation server(const QString& connection);

    bool isServer() const { return m_server; }
    // The file's absolute path, or the connection string as it was given.
    const QString& text() const { return m_text; }
    // How messages name the catalogue: the path, or the connection string.
    QString displayName() const { return m_text; }

private:
    StoreLocation(bool server, QString text) : m_server(server), m_text(std::move(text)) {}
    bool m_server;
    QString m_text;
};

// A connection string fit to show: as it stands, or, when it holds a password (written by
// hand into a settings file), every secret value replaced by "********".
QString shownConnection(const QString& connection);

} // namespace vormid::store

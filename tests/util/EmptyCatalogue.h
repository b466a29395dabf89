#pragma once

// One table of cases run against both engines: the rows of initTestCase_data, and a new empty
// catalogue for each test, a file in a temporary folder of its own or a schema of its own on
// the test server (util/PostgresTestServer.h).

#include "store/StoreLocation.h"
#include "util/PostgresTestServer.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace vormid::test {

// The rows "sqlite" and "postgres" of the global column "server".
inline void bothEngines()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgres") << true;
}

class EmptyCatalogue
{
public:
    explicit EmptyCatalogue(bool server)
    {
        if (!m_dir.isValid())
            m_error = QStringLiteral("no temporary folder");
        else if (server)
            m_schema = std::make_unique<PostgresSchema>();
    }

    // Empty when the catalogue is ready; else why it is not (no server...).
    QString error() const { return m_schema ? m_schema->error() : m_error; }
    // The catalogue: the file of this name in the folder, or the schema.
    store::StoreLocation location(const QString& fileName = QStringLiteral("Vormid_DB.mdb")) const
    {
        return m_schema ? store::StoreLocation::server(m_schema->connection())
                        : store::StoreLocation::file(m_dir.filePath(fileName));
    }
    // The test's folder, on either engine.
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // The schema on the server; nullptr for a file.
    const PostgresSchema* schema() const { return m_schema.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PostgresSchema> m_schema;
    QString m_error;
};

} // namespace vormid::test

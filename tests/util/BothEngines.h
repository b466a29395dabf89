#pragma once

// For the tests that run one table of cases against both engines: a new empty catalogue for
// each test, a file in a folder of its own or a schema of its own on the server that
// scripts/test starts (util/PostgresTestServer.h).

#include "store/StoreLocation.h"
#include "util/PostgresTestServer.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace vormid::test {

class BothEngines
{
public:
    // In initTestCase_data: a row for each engine.
    static void engineRows()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgres") << true;
    }

    // In init: the empty catalogue of the current row's engine, and a folder of the test's own.
    void begin()
    {
        QFETCH_GLOBAL(bool, server);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        if (server) {
            m_schema = std::make_unique<PostgresSchema>();
            QVERIFY2(m_schema->error().isEmpty(), qPrintable(m_schema->error()));
        }
    }
    // In cleanup.
    void end()
    {
        m_schema.reset();
        m_dir.reset();
    }

    store::StoreLocation location() const
    {
        return m_schema ? store::StoreLocation::server(m_schema->connection())
                        : store::StoreLocation::file(m_dir->filePath(QStringLiteral("Vormid_DB.mdb")));
    }
    QString filePath(const QString& name) const { return m_dir->filePath(name); }
    // The server's schema; none for the file.
    PostgresSchema* schema() const { return m_schema.get(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PostgresSchema> m_schema;
};

} // namespace vormid::test

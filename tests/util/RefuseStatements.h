#pragma once

// A catalogue file that fails as a full disk would, for the tests of what a failed write leaves.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTest>

namespace vormid::test {

// From now on the SQLite file at database refuses one kind of statement on one table (event:
// "INSERT ON poles", "DELETE ON inform_examp", ...).
inline void refuseStatements(const QString& database, const QString& event)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saboteur"));
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 "
                                                  "BEGIN SELECT RAISE(ABORT, 'диск переполнен'); END")
                                       .arg(event)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("saboteur"));
}

} // namespace vormid::test

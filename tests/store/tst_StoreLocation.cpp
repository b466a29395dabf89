// Which connection strings a server catalogue accepts, and how one is shown. No server is
// needed: libpq only reads the strings.

#include "store/StoreLocation.h"
#include "store/TemplateStore.h"

#include <QTest>

using namespace vormid::store;

// Feeds connection strings to StoreLocation::server and to shownConnection and compares the
// outcome with a table. Each test reads its rows through QFETCH, so the column names in a _data
// slot must match those in the test. server() has two outcomes: the string is accepted and kept
// exactly as typed, or a StoreError is thrown whose text must contain an expected phrase. The word
// "secret" is planted in the refused strings so that a message quoting its input is caught.
// shownConnection() expects text back in every case, with passwords masked.
class tst_StoreLocation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void server_data();
    void server();
    void shownConnection_data();
    void shownConnection();
};

void tst_StoreLocation::server_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    const QString pgpass = QStringLiteral("запишите его в файл ~/.pgpass");
    const QString unreadable = QStringLiteral("Строка подключения к серверу базы шаблонов не разобрана");
    QTest::newRow("keywords") << QStringLiteral("host=db.office port=5432 dbname=vormid user=ivan") << QString();
    QTest::newRow("uri") << QStringLiteral("postgresql://ivan@db.office:5432/vormid") << QString();
    // passfile names a file and holds no password itself, so it is accepted.
    QTest::newRow("service and password file") << QStringLiteral("service=vormid passfile=/home/ivan/.pgpass") << QString();
    QTest::newRow("password keyword") << QStringLiteral("host=db dbname=vormid password=secret") << pgpass;
    QTest::newRow("quoted password") << QStringLiteral("host=db password='very secret'") << pgpass;
    QTest::newRow("password in uri") << QStringLiteral("postgresql://ivan:secret@db/vormid") << pgpass;
    QTest::newRow("password as uri parameter") << QStringLiteral("postgresql://db/vormid?password=secret") << pgpass;
    QTest::newRow("key password") << QStringLiteral("host=db sslpassword=secret") << pgpass;
    QTest::newRow("plain words") << QStringLiteral("просто secret слова") << unreadable;
    // One keyword libpq does not know spoils the whole string, although host=db alone would be
    // fine.
    QTest::newRow("unknown keyword") << QStringLiteral("host=db colour=secret") << unreadable;
    QTest::newRow("empty") << QStringLiteral("   ") << unreadable;
}

void tst_StoreLocation::server()
{
    QFETCH(QString, connection);
    QFETCH(QString, refusal);
    try {
        const StoreLocation location = StoreLocation::server(connection);
        // Reached only when server() did not throw, so a row that expects a refusal fails here.
        QVERIFY2(refusal.isEmpty(), "accepted");
        QVERIFY(location.isServer());
        QCOMPARE(location.text(), connection);
    } catch (const StoreError& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(!refusal.isEmpty() && message.contains(refusal), e.what());
        QVERIFY2(!message.contains(QStringLiteral("secret")), e.what()); // never repeated
    }
}

void tst_StoreLocation::shownConnection_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("shown");

    QTest::newRow("without a secret, as it stands") << QStringLiteral(" host=db dbname=vormid ") << QStringLiteral("host=db dbname=vormid");
    QTest::newRow("uri without a secret") << QStringLiteral("postgresql://ivan@db/vormid") << QStringLiteral("postgresql://ivan@db/vormid");
    // The masked form is put together anew rather than edited in place: host comes first in the
    // input and last in the output, and the value with a space keeps its quotes.
    QTest::newRow("password hidden") << QStringLiteral("host=db password=secret dbname='my base'")
                                     << QStringLiteral("password=******** dbname='my base' host=db");
    QTest::newRow("password of a uri hidden") << QStringLiteral("postgresql://ivan:secret@db/vormid")
                                              << QStringLiteral("user=ivan password=******** dbname=vormid host=db");
    QTest::newRow("unreadable, not repeated") << QStringLiteral("password secret") << QStringLiteral("(строка подключения не разобрана)");
    // Nothing in gives nothing out, not the "not parsed" text of the row above.
    QTest::newRow("empty") << QString() << QString();
}

void tst_StoreLocation::shownConnection()
{
    QFETCH(QString, connection);
    QFETCH(QString, shown);
    // The full qualification is needed: inside this member function the slot of the same name
    // hides the namespace's function.
    QCOMPARE(vormid::store::shownConnection(connection), shown);
}

QTEST_GUILESS_MAIN(tst_StoreLocation)
#include "tst_StoreLocation.moc"

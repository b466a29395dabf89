// The settings page's catalogue: db.txt followed at start, and "Подключить", which connects to
// the catalogue entered before it keeps it, against the test PostgreSQL server.

#include "app/Controls.h"
#include "app/TForm1.h"
#include "store/TemplateStore.h"
#include "util/FakeSeams.h"
#include "util/MainWindow.h"
#include "util/PostgresTestServer.h"
#include "util/TestData.h"
#include "util/TestMain.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace vormid;

class tst_CatalogueSettingPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void connectsThenKeepsTheCatalogue();
    void failureKeepsTheOldSetting_data();
    void failureKeepsTheOldSetting();
    void unusableSettingAtStart();

private:
    void clickConnect(TForm1& form, const std::optional<QString>& entered)
    {
        QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("L_nastr")), Qt::LeftButton);
        m_seams->nextTexts.enqueue(entered);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button_db")), Qt::LeftButton);
    }
    QString shownCatalogue(const TForm1& form) const { return form.findChild<QLineEdit*>(QStringLiteral("Ed_db"))->text(); }

    std::unique_ptr<test::FakeSeams> m_seams;
    std::unique_ptr<test::TemplateWorkspace> m_workspace;
    std::unique_ptr<test::PostgresSchema> m_schema;
};

void tst_CatalogueSettingPage::init()
{
    m_seams = std::make_unique<test::FakeSeams>();
    m_workspace = std::make_unique<test::TemplateWorkspace>();
    m_schema = std::make_unique<test::PostgresSchema>();
    QVERIFY2(m_schema->error().isEmpty(), qPrintable(m_schema->error()));
}

void tst_CatalogueSettingPage::cleanup()
{
    m_schema.reset();
    m_workspace.reset();
    m_seams.reset();
}

void tst_CatalogueSettingPage::connectsThenKeepsTheCatalogue()
{
    m_workspace->addTemplates({{"Местный", ""}});
    store::TemplateStore(store::StoreLocation::server(m_schema->connection())).add_template(QStringLiteral("Общий"), QString());
    const auto form = test::openMainWindow(*m_workspace);
    QCOMPARE(shownCatalogue(*form), store::defaultDatabaseName());
    QCOMPARE(test::catalogueEntryNames(*form), QStringList{QStringLiteral("Местный")});

    // Cancelled: nothing changes.
    clickConnect(*form, std::nullopt);
    QCOMPARE(m_seams->textStarts, QStringList{QString()});
    QVERIFY(!QFileInfo::exists(m_workspace->filePath(QStringLiteral("db.txt"))));

    // Connected: kept in db.txt, shown, and the catalogue page lists the server's templates.
    const QString connection = m_schema->connection();
    clickConnect(*form, QStringLiteral("  ") + connection + QStringLiteral(" "));
    QVERIFY2(m_seams->messages.isEmpty(), qPrintable(m_seams->messages.join('\n')));
    QCOMPARE(m_workspace->readFile(QStringLiteral("db.txt")), connection.toUtf8() + "\r\n");
    QCOMPARE(shownCatalogue(*form), connection);
    QVERIFY(form->findChild<QWidget*>(QStringLiteral("P_examp_act"))->isVisible());
    QCOMPARE(test::catalogueEntryNames(*form), QStringList{QStringLiteral("Общий")});
    QCOMPARE(form->store().location().text(), connection);

    // The next start follows db.txt; the dialog starts from the setting.
    const auto again = test::openMainWindow(*m_workspace);
    QCOMPARE(test::catalogueEntryNames(*again), QStringList{QStringLiteral("Общий")});

    // An empty text goes back to the file of this computer.
    clickConnect(*again, QString());
    QCOMPARE(m_seams->textStarts.last(), connection);
    QCOMPARE(m_workspace->readFile(QStringLiteral("db.txt")), QByteArray("\r\n"));
    QCOMPARE(shownCatalogue(*again), store::defaultDatabaseName());
    QCOMPARE(test::catalogueEntryNames(*again), QStringList{QStringLiteral("Местный")});
}

void tst_CatalogueSettingPage::failureKeepsTheOldSetting_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("secret"); // must not be shown
    QTest::addColumn<QString>("detail"); // a part of libpq's words, kept on the line for support

    const QString server = test::postgresServer();
    QTest::newRow("password in the string") << server + QStringLiteral(" dbname=vormid user=vormid password=тайна-1")
                                            << QStringLiteral("~/.pgpass") << QStringLiteral("тайна-1") << QString();
    QTest::newRow("password in the address") << QStringLiteral("postgresql://vormid:тайна-2@localhost/vormid")
                                             << QStringLiteral("~/.pgpass") << QStringLiteral("тайна-2") << QString();
    QTest::newRow("not a connection") << QStringLiteral("сервер где-то там") << QStringLiteral("не разобрана")
                                      << QString() << QString();
    QTest::newRow("server unreachable") << QStringLiteral("host=/nonexistent/vormid dbname=vormid user=vormid")
                                        << QStringLiteral("сервер недоступен") << QString()
                                        << QStringLiteral("/nonexistent/vormid/.s.PGSQL");
    QTest::newRow("database missing") << server + QStringLiteral(" dbname=vormid_missing user=vormid")
                                      << QStringLiteral("на сервере нет такой базы данных") << QString()
                                      << QStringLiteral("vormid_missing");
    QTest::newRow("authentication failed") << server + QStringLiteral(" dbname=vormid user=vormid_nobody")
                                           << QStringLiteral("сервер не принял вход") << QString()
                                           << QStringLiteral("vormid_nobody");
    QTest::newRow("password needed") << server + QStringLiteral(" dbname=vormid user=vormid_pw passfile=/nonexistent")
                                     << QStringLiteral("серверу нужен пароль") << QString() << QStringLiteral("password");
}

void tst_CatalogueSettingPage::failureKeepsTheOldSetting()
{
    QFETCH(QString, entered);
    QFETCH(QString, reason);
    QFETCH(QString, secret);
    QFETCH(QString, detail);
    m_workspace->addTemplates({{"Местный", ""}});
    m_workspace->writeFile(QStringLiteral("db.txt"), QByteArray("\r\n"));
    const auto form = test::openMainWindow(*m_workspace);

    clickConnect(*form, entered);
    QCOMPARE(m_seams->messages.size(), 1);
    const QString message = m_seams->messages.first();
    // What happened in the user's words, then the setting kept; libpq's words only on the last line.
    const QString words = test::userWords(message);
    QVERIFY2(words.contains(reason), qPrintable(message));
    QVERIFY2(words.endsWith(QStringLiteral("Настройка базы шаблонов не изменилась.")), qPrintable(message));
    QVERIFY2(!test::hasEnglishPhrase(words), qPrintable(message));
    QVERIFY2(test::detailLine(message).contains(detail), qPrintable(message));
    if (!secret.isEmpty())
        QVERIFY2(!message.contains(secret), qPrintable(message));
    QCOMPARE(m_workspace->readFile(QStringLiteral("db.txt")), QByteArray("\r\n"));
    QCOMPARE(shownCatalogue(*form), store::defaultDatabaseName());
    QCOMPARE(form->store().location().isServer(), false);
}

void tst_CatalogueSettingPage::unusableSettingAtStart()
{
    // Written by hand with a password: refused, never shown, and the window opens on the file.
    m_workspace->addTemplates({{"Местный", ""}});
    m_workspace->writeFile(QStringLiteral("db.txt"), QByteArray("host=server dbname=vormid password=тайна\r\n"));
    const auto form = test::openMainWindow(*m_workspace);
    QTRY_COMPARE(m_seams->messages.size(), 1);
    const QString message = m_seams->messages.first();
    QVERIFY2(message.contains(QStringLiteral("db.txt")) && message.contains(QStringLiteral("~/.pgpass")), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("тайна")), qPrintable(message));
    QCOMPARE(shownCatalogue(*form), store::defaultDatabaseName());
    QCOMPARE(test::catalogueEntryNames(*form), QStringList{QStringLiteral("Местный")});
}

VORMID_TEST_MAIN(tst_CatalogueSettingPage)
#include "tst_CatalogueSettingPage.moc"

// vormid-cli import-mdb run as a user would: the Windows program's catalogue into the catalogue
// in use (the file of the working folder, or a server's with --database), a dry run, files
// that are refused with nothing written, and an import killed at each step.

#include "docx/DocxBuilder.h"
#include "store/TemplateStore.h"
#include "templates/PathRules.h"
#include "templates/Settings.h"
#include "util/CliRun.h"
#include "util/PostgresTestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vormid;

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(VORMID_MDB_FIXTURES "/") + QLatin1String(name);
}

} // namespace

class tst_ImportCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void importsIntoTheCatalogueInUse_data();
    void importsIntoTheCatalogueInUse();
    void dryRunWritesNothing();
    void refusedFilesLeaveNothing_data();
    void refusedFilesLeaveNothing();
    void killedImportEndsWhole_data();
    void killedImportEndsWhole();

private:
    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    QString work() const { return path(QStringLiteral("рабочая")); }
    QString database() const { return QDir(work()).filePath(store::defaultDatabaseName()); }
    // vormid-cli started in the test's folder, working in its own working folder.
    // crashAt: the step where the build with crash points dies (exit code -1).
    test::CliRun run(const QStringList& args, const QString& crashAt = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!crashAt.isEmpty())
            env.insert(QStringLiteral("VORMID_TEST_CRASH_AT"), crashAt);
        return test::runCli(QString::fromUtf8(crashAt.isEmpty() ? VORMID_CLI_PATH : VORMID_CLI_CRASHING_PATH),
                            QStringList{QStringLiteral("--workdir"), work()} + args, m_dir->path(), env);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ImportCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(work()));
}

void tst_ImportCommand::importsIntoTheCatalogueInUse_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void tst_ImportCommand::importsIntoTheCatalogueInUse()
{
    QFETCH(bool, server);
    std::unique_ptr<test::PostgresSchema> schema;
    QStringList global;
    if (server) {
        schema = std::make_unique<test::PostgresSchema>();
        QVERIFY2(schema->error().isEmpty(), qPrintable(schema->error()));
        global = {QStringLiteral("--database"), schema->connection()};
    }
    const QString templates = path(QStringLiteral("шаблоны"));
    QVERIFY(QDir().mkpath(templates));
    templates::writeSettingLine(QDir(work()).filePath(templates::templateFolderSettingFile()), templates);
    // The old folder, named relative to where vormid-cli starts.
    QVERIFY(QDir().mkpath(path(QStringLiteral("старые"))));
    engine::DocxBuilder().paragraph("<q1>").save(templates::toFsPath(path(QStringLiteral("старые/Доверенность.docx"))));

    const test::CliRun imported =
        run(global + QStringList{QStringLiteral("import-mdb"), QStringLiteral("--templates"), QStringLiteral("старые"),
                                 fixture("catalogue.mdb")});
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(imported.outText(),
             QStringLiteral("Перенесено шаблонов: 8, категорий: 15, полей: 40. Скопировано документов: 1.\n"));
    QVERIFY2(imported.err.contains(QStringLiteral("Шаблон «ДОГОВОР ЗАЙМА» (id 10): название повторяет шаблон «Договор "
                                                  "займа» (id 9) этого файла — не перенесён\n")),
             qPrintable(imported.err));
    QVERIFY2(imported.err.contains(QStringLiteral("добавьте --rename")), qPrintable(imported.err));
    QVERIFY(QFileInfo::exists(templates + QStringLiteral("/Доверенность.docx")));

    const test::CliRun listed = run(global + QStringList{QStringLiteral("list"), QStringLiteral("--kind"), QStringLiteral("стандарт")});
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(listed.outText().startsWith(QStringLiteral("Устав\tУстав общества с ограниченной ответственностью. Редакция")),
             qPrintable(listed.outText()));
    QCOMPARE(listed.outText().count(QLatin1Char('\n')), 3);
    QCOMPARE(QFileInfo::exists(database()), !server);
}

void tst_ImportCommand::dryRunWritesNothing()
{
    const test::CliRun dry = run({QStringLiteral("import-mdb"), QStringLiteral("--dry-run"), QStringLiteral("--rename"),
                                  fixture("catalogue.mdb")});
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(dry.outText(), QStringLiteral("Будет перенесено шаблонов: 9, категорий: 17, полей: 42. Будет скопировано "
                                           "документов: 0.\nНичего не записано (--dry-run).\n"));
    QVERIFY2(dry.err.contains(QStringLiteral("перенесён как «ДОГОВОР ЗАЙМА (2)»")), qPrintable(dry.err));
    QVERIFY(!QFileInfo::exists(database()));
}

void tst_ImportCommand::refusedFilesLeaveNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another program's") << fixture("foreign.mdb") << QStringList()
                                       << QStringLiteral("в нём нет таблиц «inform_examp», «categories» и «poles»");
    QTest::newRow("truncated") << QStringLiteral("обрезанный.mdb") << QStringList() << QStringLiteral("файл обрезан или повреждён");
    QTest::newRow("no template folder chosen") << fixture("catalogue.mdb")
                                               << QStringList{QStringLiteral("--templates"), QStringLiteral(".")}
                                               << QStringLiteral("Папка шаблонов не выбрана");
}

void tst_ImportCommand::refusedFilesLeaveNothing()
{
    QFETCH(QString, file);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QFile original(fixture("catalogue.mdb"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QFile truncated(path(QStringLiteral("обрезанный.mdb")));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    truncated.write(original.read(100000));
    truncated.close();

    const test::CliRun refused = run(QStringList{QStringLiteral("import-mdb")} + arguments + QStringList{file});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.startsWith(QStringLiteral("vormid-cli import-mdb: ")), qPrintable(refused.err));
    QVERIFY2(refused.err.contains(reason), qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());
    QVERIFY(!QFileInfo::exists(database()));
}

void tst_ImportCommand::killedImportEndsWhole_data()
{
    QTest::addColumn<QString>("step");
    for (const char* step : {"rows", "writing", "written", "recorded", "placed", "committed", "published"})
        QTest::newRow(step) << QString::fromLatin1(step);
}

// All the templates of the file and their document copies are one change: killed at any step,
// the next change of the catalogue finds all of them or none, and no file besides.
void tst_ImportCommand::killedImportEndsWhole()
{
    QFETCH(QString, step);
    const QString templates = path(QStringLiteral("шаблоны"));
    QVERIFY(QDir().mkpath(templates));
    templates::writeSettingLine(QDir(work()).filePath(templates::templateFolderSettingFile()), templates);
    QVERIFY(QDir().mkpath(path(QStringLiteral("старые"))));
    engine::DocxBuilder().paragraph("<q1>").save(templates::toFsPath(path(QStringLiteral("старые/Доверенность.docx"))));
    const QStringList import{QStringLiteral("import-mdb"), QStringLiteral("--templates"), QStringLiteral("старые"),
                             fixture("catalogue.mdb")};

    QCOMPARE(run(import, step).exitCode, -1);
    const test::CliRun next = run({QStringLiteral("add-standard"), QStringLiteral("Другой"), QStringLiteral("Описание"),
                                   path(QStringLiteral("старые/Доверенность.docx"))});
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));

    const bool committed = step == QLatin1String("committed") || step == QLatin1String("published");
    QCOMPARE(store::TemplateStore(database()).list_templates(store::TemplateFilter::all()).size(), committed ? 9 : 1);
    QCOMPARE(QDir(templates).entryList(QDir::Files | QDir::Hidden),
             committed ? QStringList{QStringLiteral("Доверенность.docx")} : QStringList());
    QCOMPARE(QDir(templates::standardPackage(templates)).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Другой.docx")});
}

QTEST_GUILESS_MAIN(tst_ImportCommand)
#include "tst_ImportCommand.moc"

// vormid-cli cards, card, cards import and cards export run as a user would, on the catalogue
// file and on a server's catalogue (--database).

#include "util/CliRun.h"
#include "util/PostgresTestServer.h"
#include "util/TemplateWorkspace.h"

#include "tables/TableFile.h"

#include <QTest>

#include <memory>

using namespace vormid;

namespace {

using Run = test::CliRun;

// The quoted address holds a bare line feed while rows end in CRLF, so a reader that splits on
// line breaks alone would miscount the rows. The second card has an empty ИНН, which must come
// through as no value, not as an error.
const QByteArray kTable = QStringLiteral("Название;ИНН;Адрес\r\n"
                                         "ООО Лес;7707083893;\"Москва,\nдом 1\"\r\n"
                                         "АО Бор;;Тверь\r\n")
                              .toUtf8();

} // namespace

// Every test runs once on the catalogue file and once on a server's catalogue, with the same
// expected output. init() prepares an empty place for each run, and the steps of one test build on
// what its earlier commands stored.
class tst_CardCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void importListShowExport();
    void importRefusedStoresNothing();
    void importUpdatesOnlyWhenAsked();
    void wrongWords_data();
    void wrongWords();

private:
    // The global options go in front of the caller's words, because after a command's name they
    // are refused as unknown.
    Run run(const QStringList& args) const
    {
        QStringList words{QStringLiteral("--workdir"), m_workspace->path()};
        // A null m_schema means the "file" row: --database is then left out.
        if (m_schema)
            words << QStringLiteral("--database") << m_schema->connection();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The data directory is moved into the workspace, so that a run does not depend on the
        // data of the user who runs the tests.
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_workspace->filePath(QStringLiteral("data")));
        return test::runCli(QString::fromUtf8(VORMID_CLI_PATH), words + args, m_workspace->path(), env);
    }
    // The options stand before the file name, since the first argument ends them. Each call writes
    // in.csv anew, so a test can import several tables in turn.
    Run importTable(const QByteArray& table, const QStringList& options = {}) const
    {
        m_workspace->writeFile(QStringLiteral("in.csv"), table);
        return run(QStringList{QStringLiteral("cards"), QStringLiteral("import")} + options + QStringList{QStringLiteral("in.csv")});
    }
    QString listed() const { return run({QStringLiteral("cards")}).outText(); }

    std::unique_ptr<test::TemplateWorkspace> m_workspace;
    std::unique_ptr<test::PostgresSchema> m_schema;
};

// Global data: Qt Test repeats each test function for both rows, and combines them with a
// function's own rows. The four rows of wrongWords() therefore make eight runs.
void tst_CardCommands::initTestCase_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

// Runs before every row, not just every function. If the schema reports an error, the check fails
// here and Qt Test skips the test function, so the cause is shown instead of a failed command.
void tst_CardCommands::init()
{
    QFETCH_GLOBAL(bool, server);
    m_workspace = std::make_unique<test::TemplateWorkspace>();
    if (server) {
        m_schema = std::make_unique<test::PostgresSchema>();
        QVERIFY2(m_schema->error().isEmpty(), qPrintable(m_schema->error()));
    }
}

// m_schema has to be null again before the next row: init() does not clear it, and a "file" run
// would otherwise pass the old connection to run().
void tst_CardCommands::cleanup()
{
    m_schema.reset();
    m_workspace.reset();
}

void tst_CardCommands::importListShowExport()
{
    QCOMPARE(listed(), QString()); // no cards yet
    const Run imported = importTable(kTable);
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(imported.outText(), QStringLiteral("Добавлено карточек: 2, обновлено: 0\n"));

    // The order is by title, not that of the table, where ООО Лес comes first. The table names no
    // kind, and the cards become counterparty.
    QCOMPARE(listed(), QStringLiteral("АО Бор\tcounterparty\nООО Лес\tcounterparty\n"));
    QCOMPARE(run({QStringLiteral("cards"), QStringLiteral("--kind"), QStringLiteral("own")}).outText(), QString());
    // The word is found in the address, not in the title, and in other letter case: the table has
    // «Москва».
    QCOMPARE(run({QStringLiteral("cards"), QStringLiteral("--search"), QStringLiteral("москва")}).outText(),
             QStringLiteral("ООО Лес\tcounterparty\n"));
    // The title is matched without regard to case, while the output below shows it as stored.
    const Run shown = run({QStringLiteral("card"), QStringLiteral("ооо лес")});
    QCOMPARE(shown.exitCode, 0);
    // The line break in the address is printed as a backslash and an n, so each value stays on one
    // line.
    QCOMPARE(shown.outText(), QStringLiteral("Название\tООО Лес\nВид\tcounterparty\nСтрока\tИНН\t7707083893\n"
                                             "Строка\tАдрес\tМосква,\\nдом 1\n"));
    const Run missing = run({QStringLiteral("card"), QStringLiteral("ООО Нет")});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("Карточка «ООО Нет» не найдена")), qPrintable(missing.err));

    // Exported as the tables of the batch are written, and read back by import.
    const Run exported = run({QStringLiteral("cards"), QStringLiteral("export"), QStringLiteral("out.csv")});
    QCOMPARE(exported.exitCode, 0);
    // The columns after the title come out as Адрес, ИНН, though the import had them the other way
    // round. The cell with a line break is quoted, and the missing ИНН leaves an empty last cell.
    QCOMPARE(m_workspace->readFile(QStringLiteral("out.csv")),
             QStringLiteral("\uFEFFНазвание;Адрес;ИНН\r\nАО Бор;Тверь;\r\nООО Лес;\"Москва,\nдом 1\";7707083893\r\n").toUtf8());
    QCOMPARE(run({QStringLiteral("cards"), QStringLiteral("export"), QStringLiteral("out.csv")}).exitCode, 1); // kept
    QCOMPARE(run({QStringLiteral("cards"), QStringLiteral("export"), QStringLiteral("out.xlsx")}).exitCode, 0);
    const tables::Table workbook = tables::readTableFile(m_workspace->filePath(QStringLiteral("out.xlsx")));
    // The header and two cards; row 2 below is thus the second card, ООО Лес.
    QCOMPARE(workbook.rows.size(), 3);
    QCOMPARE(workbook.rows.at(2).cells, (QStringList{"ООО Лес", "Москва,\nдом 1", "7707083893"}));
    // Both cards exist already, so --update is needed, and 0 added with 2 updated shows that the
    // titles were matched. The comparison with the first output then shows that the trip through
    // the workbook lost nothing.
    const Run back = run({QStringLiteral("cards"), QStringLiteral("import"), QStringLiteral("--update"), QStringLiteral("out.xlsx")});
    QCOMPARE(back.outText(), QStringLiteral("Добавлено карточек: 0, обновлено: 2\n"));
    QCOMPARE(run({QStringLiteral("card"), QStringLiteral("ООО Лес")}).outText(), shown.outText());
}

void tst_CardCommands::importRefusedStoresNothing()
{
    // Rows are counted with the header as 1, so the errors are in rows 2, 3 and 4. In row 2 the
    // last digit should be 3: the weighted sum of the first nine is 267, and 267 mod 11 = 3. Row 4
    // repeats the title of row 2 in other letters, and is reported although row 2 is itself
    // refused.
    const Run refused = importTable(QStringLiteral("Название;ИНН\r\nООО Лес;7707083894\r\n;1\r\nооо лес;\r\n").toUtf8());
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.outText(), QString());
    QCOMPARE(refused.err, QStringLiteral("Строка 2: «ИНН»: «7707083894». Контрольные цифры ИНН не сходятся: проверьте номер\n"
                                         "Строка 3: не указано название (столбец «Название»)\n"
                                         "Строка 4: карточка «ооо лес» уже названа в строке 2\n"
                                         "Ничего не сохранено: исправьте таблицу и запустите команду снова.\n"));
    QCOMPARE(listed(), QString());
}

void tst_CardCommands::importUpdatesOnlyWhenAsked()
{
    QCOMPARE(importTable(kTable).exitCode, 0);
    // One card that exists, in capitals, and one that is new. Without --update the new one must
    // not be stored either, which the list after the refusal checks.
    const QByteArray changed = QStringLiteral("Название;Телефон\r\nАО БОР;123\r\nЗАО Ель;\r\n").toUtf8();
    const Run refused = importTable(changed);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.startsWith(QStringLiteral("Строка 2: карточка «АО Бор» уже есть\n"
                                                   "Чтобы обновить карточки, которые уже есть, добавьте --update.\n")),
             qPrintable(refused.err));
    QCOMPARE(listed(), QStringLiteral("АО Бор\tcounterparty\nООО Лес\tcounterparty\n"));
    const Run updated = importTable(changed, {QStringLiteral("--update")});
    QCOMPARE(updated.exitCode, 0);
    QCOMPARE(updated.outText(), QStringLiteral("Добавлено карточек: 1, обновлено: 1\n"));
    // Адрес stays because the table has no such column, Телефон is added, and the title keeps its
    // stored spelling despite «АО БОР» in the table.
    QCOMPARE(run({QStringLiteral("card"), QStringLiteral("ао бор")}).outText(),
             QStringLiteral("Название\tАО Бор\nВид\tcounterparty\nСтрока\tАдрес\tТверь\nСтрока\tТелефон\t123\n"));
}

// These words are wrong in themselves, so the exit code is 2; a command that was understood but
// could not be carried out gives 1.
void tst_CardCommands::wrongWords_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown kind") << QStringList{"cards", "--kind", "своя"}
                                  << "vormid-cli cards: у параметра --kind нет значения «своя»; возможные значения: own, counterparty";
    QTest::newRow("card without a title") << QStringList{"card"} << "vormid-cli card: не хватает аргументов";
    QTest::newRow("import without a file") << QStringList{"cards", "import"} << "vormid-cli cards import: не хватает аргументов";
    // The file name ends the options, so --update counts as a second argument, and import takes
    // one.
    QTest::newRow("update after the file") << QStringList{"cards", "import", "in.csv", "--update"}
                                           << "vormid-cli cards import: лишний аргумент «--update»";
}

void tst_CardCommands::wrongWords()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run refused = run(args);
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.startsWith(message), qPrintable(refused.err));
}

QTEST_GUILESS_MAIN(tst_CardCommands)
#include "tst_CardCommands.moc"

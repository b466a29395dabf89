// vormid-cli table and batch run as a user would: the empty table of a registered client
// template, then documents from a filled one, refused as a whole while any row is wrong.

#include "util/CliRun.h"
#include "util/DocxPackage.h"
#include "util/PdfText.h"
#include "util/TemplateWorkspace.h"

#include "docx/DocxBuilder.h"
#include "tables/TableFile.h"
#include "templates/DocumentBatch.h"
#include "templates/Messages.h"
#include "templates/PdfConversion.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace vormid;

namespace {

using Run = test::CliRun;

const QByteArray kHeader = QStringLiteral("\uFEFFДокумент;Стороны: Покупатель;Цена: Сумма\r\n").toUtf8();

} // namespace

class tst_BatchCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void emptyTable();
    void refusedTableWritesNothing();
    void producesDocuments();
    void cardColumnFillsItsCategory();
    void killedRunLeavesWholeDocuments_data();
    void killedRunLeavesWholeDocuments();
    void pdfBesideEachDocument();
    void pdfWithoutLibreOfficeWritesNothing();

private:
    // vormid-cli told to work in the workspace, started in it; path replaces PATH when given.
    // crashAt: the step where the build with crash points kills itself; the run's exit code
    // stays -1 when it died.
    Run run(const QStringList& args, const QString& path = QString(), const QString& crashAt = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_workspace->filePath(QStringLiteral("data")));
        if (!path.isEmpty())
            env.insert(QStringLiteral("PATH"), path);
        if (!crashAt.isEmpty())
            env.insert(QStringLiteral("VORMID_TEST_CRASH_AT"), crashAt);
        return test::runCli(QString::fromUtf8(crashAt.isEmpty() ? VORMID_CLI_PATH : VORMID_CLI_CRASHING_PATH),
                            QStringList{QStringLiteral("--workdir"), m_workspace->path()} + args, m_workspace->path(), env);
    }
    QString documents() const { return m_workspace->filePath(QStringLiteral("документы")); }
    QStringList producedFiles() const
    {
        return QDir(documents() + QStringLiteral("/Договор")).entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<test::TemplateWorkspace> m_workspace;
};

// The client template "Договор" (fields "Стороны: Покупатель" and "Цена: Сумма", anchors 1
// and 2) and the standard "Бланк"; both folders chosen.
void tst_BatchCommand::init()
{
    m_workspace = std::make_unique<test::TemplateWorkspace>();
    {
        store::TemplateStore store(m_workspace->databasePath());
        const qint64 contract = store.add_template(QStringLiteral("Договор"), QString());
        store.add_field(store.add_category(contract, QStringLiteral("Стороны")), QStringLiteral("Покупатель"));
        store.add_field(store.add_category(contract, QStringLiteral("Цена")), QStringLiteral("Сумма"));
        store.add_template_of_kind(QStringLiteral("Бланк"), QString(), store::standardKind());
    }
    engine::DocxBuilder().paragraph("<q1> платит <q2>").save(templates::toFsPath(
        templates::templateDocumentPath(m_workspace->templateFolder(), store::clientKind(), QStringLiteral("Договор"))));
    m_workspace->chooseTemplateFolder();
    QVERIFY(QDir().mkpath(documents()));
    templates::writeSettingLine(m_workspace->filePath(templates::documentFolderSettingFile()), documents());
}

void tst_BatchCommand::emptyTable()
{
    const Run printed = run({QStringLiteral("table"), QStringLiteral("Договор")});
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(printed.out, kHeader);

    const Run written = run({QStringLiteral("table"), QStringLiteral("Договор"), QStringLiteral("таблица.xlsx")});
    QCOMPARE(written.exitCode, 0);
    const tables::Table table = tables::readTableFile(m_workspace->filePath(QStringLiteral("таблица.xlsx")));
    QCOMPARE(table.rows.size(), 1);
    QCOMPARE(table.rows.first().cells, (QStringList{QStringLiteral("Документ"), QStringLiteral("Стороны: Покупатель"),
                                                    QStringLiteral("Цена: Сумма")}));

    // An existing file may hold a filled table: never replaced.
    const QByteArray before = m_workspace->readFile(QStringLiteral("таблица.xlsx"));
    const Run again = run({QStringLiteral("table"), QStringLiteral("Договор"), QStringLiteral("таблица.xlsx")});
    QCOMPARE(again.exitCode, 1);
    QCOMPARE(m_workspace->readFile(QStringLiteral("таблица.xlsx")), before);

    const Run standard = run({QStringLiteral("table"), QStringLiteral("Бланк")});
    QCOMPARE(standard.exitCode, 1);
    QVERIFY2(standard.err.contains(QStringLiteral("не клиентский шаблон")), qPrintable(standard.err));
}

void tst_BatchCommand::refusedTableWritesNothing()
{
    m_workspace->writeFile(QStringLiteral("t.csv"), kHeader + QStringLiteral("Первый;Иванов;100\r\n"
                                                                             "первый;Петров;200\r\n"
                                                                             ";Сидоров;\r\n")
                                                              .toUtf8());
    const Run refused = run({QStringLiteral("batch"), QStringLiteral("Договор"), QStringLiteral("t.csv")});
    QCOMPARE(refused.exitCode, 1);
    for (const QString& expected : {QStringLiteral("Строка 3: документ «первый» уже назван в строке 2"),
                                    QStringLiteral("Строка 4: не указано название документа"),
                                    QStringLiteral("Строка 4: не заполнено поле «Цена: Сумма»"),
                                    QStringLiteral("Ничего не создано")})
        QVERIFY2(refused.err.contains(expected), qPrintable(refused.err));
    QCOMPARE(producedFiles(), QStringList{});
}

void tst_BatchCommand::producesDocuments()
{
    m_workspace->writeFile(QStringLiteral("t.csv"),
                           kHeader + QStringLiteral("Первый;Иванов;100\r\nВторой;\"Петров; сын\";0,5\r\n").toUtf8());
    const QStringList batch{QStringLiteral("batch"), QStringLiteral("Договор"), QStringLiteral("t.csv")};
    const Run made = run(batch);
    QCOMPARE(made.exitCode, 0);
    QVERIFY2(made.err.contains(QStringLiteral("1/2 ")) && made.err.contains(QStringLiteral("2/2 ")), qPrintable(made.err));
    QCOMPARE(made.outText().trimmed(),
             QStringLiteral("Создано документов: 2. Папка: ") + documents() + QStringLiteral("/Договор"));
    QCOMPARE(producedFiles(), (QStringList{QStringLiteral("Второй.docx"), QStringLiteral("Первый.docx")}));
    QCOMPARE(test::docxBodyText(documents() + QStringLiteral("/Договор/Второй.docx")).trimmed(),
             QStringLiteral("Петров; сын платит 0,5"));

    // The documents are there now: refused unless they may be replaced.
    const Run refused = run(batch);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("--overwrite")), qPrintable(refused.err));
    const Run replaced = run(QStringList{QStringLiteral("batch"), QStringLiteral("--overwrite")} + batch.mid(1));
    QCOMPARE(replaced.exitCode, 0);
}

void tst_BatchCommand::cardColumnFillsItsCategory()
{
    // The counterparties come in from a table; the batch names them in the column "Стороны".
    m_workspace->writeFile(QStringLiteral("cards.csv"),
                           QStringLiteral("Название;Покупатель\r\nООО Лес;ООО «Лес»\r\nАО Бор;\r\n").toUtf8());
    QCOMPARE(run({QStringLiteral("cards"), QStringLiteral("import"), QStringLiteral("cards.csv")}).exitCode, 0);
    m_workspace->writeFile(QStringLiteral("t.csv"), QStringLiteral("Документ;Стороны;Цена: Сумма\r\n"
                                                                   "Первый;ооо лес;100\r\n"
                                                                   "Второй;ООО Дуб;200\r\n"
                                                                   "Третий;АО Бор;300\r\n")
                                                        .toUtf8());
    const QStringList batch{QStringLiteral("batch"), QStringLiteral("Договор"), QStringLiteral("t.csv")};
    const Run refused = run(batch);
    QCOMPARE(refused.exitCode, 1);
    for (const QString& expected : {QStringLiteral("Строка 3: нет карточки «ООО Дуб» (столбец «Стороны»)"),
                                    QStringLiteral("Строка 4: нет значения для поля «Стороны: Покупатель» — в карточке «АО Бор»")})
        QVERIFY2(refused.err.contains(expected), qPrintable(refused.err));
    QCOMPARE(producedFiles(), QStringList{});

    m_workspace->writeFile(QStringLiteral("t.csv"), QStringLiteral("Документ;Стороны;Цена: Сумма\r\nПервый;ооо лес;100\r\n").toUtf8());
    const Run made = run(batch);
    QCOMPARE(made.exitCode, 0);
    QCOMPARE(test::docxBodyText(documents() + QStringLiteral("/Договор/Первый.docx")).trimmed(),
             QStringLiteral("ООО «Лес» платит 100"));
}

void tst_BatchCommand::killedRunLeavesWholeDocuments_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("committed");
    QTest::newRow("first document read back") << "prepared" << 0;
    QTest::newRow("first document committed") << "committed" << 1;
}

// Killed outright: what is there is whole, what was under way is a hidden temporary file,
// and running again with --overwrite finishes the job and clears those.
void tst_BatchCommand::killedRunLeavesWholeDocuments()
{
    QFETCH(QString, step);
    QFETCH(int, committed);
    QByteArray table = kHeader;
    for (int row = 1; row <= 40; ++row)
        table += QStringLiteral("Документ %1;Покупатель %1;%1\r\n").arg(row).toUtf8();
    m_workspace->writeFile(QStringLiteral("t.csv"), table);
    const QStringList batch{QStringLiteral("batch"), QStringLiteral("--overwrite"), QStringLiteral("Договор"),
                            QStringLiteral("t.csv")};

    QCOMPARE(run(batch, QString(), step).exitCode, -1);
    const QStringList left = producedFiles();
    const QStringList written = left.filter(QRegularExpression(QStringLiteral("^[^.].*\\.docx$")));
    QCOMPARE(written.size(), committed);
    // The document that was read back when it died is left as a hidden temporary file.
    if (step == QLatin1String("prepared"))
        QVERIFY2(written.size() < left.size(), qPrintable(left.join(QLatin1Char(' '))));
    for (const QString& name : written) {
        const QString row = name.section(QLatin1Char(' '), 1).chopped(5);
        QCOMPARE(test::docxBodyText(documents() + QStringLiteral("/Договор/") + name).trimmed(),
                 QStringLiteral("Покупатель %1 платит %1").arg(row));
    }

    const Run finished = run(batch);
    QVERIFY2(finished.exitCode == 0, qPrintable(finished.err));
    QStringList expected;
    for (int row = 1; row <= 40; ++row)
        expected.append(QStringLiteral("Документ %1.docx").arg(row));
    QStringList produced = producedFiles();
    produced.sort();
    expected.sort();
    QCOMPARE(produced, expected);
}

// One LibreOffice run for the whole table, a PDF beside every document.
void tst_BatchCommand::pdfBesideEachDocument()
{
    QVERIFY_THROWS_NO_EXCEPTION(test::requireLibreOffice());
    m_workspace->writeFile(QStringLiteral("t.csv"),
                           kHeader + QStringLiteral("Первый;Иванов;100\r\nВторой;Петров;200\r\n").toUtf8());
    const Run made = run({QStringLiteral("batch"), QStringLiteral("--pdf"), QStringLiteral("Договор"), QStringLiteral("t.csv")});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    QVERIFY2(made.outText().contains(QStringLiteral("PDF созданы: 2")), made.out.constData());
    QCOMPARE(producedFiles(), (QStringList{QStringLiteral("Второй.docx"), QStringLiteral("Второй.pdf"),
                                           QStringLiteral("Первый.docx"), QStringLiteral("Первый.pdf")}));
    QVERIFY(test::pdfText(documents() + QStringLiteral("/Договор/Первый.pdf")).contains(QStringLiteral("Иванов платит 100")));
    QVERIFY(test::pdfText(documents() + QStringLiteral("/Договор/Второй.pdf")).contains(QStringLiteral("Петров платит 200")));
}

// LibreOffice is looked for before the first document: none is written without it.
void tst_BatchCommand::pdfWithoutLibreOfficeWritesNothing()
{
    m_workspace->writeFile(QStringLiteral("t.csv"), kHeader + QStringLiteral("Первый;Иванов;100\r\n").toUtf8());
    const Run refused = run({QStringLiteral("batch"), QStringLiteral("--pdf"), QStringLiteral("Договор"), QStringLiteral("t.csv")},
                            m_workspace->filePath(QStringLiteral("data")));
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(templates::noLibreOfficeMessage()), qPrintable(refused.err));
    QCOMPARE(producedFiles(), QStringList{});
}

QTEST_GUILESS_MAIN(tst_BatchCommand)
#include "tst_BatchCommand.moc"

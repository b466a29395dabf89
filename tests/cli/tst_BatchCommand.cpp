// vormid-cli table, batch and journal run as a user would: the empty table of a registered
// client template, then documents from a filled one, refused as a whole while any row is
// wrong, numbered and recorded in the register, which journal writes as a table.

#include "util/CliRun.h"
#include "util/DocxPackage.h"
#include "util/PdfText.h"
#include "util/TemplateWorkspace.h"

#include "docx/DocxBuilder.h"
#include "tables/TableFile.h"
#include "store/JournalStore.h"
#include "templates/DocumentBatch.h"
#include "templates/DocumentJournal.h"
#include "templates/Messages.h"
#include "templates/PdfConversion.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace vormid;

namespace {

using Run = test::CliRun;

// The byte order mark, the column for the document's name, then one "category: field" column for
// each field, in UTF-8 with CRLF. It serves both as the expected output of table and as the first
// line of the filled tables.
const QByteArray kHeader = QStringLiteral("\uFEFFДокумент;Стороны: Покупатель;Цена: Сумма\r\n").toUtf8();

} // namespace

// The program runs as a separate process, so a test and a run share nothing but files: the
// workspace's database, settings, tables and documents.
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
    void batchNumbersAndRecords();
    void journalAsATable();
    void pdfBesideEachDocument();
    void pdfWithoutLibreOfficeWritesNothing();

private:
    // vormid-cli told to work in the workspace, started in it; path replaces PATH when given.
    // crashAt: the step where the build with crash points kills itself; the run's exit code
    // stays -1 when it died.
    Run run(const QStringList& args, const QString& path = QString(), const QString& crashAt = QString()) const
    {
        // The caller's environment is kept apart from the variables set here. XDG_DATA_HOME points
        // into the workspace, so a run keeps its user data there and not in the home of whoever
        // runs the tests.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_workspace->filePath(QStringLiteral("data")));
        if (!path.isEmpty())
            env.insert(QStringLiteral("PATH"), path);
        if (!crashAt.isEmpty())
            env.insert(QStringLiteral("VORMID_TEST_CRASH_AT"), crashAt);
        // A crash step needs both the variable and the executable built with crash points; without
        // a step the ordinary executable is run.
        return test::runCli(QString::fromUtf8(crashAt.isEmpty() ? VORMID_CLI_PATH : VORMID_CLI_CRASHING_PATH),
                            QStringList{QStringLiteral("--workdir"), m_workspace->path()} + args, m_workspace->path(), env);
    }
    QString documents() const { return m_workspace->filePath(QStringLiteral("документы")); }
    QStringList producedFiles() const
    {
        // Hidden files are included so that temporary files left by a killed run show up. A folder
        // that does not exist gives an empty list, so "nothing written" holds whether or not the
        // folder was made. Only the documents of "Договор" are listed.
        return QDir(documents() + QStringLiteral("/Договор")).entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<test::TemplateWorkspace> m_workspace;
};

// The client template "Договор" (fields "Стороны: Покупатель" and "Цена: Сумма", anchors 1
// and 2) and the standard "Бланк"; both folders chosen.
void tst_BatchCommand::init()
{
    // QtTest calls init() before each test function and each data row, so every one starts with a
    // new workspace and no documents, numbers or cards from the one before.
    m_workspace = std::make_unique<test::TemplateWorkspace>();
    {
        // The block ends the store's life before any run of the program opens the same database.
        store::TemplateStore store(m_workspace->databasePath());
        const qint64 contract = store.add_template(QStringLiteral("Договор"), QString());
        // The order of these calls decides the anchors: the buyer becomes <q1> and the sum <q2> in
        // the document saved below. Swapping them would swap the values in every produced text.
        store.add_field(store.add_category(contract, QStringLiteral("Стороны")), QStringLiteral("Покупатель"));
        store.add_field(store.add_category(contract, QStringLiteral("Цена")), QStringLiteral("Сумма"));
        store.add_template_of_kind(QStringLiteral("Бланк"), QString(), store::standardKind());
    }
    engine::DocxBuilder().paragraph("<q1> платит <q2>").save(templates::toFsPath(
        templates::templateDocumentPath(m_workspace->templateFolder(), store::clientKind(), QStringLiteral("Договор"))));
    m_workspace->chooseTemplateFolder();
    QVERIFY(QDir().mkpath(documents()));
    // The program finds the folder for its documents through this setting file in the working
    // directory.
    templates::writeSettingLine(m_workspace->filePath(templates::documentFolderSettingFile()), documents());
}

void tst_BatchCommand::emptyTable()
{
    // With no file named, the table goes to standard output as CSV. The raw bytes are compared, so
    // the byte order mark and the line end count as well.
    const Run printed = run({QStringLiteral("table"), QStringLiteral("Договор")});
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(printed.out, kHeader);

    const Run written = run({QStringLiteral("table"), QStringLiteral("Договор"), QStringLiteral("таблица.xlsx")});
    QCOMPARE(written.exitCode, 0);
    const tables::Table table = tables::readTableFile(m_workspace->filePath(QStringLiteral("таблица.xlsx")));
    // One row, the headings: an empty table has no sample row that batch could take for a
    // document.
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
    // Row numbers in the messages count the header as row 1. "первый" in row 3 repeats "Первый" of
    // row 2, because letter case is ignored, and row 4 lacks both its name and its sum.
    m_workspace->writeFile(QStringLiteral("t.csv"), kHeader + QStringLiteral("Первый;Иванов;100\r\n"
                                                                             "первый;Петров;200\r\n"
                                                                             ";Сидоров;\r\n")
                                                              .toUtf8());
    const Run refused = run({QStringLiteral("batch"), QStringLiteral("Договор"), QStringLiteral("t.csv")});
    QCOMPARE(refused.exitCode, 1);
    // Every fault is expected from a single run, the two of row 4 included, so the user can
    // correct the table in one go.
    for (const QString& expected : {QStringLiteral("Строка 3: документ «первый» уже назван в строке 2"),
                                    QStringLiteral("Строка 4: не указано название документа"),
                                    QStringLiteral("Строка 4: не заполнено поле «Цена: Сумма»"),
                                    QStringLiteral("Ничего не создано")})
        QVERIFY2(refused.err.contains(expected), qPrintable(refused.err));
    // Row 2 has nothing wrong with it, yet its document is not written either: one wrong row holds
    // back the whole table.
    QCOMPARE(producedFiles(), QStringList{});
}

void tst_BatchCommand::producesDocuments()
{
    // A quoted cell may contain the separator: "Петров; сын" is one value. The comma in 0,5
    // separates nothing and reaches the document as typed.
    m_workspace->writeFile(QStringLiteral("t.csv"),
                           kHeader + QStringLiteral("Первый;Иванов;100\r\nВторой;\"Петров; сын\";0,5\r\n").toUtf8());
    const QStringList batch{QStringLiteral("batch"), QStringLiteral("Договор"), QStringLiteral("t.csv")};
    const Run made = run(batch);
    QCOMPARE(made.exitCode, 0);
    // The progress goes to the error stream, which leaves standard output with the result line
    // alone, compared as a whole below.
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
    // mid(1) drops the command word so that the option can stand right after it: batch --overwrite
    // Договор t.csv.
    const Run replaced = run(QStringList{QStringLiteral("batch"), QStringLiteral("--overwrite")} + batch.mid(1));
    QCOMPARE(replaced.exitCode, 0);
}

void tst_BatchCommand::cardColumnFillsItsCategory()
{
    // The counterparties come in from a table; the batch names them in the column "Стороны".
    m_workspace->writeFile(QStringLiteral("cards.csv"),
                           QStringLiteral("Название;Покупатель\r\nООО Лес;ООО «Лес»\r\nАО Бор;\r\n").toUtf8());
    QCOMPARE(run({QStringLiteral("cards"), QStringLiteral("import"), QStringLiteral("cards.csv")}).exitCode, 0);
    // The column is headed by the category alone, "Стороны", and its cells name cards. The name is
    // matched without regard to letter case: "ооо лес" finds "ООО Лес".
    m_workspace->writeFile(QStringLiteral("t.csv"), QStringLiteral("Документ;Стороны;Цена: Сумма\r\n"
                                                                   "Первый;ооо лес;100\r\n"
                                                                   "Второй;ООО Дуб;200\r\n"
                                                                   "Третий;АО Бор;300\r\n")
                                                        .toUtf8());
    const QStringList batch{QStringLiteral("batch"), QStringLiteral("Договор"), QStringLiteral("t.csv")};
    const Run refused = run(batch);
    QCOMPARE(refused.exitCode, 1);
    // Two different faults: row 3 names a card that does not exist, while the card of row 4 exists
    // but has no value for the field. Row 2 is correct and is still not produced.
    for (const QString& expected : {QStringLiteral("Строка 3: нет карточки «ООО Дуб» (столбец «Стороны»)"),
                                    QStringLiteral("Строка 4: нет значения для поля «Стороны: Покупатель» — в карточке «АО Бор»")})
        QVERIFY2(refused.err.contains(expected), qPrintable(refused.err));
    QCOMPARE(producedFiles(), QStringList{});

    m_workspace->writeFile(QStringLiteral("t.csv"), QStringLiteral("Документ;Стороны;Цена: Сумма\r\nПервый;ооо лес;100\r\n").toUtf8());
    const Run made = run(batch);
    QCOMPARE(made.exitCode, 0);
    // The document gets the value kept in the card, «Лес» in its quotation marks, and neither the
    // card's name nor the spelling typed in the table.
    QCOMPARE(test::docxBodyText(documents() + QStringLiteral("/Договор/Первый.docx")).trimmed(),
             QStringLiteral("ООО «Лес» платит 100"));
}

void tst_BatchCommand::killedRunLeavesWholeDocuments_data()
{
    // The step is the crash point at which the run dies; committed is the number of finished
    // documents that must then be in the folder.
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
    // Forty rows leave plenty of work undone when the run dies at its first document. Row 7 gives
    // "Документ 7", "Покупатель 7" and 7, so the right text of any document can be worked out from
    // its file name.
    for (int row = 1; row <= 40; ++row)
        table += QStringLiteral("Документ %1;Покупатель %1;%1\r\n").arg(row).toUtf8();
    m_workspace->writeFile(QStringLiteral("t.csv"), table);
    const QStringList batch{QStringLiteral("batch"), QStringLiteral("--overwrite"), QStringLiteral("Договор"),
                            QStringLiteral("t.csv")};

    QCOMPARE(run(batch, QString(), step).exitCode, -1);
    const QStringList left = producedFiles();
    // Finished documents only: the name must not begin with a dot, which leaves out the hidden
    // temporary files.
    const QStringList written = left.filter(QRegularExpression(QStringLiteral("^[^.].*\\.docx$")));
    QCOMPARE(written.size(), committed);
    // The document that was read back when it died is left as a hidden temporary file.
    if (step == QLatin1String("prepared"))
        QVERIFY2(written.size() < left.size(), qPrintable(left.join(QLatin1Char(' '))));
    for (const QString& name : written) {
        // Gets the row number back from the name: "Документ 7.docx" gives "7.docx" after the first
        // space, and dropping the five characters of ".docx" leaves "7". No assumption is made
        // about which row was written first.
        const QString row = name.section(QLatin1Char(' '), 1).chopped(5);
        QCOMPARE(test::docxBodyText(documents() + QStringLiteral("/Договор/") + name).trimmed(),
                 QStringLiteral("Покупатель %1 платит %1").arg(row));
    }

    // The same command again, which already has --overwrite, so a document finished by the killed
    // run does not cause a refusal.
    const Run finished = run(batch);
    QVERIFY2(finished.exitCode == 0, qPrintable(finished.err));
    QStringList expected;
    for (int row = 1; row <= 40; ++row)
        expected.append(QStringLiteral("Документ %1.docx").arg(row));
    QStringList produced = producedFiles();
    // Both lists are sorted as plain text, where "Документ 10" comes before "Документ 2". As
    // producedFiles() includes hidden files, equality also proves that the temporary ones are
    // gone.
    produced.sort();
    expected.sort();
    QCOMPARE(produced, expected);
}

// One LibreOffice run for the whole table, a PDF beside every document.
// "Счёт": "Номер счёта" (a Номер field) and "Сумма".
void addInvoice(const test::TemplateWorkspace& workspace)
{
    // Called by the tests that need a numbered template, after init(). The store is local, so it
    // is closed again before the program runs.
    store::TemplateStore store(workspace.databasePath());
    const qint64 invoice = store.add_template(QStringLiteral("Счёт"), QString());
    // The anchors start from 1 in each template: the number is <q1> and the sum <q2> here,
    // although the fields of "Договор" were added earlier.
    store.add_field_of_type(store.add_category(invoice, QStringLiteral("Счёт")), QStringLiteral("Номер счёта"),
                            QStringLiteral("Номер"));
    store.add_field(store.add_category(invoice, QStringLiteral("Цена")), QStringLiteral("Сумма"));
    engine::DocxBuilder().paragraph("Счёт № <q1> на <q2>").save(templates::toFsPath(
        templates::templateDocumentPath(workspace.templateFolder(), store::clientKind(), QStringLiteral("Счёт"))));
}

void tst_BatchCommand::batchNumbersAndRecords()
{
    addInvoice(*m_workspace);
    const QByteArray header = QStringLiteral("\uFEFFДокумент;Счёт: Номер счёта;Цена: Сумма\r\n").toUtf8();
    // Numbers given in the table are checked as typed ones.
    m_workspace->writeFile(QStringLiteral("t.csv"), header + QStringLiteral("А;;1\r\nБ;7;2\r\nВ;семь;3\r\nГ;7;4\r\n").toUtf8());
    const QStringList batch{QStringLiteral("batch"), QStringLiteral("Счёт"), QStringLiteral("t.csv")};
    const Run refused = run(batch);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("Строка 4: «семь» в столбце «Счёт: Номер счёта»: Номер — целое число")),
             qPrintable(refused.err));
    QCOMPARE(refused.err.count(QStringLiteral("целое число")), 1); // said once, not again as the field's kind
    QVERIFY2(refused.err.contains(QStringLiteral("Строка 5: номер 7 уже дан в строке 3")), qPrintable(refused.err));

    // Empty numbers: consecutive, in row order, after those the table gives.
    m_workspace->writeFile(QStringLiteral("t.csv"), header + QStringLiteral("А;;1\r\nБ;7;2\r\nВ;;3\r\n").toUtf8());
    const Run made = run(batch);
    QCOMPARE(made.exitCode, 0);
    const QString folder = documents() + QStringLiteral("/Счёт/");
    // The numbers given in the table are taken into account first: "Б" has 7, so "А" gets 8
    // although it stands above it, and "В" gets 9.
    QCOMPARE(test::docxBodyText(folder + QStringLiteral("А.docx")).trimmed(), QStringLiteral("Счёт № 8 на 1"));
    QCOMPARE(test::docxBodyText(folder + QStringLiteral("В.docx")).trimmed(), QStringLiteral("Счёт № 9 на 3"));
    // A number another document holds: refused before anything is written.
    m_workspace->writeFile(QStringLiteral("u.csv"), header + QStringLiteral("Д;;1\r\nЕ;8;2\r\n").toUtf8());
    const Run held = run({QStringLiteral("batch"), QStringLiteral("Счёт"), QStringLiteral("u.csv")});
    QCOMPARE(held.exitCode, 1);
    QVERIFY2(held.err.contains(QStringLiteral("Строка 3: Номер 8 уже у документа «А» от ")), qPrintable(held.err));
    QVERIFY(!QFile::exists(folder + QStringLiteral("Д.docx")));

    store::TemplateStore store(m_workspace->databasePath());
    QStringList recorded;
    for (const store::JournalEntry& entry : store.journal().list({}, 10))
        recorded << QStringLiteral("%1 %2").arg(entry.documentName).arg(entry.number.value_or(0));
    // The latest entry comes first, so this is the row order А, Б, В reversed. The two refused
    // runs left no entries.
    QCOMPARE(recorded, (QStringList{"В 9", "Б 7", "А 8"}));
}

void tst_BatchCommand::journalAsATable()
{
    addInvoice(*m_workspace);
    // An empty register: the headings alone.
    const Run empty = run({QStringLiteral("journal")});
    QCOMPARE(empty.exitCode, 0);
    QCOMPARE(empty.out, QStringLiteral("\uFEFFДата;Номер;Шаблон;Документ;Пользователь\r\n").toUtf8());

    // One document without a number and then one with: the invoice's number is left empty and,
    // being the first in this workspace, becomes 1.
    m_workspace->writeFile(QStringLiteral("t.csv"), kHeader + QStringLiteral("Первый;ООО «Ромашка»;100\r\n").toUtf8());
    QCOMPARE(run({QStringLiteral("batch"), QStringLiteral("Договор"), QStringLiteral("t.csv")}).exitCode, 0);
    m_workspace->writeFile(QStringLiteral("u.csv"), QStringLiteral("\uFEFFДокумент;Счёт: Номер счёта;Цена: Сумма\r\n"
                                                                   "Счёт Ромашке;;5\r\n")
                                                        .toUtf8());
    QCOMPARE(run({QStringLiteral("batch"), QStringLiteral("Счёт"), QStringLiteral("u.csv")}).exitCode, 0);

    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The test runs as the same user on the same machine as the program, so this is the name
    // expected in the user column.
    const QString user = templates::thisWorkstation().user;
    const Run all = run({QStringLiteral("journal")});
    QCOMPARE(all.exitCode, 0);
    QVERIFY(all.out.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = all.outText().split(QStringLiteral("\r\n"));
    // After the five fixed columns come the fields of the recorded documents, without their
    // categories. "Сумма" exists in both templates and gets one column; "Покупатель" belongs to
    // the contract alone.
    QCOMPARE(lines.value(0), QStringLiteral("Дата;Номер;Шаблон;Документ;Пользователь;Номер счёта;Сумма;Покупатель"));
    // The time after the day cannot be foretold, so only the start of the cell is checked, and the
    // comparisons below skip the first column.
    QVERIFY2(lines.value(1).startsWith(today + QLatin1Char(' ')), qPrintable(lines.value(1)));
    // The number appears twice, in the register's own column and as the value of the field. The
    // last cell is empty because an invoice has no buyer; in the contract's row both number cells
    // are empty instead.
    QCOMPARE(lines.value(1).section(QLatin1Char(';'), 1), QStringLiteral("1;Счёт;Счёт Ромашке;%1;1;5;").arg(user));
    QCOMPARE(lines.value(2).section(QLatin1Char(';'), 1), QStringLiteral(";Договор;Первый;%1;;100;ООО «Ромашка»").arg(user));
    QCOMPARE(lines.size(), 4); // and the last line break

    // The same choices as the page's.
    const auto documentsOf = [this](const QStringList& args) {
        // Gives the exit code and the names as one text, such as "0:Первый". The heading line is
        // skipped, and the name is the fourth cell; a plain split will do because no name here
        // contains a semicolon.
        const Run chosen = run(QStringList{QStringLiteral("journal")} + args);
        QStringList names;
        for (const QString& line : chosen.outText().split(QStringLiteral("\r\n")).mid(1, -1))
            if (!line.isEmpty())
                names << line.section(QLatin1Char(';'), 3, 3);
        return QStringLiteral("%1:%2").arg(chosen.exitCode).arg(names.join(QLatin1Char(',')));
    };
    // The invoice matches by its document name, "Первый" only by the value of its buyer field, so
    // the search looks into the fields too and ignores letter case.
    QCOMPARE(documentsOf({QStringLiteral("--search"), QStringLiteral("ромашк")}), QStringLiteral("0:Счёт Ромашке,Первый"));
    QCOMPARE(documentsOf({QStringLiteral("--template"), QStringLiteral("договор")}), QStringLiteral("0:Первый"));
    // Both ends of the period are included: a period of one day finds that day's documents.
    QCOMPARE(documentsOf({QStringLiteral("--from"), today, QStringLiteral("--to"), today}),
             QStringLiteral("0:Счёт Ромашке,Первый"));
    // Dates are accepted in the ISO form as well. A choice that finds nothing is still a success,
    // with exit code 0 and the headings alone.
    QCOMPARE(documentsOf({QStringLiteral("--to"), QDate::currentDate().addDays(-1).toString(Qt::ISODate)}),
             QStringLiteral("0:"));
    // A template removed keeps its rows, found by its name.
    {
        store::TemplateStore store(m_workspace->databasePath());
        store.remove_template(store.template_keys(QStringLiteral("Договор")).value(0));
    }
    QCOMPARE(documentsOf({QStringLiteral("--template"), QStringLiteral("Договор")}), QStringLiteral("0:Первый"));
    // A name that neither a template nor a recorded document has is an error with exit code 1,
    // unlike an empty result. Code 2 below stands for a command line that cannot be understood.
    QCOMPARE(documentsOf({QStringLiteral("--template"), QStringLiteral("Нет такого")}), QStringLiteral("1:"));
    // A day that is no date is a wrong word of the command line.
    QCOMPARE(documentsOf({QStringLiteral("--from"), QStringLiteral("31.02.2026")}), QStringLiteral("2:"));

    // Into a file, by its extension; an existing file is never replaced.
    const Run written = run({QStringLiteral("journal"), QStringLiteral("реестр.xlsx")});
    QCOMPARE(written.exitCode, 0);
    const tables::Table table = tables::readTableFile(m_workspace->filePath(QStringLiteral("реестр.xlsx")));
    // The headings and two documents; row 1 is the latest one, as in the printed table.
    QCOMPARE(table.rows.size(), 3);
    QCOMPARE(table.rows.at(1).cells.value(3), QStringLiteral("Счёт Ромашке"));
    const QByteArray before = m_workspace->readFile(QStringLiteral("реестр.xlsx"));
    QCOMPARE(run({QStringLiteral("journal"), QStringLiteral("реестр.xlsx")}).exitCode, 1);
    QCOMPARE(m_workspace->readFile(QStringLiteral("реестр.xlsx")), before);
}

void tst_BatchCommand::pdfBesideEachDocument()
{
    // The real converter is needed here. If it cannot be had, the test fails at this point rather
    // than later with a less telling exit code.
    QVERIFY_THROWS_NO_EXCEPTION(test::requireLibreOffice());
    m_workspace->writeFile(QStringLiteral("t.csv"),
                           kHeader + QStringLiteral("Первый;Иванов;100\r\nВторой;Петров;200\r\n").toUtf8());
    const Run made = run({QStringLiteral("batch"), QStringLiteral("--pdf"), QStringLiteral("Договор"), QStringLiteral("t.csv")});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    QVERIFY2(made.outText().contains(QStringLiteral("PDF созданы: 2")), made.out.constData());
    QCOMPARE(producedFiles(), (QStringList{QStringLiteral("Второй.docx"), QStringLiteral("Второй.pdf"),
                                           QStringLiteral("Первый.docx"), QStringLiteral("Первый.pdf")}));
    // Each PDF is read for its own row's text, so files converted under each other's names would
    // be noticed.
    QVERIFY(test::pdfText(documents() + QStringLiteral("/Договор/Первый.pdf")).contains(QStringLiteral("Иванов платит 100")));
    QVERIFY(test::pdfText(documents() + QStringLiteral("/Договор/Второй.pdf")).contains(QStringLiteral("Петров платит 200")));
}

// LibreOffice is looked for before the first document: none is written without it.
void tst_BatchCommand::pdfWithoutLibreOfficeWritesNothing()
{
    m_workspace->writeFile(QStringLiteral("t.csv"), kHeader + QStringLiteral("Первый;Иванов;100\r\n").toUtf8());
    // PATH is cut down to one folder of the workspace, which has no LibreOffice in it, so the
    // result is the same on machines where it is installed.
    const Run refused = run({QStringLiteral("batch"), QStringLiteral("--pdf"), QStringLiteral("Договор"), QStringLiteral("t.csv")},
                            m_workspace->filePath(QStringLiteral("data")));
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(templates::noLibreOfficeMessage()), qPrintable(refused.err));
    QCOMPARE(producedFiles(), QStringList{});
}

// The tests only start processes and read files, so they run without a GUI application and need no
// display.
QTEST_GUILESS_MAIN(tst_BatchCommand)
#include "tst_BatchCommand.moc"

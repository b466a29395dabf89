// The register of documents on the template layer, on both engines: documents saved and
// recorded together with their numbers, refusals and failures that record nothing, copies of
// standard templates, batch numbering, many workstations at once, values matched back to a
// changed template, and the register as a table.

#include "util/DocxPackage.h"
#include "util/BothEngines.h"
#include "util/ReleasedTogether.h"

#include "docx/DocxBuilder.h"
#include "store/JournalStore.h"
#include "store/TemplateStore.h"
#include "tables/TableFile.h"
#include "templates/DocumentBatch.h"
#include "templates/DocumentJournal.h"
#include "templates/DocumentProduction.h"
#include "templates/PathRules.h"
#include "templates/TemplateFields.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace vormid;
using namespace vormid::templates;
using store::JournalEntry;
using store::JournalField;

namespace {

// The template's name in the catalogue and of its file. Paths, saves and expected rows all go
// through it, so the name must stay the same in each.
const QString kContract = QStringLiteral("Договор");

// Recorded at a moment of the test's choosing, by a workstation of its own.
Recording on(const char* day)
{
    // The hour is fixed at 10:00, so documents of one day share a moment to the second. Where the
    // expected lists hold such ties, the later recorded row comes first.
    return {{QStringLiteral("ivanova"), QStringLiteral("buh-2")},
            QDateTime(QDate::fromString(QString::fromLatin1(day), QStringLiteral("dd.MM.yyyy")), QTime(10, 0))};
}

// Turns rows into short readable strings so that a whole register compares in one line: "Ромашка
// №1 (заменён)" for a replaced row, "С1 №-" for one without a number. The order of the entries is
// kept, so these comparisons check sorting too.
QStringList documentsOf(const QList<JournalEntry>& entries)
{
    // The three arguments go to one arg() call, which fills the places in a single pass, so a
    // percent sign within a document name would not be taken for a place.
    QStringList names;
    for (const JournalEntry& e : entries)
        names << QStringLiteral("%1 №%2%3")
                     .arg(e.documentName, e.number ? QString::number(*e.number) : QStringLiteral("-"),
                          e.replaced ? QStringLiteral(" (заменён)") : QString());
    return names;
}

// Builds a table from lines with cells parted by "|". Empty cells are kept: "А||а|1" gives four
// cells, the second one empty, which is how a row asks for the next free number.
tables::Table tableOf(const QStringList& rows)
{
    tables::Table table;
    // Rows are numbered from 1, as a spreadsheet shows them. With the header as row 1, the first
    // document stands in row 2, and the messages expected below count that way.
    for (qsizetype i = 0; i < rows.size(); ++i)
        table.rows.append({int(i + 1), rows.at(i).split(QLatin1Char('|'))});
    return table;
}

} // namespace

// Tests saving, batches and the register against a catalogue rebuilt by init() before each test
// function and data row. Expected numbers are counted from 1, so they rely on begin() giving an
// empty register. A new test should go through save() or runBatch() with a moment from on(), as
// the order of rows depends on it.
class tst_DocumentJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows declared here are global data in Qt Test: every test function runs once for each of
    // them, and refill() once for each pairing with its own rows.
    void initTestCase_data();
    void init();
    void cleanup();

    void savedDocumentsAreRecordedAndNumbered();
    void typedNumbers();
    void failedSaveRecordsNothing();
    void standardCopyRecordedWithoutValues();
    void batchNumbersRowsInOrder();
    void numberColumnOfATable();
    void batchRefusesHeldNumbersBeforeWriting();
    void unnumberedBatchLeavesOthersWriting();
    void workstationsSavingAtOnce();

    void refill_data();
    void refill();
    void registerAsATable();
    void tableRowsRecordedALineEach();

private:
    // Where the catalogue lies, for code that opens it by itself instead of using m_store:
    // batches, a second store, and other processes.
    store::StoreLocation location() const { return m_engines.location(); }
    QString templateFolder() const { return m_engines.filePath(QStringLiteral("шаблоны")); }
    QString documentFolder() const { return m_engines.filePath(QStringLiteral("документы")); }
    // The path where a contract of this name is expected, worked out by the same function the
    // production code offers, so the tests don't spell out file names.
    QString document(const QString& name) const { return producedDocumentPath(documentFolder(), kContract, name); }
    // Makes and records one contract. The values follow the order of the template's fields:
    // number, customer, sum; the customer is derived from the name, so "Лютик" gives "Лютик
    // клиент". An empty number asks for the next free one. The fields are read from the catalogue
    // anew at each call.
    SavedDocument save(const QString& name, const QString& number, const char* day = "05.03.2026")
    {
        return produceRecordedDocument(*m_store, templateFolder(), documentFolder(), templateFields(*m_store, kContract),
                                       name, {number, name + QStringLiteral(" клиент"), QStringLiteral("150000")}, on(day));
    }
    // An empty filter with a limit far above what a test records, so the whole register comes
    // back, newest first.
    QList<JournalEntry> rows() { return m_store->journal().list({}, 1000); }

    // Declared before m_store, so it is destroyed after it, even when cleanup() has not reset the
    // store.
    test::BothEngines m_engines;
    std::unique_ptr<store::TemplateStore> m_store;
};

void tst_DocumentJournal::initTestCase_data()
{
    test::BothEngines::engineRows();
}

// The client template "Договор": "Номер договора" (a Номер field) fills <q1>, "Заказчик"
// <q2>, "Сумма" <q3>; and the standard template "Бланк".
void tst_DocumentJournal::init()
{
    // Has to come first: the folders and the catalogue's location used below are both asked of
    // m_engines.
    m_engines.begin();
    QDir().mkpath(standardPackage(templateFolder()));
    engine::DocxBuilder contract;
    // The number's place stands in the header and again in the body, so the tests can see that it
    // reaches both parts of the document.
    contract.header("Договор № <q1>");
    contract.paragraph("<q2> платит <q3> руб. по договору <q1>");
    contract.save(toFsPath(templateDocumentPath(templateFolder(), store::clientKind(), kContract)));
    engine::DocxBuilder().paragraph("Бланк").save(
        toFsPath(templateDocumentPath(templateFolder(), store::standardKind(), QStringLiteral("Бланк"))));

    // The fields are added in the order in which <q1>, <q2> and <q3> count them, and save() passes
    // its values in that order as well. Adding a field in front of these would shift all three and
    // move numberField() from 0.
    m_store = std::make_unique<store::TemplateStore>(location());
    const qint64 key = m_store->add_template(kContract, QString());
    m_store->add_field_of_type(m_store->add_category(key, QStringLiteral("Договор")), QStringLiteral("Номер договора"),
                               QStringLiteral("Номер"));
    m_store->add_field(m_store->add_category(key, QStringLiteral("Стороны")), QStringLiteral("Заказчик"));
    m_store->add_field(m_store->add_category(key, QStringLiteral("Цена")), QStringLiteral("Сумма"));
    m_store->add_template_of_kind(QStringLiteral("Бланк"), QString(), store::standardKind());
}

void tst_DocumentJournal::cleanup()
{
    // The store lets go of the catalogue before the engine that holds it is ended.
    m_store.reset();
    m_engines.end();
}

void tst_DocumentJournal::savedDocumentsAreRecordedAndNumbered()
{
    const TemplateFields templ = templateFields(*m_store, kContract);
    // A position counted from 0 among the template's fields, not a key: the Номер field was added
    // first. Templates without a number of the document's own give -1.
    QCOMPARE(templ.numberField(), 0);

    // The number is left empty here, so the 1 expected comes from the register, and save() returns
    // what was given together with the path.
    const SavedDocument first = save(QStringLiteral("Ромашка"), QString());
    QCOMPARE(first.number, std::optional<qint64>(1));
    QCOMPARE(first.path, document(QStringLiteral("Ромашка")));
    QCOMPARE(save(QStringLiteral("Лютик"), QString()).number, std::optional<qint64>(2));
    // Every year starts again at 1.
    QCOMPARE(save(QStringLiteral("Василёк"), QString(), "01.01.2027").number, std::optional<qint64>(1));

    // The number is the document's: in the document and in its row.
    const test::DocxPackage package(first.path);
    QCOMPARE(package.text("word/header1.xml").trimmed(), QStringLiteral("Договор № 1"));
    QCOMPARE(package.text("word/document.xml").trimmed(), QStringLiteral("Ромашка клиент платит 150000 руб. по договору 1"));

    // Taken before the document is made again below, while no row is marked as replaced.
    const QList<JournalEntry> recorded = rows();
    // The document of 2027 is the newest. The other two share a moment, so the one recorded later,
    // "Лютик", stands first and "Ромашка" is last.
    QCOMPARE(documentsOf(recorded), (QStringList{"Василёк №1", "Лютик №2", "Ромашка №1"}));
    const JournalEntry& row = recorded.last();
    QCOMPARE(row.madeAt, on("05.03.2026").at);
    QCOMPARE(row.userName, QStringLiteral("ivanova"));
    QCOMPARE(row.hostName, QStringLiteral("buh-2"));
    QCOMPARE(row.templateKey, templ.key);
    QCOMPARE(row.templateName, kContract);
    QCOMPARE(row.templateKind, store::clientKind());
    // The register keeps the path in the form recordedPath() gives, so the plain path of the saved
    // file has to be passed through it before comparing.
    QCOMPARE(row.documentPath, recordedPath(first.path));
    // The number's field reads "1" although an empty text was passed in: the number is put among
    // the values before they are recorded, so the row agrees with the document.
    QCOMPARE(row.fields, (QList<JournalField>{{"Договор", "Номер договора", "1"},
                                              {"Стороны", "Заказчик", "Ромашка клиент"},
                                              {"Цена", "Сумма", "150000"}}));

    // Made again under its name: a new row, the old one marked; its number went with it.
    QCOMPARE(save(QStringLiteral("Ромашка"), QString()).number, std::optional<qint64>(3));
    // Newest first, by the moment of making.
    QCOMPARE(documentsOf(rows()), (QStringList{"Василёк №1", "Ромашка №3", "Лютик №2", "Ромашка №1 (заменён)"}));
    // The path is unchanged but the file is the new one: replacing overwrites the document, while
    // its earlier row stays in the register with the old number.
    QCOMPARE(test::DocxPackage(first.path).text("word/header1.xml").trimmed(), QStringLiteral("Договор № 3"));

    // The workstation is this one unless told otherwise.
    QVERIFY(!thisWorkstation().user.isEmpty());
    QVERIFY(!thisWorkstation().host.isEmpty());
}

void tst_DocumentJournal::typedNumbers()
{
    // Blanks around the number and leading zeros are dropped: " 015 " is taken as 15, and the
    // document shows "15", not the text as typed.
    QCOMPARE(save(QStringLiteral("Ромашка"), QStringLiteral(" 015 ")).number, std::optional<qint64>(15));
    QCOMPARE(test::DocxPackage(document(QStringLiteral("Ромашка"))).text("word/header1.xml").trimmed(),
             QStringLiteral("Договор № 15"));
    // The next free number is one past the largest of the year, here 15 + 1, although 1 to 14 were
    // not used.
    QCOMPARE(save(QStringLiteral("Лютик"), QString()).number, std::optional<qint64>(16));
    // A typed number may fill a gap: 3 is below the largest, 16, but no document of the year holds
    // it.
    QCOMPARE(save(QStringLiteral("Мак"), QStringLiteral("3")).number, std::optional<qint64>(3));
    // Below the largest, the next free one still counts on from it.
    QCOMPARE(save(QStringLiteral("Клевер"), QString()).number, std::optional<qint64>(17));
    // Another year holds no number of this one.
    QCOMPARE(save(QStringLiteral("Ромашка 2027"), QStringLiteral("15"), "02.01.2027").number, std::optional<qint64>(15));

    // The register before the refusals, to be compared with the one after them: a refused number
    // must leave neither a row nor a mark on an older one.
    const QStringList before = documentsOf(rows());
    // One case for a number held by another document and two for text that is no number from 1 up.
    // In the first, 15 is held in both years; the message names the document of 2026 because
    // save() uses a day of that year.
    const struct
    {
        const char* name;
        const char* number;
        QString message;
    } refused[] = {
        {"Одуванчик", "15", QStringLiteral("Номер 15 уже у документа «Ромашка» от 05.03.2026")},
        {"Одуванчик", "0", QStringLiteral("Поле «Номер договора»: Номер — целое число от 1, например 15")},
        {"Одуванчик", "№5", QStringLiteral("Поле «Номер договора»: Номер — целое число от 1, например 15")},
    };
    for (const auto& r : refused) {
        // The exception is caught by hand because its text matters as well: it is what tells the
        // user which document holds the number or which field is wrong.
        try {
            save(QString::fromUtf8(r.name), QString::fromUtf8(r.number));
            QFAIL("a number refused was taken");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), r.message);
        }
    }
    // Looking at the register alone would miss a document written before its number was refused,
    // so the file is looked for too.
    QVERIFY(!QFile::exists(document(QStringLiteral("Одуванчик"))));
    QCOMPARE(documentsOf(rows()), before);

    // A document made again keeps its own number.
    QCOMPARE(save(QStringLiteral("Ромашка"), QStringLiteral("15")).number, std::optional<qint64>(15));
    // Two rows suffice: the document of 2027 is still the newest, then comes the row just made.
    // The earlier "Ромашка №15" lies further down and no longer stands in the way of the number.
    QCOMPARE(documentsOf(rows()).mid(0, 2), (QStringList{"Ромашка 2027 №15", "Ромашка №15"}));
}

void tst_DocumentJournal::failedSaveRecordsNothing()
{
    // The first save of a new catalogue fails as its document takes its place (a folder
    // stands there): the register's tables go with its row, and the register reads as empty.
    QVERIFY(QDir().mkpath(document(QStringLiteral("Ромашка"))));
    // Here the number is left to the register; the second attempt types one, so both ways of
    // numbering go through the failure.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, save(QStringLiteral("Ромашка"), QString()));
    QCOMPARE(documentsOf(rows()), QStringList{});
    // Twice, the second time with the tables looked at again in its transaction.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, save(QStringLiteral("Ромашка"), QStringLiteral("3")));
    QCOMPARE(documentsOf(rows()), QStringList{});
    // rmdir() removes empty folders only, so this also shows that the failed saves left nothing
    // inside. The folder must be gone before the next save can put its document there.
    QVERIFY(QDir().rmdir(document(QStringLiteral("Ромашка"))));
    // Had the failed save with number 3 left a trace, the next number would be 4; 1 shows that
    // neither attempt counted.
    QCOMPARE(save(QStringLiteral("Ромашка"), QString()).number, std::optional<qint64>(1));
    const QString contractPath = templateDocumentPath(templateFolder(), store::clientKind(), kContract);
    // With its template moved away the document cannot be made. This fails at another point than
    // the folder above, and now with a row already in the register.
    QVERIFY(QFile::rename(contractPath, contractPath + QStringLiteral(".away")));
    for (const QString& number : {QString(), QStringLiteral("7")}) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, save(QStringLiteral("Лютик"), number));
    }
    // Must be put back before the saves below, which expect to succeed.
    QVERIFY(QFile::rename(contractPath + QStringLiteral(".away"), contractPath));
    // A name that is no file name is refused before a number is taken.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, save(QStringLiteral("Лютик/../x"), QString()));
    QCOMPARE(documentsOf(rows()), QStringList{"Ромашка №1"});
    QVERIFY(!QFile::exists(document(QStringLiteral("Лютик"))));
    // The numbers of the failed saves are free again.
    QCOMPARE(save(QStringLiteral("Лютик"), QString()).number, std::optional<qint64>(2));
    QCOMPARE(save(QStringLiteral("Мак"), QStringLiteral("7")).number, std::optional<qint64>(7));
}

void tst_DocumentJournal::standardCopyRecordedWithoutValues()
{
    // A standard template is copied as it stands, so no values and no number are passed, only the
    // folders, the template's name and the recording.
    const QString copy = copyRecordedStandard(*m_store, templateFolder(), documentFolder(), QStringLiteral("Бланк"),
                                              on("05.03.2026"));
    QCOMPARE(copy, standardCopyPath(documentFolder(), QStringLiteral("Бланк")));
    QVERIFY(QFile::exists(copy));
    const QList<JournalEntry> recorded = rows();
    QCOMPARE(recorded.size(), 1);
    QCOMPARE(recorded[0].templateName, QStringLiteral("Бланк"));
    QCOMPARE(recorded[0].templateKind, store::standardKind());
    // The row points to the template by its key in the catalogue, looked up here by name. value(0)
    // gives 0 instead of failing if the name were not found.
    QCOMPARE(recorded[0].templateKey, m_store->template_keys(QStringLiteral("Бланк")).value(0));
    // The document's name differs from the template's: the copy's name has "Время " in front,
    // while templateName keeps the plain one.
    QCOMPARE(recorded[0].documentName, QStringLiteral("Время Бланк"));
    QCOMPARE(recorded[0].documentPath, recordedPath(copy));
    // Both are checked because they are separate in a row: the list of values is empty, and the
    // number is absent, not 0.
    QVERIFY(recorded[0].fields.isEmpty());
    QVERIFY(!recorded[0].number);

    // A copy that fails records nothing.
    QVERIFY(QFile::remove(templateDocumentPath(templateFolder(), store::standardKind(), QStringLiteral("Бланк"))));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, copyRecordedStandard(*m_store, templateFolder(), documentFolder(),
                                                                      QStringLiteral("Бланк"), on("05.03.2026")));
    // Still the one row of the copy that succeeded.
    QCOMPARE(rows().size(), 1);
}

void tst_DocumentJournal::batchNumbersRowsInOrder()
{
    save(QStringLiteral("Ромашка"), QString()); // 1
    const TemplateFields templ = templateFields(*m_store, kContract);
    // Plans a batch of contracts from lines of text. The position of the number field tells
    // planBatch which column to check as numbers; no cards are passed, as the contract has no
    // repeating fields. overwrite admits documents that already exist, which the second plan needs
    // for "Ромашка".
    const auto plan = [&](const QStringList& lines, bool overwrite = false) {
        return planBatch(templateFolder(), documentFolder(), kContract, fieldColumns(templ), tableOf(lines), overwrite, nullptr,
                         templ.numberField());
    };
    // With this header as row 1, the first table's documents are rows 2 to 5. "пять" is in row 4,
    // and " 5 " in row 5 equals the 5 of row 3 once its blanks are dropped. Both problems are
    // reported together; the first does not end the check.
    const QString header = QStringLiteral("Документ|Договор: Номер договора|Стороны: Заказчик|Цена: Сумма");

    // A number given is checked in the table itself.
    QCOMPARE(plan({header, "А||а|1", "Б|5|б|1", "В|пять|в|1", "Г| 5 |г|1"}).problems,
             (QStringList{"Строка 4: «пять» в столбце «Договор: Номер договора»: Номер — целое число от 1, например 15",
                          "Строка 5: номер 5 уже дан в строке 3"}));

    // Empty numbers get consecutive ones in row order, after the next free one and after
    // those the table gives.
    const BatchPlan batch = plan({header, "А||а|1", "Б|5|б|1", "В||в|1", "Ромашка||г|1"}, true);
    QCOMPARE(batch.problems, QStringList{});
    BatchOptions options;
    // The batch is given the catalogue's location, not m_store, along with the template's fields
    // and one moment shared by all its documents.
    options.journal = BatchJournal{location(), templ, on("05.03.2026")};
    // More than one thread, so that numbers handed out in the order of finishing, not in the order
    // of rows, could show up as a failure.
    options.threads = 2;
    const BatchResult result = runBatch(batch, options);
    QCOMPARE(result.failures, QStringList{});
    QCOMPARE(result.written, 4);
    // The register holds 1 and the table gives 5, so the empty cells start at 6: А 6, В 7, Ромашка
    // 8, while Б keeps 5. The moment is the same for all, so the list shows the table's rows
    // backwards; the earlier "Ромашка" is marked as replaced.
    QCOMPARE(documentsOf(rows()), (QStringList{"Ромашка №8", "В №7", "Б №5", "А №6", "Ромашка №1 (заменён)"}));
    QCOMPARE(test::DocxPackage(document(QStringLiteral("В"))).text("word/header1.xml").trimmed(),
             QStringLiteral("Договор № 7"));
    // The newest entry is the table's last row, and position 1 is the customer, so the values
    // recorded belong to the row whose number was just checked.
    QCOMPARE(rows().first().fields.value(1).value, QStringLiteral("г"));
}

// A Номер field among a table's columns numbers the table's rows as they are typed: the
// document gets no number of the register, and its rows keep their values.
void tst_DocumentJournal::numberColumnOfATable()
{
    const QString invoice = QStringLiteral("Счёт");
    // A table row with places for number and price, and below it a paragraph that sums the price
    // over the rows.
    engine::DocxBuilder()
        .bodyXml("<w:tbl><w:tr><w:tc><w:p>" + engine::DocxBuilder::run("<q1> <q2>") + "</w:p></w:tc></w:tr></w:tbl>")
        .paragraph("Итого <q2:итого сумма>")
        .save(toFsPath(templateDocumentPath(templateFolder(), store::clientKind(), invoice)));
    const qint64 goods = m_store->add_category(m_store->add_template(invoice, QString()), QStringLiteral("Товары"));
    m_store->add_field_of_type(goods, QStringLiteral("Номер"), QStringLiteral("Номер"));
    m_store->add_field_of_type(goods, QStringLiteral("Цена"), QStringLiteral("Сумма"));
    // This makes the category's fields columns of a table. Without it the Номер field would be a
    // field of the document, as in the contract, and numberField() would not be -1.
    m_store->mark_repeating(goods);
    const TemplateFields templ = templateFields(*m_store, invoice);
    QCOMPARE(templ.numberField(), -1);

    // The cards let planBatch know about the repeating category. Two lines with the same document
    // name "С1" then become two rows of one document.
    const BatchCards cards = batchCards(*m_store, invoice);
    const BatchPlan batch = planBatch(templateFolder(), documentFolder(), invoice, fieldColumns(templ),
                                      tableOf({"Документ|Товары: Номер|Товары: Цена", "С1|7|10", "С1|8|5"}), false,
                                      &cards, templ.numberField());
    QVERIFY2(batch.problems.isEmpty(), qPrintable(batch.problems.join(u'\n')));
    BatchOptions options;
    options.journal = BatchJournal{location(), templ, on("05.03.2026")};
    const BatchResult result = runBatch(batch, options);
    QCOMPARE(result.failures, QStringList{});
    // Two lines in the table, but one document.
    QCOMPARE(result.written, 1);
    // 7 and 8 appear as typed, and the total is 10 + 5, written as "15,00".
    QCOMPARE(test::docxBodyText(producedDocumentPath(documentFolder(), invoice, QStringLiteral("С1"))),
             QStringLiteral("7 10\n8 5\nИтого 15,00\n"));
    QCOMPARE(documentsOf(rows()), QStringList{"С1 №-"});
}

void tst_DocumentJournal::batchRefusesHeldNumbersBeforeWriting()
{
    // Number 5 is now held by a document outside the table, which the table alone cannot show.
    save(QStringLiteral("Ромашка"), QStringLiteral("5"));
    const TemplateFields templ = templateFields(*m_store, kContract);
    const BatchPlan batch = planBatch(templateFolder(), documentFolder(), kContract, fieldColumns(templ),
                                      tableOf({"Документ|Договор: Номер договора|Стороны: Заказчик|Цена: Сумма",
                                               "А||а|1", "Б|5|б|1"}),
                                      false, nullptr, templ.numberField());
    // The plan has nothing to object to, since 5 occurs once in the table. That the register holds
    // it comes out when the batch runs.
    QCOMPARE(batch.problems, QStringList{});
    BatchOptions options;
    options.journal = BatchJournal{location(), templ, on("05.03.2026")};
    const BatchResult result = runBatch(batch, options);
    // Row 2 is in order and would have been given 6, but the refusal of row 3 stops the whole
    // batch before its first document, so no file and no row of "А" exist.
    QCOMPARE(result.failures, QStringList{"Строка 3: Номер 5 уже у документа «Ромашка» от 05.03.2026"});
    QCOMPARE(result.written, 0);
    QVERIFY(!QFile::exists(document(QStringLiteral("А"))));
    QCOMPARE(documentsOf(rows()), QStringList{"Ромашка №5"});
    // The number the batch would have given is still the next.
    QCOMPARE(save(QStringLiteral("Лютик"), QString()).number, std::optional<qint64>(6));
}

// A batch without numbers records its documents a dozen at a time: another workstation may
// write to the catalogue while it runs.
void tst_DocumentJournal::unnumberedBatchLeavesOthersWriting()
{
    const QString letter = QStringLiteral("Письмо");
    engine::DocxBuilder().paragraph("Уважаемый <q1>").save(
        toFsPath(templateDocumentPath(templateFolder(), store::clientKind(), letter)));
    m_store->add_field(m_store->add_category(m_store->add_template(letter, QString()), QStringLiteral("Кому")),
                       QStringLiteral("Адресат"));
    const TemplateFields templ = templateFields(*m_store, letter);
    QCOMPARE(templ.numberField(), -1);
    const BatchPlan batch = planBatch(templateFolder(), documentFolder(), letter, fieldColumns(templ),
                                      tableOf({"Документ|Кому: Адресат", "А|а", "Б|б", "В|в"}), false, nullptr,
                                      templ.numberField());
    QCOMPARE(batch.problems, QStringList{});
    BatchOptions options;
    options.journal = BatchJournal{location(), templ, on("05.03.2026")};
    // With one thread the documents are made one after another, so the callback for the first
    // comes while the others are still to be done.
    options.threads = 1;
    bool wrote = false;
    // Writes to the catalogue through a second store in the middle of the batch. If the batch held
    // the catalogue for writing across this call, the template could not be added. It acts at the
    // first document only, so the template is added once.
    options.progress = [&](int done, int, const QString&) {
        if (done != 1)
            return;
        store::TemplateStore other(location());
        other.add_template(QStringLiteral("Записка"), QString());
        wrote = true;
    };
    const BatchResult result = runBatch(batch, options);
    QCOMPARE(result.failures, QStringList{});
    QCOMPARE(result.written, 3);
    // Without this flag the test could pass without having tried anything, if the callback were
    // not called with 1.
    QVERIFY(wrote);
    QCOMPARE(m_store->template_keys(QStringLiteral("Записка")).size(), 1);
    QCOMPARE(rows().size(), 3);
}

// Eight workstations save a document of one template at the same moment, round after round:
// each round gives eight distinct numbers, the next eight.
void tst_DocumentJournal::workstationsSavingAtOnce()
{
    // Used for the number of processes, for the rows read back and for the numbers expected, so
    // these change together.
    constexpr int kWorkstations = 8;
    const store::StoreLocation where = location();
    // The catalogue is passed as text, its kind and its location, because the saving program runs
    // as a process of its own and cannot share m_store.
    const QStringList catalogue{where.isServer() ? QStringLiteral("server") : QStringLiteral("file"), where.text()};
    for (int round = 0; round < 3; ++round) {
        QList<QStringList> runs;
        // The names differ by round and workstation, so no document replaces another and the rows
        // add up at the end.
        for (int w = 1; w <= kWorkstations; ++w)
            runs << catalogue + QStringList{templateFolder(), documentFolder(), kContract,
                                            QStringLiteral("Документ %1-%2").arg(round).arg(w)};
        QList<test::Finished> finished;
        test::runReleasedTogether(QStringLiteral(VORMID_SAVE_DOCUMENT), runs, finished);
        QStringList errors;
        QCOMPARE(test::succeeded(finished, errors), kWorkstations);
        QList<qint64> numbers;
        // The newest eight rows are those of this round. Each has a number because the contract
        // has a number field; without one, reading it here would be undefined.
        for (const JournalEntry& row : m_store->journal().list({}, kWorkstations))
            numbers << *row.number;
        // Which workstation gets which number is left to chance, so only the set is compared.
        // Round 1, for example, must give 9 to 16, with no gap and no number twice.
        std::sort(numbers.begin(), numbers.end());
        QList<qint64> expected;
        for (int n = 1; n <= kWorkstations; ++n)
            expected << round * kWorkstations + n;
        QCOMPARE(numbers, expected);
    }
    // The total shows that no save was lost and none recorded twice over the three rounds.
    QCOMPARE(m_store->journal().count(), 3 * kWorkstations);
}

void tst_DocumentJournal::refill_data()
{
    // The values as a document recorded them, then the template's fields as they are now. "values"
    // runs parallel to "fields", with an empty text where nothing fits; "unmatched" names the
    // recorded fields that found no place.
    QTest::addColumn<QList<JournalField>>("recorded");
    QTest::addColumn<QStringList>("fields"); // "Категория: Поле"
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("unmatched");

    const QList<JournalField> contract{{"Стороны", "Заказчик", "ООО «Ромашка»"},
                                       {"Стороны", "Исполнитель", "ИП Петров"},
                                       {"Цена", "Сумма", "150000"}};
    // The recorded fields and the template's agree in name, category and order, so the values come
    // back as they were.
    QTest::newRow("unchanged") << contract << QStringList{"Стороны: Заказчик", "Стороны: Исполнитель", "Цена: Сумма"}
                               << QStringList{"ООО «Ромашка»", "ИП Петров", "150000"} << QStringList{};
    // Case and blanks at the ends don't count in a match, and values follow their fields to new
    // positions: "Цена: сумма" is first now and still gets 150000.
    QTest::newRow("fields moved and renamed in case") << contract
                                                      << QStringList{"Цена: сумма", "Стороны: ЗАКАЗЧИК ", "Стороны: Исполнитель"}
                                                      << QStringList{"150000", "ООО «Ромашка»", "ИП Петров"} << QStringList{};
    // No field "Заказчик" is left under "Стороны", but the name alone points to one value, so the
    // category may differ.
    QTest::newRow("a field in another category") << contract
                                                 << QStringList{"Заказ: Заказчик", "Стороны: Исполнитель", "Цена: Сумма"}
                                                 << QStringList{"ООО «Ромашка»", "ИП Петров", "150000"} << QStringList{};
    QTest::newRow("a new field stays empty, a gone one is named")
        << contract << QStringList{"Стороны: Заказчик", "Сроки: Срок", "Цена: Сумма"}
        << QStringList{"ООО «Ромашка»", "", "150000"} << QStringList{"Стороны: Исполнитель"};
    // Here the name alone cannot decide between two values, so the category does, even with the
    // fields in reverse order.
    const QList<JournalField> twice{{"Кому", "ФИО", "Иванов"}, {"От кого", "ФИО", "Петров"}};
    QTest::newRow("one name in two categories") << twice << QStringList{"От кого: ФИО", "Кому: ФИО"}
                                                << QStringList{"Петров", "Иванов"} << QStringList{};
    // Neither category is known any more, so the values of the same name are given out in the
    // order recorded: Иванов, then Петров.
    QTest::newRow("one name, categories renamed: in order") << twice << QStringList{"Адресат: ФИО", "Автор: ФИО"}
                                                            << QStringList{"Иванов", "Петров"} << QStringList{};
    // A match by category goes before the order: the field gets Петров, not the first recorded
    // Иванов, who is reported as unmatched.
    QTest::newRow("one of two left") << twice << QStringList{"От кого: ФИО"} << QStringList{"Петров"}
                                     << QStringList{"Кому: ФИО"};
    QTest::newRow("nothing recorded") << QList<JournalField>{} << QStringList{"Стороны: Заказчик"} << QStringList{""}
                                      << QStringList{};
}

void tst_DocumentJournal::refill()
{
    QFETCH(QList<JournalField>, recorded);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    QFETCH(QStringList, unmatched);

    QList<TemplateField> now;
    // Parts the text at its first ": " into category and name. The type is left empty, as these
    // matches don't depend on it.
    for (const QString& field : fields)
        now.append({field.section(QStringLiteral(": "), 0, 0), field.section(QStringLiteral(": "), 1), QString()});
    const RefilledValues refilled = refillValues(recorded, now);
    QCOMPARE(refilled.values, values);
    QStringList named;
    for (const JournalField& field : refilled.unmatched)
        named << fieldColumn(field.category, field.name);
    QCOMPARE(named, unmatched);
    // The line for the user exists only if some value found no field; otherwise it is empty, so a
    // caller can tell from the text whether there is anything to show.
    if (!unmatched.isEmpty())
        QVERIFY(unmatchedLine(refilled.unmatched).startsWith(QStringLiteral("В шаблоне нет полей для значений: ")));
    else
        QCOMPARE(unmatchedLine(refilled.unmatched), QString());
}

void tst_DocumentJournal::registerAsATable()
{
    save(QStringLiteral("Ромашка"), QString());
    save(QStringLiteral("Ромашка"), QString()); // replaces the first
    // A template of other fields: one name in two categories, a field named as a column.
    JournalEntry memo;
    // A day later than the contracts, so this row comes first in the table and its fields lead the
    // columns.
    memo.madeAt = QDateTime(QDate(2026, 3, 6), QTime(9, 5));
    memo.userName = QStringLiteral("petrov");
    // A key that belongs to no template added here: the row carries the template's name itself,
    // and the filter below can still pick it out by key.
    memo.templateKey = 99;
    memo.templateName = QStringLiteral("Записка");
    memo.documentName = QStringLiteral("Записка 1");
    memo.documentPath = QStringLiteral("/д/Записка 1.docx");
    // Chosen to try the naming of columns: "ФИО" twice, "Номер" like a column of the register, and
    // "заказчик" differing from the contract's field in case only.
    memo.fields = {{"Кому", "ФИО", "Иванов"}, {"От кого", "ФИО", "Петров"}, {"Содержание", "Номер", "12"},
                   {"Стороны", "заказчик", "ООО «Лютик»"}};
    {
        // The row is recorded within a transaction and committed before the block ends, so the
        // table below is read with no transaction open.
        store::TemplateStore::Transaction recording(*m_store);
        m_store->journal().record(memo);
        recording.commit();
    }

    const QList<QStringList> table = journalTable(m_store->journal(), {});
    // Five fixed columns, then the fields as they first appear from the newest row down. A name
    // gets its category in front when it would be ambiguous: both "ФИО", and "Номер" beside the
    // fixed column. "заказчик" and the contract's "Заказчик" share one column, spelled as in the
    // newer row.
    QCOMPARE(table.value(0), (QStringList{"Дата", "Номер", "Шаблон", "Документ", "Пользователь", "Кому: ФИО",
                                          "От кого: ФИО", "Содержание: Номер", "заказчик", "Номер договора", "Сумма"}));
    QCOMPARE(table.value(1), (QStringList{"06.03.2026 09:05", "", "Записка", "Записка 1", "petrov", "Иванов", "Петров",
                                          "12", "ООО «Лютик»", "", ""}));
    // The customer stands under "заказчик", and columns of fields the contract does not have are
    // left empty, so every row is as wide as the header.
    QCOMPARE(table.value(2), (QStringList{"05.03.2026 10:00", "2", "Договор", "Ромашка", "ivanova", "", "", "",
                                          "Ромашка клиент", "2", "150000"}));
    // The replaced document keeps its own row and number, with the mark added to its name.
    QCOMPARE(table.value(3).mid(1, 4), (QStringList{"1", "Договор", "Ромашка (заменён)", "ivanova"}));
    QCOMPARE(table.size(), 4);
    // The rows shown only: the search and the template as the page gives them.
    QCOMPARE(journalTable(m_store->journal(), {QStringLiteral("лютик"), {}, {}, {}}).size(), 2);
    // Columns come from the rows shown: five fixed ones and the memo's four fields make 9, without
    // the contract's number and sum.
    QCOMPARE(journalTable(m_store->journal(), {{}, {99}, {}, {}}).value(0).size(), 9);

    // Written as vormid-cli table writes a table, and read back.
    const QByteArray csv = tables::tableBytes(table, tables::TableFormat::Csv);
    QVERIFY(csv.startsWith("\xEF\xBB\xBF\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0;")); // BOM, "Дата;"
    QVERIFY(csv.contains("\r\n"));
    // The same table goes through both formats, and the file's ending is all that tells the writer
    // and the reader which one to use.
    for (const char* name : {"реестр.csv", "реестр.xlsx"}) {
        const QString path = m_engines.filePath(QString::fromUtf8(name));
        tables::writeTableFile(path, table);
        const tables::Table read = tables::readTableFile(path);
        QCOMPARE(read.rows.size(), table.size());
        for (qsizetype r = 0; r < table.size(); ++r) {
            QStringList cells = read.rows.at(r).cells;
            // Brought to the written row's width before comparing, so empty cells missing at the
            // end of a row that was read back don't count as a difference.
            cells.resize(table.at(r).size());
            QCOMPARE(cells, table.at(r));
        }
    }
}

// A table's column is kept one row a line, so that filling again gives back its rows; a line
// break within a cell (a spreadsheet's cell may hold one) becomes a blank there.
void tst_DocumentJournal::tableRowsRecordedALineEach()
{
    // Fields 1 and 2 are columns of a table: their places in the plain list are empty, and their
    // values come from the three rows of the group that starts at 1 and spans two fields.
    const DocumentValues values{{"ООО «Ромашка»", "", "", "05.03.2026"},
                                {{1, 2, {{"Бумага\nA4", "10"}, {"Ручки", "100"}, {"Клей\r\nПВА", "1"}}}}};
    // Both columns have three lines, and line n of each belongs to row n. A break kept inside
    // "Бумага\nA4" would give the first column a line more and shift the amounts against it. The
    // pair "\r\n" becomes one blank, not two.
    QCOMPARE(recordedValues(values), (QStringList{"ООО «Ромашка»", "Бумага A4\nРучки\nКлей ПВА", "10\n100\n1", "05.03.2026"}));
}

// Runs without a graphical session, as nothing here needs a window. The moc file follows because a
// class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(tst_DocumentJournal)
#include "tst_DocumentJournal.moc"

// Many documents from a table without a window: every row checked before anything is
// written, the documents filled as the filling window fills them, a run stopped half-way
// leaving whole documents only, and finished by a second run that replaces them.

#include "util/DocxPackage.h"

#include "docx/DocxBuilder.h"
#include "store/CardStore.h"
#include "store/TemplateStore.h"
#include "templates/DocumentBatch.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace vormid;
using namespace vormid::templates;

namespace {

// Each heading is the category, a colon and the field. The position fixes the anchor: the first
// entry fills <q1>, the second <q2>, the third <q3>.
const QStringList kFields{QStringLiteral("Стороны: Покупатель"), QStringLiteral("Стороны: Продавец"),
                          QStringLiteral("Цена: Сумма")};

// A template folder with the client template "Договор" (anchors 1-3 in its body and header)
// and an empty document folder.
class Folders
{
public:
    Folders()
    {
        QDir().mkpath(templateFolder());
        QDir().mkpath(documentFolder());
        // The anchor <q1> stands in the header as well as in the body, so a test can tell whether
        // both parts of the document are filled.
        engine::DocxBuilder contract;
        contract.header("Договор с <q1>");
        contract.paragraph("<q1> покупает у <q2> за <q3> руб.");
        contract.save(toFsPath(templateDocumentPath(templateFolder(), store::clientKind(), QStringLiteral("Договор"))));
    }

    QString templateFolder() const { return m_dir.filePath(QStringLiteral("шаблоны")); }
    QString documentFolder() const { return m_dir.filePath(QStringLiteral("документы")); }
    QString document(const QString& name) const
    {
        return producedDocumentPath(documentFolder(), QStringLiteral("Договор"), name);
    }

    BatchPlan plan(const tables::Table& table, bool overwrite = false) const
    {
        // No cards are passed, so these plans know the headings only: no field kinds, no card
        // columns and no repeating category.
        return planBatch(templateFolder(), documentFolder(), QStringLiteral("Договор"), kFields, table, overwrite);
    }

    // Every file under the document folder, hidden ones included, by name.
    QStringList files() const
    {
        // Hidden files are included so that a half-written temporary file left by a stopped or
        // failed run is noticed. Only the last path section is kept, so the tests compare bare
        // names.
        QStringList found;
        QDirIterator it(documentFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().section(QLatin1Char('/'), -1);
        found.sort();
        return found;
    }

private:
    QTemporaryDir m_dir;
};

// Rows numbered 1, 2, ... from cells split at "|".
tables::Table tableOf(const QStringList& rows)
{
    // The heading line is row 1 and the first data row is row 2, which is how the expected
    // messages count. split keeps empty parts, so "a||" gives three cells, and rows may differ in
    // length.
    tables::Table table;
    for (qsizetype i = 0; i < rows.size(); ++i)
        table.rows.append({int(i + 1), rows.at(i).split(QLatin1Char('|'))});
    return table;
}

// A table of n contracts "Договор 1" ... "Договор n".
tables::Table contracts(int n)
{
    // Contract i stands in table row i + 1. arg replaces every %1 in the text, so i = 3 gives
    // "Договор 3|Покупатель 3|Продавец 3|3 000".
    QStringList rows{QStringLiteral("Документ|Стороны: Покупатель|Стороны: Продавец|Цена: Сумма")};
    for (int i = 1; i <= n; ++i)
        rows.append(QStringLiteral("Договор %1|Покупатель %1|Продавец %1|%1 000").arg(i));
    return tableOf(rows);
}

// The client template "Договор" of kFields in the store.
void addContract(store::TemplateStore& store)
{
    // The order in which fields are added is their numbering, so it has to agree with kFields;
    // headerOfATemplate checks that it does.
    const qint64 contract = store.add_template(QStringLiteral("Договор"), QString());
    const qint64 parties = store.add_category(contract, QStringLiteral("Стороны"));
    store.add_field(parties, QStringLiteral("Покупатель"));
    store.add_field(parties, QStringLiteral("Продавец"));
    store.add_field(store.add_category(contract, QStringLiteral("Цена")), QStringLiteral("Сумма"));
}

QString bodyOf(const QString& path)
{
    // Only the outer white space goes. Line breaks between paragraphs and table cells stay and are
    // part of what the invoice tests compare.
    return test::docxBodyText(path).trimmed();
}

// A catalogue with the client template "Счёт" (the buyer, field 1; the repeating category
// "Товары" of fields 2-4), its document in a template folder, and a document folder.
class Invoices
{
public:
    Invoices()
        : m_store(m_dir.filePath(store::defaultDatabaseName()))
    {
        const qint64 invoice = m_store.add_template(QStringLiteral("Счёт"), QString());
        m_store.add_field(m_store.add_category(invoice, QStringLiteral("Покупатель")), QStringLiteral("Название"));
        const qint64 goods = m_store.add_category(invoice, QStringLiteral("Товары"));
        // The mark makes "Товары" a category with many rows in one document, so its three fields
        // are filled per item while the buyer stays a single value.
        m_store.mark_repeating(goods);
        m_store.add_field(goods, QStringLiteral("Наименование"));
        // The kinds matter later: a quantity has to read as a number and a price as an amount,
        // while the name of the goods is plain text.
        m_store.add_field_of_type(goods, QStringLiteral("Количество"), QStringLiteral("Число"));
        m_store.add_field_of_type(goods, QStringLiteral("Цена"), QStringLiteral("Сумма"));
        QDir().mkpath(templateFolder());
        const auto cell = [](const char* text) {
            return "<w:tc><w:p>" + engine::DocxBuilder::run(text) + "</w:p></w:tc>";
        };
        // The second table row holds the item anchors and is repeated for every item. The third
        // holds totals over the items, and the closing paragraph uses the same items for their
        // count, the sum in words and the tax contained in it.
        engine::DocxBuilder()
            .paragraph("Счёт для <q1>")
            .bodyXml("<w:tbl><w:tr>" + cell("Товар") + cell("Кол-во") + cell("Цена") + "</w:tr><w:tr>" + cell("<q2>")
                     + cell("<q3> (<q3:прописью>)") + cell("<q4>") + "</w:tr><w:tr>" + cell("Итого") + cell("<q3:итого>")
                     + cell("<q4:итого сумма>") + "</w:tr></w:tbl>")
            .paragraph("Наименований <q2:строк прописью>, на сумму <q4:итого сумма прописью>, в том числе НДС 20% "
                       "<q4:НДС 20% сумма>")
            .save(toFsPath(templateDocumentPath(templateFolder(), store::clientKind(), QStringLiteral("Счёт"))));
        // Done last, once the fields, their kinds and the repeating mark are in the store from
        // which the cards are made.
        m_cards = batchCards(m_store, QStringLiteral("Счёт"));
    }

    QString templateFolder() const { return m_dir.filePath(QStringLiteral("шаблоны")); }
    QString documentFolder() const { return m_dir.filePath(QStringLiteral("документы")); }

    // The heading row is put in front here, so the first of dataRows is row 2 in the messages.
    BatchPlan plan(const QStringList& dataRows)
    {
        return planBatch(templateFolder(), documentFolder(), QStringLiteral("Счёт"),
                         fieldColumns(m_store, QStringLiteral("Счёт")),
                         tableOf(QStringList{QStringLiteral("Документ|Покупатель: Название|Товары: Наименование|"
                                                            "Товары: Количество|Товары: Цена")}
                                 + dataRows),
                         false, &m_cards);
    }

private:
    // Declared first and therefore destroyed last: the store that keeps its database file in this
    // folder is gone before the folder is deleted.
    QTemporaryDir m_dir;
    store::TemplateStore m_store;
    BatchCards m_cards;
};

} // namespace

// There is no shared fixture. Each test makes its own folders and store as locals, so the tests do
// not depend on their order.
class tst_DocumentBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void producesOneDocumentPerRow();
    void headerOfATemplate();
    void problems_data();
    void problems();
    void cardColumns_data();
    void cardColumns();
    void valuesAgainstKindsAndForms();
    void stoppedRunLeavesWholeDocumentsAndResumes();
    void failingRowEndsTheRun();
    void rowsOfOneDocumentGiveItsItems();
    void itemProblems_data();
    void itemProblems();
};

void tst_DocumentBatch::producesOneDocumentPerRow()
{
    Folders folders;
    // Headings in any order and letter case, with blanks around; other columns ignored; a
    // value holding a later anchor has it filled too, as in the filling window.
    const tables::Table table = tableOf({
        QStringLiteral(" цена: СУММА |Заметки|документ|Стороны: Продавец|Стороны: покупатель "),
        QStringLiteral("150000|не нужно| Первый |ООО \"Ромашка\"|Иванов <q2>"),
        QStringLiteral("0,5||Второй|ИП Петров|Сидорова"),
    });
    const BatchPlan plan = folders.plan(table);
    QCOMPARE(plan.problems, QStringList{});
    QCOMPARE(plan.rows.size(), 2);
    // The cell was " Первый " with blanks around it; the name is trimmed before it becomes a file
    // name.
    QCOMPARE(plan.rows.at(0).documentName, QStringLiteral("Первый"));

    QList<int> progress;
    BatchOptions options;
    // done counts the documents finished so far and is not a row number, so the expected list is
    // 1, 2 whichever document is ready first.
    options.progress = [&](int done, int total, const QString&) {
        QCOMPARE(total, 2);
        progress.append(done);
    };
    QStringList after;
    options.afterWriting = [&](const QString& path) { after.append(path); };
    const BatchResult result = runBatch(plan, options);
    QCOMPARE(result.written, 2);
    QVERIFY(!result.cancelled);
    QCOMPARE(progress, (QList<int>{1, 2}));
    QCOMPARE(after.size(), 2);
    // The buyer's value is "Иванов <q2>". Filling <q1> brings a second <q2> into the text, and
    // that one is filled with the seller as well, which puts the seller's name in the sentence
    // twice.
    QCOMPARE(bodyOf(folders.document(QStringLiteral("Первый"))),
             QStringLiteral("Иванов ООО \"Ромашка\" покупает у ООО \"Ромашка\" за 150000 руб."));
    QCOMPARE(test::docxHeaderText(folders.document(QStringLiteral("Первый"))).trimmed(),
             QStringLiteral("Договор с Иванов ООО \"Ромашка\""));
    QCOMPARE(bodyOf(folders.document(QStringLiteral("Второй"))), QStringLiteral("Сидорова покупает у ИП Петров за 0,5 руб."));
    QCOMPARE(batchSummary(result), QStringLiteral("Создано документов: 2. Папка: ") + plan.folder);
}

void tst_DocumentBatch::headerOfATemplate()
{
    QTemporaryDir dir;
    store::TemplateStore store(dir.filePath(store::defaultDatabaseName()));
    addContract(store);
    // A standard template is added so that fieldColumns can be asked for one below; it gives no
    // table columns and is refused like an unknown name.
    store.add_template_of_kind(QStringLiteral("Бланк"), QString(), store::standardKind());

    const QStringList columns = fieldColumns(store, QStringLiteral("Договор"));
    QCOMPARE(columns, kFields);
    // The repeated heading differs only in letter case and is dropped, and "Документ" is put in
    // front of the rest.
    QCOMPARE(tableHeader(columns + QStringList{QStringLiteral("цена: сумма")}),
             QStringList{QStringLiteral("Документ")} + kFields);
    // Names registered with blanks around them give the headings a user types.
    const qint64 spaced = store.add_template(QStringLiteral("Счёт"), QString());
    store.add_field(store.add_category(spaced, QStringLiteral(" Стороны  ")), QStringLiteral(" Покупатель "));
    // Blanks around the category and the field are removed before the two are joined, so the
    // result equals the first entry of kFields.
    QCOMPARE(fieldColumns(store, QStringLiteral("Счёт")), kFields.mid(0, 1));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, fieldColumns(store, QStringLiteral("Бланк")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, fieldColumns(store, QStringLiteral("Нет такого")));
}

void tst_DocumentBatch::problems_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("problems");

    const QString header = QStringLiteral("Документ|Стороны: Покупатель|Стороны: Продавец|Цена: Сумма");
    // Faults in the heading row end the check there: row 2 lacks the same two values, but no
    // message repeats that for it.
    QTest::newRow("missing columns") << QStringList{QStringLiteral("Документ|Стороны: Покупатель"), "a|b"} << false
                                     << QStringList{QStringLiteral("Строка 1: нет столбца «Стороны: Продавец»"),
                                                    QStringLiteral("Строка 1: нет столбца «Цена: Сумма»")};
    // "документ " is the same column as "Документ" once blanks and letter case are ignored.
    QTest::newRow("repeated column") << QStringList{header + QStringLiteral("|документ "), "a|b|c|d|e"} << false
                                     << QStringList{QStringLiteral("Строка 1: столбец «Документ» встречается несколько раз")};
    QTest::newRow("header only") << QStringList{header} << false
                                 << QStringList{QStringLiteral("В таблице нет ни одной строки с документом: под "
                                                               "заголовками нужна строка на каждый документ")};
    // Row 5 shows two independent problems in one row: its name repeats row 2 in other letter
    // case, and a blank cell counts as empty. Row 6 ends early, and the cells it lacks count as
    // empty too. "../вне" is refused because a document name must not lead out of the folder.
    QTest::newRow("every row problem at once")
        << QStringList{header,
                       QStringLiteral("Первый|a|b|1"),
                       QStringLiteral(" |a|b|1"),
                       QStringLiteral("../вне|a|b|1"),
                       QStringLiteral("ПЕРВЫЙ|a| |"),
                       QStringLiteral("Короткий|a")}
        << false
        << QStringList{QStringLiteral("Строка 3: не указано название документа (столбец «Документ»)"),
                       QStringLiteral("Строка 4: «../вне»: ") + invalidNameMessage(),
                       QStringLiteral("Строка 5: документ «ПЕРВЫЙ» уже назван в строке 2"),
                       QStringLiteral("Строка 5: не заполнены поля «Стороны: Продавец», «Цена: Сумма»"),
                       QStringLiteral("Строка 6: не заполнены поля «Стороны: Продавец», «Цена: Сумма»")};
    // A value a document cannot hold, as an XLSX cell's "&#0;" or a CSV byte gives it; tabs and
    // line breaks are values' own.
    QTest::newRow("control characters") << QStringList{header, QStringLiteral("Первый|a") + QChar(0) + QStringLiteral("b|b|1"),
                                                       QStringLiteral("Второй|a\tb|б\r\nв|1") + QChar(0x1B)}
                                        << false
                                        << QStringList{QStringLiteral("Строка 2: в поле «Стороны: Покупатель» управляющий "
                                                                      "символ U+0000, которого не может быть в документе"),
                                                       QStringLiteral("Строка 3: в поле «Цена: Сумма» управляющий символ "
                                                                      "U+001B, которого не может быть в документе")};
    // The %1 stands for the full path, which is known only when the test has made its temporary
    // folder.
    QTest::newRow("existing document") << QStringList{header, QStringLiteral("Есть|a|b|1"), QStringLiteral("Нет|a|b|1")}
                                       << false << QStringList{QStringLiteral("Строка 2: документ «%1» уже существует")};
    QTest::newRow("existing document, overwrite")
        << QStringList{header, QStringLiteral("Есть|a|b|1")} << true << QStringList{};
}

void tst_DocumentBatch::problems()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, overwrite);
    QFETCH(QStringList, problems);
    Folders folders;
    QDir().mkpath(producedDocumentFolder(folders.documentFolder(), QStringLiteral("Договор")));
    const QString existing = folders.document(QStringLiteral("Есть"));
    // This document is there for every data row, so each of them also shows that planning leaves
    // an earlier document alone.
    engine::DocxBuilder().paragraph("прежний").save(toFsPath(existing));
    for (QString& problem : problems)
        problem.replace(QLatin1String("%1"), existing);

    const BatchPlan plan = folders.plan(tableOf(rows), overwrite);
    QCOMPARE(plan.problems, problems);
    if (!problems.isEmpty())
        QVERIFY_THROWS_EXCEPTION(std::logic_error, runBatch(plan));
    // Neither planning nor the refused run may add a file. In the overwrite case the old text is
    // still there too, because permission to replace acts only when the plan is run.
    QCOMPARE(folders.files(), QStringList{QStringLiteral("Есть.docx")});
    QCOMPARE(bodyOf(existing), QStringLiteral("прежний"));
}

void tst_DocumentBatch::cardColumns_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("values"); // of the first data row; none when problems
    QTest::addColumn<QStringList>("problems");
    // The cards: "ООО Лес" (Покупатель, Продавец), "Пустая" (Покупатель alone).
    QTest::newRow("the category's fields from the card")
        << QStringList{"Документ|стороны |Цена: Сумма", "Д1| ооо лес |100", "Д2|Пустая|5"}
        << QStringList{"ООО «Лес»", "ИП Бор", "100"}
        << QStringList{"Строка 3: нет значения для поля «Стороны: Продавец» — в карточке «Пустая»"};
    // The card gives "ИП Бор", but the table's own column puts "Свой" in its place. For "Пустая"
    // the same column supplies what the card lacks, so row 3 has no problem either.
    QTest::newRow("a field's own column wins")
        << QStringList{"Документ|Стороны|Стороны: Продавец|Цена: Сумма", "Д1|ООО Лес|Свой|100", "Д2|Пустая|Свой|5"}
        << QStringList{"ООО «Лес»", "Свой", "100"} << QStringList();
    // No field is left for the card to give, so the title "Нет такой" is not looked up and its
    // absence is no problem.
    QTest::newRow("every field its own column: the card column is not read")
        << QStringList{"Документ|Стороны|Стороны: Покупатель|Стороны: Продавец|Цена: Сумма", "Д1|Нет такой|А|Б|1"}
        << QStringList{"А", "Б", "1"} << QStringList();
    // An unknown title, a blank title and an empty ordinary field are three different messages,
    // each with its own row number.
    QTest::newRow("unknown or missing title")
        << QStringList{"Документ|Стороны|Цена: Сумма", "Д1|ООО Нет|1", "Д2| |1", "Д3|ООО Лес|"} << QStringList()
        << QStringList{"Строка 2: нет карточки «ООО Нет» (столбец «Стороны»)",
                       "Строка 3: не указана карточка (столбец «Стороны»)", "Строка 4: не заполнено поле «Цена: Сумма»"};
    // "Цена" is read as a card column and covers "Цена: Сумма" only. Since "Стороны" has no card
    // column, its field without a column of its own is still missing.
    QTest::newRow("a card column for one category only")
        << QStringList{"Документ|Цена|Стороны: Покупатель", "Д1|ООО Лес|1"} << QStringList()
        << QStringList{"Строка 1: нет столбца «Стороны: Продавец»"};
}

void tst_DocumentBatch::cardColumns()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, values);
    QFETCH(QStringList, problems);
    Folders folders;
    QTemporaryDir dir;
    store::TemplateStore store(dir.filePath(store::defaultDatabaseName()));
    addContract(store);
    store::Card forest;
    forest.title = QStringLiteral("ООО Лес");
    // "продавец" in lower case still fills the field "Продавец". "Сумма" belongs to the category
    // "Цена", so a card chosen for "Стороны" must not supply it; the expected amount is the
    // table's 100.
    forest.rows = {{"Покупатель", "ООО «Лес»"}, {"продавец", "ИП Бор"}, {"Сумма", "не отсюда"}};
    store.cards().add_card(forest);
    store::Card empty;
    empty.title = QStringLiteral("Пустая");
    // A label with an empty value is treated as no value, which gives the problem in row 3 of the
    // first data set.
    empty.rows = {{"Покупатель", "Кто-то"}, {"Продавец", ""}};
    store.cards().add_card(empty);

    // Made after both cards have been added, so that they can be found by title.
    const BatchCards cards = batchCards(store, QStringLiteral("Договор"));
    const BatchPlan plan = planBatch(folders.templateFolder(), folders.documentFolder(), QStringLiteral("Договор"),
                                     fieldColumns(store, QStringLiteral("Договор")), tableOf(rows), false, &cards);
    QCOMPARE(plan.problems, problems);
    // The first row's values are filled in even when another row has a problem, as in the first
    // data set, where only row 3 is at fault.
    if (!values.isEmpty())
        QCOMPARE(plan.rows.first().values, values);
    // Without the cards, a column of a category's name is just another column.
    if (rows.first().startsWith(QStringLiteral("Документ|стороны |"))) {
        // The same table planned without cards: "стороны " is then ignored like a column of notes,
        // and both of its fields are reported missing.
        QCOMPARE(folders.plan(tableOf(rows)).problems, (QStringList{"Строка 1: нет столбца «Стороны: Покупатель»",
                                                                    "Строка 1: нет столбца «Стороны: Продавец»"}));
    }
}

// Every value against its field's kind and every form of the template's anchors against its
// value, all at once with the rows' numbers; then the documents in the anchors' forms.
void tst_DocumentBatch::valuesAgainstKindsAndForms()
{
    Folders folders;
    // <q2> appears both in words and plain, so one value has to satisfy two uses, and the plain
    // one shows it as it was typed.
    engine::DocxBuilder()
        .paragraph("<q1:Родительный инициалы> за <q2:сумма прописью> (<q2>) до <q3:дата полностью>")
        .save(toFsPath(templateDocumentPath(folders.templateFolder(), store::clientKind(), QStringLiteral("Заявка"))));
    QTemporaryDir dir;
    store::TemplateStore store(dir.filePath(store::defaultDatabaseName()));
    // The category bears the template's name, so the headings read "Заявка: Кто" and so on.
    const qint64 request = store.add_category(store.add_template(QStringLiteral("Заявка"), QString()), QStringLiteral("Заявка"));
    store.add_field(request, QStringLiteral("Кто"));
    store.add_field_of_type(request, QStringLiteral("Сумма"), QStringLiteral("Сумма"));
    // The kind is written in lower case here, and the field is still checked as a date.
    store.add_field_of_type(request, QStringLiteral("Срок"), QStringLiteral("дата"));
    const BatchCards cards = batchCards(store, QStringLiteral("Заявка"));
    const auto plan = [&](const QStringList& rows) {
        return planBatch(folders.templateFolder(), folders.documentFolder(), QStringLiteral("Заявка"),
                         fieldColumns(store, QStringLiteral("Заявка")), tableOf(rows), false, &cards);
    };
    const QString header = QStringLiteral("Документ|Заявка: Кто|Заявка: Сумма|Заявка: Срок");

    // Two different checks meet here. Row 3 fails on the fields' kinds: "12,3,4" has two commas
    // and April has no 31st day. Row 4 has good values for their kinds, but the name form of <q1>
    // cannot take a company.
    const BatchPlan refused = plan({header, "З1|Иванов Иван Иванович|150000|05.03.2026", "З2|Петрова Мария Сергеевна|12,3,4|31.04.2026",
                                    "З3|ООО «Лес»|1|1.1.2027"});
    QCOMPARE(refused.problems,
             (QStringList{"Строка 3: «Заявка: Сумма»: Не сумма: нужны рубли и копейки цифрами, например 150 000,00",
                          "Строка 3: «Заявка: Срок»: Такой даты нет в календаре",
                          "Строка 4: Поле 1 «Заявка: Кто»: «ООО «Лес»» — не ФИО (форма «Родительный инициалы»)"}));
    QVERIFY(folders.files().isEmpty());

    const BatchResult result = runBatch(plan({header, "З1|Иванов Иван Иванович|150000|05.03.2026", "З2|Петрова Мария Сергеевна|21,01|1.1.2027"}));
    QCOMPARE(result.written, 2);
    // Trace of the second row: the name goes into the genitive with initials, 21,01 becomes
    // twenty-one roubles and one kopeck with the endings that 21 and 1 call for, and 1.1.2027,
    // typed without zeros, is shown with the day as 01.
    QCOMPARE(bodyOf(producedDocumentPath(folders.documentFolder(), QStringLiteral("Заявка"), QStringLiteral("З2"))),
             QStringLiteral("Петровой М. С. за двадцать один рубль 01 копейка (21,01) до «01» января 2027 г."));
}

void tst_DocumentBatch::stoppedRunLeavesWholeDocumentsAndResumes()
{
    Folders folders;
    const tables::Table table = contracts(12);
    // Only its address goes into the options, so it has to live until runBatch returns. It is
    // atomic because the run reads it while the progress callback sets it.
    std::atomic<bool> cancel{false};
    BatchOptions options;
    // With two threads a second document may be under way when the fourth is reported, which is
    // the case this test is about.
    options.threads = 2;
    options.cancel = &cancel;
    options.progress = [&](int done, int, const QString&) {
        if (done == 4)
            cancel = true;
    };
    const BatchResult stopped = runBatch(folders.plan(table), options);
    QVERIFY(stopped.cancelled);
    // Nothing is written after the last document reported; those under way leave nothing.
    QCOMPARE(stopped.written, 4);
    const QStringList written = folders.files();
    QCOMPARE(written.size(), stopped.written);
    // Which four contracts were finished depends on the threads, so the numbers are taken from the
    // files found and not assumed.
    for (const QString& name : written) {
        // For "Договор 7.docx" the part after the blank is "7.docx"; cutting off the five
        // characters of ".docx" leaves "7".
        const QString number = name.section(QLatin1Char(' '), 1).chopped(5);
        QCOMPARE(bodyOf(folders.document(name.chopped(5))),
                 QStringLiteral("Покупатель %1 покупает у Продавец %1 за %1 000 руб.").arg(number));
    }
    QVERIFY(batchSummary(stopped).startsWith(QStringLiteral("Остановлено: создано документов %1 из 12").arg(stopped.written)));

    // Run again: the written ones are in the way, unless they may be replaced.
    QCOMPARE(folders.plan(table).problems.size(), stopped.written);
    const BatchPlan again = folders.plan(table, true);
    QCOMPARE(again.existing, stopped.written);
    const BatchResult finished = runBatch(again);
    // The second run does not skip what is there: it writes all twelve and replaces the four from
    // the first run.
    QCOMPARE(finished.written, 12);
    QCOMPARE(folders.files().size(), 12);
}

void tst_DocumentBatch::failingRowEndsTheRun()
{
    Folders folders;
    const tables::Table table = contracts(3);
    // A folder where the second document would go: it cannot be replaced by a file.
    QVERIFY(QDir().mkpath(folders.document(QStringLiteral("Договор 2"))));
    BatchOptions options;
    // One thread makes the order certain: contract 1 is written, contract 2 fails, contract 3 is
    // not begun. With more threads the count of 1 could not be relied on.
    options.threads = 1;
    // Overwriting is allowed so that the obstacle passes the plan and the failure comes from the
    // writing itself.
    const BatchResult result = runBatch(folders.plan(table, true), options);
    QCOMPARE(result.written, 1);
    QCOMPARE(result.failures.size(), 1);
    // Contract 2 stands in row 3, since the heading is row 1.
    QVERIFY2(result.failures.first().startsWith(QStringLiteral("Строка 3: ")), qPrintable(result.failures.first()));
    // A run ended by an error is told apart from one the user stopped, and the summary words them
    // differently.
    QVERIFY(!result.cancelled);
    QVERIFY(batchSummary(result).startsWith(QStringLiteral("Прервано из-за ошибки: создано документов 1 из 3")));
    // The folder in the second document's place is not listed, because files() looks for files
    // only.
    QCOMPARE(folders.files(), QStringList{QStringLiteral("Договор 1.docx")});
}

void tst_DocumentBatch::rowsOfOneDocumentGiveItsItems()
{
    Invoices invoices;
    // Consecutive rows of one name are one document; a later row may repeat the buyer or leave
    // it empty; a row wholly empty in the goods' columns gives no item.
    const BatchPlan plan = invoices.plan({"Счёт 1|ООО А|Стол|2|1 500,00", "счёт 1 ||Стул|4|250", "Счёт 1|ООО А|||",
                                          "Счёт 1|ООО А|Лампа|1|99,90", "Счёт 2|ООО Б|Шкаф|1|10 000"});
    // "счёт 1 " with other letter case and a blank at the end still continues the document begun
    // in row 2.
    QCOMPARE(plan.problems, QStringList{});
    QCOMPARE(plan.rows.size(), 2);
    // The list keeps a place for every field, so a position is still the anchor number less one.
    // The places of the repeating fields stay empty, and their values are in tables.
    QCOMPARE(plan.rows.at(0).values, (QStringList{"ООО А", "", "", ""}));
    QCOMPARE(plan.rows.at(0).tables.size(), 1);
    // Counted from zero: 1 is the second field, <q2>, with which the items' columns begin.
    QCOMPARE(plan.rows.at(0).tables.at(0).firstField, 1);
    // Row 4 of the table has nothing in the goods' columns and gives no item, so four rows make
    // three.
    QCOMPARE(plan.rows.at(0).tables.at(0).rows,
             (QList<QStringList>{{"Стол", "2", "1 500,00"}, {"Стул", "4", "250"}, {"Лампа", "1", "99,90"}}));
    // The document carries the number of its first row: the heading is row 1 and "Счёт 1" takes
    // rows 2 to 5.
    QCOMPARE(plan.rows.at(1).number, 6);

    // For "Счёт 1" the totals are 2 + 4 + 1 = 7 and 1 500,00 + 250 + 99,90 = 1 849,90; the prices
    // are added as they stand, not multiplied by the quantities. The tax is the part contained in
    // the sum: 1 849,90 × 20 / 120 = 308,32.
    const BatchResult result = runBatch(plan);
    QCOMPARE(result.failures, QStringList{});
    QCOMPARE(result.written, 2);
    // The totals count the document's own rows.
    QCOMPARE(bodyOf(plan.rows.at(0).path).replace(QChar(0x00A0), QLatin1Char(' ')),
             QStringLiteral("Счёт для ООО А\nТовар\nКол-во\nЦена\nСтол\n2 (два)\n1 500,00\nСтул\n4 (четыре)\n250\nЛампа\n1 (один)\n99,90\n"
                            "Итого\n7\n1 849,90\nНаименований три, на сумму одна тысяча восемьсот сорок девять рублей 90 "
                            "копеек, в том числе НДС 20% 308,32"));
    // No-break spaces are turned into plain ones so the expected text can be typed normally. The
    // item keeps "10 000" as entered, while the total in the amount form shows 10 000,00, and the
    // tax is 10 000 × 20 / 120 = 1 666,67.
    QCOMPARE(bodyOf(plan.rows.at(1).path).replace(QChar(0x00A0), QLatin1Char(' ')),
             QStringLiteral("Счёт для ООО Б\nТовар\nКол-во\nЦена\nШкаф\n1 (один)\n10 000\nИтого\n1\n10 000,00\n"
                            "Наименований один, на сумму десять тысяч рублей 00 копеек, в том числе НДС 20% 1 666,67"));
}

void tst_DocumentBatch::itemProblems_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("problems");
    // A field outside the repeating category has one value per document, and the first row's is
    // the one later rows are held against. The message names both rows.
    QTest::newRow("another buyer in a later row")
        << QStringList{"Счёт 1|ООО А|Стол|2|100", "Счёт 1|ООО Б|Стул|1|50"}
        << QStringList{"Строка 3: «Покупатель: Название» — «ООО Б», а в строке 2 того же документа — «ООО А»: у "
                       "документа одно значение"};
    // A row with some goods' columns filled is an item, and then every column is required. Only a
    // row empty in all three is passed over.
    QTest::newRow("half-filled rows and a value not of its kind")
        << QStringList{"Счёт 1|ООО А|Стол||100", "Счёт 1||Стул|два|50"}
        << QStringList{"Строка 2: «Товары: Количество»: не заполнено",
                       "Строка 3: «Товары: Количество»: «два» — Не число: нужны цифры, например 1 234,5"};
    // Passing over empty rows leaves "Счёт 1" with no items, which is refused. The problem is
    // given at the document's first row.
    QTest::newRow("a document without items")
        << QStringList{"Счёт 1|ООО А|||", "Счёт 2|ООО Б|Стол|1|1"}
        << QStringList{"Строка 2: в документе «Счёт 1» нет ни одной заполненной строки «Товары»"};
    // A later row may leave the buyer empty, but the first may not. Its empty value is still what
    // row 3 is compared with, so one omission gives two messages.
    QTest::newRow("the buyer missing in the first row")
        << QStringList{"Счёт 1||Стол|1|1", "Счёт 1|ООО А|Стул|1|1"}
        << QStringList{"Строка 2: не заполнено поле «Покупатель: Название»",
                       "Строка 3: «Покупатель: Название» — «ООО А», а в строке 2 того же документа — «»: у документа "
                       "одно значение"};
    // 1,5 is a valid number for the field's kind; it is the form in words of <q3> that needs a
    // whole number. The check therefore covers each item's value against the forms in the repeated
    // row.
    QTest::newRow("a form of the row that cannot take a row's value")
        << QStringList{"Счёт 1|ООО А|Стол|2|100", "Счёт 1||Стул|1,5|50"}
        << QStringList{"Строка 3: Поле 3 «Товары: Количество»: «1,5» — не целое число (форма «прописью»)"};
    // Each amount passes alone, and only their sum is too large: 999 999 999 999,99 + 1 = 1 000
    // 000 000 000,99. Both forms that show the sum are reported, at the document's first row. The
    // tax is about a sixth of it and raises no problem.
    QTest::newRow("a total its form cannot take, shown with the total")
        << QStringList{"Счёт 1|ООО А|Стол|1|999 999 999 999,99", "Счёт 1||Стул|1|1"}
        << QStringList{"Строка 2: Поле 4 «Товары: Цена»: «1000000000000,99» — слишком большая сумма (форма «итого сумма»)",
                       "Строка 2: Поле 4 «Товары: Цена»: «1000000000000,99» — слишком большая сумма (форма «итого сумма "
                       "прописью»)"};
    // Only consecutive rows are joined. Row 4 starts "Счёт 1" anew after another document and is
    // refused; row 5 continues row 4 and is not reported again.
    QTest::newRow("a name again after another document")
        << QStringList{"Счёт 1|ООО А|Стол|1|1", "Счёт 2|ООО Б|Стол|1|1", "Счёт 1|ООО А|Стул|1|1", "Счёт 1|ООО А|Шкаф|1|1"}
        << QStringList{"Строка 4: документ «Счёт 1» уже назван в строке 2"};
}

void tst_DocumentBatch::itemProblems()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, problems);
    Invoices invoices;
    // The whole list is compared, so the order of the problems and the absence of further ones are
    // checked as well.
    QCOMPARE(invoices.plan(rows).problems, problems);
}

QTEST_GUILESS_MAIN(tst_DocumentBatch)
#include "tst_DocumentBatch.moc"

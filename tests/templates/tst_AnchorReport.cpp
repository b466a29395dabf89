// How a template's fields and its document's anchors agree, in the words the user reads:
// real documents, built here, against the report's lines.

#include "docx/DocxBuilder.h"
#include "templates/AnchorReport.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

using vormid::engine::DocxBuilder;

namespace {

// Puts the content in as it stands, so callers must pass finished runs, such as those of
// DocxBuilder::run, and not bare text.
std::string p(const std::string& content)
{
    return "<w:p>" + content + "</w:p>";
}

// A text box as Word writes it, with its fallback copy.
std::string textBox(const std::string& text)
{
    // The same paragraph goes into both the Choice and the Fallback branch, so an anchor in the
    // box stands twice in the XML. The row with "q3>" in the box expects its line without a count,
    // so the two copies must be read as one.
    const std::string paragraph = p(DocxBuilder::run(text));
    // The fragment declares none of its namespace prefixes (mc, wp, wps, a, v); it parses only
    // inside a document whose enclosing elements declare them.
    return p("<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:inline><wp:extent cx=\"2000000\" cy=\"500000\"/>"
             "<wp:docPr id=\"1\" name=\"Text Box 1\"/><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
             "<wps:wsp><wps:txbx><w:txbxContent>"
             + paragraph
             + "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></mc:Choice>"
               "<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>"
             + paragraph + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>");
}

} // namespace

// Qt Test calls each _data slot first and then runs the slot of the same name once per row. The
// rows hold the exact Russian lines expected, so a change of wording, order or punctuation in the
// report fails here.
class tst_AnchorReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void report_data();
    void report();
    void tableProblems_data();
    void tableProblems();
    void formsAgainstKinds_data();
    void formsAgainstKinds();
    void unreadableDocument();
    void question();
};

void tst_AnchorReport::report_data()
{
    // body: one paragraph per item, "¦" splitting it into runs; fields: -1 when none entered.
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("problems");

    // Two paragraphs holding seven anchors, so the range <q1>–<q7> has to be put together across
    // paragraphs.
    const QStringList seven{"<q1> <q2> <q3>", "<q4> <q5> <q6> <q7>"};
    // The repeated <q1> counts once, which makes three anchors for three fields. Three numbers in
    // a row are written as a range; two, as in "more fields", are listed with a comma.
    QTest::newRow("matching") << QStringList{"<q1> и <q2>", "<q3>, снова <q1>"} << "" << "" << 3
                              << "Якоря в документе: <q1>–<q3>" << QStringList{};
    QTest::newRow("fewer fields") << seven << "" << "" << 5 << "Якоря в документе: <q1>–<q7>"
                                  << QStringList{"Полей: 5, якорей: 7 — для <q6>, <q7> нет полей"};
    QTest::newRow("more fields") << QStringList{"<q1> <q2>"} << "" << "" << 4 << "Якоря в документе: <q1>, <q2>"
                                 << QStringList{"Полей: 4, якорей: 2 — в документе нет якорей <q3>, <q4>"};
    QTest::newRow("one field more") << QStringList{"<q1>"} << "" << "" << 2 << "Якоря в документе: <q1>"
                                    << QStringList{"Полей: 2, якорей: 1 — в документе нет якоря <q2>"};
    QTest::newRow("no anchors") << QStringList{"Текст"} << "" << "" << 3 << "В документе нет якорей <qN>"
                                << QStringList{"Полей: 3, якорей: 0 — в документе нет якорей <q1>–<q3>"};
    // The missing <q3> lies within the four fields, so it is named as a field without an anchor
    // and gets no second line about the numbering.
    QTest::newRow("gap") << QStringList{"<q1> <q2> <q4>"} << "" << "" << 4 << "Якоря в документе: <q1>, <q2>, <q4>"
                         << QStringList{"Полей: 4, якорей: 3 — в документе нет якоря <q3>"};
    // With two fields the missing <q3> belongs to no field, so here it is reported as a gap in the
    // numbering, after the line on <q4>, which has no field.
    QTest::newRow("gap past the fields") << QStringList{"<q1> <q2> <q4>"} << "" << "" << 2
                                         << "Якоря в документе: <q1>, <q2>, <q4>"
                                         << QStringList{"Полей: 2, якорей: 3 — для <q4> нет поля",
                                                        "В нумерации якорей пропущен <q3>"};
    // With no field count there is nothing to compare, and only the gap in the numbering is left
    // to report.
    QTest::newRow("gap before any field") << QStringList{"<q1> <q2> <q4>"} << "" << "" << -1
                                          << "Якоря в документе: <q1>, <q2>, <q4>"
                                          << QStringList{"В нумерации якорей пропущен <q3>"};
    // Broken anchors come in the order body, text box, header, and equal ones are counted together
    // across paragraphs. They are left out of the anchors found: only <q1> remains, which matches
    // the one field, so no line about counts appears. A leading zero, as in <q03>, breaks an
    // anchor.
    QTest::newRow("broken in body, text box and header")
        << QStringList{"<q1> <q 2>", "и снова <q 2>"} << "<q03>" << "q3>" << 1 << "Якоря в документе: <q1>"
        << QStringList{"Неверный якорь «<q 2>» (основной текст), вхождений: 2", "Неверный якорь «q3>» (надпись)",
                       "Неверный якорь «<q03>» (верхний колонтитул)"};
    // Word may cut an anchor into several runs, so the text has to be joined before anchors are
    // sought. The capital Q of <Q2> is accepted and reported as <q2>.
    QTest::newRow("split over runs is filled") << QStringList{"<¦q¦1¦>", "<¦Q2>"} << "<q¦3>" << "<q¦4¦>" << 4
                                               << "Якоря в документе: <q1>–<q4>" << QStringList{};
    // 4294967295 is the largest unsigned 32-bit number, so counting one past it in that width
    // would wrap to 0. The gap holds 4294967293 numbers and must come out as a range.
    QTest::newRow("huge number") << QStringList{"<q1> <q4294967295>"} << "" << "" << 1
                                 << "Якоря в документе: <q1>, <q4294967295>"
                                 << QStringList{"Полей: 1, якорей: 2 — для <q4294967295> нет поля",
                                                "В нумерации якорей пропущены <q2>–<q4294967294>"};
    // Eight entries are shown and the rest counted: 11 anchors give 8 and 3 more, the 10 even
    // numbers missing from 2 to 20 give 8 and 2 more.
    QTest::newRow("long lists are cut")
        << QStringList{"<q1> <q3> <q5> <q7> <q9> <q11> <q13> <q15> <q17> <q19> <q21>"} << "" << "" << -1
        << "Якоря в документе: <q1>, <q3>, <q5>, <q7>, <q9>, <q11>, <q13>, <q15> и ещё 3"
        << QStringList{"В нумерации якорей пропущены <q2>, <q4>, <q6>, <q8>, <q10>, <q12>, <q14>, <q16> и ещё 2"};
}

void tst_AnchorReport::report()
{
    QFETCH(QStringList, body);
    QFETCH(QString, header);
    QFETCH(QString, box);
    QFETCH(int, fields);
    QFETCH(QString, document);
    QFETCH(QStringList, problems);

    DocxBuilder builder;
    for (const QString& paragraph : body) {
        // "<¦q¦1¦>" becomes the four runs "<", "q", "1" and ">"; an item without the separator
        // stays one run.
        std::vector<std::string> runs;
        for (const QString& run : paragraph.split(QStringLiteral("¦")))
            runs.push_back(run.toStdString());
        builder.splitParagraph(runs);
    }
    if (!header.isEmpty()) {
        // The header's runs are joined into a single paragraph, since an anchor is split over runs
        // there too.
        std::string runs;
        for (const QString& run : header.split(QStringLiteral("¦")))
            runs += DocxBuilder::run(run.toStdString(), "<w:i/>");
        builder.headerXml(p(runs));
    }
    // textBox() writes its text as one run, so the separators are dropped and "<q¦4¦>" goes in as
    // <q4>.
    if (!box.isEmpty())
        builder.bodyXml(textBox(box.remove(QStringLiteral("¦")).toStdString()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("шаблон.docx"));
    builder.save(path.toStdString());

    // The -1 of the data rows turns into an empty optional, which stands for fields not entered
    // yet; a 0 would be a real count.
    const vormid::templates::AnchorReport report = vormid::templates::compareAnchors(
        vormid::templates::scanDocument(path), fields < 0 ? std::nullopt : std::optional<int>(fields));
    QCOMPARE(report.document, document);
    QCOMPARE(report.problems, problems);
    // Holds for every row: the report agrees exactly when it has no problem lines.
    QCOMPARE(report.agrees(), problems.isEmpty());
}

void tst_AnchorReport::tableProblems_data()
{
    // Field 1 the buyer's; the tables «Товары» (fields 2-4) and «Услуги» (5-6). Each item a
    // paragraph, or with "T:" a table: its rows apart by "/", their cells by "|".
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QStringList>("problems");
    // A correct table for «Услуги», reused so that rows about «Товары» get no extra lines from the
    // other table.
    const QString services = QStringLiteral("T:<q5>|<q6>");
    // Only the middle row of the first table repeats. Totals may stand in another row of the same
    // table or in plain text, and the row count of either table may stand in plain text.
    QTest::newRow("rows, numbers, forms and totals where they belong")
        << QStringList{"Счёт для <q1>", "T:№|Товар|Кол-во|Цена/<q2:№>|<q2>|<q3>|<q4:сумма>/Итого||<q3:итого>|<q4:Итого сумма>",
                       services, "В том числе <q4:НДС 20% сумма>, наименований <q2:строк> (<q6:строк прописью>)"}
        << QStringList{};
    QTest::newRow("a table's anchors in two rows") << QStringList{"T:<q2>|<q3>/<q4>", services}
                                                   << QStringList{"Якоря таблицы «Товары» должны стоять в одной строке "
                                                                  "таблицы документа, а стоят в 2 разных строках"};
    // The row number <q2:№> is bound to the table's row just as a plain anchor is, so it is
    // reported although <q2> itself stands in the right place.
    QTest::newRow("one outside any table")
        << QStringList{"T:<q2>|<q3>", "<q4> и <q2:№>", services}
        << QStringList{"Якоря таблицы «Товары» должны стоять в одной строке таблицы документа, а <q4>, <q2:№> — вне "
                       "таблицы"};
    QTest::newRow("two tables in one row")
        << QStringList{"T:<q2>|<q3>|<q4>|<q5>|<q6>"}
        << QStringList{"В одной строке таблицы документа якоря нескольких таблиц: «Товары», «Услуги»"};
    // Each misplaced form of field 1 gets its own line. <q7:итого> gets none here, because field 7
    // lies past the six fields passed in.
    QTest::newRow("totals and numbers of a field that is no table's")
        << QStringList{"T:<q2>|<q3>|<q4>", services, "<q1:итого> <q1:№> <q1:строк> <q7:итого>"}
        << QStringList{"<q1:итого>: поле 1 не из таблицы — итоги, НДС и число строк считаются только по категории «Таблица»",
                       "<q1:№>: поле 1 не из таблицы — номер строки пишется только в строке таблицы",
                       "<q1:строк>: поле 1 не из таблицы — итоги, НДС и число строк считаются только по категории «Таблица»"};
    // Only the total inside the repeating row is wrong. The last table holds totals of both tables
    // in one row and is accepted, since totals do not make a row repeat.
    QTest::newRow("a total in the row that repeats")
        << QStringList{"T:<q2>|<q3>|<q4> <q4:итого>", services, "T:<q6:без НДС 20%>|<q4:итого>"}
        << QStringList{"<q4:итого> стоит в строке таблицы «Товары», которая повторяется для каждой строки: итог пишут "
                       "вне её"};
}

void tst_AnchorReport::tableProblems()
{
    QFETCH(QStringList, body);
    QFETCH(QStringList, problems);
    DocxBuilder builder;
    for (const QString& item : body) {
        if (!item.startsWith(QStringLiteral("T:"))) {
            builder.paragraph(item.toStdString());
            continue;
        }
        std::string table = "<w:tbl>";
        // mid(2) drops the "T:". Empty parts are kept by split, so "Итого||" yields an empty
        // second cell. A cell's text cannot itself contain "/" or "|".
        for (const QString& row : item.mid(2).split(QLatin1Char('/'))) {
            table += "<w:tr>";
            for (const QString& cell : row.split(QLatin1Char('|')))
                table += "<w:tc>" + p(DocxBuilder::run(cell.toStdString())) + "</w:tc>";
            table += "</w:tr>";
        }
        builder.bodyXml(table + "</w:tbl>");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("счёт.docx"));
    builder.save(path.toStdString());
    // Each entry is a name, the first field and the number of fields: 2 and 3 cover fields 2–4, 5
    // and 2 cover 5–6. The 6 in the call is the number of all fields, the buyer's included.
    const QList<vormid::templates::TableFields> tables{{QStringLiteral("Товары"), 2, 3}, {QStringLiteral("Услуги"), 5, 2}};
    QCOMPARE(vormid::templates::tableAnchorProblems(vormid::templates::scanDocument(path), tables, 6), problems);
}

void tst_AnchorReport::formsAgainstKinds_data()
{
    // kinds: the stored type of each field, in anchor order.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("forms that suit") << "<q1:родительный инициалы> <q2:сумма прописью> <q2:число> <q3:Дата полностью> <q4:дательный>"
                                     << QStringList{"ФИО", "Сумма", "Дата", "Текст"} << QStringList{};
    // The type stored in lower case, «текст», accepts both a sum form and a date form.
    QTest::newRow("old catalogue's text takes every form") << "<q1:сумма> <q1:дата>" << QStringList{"текст"} << QStringList{};
    QTest::newRow("forms that do not suit")
        << "<q1:сумма прописью> <q2:Дата> <q3:прописью> <q3:инициалы>" << QStringList{"ФИО", "Сумма", "ИНН"}
        << QStringList{"<q1:сумма прописью> у поля вида «ФИО»", "<q2:Дата> у поля вида «Сумма»", "<q3:прописью> у поля вида «ИНН»",
                       "<q3:инициалы> у поля вида «ИНН»"};
    // The plain <q1> keeps anchors and fields equal at one each, so the misspelt form is the only
    // problem reported.
    QTest::newRow("an unknown form is a broken anchor")
        << "<q1:прописю> и <q1:прописю>, <q1>" << QStringList{"Сумма"}
        << QStringList{"Неверный якорь «<q1:прописю>» (основной текст): неизвестная форма, вхождений: 2"};
    QTest::newRow("a column's totals of a field that is no number") // its row's number and count suit any
        << "<q1:итого> <q1:НДС 20% сумма> <q1:№> <q1:строк> <q2:итого сумма прописью>" << QStringList{"Текст", "Сумма"}
        << QStringList{"<q1:итого> у поля вида «Текст»", "<q1:НДС 20% сумма> у поля вида «Текст»"};
    // There is no kind for field 2 to check the form against, so only the line about the missing
    // field is expected.
    QTest::newRow("a form of a field past the fields") << "<q1> <q2:сумма>" << QStringList{"Текст"}
                                                       << QStringList{"Полей: 1, якорей: 2 — для <q2> нет поля"};
}

void tst_AnchorReport::formsAgainstKinds()
{
    QFETCH(QString, body);
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, problems);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("шаблон.docx"));
    DocxBuilder().paragraph(body.toStdString()).save(path.toStdString());
    QList<vormid::forms::FieldKind> fieldKinds;
    for (const QString& kind : kinds)
        fieldKinds << vormid::forms::storedKind(kind.toStdString());
    // The number of kinds serves as the field count too, so rows with as many anchors as kinds
    // show problems of form alone.
    const vormid::templates::AnchorReport report =
        vormid::templates::compareAnchors(vormid::templates::scanDocument(path), int(kinds.size()), fieldKinds);
    QCOMPARE(report.problems, problems);
}

void tst_AnchorReport::unreadableDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("нет.docx"));
    // QFAIL records the failure and returns without throwing, so the handler below cannot swallow
    // it. The path lies in a fresh temporary folder, so the file cannot exist.
    try {
        vormid::templates::scanDocument(path);
        QFAIL("a missing document was read");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Не удалось открыть документ «%1»: файл не найден").arg(path));
    }
}

void tst_AnchorReport::question()
{
    QCOMPARE(vormid::templates::mismatchQuestion({"Первая строка", "Вторая строка"}),
             QStringLiteral("Поля шаблона и якоря документа не совпадают:\nПервая строка\nВторая строка\nСохранить всё равно?"));
    QStringList many;
    for (int i = 1; i <= 12; ++i)
        many.append(QStringLiteral("Строка %1").arg(i));
    const QStringList lines = vormid::templates::mismatchQuestion(many).split(QLatin1Char('\n'));
    // Twelve problems make 13 lines: the heading, ten problems, the line counting the other two,
    // and the question. The heading has index 0, so index 10 is the tenth problem.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.at(10), QStringLiteral("Строка 10"));
    QCOMPARE(lines.at(11), QStringLiteral("…и ещё 2"));
}

QTEST_GUILESS_MAIN(tst_AnchorReport)
#include "tst_AnchorReport.moc"

// A repeating category's template row written once per entered row: what each copy holds,
// what it keeps of the row (properties, borders, merged cells, runs), what stays as it was
// around it, and the same from the one pass as from one replacement after another.

#include "docx/DocxBuilder.h"
#include "docx/DocxDocument.h"
#include "docx/RowRepetition.h"
#include "docx/WordApplication.h"
#include "package/AtomicFile.h"
#include "package/StringSink.h"
#include "util/DocxPackage.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <iterator>

using namespace vormid::engine;
using vormid::test::DocxPackage;

namespace {

std::string r(const std::string& text, const std::string& properties = {})
{
    return DocxBuilder::run(text, properties);
}

// A cell of the given width holding a paragraph of runs.
std::string cell(const std::string& runs, const std::string& properties = {})
{
    // Extra properties follow w:tcW because the format fixes the order of a cell's properties.
    // Each cell made here has one w:tcW and one right-aligned paragraph, so tests can count cells
    // by counting those elements. With no runs the paragraph is still there and reads back as an
    // empty line.
    return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/>" + properties + "</w:tcPr><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>"
           + runs + "</w:p></w:tc>";
}

std::string row(const std::string& cells, const std::string& properties = {})
{
    return "<w:tr>" + (properties.empty() ? std::string() : "<w:trPr>" + properties + "</w:trPr>") + cells + "</w:tr>";
}

std::string table(const std::string& rows)
{
    return "<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/>"
           "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/>"
           "<w:gridCol w:w=\"2000\"/></w:tblGrid>"
           + rows + "</w:tbl>";
}

using Rows = std::vector<std::vector<std::string>>;

// The result of one fill, kept whole so that a test can query the package by XPath after the
// document is gone. fillIn leaves the comparison empty and fill sets it; an empty string after
// fill means that both modes wrote the same.
struct Filled
{
    DocxPackage package;
    QString body; // the body's text, a line per paragraph
    QString differs; // how the one pass differs from one replacement after another
};

// The rows are handed over first and the fields are filled after them. A template row may also
// hold an anchor from outside its category, as in copiesInPlace, and that anchor has to come out
// filled in all the copies.
Filled fillIn(const std::string& bytes, const FieldValues& values, const std::vector<RepeatedRows>& tables,
              DocxDocument::Mode mode)
{
    auto document = DocxDocument::fromBytes(bytes, "t.docx", {}, mode);
    document->repeatRows(tables);
    // Field numbers start at 1 and the list at 0, so the first value belongs to field 1.
    fillAnchors(values.size(), [&](unsigned field, std::size_t k) { document->fillField(field, values[k]); });
    vormid::package::StringSink sink;
    document->saveTo(sink);
    DocxPackage package = DocxPackage::fromBytes(sink.bytes());
    // The text is read before the package is moved into the result; reading it afterwards would
    // query a moved-from object.
    const QString body = package.text("word/document.xml");
    return {std::move(package), body, {}};
}

// Runs the same bytes through both modes and returns the one pass's result, with the sequential
// run serving only as the yardstick. Tests check the difference first, so what they then find in
// the one pass holds for both modes.
Filled fill(const std::string& body, const FieldValues& values, const std::vector<RepeatedRows>& tables)
{
    const std::string bytes = DocxBuilder().bodyXml(body).build();
    Filled onePass = fillIn(bytes, values, tables, DocxDocument::Mode::OnePass);
    const Filled sequential = fillIn(bytes, values, tables, DocxDocument::Mode::Sequential);
    onePass.differs = DocxPackage::differences(onePass.package, sequential.package);
    return onePass;
}

int count(const Filled& filled, const char* xpath)
{
    return filled.package.count("word/document.xml", xpath);
}

// The goods of an invoice: fields 2 (name), 3 (count) and 4 (price); field 1 is the buyer.
RepeatedRows goods(Rows rows)
{
    // The 2 is the first field and the 3 the number of fields, so a row's values go to fields 2, 3
    // and 4 in that order. The rows used in these tests hold exactly as many values as their
    // category has fields.
    return {2, 3, std::move(rows)};
}

const Rows kThree = {{"Стул", "2", "1500"}, {"Стол", "1", "7000,50"}, {"Шкаф", "3", "12000"}};

} // namespace

// Each private slot runs as a test, except those ending in _data, which supply the rows for the
// test of the same name. The check macros return from the function they stand in without a value,
// so fill can't use them and hands its comparison back as text instead.
class tst_RowRepetition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesInPlace();
    void rowPropertiesAndMergedCellsCopied();
    void anchorSplitOverRuns();
    void twoTables();
    void headerRowRepeatedOnEachPage();
    void valuesWithBreaksAndAnchors_data();
    void valuesWithBreaksAndAnchors();
    void formsInTheRowAndTotalsBelow();
    void formThatCannotTakeARowsValue();
    void withoutRowsTheRowStays();
    void rowWithinARow();
    void nothingToRepeat_data();
    void nothingToRepeat();
    void partsWithAByteOrderMarkOrInUtf16();
    void tooManyRowsRefused();
    void savedOnceLetsItsRowsGo();
};

void tst_RowRepetition::copiesInPlace()
{
    // The template row mixes what a copy can hold: the row's number, a plain anchor, one with a
    // capital Q, and an anchor of field 1, which is outside the category. The rows above and below
    // have no anchors and must come out once, in place.
    const std::string body = "<w:p>" + r("Покупатель: <q1>") + "</w:p>"
                             + table(row(cell(r("№")) + cell(r("Товар")) + cell(r("Кол-во")) + cell(r("Цена")))
                                     + row(cell(r("<q2:№>")) + cell(r("<q2>")) + cell(r("<Q3>")) + cell(r("<q4> (<q1>)")))
                                     + row(cell(r("Итого")) + cell({}) + cell({}) + cell({})))
                             + "<w:p>" + r("Конец") + "</w:p>";
    // Fields 2 to 4 are empty in this list, so the goods can reach the text only through the rows.
    const Filled filled = fill(body, {"ООО Ромашка", "", "", ""}, {goods(kThree)});
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(filled.body, QStringLiteral("Покупатель: ООО Ромашка\n№\nТовар\nКол-во\nЦена\n"
                                         "1\nСтул\n2\n1500 (ООО Ромашка)\n"
                                         "2\nСтол\n1\n7000,50 (ООО Ромашка)\n"
                                         "3\nШкаф\n3\n12000 (ООО Ромашка)\n"
                                         "Итого\n\n\n\nКонец\n"));
    QCOMPARE(count(filled, "//w:tbl"), 1);
    // One header row, three copies and one totals row make 5. With four cells in each, the widths
    // and alignments counted next come to 20.
    QCOMPARE(count(filled, "//w:tr"), 5);
    // Every copy keeps the cells' widths and the paragraphs' alignment.
    QCOMPARE(count(filled, "//w:tcW"), 20);
    QCOMPARE(count(filled, "//w:jc[@w:val='right']"), 20);
    QCOMPARE(count(filled, "//w:tblBorders"), 1);
}

void tst_RowRepetition::rowPropertiesAndMergedCellsCopied()
{
    // The first column merged down from the header over every copy; two cells merged across.
    const std::string header = row(cell(r("Раздел"), "<w:vMerge w:val=\"restart\"/>") + cell(r("Работы"), "<w:gridSpan w:val=\"2\"/>")
                                   + cell(r("Сумма")));
    // A w:vMerge without a value continues the merge that the header's restart opened. It has to
    // be copied as it is: with the restart form, each copy would begin a merge of its own.
    const std::string templateRow =
        row(cell({}, "<w:vMerge/>") + cell(r("<q2>", "<w:b/>"), "<w:gridSpan w:val=\"2\"/><w:tcBorders><w:bottom w:val=\"double\"/>"
                                                               "</w:tcBorders><w:shd w:fill=\"EEEEEE\"/>")
            + cell(r("<q3>")),
            "<w:trHeight w:val=\"400\"/><w:cantSplit/>");
    const Filled filled = fill(table(header + templateRow), {"", "", ""}, {RepeatedRows{2, 2, {{"Монтаж", "100"}, {"Наладка", "200"}}}});
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(count(filled, "//w:tr"), 3);
    QCOMPARE(count(filled, "//w:tr/w:trPr/w:trHeight[@w:val='400']"), 2);
    QCOMPARE(count(filled, "//w:tr/w:trPr/w:cantSplit"), 2);
    QCOMPARE(count(filled, "//w:vMerge[@w:val='restart']"), 1);
    QCOMPARE(count(filled, "//w:vMerge[not(@w:val)]"), 2);
    // One span is in the header and one in each of the two copies. By the same sum there is one
    // restart, from the header, and two continuing cells.
    QCOMPARE(count(filled, "//w:gridSpan[@w:val='2']"), 3);
    QCOMPARE(count(filled, "//w:tcBorders/w:bottom[@w:val='double']"), 2);
    QCOMPARE(count(filled, "//w:shd[@w:fill='EEEEEE']"), 2);
    QCOMPARE(count(filled, "//w:r[w:rPr/w:b]/w:t[.='Монтаж' or .='Наладка']"), 2);
    QCOMPARE(filled.body, QStringLiteral("Раздел\nРаботы\nСумма\n\nМонтаж\n100\n\nНаладка\n200\n"));
}

void tst_RowRepetition::anchorSplitOverRuns()
{
    // Word stores a typed anchor over several runs, each with its own formatting.
    const std::string templateRow = row(cell(r("<", "<w:i/>") + r("q2", "<w:b/>") + r(">") + r(" шт.")) + cell(r("<q") + r("3:") + r("№>")));
    // The second cell spells a row-number anchor for field 3 over three runs. It writes the copy's
    // number and not the value, so the entered x and y must not appear: those cells read 1 and 2.
    const Filled filled = fill(table(templateRow), {"", "", ""}, {RepeatedRows{2, 2, {{"5", "x"}, {"7", "y"}}}});
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(filled.body, QStringLiteral("5 шт.\n1\n7 шт.\n2\n"));
    // The value takes the formatting of the anchor's first character.
    QCOMPARE(count(filled, "//w:r[w:rPr/w:i]/w:t[.='5' or .='7']"), 2);
}

void tst_RowRepetition::twoTables()
{
    // Goods (fields 2-3) and services (4-5) in tables of their own; a third table stays.
    const std::string body = table(row(cell(r("<q2>")) + cell(r("<q3>")))) + "<w:p>" + r("<q1>") + "</w:p>"
                             + table(row(cell(r("Услуга")) + cell(r("Цена"))) + row(cell(r("<q4>")) + cell(r("<q5>"))))
                             + table(row(cell(r("Подписи")) + cell(r("<q1>"))));
    const Filled filled = fill(body, {"Всего", "", "", "", ""},
                               {RepeatedRows{2, 2, {{"Болт", "10"}}}, RepeatedRows{4, 2, {{"Доставка", "500"}, {"Сборка", "900"}}}});
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(filled.body, QStringLiteral("Болт\n10\nВсего\nУслуга\nЦена\nДоставка\n500\nСборка\n900\nПодписи\nВсего\n"));
    QCOMPARE(count(filled, "//w:tbl"), 3);
}

void tst_RowRepetition::headerRowRepeatedOnEachPage()
{
    // The header row repeats on each page (w:tblHeader); it is written once, the template
    // row after it once per entered row, none of them a header.
    Rows many;
    for (int i = 1; i <= 60; ++i)
        many.push_back({"Товар " + std::to_string(i), std::to_string(i), "10"});
    const std::string body = table(row(cell(r("Товар")) + cell(r("Кол-во")) + cell(r("Цена")), "<w:tblHeader/>")
                                   + row(cell(r("<q2>")) + cell(r("<q3>")) + cell(r("<q4>"))));
    const Filled filled = fill(body, {"", "", "", ""}, {goods(many)});
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(count(filled, "//w:tr"), 61);
    // w:tr[1] is the first row of its table. One mark there and, by the next check, one in the
    // whole document means that none of the 60 copies took it over.
    QCOMPARE(count(filled, "//w:tr[1]/w:trPr/w:tblHeader"), 1);
    QCOMPARE(count(filled, "//w:tblHeader"), 1);
    QVERIFY(filled.body.endsWith(QStringLiteral("Товар 60\n60\n10\n")));
}

void tst_RowRepetition::valuesWithBreaksAndAnchors_data()
{
    // The second column holds only what the middle of three rows must read as: the value's text,
    // then the 5 of its other cell.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("body");
    QTest::newRow("line break and tab") << "Стул\nбелый\tдуб" << "Стул\nбелый\tдуб\n5\n";
    // A value may itself hold an anchor, and that is filled too: field 3 of the same row is 5, so
    // the cell reads "Стул 5".
    QTest::newRow("a later field's anchor of its row") << "Стул <q3>" << "Стул 5\n5\n";
    QTest::newRow("another category's anchor") << "для <q1>" << "для Всем\n5\n";
    QTest::newRow("characters XML escapes") << "<a> & \"b\"" << "<a> & \"b\"\n5\n";
    QTest::newRow("escaped, without an anchor's start") << "a > b & \"c\"" << "a > b & \"c\"\n5\n";
}

void tst_RowRepetition::valuesWithBreaksAndAnchors()
{
    QFETCH(QString, value);
    QFETCH(QString, body);
    // After a row of plain values, and before one: each row is written as its values ask.
    const Filled filled = fill(table(row(cell(r("<q2>")) + cell(r("<q3>")))), {"Всем", "", ""},
                               {RepeatedRows{2, 2, {{" Стол ", "1"}, {value.toStdString(), "5"}, {"Шкаф", "2"}}}});
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    // The first row's spaces at both ends must survive. The plain rows on either side show that a
    // value with breaks or anchors affects only its own copy.
    QCOMPARE(filled.body, QStringLiteral(" Стол \n1\n") + body + QStringLiteral("Шкаф\n2\n"));
}

void tst_RowRepetition::formsInTheRowAndTotalsBelow()
{
    // Each copy writes its value in the anchor's form, the capital kept; the totals' row of the
    // same table is no template row: it stays once, its anchors filled from the columns.
    const std::string body = table(row(cell(r("<q2:№>")) + cell(r("<q2>")) + cell(r("<q4:сумма>")) + cell(r("<q4:Сумма прописью>")))
                                   + row(cell(r("Итого")) + cell(r("<q2:строк>")) + cell(r("<q4:итого сумма>"))
                                         + cell(r("<q4:НДС 20% сумма>"))));
    const Rows rows = {{"Стул", "2", "1500"}, {"Стол", "1", "21,01"}};
    // The totals are worked out from these columns and the copies from the rows above, so the two
    // sets of entries must be changed together.
    const FieldValues values{"", FieldValue("", {"Стул", "Стол"}), FieldValue("", {"2", "1"}), FieldValue("", {"1500", "21,01"})};
    const Filled filled = fill(body, values, {goods(rows)});
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(count(filled, "//w:tr"), 3);
    // Non-breaking spaces become plain ones so that the expected text can be typed. The totals are
    // 2 rows, 1500 + 21,01 = 1521,01, and the 20% tax contained in that sum: 1521,01 × 20 / 120 =
    // 253,50 after rounding.
    QCOMPARE(QString(filled.body).replace(QChar(0x00A0), QLatin1Char(' ')),
             QStringLiteral("1\nСтул\n1 500,00\nОдна тысяча пятьсот рублей 00 копеек\n"
                            "2\nСтол\n21,01\nДвадцать один рубль 01 копейка\n"
                            "Итого\n2\n1 521,01\n253,50\n"));
}

void tst_RowRepetition::formThatCannotTakeARowsValue()
{
    const std::string xml = DocxBuilder().bodyXml(table(row(cell(r("<q2>")) + cell(r("<q3:дата>"))))).documentXml();
    try {
        // The first row's date is good, so the failure must come from the second: one bad value
        // stops the whole repetition with an exception instead of yielding a part with the good
        // rows only.
        repeatRows(xml, "word/document.xml", {RepeatedRows{2, 2, {{"а", "05.03.2026"}, {"б", "завтра"}}}}, {});
        QFAIL("a date form took a value that is no date");
    } catch (const EngineError& e) {
        // The message counts rows from 1 and names the field by its own number: the category
        // begins at field 2, so a row's second value belongs to field 3.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Поле 3: «завтра» — не дата (форма «дата»), строка 2 таблицы"));
    }
}

void tst_RowRepetition::withoutRowsTheRowStays()
{
    // With no entered rows the template row is written once, as number 1, and its plain anchor
    // takes the document's empty value. That leaves "1. " with the space at its end.
    const Filled filled = fill(table(row(cell(r("Товар"))) + row(cell(r("<q2:№>. <q2>")))), {"", ""}, {RepeatedRows{2, 1, {}}});
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(count(filled, "//w:tr"), 2);
    QCOMPARE(filled.body, QStringLiteral("Товар\n1. \n"));
}

void tst_RowRepetition::rowWithinARow()
{
    // Sections (field 1), each with the works (fields 2-3) in a table in its second cell: the
    // works are written in every section's copy.
    const std::string inner = table(row(cell(r("<q2>")) + cell(r("<q3>"))));
    // The format wants a cell to end with a paragraph, not with a table, hence the empty one after
    // the inner table. It accounts for the blank line after each section's works.
    const std::string body = table(row(cell(r("<q1:№> <q1>")) + "<w:tc>" + inner + "<w:p/></w:tc>"));
    const Filled filled = fill(body, {"", "", ""}, {RepeatedRows{1, 1, {{"Первый"}, {"Второй"}}}, RepeatedRows{2, 2, {{"А", "1"}, {"Б", "2"}}}});
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(filled.body, QStringLiteral("1 Первый\nА\n1\nБ\n2\n\n2 Второй\nА\n1\nБ\n2\n\n"));
    QCOMPARE(count(filled, "//w:tbl"), 3);
}

void tst_RowRepetition::nothingToRepeat_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("the category's anchors outside a table") << "<w:p><w:r><w:t>&lt;q2&gt;</w:t></w:r></w:p>";
    QTest::newRow("a table without them") << QString::fromStdString(table(row(cell(r("<q1>")))));
    QTest::newRow("no anchor at all") << QString::fromStdString(table(row(cell(r("Товар")))));
}

void tst_RowRepetition::nothingToRepeat()
{
    QFETCH(QString, body);
    const std::string xml = DocxBuilder().bodyXml(body.toStdString()).documentXml();
    // The result is empty, rather than an unchanged copy of the part, when no table row holds an
    // anchor of the category.
    QVERIFY(!repeatRows(xml, "word/document.xml", {RepeatedRows{2, 1, {{"x"}}}}, {}));
}

void tst_RowRepetition::partsWithAByteOrderMarkOrInUtf16()
{
    const std::string xml = DocxBuilder().bodyXml(table(row(cell(r("<q1>"))))).documentXml();
    // FF FE marks little-endian UTF-16, so each unit is written low byte first: the letter w,
    // 0x0077, becomes 77 00. The encoding named in the XML declaration is changed too, so that it
    // agrees with the bytes.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t c : QString::fromStdString(xml).replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16")).toStdU16String()) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    for (const std::string& part : {"\xEF\xBB\xBF" + xml, utf16}) {
        const std::optional<std::string> written = repeatRows(part, "word/document.xml", {RepeatedRows{1, 1, {{"один"}, {"два"}}}}, {});
        QVERIFY(written);
        const DocxPackage package = DocxPackage::fromBytes(DocxBuilder().part("word/document.xml", *written).build());
        QCOMPARE(package.text("word/document.xml"), QStringLiteral("один\nдва\n"));
    }
}

void tst_RowRepetition::tooManyRowsRefused()
{
    DocxLimits limits;
    // This is 65536 bytes. The values alone take 2000 × 40 = 80000 characters, so the limit is
    // passed whatever the markup around them adds.
    limits.partSize = 64 << 10;
    Rows rows(2000, std::vector<std::string>{std::string(40, 'x')});
    try {
        repeatRows(DocxBuilder().bodyXml(table(row(cell(r("<q1>"))))).documentXml(), "word/document.xml", {RepeatedRows{1, 1, rows}},
                   limits);
        QFAIL("the part grew beyond its limit");
    } catch (const EngineError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("таблица строк")), e.what());
    }
}

void tst_RowRepetition::savedOnceLetsItsRowsGo()
{
    // A fill saves its document once: the rows' part is let go before it is compressed, and
    // what is written is what any save writes. Saved once more, it must not write the part it
    // let go.
    const std::string bytes = DocxBuilder()
                                  .paragraph("Покупатель: <q1>")
                                  .bodyXml(table(row(cell(r("<q2:№>")) + cell(r("<q2>")) + cell(r("<q3>")) + cell(r("<q4>")))))
                                  .build();
    // Builds and fills a new document on each call, so both ways of saving start from equal
    // documents and neither meets what the other has let go.
    const auto filled = [&] {
        auto document = DocxDocument::fromBytes(bytes, "t.docx");
        document->repeatRows({goods(kThree)});
        document->fillField(1, FieldValue("ООО Ромашка"));
        return document;
    };
    vormid::package::StringSink usual;
    filled()->saveTo(usual, DocxDocument::Kind::Document);

    // Declared before the file and the stream, so it is destroyed after them and removes the
    // directory once they are done with it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path path = dir.filePath("счёт.docx").toStdString();
    const auto once = filled();
    vormid::package::AtomicFile file(path);
    once->saveOnceInto(file);
    file.commit();
    // Binary mode, because a package is a ZIP archive and translated line endings would corrupt
    // it.
    std::ifstream in(path, std::ios::binary);
    const DocxPackage written = DocxPackage::fromBytes(std::string(std::istreambuf_iterator<char>(in), {}));
    const DocxPackage expected = DocxPackage::fromBytes(usual.bytes());
    const QString differs = DocxPackage::differences(written, expected);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
    QCOMPARE(written.text("word/document.xml"),
             QStringLiteral("Покупатель: ООО Ромашка\n1\nСтул\n2\n1500\n2\nСтол\n1\n7000,50\n3\nШкаф\n3\n12000\n"));

    vormid::package::StringSink again;
    // A second save must fail loudly: the part with the rows is gone by now, and a save that went
    // through could not contain it.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, once->saveTo(again));
}

// Supplies a main without a GUI. The .moc include after it is needed because the Q_OBJECT class is
// declared in a .cpp and not in a header.
QTEST_GUILESS_MAIN(tst_RowRepetition)
#include "tst_RowRepetition.moc"

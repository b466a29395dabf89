// XLSX tables: the first sheet found through the workbook's relationships, shared and inline
// strings, numbers and dates as the cells' formats show them, the bounds of a hostile file;
// and the workbook written for users read back.

#include "package/StringSink.h"
#include "package/ZipReader.h"
#include "package/ZipWriter.h"
#include "tables/CellText.h"
#include "tables/XlsxTable.h"

#include "tables/ShownRows.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <stdexcept>

using namespace vormid::tables;
using Kind = CellFormat::Kind;

// Builds small XLSX packages in memory, reads them with readXlsx and compares the rows, and checks
// the number formatting beneath it directly through cellText and formatOfCode. Most of the
// workbook cases go through workbookWith, which wraps the given sheet rows, workbook properties
// and shared strings in a fixed package with decoy sheets and six cell styles. A cell's s
// attribute in these cases is therefore an index into that fixed style list, and changing the list
// changes what the cases mean. One case switches the process's numeric locale and has to put it
// back for the cases after it.
class tst_XlsxTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbers_data();
    void numbers();
    void formatCodes_data();
    void formatCodes();
    void workbook();
    void numbersUnderACommaLocale();
    void date1904();
    void controlCharacterReferences_data();
    void controlCharacterReferences();
    void rowLimitLeavesTheHeaderOut();
    void refusals_data();
    void refusals();
    void writtenReadBack();
};

namespace {

// Goes into the root element of each spreadsheet part; the r prefix must be declared because the
// sheets name their relationships with r:id.
const char* const kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string relationships(const std::string& body)
{
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body
           + "</Relationships>";
}

// The arguments are pasted in without escaping, so they have to be valid inside an XML attribute
// already.
std::string relationship(const std::string& id, const std::string& type, const std::string& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRels + type + "\" Target=\"" + target + "\"/>";
}

// A workbook whose first sheet is "Данные" in xl/worksheets/data.xml (rId7), with a second
// sheet before it in the package's order of files, so that only the relationships find it.
std::string workbookWith(const std::string& sheetData, const std::string& workbookPr = {},
                         const std::string& strings = {})
{
    vormid::package::StringSink sink;
    vormid::package::ZipWriter zip(sink);
    zip.addDeflated("[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    zip.addDeflated("_rels/.rels", relationships(relationship("rId1", "officeDocument", "xl/workbook.xml")));
    // The sheet listed first is hidden and leads to the decoy part, so the expected rows appear
    // only if the reader passes over it and takes "Данные", the first visible one. The sheetId
    // values run against the listed order, so choosing by them would go wrong as well.
    zip.addDeflated("xl/workbook.xml", std::string("<workbook ") + kMain + ">" + workbookPr
                                           + "<sheets><sheet name=\"Скрытый\" sheetId=\"3\" state=\"hidden\" r:id=\"rId2\"/>"
                                             "<sheet name=\"Данные\" sheetId=\"2\" r:id=\"rId7\"/>"
                                             "<sheet name=\"Другой\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // Both forms of target occur: relative ones resolve against xl/, while rId7 starts with a
    // slash and counts from the package root. The rId1 here is unrelated to the one in
    // _rels/.rels, since ids hold only within their own relationships part.
    zip.addDeflated("xl/_rels/workbook.xml.rels",
                    relationships(relationship("rId1", "worksheet", "worksheets/sheet1.xml")
                                  + relationship("rId2", "worksheet", "worksheets/sheet1.xml")
                                  + relationship("rId7", "worksheet", "/xl/worksheets/data.xml")
                                  + relationship("rId8", "styles", "styles.xml")
                                  + relationship("rId9", "sharedStrings", "strings.xml")));
    // The decoy's text would show up in the compared rows if this sheet were read by mistake.
    zip.addDeflated("xl/worksheets/sheet1.xml", std::string("<worksheet ") + kMain
                                                    + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>не тот лист"
                                                      "</t></is></c></row></sheetData></worksheet>");
    // Styles: 0 General, 1 "dd/mm/yyyy" (custom 164), 2 built-in 14, 3 built-in 4 (#,##0.00),
    // 4 built-in 22 (date and time), 5 built-in 49 (text).
    zip.addDeflated("xl/styles.xml", std::string("<styleSheet ") + kMain
                                         + "><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
                                           "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
                                           "<xf numFmtId=\"4\"/><xf numFmtId=\"22\"/><xf numFmtId=\"49\"/></cellXfs></styleSheet>");
    // With no strings given the part is still there but empty, so any shared index is out of
    // range; one refusal case relies on that.
    zip.addDeflated("xl/strings.xml", std::string("<sst ") + kMain + ">" + strings + "</sst>");
    zip.addDeflated("xl/worksheets/data.xml",
                    std::string("<worksheet ") + kMain + "><sheetData>" + sheetData + "</sheetData></worksheet>");
    // The archive must be finished before the bytes are taken from the sink, because a zip's
    // central directory is written last.
    zip.finish();
    return sink.take();
}


} // namespace

void tst_XlsxTable::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("numFmtId");
    QTest::addColumn<QString>("text");

    QTest::newRow("integer") << 150000.0 << 0 << QStringLiteral("150000");
    QTest::newRow("fraction") << 0.5 << 0 << QStringLiteral("0,5");
    // The sum is 0.30000000000000004 as a double; the text must not show that tail.
    QTest::newRow("binary noise") << 0.1 + 0.2 << 0 << QStringLiteral("0,3");
    QTest::newRow("negative") << -2.25 << 0 << QStringLiteral("-2,25");
    QTest::newRow("large") << 123456789012.0 << 0 << QStringLiteral("123456789012");
    QTest::newRow("#,##0.00: no thousands separator") << 1234567.891 << 4 << QStringLiteral("1234567,89");
    // Halves round away from zero: 2.5 gives 3, and 0.125 as a percentage is 12.5 and gives 13.
    // Rounding halves to even would give 2 and 12.
    QTest::newRow("0: rounded") << 2.5 << 1 << QStringLiteral("3");
    QTest::newRow("0%") << 0.125 << 9 << QStringLiteral("13%");
    // Serial 45292 is 1 January 2024; 64 days later, in a leap year, is 5 March. The fraction is
    // the time of day, so .5 is 12:00 and .75 is 18:00.
    QTest::newRow("date") << 45356.0 << 14 << QStringLiteral("05.03.2024");
    QTest::newRow("date, time of day dropped") << 45356.75 << 14 << QStringLiteral("05.03.2024");
    QTest::newRow("date and time") << 45356.5 << 22 << QStringLiteral("05.03.2024 12:00");
    QTest::newRow("1900: last day before the false leap day") << 59.0 << 14 << QStringLiteral("28.02.1900");
    // Spreadsheets count a 29 February 1900 that never was. Serial 60 has to show it, and 61 is
    // then 1 March; plain day arithmetic from serial 1 would be a day ahead from there on.
    QTest::newRow("1900: the false leap day") << 60.0 << 14 << QStringLiteral("29.02.1900");
    QTest::newRow("1900: after it") << 61.0 << 14 << QStringLiteral("01.03.1900");
    QTest::newRow("1900: first day") << 1.0 << 14 << QStringLiteral("01.01.1900");
    // No date stands for a negative serial, so the date format is dropped and the plain number
    // shown.
    QTest::newRow("date before the first: a number") << -1.0 << 14 << QStringLiteral("-1");
    QTest::newRow("time") << 0.75 << 20 << QStringLiteral("18:00");
}

void tst_XlsxTable::numbers()
{
    QFETCH(double, value);
    QFETCH(int, numFmtId);
    QFETCH(QString, text);
    QCOMPARE(cellText(value, builtInFormat(numFmtId)), text);
}

void tst_XlsxTable::formatCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("decimals");

    QTest::newRow("dd/mm/yyyy") << QStringLiteral("dd/mm/yyyy") << int(Kind::Date) << 0;
    // Only the unquoted d, m and y decide the kind: the locale in brackets, the escaped blank, the
    // quoted "г." and the text section after the semicolon must not disturb it.
    QTest::newRow("Russian long date") << QStringLiteral("[$-419]d mmmm yyyy\\ \"г.\";@") << int(Kind::Date) << 0;
    QTest::newRow("mmm-yy") << QStringLiteral("mmm\\-yy") << int(Kind::Date) << 0;
    QTest::newRow("h:mm") << QStringLiteral("h:mm") << int(Kind::Time) << 0;
    // Without an hour, mm could be taken for months; the seconds after it make it minutes.
    QTest::newRow("mm:ss is a time") << QStringLiteral("mm:ss") << int(Kind::Time) << 0;
    QTest::newRow("quoted d is text") << QStringLiteral("0\" d\"") << int(Kind::Fixed) << 0;
    // The d in [Red] must not turn the format into a date, and the two decimals come from one
    // section, not from both added up.
    QTest::newRow("roubles") << QStringLiteral("#,##0.00\\ \"₽\";[Red]\\-#,##0.00\\ \"₽\"") << int(Kind::Fixed) << 2;
    QTest::newRow("percent") << QStringLiteral("0.0%") << int(Kind::Percent) << 1;
    QTest::newRow("text") << QStringLiteral("@") << int(Kind::General) << 0;
    // Has two decimals in its code but is General, so the number is shown plainly and the decimals
    // column is not compared.
    QTest::newRow("scientific") << QStringLiteral("0.00E+00") << int(Kind::General) << 0;
}

void tst_XlsxTable::formatCodes()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    QFETCH(int, decimals);
    const CellFormat format = formatOfCode(code);
    QCOMPARE(int(format.kind), kind);
    // For the other kinds the expected 0 is only a filler, so it is not checked.
    if (format.kind == Kind::Fixed || format.kind == Kind::Percent)
        QCOMPARE(format.decimals, decimals);
}

void tst_XlsxTable::workbook()
{
    // String 1 is split into two formatted runs that must be joined, while its phonetic text "x"
    // must stay out. In string 2 the outer blanks are kept and _x000D_ stands for a carriage
    // return.
    const std::string strings = "<si><t>Документ</t></si><si><r><t>Стороны: </t></r><r><rPr><b/></rPr><t>Покупатель</t></r>"
                                "<rPh><t>x</t></rPh></si><si><t xml:space=\"preserve\"> Договор_x000D_1 </t></si>";
    // Row 1 skips C1, which must come back as an empty cell so that later cells keep their
    // columns. Row 2 is empty: it is left out, yet the next row remains 3. B3 has a formula, and
    // its stored value is what counts. The last row has no number and follows as 4; its empty
    // third cell still takes up column C.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"D1\" t=\"inlineStr\">"
        "<is><t>Цена</t></is></c><c r=\"E1\" t=\"inlineStr\"><is><t>Дата</t></is></c></row>"
        "<row r=\"2\"/>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\" t=\"str\"><f>A1</f><v>ООО &quot;Ромашка&quot;</v></c>"
        "<c r=\"D3\" s=\"3\"><v>150000</v></c><c r=\"E3\" s=\"1\"><v>45356</v></c></row>"
        // No references: cells follow each other from column A.
        "<row><c t=\"b\"><v>1</v></c><c s=\"5\" t=\"inlineStr\"><is><t>007</t></is></c><c/><c s=\"2\"><v>45657</v></c><c><v>0.5</v></c></row>";
    const Table table = readXlsx(workbookWith(rows, {}, strings));
    // D3 has style 3, hence two decimals and no thousands separator. E3's own format is written
    // with slashes, but dates are shown with dots all the same.
    QCOMPARE(vormid::test::shownRows(table), (QStringList{QStringLiteral("1:Документ|Стороны: Покупатель||Цена|Дата"),
                                        QStringLiteral("3: Договор\r1 |ООО \"Ромашка\"||150000,00|05.03.2024"),
                                        QStringLiteral("4:ИСТИНА|007||31.12.2024|0,5")}));
}

// A Russian desktop reads numbers with a comma in the C library; the file's numbers keep
// their point.
void tst_XlsxTable::numbersUnderACommaLocale()
{
    // The locale is built into a directory of its own, so the test needs the localedef tool but
    // not an installed Russian locale.
    QTemporaryDir locales;
    QVERIFY(locales.isValid());
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     locales.filePath(QStringLiteral("ru_RU.UTF-8"))});
    QVERIFY2(localedef.waitForFinished(60000) && localedef.exitCode() == 0,
             "localedef could not build ru_RU.UTF-8: install Debian's locales package (scripts/install-deps)");
    // Has to be set before setlocale, which looks up the freshly built locale through it.
    qputenv("LOCPATH", locales.path().toLocal8Bit());
    QVERIFY(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"));
    // Proves the comma is really in force; otherwise the comparison below would pass without
    // testing anything.
    QCOMPARE(std::localeconv()->decimal_point, ",");
    // Runs on each way out from here on, a failed comparison included, since the locale belongs to
    // the whole process. Declared after the temporary directory, it is destroyed first, so the
    // locale is dropped before its files are deleted.
    const auto restore = qScopeGuard([] {
        std::setlocale(LC_NUMERIC, "C");
        qunsetenv("LOCPATH");
    });
    // A locale-dependent parser would stop at the point and read 0.5 as 0 and 1234.567 as 1234.
    const std::string rows = "<row r=\"1\"><c r=\"A1\"><v>0.5</v></c><c r=\"B1\" s=\"3\"><v>1234.567</v></c>"
                             "<c r=\"C1\" s=\"2\"><v>45356.75</v></c></row>";
    QCOMPARE(vormid::test::shownRows(readXlsx(workbookWith(rows))),
             QStringList{QStringLiteral("1:0,5|1234,57|05.03.2024")});
}

void tst_XlsxTable::date1904()
{
    // In the 1904 system day 0 is 1 January 1904, 1462 serials after the 1900 system's start:
    // 43894 + 1462 = 45356, the same 5 March 2024 as in the other cases.
    const std::string rows = "<row r=\"1\"><c r=\"A1\" s=\"2\"><v>0</v></c><c r=\"B1\" s=\"2\"><v>43894</v></c></row>";
    QCOMPARE(vormid::test::shownRows(readXlsx(workbookWith(rows, "<workbookPr date1904=\"1\"/>"))),
             QStringList{QStringLiteral("1:01.01.1904|05.03.2024")});
}

// A reference to a character XML cannot hold keeps its place in the cell's text, the NUL too
// (which would end it), so that what reads the table can refuse it; other references stay.
void tst_XlsxTable::controlCharacterReferences_data()
{
    QTest::addColumn<QString>("text"); // the cell's XML
    QTest::addColumn<QString>("value");
    // The NUL is appended as a QChar, so the expected string keeps its full length with the
    // character in the middle.
    QTest::newRow("NUL") << "до&#0;после" << QStringLiteral("до") + QChar(0) + QStringLiteral("после");
    QTest::newRow("hexadecimal, leading zeros") << "a&#x001B;b" << QStringLiteral("a") + QChar(0x1B) + QStringLiteral("b");
    QTest::newRow("two in a row") << "&#1;&#31;" << QString(QChar(1)) + QChar(31);
    QTest::newRow("a tab and a line break stay") << "a&#9;b&#10;c" << QStringLiteral("a\tb\nc");
    // Decimal and hexadecimal references to ordinary letters and &amp; are decoded as usual; the
    // final "&#0" has no semicolon, so it is no reference and stays as text.
    QTest::newRow("other references stay") << "&#1082;&#x43E;&amp;&#0" << QStringLiteral("ко&&#0");
}

void tst_XlsxTable::controlCharacterReferences()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    const std::string xml = text.toStdString();
    // The same XML is read twice, through the shared string in A2 and the inline string in B2,
    // because both ways must treat the references alike.
    const std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Документ</t></is></c></row>"
                             "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>"
                             + xml + "</t></is></c></row>";
    const Table table = readXlsx(workbookWith(rows, {}, "<si><t>" + xml + "</t></si>"));
    QCOMPARE(table.rows.size(), 2);
    QCOMPARE(table.rows.at(1).cells, (QStringList{value, value}));
}

// The limit counts the rows below the header: exactly so many are read.
void tst_XlsxTable::rowLimitLeavesTheHeaderOut()
{
    std::string rows;
    // One header and three rows below it: a limit of 3 lets all four through, a limit of 2 does
    // not.
    for (int r = 1; r <= 4; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c t=\"inlineStr\"><is><t>x</t></is></c></row>";
    TableLimits limits;
    limits.rows = 3;
    QCOMPARE(readXlsx(workbookWith(rows), limits).rows.size(), 4);
    limits.rows = 2;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, readXlsx(workbookWith(rows), limits));
}

void tst_XlsxTable::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // A table saved as CSV under the name of a workbook is told as such, in a spreadsheet's words.
    QTest::newRow("CSV named .xlsx") << QByteArray("Документ;Поле\n") << QStringLiteral("не книга Excel (.xlsx), а текстовый файл");
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end; the same goes for the next case.
    QTest::newRow("old .xls") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12)
                              << QStringLiteral("книга Excel старого формата (.xls)");
    QTest::newRow("cut short") << QByteArray("PK\x03\x04\x14\0\0\0", 8) << QStringLiteral("это не zip-архив, либо файл обрезан");
    // Four MiB of blanks deflate to very little but exceed the 2 MiB of inflated data that
    // refusals() allows.
    const std::string bomb(4 << 20, ' ');
    QTest::newRow("zip bomb") << QByteArray::fromStdString(workbookWith("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>"
                                                                        + bomb + "</t></is></c></row>"))
                              << QStringLiteral("zip-бомб");
    QTest::newRow("shared string out of range")
        << QByteArray::fromStdString(workbookWith("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>"))
        << QStringLiteral("строку, которой нет");
    QTest::newRow("bad reference") << QByteArray::fromStdString(workbookWith("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"))
                                   << QStringLiteral("ссылка");
    // XFD is column 16384 (24·676 + 6·26 + 4). A single filled cell there counts with all the
    // empty ones before it, which is far over the 1000 cells allowed.
    QTest::newRow("far column") << QByteArray::fromStdString(workbookWith("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>"))
                                << QStringLiteral("ячеек");
}

void tst_XlsxTable::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // These limits hold for each entry of refusals_data, so an entry meant to fail for another
    // reason has to stay within them.
    TableLimits limits;
    limits.inflatedTotal = 2 << 20;
    limits.cells = 1000;
    try {
        readXlsx(bytes.toStdString(), limits);
        QFAIL("the workbook was read");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
        // Guards the wording: a message about a spreadsheet must not speak of a Word document.
        QVERIFY2(!QString::fromUtf8(e.what()).contains(QStringLiteral("Word")), e.what());
    }
}

void tst_XlsxTable::writtenReadBack()
{
    // Markup characters, leading zeros, quotes, a tab, a CR LF and a control character: each must
    // survive the way into XML and back.
    const QList<QStringList> rows{
        {QStringLiteral("Документ"), QStringLiteral("Стороны: Покупатель <ООО & Ко>")},
        {QStringLiteral("007"), QStringLiteral("две\r\nстроки \"в кавычках\"\tи\x01")},
    };
    const std::string workbook = xlsxWorkbook(rows);
    // No control character but tab and line feed in the XML: a spreadsheet refuses them.
    const vormid::package::ZipReader zip(workbook, 100);
    bool exceeded = false;
    // The text is copied into a string because the result of inflate is a temporary, and a view
    // into it must not outlive this statement.
    const std::string sheet(zip.inflate(*zip.find("xl/worksheets/sheet1.xml"), 1 << 20, exceeded).view());
    // The test for c > 0 passes over the bytes of Cyrillic letters, which are negative where char
    // is signed. A raw CR fails here too, so the CR and the \x01 of the second row must be in the
    // XML in escaped form, and the comparison below shows that they are restored.
    QVERIFY(std::none_of(sheet.begin(), sheet.end(), [](char c) { return c > 0 && c < 0x20 && c != '\t' && c != '\n'; }));
    const Table table = readXlsx(workbook);
    QCOMPARE(table.rows.size(), 2);
    QCOMPARE(table.rows.at(0).cells, rows.at(0));
    QCOMPARE(table.rows.at(1).cells, rows.at(1));
    QCOMPARE(table.rows.at(1).number, 2);
}

// The test class is defined in this source file, so its moc output has to be included below; no
// GUI application is needed to run it.
QTEST_GUILESS_MAIN(tst_XlsxTable)
#include "tst_XlsxTable.moc"

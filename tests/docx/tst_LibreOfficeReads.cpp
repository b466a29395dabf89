// LibreOffice, a reader nobody here wrote, opens filled documents and shows the values; and
// documents LibreOffice wrote can be filled.

#include "docx/DocxBuilder.h"
#include "docx/RowRepetition.h"
#include "docx/WordApplication.h"
#include "util/LibreOfficeText.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vormid::engine;
using vormid::test::LibreOfficeText;

// The tests go through files and a separate program: a document is built, in two of them first
// rewritten by LibreOffice, then filled through WordApplication and turned into text by
// LibreOffice. What is compared is that text, so the document must be readable outside the engine.
class tst_LibreOfficeReads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void showsFilledValues();
    void fillsWhatLibreOfficeWrote();
    void invoiceTableLibreOfficeWrote();
};

// Qt Test calls this before every test function. A failure here means the function is not run and
// counts as failed, so a machine without LibreOffice cannot report success.
void tst_LibreOfficeReads::init()
{
    if (LibreOfficeText::program().isEmpty())
        QFAIL("LibreOffice (soffice) is not installed: run scripts/install-deps "
              "(it installs libreoffice-writer-nogui)");
}

void tst_LibreOfficeReads::showsFilledValues()
{
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("шаблон.docx"));
    const QString outputPath = dir.filePath(QStringLiteral("документ.docx"));
    // <q2> is split over four runs and <Q3> is in upper case, so the filled document has had runs
    // merged before LibreOffice sees it.
    DocxBuilder()
        .heading("Договор № <q1>")
        .splitParagraph({"Заказчик: <", "q", "2", ">, дата <Q3>."})
        .tableCell("Сумма: <q4>")
        .paragraph("Примечание: <q5>")
        .save(templatePath.toStdString());
    WordApplication word;
    word.open(templatePath.toStdString());
    // values[k - 1] belongs to <qk>. The second holds characters that XML must escape, the fourth
    // a tab and the fifth a line break; all three must reach the reader as typed.
    const std::vector<std::string> values = {"17/2024", "ООО «Ромашка» & Co <Ltd>", "1 марта", "100\t000 руб.", "строка 1\nстрока 2"};
    for (std::size_t k = 1; k <= values.size(); ++k)
        word.replaceAll(anchorText(static_cast<unsigned>(k)), values[k - 1]);
    word.saveAs(outputPath.toStdString());
    word.quit();

    QString error;
    const QString text = LibreOfficeText::convert(outputPath, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const char* expected : {"Договор № 17/2024", "Заказчик: ООО «Ромашка» & Co <Ltd>, дата 1 марта.", "Сумма: 100\t000 руб.",
                                 "Примечание: строка 1\nстрока 2"}) {
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    }
    // Looks for what is left of an anchor. The "<Ltd>" of the second value does not match, as no q
    // follows its bracket.
    QVERIFY2(!text.contains(QStringLiteral("<q")), qPrintable(text));
}

void tst_LibreOfficeReads::fillsWhatLibreOfficeWrote()
{
    QTemporaryDir dir;
    const QString sourcePath = dir.filePath(QStringLiteral("source.docx"));
    DocxBuilder().paragraph("Имя: <q1>").tableCell("<q2>").header("Верх <q1>").save(sourcePath.toStdString());
    QString error;
    const QString written = LibreOfficeText::convertTo(sourcePath, QStringLiteral("docx:MS Word 2007 XML"), dir.filePath(QStringLiteral("lo")), &error);
    QVERIFY2(!written.isEmpty(), qPrintable(error));

    WordApplication word;
    word.open(written.toStdString());
    // Field 1 stands in the body and in the header, field 2 in the table cell. LibreOffice has
    // written the XML anew, and the anchors must still be found in its way of dividing text into
    // runs.
    QCOMPARE(word.anchors(), (std::map<unsigned, std::size_t>{{1, 2}, {2, 1}}));
    word.replaceAll("<q1>", "Анна");
    word.replaceAll("<q2>", "ячейка");
    const QString outputPath = dir.filePath(QStringLiteral("filled.docx"));
    word.saveAs(outputPath.toStdString());
    const QString text = LibreOfficeText::convert(outputPath, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(text.contains(QStringLiteral("Имя: Анна")) && text.contains(QStringLiteral("ячейка")), qPrintable(text));
}

void tst_LibreOfficeReads::invoiceTableLibreOfficeWrote()
{
    // An invoice's table as LibreOffice stores it (its own row and cell properties, a cell
    // merged across two columns): the items' row written once per item, the row of totals
    // after them kept once with the column's sum, and LibreOffice reads every row back.
    QTemporaryDir dir;
    // The cell properties come before the paragraph, as the schema orders them. With no properties
    // given, an empty w:tcPr is written.
    const auto cell = [](const std::string& text, const std::string& properties = {}) {
        return "<w:tc><w:tcPr>" + properties + "</w:tcPr><w:p>" + DocxBuilder::run(text) + "</w:p></w:tc>";
    };
    const std::string table =
        "<w:tbl><w:tblPr><w:tblBorders><w:insideH w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w=\"700\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
        "<w:tr>" + cell("№") + cell("Товар") + cell("Кол-во") + cell("Сумма") + "</w:tr>"
        "<w:tr>" + cell("<q2:№>") + cell("<q2>") + cell("<q3>") + cell("<q4:сумма>") + "</w:tr>"
        "<w:tr>" + cell("Итого", "<w:gridSpan w:val=\"3\"/>") + cell("<q4:итого сумма>") + "</w:tr></w:tbl>";
    const QString sourcePath = dir.filePath(QStringLiteral("счёт.docx"));
    DocxBuilder().paragraph("Счёт для <q1>").bodyXml(table).save(sourcePath.toStdString());
    QString error;
    const QString written = LibreOfficeText::convertTo(sourcePath, QStringLiteral("docx:MS Word 2007 XML"), dir.filePath(QStringLiteral("lo")), &error);
    QVERIFY2(!written.isEmpty(), qPrintable(error));

    WordApplication word;
    word.open(written.toStdString());
    // Each inner list is one item: its values for fields 2, 3 and 4. The number in <q2:№> is not
    // among them; it comes from the row's position and gives 1, 2 and 3.
    word.repeatRows({RepeatedRows{2, 3, {{"Стул", "2", "1500"}, {"Стол", "1", "7000,5"}, {"Шкаф", "3", "12000"}}}});
    word.replaceAll("<q1>", "ООО «Ромашка»");
    // The whole column goes to the total: 1500 + 7000,5 + 12000 = 20500,5, shown as "20 500,50".
    word.fillField(4, FieldValue("", {"1500", "7000,5", "12000"}));
    const QString outputPath = dir.filePath(QStringLiteral("filled.docx"));
    word.saveAs(outputPath.toStdString());
    // The groups of digits are parted by no-break spaces. They become plain spaces here so that
    // the expected lines can be written plainly.
    const QString text = LibreOfficeText::convert(outputPath, &error).replace(QChar(0x00A0), QLatin1Char(' '));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected{"Счёт для ООО «Ромашка»", "№", "Товар", "Кол-во", "Сумма", "1", "Стул", "2", "1 500,00",
                               "2", "Стол", "1", "7 000,50", "3", "Шкаф", "3", "12 000,00", "Итого", "20 500,50"};
    // value(i) gives an empty string past the end, so missing lines fail the comparison and do not
    // read out of range.
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(lines.value(i).trimmed(), expected.at(i));
}

QTEST_GUILESS_MAIN(tst_LibreOfficeReads)
#include "tst_LibreOfficeReads.moc"

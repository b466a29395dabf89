// Reading a document's anchors and its broken anchors: the rule on a paragraph's text, and
// the stories of a real document (headers, notes, text boxes, anchors split over runs), read
// from the markup and from the parsed parts alike.

#include "docx/AnchorScan.h"
#include "docx/DocxBuilder.h"
#include "docx/DocxDocument.h"
#include "docx/ParagraphText.h"
#include "docx/ParsedTemplate.h"
#include "docx/TemplateParts.h"
#include "package/XmlPart.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

using namespace vormid::engine;
using namespace vormid::package;

namespace {

// "<q1> <q3>x2 <q4:дата> | «<q 3>» «q3>»x2 «<q5:даты>: неизвестная форма»": the anchors with their
// counts and their forms, then the broken spellings, with the reason when there is one.
QString described(const AnchorScan& scan)
{
    // The count covers occurrences with and without a form, while the forms are listed once each.
    // Text with <q3:сумма прописью>, <q3:Сумма  прописью> and a plain <q3> gives "<q3>x3" followed
    // by two form entries.
    QStringList anchors;
    for (const auto& [number, count] : scan.counts()) {
        anchors.append(QStringLiteral("<q%1>").arg(number) + (count > 1 ? QStringLiteral("x%1").arg(count) : QString()));
        // A number may have no entry among the forms, so the lookup has to allow for a miss.
        if (const auto forms = scan.forms().find(number); forms != scan.forms().end()) {
            for (const vormid::forms::Form& form : forms->second)
                anchors.append(QStringLiteral("<q%1:%2>").arg(number).arg(QString::fromStdString(form.text())));
        }
    }
    QStringList broken;
    for (const AnchorScan::Broken& b : scan.broken()) {
        broken.append(QStringLiteral("«%1").arg(QString::fromStdString(b.text))
                      + (b.reason.empty() ? QString() : QStringLiteral(": ") + QString::fromStdString(b.reason))
                      + QStringLiteral("»") + (b.count > 1 ? QStringLiteral("x%1").arg(b.count) : QString()));
    }
    // The separator is written even when both lists are empty, so a text without anchors gives " |
    // ", not an empty string.
    return anchors.join(QLatin1Char(' ')) + QStringLiteral(" | ") + broken.join(QLatin1Char(' '));
}

// A tab in the text stands for whatever interrupts it (a tab, a break, an object).
std::u32string paragraphText(const QString& text)
{
    std::u32string result;
    // toUcs4 joins surrogate pairs, so one character outside the basic plane stays one element of
    // the result.
    for (const char32_t c : text.toUcs4())
        result.push_back(c == U'\t' ? ParagraphText::kBreak : c);
    return result;
}

// The content goes in unescaped and without a run around it, so the caller has to pass whole runs,
// such as the one textBox returns.
std::string p(const std::string& content)
{
    return "<w:p>" + content + "</w:p>";
}

// A text box, as Word writes it: the DrawingML copy and the VML fallback.
std::string textBox(const std::string& paragraphs)
{
    // The same paragraphs are inserted twice, so a scan that read both copies would count <q5>
    // twice where the story test expects it once.
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:inline><wp:extent cx=\"2000000\" cy=\"500000\"/>"
           "<wp:docPr id=\"1\" name=\"Text Box 1\"/><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
           "<wps:wsp><wps:txbx><w:txbxContent>"
           + paragraphs
           + "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></mc:Choice>"
             "<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>"
           + paragraphs + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

} // namespace

// The data-driven rule test feeds plain text to a fresh scan for each row. The story test builds a
// real file and compares two ways of scanning it, including the per-story counts that described()
// leaves out.
class tst_AnchorScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the rows of rule() by this name with the _data suffix, so the two have to be
    // renamed together.
    void rule_data();
    void rule();
    void storiesOfADocument();
};

void tst_AnchorScan::rule_data()
{
    // The column names and types have to match the QFETCH calls in rule(). Plain literals in the
    // rows are stored as UTF-8 QStrings.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << " | ";
    QTest::newRow("anchor") << "Договор <q1> от <q2>" << "<q1> <q2> | ";
    QTest::newRow("capital Q is filled") << "<Q7>" << "<q7> | ";
    QTest::newRow("one anchor twice, ten apart from one") << "<q1><q10><q1>" << "<q1>x2 <q10> | ";
    // This is 2^32 - 1, the top of a 32-bit unsigned number. One more, in the "number too large"
    // row, has to be reported as broken and not wrap round to 0.
    QTest::newRow("largest number") << "<q4294967295>" << "<q4294967295> | ";
    QTest::newRow("extra brackets hold an anchor") << "<<q3> и <q4>>" << "<q3> <q4> | ";

    QTest::newRow("space after q") << "<q 3>" << " | «<q 3>»";
    QTest::newRow("space after <") << "< q3>" << " | «< q3>»";
    QTest::newRow("space before >") << "<Q3 >" << " | «<Q3 >»";
    // A number may not begin with zero, which rules out 0 itself as well as 03.
    QTest::newRow("leading zero") << "<q03> и <q0>" << " | «<q03>» «<q0>»";
    QTest::newRow("number too large") << "<q4294967296>" << " | «<q4294967296>»";
    QTest::newRow("no opening bracket") << "сумма q3> рублей" << " | «q3>»";
    // The reported text ends after the digits, so the comma that follows the first one is not part
    // of it.
    QTest::newRow("no closing bracket") << "дата <q3, место <q4" << " | «<q3» «<q4»";
    // A break ends the reported text, so the ">" beyond it is left out.
    QTest::newRow("interrupted before >") << "<q5\t>" << " | «<q5»";
    QTest::newRow("fullwidth") << "＜ｑ３＞" << " | «＜ｑ３＞»";
    QTest::newRow("angle quotes") << "‹q3›" << " | «‹q3›»";
    QTest::newRow("no-break space") << "<q\u00A03>" << " | «<q\u00A03>»";
    QTest::newRow("the same spelling counted") << "<q 3> <q 3>" << " | «<q 3>»x2";
    // The ">" that closes <q2> is used up by that anchor, and the broken spelling starts at the
    // "q" after it.
    QTest::newRow("anchor then missing <") << "<q2>q3>" << "<q2> | «q3>»";

    // Runs of blanks inside a form shrink to one, but case is kept, so the two spellings stay two
    // forms.
    QTest::newRow("a form") << "<q3:сумма прописью> и <q3:Сумма  прописью>, <q3>" << "<q3>x3 <q3:сумма прописью> <q3:Сумма прописью> | ";
    QTest::newRow("a form with blanks around it") << "<Q4: дата >" << "<q4> <q4:дата> | ";
    // The spelling is right and only the form is not known, so a reason is given. The anchor is
    // not counted at all: the left side stays empty.
    QTest::newRow("an unknown form") << "<q3:прописю>" << " | «<q3:прописю>: неизвестная форма»";
    QTest::newRow("no form after the colon") << "<q3:>" << " | «<q3:>: неизвестная форма»";
    QTest::newRow("space before the colon") << "<q3 :дата>" << " | «<q3 :дата>»";
    // The broken text runs up to the next "<", keeping its trailing blank, and <q4> after it is
    // still read as an anchor.
    QTest::newRow("a form without >") << "<q3:дата и <q4>" << "<q4> | «<q3:дата и »";
    QTest::newRow("a form interrupted") << "<q3:да\tта>" << " | «<q3:да»";
    QTest::newRow("a form closed by a look-alike") << "<q3:дата›" << " | «<q3:дата›»";

    // A "q3>" followed by a digit or "=" reads as a comparison, unlike "q3> рублей" above, which
    // counts as a lost bracket.
    QTest::newRow("comparisons") << "a < b, c > d, если q3>0, q3>=1, q3 > 0" << " | ";
    QTest::newRow("no digits") << "<q> <quote> <q-1>" << " | ";
    QTest::newRow("inside a word") << "faq3> и <q3a" << " | ";
    // A blank between "q" and the digits makes a broken anchor, but a break there leaves nothing
    // to report.
    QTest::newRow("interrupted after q") << "<q\t3>" << " | ";
}

void tst_AnchorScan::rule()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    AnchorScan scan;
    // The story has no effect on the outcome here, because described() does not print it.
    scan.addText(paragraphText(text), Story::Body);
    QCOMPARE(described(scan), expected);
}

void tst_AnchorScan::storiesOfADocument()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("t.docx")).toStdString();
    // The pieces of a split paragraph become separate runs, so "<", "Q", "2", ">" has to be joined
    // before it reads as <q2>. Valid and broken anchors are spread over several stories to check
    // where each is found.
    DocxBuilder()
        .paragraph("Заказчик <q1>")
        .splitParagraph({"Исполнитель <", "Q", "2", ">"})
        .tableCell("<q3> <q 4>")
        .bodyXml(p(textBox(p(DocxBuilder::run("<q5> q6>")))))
        .splitParagraph({"<q", "10:", "Дата ", "полностью>", " <q11:дат>"})
        .header("<q1> <q03>")
        .footer("<q7>")
        .footnote("<q8")
        .endnote("<q9>")
        .save(path);

    const AnchorScan scan = AnchorScan::of(std::filesystem::path(path));
    // Anchors come in numeric order, so 10 follows 9. Broken ones come story by story: the body
    // with its text box, then the header, then the footnote.
    QCOMPARE(described(scan), QStringLiteral("<q1>x2 <q2> <q3> <q5> <q7> <q9> <q10> <q10:Дата полностью> | «<q 4>» «q6>» "
                                             "«<q11:дат>: неизвестная форма» «<q03>» «<q8»"));
    // Read from the markup as above, or from each part's parsed tree: the same.
    AnchorScan parsed;
    const auto document = ParsedTemplate::open(path);
    for (const TemplateParts::TextPart& part : document->parts().textParts) {
        QVERIFY(part.index);
        parsed.addPart(XmlPart(part.name, std::string(part.xml.view())));
    }
    QCOMPARE(described(parsed), described(scan));
    // described() shows totals alone, so the split by story is compared separately.
    QCOMPARE(parsed.anchors(), scan.anchors());
    // The engine reads the same forms.
    QCOMPARE(document->anchorForms().size(), std::size_t{1});
    // The "дат" of <q11:дат> is no known form, which leaves 10 as the sole key.
    QCOMPARE(document->anchorForms().at(10).front().text(), std::string("Дата полностью"));
    // The text box's fallback copy is not counted again, as the engine counts anchors.
    QCOMPARE(scan.counts(), DocxDocument::open(path)->anchors());

    // The two entries add up to the "<q1>x2" above.
    QCOMPARE(scan.anchors().at(1), (std::map<Story, std::size_t>{{Story::Body, 1}, {Story::Header, 1}}));
    QCOMPARE(scan.anchors().at(3), (std::map<Story, std::size_t>{{Story::Body, 1}}));
    QCOMPARE(scan.anchors().at(5), (std::map<Story, std::size_t>{{Story::TextBox, 1}}));
    QCOMPARE(scan.anchors().at(7), (std::map<Story, std::size_t>{{Story::Footer, 1}}));
    QCOMPARE(scan.anchors().at(9), (std::map<Story, std::size_t>{{Story::Endnote, 1}}));
    // The names follow the order of the broken list: <q 4>, q6>, <q11:дат>, <q03>, <q8. The table
    // cell that holds <q 4> counts as body text.
    QStringList stories;
    for (const AnchorScan::Broken& broken : scan.broken())
        stories.append(QString::fromUtf8(storyName(broken.story)));
    QCOMPARE(stories, (QStringList{"основной текст", "надпись", "основной текст", "верхний колонтитул", "сноска"}));
}

QTEST_GUILESS_MAIN(tst_AnchorScan)
#include "tst_AnchorScan.moc"

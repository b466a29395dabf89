// Replace all, as Word's Find with Replace = 2 and no other option: where text is found,
// what the replacement becomes, and what is left of the document around it.

#include "docx/DocxBuilder.h"
#include "docx/DocxDocument.h"
#include "docx/ParsedTemplate.h"
#include "package/StringSink.h"
#include "docx/WordApplication.h"
#include "util/DocxPackage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace vormid::engine;
using namespace vormid::package;
using vormid::test::DocxPackage;

namespace {

std::string r(const std::string& text, const std::string& properties = {})
{
    return DocxBuilder::run(text, properties);
}

// The content goes in as XML. Plain text has to come through r(), which escapes it, or be escaped
// by hand as in the rows with "&lt;q1&gt;".
std::string p(const std::string& content)
{
    return "<w:p>" + content + "</w:p>";
}

// A text box, as Word writes it: the DrawingML copy and the VML fallback.
std::string textBox(const std::string& paragraphs)
{
    // The same paragraphs go into both branches. The text of the part therefore shows them twice,
    // while a replacement made in both copies counts once, as the expected counts of the text box
    // rows say.
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
           "simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\">"
           "<wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"2000000\" cy=\"500000\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
           "<wp:docPr id=\"1\" name=\"Text Box 1\"/><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
           "<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>"
           + paragraphs
           + "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
             "<mc:Fallback><w:pict><v:shape style=\"width:160pt;height:40pt\"><v:textbox><w:txbxContent>"
           + paragraphs + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

// The memory is reserved at once, since deepNesting repeats its tags up to a million times.
std::string repeat(const std::string& text, int times)
{
    std::string repeated;
    repeated.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// A find and its replacement; a find "#k" fills field k (fillField), its anchors with a form
// too.
using Step = std::pair<std::string, std::string>;

// The outcome of one run over a document. If refused is set, counts covers just the steps before
// the refusal, and package is an unrelated empty document that must not be compared.
struct Filled
{
    std::vector<std::size_t> counts;
    // The anchors still in the document after the last step, by field number, with how often each
    // occurs.
    std::map<unsigned, std::size_t> anchors;
    DocxPackage package;
    // How the one pass differs from one replacement after another, if it does.
    QString differs;
    // Why a step refused (a form that cannot take its value), if one did.
    QString refused;
};

// Runs the steps in order on a fresh document in the given mode and reads the saved bytes back.
// Only a refusal by a step is caught; an error while saving leaves the function and fails the
// test.
Filled fillIn(const std::string& bytes, const std::vector<Step>& steps, DocxDocument::Mode mode)
{
    auto document = DocxDocument::fromBytes(bytes, "t.docx", {}, mode);
    std::vector<std::size_t> counts;
    try {
        for (const auto& [find, replacement] : steps) {
            // "#2" fills field 2 through fillField, any other find goes to replaceAll. A text that
            // itself begins with # can therefore not be used as a find here.
            counts.push_back(find.starts_with('#') ? document->fillField(static_cast<unsigned>(std::stoul(find.substr(1))), replacement)
                                                   : document->replaceAll(find, replacement));
        }
    } catch (const EngineError& e) {
        // package needs a value even when nothing was saved, so it gets a newly built document.
        return {counts, {}, DocxPackage::fromBytes(DocxBuilder().build()), {}, QString::fromUtf8(e.what())};
    }
    StringSink sink;
    document->saveTo(sink);
    return {counts, document->anchors(), DocxPackage::fromBytes(sink.bytes()), {}, {}};
}

// Fills in one pass, as the engine does, and checks the result against the replacements
// made one after another.
Filled fill(const std::string& bytes, const std::vector<Step>& steps)
{
    Filled onePass = fillIn(bytes, steps, DocxDocument::Mode::OnePass);
    // The replacements made one after another serve as the reference. Both runs start from the
    // same bytes, so any difference comes from the mode.
    const Filled sequential = fillIn(bytes, steps, DocxDocument::Mode::Sequential);
    // Which of several forms that cannot take the value is met first may differ.
    if (onePass.refused.isEmpty() != sequential.refused.isEmpty()) {
        // Just one of the two ways refused. Both messages go into the report, and the empty one
        // shows which way went through.
        onePass.differs = QStringLiteral("refused: «%1» against «%2»").arg(onePass.refused, sequential.refused);
        return onePass;
    }
    // Both refused, which counts as agreement. There are no saved documents to compare, and the
    // caller finds the reason in refused.
    if (!onePass.refused.isEmpty())
        return onePass;
    onePass.differs = DocxPackage::differences(onePass.package, sequential.package);
    if (onePass.counts != sequential.counts)
        onePass.differs += QStringLiteral(" the counts differ");
    if (onePass.anchors != sequential.anchors)
        onePass.differs += QStringLiteral(" the anchors left differ");
    return onePass;
}

// Each check "XPATH=N" whose expression does not select N nodes of the filled
// word/document.xml, with the part; empty when all hold.
QString failedChecks(const Filled& filled, const QStringList& checks)
{
    QString failed;
    for (const QString& check : checks) {
        // The last equals sign is the one that parts expression and number, because the expression
        // may hold others: "//w:t[.='V']=1" splits into "//w:t[.='V']" and 1.
        const qsizetype equals = check.lastIndexOf(QLatin1Char('='));
        const int found = filled.package.count("word/document.xml", check.left(equals).toUtf8().constData());
        if (found != check.mid(equals + 1).toInt())
            failed += check + QStringLiteral(" selects %1\n").arg(found);
    }
    // The whole part is added to a failure, so the log shows the XML the expressions were run on.
    return failed.isEmpty() ? failed : failed + QString::fromStdString(filled.package.entry("word/document.xml"));
}

Filled fill(const DocxBuilder& builder, const std::string& find, const std::string& replacement)
{
    return fill(builder.build(), {{find, replacement}});
}

} // namespace

// Most tests build a small document, run it through fill() and look at the result. fill() does the
// work twice, in one pass and step by step, and reports any difference, so each row checks both
// the expected outcome and the agreement of the two modes.
class tst_ReplaceAll : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inBody_data();
    void inBody();
    void everyPartWhereWordShowsText();
    void increasingAnchorsReplaceValuesAgain();
    void indexFollowsChangedParagraphs();
    void anchorsTogether_data();
    void anchorsTogether();
    void anchorsWithForms_data();
    void anchorsWithForms();
    void aFormThatCannotTakeItsValue();
    void randomTextsAsOneAfterAnother();
    void deepNesting_data();
    void deepNesting();
    void nearMatchesRunOutOfWork();
};

void tst_ReplaceAll::inBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // XPath expressions over word/document.xml, each with the number of nodes it must select.
    QTest::addColumn<QStringList>("checks");
    // Everything is copied while the row is added, so callers may pass c_str() of a temporary
    // string: it lives until the end of the call.
    const auto row = [](const char* name, const std::string& body, const char* find, const char* replacement, int count,
                        const char* text, QStringList checks = {}) {
        QTest::newRow(name) << QByteArray::fromStdString(body) << QByteArray(find) << QByteArray(replacement) << count
                            << QString::fromUtf8(text) << checks;
    };
    // Exactly one text "V", in a bold run. The rows that use it make the anchor's first run bold,
    // so it checks that the value takes the formatting of the first character.
    const QString bold = QStringLiteral("//w:r[w:rPr/w:b]/w:t[.='V']=1");

    row("one run", p(r("Дата: <q1>.")), "<q1>", "V", 1, "Дата: V.\n");
    row("absent", p(r("Дата: <q2>.")), "<q1>", "V", 0, "Дата: <q2>.\n");
    row("every occurrence", p(r("<q1> и <q1>")) + p(r("и <q1>")), "<q1>", "V", 3, "V и V\nи V\n");
    // The anchor starts in the bold run, so "V" joins "a " there. The italic run held nothing but
    // "q1" and is removed, and the underlined run keeps " b".
    row("split over runs: first character's formatting", p(r("a <", "<w:b/>") + r("q1", "<w:i/>") + r("> b", "<w:u w:val=\"single\"/>")),
        "<q1>", "V", 1, "a V b\n",
        {"//w:r[w:rPr/w:b]/w:t[.='a V']=1", "//w:r[w:rPr/w:i]=0", "//w:r[w:rPr/w:u]/w:t[.='> b']=0", "//w:r[w:rPr/w:u]/w:t[.=' b']=1"});
    row("split between w:t of one run", p("<w:r><w:rPr><w:b/></w:rPr><w:t>&lt;q</w:t><w:t>1&gt;</w:t></w:r>"), "<q1>", "V", 1, "V\n", {bold});
    row("proofing marks", p(r("<q", "<w:b/>") + "<w:proofErr w:type=\"spellStart\"/>" + r("1>") + "<w:proofErr w:type=\"spellEnd\"/>"),
        "<q1>", "V", 1, "V\n", {bold, "//w:proofErr=2"});
    // Elements that are not text stay even when they stood inside the anchor. The two runs after
    // the first are emptied and removed, which leaves one run and both ends of the bookmark.
    row("bookmark inside stays", p(r("<q", "<w:b/>") + "<w:bookmarkStart w:id=\"0\" w:name=\"m\"/>" + r("1") + "<w:bookmarkEnd w:id=\"0\"/>" + r(">")),
        "<q1>", "V", 1, "V\n", {bold, "//w:bookmarkStart=1", "//w:bookmarkEnd=1", "//w:r=1"});
    row("comment range stays", p(r("<q", "<w:b/>") + "<w:commentRangeStart w:id=\"1\"/>" + r("1>") + "<w:commentRangeEnd w:id=\"1\"/>"),
        "<q1>", "V", 1, "V\n", {bold, "//w:commentRangeStart=1", "//w:commentRangeEnd=1"});
    row("rendered page break", p("<w:r><w:rPr><w:b/></w:rPr><w:t>&lt;q</w:t><w:lastRenderedPageBreak/><w:t>1&gt;</w:t></w:r>"),
        "<q1>", "V", 1, "V\n", {bold, "//w:lastRenderedPageBreak=1"});
    row("hyperlink", p(r("<q", "<w:b/>") + "<w:hyperlink r:id=\"rIdX\">" + r("1>") + "</w:hyperlink>"), "<q1>", "V", 1, "V\n",
        {bold, "//w:hyperlink=1"});
    row("inside hyperlink", p("<w:hyperlink w:anchor=\"x\">" + r("see <q1>", "<w:b/>") + "</w:hyperlink>"), "<q1>", "V", 1, "see V\n",
        {"//w:hyperlink/w:r/w:t[.='see V']=1"});
    row("content control", p(r("<q") + "<w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr><w:sdtContent>" + r("1>") + "</w:sdtContent></w:sdt>"),
        "<q1>", "V", 1, "V\n", {"//w:sdt=1"});
    row("block content control", "<w:sdt><w:sdtPr/><w:sdtContent>" + p(r("x <q1>")) + "</w:sdtContent></w:sdt>", "<q1>", "V", 1,
        "x V\n");
    row("smart tag", p("<w:smartTag w:uri=\"u\" w:element=\"e\"><w:smartTagPr/>" + r("<q1") + "</w:smartTag>" + r(">")), "<q1>", "V",
        1, "V\n");
    row("insertion", p(r("<q") + "<w:ins w:id=\"1\" w:author=\"a\">" + r("1") + "</w:ins>" + r(">")), "<q1>", "V", 1, "V\n",
        {"//w:ins=1"});
    // The deleted "X" between the halves does not stop the match: the text searched is "<q1>". The
    // deletion itself stays in the document.
    row("deleted text is skipped",
        p(r("<q") + "<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>X</w:delText></w:r></w:del>" + r("1>")), "<q1>", "V", 1, "V\n",
        {"//w:delText[.='X']=1"});
    row("deleted text is not searched", p("<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>&lt;q1&gt;</w:delText></w:r></w:del>"),
        "<q1>", "V", 0, "\n", {"//w:delText[.='<q1>']=1"});
    // In a complex field only the result, between "separate" and "end", is text to search. The
    // next row puts the anchor into the field code, where it must stay.
    row("field result",
        p("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> MERGEFIELD a </w:instrText></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + r("<q1>") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"),
        "<q1>", "V", 1, "V\n", {"//w:fldChar=3", "//w:instrText=1"});
    row("field code is not searched",
        p("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>&lt;q1&gt;</w:instrText></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"),
        "<q1>", "V", 0, "\n", {"//w:instrText[.='<q1>']=1"});
    row("simple field", p("<w:fldSimple w:instr=\" DATE \">" + r("<q1>") + "</w:fldSimple>"), "<q1>", "V", 1, "V\n",
        {"//w:fldSimple=1"});
    // Here and in the next three rows something other than a letter stands between "<q" and "1>":
    // a tab, a break, a carriage return, a symbol. None of them may be skipped over, unlike the
    // bookmarks and proofing marks above.
    row("tab breaks the match", p(r("<q\t1>")), "<q1>", "V", 0, "<q\t1>\n");
    row("break breaks the match", p(r("<q\n1>")), "<q1>", "V", 0, "<q\n1>\n");
    row("carriage return breaks the match", p("<w:r><w:t>&lt;q</w:t><w:cr/><w:t>1&gt;</w:t></w:r>"), "<q1>", "V", 0, "<q\n1>\n");
    // The text read back leaves the symbol out, so the expected text looks like a whole anchor
    // although the symbol still stands inside it.
    row("symbol breaks the match", p("<w:r><w:t>&lt;q</w:t><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/><w:t>1&gt;</w:t></w:r>"),
        "<q1>", "V", 0, "<q1>\n");
    row("paragraphs are apart", p(r("<q")) + p(r("1>")), "<q1>", "V", 0, "<q\n1>\n");
    row("upper-case anchor", p(r("<Q1>")), "<q1>", "value", 1, "value\n");
    row("replacement goes in as typed", p(r("<q1>")), "<Q1>", "MiXeD", 1, "MiXeD\n");
    row("Cyrillic letters without case", p(r("Ёлка ЁЛКА ёлка")), "ёЛкА", "ель", 3, "ель ель ель\n");
    // Greek has two small sigmas, one of them for the end of a word. Both and the capital must
    // count as the same letter.
    row("Greek letters without case", p(r("ΟΔΟΣ οδος οδοσ")), "οδοσ", "x", 3, "x x x\n");
    row("Latin letters without case", p(r("ÉTÉ été Été")), "été", "x", 3, "x x x\n");
    row("not inside a longer anchor", p(r("<q10> <q1> <q11>")), "<q1>", "V", 1, "<q10> V <q11>\n");
    // The search goes on after the end of each match: "aaaa" gives two matches, not three, and the
    // single "a" is too short for another.
    row("without overlap", p(r("aaaa a")), "aa", "b", 2, "bb a\n");
    row("XML characters", p(r("<q1>")), "<q1>", "a & b < c > d \" e ' f", 1, "a & b < c > d \" e ' f\n");
    row("spaces kept", p(r("[<q1>]")), "<q1>", "  two  ", 1, "[  two  ]\n", {"//w:t[@xml:space='preserve']=1"});
    // Without xml:space="preserve" a reader may drop the blanks at the ends, so the attribute has
    // to be changed when it already says something else.
    row("spaces kept where the run said otherwise", p("<w:r><w:t xml:space=\"default\">&lt;q1&gt;</w:t></w:r>"), "<q1>", " v ", 1,
        " v \n", {"//w:t[@xml:space='preserve']=1", "//w:t[@xml:space='default']=0"});
    // "\n" and "\r\n" each become one w:br, so there are two breaks, and "\t" becomes a w:tab. All
    // of it stays in the anchor's one bold run, whose last text is the "4" joined with the "b"
    // that followed.
    row("line break and tab", p(r("a<q1>b", "<w:b/>")), "<q1>", "1\n2\t3\r\n4", 1, "a1\n2\t3\n4b\n",
        {"//w:r[w:rPr/w:b]/w:br=2", "//w:r[w:rPr/w:b]/w:tab=1", "//w:r=1", "//w:t[.='4b']=1"});
    // In Word's own replace box ^p and ^t stand for a paragraph mark and a tab. Here the value
    // must arrive as typed.
    row("caret has no meaning", p(r("<q1>")), "<q1>", "^p^t^^&^", 1, "^p^t^^&^\n");
    // The control character and the byte that is not UTF-8 each become U+FFFD. The literal is
    // split because a hex escape would otherwise take the following "b" and "c" as further digits.
    row("characters XML cannot hold", p(r("<q1>")), "<q1>", "a\x01" "b\xFF" "c", 1, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\n");
    // Both runs of the anchor end up empty and are removed, so only the runs of "a" and "b" are
    // left.
    row("empty value", p(r("a") + r("<q", "<w:b/>") + r("1>", "<w:i/>") + r("b")), "<q1>", "", 1, "ab\n", {"//w:r=2"});
    // The value goes into the bold run and "x" stays in the struck-out one; the italic and the
    // underlined run are gone, which makes two. The bookmark that began and ended among them is
    // kept.
    row("emptied runs go, markers stay",
        p(r("<", "<w:b/>") + "<w:bookmarkStart w:id=\"0\" w:name=\"m\"/>" + r("q", "<w:i/>") + r("1", "<w:u w:val=\"single\"/>")
          + "<w:bookmarkEnd w:id=\"0\"/>" + r(">x", "<w:strike/>")),
        "<q1>", "V", 1, "Vx\n", {bold, "//w:r=2", "//w:bookmarkStart=1", "//w:bookmarkEnd=1", "//w:r[w:rPr/w:strike]/w:t[.='x']=1"});
    row("twice in one run", p(r("<q1><q1>", "<w:b/>")), "<q1>", "V", 2, "VV\n", {"//w:r[w:rPr/w:b]/w:t[.='VV']=1"});
    row("table cell", "<w:tbl><w:tr><w:tc>" + p(r("в ячейке <q1>")) + "</w:tc></w:tr></w:tbl>" + p(""), "<q1>", "V", 1,
        "в ячейке V\n\n");
    // The checks look at each copy separately, since a value put into only one would show in some
    // readers and not in others.
    row("text box: both copies", p(r("before ") + textBox(p(r("box <q1>")))), "<q1>", "V", 1, "before box V\nbox V\n\n",
        {"//wps:txbx//w:t[.='box V']=1", "//v:textbox//w:t[.='box V']=1"});
    // The halves of the anchor lie on either side of a text box. They must not be joined, and the
    // text in the box is a paragraph of its own.
    row("text box is apart from its paragraph", p(r("<q") + textBox(p(r("x"))) + r("1>")), "<q1>", "V", 0, "<qx\nx\n1>\n");
    // 5000 anchors in a single run: the run must stay whole, with each value in its place and the
    // length of the text changing at every replacement.
    std::string many;
    std::string manyFilled;
    for (int i = 0; i < 5000; ++i) {
        many += "<q1>, ";
        manyFilled += "значение, ";
    }
    row("many in one run", p(r(many, "<w:b/>")), "<q1>", "значение", 5000, (manyFilled + "\n").c_str(), {"//w:r=1"});
    // Read in pieces of 64 kB: entities and line ends across the pieces' borders (the first
    // border falls between "\r" and "\n").
    row("long text with entities and line ends", p("<w:r><w:t>" + repeat("x&amp;&lt;q1&gt;&#x41;\r\n", 10000) + "</w:t></w:r>"), "<q1>", "V",
        10000, (repeat("x&VA\n", 10000) + "\n").c_str());
    // XML reads "\r\n" as a single "\n", so the expected text has half the line end characters.
    // The anchor and the "x" take 11 bytes here, which shifts the line ends against the border
    // compared with the row above.
    row("long text with a line end across a border", p("<w:r><w:t>&lt;q1&gt;x" + repeat("a\r\n", 30000) + "</w:t></w:r>"), "<q1>", "V", 1,
        ("Vx" + repeat("a\n", 30000) + "\n").c_str());
    std::string longValue;
    for (int i = 0; i < 2000; ++i)
        longValue += "длинное ";
    // The value takes 30000 bytes, 15 for each repeat, against the four characters it replaces.
    // The blank at its end must survive too.
    row("long value", p(r("<q1>")), "<q1>", longValue.c_str(), 1, (longValue + "\n").c_str());
}

void tst_ReplaceAll::inBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, find);
    QFETCH(QByteArray, replacement);
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(QStringList, checks);
    DocxBuilder builder;
    builder.bodyXml(body.toStdString());
    const Filled filled = fill(builder, find.toStdString(), replacement.toStdString());
    // This comes first because all later checks look at the one-pass result alone.
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(filled.package.text("word/document.xml"), text);
    QCOMPARE(static_cast<int>(filled.counts.front()), count);
    QVERIFY2(failedChecks(filled, checks).isEmpty(), qPrintable(failedChecks(filled, checks)));
}

void tst_ReplaceAll::everyPartWhereWordShowsText()
{
    DocxBuilder builder;
    builder.paragraph("тело <q1>")
        .header("верх <Q1>")
        .footer("низ <q1>")
        .footnote("сноска <q1>")
        .endnote("концевая <q1>")
        .headerXml(p(r("надпись") + textBox(p(r("в надписи <q1>")))));
    const Filled filled = fill(builder, "<q1>", "V");
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    // One for each of the body, the first header, the footer, the footnote and the endnote, and
    // one for the text box in the added header, whose two copies count as one: six in all.
    QCOMPARE(filled.counts.front(), std::size_t{6});
    QCOMPARE(filled.package.text("word/document.xml"), QStringLiteral("тело V\n\n\n"));
    QCOMPARE(filled.package.text("word/header1.xml"), QStringLiteral("верх V\nнадписьв надписи V\nв надписи V\n\n"));
    QCOMPARE(filled.package.text("word/footer1.xml"), QStringLiteral("низ V\n"));
    // Only the end is compared, so whatever stands before the note's own text does not matter.
    QVERIFY(filled.package.text("word/footnotes.xml").endsWith(QStringLiteral(" сноска V\n")));
    QVERIFY(filled.package.text("word/endnotes.xml").endsWith(QStringLiteral(" концевая V\n")));
}

void tst_ReplaceAll::increasingAnchorsReplaceValuesAgain()
{
    auto document = DocxDocument::fromBytes(DocxBuilder().paragraph("<q1> <q2> <q10>").build(), "t.docx");
    QCOMPARE(document->replaceAll("<q1>", "[<q2>]"), std::size_t{1});
    // Two are found: the anchor of the template and the one brought in by the value of <q1>. <q10>
    // was not touched by the first step, because the find includes the closing bracket.
    QCOMPARE(document->replaceAll("<q2>", "two"), std::size_t{2});
    QCOMPARE(document->replaceAll("<q10>", "ten"), std::size_t{1});
    StringSink sink;
    document->saveTo(sink);
    QCOMPARE(DocxPackage::fromBytes(sink.bytes()).text("word/document.xml"), QStringLiteral("[two] two ten\n"));
}

void tst_ReplaceAll::indexFollowsChangedParagraphs()
{
    // A value brings characters the paragraph did not hold before; later finds must see them,
    // and must no longer find what was replaced.
    auto document = DocxDocument::fromBytes(DocxBuilder().paragraph("<q1>").paragraph("plain").build(), "t.docx");
    QCOMPARE(document->replaceAll("<q1>", "Ωμέγα <q7>"), std::size_t{1});
    // The anchor is gone after the first step, so an index that still listed it would be wrong.
    // <q7> has come in with the value and must be known instead.
    QCOMPARE(document->replaceAll("<q1>", "again"), std::size_t{0});
    QCOMPARE(document->anchors(), (std::map<unsigned, std::size_t>{{7, 1}}));
    // These letters came with a value and are found without regard to case, just like text that
    // was in the template.
    QCOMPARE(document->replaceAll("ΩΜΈΓΑ", "omega"), std::size_t{1});
    QCOMPARE(document->replaceAll("<q7>", ""), std::size_t{1});
    QCOMPARE(document->anchors(), (std::map<unsigned, std::size_t>{}));
    StringSink sink;
    document->saveTo(sink);
    QCOMPARE(DocxPackage::fromBytes(sink.bytes()).text("word/document.xml"), QStringLiteral("omega \nplain\n"));
}

void tst_ReplaceAll::anchorsTogether_data()
{
    // Replacements made in increasing order meet each other: in the values, where a value
    // meets the text beside it or another value, and where an anchor's runs meet.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("steps"); // find, replacement, find, replacement...
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("counts");
    const auto row = [](const char* name, const std::string& body, const QStringList& steps, const char* text, QList<int> counts) {
        QTest::newRow(name) << QByteArray::fromStdString(body) << steps << QString::fromUtf8(text) << counts;
    };
    // The counts are those of the steps in order: <q1> is found once, then <q2> twice, once in the
    // template and once in the value just put in.
    row("a value holding a later anchor", p(r("<q1> <q2>")), {"<q1>", "[<q2>]", "<q2>", "two"}, "[two] two\n", {1, 2});
    // The step for <q1> is already over when this value brings it back, so it stays in the
    // document.
    row("a value holding an earlier anchor", p(r("<q1> <q2>")), {"<q1>", "one", "<q2>", "<q1>"}, "one <q1>\n", {1, 1});
    // A step does not search its own replacements, or it would never end. The first leaves
    // "<q1>!", and it is the second step with the same find that turns it into "z!".
    row("a value holding its own anchor", p(r("<q1>")), {"<q1>", "<q1>!", "<q1>", "z"}, "z!\n", {1, 1});
    // The text goes from "<q1>" to "<q2><q3>", then to "<q3>.<q3>" and last to "x.x", so the third
    // step finds two anchors, neither of which was in the template.
    row("values holding anchors in turn", p(r("<q1>")), {"<q1>", "<q2><q3>", "<q2>", "<q3>.", "<q3>", "x"}, "x.x\n", {1, 1, 2});
    row("adjacent anchors", p(r("<q1><q2>")), {"<q1>", "a", "<q2>", "b"}, "ab\n", {1, 1});
    row("adjacent anchors, digits meeting", p(r("<q1><q2>")), {"<q1>", "1", "<q2>", "2"}, "12\n", {1, 1});
    // The value completes the text around it: "<q<q1>>" becomes "<q2>", which the next step
    // replaces.
    row("an anchor formed where a value meets the text", p(r("<q<q1>>")), {"<q1>", "2", "<q2>", "X"}, "X\n", {1, 1});
    // The first value leaves "<q<q2>" and the second closes it to "<q3>". No single value holds
    // this anchor.
    row("an anchor formed where two values meet", p(r("<q1><q2>")), {"<q1>", "<q", "<q2>", "3>", "<q3>", "Z"}, "Z\n", {1, 1, 1});
    row("an empty value joins the text around it", p(r("<q<q1>2>")), {"<q1>", "", "<q2>", "Y"}, "Y\n", {1, 1});
    // "<q1<q2>>" becomes "<q10>". The steps skip field 1, and its digit ends up as part of a
    // longer number.
    row("a value completes a longer anchor", p(r("<q1<q2>>")), {"<q2>", "0", "<q10>", "T"}, "T\n", {1, 1});
    row("an anchor split where another ends", p(r("x<q1><") + r("q2", "<w:b/>") + r(">y")), {"<q1>", "A", "<q2>", "B"}, "xABy\n",
        {1, 1});
    row("a value with a tab and a break holding a later anchor", p(r("<q1>")), {"<q1>", "a\t<q2>", "<q2>", "b\nc"}, "a\tb\nc\n",
        {1, 1});
    row("upper case in the text and in a value", p(r("<Q1> <q2>")), {"<q1>", "<Q2>", "<Q2>", "v"}, "v v\n", {1, 2});
    // Once <q2> is filled the text is "ab b". The plain find must meet both letters, one inside
    // the first value and one that is the whole second value.
    row("a find that is not an anchor after anchors", p(r("<q1> <q2>")), {"<q1>", "ab", "<q2>", "b", "b", "c"}, "ac c\n",
        {1, 1, 2});
    // The first step must leave both forms of <q10> alone, the whole one and the one split over
    // two runs. The second then finds the two of them.
    row("anchors inside longer ones", p(r("<q1> <q10> <q1") + r("0>")), {"<q1>", "x", "<q10>", "y"}, "x y y\n", {1, 2});
    row("a text box: both copies, counted once", p(r("a ") + textBox(p(r("<q1>")))), {"<q1>", "<q2>", "<q2>", "z"},
        "a z\nz\n\n", {1, 1});
    row("anchors around a text box and in it", p(r("<q1> ") + textBox(p(r("<q2>"))) + r(" <q1>")), {"<q1>", "a", "<q2>", "b"},
        "a b\nb\n a\n", {2, 1});
}

void tst_ReplaceAll::anchorsTogether()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(QList<int>, counts);
    std::vector<Step> pairs;
    // The list holds find and replacement by turns. The condition needs both to be there, so a
    // find without a partner at the end is ignored.
    for (qsizetype i = 0; i + 1 < steps.size(); i += 2)
        pairs.emplace_back(steps[i].toStdString(), steps[i + 1].toStdString());
    const Filled filled = fill(DocxBuilder().bodyXml(body.toStdString()).build(), pairs);
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(filled.package.text("word/document.xml"), text);
    QCOMPARE(QList<int>(filled.counts.begin(), filled.counts.end()), counts);
}

void tst_ReplaceAll::anchorsWithForms_data()
{
    // Filling a field (steps "#k"): its anchors with a form take its value in that form, in one
    // pass as one step after another gives it.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QStringList>("checks");
    const auto row = [](const char* name, const std::string& body, const QStringList& steps, const char* text, QList<int> counts,
                        QStringList checks = {}) {
        QTest::newRow(name) << QByteArray::fromStdString(body) << steps << QString::fromUtf8(text) << counts << checks;
    };
    row("a form after a colon", p(r("Сумма: <q1:сумма прописью>.")), {"#1", "150000"},
        "Сумма: сто пятьдесят тысяч рублей 00 копеек.\n", {1});
    // An anchor without a form takes the value as typed, the others in words or as a sum. All four
    // belong to field 1 and are counted together.
    row("every anchor of the field, whatever its form", p(r("<q1> (<q1:сумма прописью>), <q1:сумма>, <q1>")), {"#1", "21,01"},
        "21,01 (двадцать один рубль 01 копейка), 21,01, 21,01\n", {4});
    row("a capital first letter", p(r("<q1:Сумма прописью>")), {"#1", "2"}, "Два рубля 00 копеек\n", {1});
    // The form is recognised in upper case, with three blanks and with a no-break space. Its first
    // letter still matters: the capital one gives a capital first letter in the result.
    row("letter case and blanks of the form", p(r("<Q1:СУММА   ПРОПИСЬЮ> <q1:сумма\xC2\xA0прописью>")), {"#1", "5,02"},
        "Пять рублей 02 копейки пять рублей 02 копейки\n", {2});
    row("split over runs: the first character's formatting",
        p(r("a <q", "<w:b/>") + r("1:дата", "<w:i/>") + r(" полностью> b")), {"#1", "5.3.2026"}, "a «05» марта 2026 г. b\n", {1},
        {"//w:r[w:rPr/w:b]/w:t[.='a «05» марта 2026 г.']=1", "//w:r[w:rPr/w:i]=0"});
    // A misspelt form and an empty one are left as text and not counted, so they remain visible in
    // the document.
    row("a form that names none stays", p(r("<q1:прописю> <q1:> <q1>")), {"#1", "7"}, "<q1:прописю> <q1:> 7\n", {1});
    // The number has to match in full: <q10:число> is not an anchor of field 1. The groups of
    // digits are joined by no-break spaces.
    row("other fields stay", p(r("<q1:число> <q10:число> <q2:число>")), {"#1", "1234567"},
        "1\u00A0234\u00A0567 <q10:число> <q2:число>\n", {1});
    // replaceAll looks for the exact text "<q1>", which the anchor with a form does not contain.
    // Filling the form takes fillField.
    row("a find of the anchor alone takes no form", p(r("<q1> <q1:сумма>")), {"<q1>", "x"}, "x <q1:сумма>\n", {1});
    // Each line of the value is put into the form by itself, and the line break between them is
    // kept as a w:br in the bold run.
    row("line breaks of a value in a form",
        p(r("В лице <q1:родительный>", "<w:b/>")), {"#1", "Иванов Иван Иванович\nПетрова Мария Сергеевна"},
        "В лице Иванова Ивана Ивановича\nПетровой Марии Сергеевны\n", {1}, {"//w:r[w:rPr/w:b]/w:br=1"});
    row("a value holding a later anchor with a form", p(r("<q1>")), {"#1", "[<q2:сумма>]", "#2", "5"}, "[5,00]\n", {1, 1});
    // "<q2:сумм>" is no known form, so the step for field 2 finds nothing and its count is 0.
    row("a value holding an unknown form", p(r("<q1>")), {"#1", "<q2:сумм>", "#2", "5"}, "<q2:сумм>\n", {1, 0});
    // Step 1 turns the text into "<q2:сумма>", which is in time for step 2. In the next row the
    // form of field 1 is completed by step 2, when step 1 is already over, so it stays.
    row("a value completing a form of a later field", p(r("<q2:<q1>>")), {"#1", "сумма", "#2", "5"}, "5,00\n", {1, 1});
    row("a value completing a form of an earlier field", p(r("<q1:<q2>>")), {"#1", "5", "#2", "сумма"}, "<q1:сумма>\n", {0, 1});
    // The first value ends in "<q3:сум" and the second is "ма>", so the form comes together only
    // after two steps and is filled by the third.
    row("a form joined from two values", p(r("<q1><q2>")), {"#1", "<q3:сум", "#2", "ма>", "#3", "7"}, "7,00\n", {1, 1, 1});
    row("a text box: both copies", p(r("a ") + textBox(p(r("<q1:прописью>")))), {"#1", "21"}, "a двадцать один\nдвадцать один\n\n", {1});
}

void tst_ReplaceAll::anchorsWithForms()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, checks);
    std::vector<Step> pairs;
    for (qsizetype i = 0; i + 1 < steps.size(); i += 2)
        pairs.emplace_back(steps[i].toStdString(), steps[i + 1].toStdString());
    const Filled filled = fill(DocxBuilder().bodyXml(body.toStdString()).build(), pairs);
    QVERIFY2(filled.refused.isEmpty(), qPrintable(filled.refused));
    QVERIFY2(filled.differs.isEmpty(), qPrintable(filled.differs));
    QCOMPARE(filled.package.text("word/document.xml"), text);
    QCOMPARE(QList<int>(filled.counts.begin(), filled.counts.end()), counts);
    QVERIFY2(failedChecks(filled, checks).isEmpty(), qPrintable(failedChecks(filled, checks)));
}

void tst_ReplaceAll::aFormThatCannotTakeItsValue()
{
    // Found before anything is filled, all at once; filled anyway, the field refuses.
    const std::string bytes = DocxBuilder()
                                  .paragraph("<q1:сумма прописью> <q1:Сумма прописью> <q2:дата> <q2:дата> <q3:родительный>")
                                  .header("<q2:дата полностью> <q4:сумма>")
                                  .build();
    const auto parsed = ParsedTemplate::fromBytes(bytes, "t.docx");
    // Four fields have forms. Field 2 has three anchors but two different forms, because "дата"
    // occurs twice and is listed once.
    QCOMPARE(parsed->anchorForms().size(), std::size_t{4});
    QCOMPARE(parsed->anchorForms().at(2).size(), std::size_t{2});
    // Field 1 gives two problems, as its forms differ in the capital letter. Field 2 gives two:
    // the year 2025 has no 29 February. The value of field 3 suits its form, and field 4 has no
    // value here and is not reported.
    const std::vector<FormProblem> problems = parsed->formProblems({"12,3,4", "29.02.2025", "Иванов Иван Иванович"});
    QStringList messages;
    for (const FormProblem& problem : problems)
        messages << QString::fromStdString(problemText(problem));
    QCOMPARE(messages, (QStringList{QStringLiteral("Поле 1: «12,3,4» — не сумма (форма «сумма прописью»)"),
                                    QStringLiteral("Поле 1: «12,3,4» — не сумма (форма «Сумма прописью»)"),
                                    QStringLiteral("Поле 2: «29.02.2025» — такой даты нет (форма «дата»)"),
                                    QStringLiteral("Поле 2: «29.02.2025» — такой даты нет (форма «дата полностью»)")}));
    DocxDocument document(parsed);
    try {
        document.fillField(1, FieldValue("12,3,4"));
        QFAIL("the field was filled");
    } catch (const EngineError& e) {
        // The expected text stops where the form is named, because either of the field's two forms
        // may be the one met first.
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Не удалось заполнить документ «t.docx»: Поле 1: «12,3,4» — не "
                                                                      "сумма (форма «")),
                 e.what());
    }
    QTemporaryDir dir;
    try {
        // "1" suits both forms of field 1, and April has no 31st day. The message must give the
        // problem on a line of its own, and no document may be written.
        parsed->fill({"1", "31.04.2026"}, dir.filePath(QStringLiteral("out.docx")).toStdString());
        QFAIL("the document was filled");
    } catch (const EngineError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("\nПоле 2: «31.04.2026» — такой даты нет (форма «дата полностью»)")),
                 e.what());
    }
    QVERIFY(QDir(dir.path()).isEmpty());
}

void tst_ReplaceAll::randomTextsAsOneAfterAnother()
{
    // Paragraphs of random runs over a small alphabet (anchors whole and split, tabs, marks,
    // bold), random finds (mostly anchors) and values over the same alphabet: the one pass
    // gives what one replacement after another gives, in the parts, the counts and the
    // anchors left.
    std::mt19937 random(17);
    // Gives a number from 0 to n - 1, so n must not be 0. The seed is fixed, and a failing round
    // therefore comes back on the next run.
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::vector<std::string> alphabet = {"<", "q", "Q", ">", "1", "0", "2", "a", " ", "<q", "2>", "<q2>", ":", "сумма",
                                               "<q1:", "<q2:число>"};
    // Joins up to longest pieces, not characters. Pieces such as "<q" and "2>" make anchors by
    // chance when they meet, also across runs and at the edges of values.
    const auto text = [&](std::size_t longest) {
        std::string t;
        for (std::size_t n = pick(longest + 1); n > 0; --n)
            t += alphabet[pick(alphabet.size())];
        return t;
    };
    const std::vector<std::string> anchors = {"<q1>", "<q2>", "<q10>", "<q12>", "<Q1>", "<q01>", "<q0>", "<q1:сумма>", "<q2:Число>",
                                              "<Q1:ПРОПИСЬЮ>", "<q2:сумм>"};
    // Finds that are parts of anchors or overlap them. They are not anchors themselves and have to
    // be mixed correctly with steps that are.
    const std::vector<std::string> others = {"q1", "<q", "1>", "a", "<q1>a", " <", "Q"};
    for (int round = 0; round < 1000; ++round) {
        std::string body;
        for (std::size_t paragraphs = 1 + pick(3); paragraphs > 0; --paragraphs) {
            std::string content;
            for (std::size_t runs = 1 + pick(6); runs > 0; --runs) {
                const std::string properties = pick(3) == 0 ? "<w:b/>" : "";
                // Cases 0 to 4 give a tab, a proofing mark, a run with two texts, a whole anchor
                // and an anchor split over three runs. The remaining three values of eight give a
                // run of random text.
                switch (pick(8)) {
                case 0:
                    content += "<w:r><w:tab/></w:r>";
                    break;
                case 1:
                    content += "<w:proofErr w:type=\"spellStart\"/>";
                    break;
                case 2:
                    content += "<w:r><w:t>" + DocxBuilder::escape(text(3)) + "</w:t><w:t>" + DocxBuilder::escape(text(3)) + "</w:t></w:r>";
                    break;
                case 3:
                    content += r(anchors[pick(anchors.size())], properties);
                    break;
                case 4:
                    content += r("<q", properties) + r(std::to_string(1 + pick(2)), "<w:i/>") + r(">");
                    break;
                default:
                    content += r(text(4), properties);
                }
            }
            body += p(content);
        }
        std::vector<Step> steps;
        for (std::size_t n = 1 + pick(5); n > 0; --n) {
            // A field with forms takes a number or a text its forms cannot take.
            if (pick(3) == 0) {
                // Two times out of three the value is a number below 2000, which suits the number
                // forms; otherwise it is random text that a form may refuse. Both modes must then
                // refuse alike.
                steps.emplace_back("#" + std::to_string(1 + pick(2)), pick(3) ? std::to_string(pick(2000)) : text(3));
                continue;
            }
            // One find in ten is not an anchor. The value may get a tab or a line break, followed
            // by more text, so that content after the break is also tested.
            const std::string find = pick(10) == 0 ? others[pick(others.size())] : anchors[pick(anchors.size())];
            std::string value = text(4);
            if (pick(6) == 0)
                value += pick(2) ? "\t" : "\n";
            steps.emplace_back(find, value + text(2));
        }
        const Filled filled = fill(DocxBuilder().bodyXml(body).build(), steps);
        // The round's number shows where to stop when looking into a failure. A refusal in just
        // one of the modes is reported through differs as well.
        QVERIFY2(filled.differs.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + filled.differs));
    }
}

void tst_ReplaceAll::deepNesting_data()
{
    // Each row: a paragraph whose second anchor sits depth levels deep.
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("close");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("anchors");
    // 100000 levels are enough to use up a usual stack if code calls itself once per level, so
    // reading, replacing, saving and freeing the tree must all manage without that.
    QTest::newRow("hyperlinks") << QByteArray("<w:hyperlink w:anchor=\"a\">") << QByteArray("</w:hyperlink>") << 100000 << 2;
    QTest::newRow("content controls") << QByteArray("<w:sdt><w:sdtContent>") << QByteArray("</w:sdtContent></w:sdt>") << 100000
                                      << 2;
    QTest::newRow("alternative content") << QByteArray("<mc:AlternateContent><mc:Choice Requires=\"wps\">")
                                         << QByteArray("</mc:Choice></mc:AlternateContent>") << 100000 << 2;
    // Merging the text of the w:t removes the elements in it.
    QTest::newRow("elements inside the text") << QByteArray("<x>") << QByteArray("</x>") << 1000000 << 1;
}

void tst_ReplaceAll::deepNesting()
{
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    QFETCH(int, depth);
    QFETCH(int, anchors);
    // With two anchors the second stands in the innermost element. With one there is nothing at
    // the centre, and the elements follow the anchor inside the same w:t.
    const std::string nested = repeat(open.toStdString(), depth) + (anchors == 2 ? r("<q1>") : std::string())
                               + repeat(close.toStdString(), depth);
    const std::string body = anchors == 2 ? p(r("<q1> ") + nested) : p("<w:r><w:t>&lt;q1&gt;" + nested + "</w:t></w:r>");
    auto document = DocxDocument::fromBytes(DocxBuilder().bodyXml(body).build(), "deep.docx");
    QCOMPARE(document->anchors(), (std::map<unsigned, std::size_t>{{1, std::size_t(anchors)}}));
    // The empty value also makes the emptied runs go away, down to the deepest level.
    QCOMPARE(document->replaceAll("<q1>", ""), std::size_t(anchors));
    StringSink sink;
    document->saveTo(sink);
    // The saved bytes are read once more, which shows that a document nested this deep can be
    // written and opened again, with no anchor left.
    const auto saved = DocxDocument::fromBytes(sink.take(), "saved.docx");
    QCOMPARE(saved->anchors(), (std::map<unsigned, std::size_t>{}));
}

void tst_ReplaceAll::nearMatchesRunOutOfWork()
{
    // Every paragraph holds every character of every anchor, and none holds an anchor: each
    // find made one after another has to read them all. The one pass reads each paragraph
    // once, when the document is opened.
    DocxBuilder builder;
    // The blank before ">" is what keeps each paragraph from holding an anchor. A quick test for
    // the characters of an anchor lets all of them through.
    for (int i = 0; i < 2000; ++i)
        builder.paragraph("<q1234567890 >");
    const std::string bytes = builder.build();
    const auto fillAll = [&](const DocxLimits& limits, DocxDocument::Mode mode) {
        auto document = DocxDocument::fromBytes(bytes, "near.docx", limits, mode);
        for (unsigned k = 1; k <= 100; ++k)
            document->replaceAll(anchorText(k), "value");
    };
    // Under the default limits the slow way still succeeds, so the refusal below comes from the
    // lowered limit and not from the document.
    fillAll(DocxLimits(), DocxDocument::Mode::Sequential);
    DocxLimits limits;
    // 2000 paragraphs of 14 characters, searched 100 times, make 2.8 million characters, while
    // reading them once makes 28000. The limit lies between the two, so it parts the modes
    // clearly.
    limits.findWork = 1'000'000;
    fillAll(limits, DocxDocument::Mode::OnePass);
    try {
        fillAll(limits, DocxDocument::Mode::Sequential);
        QFAIL("the document was filled");
    } catch (const EngineError& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.startsWith(QStringLiteral("Не удалось заполнить документ «near.docx»: ")), e.what());
        QVERIFY2(message.contains(QStringLiteral("слишком много мест, похожих на искомый текст")), e.what());
    }
}

QTEST_GUILESS_MAIN(tst_ReplaceAll)
#include "tst_ReplaceAll.moc"

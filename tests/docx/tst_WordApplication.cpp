// The word-processor interface the windows use: the order of its calls, showing the saved
// document, releasing it, and the anchors it reports.

#include "docx/CaseFolding.h"
#include "docx/DocxBuilder.h"
#include "docx/WordApplication.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vormid::engine;

using Anchors = std::map<unsigned, std::size_t>;
// Maps an anchor's number to how many times it occurs. Q_DECLARE_METATYPE lets the map travel in a
// QVariant, which the "expected" column and its QFETCH rely on.
Q_DECLARE_METATYPE(Anchors)

class tst_WordApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visibleOpensTheSavedDocument();
    void callsWithoutDocumentFail();
    void openReplacesTheActiveDocument();
    void anchors_data();
    void anchors();
    void caseFolding_data();
    void caseFolding();
};

// Runs setVisible() with three kinds of opener: one that records the path, one that throws, and
// none.
void tst_WordApplication::visibleOpensTheSavedDocument()
{
    QTemporaryDir dir;
    const std::string templatePath = dir.filePath(QStringLiteral("t.docx")).toStdString();
    const std::string outputPath = dir.filePath(QStringLiteral("out.docx")).toStdString();
    DocxBuilder().paragraph("<q1>").save(templatePath);
    std::vector<std::filesystem::path> opened;
    WordApplication word([&](const std::filesystem::path& path) { opened.push_back(path); });
    word.open(templatePath);
    // The document is open but has no saved file to show yet, so the call must throw. The
    // comparison below expects exactly one path, so it also proves that this refused call never
    // reached the opener.
    QVERIFY_THROWS_EXCEPTION(EngineError, word.setVisible());
    word.saveAs(outputPath);
    word.setVisible();
    QCOMPARE(opened, std::vector<std::filesystem::path>{outputPath});

    // An error raised by the opener has to come out of setVisible(), so that a caller can tell the
    // document was not shown.
    WordApplication failing([](const std::filesystem::path&) { throw EngineError("no desktop"); });
    failing.open(templatePath);
    failing.saveAs(outputPath);
    QVERIFY_THROWS_EXCEPTION(EngineError, failing.setVisible());

    // Without an opener, opening and saving still work. Only showing the document is refused.
    WordApplication without;
    without.open(templatePath);
    without.saveAs(outputPath);
    QVERIFY_THROWS_EXCEPTION(EngineError, without.setVisible());
}

// Calls that need a document must throw EngineError both before the first open() and after quit().
// hasDocument() reports the same change of state.
void tst_WordApplication::callsWithoutDocumentFail()
{
    QTemporaryDir dir;
    const std::string templatePath = dir.filePath(QStringLiteral("t.docx")).toStdString();
    DocxBuilder().paragraph("<q1>").save(templatePath);
    WordApplication word;
    QVERIFY(!word.hasDocument());
    QVERIFY_THROWS_EXCEPTION(EngineError, word.replaceAll("<q1>", "x"));
    QVERIFY_THROWS_EXCEPTION(EngineError, word.saveAs(dir.filePath(QStringLiteral("a.docx")).toStdString()));
    QVERIFY_THROWS_EXCEPTION(EngineError, word.anchors());
    word.open(templatePath);
    QVERIFY(word.hasDocument());
    word.saveAs(dir.filePath(QStringLiteral("b.docx")).toStdString());
    // Releasing the document puts the object back in its first state, so the replaceAll() that
    // follows throws just as it did before open().
    word.quit();
    QVERIFY(!word.hasDocument());
    QVERIFY_THROWS_EXCEPTION(EngineError, word.replaceAll("<q1>", "x"));
    QVERIFY_THROWS_EXCEPTION(EngineError, word.setVisible());
    word.quit(); // quitting twice is harmless
}

// The two documents hold different anchors in different numbers, so the result tells replacing
// from merging: {2: 2} means only the second is active, while a merge would give {1: 1, 2: 2}.
void tst_WordApplication::openReplacesTheActiveDocument()
{
    QTemporaryDir dir;
    const std::string first = dir.filePath(QStringLiteral("1.docx")).toStdString();
    const std::string second = dir.filePath(QStringLiteral("2.docx")).toStdString();
    DocxBuilder().paragraph("<q1>").save(first);
    DocxBuilder().paragraph("<q2> <q2>").save(second);
    WordApplication word;
    word.open(first);
    word.open(second);
    // The extra parentheses around the expected map keep the preprocessor from splitting it at its
    // commas into further macro arguments.
    QCOMPARE(word.anchors(), (Anchors{{2, 2}}));
    // A failed open leaves the active document as it was.
    QVERIFY_THROWS_EXCEPTION(EngineError, word.open(dir.filePath(QStringLiteral("missing.docx")).toStdString()));
    QCOMPARE(word.anchors(), (Anchors{{2, 2}}));
}

void tst_WordApplication::anchors_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<Anchors>("expected");
    // The package is built to bytes right here, so the row owns its data and the temporary
    // builders may die at the end of each call.
    const auto row = [](const char* name, const DocxBuilder& builder, Anchors expected) {
        QTest::newRow(name) << QByteArray::fromStdString(builder.build()) << expected;
    };
    // A document without anchors gives an empty map, not entries with a count of zero.
    row("none", DocxBuilder().paragraph("text"), {});
    // Repeats add up under one number: <q1> stands twice in the paragraph, giving {1, 2}. The
    // anchor in the table cell is counted with the rest.
    row("counted", DocxBuilder().paragraph("<q1> <q2> <q1>").tableCell("<q3>"), {{1, 2}, {2, 1}, {3, 1}});
    row("upper case", DocxBuilder().paragraph("<Q4>"), {{4, 1}});
    // Near misses, none of which may count: zero, a leading zero, a sign, spaces, no digits, a
    // doubled letter, a fullwidth digit, and a number too large for the map's unsigned key.
    row("not anchors", DocxBuilder().paragraph("<q0> <q01> <q-1> <q 1> <q1 > q1> <q> <qq1> <q１> <q99999999999>"), {});
    // In "<q<q3>>" the outer "<q" meets another "<" before any digit. The search must give up on
    // the outer one without skipping the inner, complete <q3>.
    row("adjacent and nested", DocxBuilder().paragraph("<q1><q2> <q<q3>>"), {{1, 1}, {2, 1}, {3, 1}});
    // 4294967295 is 2^32 - 1, the largest value a 32-bit unsigned holds, so this is the last
    // number that can still be an anchor.
    row("large number", DocxBuilder().paragraph("<q4294967295>"), {{4294967295u, 1}});
    // A word processor may cut visible text into runs at any character. The pieces "<", "q1" and
    // "2>" have to be joined before the number is read, giving 12 and not 1.
    row("split over runs", DocxBuilder().splitParagraph({"<", "q1", "2>"}), {{12, 1}});
    row("tab inside", DocxBuilder().paragraph("<q\t5>"), {});
    // Each part carries a different number, so a part that is not searched shows up as its own
    // missing key.
    row("every part", DocxBuilder().header("<q1>").footer("<q2>").footnote("<q3>").endnote("<q4>").paragraph("<q5>"),
        {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
    // w:delText holds text removed under change tracking and w:instrText holds the code of a
    // field. Neither is running text of the document, so both anchors are left out.
    row("deleted text and field codes",
        DocxBuilder().bodyXml("<w:p><w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>&lt;q1&gt;</w:delText></w:r></w:del>"
                              "<w:r><w:instrText>&lt;q2&gt;</w:instrText></w:r></w:p>"),
        {});
    // The same text box is stored twice, as a drawing in mc:Choice and as an older form in
    // mc:Fallback for readers that do not know the first. A reader shows one of them, so <q6>
    // counts once, not twice.
    row("text box counted once",
        DocxBuilder().bodyXml("<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx><w:txbxContent><w:p><w:r><w:t>"
                              "&lt;q6&gt;</w:t></w:r></w:p></w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict><v:textbox>"
                              "<w:txbxContent><w:p><w:r><w:t>&lt;q6&gt;</w:t></w:r></w:p></w:txbxContent></v:textbox></w:pict></mc:Fallback>"
                              "</mc:AlternateContent></w:r></w:p>"),
        {{6, 1}});
}

// Writes the row's package to a real file, because open() takes a path.
void tst_WordApplication::anchors()
{
    QFETCH(QByteArray, package);
    QFETCH(Anchors, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.docx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(package);
    // Closing flushes the buffered bytes, so open() finds the whole package on disk.
    file.close();
    WordApplication word;
    word.open(path.toStdString());
    QCOMPARE(word.anchors(), expected);
}

// Pairs of code points, before and after folding. Folding here is one to one: a code point goes in
// and a single code point comes out.
void tst_WordApplication::caseFolding_data()
{
    QTest::addColumn<uint>("from");
    QTest::addColumn<uint>("to");
    QTest::newRow("Latin capital") << 0x41u << 0x61u;
    QTest::newRow("Latin small unchanged") << 0x71u << 0x71u;
    QTest::newRow("digit unchanged") << 0x31u << 0x31u;
    QTest::newRow("Latin-1 É") << 0xC9u << 0xE9u;
    QTest::newRow("Latin Extended Ł") << 0x141u << 0x142u;
    // Folding can leave the block of the letter: U+017F becomes the ASCII "s", U+0073. The Kelvin
    // sign below does the same and becomes "k".
    QTest::newRow("long s") << 0x17Fu << 0x73u;
    // Full folding would turn this letter into two, "ss". One result has room only for the simple
    // folding, the small sharp s.
    QTest::newRow("capital sharp s") << 0x1E9Eu << 0xDFu;
    QTest::newRow("dotted I keeps its dot (no simple folding)") << 0x130u << 0x130u;
    QTest::newRow("Kelvin sign") << 0x212Au << 0x6Bu;
    // Cyrillic has no single distance between capital and small letters: this row adds 0x20, the
    // next one 0x50, and the two after that add 1.
    QTest::newRow("Cyrillic Я") << 0x42Fu << 0x44Fu;
    QTest::newRow("Cyrillic Ё") << 0x401u << 0x451u;
    QTest::newRow("Cyrillic Ѣ") << 0x462u << 0x463u;
    QTest::newRow("Cyrillic Ԁ") << 0x500u << 0x501u;
    QTest::newRow("Greek Σ") << 0x3A3u << 0x3C3u;
    // Capital sigma and the small final form both fold to U+03C3, so a word matches whichever form
    // it ends in.
    QTest::newRow("Greek final ς") << 0x3C2u << 0x3C3u;
    QTest::newRow("Greek Ά") << 0x386u << 0x3ACu;
    // Here the folded letter lies below the original, 0x1F88 - 8 = 0x1F80, so folding may not be
    // taken as always adding.
    QTest::newRow("Greek extended ᾈ") << 0x1F88u << 0x1F80u;
    QTest::newRow("Armenian Ա") << 0x531u << 0x561u;
    QTest::newRow("fullwidth Ａ") << 0xFF21u << 0xFF41u;
    // This letter lies above U+FFFF and takes two units in UTF-16, so folding has to work on whole
    // code points.
    QTest::newRow("Deseret 𐐀") << 0x10400u << 0x10428u;
    QTest::newRow("CJK unchanged") << 0x4E2Du << 0x4E2Du;
}

void tst_WordApplication::caseFolding()
{
    QFETCH(uint, from);
    QFETCH(uint, to);
    // QCOMPARE wants the same type on both sides, hence the cast to the type of the column.
    QCOMPARE(static_cast<uint>(CaseFolding::fold(from)), to);
}

// These tests use no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_WordApplication)
#include "tst_WordApplication.moc"

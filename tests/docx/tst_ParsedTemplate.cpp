// A template read once and filled many times, by several threads at once: each fill gives
// what a fill alone gives, and the template stays as it was read.

#include "docx/DocxBuilder.h"
#include "docx/DocxDocument.h"
#include "docx/ParsedTemplate.h"
#include "package/StringSink.h"
#include "docx/WordApplication.h"
#include "util/DocxPackage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace vormid::engine;
using namespace vormid::package;
using vormid::test::DocxPackage;

namespace {

std::string readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Body and header with anchors whole and split over runs, a text box, a value that holds a
// later anchor, and a paragraph where a value meets the text into an anchor (that part is
// replaced one find after another).
std::string templateBytes(int paragraphs)
{
    std::string body;
    for (int i = 0; i < paragraphs; ++i) {
        const std::string k = std::to_string(1 + i % 5);
        body += "<w:p>" + DocxBuilder::run("Пункт " + std::to_string(i) + ": <q" + k + ">, ") + DocxBuilder::run("<q")
                + DocxBuilder::run(k, "<w:b/>") + DocxBuilder::run(">.") + "</w:p>";
    }
    return DocxBuilder()
        .bodyXml(body)
        .header("Договор № <q1> от <q2>")
        .footerXml("<w:p>" + DocxBuilder::run("<q<q6>>") + "</w:p>")
        .build();
}

const FieldValues kValues = {"Первое", "<q3> и второе", "третье", "", "пятое\tс табуляцией", "7", "седьмое"};

} // namespace

class tst_ParsedTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillsAsTheWindowDoes();
    void fillsFromSeveralThreadsAtOnce();
};

void tst_ParsedTemplate::fillsAsTheWindowDoes()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.docx"));
    const auto parsed = ParsedTemplate::fromBytes(templateBytes(3), "t.docx");
    QCOMPARE(parsed->anchors(), (std::map<unsigned, std::size_t>{{1, 3}, {2, 3}, {3, 2}, {6, 1}}));
    parsed->fill(kValues, output.toStdString());
    const DocxPackage filled(output);
    QCOMPARE(filled.text("word/document.xml"),
             QStringLiteral("Пункт 0: Первое, Первое.\nПункт 1: третье и второе, третье и второе.\nПункт 2: третье, третье.\n"));
    QCOMPARE(filled.text("word/header1.xml"), QStringLiteral("Договор № Первое от третье и второе\n"));
    QCOMPARE(filled.text("word/footer1.xml"), QStringLiteral("седьмое\n"));
    // What the replacements made one after another give.
    auto sequential = DocxDocument::fromBytes(templateBytes(3), "t.docx", {}, DocxDocument::Mode::Sequential);
    for (std::size_t k = 1; k <= kValues.size(); ++k)
        sequential->replaceAll(anchorText(static_cast<unsigned>(k)), kValues[k - 1].text());
    StringSink sink;
    sequential->saveTo(sink, DocxDocument::Kind::Document);
    QCOMPARE(DocxPackage::differences(filled, DocxPackage::fromBytes(sink.bytes())), QString());
}

void tst_ParsedTemplate::fillsFromSeveralThreadsAtOnce()
{
    QTemporaryDir dir;
    const auto parsed = ParsedTemplate::fromBytes(templateBytes(2000), "t.docx");
    const std::map<unsigned, std::size_t> anchors = parsed->anchors();
    const QString reference = dir.filePath(QStringLiteral("reference.docx"));
    parsed->fill(kValues, reference.toStdString());
    const std::string expected = readAll(reference);

    constexpr int kThreads = 6;
    constexpr int kFills = 5;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFills; ++i) {
                const QString path = dir.filePath(QStringLiteral("out-%1-%2.docx").arg(t).arg(i));
                try {
                    parsed->fill(kValues, path.toStdString());
                    if (readAll(path) != expected || parsed->anchors() != anchors)
                        ++failures;
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(parsed->anchors(), anchors);
}

QTEST_GUILESS_MAIN(tst_ParsedTemplate)
#include "tst_ParsedTemplate.moc"

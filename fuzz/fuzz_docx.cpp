// libFuzzer target: arbitrary bytes opened as a .docx and, when they open, filled and saved.
//
// The first byte chooses what the rest is (its value modulo 3): 0, a whole package (the zip
// layer); 1, the XML of the main document, put into a valid package, so that mutations
// reach the XML, the text walker and the replacer rather than dying on a checksum; 2, the
// entries of a package as name, NUL, content, NUL..., zipped here, so that mutations reach
// the content types, the relationships and the checks on them. After filling, the saved
// file must open again and hold the same anchors. Each fill is made twice, in one pass and
// one replacement after another, and the two must give the same counts, anchors and parts;
// so too when fields are filled, their anchors with forms (<q2:сумма прописью>) among them.

#include "docx/DocxBuilder.h"
#include "docx/DocxDocument.h"
#include "docx/ParsedTemplate.h"
#include "package/StringSink.h"
#include "docx/WordApplication.h"
#include "package/ZipReader.h"
#include "package/ZipWriter.h"
#include "util/CanonicalXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace vormid::engine;
using namespace vormid::package;

namespace {

const std::filesystem::path& outputPath()
{
    static const std::filesystem::path path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / ("vormid-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir / "out.docx";
    }();
    return path;
}

DocxLimits limits()
{
    DocxLimits limits;
    limits.partSize = 8u << 20;
    limits.inflatedTotal = 16u << 20;
    limits.entries = 1000;
    return limits;
}

using Steps = std::vector<std::pair<std::string, std::string>>;

// Every entry of a saved package, its XML as the parser reads it written again.
std::map<std::string, std::string> canonical(const std::string& package)
{
    std::map<std::string, std::string> entries;
    ZipReader zip(package, 10000);
    for (const ZipEntry& entry : zip.entries()) {
        bool exceeded = false;
        const PartBuffer data = zip.inflate(entry, 64u << 20, exceeded);
        entries[entry.name] = vormid::test::canonicalXml(data.view());
    }
    return entries;
}

struct Filled
{
    std::vector<std::size_t> counts;
    std::map<unsigned, std::size_t> anchors;
    std::map<std::string, std::string> parts;
    bool refused = false; // the finds ran out of work
};

std::unique_ptr<DocxDocument> opened(const std::shared_ptr<const ParsedTemplate>& parsed, DocxDocument::Mode mode)
{
    try {
        return std::make_unique<DocxDocument>(parsed, mode);
    } catch (const EngineError& e) {
        // Every part the index read, the parser must read as well.
        std::fprintf(stderr, "%s\n", e.what());
        std::abort();
    }
}

void keepSaved(const DocxDocument& document, Filled& filled)
{
    filled.anchors = document.anchors();
    StringSink sink;
    document.saveTo(sink);
    filled.parts = canonical(sink.bytes());
}

Filled fill(const std::shared_ptr<const ParsedTemplate>& parsed, const Steps& steps, DocxDocument::Mode mode)
{
    Filled filled;
    const std::unique_ptr<DocxDocument> document = opened(parsed, mode);
    try {
        for (const auto& [find, replacement] : steps)
            filled.counts.push_back(document->replaceAll(find, replacement));
    } catch (const EngineError&) {
        filled.refused = true;
        return filled;
    }
    keepSaved(*document, filled);
    return filled;
}

// The fields 1, 2, ... filled with values in turn, each anchor in its form.
Filled fillFields(const std::shared_ptr<const ParsedTemplate>& parsed, const FieldValues& values, DocxDocument::Mode mode)
{
    Filled filled;
    const std::unique_ptr<DocxDocument> document = opened(parsed, mode);
    // A form that cannot take its value is found before anything is filled, and only then
    // may filling refuse.
    const bool problems = !parsed->formProblems(values).empty();
    try {
        for (std::size_t k = 0; k < values.size(); ++k)
            filled.counts.push_back(document->fillField(unsigned(k + 1), values[k]));
    } catch (const EngineError&) {
        filled.refused = true;
        return filled;
    }
    if (problems)
        std::abort();
    keepSaved(*document, filled);
    return filled;
}

// One pass and one replacement after another give the same document.
void compareFilled(const Filled& onePass, const Filled& sequential)
{
    if (onePass.refused || sequential.refused)
        return;
    if (onePass.counts != sequential.counts || onePass.anchors != sequential.anchors || onePass.parts != sequential.parts)
        std::abort();
}

void compare(const std::shared_ptr<const ParsedTemplate>& parsed, const FieldValues& values)
{
    compareFilled(fillFields(parsed, values, DocxDocument::Mode::OnePass),
                  fillFields(parsed, values, DocxDocument::Mode::Sequential));
}

void compare(const std::shared_ptr<const ParsedTemplate>& parsed, const Steps& steps)
{
    compareFilled(fill(parsed, steps, DocxDocument::Mode::OnePass), fill(parsed, steps, DocxDocument::Mode::Sequential));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string package;
    switch (data[0] % 3) {
    case 0:
        package = rest;
        break;
    case 1:
        package = DocxBuilder()
                      .header("<q2> header <q2:сумма прописью>")
                      .footnote("<q1> <Q3:Родительный инициалы>")
                      .part("word/document.xml", rest)
                      .storeUncompressed()
                      .build();
        break;
    default: {
        StringSink sink;
        ZipWriter zip(sink);
        std::size_t start = 0;
        try {
            while (start < rest.size()) {
                const std::size_t nameEnd = std::min(rest.find('\0', start), rest.size());
                const std::size_t dataEnd = std::min(rest.find('\0', std::min(nameEnd + 1, rest.size())), rest.size());
                const std::string name = rest.substr(start, nameEnd - start);
                const std::string content = nameEnd < rest.size() ? rest.substr(nameEnd + 1, dataEnd - nameEnd - 1) : std::string();
                zip.addStored(name, content);
                start = dataEnd + 1;
            }
            zip.finish();
        } catch (const EngineError&) {
            return 0; // more entries than a zip without ZIP64 holds: no package to try
        }
        package = sink.take();
        break;
    }
    }

    std::shared_ptr<const ParsedTemplate> parsed;
    try {
        parsed = ParsedTemplate::fromBytes(package, "fuzz.docx", limits());
    } catch (const EngineError&) {
        return 0;
    }
    // Anchors only (values that hold anchors and pieces of them), then finds of other text.
    compare(parsed, {{"<q1>", "<q"}, {"<Q2>", "3>\t"}, {"<q3>", "x<q4>"}, {"<q4>", ""}, {"<q10>", "1"}, {"<q11>", "<Q12>"}});
    compare(parsed, {{"<q1>", "A\tB\nC & \"d\" <e> "}, {"<Q2>", ""}, {"ё", "ЁЛКА <q3>"}, {"<q3>", "q"}});
    // Fields whose values every form takes, or some form refuses; values that hold anchors.
    compare(parsed, FieldValues{"1 234,5", "21,01", "Петрова Мария Сергеевна", "05.03.2026", "<q1:число>x"});
    compare(parsed, FieldValues{"<q2:сумма>", "12,3,4", "<q", "1>", "генеральный директор\nИванов Иван Иванович"});
    std::unique_ptr<DocxDocument> document = std::make_unique<DocxDocument>(parsed);
    const std::size_t ones = document->anchors()[1];
    const std::size_t plain = document->replaceAll("<q1>", "A\tB\nC & \"d\" <e> ");
    // Nothing left of anchor 1 but its anchors with a form: its replacement can never form it
    // anew.
    if (document->anchors()[1] != ones - plain)
        std::abort();
    document->replaceAll("<Q2>", "");
    document->replaceAll("ё", "ЁЛКА <q3>");
    document->replaceAll("Σ", std::string(300, 's'));
    const auto anchors = document->anchors();

    try {
        document->saveAs(outputPath());
    } catch (const EngineError&) {
        // Only a document too large to write may fail here; it cannot be with these limits.
        std::abort();
    }
    // What was saved opens again and reads the same.
    try {
        const auto reopened = DocxDocument::open(outputPath());
        if (reopened->anchors() != anchors)
            std::abort();
    } catch (const EngineError&) {
        std::abort();
    }
    return 0;
}

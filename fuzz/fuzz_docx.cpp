// libFuzzer target: arbitrary bytes opened as a .docx and, when they open, filled and saved.
//
// The first byte chooses what the rest is (its value modulo 3): 0, a whole package (the zip
// layer); 1, the XML of the main document, put into a valid package, so that mutations
// reach the XML, the text walker and the replacer rather than dying on a checksum; 2, the
// entries of a package as name, NUL, content, NUL..., zipped here, so that mutations reach
// the content types, the relationships and the checks on them. After filling, the saved
// file must open again and hold the same anchors.

#include "docx/DocxBuilder.h"
#include "docx/DocxDocument.h"
#include "docx/StringSink.h"
#include "docx/WordApplication.h"
#include "docx/ZipWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace vormid::engine;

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
        package = DocxBuilder().header("<q2> header").footnote("<q1>").part("word/document.xml", rest).storeUncompressed().build();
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

    std::unique_ptr<DocxDocument> document;
    try {
        document = DocxDocument::fromBytes(package, "fuzz.docx", limits());
    } catch (const EngineError&) {
        return 0;
    }
    document->anchors();
    document->replaceAll("<q1>", "A\tB\nC & \"d\" <e> ");
    // Nothing left of anchor 1: its replacement can never form it anew.
    if (document->anchors().count(1) != 0)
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

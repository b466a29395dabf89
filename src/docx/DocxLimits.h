#pragma once

#include "docx/EngineError.h"

#include <cstdint>
#include <string>

namespace vormid::engine {

// What opening and filling a document may cost. Every bound on what a hostile file can make
// the engine read, build or do is here, each far beyond what Word or LibreOffice writes.
struct DocxLimits
{
    // The file, its entries, and the bytes inflated for one part and for all parts together
    // (counted as they come out, whatever the archive declares).
    std::uint64_t fileSize = 512ull << 20;
    std::uint64_t entries = 10000;
    std::uint64_t partSize = 256ull << 20;
    std::uint64_t inflatedTotal = 512ull << 20;

    // The XML trees of the parts, estimated from their markup before they are parsed: at
    // most treeBase bytes plus treeRatio bytes for each byte of XML parsed. pugixml takes
    // 64 bytes a node and 40 an attribute; Word's and LibreOffice's parts take 3 to 5 bytes
    // a byte, markup made of nothing but empty elements 16 or more.
    std::uint64_t treeBase = 32ull << 20;
    std::uint64_t treeRatio = 8;

    // Characters of one paragraph's text: a find reads a paragraph at 16 bytes a character.
    std::uint64_t paragraphLength = 4'000'000;

    // What the finds of one document may read in all, however many finds there are, in
    // characters of paragraph text, each paragraph read counting findWorkPerParagraph more
    // (reaching it costs about that much): a document full of near-matches would otherwise
    // make each find read all of it again. A find reads only the paragraphs that hold all
    // its characters, in a real template a few of them.
    std::uint64_t findWork = 500'000'000;
    std::uint64_t findWorkPerParagraph = 64;
};

// The refusal of a paragraph longer than limits.paragraphLength in part.
inline EngineError paragraphTooLong(const std::string& part, const DocxLimits& limits)
{
    return EngineError("в части «" + part + "» есть абзац длиннее " + std::to_string(limits.paragraphLength)
                       + " знаков; такие документы программа не обрабатывает");
}

} // namespace vormid::engine

#pragma once

#include "docx/EngineError.h"
#include "package/PackageLimits.h"

#include <cstdint>
#include <string>

namespace vormid::engine {

// What opening and filling a document may cost: the package's bounds (a file of 512 MB,
// 10,000 entries, 256 MB a part and 512 MB in all, the trees' estimate), and the engine's own.
// Every bound on what a hostile file can make the engine read, build or do is here, each far
// beyond what Word or LibreOffice writes.
struct DocxLimits : package::PackageLimits
{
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

/*
 * Folds code points below 0x10000 by adding a per-character delta and higher ones by binary
 * search; what the tables lack comes back unchanged.
 */
#include "docx/CaseFolding.h"

#include <algorithm>
#include <iterator>

namespace vormid::engine {

namespace {
#include "docx/CaseFoldingData.inc"
} // namespace

char32_t CaseFolding::foldOther(char32_t c)
{
    if (c < 0x10000) {
        const unsigned block = kBlockIndex[c >> 8];
        return block == 0 ? c : static_cast<char32_t>(static_cast<int>(c) + kBlockDeltas[block][c & 0xFF]);
    }
    // lower_bound relies on kAstral being sorted by its first column.
    const auto found = std::lower_bound(std::begin(kAstral), std::end(kAstral), c,
                                        [](const char32_t (&pair)[2], char32_t value) { return pair[0] < value; });
    return (found != std::end(kAstral) && (*found)[0] == c) ? (*found)[1] : c;
}

} // namespace vormid::engine

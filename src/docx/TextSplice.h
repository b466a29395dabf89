#pragma once

#include "docx/Replacement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::engine {

// What the texts of one paragraph's w:t elements become when found texts are replaced, the
// same whether the paragraph is a parsed tree or markup being rewritten. A replacement takes
// the place of the first character found, in that character's w:t, and so keeps its run's
// formatting; the other w:t lose the characters found and nothing else. A tab or a break in
// a replacement splits the text: the pieces go after the w:t, in its run.
class TextSplice
{
public:
    // Where a character of the paragraph's text is: its w:t and its bytes there.
    struct Position
    {
        std::uint32_t atom;
        std::uint32_t begin; // byte offsets in the atom's text
        std::uint32_t end;
    };

    // What one w:t becomes: its own text (pieces.front()), then a tab or a break before each
    // further piece.
    struct Atom
    {
        bool touched = false;
        std::uint32_t kept = 0; // bytes of the old text dealt with so far
        std::vector<std::string> pieces;
        std::vector<char> separators;
    };

    // Starts a paragraph whose w:t hold these texts (they must outlive the splice's use).
    void reset(const std::vector<std::string_view>& texts);
    // Replaces the characters from first to last (in order, after those of the previous call).
    void replace(const Position& first, const Position& last, const Replacement& replacement);
    // Ends every touched w:t with the rest of its old text.
    void finish();

    const Atom& atom(std::size_t index) const { return m_atoms[index]; }

private:
    Atom& touch(std::uint32_t index);

    const std::vector<std::string_view>* m_texts = nullptr;
    std::vector<Atom> m_atoms; // kept across paragraphs, so that their strings are reused
};

} // namespace vormid::engine

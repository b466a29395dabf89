/*
 * Builds the new text of each w:t from left to right, copying old text up to a match, then the
 * replacement, and leaving the tail for finish. The order is reset, replace for each match in
 * ascending order, finish once, then atom; kept carries the progress between these calls.
 */
#include "docx/TextSplice.h"

namespace vormid::engine {

void TextSplice::reset(const std::vector<std::string_view>& texts)
{
    m_texts = &texts;
    if (m_atoms.size() < texts.size())
        m_atoms.resize(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        m_atoms[i].touched = false;
}

TextSplice::Atom& TextSplice::touch(std::uint32_t index)
{
    Atom& atom = m_atoms[index];
    if (!atom.touched) {
        atom.touched = true;
        atom.kept = 0;
        atom.pieces.resize(1);
        atom.pieces.front().clear();
        atom.separators.clear();
    }
    return atom;
}

void TextSplice::replace(const Position& first, const Position& last, const Replacement& replacement)
{
    const std::vector<std::string_view>& texts = *m_texts;
    const auto& values = replacement.texts();
    const auto& separators = replacement.separators();
    Atom& head = touch(first.atom);
    // In "ab<q1>cd", a match from 2 to 6 replaced by "X" makes the piece "abX" and sets kept to 6;
    // finish then adds "cd".
    head.pieces.back().append(texts[first.atom].substr(head.kept, first.begin - head.kept));
    head.pieces.back() += values.front();
    for (std::size_t k = 0; k < separators.size(); ++k) {
        head.separators.push_back(separators[k]);
        head.pieces.push_back(values[k + 1]);
    }
    if (first.atom == last.atom) {
        head.kept = last.end;
        return;
    }
    head.kept = static_cast<std::uint32_t>(texts[first.atom].size());
    // Atoms wholly inside the match are marked as used up, so finish adds nothing and they end
    // empty.
    for (std::uint32_t a = first.atom + 1; a < last.atom; ++a)
        touch(a).kept = static_cast<std::uint32_t>(texts[a].size());
    touch(last.atom).kept = last.end;
}

void TextSplice::finish()
{
    const std::vector<std::string_view>& texts = *m_texts;
    for (std::size_t a = 0; a < texts.size(); ++a) {
        Atom& atom = m_atoms[a];
        if (atom.touched)
            atom.pieces.back().append(texts[a].substr(atom.kept));
    }
}

} // namespace vormid::engine

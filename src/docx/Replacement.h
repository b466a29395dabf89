#pragma once

#include "docx/AnchorText.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::engine {

// A replacement text as it goes into the document: literal, with nothing special about "^";
// a tab becomes Word's tab and a line break Word's line break. Characters XML cannot hold
// become U+FFFD.
class Replacement
{
public:
    explicit Replacement(std::string_view utf8);
    // No text.
    Replacement()
        : m_texts(1)
    {
    }

    // The texts between tabs and breaks: texts().size() == separators().size() + 1.
    const std::vector<std::string>& texts() const { return m_texts; }
    // '\t' for a tab, '\n' for a line break.
    const std::vector<char>& separators() const { return m_separators; }

    // No text and no tab or break.
    bool empty() const { return m_separators.empty() && m_texts.front().empty(); }
    // How it could take part in an anchor with the text around it: it ends with '<' and
    // characters an anchor holds (AnchorText::isInner); it starts with such characters and
    // '>'; it is nothing but such characters, or nothing at all (so the texts around it meet).
    bool opensAnchor() const;
    bool closesAnchor() const;
    bool onlyAnchorInner() const;
    // Whether the text holds '<', without which it holds no anchor.
    bool mayHoldAnchor() const;
    // Whether the text holds '<' or '>', without which it takes part in no anchor.
    bool holdsAngle() const;
    std::size_t length() const;

    // What takes the place of an anchor of the digits being replaced, given what it holds;
    // null to leave it.
    using AnchorValue = std::function<const Replacement*(const AnchorText::Inner&)>;
    // Replaces every anchor of digits (q in either case, with or without a form) by what
    // value gives for it, as a find does: left to right, and not in what it puts in. Returns
    // the number replaced.
    std::size_t replaceAnchor(std::string_view digits, const AnchorValue& value);
    // Adds the numbered anchors it holds to counts, times times each.
    void countAnchors(std::map<unsigned, std::size_t>& counts, std::size_t times) const;

private:
    std::vector<std::string> m_texts;
    std::vector<char> m_separators;
};

} // namespace vormid::engine

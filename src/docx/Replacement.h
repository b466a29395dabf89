#pragma once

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

    // The texts between tabs and breaks: texts().size() == separators().size() + 1.
    const std::vector<std::string>& texts() const { return m_texts; }
    // '\t' for a tab, '\n' for a line break.
    const std::vector<char>& separators() const { return m_separators; }

private:
    std::vector<std::string> m_texts;
    std::vector<char> m_separators;
};

} // namespace vormid::engine

#include "docx/Replacement.h"

#include "docx/Utf8.h"

namespace vormid::engine {

Replacement::Replacement(std::string_view utf8)
{
    const std::string text = Utf8::toXmlText(utf8);
    m_texts.emplace_back();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t' || c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            m_separators.push_back(c == '\t' ? '\t' : '\n');
            m_texts.emplace_back();
        } else {
            m_texts.back() += c;
        }
    }
}

} // namespace vormid::engine

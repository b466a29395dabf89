/*
 * Splits a replacement text at tabs and line breaks, tells how its ends could join neighbouring
 * text into an anchor, and substitutes anchors inside it. The constructor fills two lists, with
 * one more text than separators, so front() and back() on the texts are valid even for empty
 * input. replaceAnchor keeps that relation when it rebuilds both lists. Anchors are sought within
 * one text at a time, so none spans a tab or break.
 */
#include "docx/Replacement.h"

#include "docx/AnchorText.h"
#include "docx/Utf8.h"

namespace vormid::engine {

Replacement::Replacement(std::string_view utf8)
{
    std::string text = Utf8::toXmlText(utf8);
    // The texts between tabs and line breaks ("\r\n" is one break).
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\t' && c != '\n' && c != '\r')
            continue;
        m_texts.push_back(text.substr(start, i - start));
        m_separators.push_back(c == '\t' ? '\t' : '\n');
        // Steps over the '\n' of a "\r\n" pair, so "a\r\nb" gives "a" and "b" with one separator,
        // not an empty text between two.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // start stays 0 only when no separator was found. After a trailing separator it equals the
    // size, and substr gives the empty last text.
    if (start == 0)
        m_texts.push_back(std::move(text));
    else
        m_texts.push_back(text.substr(start));
}

bool Replacement::opensAnchor() const
{
    const std::string& last = m_texts.back();
    // Scans backwards; the last character that is not inner decides.
    for (std::size_t i = last.size(); i > 0; --i) {
        const auto c = static_cast<unsigned char>(last[i - 1]);
        if (!AnchorText::isInner(c))
            return c == '<';
    }
    return false;
}

bool Replacement::closesAnchor() const
{
    for (const char c : m_texts.front()) {
        if (!AnchorText::isInner(static_cast<unsigned char>(c)))
            return c == '>';
    }
    return false;
}

bool Replacement::onlyAnchorInner() const
{
    // A tab or break would keep the texts on either side from meeting.
    if (!m_separators.empty())
        return false;
    for (const char c : m_texts.front()) {
        if (!AnchorText::isInner(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool Replacement::holdsAngle() const
{
    for (const std::string& text : m_texts) {
        if (text.find_first_of("<>") != std::string::npos)
            return true;
    }
    return false;
}

bool Replacement::mayHoldAnchor() const
{
    for (const std::string& text : m_texts) {
        if (text.find('<') != std::string::npos)
            return true;
    }
    return false;
}

std::size_t Replacement::length() const
{
    // Counts bytes, with one for each separator: "a\r\nb" has length 3.
    std::size_t length = m_separators.size();
    for (const std::string& text : m_texts)
        length += text.size();
    return length;
}

std::size_t Replacement::replaceAnchor(std::string_view digits, const AnchorValue& anchorValue)
{
    std::size_t count = 0;
    std::vector<std::string> texts;
    std::vector<char> separators;
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        const std::string_view text = m_texts[i];
        std::string current;
        std::size_t kept = 0;
        for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
            AnchorText::Inner found;
            const std::size_t length = AnchorText::at(text, at, found);
            if (length == 0 || found.digits != digits)
                continue;
            const Replacement* given = anchorValue(found);
            if (!given) {
                // Steps past the whole anchor; kept stays, so its text is copied with the next
                // stretch.
                at += length - 1;
                continue;
            }
            const Replacement& value = *given;
            ++count;
            current.append(text.substr(kept, at - kept));
            current += value.m_texts.front();
            // Each separator in the value closes the current text: putting "a\tb" for the anchor
            // in "x<q3>y" gives "xa" and "by".
            for (std::size_t k = 0; k < value.m_separators.size(); ++k) {
                texts.push_back(std::move(current));
                separators.push_back(value.m_separators[k]);
                current = value.m_texts[k + 1];
            }
            kept = at + length;
            // The search resumes at kept in the old text, so inserted text is not searched.
            at = kept - 1;
        }
        current.append(text.substr(kept));
        texts.push_back(std::move(current));
        if (i < m_separators.size())
            separators.push_back(m_separators[i]);
    }
    if (count > 0) {
        m_texts = std::move(texts);
        m_separators = std::move(separators);
    }
    return count;
}

void Replacement::countAnchors(std::map<unsigned, std::size_t>& counts, std::size_t times) const
{
    for (const std::string& text : m_texts)
        AnchorText::count(text, counts, times);
}

} // namespace vormid::engine

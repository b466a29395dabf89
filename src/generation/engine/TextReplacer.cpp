/*
 * Walks the part once to list its paragraphs, then narrows each find by closer and closer tests:
 * the character mask, the cached folded text, and last a ParagraphText that does the replacing. A
 * replacement marks the part changed and refreshes the paragraph's entry for the next find. The
 * list is built in the constructor alone, so paragraphs added to the part later are not searched.
 * countAnchors goes through the same list and masks but changes nothing.
 */
#include "TextReplacer.h"

#include "XmlPart.h"

#include <cstring>

namespace vormid::engine {

namespace {

bool is(const char* local, const char* name)
{
    return local && std::strcmp(local, name) == 0;
}

} // namespace

TextReplacer::TextReplacer(XmlPart& part)
    : m_part(part)
    , m_names(part.root())
{
    // Every w:p of the part in document order, however deep: text boxes hold paragraphs
    // inside runs of other paragraphs.
    struct Pending
    {
        pugi::xml_node node;
        bool fallback;
    };
    std::vector<Pending> stack;
    stack.push_back({part.root(), false});
    while (!stack.empty()) {
        const Pending current = stack.back();
        stack.pop_back();
        const char* local = m_names.wordLocal(current.node.name());
        if (is(local, "p"))
            m_paragraphs.push_back({current.node, ParagraphText::mask(m_names, current.node), current.fallback, false, {}});
        // The flag passes down to all descendants, so a paragraph deep inside a fallback copy is
        // still known as one.
        const bool fallback = current.fallback || is(m_names.compatibilityLocal(current.node.name()), "Fallback");
        // Children pushed last to first, so that they come off the stack in order.
        for (pugi::xml_node child = current.node.last_child(); child; child = child.previous_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const char* childLocal = m_names.wordLocal(child.name());
            if (is(childLocal, "t") || is(childLocal, "rPr") || is(childLocal, "pPr") || is(childLocal, "sectPr"))
                continue;
            stack.push_back({child, fallback});
        }
    }
}

std::size_t TextReplacer::replaceAll(const Find& find, const Replacement& replacement)
{
    std::size_t count = 0;
    for (Paragraph& paragraph : m_paragraphs) {
        if (!ParagraphText::covers(paragraph.mask, find.mask))
            continue;
        // The budget is tested before the text is added, so the total can pass it by one
        // paragraph's text. Without a cached text, the mask alone decides whether the paragraph is
        // read.
        if (!paragraph.cached && m_cacheBytes < kCacheBudget) {
            paragraph.folded = ParagraphText::foldedUtf8(m_names, paragraph.node, paragraph.mask);
            paragraph.cached = true;
            m_cacheBytes += paragraph.folded.size();
        }
        if (paragraph.cached && paragraph.folded.find(find.utf8) == std::string::npos)
            continue;
        ParagraphText text(m_names, paragraph.node);
        const std::size_t replaced = text.replaceAll(find.text, replacement);
        if (replaced == 0)
            continue;
        m_part.markChanged();
        if (paragraph.cached) {
            // The old size comes off before the text is replaced; otherwise the total would drift
            // away from what is really held.
            m_cacheBytes -= paragraph.folded.size();
            paragraph.folded = ParagraphText::foldedUtf8(m_names, paragraph.node, paragraph.mask);
            m_cacheBytes += paragraph.folded.size();
        } else {
            // With no cached text to refresh, the mask is still rebuilt: a stale one would hide
            // characters that the replacement brought in from later finds.
            paragraph.mask = ParagraphText::mask(m_names, paragraph.node);
        }
        if (!paragraph.fallback)
            count += replaced;
    }
    return count;
}

void TextReplacer::countAnchors(std::map<unsigned, std::size_t>& counts) const
{
    ParagraphText::Mask needed{};
    for (const char32_t c : std::u32string(U"<q>"))
        ParagraphText::addToMask(needed, c);
    for (const Paragraph& paragraph : m_paragraphs) {
        if (paragraph.fallback || !ParagraphText::covers(paragraph.mask, needed))
            continue;
        const ParagraphText paragraphText(m_names, paragraph.node);
        const std::u32string& text = paragraphText.folded();
        std::size_t i = 0;
        // The shortest anchor, "<q1>", takes four characters, so the reads up to i + 2 stay inside
        // the text.
        while (i + 3 < text.size()) {
            if (text[i] != U'<' || text[i + 1] != U'q' || text[i + 2] < U'1' || text[i + 2] > U'9') {
                ++i;
                continue;
            }
            std::size_t j = i + 2;
            unsigned long long number = 0;
            // Ten digits at most keep number far below overflow, and the range check below rejects
            // what does not fit 32 bits, such as 4294967296. For "<q12>" at i = 0, j runs from 2
            // to 4, number becomes 12 and the scan resumes at 5.
            while (j < text.size() && text[j] >= U'0' && text[j] <= U'9' && j - i - 2 < 10) {
                number = number * 10 + (text[j] - U'0');
                ++j;
            }
            if (j < text.size() && text[j] == U'>' && number <= 0xFFFFFFFFull) {
                ++counts[static_cast<unsigned>(number)];
                i = j + 1;
            } else {
                // Moving on by one character keeps an anchor that starts inside the failed one: in
                // "<q1<q2>" the second is found at 3.
                ++i;
            }
        }
    }
}

} // namespace vormid::engine

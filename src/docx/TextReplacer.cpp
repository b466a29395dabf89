/*
 * Searches and replaces in the paragraphs of one parsed part, narrowing the work in steps: the
 * character mask, then the folded text, then a full ParagraphText. replaceAll and replaceAnchors
 * share that path in replaceWhere and differ only in what they do to a paragraph that passed.
 * After a replacement the paragraph's mask and length are read again, so a later call can find
 * what an earlier one put in. countAnchors and addAnchorForms change nothing and go from the mask
 * straight to the anchors.
 */
#include "docx/TextReplacer.h"

#include "docx/AnchorText.h"
#include "docx/EngineError.h"
#include "package/XmlPart.h"

namespace vormid::engine {

// Keeps references to part and limits, so both must outlive the replacer.
TextReplacer::TextReplacer(package::XmlPart& part, const DocxLimits& limits)
    : m_part(part)
    , m_limits(limits)
    , m_names(part.root())
{
    forEachParagraph(m_names, part.root(), [&](pugi::xml_node p, bool inFallback, bool) {
        Paragraph paragraph{p, {}, 0, inFallback};
        // mask() also fills in paragraph.length, which the length check and the test for empty
        // text below rely on.
        paragraph.mask = ParagraphText::mask(m_names, p, paragraph.length);
        checkLength(paragraph);
        // A paragraph without text never holds a find, and replacing never gives it one.
        if (paragraph.length > 0)
            m_paragraphs.push_back(std::move(paragraph));
    });
}

void TextReplacer::checkLength(const Paragraph& paragraph) const
{
    if (paragraph.length > m_limits.paragraphLength)
        throw paragraphTooLong(m_part.name(), m_limits);
}

std::size_t TextReplacer::replaceAll(const Find& find, const Replacement& replacement, std::uint64_t& work)
{
    return replaceWhere(find, work, [&](ParagraphText& text) { return text.replaceAll(find.text, replacement); });
}

std::size_t TextReplacer::replaceAnchors(const Find& prefix, std::string_view digits, const Replacement::AnchorValue& value,
                                         std::uint64_t& work)
{
    return replaceWhere(prefix, work, [&](ParagraphText& text) { return text.replaceAnchors(digits, value); });
}

template <class ReplaceIn>
std::size_t TextReplacer::replaceWhere(const Find& find, std::uint64_t& work, ReplaceIn replaceIn)
{
    const auto spend = [&](std::uint64_t characters) {
        // Compared before subtracting, because work is unsigned and would wrap round to a huge
        // allowance. It belongs to the caller and runs down across calls.
        if (characters > work) {
            throw EngineError("в документе слишком много мест, похожих на искомый текст «" + find.utf8
                              + "»: поиск занял бы слишком много времени");
        }
        work -= characters;
    };
    std::size_t count = 0;
    for (std::size_t index = 0; index < m_paragraphs.size(); ++index) {
        Paragraph& paragraph = m_paragraphs[index];
        // The mask knows which characters occur, not their order: a find of "ab" passes a
        // paragraph holding only "ba", which the folded text then rules out.
        if (!ParagraphText::covers(paragraph.mask, find.mask))
            continue;
        // A quick look at the folded text first: most candidates do not hold the find.
        spend(m_limits.findWorkPerParagraph + paragraph.length);
        auto cached = m_folded.find(index);
        if (cached == m_folded.end()) {
            std::string folded = ParagraphText::foldedUtf8(m_names, paragraph.node, paragraph.mask);
            // Once the budget is used up, a folded text serves this one look and is dropped. A
            // paragraph that does hold the find goes on with cached still at end(), which the
            // later tests allow for.
            if (m_cacheBytes < kCacheBudget) {
                m_cacheBytes += folded.size() + kCacheEntryBytes;
                cached = m_folded.emplace(index, std::move(folded)).first;
            } else if (folded.find(find.utf8) == std::string::npos) {
                continue;
            }
        }
        if (cached != m_folded.end() && cached->second.find(find.utf8) == std::string::npos)
            continue;
        // An earlier replacement may have lengthened the paragraph since it was indexed.
        checkLength(paragraph);
        // The full read is paid for on top of the quick look: 1000 characters cost
        // findWorkPerParagraph + 1000 above and another 1000 here.
        spend(paragraph.length);
        ParagraphText text(m_names, paragraph.node);
        const std::size_t replaced = replaceIn(text);
        // A hit in the folded text may still replace nothing: the prefix "<q1" is also found in
        // "<q12>".
        if (replaced == 0)
            continue;
        m_part.markChanged();
        if (cached != m_folded.end()) {
            m_cacheBytes -= cached->second.size();
            cached->second = ParagraphText::foldedUtf8(m_names, paragraph.node, paragraph.mask);
            m_cacheBytes += cached->second.size();
        }
        paragraph.mask = ParagraphText::mask(m_names, paragraph.node, paragraph.length);
        if (!paragraph.fallback)
            count += replaced;
    }
    return count;
}

void TextReplacer::countAnchors(std::map<unsigned, std::size_t>& counts) const
{
    // Only characters that every anchor has; the digits vary, so they cannot be asked for.
    ParagraphText::Mask needed{};
    for (const char32_t c : std::u32string(U"<q>"))
        ParagraphText::addToMask(needed, c);
    for (const Paragraph& paragraph : m_paragraphs) {
        if (paragraph.fallback || !ParagraphText::covers(paragraph.mask, needed))
            continue;
        checkLength(paragraph);
        ParagraphText(m_names, paragraph.node).forEachAnchor([&](const AnchorText::Inner& inner) {
            unsigned number = 0;
            if (AnchorText::number(inner.digits, number) && AnchorText::fills(inner))
                ++counts[number];
        });
    }
}

void TextReplacer::addAnchorForms(std::map<unsigned, std::vector<forms::Form>>& found) const
{
    ParagraphText::Mask needed{};
    for (const char32_t c : std::u32string(U"<q:>"))
        ParagraphText::addToMask(needed, c);
    // Fallback copies are read here too; a form met again in one is not added twice.
    for (const Paragraph& paragraph : m_paragraphs) {
        if (!ParagraphText::covers(paragraph.mask, needed))
            continue;
        ParagraphText(m_names, paragraph.node).forEachAnchor([&](const AnchorText::Inner& inner) {
            unsigned number = 0;
            if (!inner.formed || !AnchorText::number(inner.digits, number))
                return;
            // found[number] is reached only once the form has parsed, so a field whose forms all
            // name none gets no empty entry.
            if (std::optional<forms::Form> form = forms::parseForm(inner.form))
                AnchorText::addForm(found[number], std::move(*form));
        });
    }
}

} // namespace vormid::engine

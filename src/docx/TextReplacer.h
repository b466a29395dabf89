#pragma once

#include "docx/DocxLimits.h"
#include "docx/ParagraphText.h"
#include "docx/WordNames.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace vormid::package {
class XmlPart;
}

namespace vormid::engine {

// Finds and replaces in the visible text of one part (document body, header, footer,
// footnotes, endnotes), text boxes included. The part is indexed once: for each paragraph a
// mask of the characters it holds, so that a find reads only the paragraphs that may hold
// its text, and a paragraph that changed is indexed again.
class TextReplacer
{
public:
    // Indexes the part. Throws EngineError when a paragraph's text is longer than
    // limits.paragraphLength characters.
    TextReplacer(package::XmlPart& part, const DocxLimits& limits);

    // A find, case-folded, in the forms the search needs.
    struct Find
    {
        std::u32string text;
        std::string utf8;
        ParagraphText::Mask mask;
    };

    // Returns the number of occurrences replaced where Word shows them (a text box's
    // fallback copy is replaced too, not counted). What the find reads is taken from work,
    // counted as DocxLimits::findWork is; throws EngineError, with the part changed only where
    // a replacement was complete, when work runs out.
    std::size_t replaceAll(const Find& find, const Replacement& replacement, std::uint64_t& work);
    // The same for every anchor of digits, with or without a form (AnchorText), each replaced
    // by what value gives for it; prefix is "<q" + digits, which every such anchor starts with.
    std::size_t replaceAnchors(const Find& prefix, std::string_view digits, const Replacement::AnchorValue& value,
                               std::uint64_t& work);
    // Adds the anchors that are filled (AnchorText::fills; K from 1, decimal, no leading zero)
    // to counts.
    void countAnchors(std::map<unsigned, std::size_t>& counts) const;
    // Adds the forms of the anchors that name one to forms: by field number, each form as
    // written once (Form::text()).
    void addAnchorForms(std::map<unsigned, std::vector<forms::Form>>& forms) const;

private:
    struct Paragraph
    {
        pugi::xml_node node;
        ParagraphText::Mask mask;
        std::uint64_t length; // characters of its text
        bool fallback; // inside mc:Fallback: a second copy of content shown from mc:Choice
    };
    // The folded texts kept (ParagraphText::foldedUtf8, once the mask let a find in) are few:
    // those of the paragraphs that hold anchors. A document full of candidates keeps only
    // this much, each entry counted with what the map spends on it, and reads the rest afresh.
    static constexpr std::size_t kCacheBudget = 8u << 20;
    static constexpr std::size_t kCacheEntryBytes = 64;

    void checkLength(const Paragraph& paragraph) const;
    // Replaces in every paragraph that may hold find (its mask and folded text), with
    // replaceIn(text) on each; what the finds read is taken from work.
    template <class ReplaceIn>
    std::size_t replaceWhere(const Find& find, std::uint64_t& work, ReplaceIn replaceIn);

    package::XmlPart& m_part;
    const DocxLimits& m_limits;
    WordNames m_names;
    std::deque<Paragraph> m_paragraphs; // those that hold text (a deque grows without copying)
    std::unordered_map<std::size_t, std::string> m_folded; // by index in m_paragraphs
    std::size_t m_cacheBytes = 0;
};

} // namespace vormid::engine

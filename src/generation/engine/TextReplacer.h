#pragma once

#include "ParagraphText.h"
#include "WordNames.h"

#include <map>
#include <string>
#include <vector>

namespace vormid::engine {

class XmlPart;

// Finds and replaces in the visible text of one part (document body, header, footer,
// footnotes, endnotes), text boxes included. The part is indexed once: for each paragraph a
// mask of the characters it holds, so that a find reads only the paragraphs that may hold
// its text, and a paragraph that changed is indexed again.
class TextReplacer
{
public:
    explicit TextReplacer(XmlPart& part);

    // A find, case-folded, in the forms the search needs.
    struct Find
    {
        std::u32string text;
        std::string utf8;
        ParagraphText::Mask mask;
    };

    // Returns the number of occurrences replaced where Word shows them (a text box's
    // fallback copy is replaced too, not counted).
    std::size_t replaceAll(const Find& find, const Replacement& replacement);
    // Adds the occurrences of "<qK>" (K from 1, decimal, no leading zero) to counts.
    void countAnchors(std::map<unsigned, std::size_t>& counts) const;

private:
    struct Paragraph
    {
        pugi::xml_node node;
        ParagraphText::Mask mask;
        bool fallback; // inside mc:Fallback: a second copy of content shown from mc:Choice
        bool cached = false;
        std::string folded; // ParagraphText::foldedUtf8, kept once the mask let a find in
    };
    // The folded texts kept are few (the paragraphs that hold anchors); a document full of
    // candidates keeps only this much and reads the rest afresh.
    static constexpr std::size_t kCacheBudget = 8u << 20;

    XmlPart& m_part;
    std::size_t m_cacheBytes = 0;
    WordNames m_names;
    std::vector<Paragraph> m_paragraphs;
};

} // namespace vormid::engine

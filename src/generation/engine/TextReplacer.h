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

    // find is case-folded; findMask its mask. Returns the number of occurrences replaced
    // where Word shows them (a text box's fallback copy is replaced too, not counted).
    std::size_t replaceAll(const std::u32string& find, const ParagraphText::Mask& findMask, const Replacement& replacement);
    // Adds the occurrences of "<qK>" (K from 1, decimal, no leading zero) to counts.
    void countAnchors(std::map<unsigned, std::size_t>& counts) const;

private:
    struct Paragraph
    {
        pugi::xml_node node;
        ParagraphText::Mask mask;
        bool fallback; // inside mc:Fallback: a second copy of content shown from mc:Choice
    };

    XmlPart& m_part;
    WordNames m_names;
    std::vector<Paragraph> m_paragraphs;
};

} // namespace vormid::engine

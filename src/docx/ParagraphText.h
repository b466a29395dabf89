#pragma once

#include "docx/Replacement.h"
#include "docx/TextSplice.h"
#include "docx/WordNames.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::engine {

// The text of one paragraph (w:p) as Word's find sees it, and replacing in it.
//
// The text is that of the w:t elements of the paragraph's runs, in order, wherever they sit:
// directly in the paragraph or inside hyperlinks, content controls, smart tags, custom XML,
// insertions, simple fields and field results. Deleted text, field codes, bookmarks,
// proofing marks, comment ranges and rendered page breaks are not text and do not separate
// it. Tabs, breaks, symbols, note references and embedded objects do: a found text never
// spans them. Paragraphs inside text boxes are paragraphs of their own.
class ParagraphText
{
public:
    // Stands for a tab, break or object: it matches no character.
    static constexpr char32_t kBreak = 0xFFFFFFFF;

    // 256 bits, one per hash of a case-folded character: which characters the paragraph
    // may hold. A find needs to look only where all its characters' bits are set.
    using Mask = std::array<std::uint64_t, 4>;
    static void addToMask(Mask& mask, char32_t folded);
    static bool covers(const Mask& mask, const Mask& needed);
    static Mask maskOf(const std::u32string& folded);
    // The mask of a paragraph's text, cheaply, without building the text; length is set to
    // the number of characters of the text.
    static Mask mask(const WordNames& names, pugi::xml_node paragraph, std::uint64_t& length);
    // The paragraph's case-folded text in UTF-8, kSeparatorByte where it is interrupted:
    // holds the UTF-8 of a folded find wherever the find would match (a quick test before
    // reading the paragraph in full). Sets mask too.
    static constexpr char kSeparatorByte = '\xFF';
    static std::string foldedUtf8(const WordNames& names, pugi::xml_node paragraph, Mask& mask);
    // The paragraph's text as written (not folded), one kBreak where it is interrupted, read
    // without changing the paragraph.
    static std::u32string written(const WordNames& names, pugi::xml_node paragraph);

    // Reads the paragraph's text, case-folded. (Merges the text children of any w:t that has
    // several into one, which changes nothing of the document's meaning.)
    ParagraphText(const WordNames& names, pugi::xml_node paragraph);

    const std::u32string& folded() const { return m_folded; }

    // Replaces every occurrence of find (case-folded, without kBreak), left to right and
    // without overlap. Returns the number replaced.
    std::size_t replaceAll(const std::u32string& find, const Replacement& replacement);
    // Replaces every anchor of digits, with or without a form (AnchorText), by what value gives
    // for it, left to right. Returns the number replaced.
    std::size_t replaceAnchors(std::string_view digits, const Replacement::AnchorValue& value);
    // Calls found(inner) for every anchor-shaped text, left to right: the digits and the form as
    // written.
    void forEachAnchor(const std::function<void(const AnchorText::Inner&)>& found) const;

private:
    struct Atom
    {
        pugi::xml_node element; // the w:t
        pugi::xml_node text;    // its text node
    };
    using Position = TextSplice::Position;

    // The anchor-shaped text starting at m_folded[i] (a '<'): its last character, and what it
    // holds in inner, the form taken as written into form; 0 when there is none.
    std::size_t anchorAt(std::size_t i, AnchorText::Inner& inner, std::string& digits, std::string& form) const;
    // Writes what splice made of the touched w:t into the tree.
    void apply(const TextSplice& splice);

    void setText(const Atom& atom, const std::string& text);
    void removeAtom(const Atom& atom);
    pugi::xml_node insertAfter(pugi::xml_node previous, const char* local);

    const WordNames& m_names;
    std::vector<Atom> m_atoms;
    std::u32string m_folded;
    std::vector<Position> m_positions; // one per character of m_folded (unused for kBreak)
};

// Calls visit(p, inFallback, inTextBox) for every w:p under root (root included) in document
// order, however deep: text boxes hold paragraphs inside runs of other paragraphs. inFallback:
// the paragraph is in an mc:Fallback, a copy of content given first in an mc:Choice;
// inTextBox: in a w:txbxContent. The walk climbs back through the parents, so it needs no
// memory however deep or wide the part is.
template <class Visit>
void forEachParagraph(const WordNames& names, pugi::xml_node root, Visit visit)
{
    // Text and properties hold no paragraph.
    const auto entered = [&names](pugi::xml_node node) {
        for (; node; node = node.next_sibling()) {
            if (node.type() != pugi::node_element)
                continue;
            const ElementKind kind = names.kindOf(node.name());
            if (kind != ElementKind::Text && kind != ElementKind::RunProperties && kind != ElementKind::ParagraphProperties
                && kind != ElementKind::SectionProperties)
                return node;
        }
        return pugi::xml_node();
    };
    int fallbacks = 0;
    int textBoxes = 0;
    const auto count = [&](pugi::xml_node node, int by) {
        if (names.compatibilityOf(node.name()) == Compatibility::Fallback) {
            fallbacks += by;
        } else if (const char* local = names.wordLocal(node.name())) {
            if (std::string_view(local) == "txbxContent")
                textBoxes += by;
        }
    };
    pugi::xml_node node = root;
    while (node) {
        count(node, 1);
        if (names.kindOf(node.name()) == ElementKind::Paragraph)
            visit(node, fallbacks > 0, textBoxes > 0);
        if (const pugi::xml_node child = entered(node.first_child())) {
            node = child;
            continue;
        }
        // On to the next node: the next sibling, or that of the nearest ancestor that has one.
        for (;;) {
            count(node, -1);
            if (node == root) {
                node = pugi::xml_node();
                break;
            }
            if (const pugi::xml_node next = entered(node.next_sibling())) {
                node = next;
                break;
            }
            node = node.parent();
        }
    }
}

} // namespace vormid::engine

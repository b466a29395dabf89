/*
 * Joins a Word paragraph's text, which may be split over many runs, into one searchable string,
 * and writes replacements back into the XML tree. A Walker passes text and interruptions to a
 * small visitor, which builds a character mask, a copy of the text, or a ParagraphText. There
 * m_folded and m_positions run in step: entry i holds a folded character and the bytes of the atom
 * it came from. Finds run on m_folded and record matches in a TextSplice; apply then changes the
 * tree. The members are not rebuilt afterwards, so a further find needs a new ParagraphText.
 */
#include "docx/ParagraphText.h"

#include "docx/CaseFolding.h"
#include "docx/Utf8.h"


namespace vormid::engine {

namespace {

bool isText(pugi::xml_node node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Calls f with each character of a w:t's text, decoded.
template <class F>
void forEachCharacter(pugi::xml_node t, F f)
{
    for (pugi::xml_node node = t.first_child(); node; node = node.next_sibling()) {
        if (!isText(node))
            continue;
        const std::string_view value = node.value();
        // The loop has no step of its own: decode moves pos past the character it returns.
        for (std::size_t pos = 0; pos < value.size();)
            f(Utf8::decode(value, pos));
    }
}

// Removes child and everything under it. pugixml frees a subtree recursively, which a
// deeply nested document would turn into a stack overflow; taken apart from the leaves up,
// every removal is of a single node.
void removeChild(pugi::xml_node parent, pugi::xml_node child)
{
    pugi::xml_node node = child;
    // With child holding a, and a holding b, the loop goes down to b, removes b, climbs to a,
    // removes a and stops at the now empty child, which the last line takes out of parent.
    while (node != child || node.first_child()) {
        if (pugi::xml_node first = node.first_child()) {
            node = first;
            continue;
        }
        pugi::xml_node up = node.parent();
        up.remove_child(node);
        node = up;
    }
    parent.remove_child(child);
}

// Walks a paragraph's content in document order, calling visitor.text(w:t) for each piece
// of text and visitor.separator() where the text is interrupted. The walk keeps no stack
// of its own (it climbs back through the parents), so any depth of nesting is walked in
// constant space.
template <class Visitor>
class Walker
{
public:
    Walker(const WordNames& names, Visitor& visitor)
        : m_names(names)
        , m_visitor(visitor)
    {
    }

    void paragraph(pugi::xml_node p)
    {
        pugi::xml_node node = p.first_child();
        while (node) {
            const bool descend = enter(node);
            if (descend && node.first_child()) {
                node = node.first_child();
                continue;
            }
            // An element that could be walked but has no children is left at once, so that an
            // empty branch of alternative content still interrupts the text.
            if (descend)
                leave(node);
            // On to the next node: the next sibling, or that of the nearest ancestor that has one.
            while (node && !node.next_sibling()) {
                node = node.parent();
                // This test comes before the next look at next_sibling: p has siblings of its own,
                // and climbing past it would carry the walk into the following paragraph.
                if (node == p)
                    return;
                leave(node);
            }
            node = node.next_sibling();
        }
    }

private:
    bool isAlternateContent(pugi::xml_node node) const
    {
        return m_names.compatibilityOf(node.name()) == Compatibility::AlternateContent;
    }

    // Deals with a node on the way down; true when its children are content to walk.
    bool enter(pugi::xml_node node)
    {
        if (node.type() != pugi::node_element)
            return false;
        // Both copies of alternative content hold text; each stands apart.
        if (isAlternateContent(node.parent()))
            return true;
        switch (m_names.kindOf(node.name())) {
        case ElementKind::Run:
            run(node);
            return false;
        case ElementKind::Marker:
        case ElementKind::RunProperties:
        case ElementKind::ParagraphProperties:
            // Markers and properties: no text, and the text goes on across them.
            return false;
        case ElementKind::Container:
            // No separator here: text inside a container joins the text on either side, so a find
            // can match across its edges.
            return true;
        case ElementKind::Foreign:
            m_visitor.separator();
            // A foreign element interrupts the text and is skipped whole, except alternative
            // content, whose branches are walked.
            return isAlternateContent(node);
        default:
            m_visitor.separator();
            return false;
        }
    }

    // Deals with a node whose children have been walked.
    void leave(pugi::xml_node node)
    {
        if (isAlternateContent(node.parent()))
            m_visitor.separator();
    }

    // Looks at the run's direct children and goes no deeper, so text nested in a drawing or an
    // object does not become part of this paragraph's text; it counts as one interruption.
    void run(pugi::xml_node r)
    {
        for (pugi::xml_node child = r.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            switch (m_names.kindOf(child.name())) {
            case ElementKind::Text:
                m_visitor.text(child);
                break;
            case ElementKind::RunProperties:
            case ElementKind::RunIgnored:
                // Not text, and not interrupting it.
                break;
            default:
                // Tabs, breaks, symbols, note references, drawings, objects, foreign elements...
                m_visitor.separator();
            }
        }
    }

    const WordNames& m_names;
    Visitor& m_visitor;
};

} // namespace

// Sets one of 256 bits for a character. The top 8 bits of the product choose it: the upper two
// give the word, the lower six the bit in it. For "a" (97) the hash is 243, so word 3, bit 51.
void ParagraphText::addToMask(Mask& mask, char32_t folded)
{
    const std::uint32_t hash = (static_cast<std::uint32_t>(folded) * 0x9E3779B1u) >> 24;
    mask[hash >> 6] |= std::uint64_t{1} << (hash & 63);
}

// False proves that some needed character is absent. True proves nothing, since different
// characters can share a bit and the mask knows no order or count, so a real search must follow.
bool ParagraphText::covers(const Mask& mask, const Mask& needed)
{
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if ((mask[i] & needed[i]) != needed[i])
            return false;
    }
    return true;
}

// The string must be folded already, as the paragraph masks are built from folded characters; a
// capital left in it could ask for a bit the paragraph lacks. An empty string gives an empty mask,
// which every mask covers.
ParagraphText::Mask ParagraphText::maskOf(const std::u32string& folded)
{
    Mask mask{};
    for (const char32_t c : folded)
        addToMask(mask, c);
    return mask;
}

// Stores no text, so even a very long paragraph is measured in constant space. length counts
// decoded characters, not bytes, and leaves interruptions out.
ParagraphText::Mask ParagraphText::mask(const WordNames& names, pugi::xml_node paragraph, std::uint64_t& length)
{
    struct MaskVisitor
    {
        Mask mask{};
        std::uint64_t length = 0;
        void separator() {}
        void text(pugi::xml_node t)
        {
            forEachCharacter(t, [this](char32_t c) {
                addToMask(mask, CaseFolding::fold(c));
                ++length;
            });
        }
    } visitor;
    Walker<MaskVisitor>(names, visitor).paragraph(paragraph);
    length = visitor.length;
    return visitor.mask;
}

std::string ParagraphText::foldedUtf8(const WordNames& names, pugi::xml_node paragraph, Mask& mask)
{
    struct FoldedVisitor
    {
        Mask mask{};
        std::string folded;
        void separator()
        {
            // Interruptions in a row give one separator, and one before any text gives none; one
            // after the last text stays at the end.
            if (!folded.empty() && folded.back() != kSeparatorByte)
                folded += kSeparatorByte;
        }
        void text(pugi::xml_node t)
        {
            forEachCharacter(t, [this](char32_t character) {
                const char32_t c = CaseFolding::fold(character);
                addToMask(mask, c);
                if (c < 0x80)
                    folded += static_cast<char>(c);
                else
                    Utf8::append(folded, c);
            });
        }
    } visitor;
    Walker<FoldedVisitor>(names, visitor).paragraph(paragraph);
    mask = visitor.mask;
    // A member of a local object is not moved from by a plain return; without std::move the whole
    // text would be copied.
    return std::move(visitor.folded);
}

// Gives the text with its letters as they stand in the document, with kBreak under the same rule
// as the separators of foldedUtf8.
std::u32string ParagraphText::written(const WordNames& names, pugi::xml_node paragraph)
{
    struct WrittenVisitor
    {
        std::u32string written;
        void separator()
        {
            if (!written.empty() && written.back() != kBreak)
                written.push_back(kBreak);
        }
        void text(pugi::xml_node t)
        {
            forEachCharacter(t, [this](char32_t c) { written.push_back(c); });
        }
    } visitor;
    Walker<WrittenVisitor>(names, visitor).paragraph(paragraph);
    return std::move(visitor.written);
}

// Building the object may already change the tree: a w:t holding CDATA, comments or several text
// nodes is rewritten as a single text node, whether or not a find matches later.
ParagraphText::ParagraphText(const WordNames& names, pugi::xml_node paragraph)
    : m_names(names)
{
    struct TextVisitor
    {
        ParagraphText& self;
        void separator()
        {
            if (!self.m_folded.empty() && self.m_folded.back() != kBreak) {
                self.m_folded.push_back(kBreak);
                // An empty position for the break keeps m_positions as long as m_folded, so one
                // index serves both.
                self.m_positions.push_back({});
            }
        }
        void text(pugi::xml_node t)
        {
            // One text node per w:t, so that the text of an atom is one string.
            pugi::xml_node first;
            bool single = true;
            for (pugi::xml_node node = t.first_child(); node; node = node.next_sibling()) {
                if (!first && node.type() == pugi::node_pcdata)
                    first = node;
                else
                    single = false;
            }
            if (!single) {
                // The text is gathered before the children are removed, because their values go
                // with them. Text and CDATA are joined in order; comments and other nodes are
                // dropped.
                std::string merged;
                for (pugi::xml_node node = t.first_child(); node; node = node.next_sibling()) {
                    if (isText(node))
                        merged += node.value();
                }
                while (t.first_child())
                    removeChild(t, t.first_child());
                first = t.append_child(pugi::node_pcdata);
                first.set_value(merged.c_str());
            }
            if (!first)
                return;
            const std::string_view value = first.value();
            if (value.empty())
                return;
            const auto atom = static_cast<std::uint32_t>(self.m_atoms.size());
            self.m_atoms.push_back({t, first});
            std::size_t pos = 0;
            while (pos < value.size()) {
                const std::size_t begin = pos;
                self.m_folded.push_back(CaseFolding::fold(Utf8::decode(value, pos)));
                // Positions are byte offsets into the original text, end exclusive. For "Дa" they
                // are 0 to 2 and 2 to 3, since the first letter takes two bytes. Folding may
                // change a character's length in bytes, so offsets cannot be worked out from
                // m_folded.
                self.m_positions.push_back({atom, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(pos)});
            }
        }
    } visitor{*this};
    Walker<TextVisitor>(names, visitor).paragraph(paragraph);
}

// find must be folded already, as it is compared with m_folded directly. The tree changes only
// when something matched.
std::size_t ParagraphText::replaceAll(const std::u32string& find, const Replacement& replacement)
{
    if (find.empty() || find.size() > m_folded.size())
        return 0;

    // These views point at the tree's own strings, so no text node may change until the splice is
    // finished.
    std::vector<std::string_view> texts;
    texts.reserve(m_atoms.size());
    for (const Atom& atom : m_atoms)
        texts.emplace_back(atom.text.value());
    TextSplice splice;
    splice.reset(texts);
    std::size_t count = 0;
    // Cannot wrap below zero, as a find longer than the text has returned above.
    const std::size_t lastStart = m_folded.size() - find.size();
    for (std::size_t i = 0; i <= lastStart;) {
        if (m_folded[i] != find[0] || m_folded.compare(i, find.size(), find) != 0) {
            ++i;
            continue;
        }
        splice.replace(m_positions[i], m_positions[i + find.size() - 1], replacement);
        // Matches do not overlap, and the search goes on in the old text, not in the replacement:
        // "aa" in "aaaa" counts 2, at 0 and 2.
        i += find.size();
        ++count;
    }
    if (count == 0)
        return 0;
    splice.finish();
    apply(splice);
    return count;
}

// Returns the index of the closing ">", or 0 for no anchor; 0 is free for this because the
// shortest anchor ends at i + 3. For "<q12>" at 5, digits becomes "12" and the result is 9. The
// caller owns digits and form, and a later call overwrites them.
std::size_t ParagraphText::anchorAt(std::size_t i, AnchorText::Inner& inner, std::string& digits, std::string& form) const
{
    // As AnchorText::Matcher reads it: "<", q, digits, then ">" or a colon, a form and ">".
    const std::size_t size = m_folded.size();
    if (i + 3 >= size || m_folded[i] != U'<' || m_folded[i + 1] != U'q')
        return 0;
    digits.clear();
    std::size_t j = i + 2;
    while (j < size && m_folded[j] >= U'0' && m_folded[j] <= U'9')
        digits += static_cast<char>(m_folded[j++]);
    if (digits.empty() || j >= size)
        return 0;
    inner.formed = m_folded[j] == U':';
    form.clear();
    if (inner.formed) {
        for (++j; j < size && m_folded[j] != U'>'; ++j) {
            // A form may run over several runs, but not over a break or another "<". The latter
            // lets an unclosed anchor give way to a complete one that starts inside it.
            if (m_folded[j] == U'<' || m_folded[j] == kBreak)
                return 0;
            // The form as written, from the w:t it stands in.
            const Position& at = m_positions[j];
            form.append(std::string_view(m_atoms[at.atom].text.value()).substr(at.begin, at.end - at.begin));
        }
        if (j >= size)
            return 0;
    } else if (m_folded[j] != U'>') {
        return 0;
    }
    inner.digits = digits;
    inner.form = form;
    return j;
}

// Digits are compared as text, so "<q03>" is not an anchor of "3". When value returns null the
// anchor stays and is not counted.
std::size_t ParagraphText::replaceAnchors(std::string_view digits, const Replacement::AnchorValue& value)
{
    std::vector<std::string_view> texts;
    texts.reserve(m_atoms.size());
    for (const Atom& atom : m_atoms)
        texts.emplace_back(atom.text.value());
    TextSplice splice;
    splice.reset(texts);
    std::size_t count = 0;
    std::string foundDigits;
    std::string form;
    for (std::size_t i = 0; i < m_folded.size(); ++i) {
        if (m_folded[i] != U'<')
            continue;
        AnchorText::Inner inner;
        const std::size_t last = anchorAt(i, inner, foundDigits, form);
        if (last == 0 || inner.digits != digits)
            continue;
        if (const Replacement* replacement = value(inner)) {
            splice.replace(m_positions[i], m_positions[last], *replacement);
            ++count;
        }
        i = last;
    }
    if (count == 0)
        return 0;
    splice.finish();
    apply(splice);
    return count;
}

// Reports anchors of every number, in text order, by the same reading as replaceAnchors. inner is
// filled anew for each anchor, so found should copy what it wants to keep.
void ParagraphText::forEachAnchor(const std::function<void(const AnchorText::Inner&)>& found) const
{
    std::string digits;
    std::string form;
    for (std::size_t i = 0; i < m_folded.size(); ++i) {
        AnchorText::Inner inner;
        if (m_folded[i] != U'<')
            continue;
        const std::size_t last = anchorAt(i, inner, digits, form);
        if (last == 0)
            continue;
        found(inner);
        i = last;
    }
}

// Writes the finished splice into the tree, leaving untouched atoms alone. Pieces outnumber
// separators by one: pieces "x", "", "y" with a tab and a line break become a w:t with "x", a tab,
// a break and a w:t with "y"; the empty piece gets no element.
void ParagraphText::apply(const TextSplice& splice)
{
    for (std::uint32_t a = 0; a < m_atoms.size(); ++a) {
        const TextSplice::Atom& output = splice.atom(a);
        if (!output.touched)
            continue;
        const Atom& atom = m_atoms[a];
        pugi::xml_node previous = atom.element;
        for (std::size_t k = 0; k < output.separators.size(); ++k) {
            previous = insertAfter(previous, output.separators[k] == '\t' ? "tab" : "br");
            const std::string& piece = output.pieces[k + 1];
            if (!piece.empty()) {
                previous = insertAfter(previous, "t");
                previous.append_attribute("xml:space").set_value("preserve");
                previous.append_child(pugi::node_pcdata).set_value(piece.c_str());
            }
        }
        // Runs left with nothing but their properties may go; markers between them stay.
        if (output.pieces.front().empty())
            removeAtom(atom);
        else
            setText(atom, output.pieces.front());
    }
}

void ParagraphText::setText(const Atom& atom, const std::string& text)
{
    pugi::xml_node node = atom.text;
    node.set_value(text.c_str());
    pugi::xml_node element = atom.element;
    pugi::xml_attribute space = element.attribute("xml:space");
    if (!space)
        space = element.append_attribute("xml:space");
    // Without "preserve", Word drops spaces at the ends of a w:t, and a replacement can leave the
    // text beginning or ending with one.
    space.set_value("preserve");
}

void ParagraphText::removeAtom(const Atom& atom)
{
    pugi::xml_node run = atom.element.parent();
    if (!run)
        return;
    // Goes through removeChild rather than pugixml's own removal. A later atom in the same run is
    // a text element, so the check below keeps the run for it.
    removeChild(run, atom.element);
    // A run left with nothing but its properties may go; any other element keeps it.
    for (pugi::xml_node child = run.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            if (m_names.kindOf(child.name()) != ElementKind::RunProperties)
                return;
        } else if (child.type() != pugi::node_pcdata) {
            // Plain text between elements does not hold the run, but a comment or another kind of
            // node does.
            return;
        }
    }
    removeChild(run.parent(), run);
}

// Returns the new element so that the caller can insert the next one after it, which keeps the
// pieces in order. wordName turns the local name into the element name used in the tree.
pugi::xml_node ParagraphText::insertAfter(pugi::xml_node previous, const char* local)
{
    return previous.parent().insert_child_after(m_names.wordName(local).c_str(), previous);
}

} // namespace vormid::engine

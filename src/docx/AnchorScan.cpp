/*
 * Finds a document's anchors, and the near misses among its text, by matching each paragraph as
 * one string of characters. of() goes over the text parts: an indexed part is streamed through
 * MarkupReader, another is parsed into a tree for addPart(), and both hand their paragraphs to
 * addText(). addText() matches on a folded reading of the characters and sorts what it finds into
 * m_anchors and m_forms, or through addBroken() into m_broken. The rows that hold anchors are
 * gathered apart from this, by addAnchorPlaces(), and add up over the parts.
 */
#include "docx/AnchorScan.h"

#include "docx/AnchorText.h"
#include "docx/EngineError.h"
#include "docx/ParsedTemplate.h"
#include "docx/TextIndex.h"
#include "docx/WordXmlScan.h"
#include "docx/ParagraphText.h"
#include "docx/Utf8.h"
#include "docx/WordNames.h"
#include "docx/TemplateParts.h"
#include "package/XmlPart.h"

#include <cstring>

namespace vormid::engine {

namespace {

bool is(const char* local, const char* name)
{
    return local && std::strcmp(local, name) == 0;
}

// A character as the rule reads it, and whether it was a look-alike of that.
struct Read
{
    char32_t c;
    bool lookalike;
};

// Gives one character for one, so a position in the folded reading is the same position in the
// text. 'Q' is not marked as a look-alike, because an anchor may be written in either case; the
// fullwidth 'Ｑ' (0xFF31 - 0xFEE0 = 0x51) becomes 'q' and is marked.
Read readAs(char32_t c)
{
    if (c == U'Q')
        return {U'q', false};
    if (c >= 0xFF01 && c <= 0xFF5E) { // fullwidth ASCII
        const char32_t ascii = c - 0xFEE0;
        return {ascii == U'Q' ? U'q' : ascii, true};
    }
    switch (c) {
    case 0x2039: case 0x2329: case 0x3008: case 0x27E8: case 0xFE64:
        return {U'<', true};
    case 0x203A: case 0x232A: case 0x3009: case 0x27E9: case 0xFE65:
        return {U'>', true};
    case 0x00A0: case 0x202F: case 0x205F: case 0x3000:
        return {U' ', true};
    default:
        break;
    }
    // The range ends with the zero-width space, so an anchor with that invisible character inside
    // is reported as broken instead of passing for ordinary text.
    if (c >= 0x2000 && c <= 0x200B)
        return {U' ', true};
    return {c, false};
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// A letter or a digit of any script, roughly: punctuation, symbols and spaces of the common
// blocks are not.
bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_';
    if (c == ParagraphText::kBreak || c >= Utf8::kInvalidBase)
        return false;
    // The last two ranges leave a gap at 0xFF10 to 0xFF19: fullwidth digits count as word
    // characters, the fullwidth punctuation around them does not.
    return !(c <= 0xBF || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE30 && c <= 0xFE6F)
             || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20));
}

Story storyOfPart(const WordNames& names, const char* rootName)
{
    // A root that matches none of the names below, or has no Word name at all, falls to the body.
    const char* local = names.wordLocal(rootName);
    if (is(local, "hdr"))
        return Story::Header;
    if (is(local, "ftr"))
        return Story::Footer;
    if (is(local, "footnotes"))
        return Story::Footnote;
    if (is(local, "endnotes"))
        return Story::Endnote;
    return Story::Body;
}

} // namespace

const char* storyName(Story story)
{
    switch (story) {
    case Story::Body: return "основной текст";
    case Story::Header: return "верхний колонтитул";
    case Story::Footer: return "нижний колонтитул";
    case Story::Footnote: return "сноска";
    case Story::Endnote: return "концевая сноска";
    case Story::TextBox: return "надпись";
    }
    return "";
}

// The paragraphs of a part read from its markup (WordXmlScan), without a tree: each one's text
// as written, handed to the scan when it ends. A paragraph that begins inside another is in a
// text box.
class MarkupReader
{
public:
    MarkupReader(AnchorScan& scan, Story partStory)
        : m_scan(scan)
        , m_partStory(partStory)
    {
    }

    void paragraphBegin(std::size_t, bool fallback) { m_open.push_back({{}, fallback}); }
    void paragraphEnd(std::size_t)
    {
        // Taken off the stack before the story is chosen: if a paragraph is still open after that,
        // this one lay inside it. An inner paragraph ends first, so a text box's anchors are met
        // before those of the paragraph that holds it.
        Open done = std::move(m_open.back());
        m_open.pop_back();
        // A text box's fallback copy repeats its first copy.
        if (!done.fallback)
            m_scan.addText(done.text, m_open.empty() ? m_partStory : Story::TextBox);
    }
    void text(std::string_view text)
    {
        if (m_open.empty() || m_open.back().fallback)
            return;
        std::u32string& written = m_open.back().text;
        for (std::size_t pos = 0; pos < text.size();)
            written.push_back(Utf8::decode(text, pos));
    }
    void separator()
    {
        if (m_open.empty())
            return;
        std::u32string& written = m_open.back().text;
        // Leading breaks are dropped and a row of them becomes one, so several tabs or objects
        // together leave a single kBreak.
        if (!written.empty() && written.back() != ParagraphText::kBreak)
            written.push_back(ParagraphText::kBreak);
    }
    // Run limits add nothing to the text, which is how an anchor split over several runs is read
    // as one piece.
    void runBegin(std::size_t) {}
    void runKeeper() {}
    void runEnd(std::size_t) {}
    void atomBegin(std::size_t, std::size_t) {}
    void atomEnd(std::size_t, std::size_t, bool) {}

private:
    struct Open
    {
        std::u32string text;
        bool fallback;
    };

    AnchorScan& m_scan;
    Story m_partStory;
    std::vector<Open> m_open; // the paragraph being read, and those it lies in
};

AnchorScan AnchorScan::of(const ParsedTemplate& document)
{
    AnchorScan scan;
    try {
        // A part the engine indexed from its markup is read the same way, in one pass; any
        // other with the full parser, its tree let go before the next part.
        for (const TemplateParts::TextPart& part : document.parts().textParts) {
            if (part.index) {
                const TextIndex& index = *part.index;
                MarkupReader reader(scan, storyOfPart(index.names(), index.rootName().c_str()));
                WordXmlScan<MarkupReader> markup(part.xml.view(), reader);
                if (!markup.part())
                    throw EngineError("часть «" + part.name + "» не читается");
                // Where the anchors stand as to tables' rows, from the tree.
                if (mayHoldAnchors(part.xml.view()))
                    addAnchorPlaces(package::XmlPart(part.name, std::string(part.xml.view())), scan.m_places, scan.m_rowCount);
                // The pass over the markup has already added this part's paragraphs; going on to
                // addPart() would count its anchors twice.
                continue;
            }
            scan.addPart(package::XmlPart(part.name, std::string(part.xml.view())));
        }
    } catch (const EngineError& e) {
        throw EngineError("Не удалось найти якоря в документе «" + document.name() + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an EngineError too, so a caller has one type to catch and
        // the message names the document.
        throw EngineError("Не удалось найти якоря в документе «" + document.name() + "»: недостаточно памяти");
    }
    return scan;
}

AnchorScan AnchorScan::of(const std::filesystem::path& path)
{
    return of(*ParsedTemplate::open(path));
}

void AnchorScan::addPart(const package::XmlPart& part)
{
    const pugi::xml_node root = part.root();
    const WordNames names(root);
    const Story partStory = storyOfPart(names, root.name());

    forEachParagraph(names, root, [&](pugi::xml_node p, bool inFallback, bool inTextBox) {
        // A text box's fallback copy repeats its first copy.
        if (!inFallback)
            addText(ParagraphText::written(names, p), inTextBox ? Story::TextBox : partStory);
    });
    addAnchorPlaces(part, m_places, m_rowCount);
}

// Each turn builds the longest candidate at start and then judges it by its brackets. An accepted
// or broken candidate is stepped over whole; a rejected one moves start by one character, so a
// shorter anchor inside is still found. In "<<q3>" the first '<' is not followed by 'q', and the
// next turn reads <q3>.
void AnchorScan::addText(std::u32string_view text, Story story)
{
    const std::size_t size = text.size();
    // Past the end this gives 0, which equals none of the characters looked for, so looking one
    // ahead needs no check of its own.
    const auto at = [&](std::size_t i) { return i < size ? readAs(text[i]) : Read{0, false}; };
    const auto skipSpaces = [&](std::size_t& i, bool& spaced) {
        while (i < size && at(i).c == U' ') {
            ++i;
            spaced = true;
        }
    };

    for (std::size_t start = 0; start < size;) {
        const Read first = at(start);
        if (first.c != U'<' && first.c != U'q') {
            ++start;
            continue;
        }
        // The candidate at its longest.
        std::size_t i = start;
        bool spaced = false;
        bool lookalike = false;
        const bool opens = first.c == U'<';
        if (opens) {
            lookalike |= first.lookalike;
            ++i;
            skipSpaces(i, spaced);
        }
        if (at(i).c != U'q') {
            ++start;
            continue;
        }
        lookalike |= at(i).lookalike;
        ++i;
        bool spacedInside = false;
        skipSpaces(i, spacedInside);
        const std::size_t digitsBegin = i;
        while (i < size && isDigit(at(i).c)) {
            lookalike |= at(i).lookalike;
            ++i;
        }
        // Noted before the trailing spaces are skipped: a candidate without '>' ends at its
        // digits, so "<q3 ," is recorded as "<q3".
        const std::size_t digitsEnd = i;
        if (digitsBegin == digitsEnd) {
            ++start;
            continue;
        }
        skipSpaces(i, spacedInside);
        // The colon is compared as written, not folded. A fullwidth colon opens no form, and
        // "<q3：" is recorded as the broken "<q3".
        if (opens && i < size && text[i] == U':') {
            // A form, up to its '>' or to where it ends.
            std::size_t formEnd = i + 1;
            while (formEnd < size && text[formEnd] != ParagraphText::kBreak && at(formEnd).c != U'<' && at(formEnd).c != U'>')
                ++formEnd;
            // The character that stopped the form is left for the next turn, since it may be the
            // '<' of another anchor: "<q3:да<q4>" gives the broken "<q3:да" and the anchor 4.
            if (formEnd >= size || at(formEnd).c != U'>') {
                addBroken(text.substr(start, formEnd - start), story);
                start = formEnd;
                continue;
            }
            // When this is false, digits stays empty and the candidate goes to addBroken() without
            // a reason. When it is true, the digits are plain ASCII, so the cast to char below
            // loses nothing.
            const bool exact = !spaced && !spacedInside && !lookalike && !at(formEnd).lookalike && digitsEnd - digitsBegin <= 10;
            std::string digits;
            for (std::size_t d = digitsBegin; exact && d < digitsEnd; ++d)
                digits += static_cast<char>(text[d]);
            unsigned number = 0;
            const std::size_t end = formEnd + 1;
            // The number is judged before the form, so "<q03:дата>" is broken without a reason;
            // kUnknownForm is given only when the number is good. The form is taken from the text
            // as written, look-alikes included.
            if (exact && AnchorText::number(digits, number)) {
                std::string formText;
                for (std::size_t f = i + 1; f < formEnd; ++f)
                    Utf8::append(formText, text[f]);
                if (std::optional<forms::Form> form = forms::parseForm(formText)) {
                    ++m_anchors[number][story];
                    AnchorText::addForm(m_forms[number], std::move(*form));
                } else {
                    addBroken(text.substr(start, end - start), story, forms::kUnknownForm);
                }
            } else {
                addBroken(text.substr(start, end - start), story);
            }
            start = end;
            continue;
        }
        const bool closes = at(i).c == U'>';
        // With a '>' the spaces before it belong to the candidate: in "<q3 >" digitsEnd is 3, i is
        // 4 and end is 5.
        const std::size_t end = closes ? i + 1 : digitsEnd;
        if (closes)
            lookalike |= at(i).lookalike;
        spaced |= spacedInside;

        if (opens && closes) {
            // Without look-alikes the digits are ASCII; a run longer than any anchor number
            // (ten digits) is broken without being copied.
            std::string digits;
            if (!spaced && !lookalike && digitsEnd - digitsBegin <= 10) {
                for (std::size_t d = digitsBegin; d < digitsEnd; ++d)
                    digits += static_cast<char>(text[d]);
            }
            // An empty digits means the candidate was not written exactly. Ten digits can still be
            // too many: "<q4294967296>" gets this far and is refused by number().
            unsigned number = 0;
            if (!digits.empty() && AnchorText::number(digits, number))
                ++m_anchors[number][story];
            else
                addBroken(text.substr(start, end - start), story);
            start = end;
            continue;
        }
        if (opens) {
            // "<q3" with no letter or digit after its digits.
            if (digitsEnd >= size || !isWordCharacter(text[digitsEnd])) {
                addBroken(text.substr(start, end - start), story);
                start = end;
            } else {
                // "<q3rd" is ordinary text. The next turn starts at its 'q' and passes over it as
                // well, for want of a '>'.
                ++start;
            }
            continue;
        }
        // "q3>" standing on its own.
        const bool before = start == 0 || !isWordCharacter(text[start - 1]);
        // The '=' is compared folded, so a fullwidth one also makes this a comparison and not a
        // broken anchor.
        const bool after = end >= size || (!isWordCharacter(text[end]) && at(end).c != U'=');
        if (closes && !spacedInside && before && after) {
            addBroken(text.substr(start, end - start), story);
            start = end;
        } else {
            ++start;
        }
    }
}

void AnchorScan::addBroken(std::u32string_view text, Story story, std::string_view reason)
{
    std::string utf8;
    for (const char32_t c : text)
        Utf8::append(utf8, c);
    // A spelling is looked up together with its story: "q3>" twice in the body and once in a
    // header makes two entries, with counts 2 and 1. The lookup comes before the limit, so
    // spellings already kept go on being counted when the list is full.
    const auto found = m_brokenIndex.find({utf8, story});
    if (found != m_brokenIndex.end()) {
        ++m_broken[found->second].count;
        return;
    }
    if (m_broken.size() >= kBrokenKept) {
        ++m_brokenNotKept;
        return;
    }
    // The index holds a position, not a pointer, because m_broken moves its entries as it grows.
    // It must be filled before the push: the size is then the new entry's position, and utf8 has
    // not yet been moved away.
    m_brokenIndex.emplace(std::make_pair(utf8, story), m_broken.size());
    m_broken.push_back({std::move(utf8), story, 1, std::string(reason)});
}

std::map<unsigned, std::size_t> AnchorScan::counts() const
{
    std::map<unsigned, std::size_t> counts;
    for (const auto& [number, stories] : m_anchors) {
        for (const auto& [story, count] : stories)
            counts[number] += count;
    }
    return counts;
}

} // namespace vormid::engine

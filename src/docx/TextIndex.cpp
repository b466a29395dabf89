#include "docx/TextIndex.h"

#include "docx/AnchorText.h"
#include "docx/Replacement.h"
#include "docx/TextSplice.h"
#include "docx/EngineError.h"
#include "docx/WordXmlScan.h"
#include "package/ByteSink.h"

#include <algorithm>
#include <cstring>

namespace vormid::engine {

// Builds the index while the scanner reads the part: one automaton per open paragraph (a
// text box's paragraphs open inside another's) finds the anchors in the text as it comes,
// split over runs or not, and notes what stands on either side of each.
class TextIndexBuilder
{
public:
    TextIndexBuilder(TextIndex& index, const std::string& partName, const DocxLimits& limits)
        : m_index(index)
        , m_partName(partName)
        , m_limits(limits)
    {
    }

    void paragraphBegin(std::size_t begin, bool fallback)
    {
        if (m_depth == m_open.size())
            m_open.emplace_back();
        Open& open = m_open[m_depth++];
        open.begin = begin;
        open.fallback = fallback;
        open.length = 0;
        open.bytes = 0;
        open.found.clear();
        open.atoms = 0;
        open.placed = true;
        breakText(open);
    }

    void paragraphEnd(std::size_t end)
    {
        Open& open = m_open[--m_depth];
        if (open.found.empty())
            return;
        const auto paragraph = static_cast<std::uint32_t>(m_index.m_paragraphs.size());
        bool placed = open.placed;
        bool exposed = false;
        for (const Found& found : open.found) {
            placed = placed && found.atom != kNoAtom;
            exposed = exposed || (found.flags & (TextIndex::LeftOpens | TextIndex::RightCloses));
        }
        m_index.m_paragraphs.push_back({open.begin, end, static_cast<std::uint32_t>(m_index.m_occurrences.size()),
                                        static_cast<std::uint32_t>(open.found.size()), placed, m_depth > 0, exposed});
        for (const Found& found : open.found) {
            m_index.m_occurrences.push_back({paragraph, found.group, found.flags});
            m_index.m_places.push_back(found.place);
        }
    }

    void text(std::string_view text)
    {
        Open& open = m_open[m_depth - 1];
        std::size_t continuation = 0;
        for (const char c : text)
            continuation += (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        open.length += text.size() - continuation;
        if (open.length > m_limits.paragraphLength)
            throw paragraphTooLong(m_partName, m_limits);
        if (open.readingRight)
            readRight(open, text, 0);
        std::size_t i = open.anchor.reading() ? advance(open, text, 0) : 0;
        while (i < text.size()) {
            const void* next = std::memchr(text.data() + i, '<', text.size() - i);
            if (!next)
                break;
            i = advance(open, text, static_cast<std::size_t>(static_cast<const char*>(next) - text.data()));
        }
        open.tail = tailBefore(open, text, text.size());
        open.bytes += text.size();
    }

    void separator()
    {
        // A separator outside any paragraph has no text to interrupt.
        if (m_depth > 0)
            breakText(m_open[m_depth - 1]);
    }

    void runBegin(std::size_t) {}
    void runKeeper() {}
    void runEnd(std::size_t) {}
    void atomBegin(std::size_t begin, std::size_t contentBegin)
    {
        Open& open = m_open[m_depth - 1];
        ++open.atoms;
        open.atom = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(contentBegin), 0, 0};
        open.firstInAtom = open.found.size();
    }
    void atomEnd(std::size_t contentEnd, std::size_t end, bool single)
    {
        Open& open = m_open[m_depth - 1];
        open.placed = open.placed && single;
        for (std::size_t f = open.firstInAtom; f < open.found.size(); ++f) {
            if (open.found[f].atom == open.atoms) {
                open.found[f].place.contentEnd = static_cast<std::uint32_t>(contentEnd);
                open.found[f].place.end = static_cast<std::uint32_t>(end);
            }
        }
    }

    // Numbers the groups in the order of their digits and lists each group's occurrences.
    void finish()
    {
        std::vector<TextIndex::Group>& groups = m_index.m_groups;
        struct Keyed
        {
            std::pair<std::uint64_t, std::uint64_t> key;
            std::uint32_t group;
        };
        std::vector<Keyed> order(groups.size());
        for (std::uint32_t g = 0; g < groups.size(); ++g)
            order[g] = {TextIndex::orderKey(m_index.digits(groups[g])), g};
        // By digits, and a field's groups by their forms, the one without a form first.
        std::sort(order.begin(), order.end(), [&](const Keyed& a, const Keyed& b) {
            if (a.key != b.key)
                return a.key < b.key;
            return m_index.keyOf(groups[a.group]) < m_index.keyOf(groups[b.group]);
        });
        std::vector<std::uint32_t> renumbered(groups.size());
        std::vector<TextIndex::Group> sorted;
        sorted.reserve(groups.size());
        for (const auto& [key, g] : order) {
            renumbered[g] = static_cast<std::uint32_t>(sorted.size());
            const TextIndex::Group& group = groups[g];
            sorted.push_back({group.digits, group.digitCount, group.formCount, 0, 0, 0, group.form});
        }
        for (TextIndex::Occurrence& occurrence : m_index.m_occurrences) {
            occurrence.group = renumbered[occurrence.group];
            TextIndex::Group& group = sorted[occurrence.group];
            ++group.size;
            if (!(occurrence.flags & TextIndex::Fallback))
                ++group.counted;
        }
        std::uint32_t first = 0;
        for (TextIndex::Group& group : sorted) {
            group.first = first;
            first += group.size;
        }
        // Each group's occurrences in document order.
        std::vector<std::uint32_t> next(sorted.size());
        for (std::size_t g = 0; g < sorted.size(); ++g)
            next[g] = sorted[g].first;
        m_index.m_byGroup.resize(m_index.m_occurrences.size());
        for (std::uint32_t o = 0; o < m_index.m_occurrences.size(); ++o)
            m_index.m_byGroup[next[m_index.m_occurrences[o].group]++] = o;
        groups = std::move(sorted);
        // The table now finds the first group of each digits by its final number.
        std::fill(m_table.begin(), m_table.end(), kNoGroup);
        for (std::uint32_t g = 0; g < groups.size(); ++g) {
            const std::size_t slot = m_index.slotOf(m_table, m_index.digits(groups[g]), false);
            if (m_table[slot] == kNoGroup)
                m_table[slot] = g;
        }
        m_index.m_table = std::move(m_table);
    }

private:
    // The text read so far ends with inner characters after: something else, a '<', or the
    // last occurrence (Inner).
    enum class Tail : std::uint8_t { Closed, Open, Inner };
    // No position in a text reaches this value, so it never equals a '>' that was read.
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    struct Found
    {
        std::uint32_t group; // in the order the groups were met, until finish()
        std::uint8_t flags;
        std::uint32_t atom; // the w:t (counted in the paragraph from 1) the whole anchor lies in, or kNoAtom
        TextIndex::Place place;
    };
    static constexpr std::uint32_t kNoAtom = 0;

    struct Open
    {
        std::uint64_t begin = 0;
        bool fallback = false;
        std::uint64_t length = 0;  // characters of text
        std::uint64_t bytes = 0;   // bytes of text before the current piece
        AnchorText::Matcher anchor;    // the anchor being read, if one is
        Tail tail = Tail::Closed;  // at the start of the current piece
        Tail startTail = Tail::Closed; // before the '<' being followed
        std::uint64_t lastEnd = kNone; // the '>' of the last occurrence
        bool readingRight = false;     // what follows the last occurrence is still being read
        std::vector<Found> found;
        std::uint32_t atoms = 0;       // the w:t read so far
        std::uint32_t anchorAtom = 0;  // the w:t of the '<' being followed
        TextIndex::Place atom{};       // of the w:t being read
        std::size_t firstInAtom = 0;   // the first of found in it
        bool placed = true;            // every w:t so far holds one plain text or none
    };

    static void breakText(Open& open)
    {
        open.anchor.stop();
        open.tail = Tail::Closed;
        open.lastEnd = kNone;
        open.readingRight = false;
    }

    // What the text before text[at] ends with, read back over inner characters: what stands
    // before the last '<' or '>' decides.
    Tail tailBefore(const Open& open, std::string_view text, std::size_t at) const
    {
        const auto* opening = static_cast<const char*>(::memrchr(text.data(), '<', at));
        const std::size_t from = opening ? static_cast<std::size_t>(opening - text.data()) + 1 : 0;
        const auto* closing = static_cast<const char*>(::memrchr(text.data() + from, '>', at - from));
        if (closing)
            return open.bytes + static_cast<std::size_t>(closing - text.data()) == open.lastEnd ? Tail::Inner : Tail::Closed;
        return opening ? Tail::Open : open.tail;
    }

    // Reads on after the last occurrence, over inner characters, to see whether a '>' follows.
    static void readRight(Open& open, std::string_view text, std::size_t i)
    {
        if (i >= text.size())
            return;
        const auto* opening = static_cast<const char*>(std::memchr(text.data() + i, '<', text.size() - i));
        const std::size_t until = opening ? static_cast<std::size_t>(opening - text.data()) : text.size();
        const bool closes = std::memchr(text.data() + i, '>', until - i) != nullptr;
        if (!closes && !opening)
            return;
        if (closes)
            open.found.back().flags |= TextIndex::RightCloses;
        open.readingRight = false;
    }

    // Follows the anchor from text[i] until it has nothing pending; returns where it stopped.
    std::size_t advance(Open& open, std::string_view text, std::size_t i)
    {
        for (; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '<') {
                open.anchor.start();
                open.startTail = tailBefore(open, text, i);
                open.anchorAtom = open.atoms;
                continue;
            }
            const AnchorText::Matcher::Step step = open.anchor.next(c);
            if (step == AnchorText::Matcher::Step::Reading)
                continue;
            if (step == AnchorText::Matcher::Step::Matched)
                found(open, text, i);
            return i + 1;
        }
        return i;
    }

    void found(Open& open, std::string_view text, std::size_t i)
    {
        std::uint8_t flags = open.fallback ? TextIndex::Fallback : 0;
        if (open.startTail == Tail::Open)
            flags |= TextIndex::LeftOpens;
        if (open.startTail == Tail::Inner) {
            flags |= TextIndex::LeftReaches;
            open.found.back().flags |= TextIndex::RightReaches;
        }
        const bool inOneAtom = open.anchorAtom == open.atoms && open.atoms != kNoAtom;
        open.found.push_back({groupOf(open.anchor), flags, inOneAtom ? open.atoms : kNoAtom, inOneAtom ? open.atom : TextIndex::Place{}});
        open.lastEnd = open.bytes + i;
        open.readingRight = true;
        readRight(open, text, i + 1);
    }

    // The group of the anchors written as the one just read, made when it is new: an
    // open-addressed table of group numbers, hashed by what stands after "<q" (the digits, and
    // the colon and form), each group's once in the pool; a group's form parsed once.
    std::uint32_t groupOf(const AnchorText::Matcher& anchor)
    {
        std::vector<TextIndex::Group>& groups = m_index.m_groups;
        if (2 * (groups.size() + 1) > m_table.size()) {
            m_table.assign(std::max<std::size_t>(64, 4 * m_table.size()), kNoGroup);
            for (std::uint32_t g = 0; g < groups.size(); ++g)
                m_table[slotOf(m_index.keyOf(groups[g]))] = g;
        }
        m_key = anchor.digits();
        if (anchor.formed()) {
            m_key += ':';
            m_key += anchor.form();
        }
        const std::size_t slot = slotOf(m_key);
        if (m_table[slot] != kNoGroup)
            return m_table[slot];
        const auto group = static_cast<std::uint32_t>(groups.size());
        std::int32_t form = TextIndex::kNoForm;
        if (anchor.formed()) {
            std::optional<forms::Form> named = forms::parseForm(anchor.form());
            form = named ? static_cast<std::int32_t>(m_index.m_forms.size()) : TextIndex::kUnknownForm;
            if (named)
                m_index.m_forms.push_back(std::move(*named));
        }
        groups.push_back({static_cast<std::uint32_t>(m_index.m_digits.size()), static_cast<std::uint32_t>(anchor.digits().size()),
                          static_cast<std::uint32_t>(anchor.form().size()), 0, 0, 0, form});
        m_index.m_digits += m_key;
        m_table[slot] = group;
        return group;
    }

    std::size_t slotOf(std::string_view key) const { return m_index.slotOf(m_table, key, true); }

    static constexpr std::uint32_t kNoGroup = TextIndex::kNoGroup;

    TextIndex& m_index;
    const std::string& m_partName;
    const DocxLimits& m_limits;
    std::vector<Open> m_open; // kept, with their buffers, for the paragraphs to come
    std::size_t m_depth = 0;
    std::vector<std::uint32_t> m_table; // a power of two long, at most half full
    std::string m_key;                  // of the anchor just read
};

namespace {

// Appends text as element content, escaped as the parser that reads it back expects.
void appendEscaped(std::string& out, std::string_view text)
{
    // Which bytes need escaping: '&', '<', '>' and the controls but tab and the line ends.
    static constexpr auto special = [] {
        struct Table
        {
            bool at[256] = {};
        } t;
        for (int c = 0; c < 32; ++c)
            t.at[c] = c != '\t' && c != '\n' && c != '\r';
        t.at[static_cast<unsigned char>('&')] = t.at[static_cast<unsigned char>('<')] = t.at[static_cast<unsigned char>('>')] = true;
        return t;
    }();
    // Eight bytes at a time where none of them is '&', '<', '>' or a control.
    const auto plainEight = [](std::uint64_t x) {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t highs = 0x8080808080808080u;
        const auto zeroIn = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
        return (((x - 0x20 * ones) & ~x & highs) | zeroIn(x ^ ('&' * ones)) | zeroIn(x ^ ('<' * ones)) | zeroIn(x ^ ('>' * ones)))
               == 0;
    };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint64_t eight;
        while (i + 8 <= text.size() && (std::memcpy(&eight, text.data() + i, 8), plainEight(eight)))
            i += 8;
        if (i >= text.size())
            break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (!special.at[c])
            continue;
        out.append(text.substr(kept, i - kept));
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            const char control[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
            out.append(control, sizeof control);
        }
        kept = i + 1;
    }
    out.append(text.substr(kept));
}

// Appends a w:t start tag with xml:space="preserve": set where the tag has the attribute,
// added at its end where it has not.
void appendPreservingStartTag(std::string& out, std::string_view tag)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Skips the '<' and the element name; the loop after it takes one attribute each time round.
    std::size_t i = 1;
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i;
    for (;;) {
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] == '>' || tag[i] == '/')
            break;
        const std::size_t nameStart = i;
        while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=')
            ++i;
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && tag[i] != '"' && tag[i] != '\'')
            ++i;
        if (i >= tag.size())
            break;
        const char quote = tag[i];
        const std::size_t valueStart = i + 1;
        const std::size_t valueEnd = tag.find(quote, valueStart);
        if (valueEnd == std::string_view::npos)
            break;
        // Only the value between the quotes is exchanged, so xml:space="default" becomes
        // xml:space="preserve" and the other attributes stay as they were.
        if (name == "xml:space") {
            out.append(tag.substr(0, valueStart));
            out += "preserve";
            out.append(tag.substr(valueEnd));
            return;
        }
        i = valueEnd + 1;
    }
    // The final '>' is dropped and written again behind the new attribute.
    out.append(tag.substr(0, tag.size() - 1));
    out += " xml:space=\"preserve\">";
}

// Replaces the bytes from begin up to end of the XML. The new bytes are given by offset, since the
// arena may move in memory as it grows; a length of 0 only removes.
struct Edit
{
    std::uint64_t begin;
    std::uint64_t end;
    std::size_t offset; // of the new bytes in the arena
    std::size_t length;
};

bool editsInOrder(const Edit& a, const Edit& b)
{
    return a.begin < b.begin;
}

// Reads one paragraph again, with what rewriting it needs: its w:t and their texts, its runs.
class ParagraphRewriter
{
public:
    ParagraphRewriter(std::string_view xml, const WordNames& names)
        : m_xml(xml)
        , m_names(names)
        , m_tab("<" + names.wordPrefix() + "tab/>")
        , m_break("<" + names.wordPrefix() + "br/>")
        , m_textOpen("<" + names.wordPrefix() + "t xml:space=\"preserve\">")
        , m_textClose("</" + names.wordPrefix() + "t>")
        , m_scan(xml, *this)
    {
    }

    void paragraphBegin(std::size_t, bool) {}
    void paragraphEnd(std::size_t) {}
    void runBegin(std::size_t begin) { m_runs.push_back({begin, 0, 0}); }
    void runKeeper() { ++m_runs.back().keepers; }
    void runEnd(std::size_t end) { m_runs.back().end = end; }
    void atomBegin(std::size_t begin, std::size_t contentBegin)
    {
        // The atom belongs to the run opened last, so a run must have begun. Its text starts where
        // the collected text ends now, and text() adds to its length.
        m_atoms.push_back({begin, contentBegin, 0, 0, m_text.size(), 0, static_cast<std::uint32_t>(m_runs.size() - 1), true});
    }
    void text(std::string_view text)
    {
        m_text.append(text);
        m_atoms.back().textLength += text.size();
    }
    void separator() { m_breaks.push_back(m_text.size()); }
    void atomEnd(std::size_t contentEnd, std::size_t end, bool single)
    {
        Atom& atom = m_atoms.back();
        atom.contentEnd = contentEnd;
        atom.end = end;
        atom.single = single;
        // A w:t without text is no part of the text, and stays.
        if (atom.textLength == 0)
            ++m_runs[atom.run].keepers;
    }

    void rewrite(const TextIndex& index, const TextIndex::Paragraph& paragraph,
                 const std::vector<const Replacement*>& replacements, std::vector<Edit>& edits, std::string& arena)
    {
        // A placed paragraph is read at the places of its anchors alone: each w:t that holds one
        // stands for itself, apart from the others, in a run that stays; a w:t it leaves empty
        // would need the whole paragraph to say what stays of its run.
        if (paragraph.placed && readPlaces(index, paragraph) && splice(index, paragraph, replacements) && !emptiesText()) {
            emit(edits, arena);
            return;
        }
        m_atoms.clear();
        m_runs.clear();
        m_text.clear();
        m_breaks.clear();
        if (!m_scan.paragraph(static_cast<std::size_t>(paragraph.begin), m_names))
            throw EngineError("внутренняя ошибка: абзац не читается заново");
        if (!splice(index, paragraph, replacements))
            throw EngineError("внутренняя ошибка: якоря абзаца прочитаны иначе");
        emit(edits, arena);
    }

private:
    struct Atom
    {
        std::size_t begin;
        std::size_t contentBegin;
        std::size_t contentEnd;
        std::size_t end;
        std::size_t textOffset;
        std::size_t textLength;
        std::uint32_t run;
        bool single;
    };
    struct Run
    {
        std::size_t begin;
        std::size_t end;
        std::uint32_t keepers; // children that keep the run whatever becomes of its text
    };

    // The w:t that hold the paragraph's anchors, from their places.
    bool readPlaces(const TextIndex& index, const TextIndex::Paragraph& paragraph)
    {
        m_atoms.clear();
        m_runs.clear();
        m_text.clear();
        m_breaks.clear();
        for (std::uint32_t i = 0; i < paragraph.occurrences; ++i) {
            const TextIndex::Place& place = index.place(paragraph.firstOccurrence + i);
            if (!m_atoms.empty() && m_atoms.back().begin == place.begin)
                continue;
            if (!m_atoms.empty())
                m_breaks.push_back(m_text.size());
            m_runs.push_back({0, 0, 1});
            const std::size_t offset = m_text.size();
            if (!WordXmlScan<ParagraphRewriter>::decodeText(m_xml.substr(place.contentBegin, place.contentEnd - place.contentBegin), m_text))
                return false;
            m_atoms.push_back({place.begin, place.contentBegin, place.contentEnd, place.end, offset, m_text.size() - offset,
                               static_cast<std::uint32_t>(m_runs.size() - 1), true});
        }
        return true;
    }

    // Whether a w:t replaced in would be left without text.
    bool emptiesText() const
    {
        for (std::size_t a = 0; a < m_atoms.size(); ++a) {
            const TextSplice::Atom& output = m_splice.atom(a);
            if (output.touched && output.pieces.front().empty() && output.separators.empty())
                return true;
        }
        return false;
    }

    // Finds the paragraph's anchors in the text read and replaces them as the index says;
    // false when they are not the ones the index found.
    bool splice(const TextIndex& index, const TextIndex::Paragraph& paragraph, const std::vector<const Replacement*>& replacements)
    {
        m_texts.clear();
        for (const Atom& atom : m_atoms)
            m_texts.push_back(std::string_view(m_text).substr(atom.textOffset, atom.textLength));
        m_splice.reset(m_texts);
        std::uint32_t found = 0;
        std::size_t nextBreak = 0;
        std::size_t atomAt = 0;
        const std::string_view text = m_text;
        for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
            while (nextBreak < m_breaks.size() && m_breaks[nextBreak] <= at)
                ++nextBreak;
            const std::size_t limit = nextBreak < m_breaks.size() ? m_breaks[nextBreak] : text.size();
            AnchorText::Inner inner;
            const std::size_t length = AnchorText::at(text.substr(0, limit), at, inner);
            if (length == 0)
                continue;
            const std::uint32_t o = paragraph.firstOccurrence + found;
            if (found >= paragraph.occurrences)
                return false;
            const TextIndex::Group& group = index.groups()[index.occurrences()[o].group];
            if (index.digits(group) != inner.digits || (group.form != TextIndex::kNoForm) != inner.formed
                || index.formText(group) != inner.form)
                return false;
            ++found;
            if (const Replacement* replacement = replacements[o]) {
                const TextSplice::Position first = position(atomAt, at);
                const TextSplice::Position last = position(atomAt, at + length - 1);
                m_splice.replace(first, last, *replacement);
            }
            at += length - 1;
        }
        if (found != paragraph.occurrences)
            return false;
        m_splice.finish();
        return true;
    }

    // The place of the character at offset in the paragraph's text; atomAt moves forward.
    TextSplice::Position position(std::size_t& atomAt, std::size_t offset) const
    {
        // With the texts "<q" and "1>", offset 3 is character 1 of the second atom. Atoms without
        // text are passed over on the way. Since atomAt never goes back, offsets must be asked for
        // in rising order.
        while (atomAt + 1 < m_atoms.size() && m_atoms[atomAt].textOffset + m_atoms[atomAt].textLength <= offset)
            ++atomAt;
        const auto begin = static_cast<std::uint32_t>(offset - m_atoms[atomAt].textOffset);
        return {static_cast<std::uint32_t>(atomAt), begin, begin + 1};
    }

    void emit(std::vector<Edit>& edits, std::string& arena)
    {
        const std::size_t first = edits.size();
        // What stays in each run: a run that loses its text and keeps nothing else goes.
        m_stays.assign(m_runs.size(), 0);
        m_emptied.assign(m_runs.size(), false);
        for (std::size_t a = 0; a < m_atoms.size(); ++a) {
            const Atom& atom = m_atoms[a];
            const TextSplice::Atom& output = m_splice.atom(a);
            if (!output.touched) {
                if (atom.textLength > 0)
                    ++m_stays[atom.run];
                if (!atom.single) {
                    // Its texts become one, as they do wherever the text is read to be replaced.
                    const std::size_t offset = arena.size();
                    appendEscaped(arena, m_texts[a]);
                    edits.push_back({atom.contentBegin, atom.contentEnd, offset, arena.size() - offset});
                }
                continue;
            }
            const std::size_t offset = arena.size();
            if (!output.pieces.front().empty()) {
                ++m_stays[atom.run];
                appendPreservingStartTag(arena, m_xml.substr(atom.begin, atom.contentBegin - atom.begin));
                appendEscaped(arena, output.pieces.front());
                arena.append(m_xml.substr(atom.contentEnd, atom.end - atom.contentEnd));
            } else {
                m_emptied[atom.run] = true;
            }
            for (std::size_t k = 0; k < output.separators.size(); ++k) {
                ++m_stays[atom.run];
                arena += output.separators[k] == '\t' ? m_tab : m_break;
                const std::string& piece = output.pieces[k + 1];
                if (!piece.empty()) {
                    ++m_stays[atom.run];
                    arena += m_textOpen;
                    appendEscaped(arena, piece);
                    arena += m_textClose;
                }
            }
            edits.push_back({atom.begin, atom.end, offset, arena.size() - offset});
        }
        bool removals = false;
        for (std::size_t r = 0; r < m_runs.size(); ++r)
            removals = removals || (m_emptied[r] && m_stays[r] == 0 && m_runs[r].keepers == 0);
        if (!removals)
            return;
        // Runs left with nothing but their properties go whole, with what was written for them.
        std::size_t kept = first;
        for (std::size_t e = first; e < edits.size(); ++e) {
            const Edit& edit = edits[e];
            bool inRemoved = false;
            for (std::size_t r = 0; r < m_runs.size() && !inRemoved; ++r) {
                inRemoved = m_emptied[r] && m_stays[r] == 0 && m_runs[r].keepers == 0 && edit.begin >= m_runs[r].begin
                            && edit.end <= m_runs[r].end;
            }
            if (!inRemoved)
                edits[kept++] = edit;
        }
        edits.resize(kept);
        for (std::size_t r = 0; r < m_runs.size(); ++r) {
            if (m_emptied[r] && m_stays[r] == 0 && m_runs[r].keepers == 0)
                edits.push_back({m_runs[r].begin, m_runs[r].end, arena.size(), 0});
        }
        std::stable_sort(edits.begin() + static_cast<std::ptrdiff_t>(first), edits.end(), editsInOrder);
    }

    std::string_view m_xml;
    const WordNames& m_names;
    const std::string m_tab;
    const std::string m_break;
    const std::string m_textOpen;
    const std::string m_textClose;
    std::vector<Atom> m_atoms;
    std::vector<Run> m_runs;
    std::string m_text;
    std::vector<std::size_t> m_breaks; // offsets in m_text where the text is interrupted
    std::vector<std::string_view> m_texts;
    std::vector<std::uint32_t> m_stays;
    std::vector<bool> m_emptied;
    TextSplice m_splice;
    WordXmlScan<ParagraphRewriter> m_scan; // kept, with its buffers, from paragraph to paragraph
};

} // namespace

std::unique_ptr<TextIndex> TextIndex::build(std::string_view xml, const std::string& partName, const DocxLimits& limits)
{
    // Offsets and counts are kept in 32 bits where they can be.
    if (xml.size() >= (std::uint64_t{1} << 32))
        return nullptr;
    auto index = std::make_unique<TextIndex>();
    // Room for an anchor in every paragraph of a dense document: what is reserved is memory
    // only as far as it is filled, and the lists need not move as they grow.
    const std::size_t expected = xml.size() / 128;
    index->m_paragraphs.reserve(expected);
    index->m_occurrences.reserve(expected);
    index->m_places.reserve(expected);
    TextIndexBuilder builder(*index, partName, limits);
    WordXmlScan<TextIndexBuilder> scan(xml, builder);
    if (!scan.part())
        return nullptr;
    builder.finish();
    index->m_names = scan.names();
    index->m_rootName = scan.rootName();
    return index;
}

std::pair<std::uint64_t, std::uint64_t> TextIndex::orderKey(std::string_view digits)
{
    // Shorter digits first, then by their value while it fits; longer ones are told apart by
    // their text.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < digits.size() && i < 19; ++i)
        value = value * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    return {digits.size(), value};
}

std::string_view TextIndex::keyOf(const Group& group) const
{
    const std::uint32_t length = group.digitCount + (group.form == kNoForm ? 0 : 1 + group.formCount);
    return std::string_view(m_digits).substr(group.digits, length);
}

std::size_t TextIndex::slotOf(const std::vector<std::uint32_t>& table, std::string_view text, bool whole) const
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        if (table[slot] == kNoGroup)
            return slot;
        const Group& group = m_groups[table[slot]];
        if ((whole ? keyOf(group) : digits(group)) == text)
            return slot;
    }
}

std::pair<std::uint32_t, std::uint32_t> TextIndex::findGroups(std::string_view digits) const
{
    // The table finds the first group of the digits; the others follow it.
    if (m_table.empty())
        return {0, 0};
    const std::uint32_t first = m_table[slotOf(m_table, digits, false)];
    if (first == kNoGroup)
        return {0, 0};
    std::uint32_t last = first + 1;
    while (last < m_groups.size() && this->digits(m_groups[last]) == digits)
        ++last;
    return {first, last};
}

void TextIndex::countAnchors(std::map<unsigned, std::size_t>& counts) const
{
    for (const Group& group : m_groups) {
        unsigned number = 0;
        if (group.counted > 0 && fills(group) && AnchorText::number(digits(group), number))
            counts[number] += group.counted;
    }
}

void TextIndex::write(std::string_view xml, const std::vector<const Replacement*>& replacements, package::ByteSink& sink) const
{
    std::vector<Edit> edits;
    std::string arena;
    std::uint64_t kept = 0;
    // Writes what is rewritten so far, and the markup before and between it.
    const auto flush = [&] {
        // A text box's paragraphs sit inside another paragraph, which ends after them.
        if (!std::is_sorted(edits.begin(), edits.end(), editsInOrder))
            std::stable_sort(edits.begin(), edits.end(), editsInOrder);
        for (const Edit& edit : edits) {
            sink.write(xml.data() + kept, static_cast<std::size_t>(edit.begin - kept));
            sink.write(arena.data() + edit.offset, edit.length);
            kept = edit.end;
        }
        edits.clear();
        arena.clear();
    };
    ParagraphRewriter rewriter(xml, m_names);
    for (const Paragraph& paragraph : m_paragraphs) {
        bool replaced = false;
        for (std::uint32_t i = 0; i < paragraph.occurrences && !replaced; ++i)
            replaced = replacements[paragraph.firstOccurrence + i] != nullptr;
        if (!replaced)
            continue;
        rewriter.rewrite(*this, paragraph, replacements, edits, arena);
        // Every paragraph after one that lies in no other begins after it: what is rewritten
        // so far can go, and the part is written as it is rewritten.
        if (!paragraph.nested)
            flush();
    }
    flush();
    sink.write(xml.data() + kept, static_cast<std::size_t>(xml.size() - kept));
}

} // namespace vormid::engine

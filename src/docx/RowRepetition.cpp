#include "docx/RowRepetition.h"

#include "docx/AnchorText.h"
#include "docx/CaseFolding.h"
#include "docx/EngineError.h"
#include "docx/ParagraphText.h"
#include "docx/Replacement.h"
#include "docx/Utf8.h"
#include "docx/WordNames.h"
#include "forms/ValueForm.h"
#include "package/PackageError.h"
#include "package/StringSink.h"
#include "package/XmlPart.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace vormid::engine {

namespace {

constexpr std::size_t npos = std::string::npos;

// An anchor in a paragraph's case-folded text: its field and its whole text, as a find.
struct FoundAnchor
{
    unsigned field = 0;
    std::u32string text;  // "<q3>" or "<q3:№>", folded
    std::u32string form;  // what stands after the colon, its blanks at either end dropped
    bool formed = false;  // there is a colon ("<q3:>" names no form, and is no anchor)
};

bool isBlank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\u00A0';
}

// Every anchor in text (case-folded), "<qK>" or "<qK:форма>" as AnchorText reads one, in order;
// each form as written when the text as written is given (folding keeps a character one
// character). An anchor does not go on over a tab or a break.
std::vector<FoundAnchor> anchorsIn(const std::u32string& text, const std::u32string* written = nullptr)
{
    const std::u32string& source = written && written->size() == text.size() ? *written : text;
    std::vector<FoundAnchor> found;
    AnchorText::Matcher matcher;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'<')
            continue;
        matcher.start();
        AnchorText::Matcher::Step step = AnchorText::Matcher::Step::Failed;
        std::size_t end = i + 1;
        for (; end < text.size(); ++end) {
            // The matcher reads what an anchor is made of; any other letter stands for itself.
            const char32_t c = text[end];
            const unsigned char read = c == ParagraphText::kBreak ? '<' : c < 0x80 ? static_cast<unsigned char>(c) : 0x80;
            step = matcher.next(read);
            if (step != AnchorText::Matcher::Step::Reading)
                break;
        }
        unsigned field = 0;
        if (step != AnchorText::Matcher::Step::Matched || !AnchorText::number(matcher.digits(), field))
            continue;
        std::u32string form;
        if (matcher.formed()) {
            const std::size_t start = i + 3 + matcher.digits().size();
            form = source.substr(start, end - start);
            while (!form.empty() && isBlank(form.front()))
                form.erase(form.begin());
            while (!form.empty() && isBlank(form.back()))
                form.pop_back();
        }
        found.push_back({field, text.substr(i, end + 1 - i), std::move(form), matcher.formed()});
        i = end;
    }
    return found;
}

std::u32string folded(const std::u32string& written)
{
    std::u32string result;
    result.reserve(written.size());
    for (const char32_t c : written)
        result.push_back(c == ParagraphText::kBreak ? c : CaseFolding::fold(c));
    return result;
}


// The form an anchor names; nothing for none, or for a form that names none.
std::optional<forms::Form> formOf(const FoundAnchor& anchor)
{
    if (!anchor.formed)
        return std::nullopt;
    std::string text;
    for (const char32_t c : anchor.form)
        Utf8::append(text, c);
    return forms::parseForm(text);
}

bool isColumnTotal(const FoundAnchor& anchor)
{
    const std::optional<forms::Form> form = formOf(anchor);
    return form && form->isColumnTotal();
}

// The category of tables whose fields include field, or -1.
int tableOf(const std::vector<RepeatedRows>& tables, unsigned field)
{
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (field >= tables[t].firstField && field - tables[t].firstField < tables[t].fieldCount)
            return static_cast<int>(t);
    }
    return -1;
}

// A template row where the part's markup holds it.
struct TemplateRow
{
    std::size_t begin = 0; // of its "<w:tr"
    std::size_t end = 0;   // past its "</w:tr>"
    std::size_t table = 0; // its category
    std::vector<std::size_t> inner; // the template rows within it (indexes), in order
};

class PrintSink : public pugi::xml_writer
{
public:
    explicit PrintSink(std::string& out) : m_out(out) {}
    void write(const void* data, size_t size) override { m_out.append(static_cast<const char*>(data), size); }

private:
    std::string& m_out;
};

class Repetition
{
public:
    Repetition(std::string_view xml, const std::string& partName, const std::vector<RepeatedRows>& tables,
               const DocxLimits& limits)
        : m_xml(xml)
        , m_partName(partName)
        , m_tables(tables)
        , m_limits(limits)
    {
    }

    std::optional<std::string> run()
    {
        package::XmlPart part(m_partName, std::string(m_xml));
        if (part.encoding() != pugi::encoding_utf8) {
            // Word writes UTF-8; a part in another encoding is read in UTF-8 first.
            if (pugi::xml_node declaration = part.document().first_child();
                declaration && declaration.type() == pugi::node_declaration)
                declaration.remove_attribute("encoding");
            package::StringSink sink;
            package::XmlPart::save(part.document(), sink, pugi::encoding_utf8, false);
            m_converted = sink.take();
            m_xml = m_converted;
            return Repetition(m_xml, m_partName, m_tables, m_limits).run();
        }
        m_names = WordNames(part.root());
        if (!findRows(part))
            return std::nullopt;
        std::string out;
        out.reserve(m_xml.size());
        std::size_t at = 0;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            if (m_isInner[r])
                continue;
            out.append(m_xml.substr(at, m_rows[r].begin - at));
            write(r, out);
            checkSize(out.size());
            at = m_rows[r].end;
        }
        out.append(m_xml.substr(at));
        checkSize(out.size());
        return out;
    }

private:
    void checkSize(std::size_t size) const
    {
        if (size > m_limits.partSize)
            throw EngineError("таблица строк в части «" + m_partName + "» вышла бы больше "
                              + std::to_string(m_limits.partSize >> 20) + " МБ; столько строк программа не записывает");
    }

    // The template rows, each with its place in the markup; false when there is none.
    bool findRows(package::XmlPart& part)
    {
        std::map<std::size_t, TemplateRow> byBegin;
        forEachParagraph(m_names, part.root(), [&](pugi::xml_node p, bool, bool) {
            std::uint64_t length = 0;
            if (!ParagraphText::covers(ParagraphText::mask(m_names, p, length), anchorMask()))
                return;
            for (const FoundAnchor& anchor : anchorsIn(folded(ParagraphText::written(m_names, p)))) {
                const int table = tableOf(m_tables, anchor.field);
                if (table < 0 || isColumnTotal(anchor))
                    continue; // a total may stand in a row of the table, under the items
                const pugi::xml_node row = rowOf(p);
                if (!row)
                    continue; // not in a table: filled as any anchor is
                const std::size_t begin = beginOf(row);
                if (byBegin.count(begin) == 0)
                    byBegin[begin] = {begin, endOf(row, begin), static_cast<std::size_t>(table), {}};
                else
                    byBegin[begin].table = std::min(byBegin[begin].table, static_cast<std::size_t>(table));
            }
        });
        if (byBegin.empty())
            return false;
        for (auto& [begin, row] : byBegin)
            m_rows.push_back(row);
        // Rows within rows: each under the nearest row that holds it.
        m_isInner.assign(m_rows.size(), false);
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            for (std::size_t o = r; o-- > 0;) {
                if (m_rows[o].begin < m_rows[r].begin && m_rows[r].end <= m_rows[o].end) {
                    m_rows[o].inner.push_back(r);
                    m_isInner[r] = true;
                    break;
                }
            }
        }
        return true;
    }

    static const ParagraphText::Mask& anchorMask()
    {
        static const ParagraphText::Mask mask = ParagraphText::maskOf(U"<q>");
        return mask;
    }

    pugi::xml_node rowOf(pugi::xml_node node) const
    {
        for (pugi::xml_node up = node.parent(); up; up = up.parent()) {
            if (up.type() != pugi::node_element)
                continue;
            const char* local = m_names.wordLocal(up.name());
            if (local && std::strcmp(local, "tr") == 0)
                return up;
        }
        return {};
    }

    // Where the start tag of an element of the parsed markup begins.
    std::size_t beginOf(pugi::xml_node element) const
    {
        const std::ptrdiff_t name = element.offset_debug();
        if (name <= 0 || static_cast<std::size_t>(name) > m_xml.size() || m_xml[static_cast<std::size_t>(name) - 1] != '<')
            throw EngineError("в части «" + m_partName + "» не удалось найти строку таблицы");
        return static_cast<std::size_t>(name) - 1;
    }

    // Past the end tag of a row whose start tag begins at begin: its own "</w:tr>", after
    // those of the rows of tables within it.
    std::size_t endOf(pugi::xml_node row, std::size_t begin) const
    {
        const std::string name = row.name();
        const std::string open = "<" + name;
        const std::string close = "</" + name;
        std::size_t depth = 0;
        std::size_t at = begin;
        for (;;) {
            const std::size_t next = m_xml.find('<', at);
            if (next == npos)
                break;
            if (m_xml.compare(next, 4, "<!--") == 0) {
                const std::size_t end = m_xml.find("-->", next + 4);
                at = end == npos ? m_xml.size() : end + 3;
                continue;
            }
            if (m_xml.compare(next, 9, "<![CDATA[") == 0) {
                const std::size_t end = m_xml.find("]]>", next + 9);
                at = end == npos ? m_xml.size() : end + 3;
                continue;
            }
            const std::size_t tagEnd = m_xml.find('>', next);
            if (tagEnd == npos)
                break;
            const auto nameEnds = [&](std::size_t after) {
                return after < m_xml.size() && (m_xml[after] == '>' || m_xml[after] == '/' || m_xml[after] == ' '
                                                || m_xml[after] == '\t' || m_xml[after] == '\n' || m_xml[after] == '\r');
            };
            if (m_xml.compare(next, close.size(), close) == 0 && nameEnds(next + close.size())) {
                if (--depth == 0)
                    return tagEnd + 1;
            } else if (m_xml.compare(next, open.size(), open) == 0 && nameEnds(next + open.size())) {
                if (m_xml[tagEnd - 1] != '/')
                    ++depth;
                else if (depth == 0)
                    return tagEnd + 1; // an empty row
            }
            at = tagEnd + 1;
        }
        throw EngineError("в части «" + m_partName + "» не удалось найти конец строки таблицы");
    }

    // The markup of template row r written once per entered row.
    std::string written(std::size_t r)
    {
        std::string out;
        write(r, out);
        return out;
    }

    void write(std::size_t r, std::string& out)
    {
        const TemplateRow& row = m_rows[r];
        // The row's markup with the rows within it written out first.
        std::string fragment;
        std::size_t at = row.begin;
        for (const std::size_t inner : row.inner) {
            fragment.append(m_xml.substr(at, m_rows[inner].begin - at));
            fragment += written(inner);
            at = m_rows[inner].end;
        }
        fragment.append(m_xml.substr(at, row.end - at));

        pugi::xml_document parsed;
        const pugi::xml_parse_result result =
            parsed.load_buffer(fragment.data(), fragment.size(),
                               pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi
                                   | pugi::parse_fragment,
                               pugi::encoding_utf8);
        if (!result)
            throw EngineError("в части «" + m_partName + "» не читается строка таблицы: " + result.description());
        const pugi::xml_node source = parsed.first_child();

        // The paragraphs that hold the category's anchors, in walk order, and the fields whose
        // anchors each holds.
        const RepeatedRows& table = m_tables[row.table];
        std::vector<std::size_t> holders;
        std::size_t index = 0;
        forEachParagraph(m_names, source, [&](pugi::xml_node p, bool, bool) {
            for (const FoundAnchor& anchor : anchorsIn(folded(ParagraphText::written(m_names, p)))) {
                if (tableOf(m_tables, anchor.field) == static_cast<int>(row.table)) {
                    holders.push_back(index);
                    break;
                }
            }
            ++index;
        });

        PrintSink sink(out);
        const std::size_t copies = std::max<std::size_t>(1, table.rows.size());
        static const std::vector<std::string> kNone;
        const auto valuesOf = [&](std::size_t c) -> const std::vector<std::string>& {
            return table.rows.empty() ? kNone : table.rows[c];
        };
        // The row once with a marker in place of each of the category's anchors: a copy whose
        // texts are plain is that markup with the texts put in; any other is made as the row
        // is filled, by replacing in a copy of its tree.
        const std::optional<Pattern> pattern = patternOf(source, holders, table);
        const std::size_t start = out.size();
        for (std::size_t c = 0; c < copies; ++c) {
            // Room for as many copies as the first one takes, and a tenth more: the string
            // never grows by doubling, which would hold the whole part twice for a moment.
            if (c == 1)
                out.reserve(m_xml.size() + start + (out.size() - start) * copies * 11 / 10);
            const std::vector<std::string>& values = valuesOf(c);
            if (pattern && pattern->writeCopy(values, c + 1, out)) {
                checkSize(out.size());
                continue;
            }
            pugi::xml_document copy;
            const pugi::xml_node made = copy.append_copy(source);
            for (const pugi::xml_node p : holdersIn(made, holders)) {
                fillParagraph(p, table, [&](const Slot& slot) { return slotText(slot, values, c + 1); });
            }
            made.print(sink, "", pugi::format_raw, pugi::encoding_utf8);
            checkSize(out.size());
        }
    }

    // What stands for an anchor of the category in a copy of its row.
    struct Slot
    {
        unsigned field = 0;       // of the category, from 0
        unsigned fieldNumber = 0; // its anchor's number
        std::optional<forms::Form> form; // none: the value as it is
    };

    // The text of a slot in the copy of the row number (from 1) with values.
    static std::string slotText(const Slot& slot, const std::vector<std::string>& values, std::size_t number)
    {
        const std::string& value = slot.field < values.size() ? values[slot.field] : kEmpty;
        if (!slot.form)
            return value;
        if (slot.form->column() == forms::Form::Column::RowNumber)
            return std::to_string(number);
        forms::FormResult result = slot.form->apply(value);
        if (!result.ok())
            throw EngineError(forms::problemMessage(slot.fieldNumber, {}, value, result.reason, slot.form->text())
                              + ", строка " + std::to_string(number) + " таблицы");
        return std::move(result.text);
    }

    std::vector<pugi::xml_node> holdersIn(pugi::xml_node made, const std::vector<std::size_t>& holders) const
    {
        std::vector<pugi::xml_node> paragraphs;
        std::size_t i = 0;
        std::size_t next = 0;
        forEachParagraph(m_names, made, [&](pugi::xml_node p, bool, bool) {
            if (next < holders.size() && holders[next] == i) {
                paragraphs.push_back(p);
                ++next;
            }
            ++i;
        });
        return paragraphs;
    }

    // The row's markup with markers where the texts of its slots go.
    class Pattern
    {
    public:
        std::vector<std::string> pieces; // pieces.size() == markers.size() + 1
        std::vector<std::size_t> markers; // the slot whose text goes after pieces[i]
        std::vector<Slot> slots;

        std::size_t size() const
        {
            std::size_t size = 0;
            for (const std::string& piece : pieces)
                size += piece.size();
            return size;
        }

        // Writes the copy of the row number with values when every text is plain; false, and
        // nothing written, otherwise.
        bool writeCopy(const std::vector<std::string>& values, std::size_t number, std::string& out) const
        {
            std::vector<std::string> texts;
            texts.reserve(slots.size());
            for (const Slot& slot : slots) {
                std::string text = slotText(slot, values, number);
                if (!plain(text))
                    return false;
                texts.push_back(std::move(text));
            }
            for (std::size_t i = 0; i < markers.size(); ++i) {
                out += pieces[i];
                appendEscaped(out, texts[markers[i]]);
            }
            out += pieces.back();
            return true;
        }

    private:
        // A text that goes into one w:t as it is: no tab or break, nothing that could start an
        // anchor, no character XML cannot hold.
        static bool plain(const std::string& text)
        {
            for (const unsigned char c : text) {
                if (c < 0x20 || c == '<')
                    return false;
            }
            const Replacement replacement(text);
            return replacement.separators().empty() && replacement.texts().front() == text;
        }

        static void appendEscaped(std::string& out, const std::string& text)
        {
            for (const char c : text) {
                if (c == '&')
                    out += "&amp;";
                else if (c == '>')
                    out += "&gt;";
                else
                    out += c;
            }
        }
    };

    // The pattern of the row source, or nothing when its markup holds the marker's character
    // already.
    std::optional<Pattern> patternOf(pugi::xml_node source, const std::vector<std::size_t>& holders,
                                     const RepeatedRows& table) const
    {
        static constexpr std::string_view kOpen = "\uE000";
        static constexpr std::string_view kClose = "\uE001";
        std::string printed;
        {
            PrintSink sink(printed);
            source.print(sink, "", pugi::format_raw, pugi::encoding_utf8);
        }
        if (printed.find(kOpen) != npos || printed.find(kClose) != npos)
            return std::nullopt;
        Pattern pattern;
        pugi::xml_document copy;
        const pugi::xml_node made = copy.append_copy(source);
        for (const pugi::xml_node p : holdersIn(made, holders)) {
            fillParagraph(p, table, [&](const Slot& slot) {
                pattern.slots.push_back(slot);
                return std::string(kOpen) + std::to_string(pattern.slots.size() - 1) + std::string(kClose);
            });
        }
        // A text put in keeps its blanks at either end.
        for (pugi::xml_node node = made; node; node = nextInWalk(node, made)) {
            const char* local = node.type() == pugi::node_element ? m_names.wordLocal(node.name()) : nullptr;
            if (local && std::strcmp(local, "t") == 0 && std::string_view(node.text().get()).find(kOpen) != npos
                && !node.attribute("xml:space"))
                node.append_attribute("xml:space") = "preserve";
        }
        printed.clear();
        {
            PrintSink sink(printed);
            made.print(sink, "", pugi::format_raw, pugi::encoding_utf8);
        }
        std::size_t at = 0;
        for (;;) {
            const std::size_t open = printed.find(kOpen, at);
            if (open == npos)
                break;
            const std::size_t close = printed.find(kClose, open);
            if (close == npos)
                return std::nullopt;
            const std::size_t slot = std::stoul(printed.substr(open + kOpen.size(), close - open - kOpen.size()));
            if (slot >= pattern.slots.size())
                return std::nullopt;
            pattern.pieces.push_back(printed.substr(at, open - at));
            pattern.markers.push_back(slot);
            at = close + kClose.size();
        }
        pattern.pieces.push_back(printed.substr(at));
        return pattern;
    }

    static pugi::xml_node nextInWalk(pugi::xml_node node, pugi::xml_node root)
    {
        if (node.first_child())
            return node.first_child();
        while (node && node != root) {
            if (node.next_sibling())
                return node.next_sibling();
            node = node.parent();
        }
        return {};
    }

    // The category's anchors in one paragraph of a copy, field after field: "<qK>" the row's
    // value, "<qK:№>" its number, "<qK:форма>" the value in that form, each as textOf(slot)
    // gives it. A form that names none, or one of the column's totals, is left for the fill
    // (and for the anchor check to report).
    template<class TextOf>
    void fillParagraph(pugi::xml_node p, const RepeatedRows& table, const TextOf& textOf) const
    {
        for (unsigned f = 0; f < table.fieldCount; ++f) {
            const unsigned field = table.firstField + f;
            std::vector<std::pair<std::u32string, std::string>> finds; // folded anchor, its text
            const std::u32string written = ParagraphText::written(m_names, p);
            for (const FoundAnchor& anchor : anchorsIn(folded(written), &written)) {
                const std::u32string& find = anchor.text;
                if (anchor.field != field
                    || std::find_if(finds.begin(), finds.end(), [&](const auto& found) { return found.first == find; })
                           != finds.end())
                    continue;
                if (!anchor.formed) {
                    finds.emplace_back(find, textOf(Slot{f, field, std::nullopt}));
                    continue;
                }
                const std::optional<forms::Form> form = formOf(anchor);
                if (!form || form->isColumnTotal())
                    continue;
                finds.emplace_back(find, textOf(Slot{f, field, form}));
            }
            for (const auto& [find, text] : finds)
                ParagraphText(m_names, p).replaceAll(find, Replacement(text));
        }
    }

    static inline const std::string kEmpty;

    std::string_view m_xml;
    std::string m_converted;
    const std::string& m_partName;
    const std::vector<RepeatedRows>& m_tables;
    const DocxLimits& m_limits;
    WordNames m_names;
    std::vector<TemplateRow> m_rows; // in the order they begin
    std::vector<bool> m_isInner;
};

} // namespace

bool mayHoldAnchors(std::string_view xml)
{
    // An anchor's '<' is written "&lt;" or as a character reference, or within CDATA (seen so
    // in UTF-8; a part in UTF-16 holds NULs).
    return xml.find('\0') != npos || xml.find("&lt;") != npos || xml.find("&#") != npos || xml.find("<![CDATA[") != npos;
}

void addAnchorPlaces(const package::XmlPart& part, std::vector<AnchorPlace>& places, std::size_t& rowCount)
{
    const WordNames names(part.root());
    std::map<const void*, std::size_t> rowNumbers;
    forEachParagraph(names, part.root(), [&](pugi::xml_node p, bool inFallback, bool) {
        if (inFallback)
            return;
        const std::u32string written = ParagraphText::written(names, p);
        const std::vector<FoundAnchor> anchors = anchorsIn(folded(written), &written);
        if (anchors.empty())
            return;
        std::size_t row = 0;
        for (pugi::xml_node up = p.parent(); up; up = up.parent()) {
            const char* local = up.type() == pugi::node_element ? names.wordLocal(up.name()) : nullptr;
            if (local && std::strcmp(local, "tr") == 0) {
                const auto [at, added] = rowNumbers.emplace(up.internal_object(), rowCount + 1);
                if (added)
                    ++rowCount;
                row = at->second;
                break;
            }
        }
        for (const FoundAnchor& anchor : anchors) {
            std::string form;
            for (const char32_t c : anchor.form)
                Utf8::append(form, c);
            places.push_back({anchor.field, std::move(form), row});
        }
    });
}

std::optional<std::string> repeatRows(std::string_view xml, const std::string& partName,
                                      const std::vector<RepeatedRows>& tables, const DocxLimits& limits)
{
    if (tables.empty() || !mayHoldAnchors(xml))
        return std::nullopt;
    try {
        return Repetition(xml, partName, tables, limits).run();
    } catch (const package::PackageError& e) {
        throw EngineError(e.what());
    }
}

} // namespace vormid::engine

#pragma once

#include "docx/Utf8.h"
#include "docx/WordNames.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::engine {

// Reads a WordprocessingML part as a stream of markup, without building a tree, and tells a
// handler what Word's find sees in it: the paragraphs, the text of each and where that text
// is interrupted, by the rules ParagraphText and TextReplacer follow on a parsed part. Byte
// offsets name places in the part.
//
// It reads the XML that word processors write: UTF-8, elements and attributes, text with the
// predefined entities and character references, comments, processing instructions and CDATA
// sections. Anything else, and anything malformed, makes it give up (false): the caller then
// reads the part with the full parser, which reads what is unusual or says what is wrong.
//
// The handler is told, for the innermost paragraph being read:
//   paragraphBegin(offset of "<w:p", fallback), paragraphEnd(offset past "</w:p>")
//   text(decoded text of a w:t), separator() where the text is interrupted
//   runBegin(offset), runKeeper() for a child that keeps the run when its text is gone,
//   runEnd(offset past the run)
//   atomBegin(offset of "<w:t", offset past its start tag),
//   atomEnd(offset of its end tag, offset past it, single: its content is one text or nothing)
template <class Handler>
class WordXmlScan
{
public:
    WordXmlScan(std::string_view xml, Handler& handler)
        : m_data(xml.data())
        , m_size(xml.size())
        , m_handler(handler)
    {
    }

    // Reads the whole part; names() are then those its root declares.
    bool part()
    {
        m_discover = true;
        m_pos = 0;
        // A NUL ends the text for the full parser: such a part is left to it.
        if (std::memchr(m_data, 0, m_size))
            return false;
        return prolog() && content() && epilog();
    }

    // Reads the one paragraph whose start tag begins at begin, with the part's names.
    bool paragraph(std::size_t begin, const WordNames& names)
    {
        m_discover = false;
        m_names = names;
        m_pos = begin;
        return begin < m_size && m_data[begin] == '<' && content();
    }

    const WordNames& names() const { return m_names; }
    // The qualified name of the part's root element.
    std::string rootName() const { return m_rootName; }

    // Appends the text of markup that is one plain text (no CDATA, no element) to out,
    // decoded as the scan decodes a w:t's text for the handler; false where the scan gives up.
    static bool decodeText(std::string_view raw, std::string& out) { return decode(raw, false, false, out); }

private:
    static constexpr std::size_t npos = std::string::npos;

    struct Frame
    {
        const char* name;
        std::size_t nameLength;
        ElementKind kind;
        Compatibility compatibility;
        bool visited = false;        // seen by the walk over the part (not inside w:t, w:rPr, ...)
        bool leaveSeparator = false; // its end interrupts the text (a copy of alternative content)
    };

    // The reading of one paragraph's content.
    struct Walk
    {
        std::size_t depth;       // of the w:p
        std::size_t skip = npos; // an element whose content does not matter to the text
        std::size_t run = npos;  // the run whose children are read
        std::size_t text = npos; // the w:t whose text is read
        std::size_t textChildren = 0;
        bool textOnlyText = true;
    };

    // Character classes of XML as the full parser reads it (any byte beyond ASCII may be part
    // of a name), one table lookup each.
    enum : unsigned char { kSpace = 1, kNameStart = 2, kName = 4 };
    static unsigned char classOf(char c)
    {
        static constexpr auto table = [] {
            struct Table
            {
                unsigned char at[256] = {};
            } t;
            for (int c = 0; c < 256; ++c) {
                const bool start = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
                const bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
                t.at[c] = static_cast<unsigned char>((c == ' ' || c == '\t' || c == '\n' || c == '\r' ? kSpace : 0)
                                                     | (start ? kNameStart : 0) | (name ? kName : 0));
            }
            return t;
        }();
        return table.at[static_cast<unsigned char>(c)];
    }
    static bool isSpace(char c) { return classOf(c) & kSpace; }
    static bool isNameStart(char c) { return classOf(c) & kNameStart; }
    static bool isNameChar(char c) { return classOf(c) & kName; }

    bool at(std::string_view text) const
    {
        return m_size - m_pos >= text.size() && std::memcmp(m_data + m_pos, text.data(), text.size()) == 0;
    }
    void skipSpace()
    {
        const char* p = m_data + m_pos;
        const char* const end = m_data + m_size;
        while (p < end && isSpace(*p))
            ++p;
        m_pos = static_cast<std::size_t>(p - m_data);
    }
    std::size_t find(std::string_view text, std::size_t from) const
    {
        const std::string_view all(m_data, m_size);
        return all.find(text, from);
    }
    std::size_t scanName()
    {
        const char* const start = m_data + m_pos;
        const char* const end = m_data + m_size;
        if (start >= end || !isNameStart(*start))
            return 0;
        const char* p = start + 1;
        while (p < end && isNameChar(*p))
            ++p;
        m_pos = static_cast<std::size_t>(p - m_data);
        return static_cast<std::size_t>(p - start);
    }

    // Document level before the root element: a byte order mark, the declaration (which must
    // not name another encoding), comments, processing instructions, white space.
    bool prolog()
    {
        if (m_size >= 2
            && ((m_data[0] == '\xFE' && m_data[1] == '\xFF') || (m_data[0] == '\xFF' && m_data[1] == '\xFE')))
            return false;
        if (at("\xEF\xBB\xBF"))
            m_pos = 3;
        if (at("<?xml") && m_pos + 5 < m_size && (isSpace(m_data[m_pos + 5]) || m_data[m_pos + 5] == '?')) {
            // The declaration ends at the first "?>", and its attributes are read as an
            // element's are.
            const std::size_t end = find("?>", m_pos);
            if (end == npos)
                return false;
            const std::size_t size = m_size;
            m_size = end + 2;
            m_pos += 5;
            bool empty = false;
            std::string encoding;
            const bool read = attributes(true, false, empty, &encoding);
            m_size = size;
            if (!read || m_pos != end + 2)
                return false;
            for (char& c : encoding)
                c = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
            if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8")
                return false;
        }
        return miscellany() && m_pos + 1 < m_size && m_data[m_pos] == '<' && isNameStart(m_data[m_pos + 1]);
    }

    // Document level after the root element: nothing but comments, instructions, white space.
    bool epilog() { return miscellany() && m_pos == m_size; }

    // Skips white space, comments and processing instructions; false when one is malformed.
    bool miscellany()
    {
        for (;;) {
            skipSpace();
            if (at("<!--")) {
                if (!comment())
                    return false;
            } else if (at("<?")) {
                if (!instruction())
                    return false;
            } else {
                return true;
            }
        }
    }

    bool comment()
    {
        const std::size_t end = find("-->", m_pos + 4);
        if (end == npos)
            return false;
        m_pos = end + 3;
        return true;
    }

    bool instruction()
    {
        m_pos += 2;
        const std::size_t nameStart = m_pos;
        const std::size_t length = scanName();
        if (length == 0)
            return false;
        // A declaration anywhere but at the start is the full parser's affair.
        if (length == 3 && (m_data[nameStart] | ' ') == 'x' && (m_data[nameStart + 1] | ' ') == 'm'
            && (m_data[nameStart + 2] | ' ') == 'l')
            return false;
        if (at("?>")) {
            m_pos += 2;
            return true;
        }
        if (m_pos >= m_size || !isSpace(m_data[m_pos]))
            return false;
        const std::size_t end = find("?>", m_pos);
        if (end == npos)
            return false;
        m_pos = end + 2;
        return true;
    }

    // From a start tag at m_pos to the end of the element it opens.
    bool content()
    {
        const std::size_t floor = m_stack.size();
        do {
            if (m_pos >= m_size)
                return false;
            if (m_data[m_pos] != '<') {
                const void* next = std::memchr(m_data + m_pos, '<', m_size - m_pos);
                const std::size_t end = next ? static_cast<std::size_t>(static_cast<const char*>(next) - m_data) : m_size;
                if (!text(m_pos, end, false))
                    return false;
                m_pos = end;
                continue;
            }
            if (m_pos + 1 >= m_size)
                return false;
            const char next = m_data[m_pos + 1];
            if (next == '/') {
                if (!endTag())
                    return false;
            } else if (next == '!') {
                if (at("<!--")) {
                    if (!comment())
                        return false;
                    other();
                } else if (at("<![CDATA[")) {
                    const std::size_t start = m_pos + 9;
                    const std::size_t end = find("]]>", start);
                    if (end == npos || !text(start, end, true))
                        return false;
                    m_pos = end + 3;
                } else {
                    return false;
                }
            } else if (next == '?') {
                if (!instruction())
                    return false;
                other();
            } else if (isNameStart(next)) {
                if (!startTag())
                    return false;
            } else {
                return false;
            }
        } while (m_stack.size() > floor);
        return true;
    }

    bool startTag()
    {
        const std::size_t begin = m_pos;
        ++m_pos;
        const char* name = m_data + m_pos;
        const std::size_t nameLength = scanName();
        const bool root = m_discover && m_stack.empty();
        bool selfClosing = false;
        if (!attributes(false, root, selfClosing, nullptr))
            return false;
        if (root)
            m_rootName.assign(name, nameLength);
        Frame frame{name, nameLength, ElementKind::Foreign, Compatibility::None};
        frame.kind = m_names.kindOf(std::string_view(name, nameLength));
        // A WordprocessingML name is in no other namespace.
        if (frame.kind == ElementKind::Foreign)
            frame.compatibility = m_names.compatibilityOf(std::string_view(name, nameLength));
        m_stack.push_back(frame);
        started(m_stack.size() - 1, begin, m_pos);
        if (selfClosing) {
            ended(m_stack.size() - 1, m_pos, m_pos);
            m_stack.pop_back();
        }
        return true;
    }

    // The attributes of a start tag (up to its ">" or "/>") or of the declaration (up to its
    // "?>"): names, "=", quoted values, apart from each other. The root's declare the names;
    // the declaration's encoding is kept.
    bool attributes(bool declaration, bool root, bool& selfClosing, std::string* encoding)
    {
        for (;;) {
            const std::size_t before = m_pos;
            skipSpace();
            if (m_pos >= m_size)
                return false;
            if (declaration ? at("?>") : at("/>")) {
                m_pos += 2;
                selfClosing = true;
                return true;
            }
            if (!declaration && m_data[m_pos] == '>') {
                ++m_pos;
                return true;
            }
            if (m_pos == before)
                return false;
            const std::size_t attributeStart = m_pos;
            const std::size_t attributeLength = scanName();
            if (attributeLength == 0)
                return false;
            skipSpace();
            if (m_pos >= m_size || m_data[m_pos] != '=')
                return false;
            ++m_pos;
            skipSpace();
            if (m_pos >= m_size || (m_data[m_pos] != '"' && m_data[m_pos] != '\''))
                return false;
            const char quote = m_data[m_pos++];
            const void* close = std::memchr(m_data + m_pos, quote, m_size - m_pos);
            if (!close)
                return false;
            const std::size_t valueEnd = static_cast<std::size_t>(static_cast<const char*>(close) - m_data);
            const std::string_view attribute(m_data + attributeStart, attributeLength);
            if (root || (encoding && attribute == "encoding")) {
                std::string value;
                if (!decodeAttribute(m_pos, valueEnd, value))
                    return false;
                if (root)
                    m_names.declare(attribute, value);
                else if (encoding)
                    *encoding = value;
            }
            m_pos = valueEnd + 1;
            if (m_pos < m_size && isNameStart(m_data[m_pos]))
                return false;
        }
    }

    bool endTag()
    {
        if (m_stack.empty())
            return false;
        const std::size_t begin = m_pos;
        m_pos += 2;
        const char* name = m_data + m_pos;
        const std::size_t nameLength = scanName();
        const Frame& frame = m_stack.back();
        if (nameLength != frame.nameLength)
            return false;
        for (std::size_t i = 0; i < nameLength; ++i) {
            if (name[i] != frame.name[i])
                return false;
        }
        skipSpace();
        if (m_pos >= m_size || m_data[m_pos] != '>')
            return false;
        ++m_pos;
        ended(m_stack.size() - 1, begin, m_pos);
        m_stack.pop_back();
        return true;
    }

    // An element starts at depth (its frame on the stack).
    void started(std::size_t depth, std::size_t begin, std::size_t contentBegin)
    {
        Frame& frame = m_stack[depth];
        if (m_discover && m_partSkip == npos) {
            const ElementKind kind = frame.kind;
            if (depth > 0
                && (kind == ElementKind::Text || kind == ElementKind::RunProperties || kind == ElementKind::ParagraphProperties
                    || kind == ElementKind::SectionProperties)) {
                m_partSkip = depth;
            } else {
                frame.visited = true;
                if (frame.compatibility == Compatibility::Fallback)
                    ++m_fallbacks;
            }
        }
        if (!m_walks.empty())
            walkStarted(m_walks.back(), frame, depth, begin, contentBegin);
        if (frame.kind == ElementKind::Paragraph && (m_discover ? frame.visited : depth == 0)) {
            m_walks.push_back(Walk{depth});
            m_handler.paragraphBegin(begin, m_fallbacks > 0);
        }
    }

    void walkStarted(Walk& walk, Frame& frame, std::size_t depth, std::size_t begin, std::size_t contentBegin)
    {
        if (walk.skip != npos)
            return;
        if (walk.text != npos) {
            // An element inside the text: not text, and the text is merged around it.
            ++walk.textChildren;
            walk.textOnlyText = false;
            walk.skip = depth;
            return;
        }
        if (walk.run != npos) {
            walk.skip = depth;
            switch (frame.kind) {
            case ElementKind::Text:
                walk.skip = npos;
                walk.text = depth;
                walk.textChildren = 0;
                walk.textOnlyText = true;
                m_handler.atomBegin(begin, contentBegin);
                return;
            case ElementKind::RunProperties:
                return;
            case ElementKind::RunIgnored:
                m_handler.runKeeper();
                return;
            default:
                // Tabs, breaks, symbols, note references, drawings, objects...
                m_handler.runKeeper();
                m_handler.separator();
                return;
            }
        }
        // Both copies of alternative content hold text; each stands apart.
        if (depth > 0 && m_stack[depth - 1].compatibility == Compatibility::AlternateContent) {
            frame.leaveSeparator = true;
            return;
        }
        switch (frame.kind) {
        case ElementKind::Run:
            walk.run = depth;
            m_handler.runBegin(begin);
            return;
        case ElementKind::Marker:
        case ElementKind::RunProperties:
        case ElementKind::ParagraphProperties:
            walk.skip = depth;
            return;
        case ElementKind::Container:
            return;
        case ElementKind::Foreign:
            m_handler.separator();
            if (frame.compatibility != Compatibility::AlternateContent)
                walk.skip = depth;
            return;
        default:
            m_handler.separator();
            walk.skip = depth;
            return;
        }
    }

    // The element at depth ends; contentEnd is where its end tag begins.
    void ended(std::size_t depth, std::size_t contentEnd, std::size_t end)
    {
        const Frame& frame = m_stack[depth];
        if (!m_walks.empty() && m_walks.back().depth == depth) {
            m_handler.paragraphEnd(end);
            m_walks.pop_back();
        }
        if (!m_walks.empty()) {
            Walk& walk = m_walks.back();
            if (walk.skip == depth) {
                walk.skip = npos;
            } else if (walk.skip != npos) {
            } else if (walk.text == depth) {
                m_handler.atomEnd(contentEnd, end, walk.textChildren == 0 || (walk.textChildren == 1 && walk.textOnlyText));
                walk.text = npos;
            } else if (walk.run == depth) {
                m_handler.runEnd(end);
                walk.run = npos;
            } else if (frame.leaveSeparator) {
                m_handler.separator();
            }
        }
        if (m_discover) {
            if (m_partSkip == depth)
                m_partSkip = npos;
            else if (frame.visited && frame.compatibility == Compatibility::Fallback)
                --m_fallbacks;
        }
    }

    // A comment or processing instruction at the current depth.
    void other()
    {
        if (m_walks.empty())
            return;
        Walk& walk = m_walks.back();
        if (walk.skip != npos)
            return;
        const std::size_t parent = m_stack.size() - 1;
        if (walk.text == parent) {
            ++walk.textChildren;
            walk.textOnlyText = false;
        } else if (walk.run == parent) {
            m_handler.runKeeper();
        }
    }

    // Text between markup, or the content of a CDATA section.
    bool text(std::size_t begin, std::size_t end, bool cdata)
    {
        if (m_stack.empty())
            return false;
        if (m_walks.empty())
            return true;
        Walk& walk = m_walks.back();
        const std::size_t parent = m_stack.size() - 1;
        if (walk.skip != npos)
            return true;
        if (walk.run == parent && cdata) {
            m_handler.runKeeper();
            return true;
        }
        if (walk.text != parent)
            return true;
        ++walk.textChildren;
        walk.textOnlyText = walk.textOnlyText && !cdata;
        const std::string_view raw(m_data + begin, end - begin);
        if (raw.empty())
            return true;
        if (!std::memchr(raw.data(), '\r', raw.size()) && (cdata || !std::memchr(raw.data(), '&', raw.size()))) {
            m_handler.text(raw);
            return true;
        }
        // Decoded a piece at a time: a text of hundreds of megabytes is never copied whole.
        // A piece ends neither inside an entity (at most ten bytes long) nor inside "\r\n".
        constexpr std::size_t kPiece = 64 * 1024;
        for (std::size_t done = 0; done < raw.size();) {
            std::size_t next = std::min(raw.size(), done + kPiece);
            if (next < raw.size()) {
                for (std::size_t j = next; j > done && next - j < 10; --j) {
                    if (!cdata && raw[j - 1] == '&') {
                        next = j - 1;
                        break;
                    }
                    if (raw[j - 1] == ';')
                        break;
                }
                if (raw[next - 1] == '\r')
                    --next;
            }
            m_scratch.clear();
            if (!decode(raw.substr(done, next - done), cdata, false, m_scratch))
                return false;
            if (!m_scratch.empty())
                m_handler.text(m_scratch);
            done = next;
        }
        return true;
    }

    bool decodeAttribute(std::size_t begin, std::size_t end, std::string& value) const
    {
        return decode(std::string_view(m_data + begin, end - begin), false, true, value);
    }

    // Decodes text as the full parser does: the predefined entities and character references
    // (anything else is left to it), line ends made "\n", and in attribute values white space
    // made spaces.
    static bool decode(std::string_view raw, bool cdata, bool attribute, std::string& out)
    {
        out.reserve(out.size() + raw.size());
        const auto plain = [cdata, attribute](char c) {
            return c != '\r' && (cdata || c != '&') && (!attribute || (c != '\n' && c != '\t'));
        };
        // Where the next byte that does not stand for itself could be, from i on: in a long
        // text only '&' and '\r' are such bytes, and memchr finds them fastest (a short one is
        // read a byte at a time).
        std::size_t ampersand = 0;
        std::size_t lineEnd = 0;
        const auto nextOf = [&raw](char c, std::size_t from) {
            const void* found = std::memchr(raw.data() + from, c, raw.size() - from);
            return found ? static_cast<std::size_t>(static_cast<const char*>(found) - raw.data()) : raw.size();
        };
        for (std::size_t i = 0; i < raw.size();) {
            // The bytes that stand for themselves go on in one piece.
            std::size_t end = i;
            if (!attribute && raw.size() >= 64) {
                if (!cdata && ampersand < i + 1)
                    ampersand = nextOf('&', i);
                if (lineEnd < i + 1)
                    lineEnd = nextOf('\r', i);
                end = std::min(lineEnd, cdata ? raw.size() : ampersand);
            }
            while (end < raw.size() && plain(raw[end]))
                ++end;
            out.append(raw.data() + i, end - i);
            if (end == raw.size())
                break;
            i = end;
            const char c = raw[i];
            if (c == '\r') {
                out += attribute ? ' ' : '\n';
                i += (i + 1 < raw.size() && raw[i + 1] == '\n') ? 2 : 1;
            } else if (attribute && (c == '\n' || c == '\t')) {
                out += ' ';
                ++i;
            } else if (c == '&' && !cdata) {
                const std::size_t semicolon = raw.find(';', i);
                if (semicolon == npos || semicolon - i > 10)
                    return false;
                const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
                if (entity == "lt")
                    out += '<';
                else if (entity == "gt")
                    out += '>';
                else if (entity == "amp")
                    out += '&';
                else if (entity == "quot")
                    out += '"';
                else if (entity == "apos")
                    out += '\'';
                else if (!characterReference(entity, out))
                    return false;
                i = semicolon + 1;
            } else {
                out += c;
                ++i;
            }
        }
        return true;
    }

    static bool characterReference(std::string_view entity, std::string& out)
    {
        if (entity.size() < 2 || entity[0] != '#')
            return false;
        const bool hex = entity[1] == 'x';
        const std::string_view digits = entity.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > (hex ? 6u : 7u))
            return false;
        char32_t value = 0;
        for (const char c : digits) {
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (hex && (c | ' ') >= 'a' && (c | ' ') <= 'f')
                digit = static_cast<unsigned>((c | ' ') - 'a' + 10);
            else
                return false;
            value = value * (hex ? 16 : 10) + digit;
        }
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        Utf8::append(out, value);
        return true;
    }

    const char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    Handler& m_handler;
    WordNames m_names;
    bool m_discover = true;
    std::vector<Frame> m_stack;
    std::vector<Walk> m_walks;
    std::size_t m_partSkip = npos; // the walk over the part does not look inside this element
    std::size_t m_fallbacks = 0;   // mc:Fallback elements among the open ones it looked at
    std::string m_scratch;
    std::string m_rootName;
};

} // namespace vormid::engine

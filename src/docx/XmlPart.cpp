/*
 * Parses one XML part into a pugixml tree and writes a tree back through a byte sink. Loading
 * refuses malformed XML and a DTD with an EngineError and remembers the encoding and byte order
 * mark, which saving hands back to pugixml. The size estimate scans raw text and needs no parsing.
 */
#include "docx/XmlPart.h"

#include "docx/EngineError.h"

namespace vormid::engine {

namespace {

class SinkWriter : public pugi::xml_writer
{
public:
    explicit SinkWriter(ByteSink& sink)
        : m_sink(sink)
    {
    }
    void write(const void* data, size_t size) override { m_sink.write(static_cast<const char*>(data), size); }

private:
    ByteSink& m_sink;
};

bool startsWith(const std::string& data, std::string_view prefix)
{
    return data.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

XmlPart::XmlPart(std::string name, std::string data)
    : m_name(std::move(name))
    , m_data(std::move(data))
{
    // Taken before the parse, which works in place and may overwrite the buffer.
    m_bom = startsWith(m_data, "\xEF\xBB\xBF") || startsWith(m_data, "\xFF\xFE") || startsWith(m_data, "\xFE\xFF");
    // Whitespace-only text is kept: in w:t it is the document's text. The doctype is read
    // only to be refused; pugixml never loads external entities or expands declared ones.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_comments
                             | pugi::parse_pi | pugi::parse_doctype;
    // The tree may point into m_data from here on, so that buffer must stay unchanged while the
    // tree is in use.
    const pugi::xml_parse_result result = m_document.load_buffer_inplace(m_data.data(), m_data.size(), options);
    if (!result) {
        throw EngineError("ошибка XML в части «" + m_name + "»: " + result.description() + " (позиция "
                          + std::to_string(result.offset) + ")");
    }
    m_encoding = result.encoding;
    for (const pugi::xml_node child : m_document.children()) {
        if (child.type() == pugi::node_doctype)
            throw EngineError("часть «" + m_name + "» содержит объявление DTD, которое в документах Word недопустимо");
    }
    if (!m_document.document_element())
        throw EngineError("часть «" + m_name + "» не содержит XML");
}

std::uint64_t XmlPart::estimatedTreeSize(std::string_view xml)
{
    // What pugixml takes for a node and for an attribute: 8 and 5 pointers.
    constexpr std::uint64_t kNodeBytes = 8 * sizeof(void*);
    constexpr std::uint64_t kAttributeBytes = 5 * sizeof(void*);
    std::uint64_t nodes = 0;
    std::uint64_t attributes = 0;
    // A "<" not closing an element counts as a node, a ">" not followed by "<" as a text, and "="
    // before a quote as an attribute. So <a b="1">x</a> has 2 nodes and 1 attribute: 2 * 64 + 40 =
    // 168 bytes with 8-byte pointers.
    for (std::size_t i = 0; i + 1 < xml.size(); ++i) {
        const char c = xml[i];
        const char next = xml[i + 1];
        if (c == '<')
            nodes += next != '/';
        else if (c == '>')
            nodes += next != '<';
        else if (c == '=')
            attributes += next == '"' || next == '\'';
    }
    return nodes * kNodeBytes + attributes * kAttributeBytes;
}

void XmlPart::save(ByteSink& sink) const
{
    save(m_document, sink, m_encoding, m_bom);
}

void XmlPart::save(const pugi::xml_document& document, ByteSink& sink, pugi::xml_encoding encoding, bool bom)
{
    SinkWriter writer(sink);
    // Suppresses only the declaration pugixml would add by itself; a parsed one is a node of the
    // tree and is still written.
    unsigned flags = pugi::format_raw | pugi::format_no_declaration;
    if (bom)
        flags |= pugi::format_write_bom;
    document.save(writer, "", flags, encoding);
}

} // namespace vormid::engine

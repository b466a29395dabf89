/*
 * Parses a part into a pugixml tree over its own buffer, estimates the size of such a tree without
 * building it, and writes a tree out through a ByteSink. The encoding and byte order mark noted
 * while parsing are what save() uses later, so a part goes back in the form it came in.
 * estimatedTreeSize() is static, so it can be asked before an XmlPart is constructed.
 */
#include "package/XmlPart.h"

#include "base/Reason.h"
#include "package/PackageError.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vormid::package {

namespace {

// Lets pugixml, which writes to its own interface, write to a ByteSink; the sink must outlive it.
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
    // Looked for before parsing, which works in place and overwrites the buffer.
    m_bom = startsWith(m_data, "\xEF\xBB\xBF") || startsWith(m_data, "\xFF\xFE") || startsWith(m_data, "\xFE\xFF");
    // Whitespace-only text is kept: in w:t it is the document's text. The doctype is read
    // only to be refused; pugixml never loads external entities or expands declared ones.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_comments
                             | pugi::parse_pi | pugi::parse_doctype;
    // Names and values in the tree may point into m_data, so it must neither change nor go away
    // while the document is in use.
    const pugi::xml_parse_result result = m_document.load_buffer_inplace(m_data.data(), m_data.size(), options);
    if (!result) {
        throw PackageError(base::withDetail("ошибка XML в части «" + m_name + "»: файл повреждён",
                                            std::string("pugixml: ") + result.description() + ", позиция "
                                                + std::to_string(result.offset)));
    }
    m_encoding = result.encoding;
    for (const pugi::xml_node child : m_document.children()) {
        if (child.type() == pugi::node_doctype)
            throw PackageError("часть «" + m_name + "» содержит объявление DTD, которое в документах Word недопустимо");
    }
    if (!m_document.document_element())
        throw PackageError("часть «" + m_name + "» не содержит XML");
}

std::uint64_t XmlPart::estimatedTreeSize(std::string_view xml)
{
    // What pugixml takes for a node and for an attribute: 8 and 5 pointers.
    constexpr std::uint64_t kNodeBytes = 8 * sizeof(void*);
    constexpr std::uint64_t kAttributeBytes = 5 * sizeof(void*);
    std::uint64_t nodes = 0;
    std::uint64_t attributes = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time (a part can be hundreds of megabytes): each byte's count goes
    // down by one for every match (a comparison gives -1), and is summed before it could wrap.
    const auto bytes = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(xml.data() + at)); };
    const auto equal = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const auto sum = [](__m128i counts) {
        // Subtracting from zero turns the negative counts positive; the sum of differences from
        // zero then adds each half of the register, leaving the totals in 16-bit words 0 and 4.
        const __m128i total = _mm_sad_epu8(_mm_sub_epi8(_mm_setzero_si128(), counts), _mm_setzero_si128());
        return static_cast<std::uint64_t>(_mm_cvtsi128_si32(total)) + static_cast<std::uint64_t>(_mm_extract_epi16(total, 4));
    };
    // Seventeen bytes are needed because next is read one byte further on than c.
    while (i + 17 <= xml.size()) {
        __m128i nodeCounts = _mm_setzero_si128();
        __m128i attributeCounts = _mm_setzero_si128();
        // A byte is either '<' or '>', so each lane drops by at most one per block, and 127 blocks
        // bring it to -127 at the lowest.
        for (int block = 0; block < 127 && i + 17 <= xml.size(); ++block, i += 16) {
            const __m128i c = bytes(i);
            const __m128i next = bytes(i + 1);
            nodeCounts = _mm_add_epi8(nodeCounts, _mm_andnot_si128(equal(next, '/'), equal(c, '<')));
            nodeCounts = _mm_add_epi8(nodeCounts, _mm_andnot_si128(equal(next, '<'), equal(c, '>')));
            attributeCounts = _mm_add_epi8(attributeCounts, _mm_and_si128(equal(c, '='), _mm_or_si128(equal(next, '"'), equal(next, '\''))));
        }
        nodes += sum(nodeCounts);
        attributes += sum(attributeCounts);
    }
#endif
    // Counts the tail, or everything without SSE2, by the same rules. In <a b="c">x</a> the start
    // tag and the text make 2 nodes and b makes 1 attribute; with 8-byte pointers that is 2 * 64 +
    // 40 = 168 bytes.
    for (; i + 1 < xml.size(); ++i) {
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
    // The flag only stops pugixml from adding a declaration of its own; one that was parsed is a
    // node of the tree and is written with it. Raw format adds no indentation, which would become
    // text.
    unsigned flags = pugi::format_raw | pugi::format_no_declaration;
    if (bom)
        flags |= pugi::format_write_bom;
    document.save(writer, "", flags, encoding);
}

} // namespace vormid::package

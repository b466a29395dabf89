/*
 * Sorts qualified XML element names into the kinds the text search acts on. Root attributes pass
 * through declare, either from the constructor or one at a time from the scanner, and leave two
 * prefixes, each stored with its colon. Lookups strip the stored prefix and classify what remains
 * by local name. Declarations therefore have to come before lookups, since a name asked about
 * earlier is matched against the usual prefixes instead.
 */
#include "docx/WordNames.h"

#include <cstring>

namespace vormid::engine {

namespace {

// Two URIs count because Office Open XML has a transitional and a strict form, each with its own
// namespace for the same element names.
bool isWordNamespace(std::string_view uri)
{
    return uri == "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
           || uri == "http://purl.oclc.org/ooxml/wordprocessingml/main";
}

// Whether name starts with prefix: compared a byte at a time, as prefixes are a few bytes.
bool hasPrefix(std::string_view name, std::string_view prefix)
{
    if (name.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (name[i] != prefix[i])
            return false;
    }
    return true;
}

// Expects the local name with its prefix already removed. Lengths below 8 return at once, while
// longer ones that match nothing break out to the suffix test at the end.
ElementKind wordKind(std::string_view local)
{
    // By length first: most names are ruled out by it; then the bytes, the length known.
    const auto is = [&](std::string_view name) { return std::memcmp(local.data(), name.data(), name.size()) == 0; };
    switch (local.size()) {
    case 1:
        return local[0] == 'p' ? ElementKind::Paragraph
               : local[0] == 'r' ? ElementKind::Run
               : local[0] == 't' ? ElementKind::Text
                                 : ElementKind::WordOther;
    case 3:
        if (is("rPr"))
            return ElementKind::RunProperties;
        if (is("pPr"))
            return ElementKind::ParagraphProperties;
        // As a Marker, a deletion is skipped with everything in it, whereas an insertion is a
        // Container whose runs are still read.
        if (is("del"))
            return ElementKind::Marker;
        if (is("ins") || is("dir") || is("bdo") || is("sdt"))
            return ElementKind::Container;
        return ElementKind::WordOther;
    case 5:
        return is("sdtPr") ? ElementKind::Marker : ElementKind::WordOther;
    case 6:
        return is("sectPr") ? ElementKind::SectionProperties : is("moveTo") ? ElementKind::Container : ElementKind::WordOther;
    case 7:
        if (is("fldData") || is("permEnd"))
            return ElementKind::Marker;
        // RunIgnored adds no separator, so text on either side of such an element stays joined,
        // unlike WordOther, which interrupts it.
        if (is("delText") || is("fldChar"))
            return ElementKind::RunIgnored;
        return ElementKind::WordOther;
    case 8:
        if (is("proofErr") || is("moveFrom") || is("sdtEndPr"))
            return ElementKind::Marker;
        if (is("smartTag"))
            return ElementKind::Container;
        break;
    case 9:
        if (is("permStart"))
            return ElementKind::Marker;
        if (is("hyperlink") || is("customXml") || is("fldSimple"))
            return ElementKind::Container;
        if (is("instrText"))
            return ElementKind::RunIgnored;
        break;
    case 10:
        if (is("smartTagPr"))
            return ElementKind::Marker;
        if (is("sdtContent"))
            return ElementKind::Container;
        break;
    case 11:
        if (is("customXmlPr") || is("bookmarkEnd"))
            return ElementKind::Marker;
        break;
    case 12:
        if (is("delInstrText"))
            return ElementKind::RunIgnored;
        break;
    case 13:
        if (is("bookmarkStart"))
            return ElementKind::Marker;
        break;
    case 21:
        if (is("lastRenderedPageBreak"))
            return ElementKind::RunIgnored;
        break;
    default:
        break;
    }
    // Catches paired range marks without listing them: "commentRangeStart" has 17 letters, reaches
    // default and becomes a Marker here. "RangeEnd" is 8 long, which is why shorter names never
    // need this test.
    if (local.size() >= 8 && (local.ends_with("RangeStart") || local.ends_with("RangeEnd")))
        return ElementKind::Marker;
    return ElementKind::WordOther;
}

} // namespace

WordNames::WordNames(pugi::xml_node root)
{
    for (const pugi::xml_attribute attribute : root.attributes())
        declare(attribute.name(), attribute.value());
}

void WordNames::declare(std::string_view attribute, std::string_view uri)
{
    if (attribute.substr(0, 5) != "xmlns")
        return;
    // A default declaration of WordprocessingML wins in either order: it clears a prefix found
    // earlier, and m_wordFound then stops a later one from replacing it.
    if (attribute.size() == 5) {
        if (isWordNamespace(uri)) {
            m_word.clear();
            m_wordIsDefault = true;
            m_wordFound = true;
        }
    } else if (attribute[5] == ':') {
        if (isWordNamespace(uri) && !m_wordFound) {
            m_word = std::string(attribute.substr(6)) + ":";
            m_wordIsDefault = false;
            m_wordFound = true;
        } else if (uri == "http://schemas.openxmlformats.org/markup-compatibility/2006") {
            m_compatibility = std::string(attribute.substr(6)) + ":";
        }
    }
}

// The result points into name, so it lives only as long as name does.
const char* WordNames::localIn(const char* name, const std::string& prefix, bool isDefault)
{
    if (isDefault)
        return std::strchr(name, ':') == nullptr ? name : nullptr;
    return std::strncmp(name, prefix.data(), prefix.size()) == 0 ? name + prefix.size() : nullptr;
}

std::string WordNames::wordName(const char* local) const
{
    return m_word + local;
}

ElementKind WordNames::kindOf(std::string_view name) const
{
    if (m_wordIsDefault)
        return name.find(':') == std::string_view::npos ? wordKind(name) : ElementKind::Foreign;
    // The stored colon keeps similar prefixes apart: with "w:", "w:pPr" gives "pPr", but
    // "wp:inline" differs at the second byte and is Foreign.
    return hasPrefix(name, m_word) ? wordKind(name.substr(m_word.size())) : ElementKind::Foreign;
}

Compatibility WordNames::compatibilityOf(std::string_view name) const
{
    if (!hasPrefix(name, m_compatibility))
        return Compatibility::None;
    const std::string_view local = name.substr(m_compatibility.size());
    return local == "AlternateContent" ? Compatibility::AlternateContent
           : local == "Fallback"       ? Compatibility::Fallback
                                       : Compatibility::Other;
}

} // namespace vormid::engine

#pragma once

#include "package/ByteSink.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vormid::package {

// The name without its prefix, for the package's own parts (relationships, content types, a
// workbook's), whose namespaces are fixed and whose prefixes are whatever the writer chose.
inline const char* localName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Whether node is an element of that local name.
inline bool isElement(pugi::xml_node node, const char* local)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

// One XML part of the package, parsed once, kept in memory while the document is open and
// written back only when it changed.
class XmlPart
{
public:
    // Parses the inflated bytes (kept: the tree points into them). No DTD is accepted and
    // no entity beyond XML's own is expanded. Throws PackageError with the reason.
    XmlPart(std::string name, std::string data);
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    const std::string& name() const { return m_name; }
    pugi::xml_document& document() { return m_document; }
    const pugi::xml_document& document() const { return m_document; }
    pugi::xml_node root() const { return m_document.document_element(); }

    pugi::xml_encoding encoding() const { return m_encoding; }
    bool hasByteOrderMark() const { return m_bom; }

    bool changed() const { return m_changed; }
    void markChanged() { m_changed = true; }

    // The memory the parsed tree of xml would take, from a quick count of its markup: a node
    // for every tag that is not an end tag and for every text between tags, an attribute
    // for every '="'. Close to the real size, and never far below it.
    static std::uint64_t estimatedTreeSize(std::string_view xml);

    // Writes the part in its own encoding, with its declaration.
    void save(ByteSink& sink) const;
    static void save(const pugi::xml_document& document, ByteSink& sink, pugi::xml_encoding encoding, bool bom);

private:
    std::string m_name;
    std::string m_data;
    pugi::xml_document m_document;
    pugi::xml_encoding m_encoding = pugi::encoding_utf8;
    bool m_bom = false;
    bool m_changed = false;
};

} // namespace vormid::package

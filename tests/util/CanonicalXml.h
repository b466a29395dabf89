#pragma once

// XML as the parser reads it, written again: two parts that differ only in how their markup
// is spelled (quotes, blanks between elements outside the root, a declaration) compare equal.
// Without Qt, for the fuzz target too.

#include <pugixml.hpp>

#include <sstream>
#include <string>
#include <string_view>

namespace vormid::test {

// xml itself when it does not parse.
inline std::string canonicalXml(std::string_view xml)
{
    pugi::xml_document document;
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_comments
                             | pugi::parse_pi | pugi::parse_doctype;
    if (!document.load_buffer(xml.data(), xml.size(), options))
        return std::string(xml);
    for (pugi::xml_node child = document.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_pcdata)
            document.remove_child(child);
        child = next;
    }
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

} // namespace vormid::test

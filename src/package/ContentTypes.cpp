/*
 * Answers which content type a package part has, and writes the declarations out again with one
 * type changed. Each lookup walks the children of the root element and compares names folded by
 * ZipReader::foldName on both sides. The object keeps a reference to the XmlPart it was built
 * from, which must outlive it. Saving works on a copy, so the part's own tree stays unchanged.
 */
#include "package/ContentTypes.h"

#include "package/XmlPart.h"
#include "package/ZipReader.h"

#include <cstring>

namespace vormid::package {

namespace {

// Part names in [Content_Types].xml start with "/"; zip entry names do not.
std::string partNameOf(std::string_view value)
{
    return ZipReader::foldName(!value.empty() && value.front() == '/' ? value.substr(1) : value);
}

} // namespace

ContentTypes::ContentTypes(XmlPart& part)
    : m_part(part)
{
    // Collected once, in document order and with repeats; a later change to the tree does not show
    // in the list.
    for (pugi::xml_node node = part.root().first_child(); node; node = node.next_sibling()) {
        if (isElement(node, "Default") || isElement(node, "Override"))
            m_declared.push_back(ZipReader::foldName(node.attribute("ContentType").value()));
    }
}

std::string ContentTypes::typeOf(std::string_view entryName) const
{
    const std::string wanted = ZipReader::foldName(entryName);
    // An Override names one part, so it wins over the Default for its extension.
    for (pugi::xml_node node = m_part.root().first_child(); node; node = node.next_sibling()) {
        if (isElement(node, "Override") && partNameOf(node.attribute("PartName").value()) == wanted)
            return ZipReader::foldName(node.attribute("ContentType").value());
    }
    const std::size_t dot = wanted.rfind('.');
    const std::size_t slash = wanted.rfind('/');
    // A dot before the last slash belongs to a folder: "a.b/item" has no extension, while
    // "_rels/.rels" gives "rels".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    const std::string extension = wanted.substr(dot + 1);
    for (pugi::xml_node node = m_part.root().first_child(); node; node = node.next_sibling()) {
        if (isElement(node, "Default") && ZipReader::foldName(node.attribute("Extension").value()) == extension)
            return ZipReader::foldName(node.attribute("ContentType").value());
    }
    return {};
}

void ContentTypes::saveWithType(std::string_view entryName, std::string_view type, ByteSink& sink) const
{
    pugi::xml_document copy;
    copy.reset(m_part.document());
    pugi::xml_node root = copy.document_element();
    const std::string wanted = ZipReader::foldName(entryName);
    pugi::xml_node found;
    for (pugi::xml_node node = root.first_child(); node && !found; node = node.next_sibling()) {
        if (isElement(node, "Override") && partNameOf(node.attribute("PartName").value()) == wanted)
            found = node;
    }
    if (!found) {
        // Declared by extension: an override for this part alone leaves the others as they are.
        const char* name = root.name();
        // The new element takes the root's prefix: under "ct:Types" it becomes "ct:Override",
        // under "Types" plain "Override".
        const char* colon = std::strrchr(name, ':');
        const std::string prefix = colon ? std::string(name, static_cast<std::size_t>(colon - name) + 1) : std::string();
        found = root.append_child((prefix + "Override").c_str());
        std::string partName = "/";
        partName += entryName;
        found.append_attribute("PartName").set_value(partName.c_str());
        // Added without a value so that the lookup below finds an attribute to set.
        found.append_attribute("ContentType");
    }
    const std::string value(type);
    found.attribute("ContentType").set_value(value.c_str());
    XmlPart::save(copy, sink, m_part.encoding(), m_part.hasByteOrderMark());
}

} // namespace vormid::package

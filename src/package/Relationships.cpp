/*
 * Turns the XML of a relationships part into a list, and translates between part names,
 * relationship targets and zip entry names. The constructor copies the attributes as they stand,
 * so a caller passes a target through resolve() to get a name it can look up. Only the list is
 * state; the translations are static and work on their arguments alone.
 */
#include "package/Relationships.h"

#include "package/XmlPart.h"

#include <algorithm>
#include <cstring>

namespace vormid::package {

namespace {

// The value of the attribute of that local name, whatever its prefix.
std::string attribute(pugi::xml_node node, const char* wanted)
{
    for (const pugi::xml_attribute a : node.attributes()) {
        if (std::strcmp(localName(a.name()), wanted) == 0)
            return a.value();
    }
    return {};
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be hexadecimal, or the percent sign is kept as text. "%20"
        // gives 2 * 16 + 0 = 32, a space, while "%2" and "%zz" stay as they are.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

Relationships::Relationships(pugi::xml_node root)
{
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (!isElement(node, "Relationship"))
            continue;
        Relationship relationship;
        relationship.id = attribute(node, "Id");
        relationship.type = attribute(node, "Type");
        relationship.target = attribute(node, "Target");
        relationship.external = attribute(node, "TargetMode") == "External";
        m_all.push_back(std::move(relationship));
    }
}

bool Relationships::hasType(const Relationship& relationship, std::string_view kind)
{
    static constexpr std::string_view bases[] = {
        kRelationships,
        "http://purl.oclc.org/ooxml/officeDocument/relationships",
        "http://schemas.microsoft.com/office/2006/relationships",
    };
    const std::string_view type = relationship.type;
    for (const std::string_view base : bases) {
        // The length is compared first, which also keeps the index of the slash within type. The
        // kind must match whole: "header" does not match a type ending in "/headerX".
        if (type.size() == base.size() + 1 + kind.size() && type.starts_with(base) && type[base.size()] == '/'
            && type.substr(base.size() + 1) == kind)
            return true;
    }
    return false;
}

std::string Relationships::relationshipsPartOf(std::string_view partName)
{
    // "word/document.xml" gives "word/_rels/document.xml.rels", and the empty name of the package
    // gives "_rels/.rels".
    const std::size_t slash = partName.rfind('/');
    if (slash == std::string_view::npos)
        return "_rels/" + std::string(partName) + ".rels";
    return std::string(partName.substr(0, slash)) + "/_rels/" + std::string(partName.substr(slash + 1)) + ".rels";
}

std::string Relationships::resolve(std::string_view sourcePart, std::string_view target)
{
    // The fragment is cut off before decoding, so that an encoded "%23" stays part of the name.
    std::string path = percentDecoded(target.substr(0, target.find('#')));
    if (path.empty())
        return {};
    std::vector<std::string> segments;
    if (path.front() != '/') {
        // Relative to the folder of the source part.
        const std::size_t slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos)
            path = std::string(sourcePart.substr(0, slash)) + "/" + path;
    }
    std::size_t start = 0;
    // From "word/document.xml", the target "../media/a.png" becomes "word/../media/a.png" and then
    // "media/a.png". The last segment ends at path.size(), which puts start one past it and ends
    // the loop. Empty segments are skipped, so a leading slash simply means the package's root.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            // A step above the root has no entry name, so the whole target is given up.
            if (segments.empty())
                return {};
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string name;
    for (const std::string& segment : segments)
        name += (name.empty() ? "" : "/") + segment;
    return name;
}

} // namespace vormid::package

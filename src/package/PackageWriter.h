#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vormid::package {

// The declaration every part written anew starts with.
inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Writes a new package: [Content_Types].xml declaring the parts' types, the package's
// relationships (_rels/.rels), then each part in the order it was added, its relationships
// after it. Names, types and targets are the caller's own and written as given.
class PackageWriter
{
public:
    // Declares the types of relationships parts and of XML parts by their extensions.
    PackageWriter();

    // Declares the type of every part whose name ends in "." + extension and that has no type
    // of its own.
    PackageWriter& defaultType(std::string extension, std::string contentType);
    // Adds a part; a content type, if given, is declared for it alone. A part added under a
    // name added before takes its place; under the name of a part the writer makes itself
    // ([Content_Types].xml, a relationships part) it is written instead of that one, as it is.
    PackageWriter& part(std::string name, std::string data, std::string contentType = {});
    // A relationship from the part source ("" for the package) to target (relative to the
    // source's folder), of the type named by its last word ("officeDocument", "header").
    PackageWriter& relate(std::string_view source, std::string id, std::string_view type, std::string target);

    // The package as a zip archive, its entries deflated, or stored when stored is set.
    std::string build(bool stored = false) const;

private:
    struct Part
    {
        std::string name;
        std::string data;
    };
    struct Source
    {
        std::string part;
        std::string relationships; // the Relationship elements
    };

    std::string m_defaults;  // the Default elements
    std::string m_overrides; // the Override elements
    std::vector<Part> m_parts;
    std::vector<Source> m_sources; // the package first
};

} // namespace vormid::package

#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace vormid::package {

// The namespace of relationships parts (_rels/*.rels).
inline constexpr std::string_view kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
// The relationship types Word and Excel write (kRelationships + "/officeDocument"), which is
// also the namespace of the attributes that name a relationship (r:id).
inline constexpr std::string_view kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

struct Relationship
{
    std::string id;
    std::string type;
    std::string target;
    bool external = false;
};

// The relationships of a package or a part (_rels/*.rels), and how their targets name parts.
class Relationships
{
public:
    explicit Relationships(pugi::xml_node root);

    const std::vector<Relationship>& all() const { return m_all; }
    // Whether the relationship's type is the one named by its last word, such as
    // "officeDocument" or "header", in the transitional or the strict vocabulary.
    static bool hasType(const Relationship& relationship, std::string_view kind);
    // The zip entry name of the relationships of a part ("" for the package itself).
    static std::string relationshipsPartOf(std::string_view partName);
    // The zip entry name a target refers to from the source part ("" for the package), or
    // an empty text when the target leaves the package.
    static std::string resolve(std::string_view sourcePart, std::string_view target);

private:
    std::vector<Relationship> m_all;
};

} // namespace vormid::package

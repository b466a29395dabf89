#pragma once

// What a ParsedTemplate read, for the engine's own use (filling, scanning): the package as it
// came, and the parts where Word shows text with their anchors indexed.

#include "package/PartBuffer.h"

#include <memory>
#include <string>
#include <vector>

namespace vormid::package {
class ContentTypes;
class XmlPart;
class ZipReader;
}

namespace vormid::engine {

class TextIndex;

struct TemplateParts
{
    // A part where Word shows text: the main part first, then headers, footers and notes.
    struct TextPart
    {
        std::string name;         // its entry in the package
        package::PartBuffer xml;  // inflated
        std::unique_ptr<TextIndex> index; // null when its markup is for the full parser alone
    };

    TemplateParts();
    ~TemplateParts();

    std::unique_ptr<package::ZipReader> zip;
    std::unique_ptr<package::XmlPart> contentTypesPart;
    std::unique_ptr<package::ContentTypes> contentTypes;
    std::vector<TextPart> textParts;
};

} // namespace vormid::engine

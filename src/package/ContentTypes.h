#pragma once

#include "package/ByteSink.h"

#include <string>
#include <string_view>
#include <vector>

namespace vormid::package {

class XmlPart;

// [Content_Types].xml: the type of every part, by name or by extension.
class ContentTypes
{
public:
    explicit ContentTypes(XmlPart& part);

    // The type of the part with this zip entry name, lower case; empty when none is declared.
    std::string typeOf(std::string_view entryName) const;
    // Every type declared, lower case.
    const std::vector<std::string>& declared() const { return m_declared; }
    // Writes the content types with the part's type set to type.
    void saveWithType(std::string_view entryName, std::string_view type, ByteSink& sink) const;

private:
    XmlPart& m_part;
    std::vector<std::string> m_declared;
};

} // namespace vormid::package

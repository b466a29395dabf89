#pragma once

#include <pugixml.hpp>

#include <string>

namespace vormid::engine {

// Element names of one XML part. Word writes "w:" for WordprocessingML, but the prefix is
// whatever the part declares, so names are matched through the part's own declarations.
class WordNames
{
public:
    // Reads the declarations on the part's root element.
    explicit WordNames(pugi::xml_node root);

    // The local name when the element is in the WordprocessingML namespace, else nullptr.
    const char* wordLocal(const char* name) const { return localIn(name, m_word, m_wordIsDefault); }
    // The local name when the element is in the markup-compatibility namespace, else nullptr.
    const char* compatibilityLocal(const char* name) const { return localIn(name, m_compatibility, false); }
    // The qualified name of a new WordprocessingML element.
    std::string wordName(const char* local) const;

private:
    static const char* localIn(const char* name, const std::string& prefix, bool isDefault);

    std::string m_word = "w:";
    bool m_wordIsDefault = false;
    std::string m_compatibility = "mc:";
};

} // namespace vormid::engine

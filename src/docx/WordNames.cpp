#include "docx/WordNames.h"

#include <cstring>

namespace vormid::engine {

namespace {

bool isWordNamespace(const char* uri)
{
    return std::strcmp(uri, "http://schemas.openxmlformats.org/wordprocessingml/2006/main") == 0
           || std::strcmp(uri, "http://purl.oclc.org/ooxml/wordprocessingml/main") == 0;
}

} // namespace

WordNames::WordNames(pugi::xml_node root)
{
    bool wordFound = false;
    for (const pugi::xml_attribute attribute : root.attributes()) {
        const char* name = attribute.name();
        if (std::strncmp(name, "xmlns", 5) != 0)
            continue;
        const char* uri = attribute.value();
        if (name[5] == '\0') {
            if (isWordNamespace(uri)) {
                m_word.clear();
                m_wordIsDefault = true;
                wordFound = true;
            }
        } else if (name[5] == ':') {
            if (isWordNamespace(uri) && !wordFound) {
                m_word = std::string(name + 6) + ":";
                m_wordIsDefault = false;
                wordFound = true;
            } else if (std::strcmp(uri, "http://schemas.openxmlformats.org/markup-compatibility/2006") == 0) {
                m_compatibility = std::string(name + 6) + ":";
            }
        }
    }
}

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

} // namespace vormid::engine

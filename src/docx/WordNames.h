#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace vormid::engine {

// The types of a Word package's main part: a document's and a template's.
inline constexpr std::string_view kDocumentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr std::string_view kTemplateType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";

// What an element is to Word's find, decided once from its name.
enum class ElementKind : std::uint8_t {
    Foreign,             // in another namespace
    Paragraph,           // w:p
    Run,                 // w:r
    Text,                // w:t
    RunProperties,       // w:rPr
    ParagraphProperties, // w:pPr
    SectionProperties,   // w:sectPr
    Marker,              // bookmarks, proofing marks, deletions, properties: no text, no break
    Container,           // hyperlinks, content controls, insertions...: their runs are the paragraph's
    RunIgnored,          // in a run, field codes and deleted text: no text, no break
    WordOther,           // any other WordprocessingML element
};

// Elements of the markup-compatibility namespace, which hold alternative copies of content.
enum class Compatibility : std::uint8_t {
    None,             // not in that namespace
    AlternateContent, // mc:AlternateContent
    Fallback,         // mc:Fallback
    Other,            // mc:Choice and the rest
};

// Element names of one XML part. Word writes "w:" for WordprocessingML, but the prefix is
// whatever the part declares, so names are matched through the part's own declarations.
class WordNames
{
public:
    // The usual prefixes, until declarations say otherwise.
    WordNames() = default;
    // Reads the declarations on the part's root element.
    explicit WordNames(pugi::xml_node root);

    // Takes one attribute of the root element into account: namespace declarations set the
    // prefixes (the first declaration of WordprocessingML under a prefix counts, a default one
    // always).
    void declare(std::string_view attribute, std::string_view uri);

    // The local name when the element is in the WordprocessingML namespace, else nullptr.
    const char* wordLocal(const char* name) const { return localIn(name, m_word, m_wordIsDefault); }
    // The local name when the element is in the markup-compatibility namespace, else nullptr.
    const char* compatibilityLocal(const char* name) const { return localIn(name, m_compatibility, false); }
    // The qualified name of a new WordprocessingML element.
    std::string wordName(const char* local) const;
    const std::string& wordPrefix() const { return m_word; }

    // What the element of this qualified name is: Foreign when it is not WordprocessingML.
    ElementKind kindOf(std::string_view name) const;
    Compatibility compatibilityOf(std::string_view name) const;

private:
    static const char* localIn(const char* name, const std::string& prefix, bool isDefault);

    std::string m_word = "w:";
    bool m_wordIsDefault = false;
    bool m_wordFound = false;
    std::string m_compatibility = "mc:";
};

} // namespace vormid::engine

#pragma once

// Writes small, valid .docx files: the sample documents the program offers and the fixtures
// of the tests. Text goes in plain (a tab and a line break become Word's tab and break) or
// as raw WordprocessingML, which lets a caller build any structure it needs, such as an
// anchor stored over several runs.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::engine {

class DocxBuilder
{
public:
    // Namespace declarations on the root of every part the builder writes, so raw XML may
    // use the prefixes w, r, m, mc, o, v, w10, wp, a, pic, wps, wpg and w14.
    static const std::string& namespaces();

    // A paragraph with the text in one run.
    DocxBuilder& paragraph(std::string_view text);
    // A paragraph in bold, larger type.
    DocxBuilder& heading(std::string_view text);
    // A paragraph with one run per piece; neighbouring runs differ in formatting, as Word
    // stores text typed at different times.
    DocxBuilder& splitParagraph(const std::vector<std::string>& pieces);
    DocxBuilder& splitParagraph(std::initializer_list<std::string_view> pieces);
    // A table of one cell holding a paragraph with the text.
    DocxBuilder& tableCell(std::string_view text);
    // Raw body content (w:p, w:tbl, w:sdt elements), put in as it is.
    DocxBuilder& bodyXml(std::string_view xml);

    // The default header and footer: plain text in one paragraph, or raw content.
    DocxBuilder& header(std::string_view text);
    DocxBuilder& headerXml(std::string_view xml);
    DocxBuilder& footer(std::string_view text);
    DocxBuilder& footerXml(std::string_view xml);
    // A footnote (endnote) with the text, referenced from a new body paragraph.
    DocxBuilder& footnote(std::string_view text);
    DocxBuilder& endnote(std::string_view text);

    // Writes a template (.dotx main part) instead of a document.
    DocxBuilder& asTemplate(bool isTemplate = true);
    // Stores the entries uncompressed (fuzzing seeds stay editable).
    DocxBuilder& storeUncompressed(bool stored = true);
    // Adds or replaces a part of the package; a content type, if given, is declared for it.
    DocxBuilder& part(std::string name, std::string data, std::string contentType = {});

    // The XML of the parts.
    std::string documentXml() const;
    // The whole package.
    std::string build() const;
    // Writes the package to path atomically; throws EngineError on failure.
    void save(const std::filesystem::path& path) const;

    // Helpers for raw XML: text escaped for element content, and a run holding text
    // (a tab and a line break become w:tab and w:br) with optional run properties.
    static std::string escape(std::string_view text);
    static std::string run(std::string_view text, std::string_view runProperties = {});
    static std::string paragraphXml(std::string_view text);

private:
    struct ExtraPart
    {
        std::string name;
        std::string data;
        std::string contentType;
    };

    std::string partXml(const char* root, const std::string& content) const;
    std::string notesXml(const char* kind, const std::vector<std::string>& notes) const;

    std::string m_body;
    std::string m_header;
    std::string m_footer;
    std::vector<std::string> m_footnotes;
    std::vector<std::string> m_endnotes;
    std::vector<ExtraPart> m_parts;
    bool m_hasHeader = false;
    bool m_hasFooter = false;
    bool m_template = false;
    bool m_stored = false;
};

} // namespace vormid::engine

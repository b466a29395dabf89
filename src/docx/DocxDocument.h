#pragma once

#include "docx/ByteSink.h"
#include "docx/DocxLimits.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vormid::engine {

class ContentTypes;
class TextReplacer;
class XmlPart;
class ZipReader;

// An open .docx (or .dotx) package. The whole file is read at open, so the engine holds no
// file open and the file on disk may change or go without harm; the parts where Word shows
// text are parsed once; saving writes only the changed parts anew and copies the others'
// compressed bytes as they are.
class DocxDocument
{
public:
    using Limits = DocxLimits;

    // Reads and checks the package; throws EngineError naming the file and the reason.
    static std::unique_ptr<DocxDocument> open(const std::filesystem::path& path, const Limits& limits = {});
    // The same from bytes in memory; name stands for the file in messages.
    static std::unique_ptr<DocxDocument> fromBytes(std::string bytes, const std::string& name, const Limits& limits = {});
    ~DocxDocument();
    DocxDocument(const DocxDocument&) = delete;
    DocxDocument& operator=(const DocxDocument&) = delete;

    // Replaces every occurrence of find (letters compared without case) in every part where
    // Word shows text. Returns the number of occurrences replaced.
    std::size_t replaceAll(std::string_view find, std::string_view replacement);
    // Anchor number K -> occurrences of "<qK>" in the visible text.
    std::map<unsigned, std::size_t> anchors() const;

    // Writes the document at path atomically: a .docx path gets a document, a .dotx path a
    // template. Refuses to write a changed document over the file it was opened from.
    void saveAs(const std::filesystem::path& path) const;
    enum class Kind { Unchanged, Document, Template };
    void saveTo(ByteSink& sink, Kind kind = Kind::Unchanged) const;

    // The parts where Word shows text, the main part first, for readers of their text.
    const std::vector<std::unique_ptr<XmlPart>>& textParts() const { return m_textParts; }

    bool isTemplate() const { return m_template; }
    bool changed() const;
    const std::string& mainPartName() const { return m_mainPart; }

private:
    DocxDocument(std::string bytes, const std::string& name, const Limits& limits);
    std::string inflate(const std::string& entryName);
    std::unique_ptr<XmlPart> parse(const std::string& entryName);
    void load();

    std::string m_name;
    Limits m_limits;
    std::filesystem::path m_sourcePath;
    std::string m_bytes;
    std::unique_ptr<ZipReader> m_zip;
    std::uint64_t m_inflated = 0;
    std::uint64_t m_parsed = 0;    // bytes of XML parsed
    std::uint64_t m_tree = 0;      // their trees' estimated size
    std::uint64_t m_findWorkLeft;  // characters of text the finds may still read
    std::unique_ptr<XmlPart> m_contentTypesPart;
    std::unique_ptr<ContentTypes> m_contentTypes;
    std::string m_mainPart;
    bool m_template = false;
    std::vector<std::unique_ptr<XmlPart>> m_textParts; // the main part first
    std::vector<std::unique_ptr<TextReplacer>> m_replacers;
};

} // namespace vormid::engine

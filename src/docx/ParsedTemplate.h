#pragma once

#include "docx/AtomicFile.h"
#include "docx/DocxLimits.h"
#include "docx/PartBuffer.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vormid::engine {

class ContentTypes;
class TextIndex;
class XmlPart;
class ZipReader;

// A .docx (or .dotx) package read once, to be filled any number of times. The whole file is
// read at open, so the engine holds no file open and the file on disk may change or go without
// harm; the parts where Word shows text are inflated and their anchors indexed. Nothing of it
// changes afterwards: fills (DocxDocument, or fill() here) only read it, so several threads may
// fill one ParsedTemplate at the same time.
class ParsedTemplate : public std::enable_shared_from_this<ParsedTemplate>
{
public:
    using Limits = DocxLimits;

    // Reads and checks the package; throws EngineError naming the file and the reason.
    static std::shared_ptr<const ParsedTemplate> open(const std::filesystem::path& path, const Limits& limits = {});
    // The same from bytes in memory; name stands for the file in messages.
    static std::shared_ptr<const ParsedTemplate> fromBytes(std::string bytes, const std::string& name, const Limits& limits = {});
    ~ParsedTemplate();
    ParsedTemplate(const ParsedTemplate&) = delete;
    ParsedTemplate& operator=(const ParsedTemplate&) = delete;

    // Fills a copy as the filling window does (values[k - 1] replaces every "<qK>", for
    // K = 1, 2, ... in turn) and writes it at output atomically; throws EngineError.
    void fill(const std::vector<std::string>& values, const std::filesystem::path& output) const;
    // The same into file, up to AtomicFile::prepare(); the caller commits it.
    void fillInto(const std::vector<std::string>& values, AtomicFile& file) const;
    // Anchor number K -> occurrences of "<qK>" in the visible text.
    std::map<unsigned, std::size_t> anchors() const;

    const std::string& name() const { return m_name; }
    const std::filesystem::path& sourcePath() const { return m_sourcePath; }
    const Limits& limits() const { return m_limits; }
    bool isTemplate() const { return m_template; }
    const std::string& mainPartName() const { return m_mainPart; }

    // A part where Word shows text: the main part first, then headers, footers and notes.
    struct TextPart
    {
        std::string name; // its entry in the package
        PartBuffer xml;   // inflated
        std::unique_ptr<TextIndex> index; // null when its markup is for the full parser alone
    };
    const std::vector<TextPart>& textParts() const { return m_textParts; }
    const ZipReader& zip() const { return *m_zip; }
    const XmlPart& contentTypesPart() const { return *m_contentTypesPart; }
    const ContentTypes& contentTypes() const { return *m_contentTypes; }

private:
    ParsedTemplate(std::string bytes, const std::string& name, const Limits& limits);
    void load();
    PartBuffer inflate(const std::string& entryName);
    // Counts the markup against the bound on trees before any tree of it is built.
    void account(const std::string& entryName, std::string_view xml);
    std::unique_ptr<XmlPart> parse(const std::string& entryName);
    // Reads a part where Word shows text; returns the Word name of its root element (empty
    // when the root is not Word's).
    std::string addTextPart(const std::string& entryName);

    std::string m_name;
    Limits m_limits;
    std::filesystem::path m_sourcePath;
    std::string m_bytes;
    std::unique_ptr<ZipReader> m_zip;
    std::uint64_t m_inflated = 0;
    std::uint64_t m_parsed = 0; // bytes of XML read
    std::uint64_t m_tree = 0;   // the estimated size of their trees
    std::unique_ptr<XmlPart> m_contentTypesPart;
    std::unique_ptr<ContentTypes> m_contentTypes;
    std::string m_mainPart;
    bool m_template = false;
    std::vector<TextPart> m_textParts;
};

} // namespace vormid::engine

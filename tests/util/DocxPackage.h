#pragma once

// Reads a .docx package for the tests' checks, with libzip and pugixml directly rather than
// through the engine: entries inflated or raw, and the text of a part as a reader shows it.

#include <QString>

#include <string>
#include <vector>

namespace vormid::test {

class DocxPackage
{
public:
    // Reads the file; valid() tells whether it is a readable zip.
    explicit DocxPackage(const QString& path);
    static DocxPackage fromBytes(const std::string& bytes);

    bool valid() const { return m_valid; }
    std::vector<std::string> names() const;
    bool has(const std::string& name) const;
    // Inflated bytes of an entry (empty when missing).
    std::string entry(const std::string& name) const;
    // The entry's compressed bytes as stored.
    std::string raw(const std::string& name) const;
    // The text of an XML part: w:t text, w:tab as a tab, w:br and w:cr as a line break,
    // a line break after each paragraph. Empty when the part is missing or not XML.
    QString text(const std::string& name) const;
    // How many nodes an XPath expression selects in a part (-1 when the part is not XML).
    int count(const std::string& name, const char* xpath) const;
    // An XML part as the engine's parser reads it, written again: two parts that mean the same
    // (whatever quotes, empty-element forms, character references, line ends or white space
    // around the root they were written with) read the same. The entry as it is when it is
    // not XML.
    std::string canonical(const std::string& name) const;
    // Empty when both packages hold the same entries, in order, meaning the same; else what
    // differs first.
    static QString differences(const DocxPackage& a, const DocxPackage& b);

    // Writes a zip archive with the given entries (name, data), deflated or stored, their
    // names marked as UTF-8 or left unmarked (a DOS code page, as old zip tools write them).
    static std::string zip(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate = true,
                           bool utf8Names = true);

private:
    DocxPackage() = default;
    void load(const std::string& bytes);

    struct Entry
    {
        std::string name;
        std::string data;
        std::string raw;
    };
    std::vector<Entry> m_entries;
    bool m_valid = false;
};

// The text of a .docx as a reader shows it, a line per paragraph: the body (tables
// included) followed by the headers; or one of the two.
QString docxText(const QString& path);
QString docxBodyText(const QString& path);
QString docxHeaderText(const QString& path);
// How many text runs inside the body's tables hold an anchor's start.
int docxTableAnchors(const QString& path);

} // namespace vormid::test

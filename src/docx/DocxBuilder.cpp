/*
 * Assembles WordprocessingML by appending strings and packs the result as a zip package. The
 * chained calls add to the body, header, footer and note lists in call order, while the template,
 * compression and extra-part settings are kept until build() reads them, so their place in the
 * chain does not matter. Plain text goes through run(), which escapes it; raw XML is put in
 * unparsed and must be well formed. build() leaves the builder unchanged, so it can be called
 * again after more content is added.
 */
#include "docx/DocxBuilder.h"

#include "docx/WordNames.h"
#include "package/AtomicFile.h"
#include "package/PackageWriter.h"
#include "package/Relationships.h"

#include <algorithm>

namespace vormid::engine {

const std::string& DocxBuilder::namespaces()
{
    // Built once, on the first call, so the returned reference stays valid. mc:Ignorable may only
    // name a prefix that is declared, so w14 has to stay in the list above it.
    static const std::string declarations =
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:r=\"" + std::string(package::kRelationships) + "\""
        " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
        " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
        " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
        " xmlns:v=\"urn:schemas-microsoft-com:vml\""
        " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
        " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
        " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
        " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
        " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
        " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
        " mc:Ignorable=\"w14\"";
    return declarations;
}

std::string DocxBuilder::escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the '&' of an inserted entity is not escaped again: a<b&c
    // becomes a&lt;b&amp;c. Other bytes pass through, which keeps UTF-8 sequences whole.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string DocxBuilder::run(std::string_view text, std::string_view runProperties)
{
    std::string xml = "<w:r>";
    // The properties are raw XML and are not escaped. The schema wants w:rPr ahead of the run's
    // content.
    if (!runProperties.empty())
        xml += "<w:rPr>" + std::string(runProperties) + "</w:rPr>";
    std::string pending;
    // Closes the text gathered so far into one w:t. Without xml:space="preserve" Word would drop
    // spaces at its ends. Nothing pending writes nothing, so "a\tb" gives a w:t, a w:tab and a
    // w:t, and "\t" gives the w:tab alone.
    const auto flush = [&] {
        if (!pending.empty())
            xml += "<w:t xml:space=\"preserve\">" + escape(pending) + "</w:t>";
        pending.clear();
    };
    for (const char c : text) {
        if (c == '\t') {
            flush();
            xml += "<w:tab/>";
        } else if (c == '\n') {
            flush();
            xml += "<w:br/>";
        } else {
            pending += c;
        }
    }
    // Writes what follows the last tab or break; empty text leaves a run with no content.
    flush();
    return xml + "</w:r>";
}

std::string DocxBuilder::paragraphXml(std::string_view text)
{
    return "<w:p>" + run(text) + "</w:p>";
}

DocxBuilder& DocxBuilder::paragraph(std::string_view text)
{
    m_body += paragraphXml(text);
    return *this;
}

DocxBuilder& DocxBuilder::heading(std::string_view text)
{
    // w:sz counts half-points, so 32 is 16 pt; w:after counts twentieths of a point, so 240 is 12
    // pt.
    m_body += "<w:p><w:pPr><w:spacing w:after=\"240\"/><w:jc w:val=\"center\"/></w:pPr>"
              + run(text, "<w:b/><w:sz w:val=\"32\"/>") + "</w:p>";
    return *this;
}

DocxBuilder& DocxBuilder::splitParagraph(const std::vector<std::string>& pieces)
{
    m_body += "<w:p>";
    // Italic comes first, then bold, in turn: three pieces give italic, bold, italic. An empty
    // piece still gets its own run and flips the format.
    bool bold = false;
    for (const std::string& piece : pieces) {
        m_body += run(piece, bold ? "<w:b/>" : "<w:i/>");
        bold = !bold;
    }
    m_body += "</w:p>";
    return *this;
}

DocxBuilder& DocxBuilder::splitParagraph(std::initializer_list<std::string_view> pieces)
{
    std::vector<std::string> copy;
    for (const std::string_view piece : pieces)
        copy.emplace_back(piece);
    // copy is a vector, so this picks the other overload and does not recurse.
    return splitParagraph(copy);
}

DocxBuilder& DocxBuilder::tableCell(std::string_view text)
{
    // A width of 5000 in pct units, fiftieths of a percent, is 100%. A cell must end with a
    // paragraph, which paragraphXml supplies. The empty w:p after the table keeps Word from
    // joining it to a table added next.
    m_body += "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/>"
              "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
              "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
              "<w:tblGrid><w:gridCol w:w=\"9000\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"9000\" w:type=\"dxa\"/></w:tcPr>"
              + paragraphXml(text) + "</w:tc></w:tr></w:tbl><w:p/>";
    return *this;
}

DocxBuilder& DocxBuilder::bodyXml(std::string_view xml)
{
    m_body += xml;
    return *this;
}

DocxBuilder& DocxBuilder::header(std::string_view text)
{
    return headerXml(paragraphXml(text));
}

DocxBuilder& DocxBuilder::headerXml(std::string_view xml)
{
    m_header += xml;
    // Set even when xml is empty, so the header part and its reference are still written. Repeated
    // calls extend the same header.
    m_hasHeader = true;
    return *this;
}

DocxBuilder& DocxBuilder::footer(std::string_view text)
{
    return footerXml(paragraphXml(text));
}

DocxBuilder& DocxBuilder::footerXml(std::string_view xml)
{
    m_footer += xml;
    m_hasFooter = true;
    return *this;
}

DocxBuilder& DocxBuilder::footnote(std::string_view text)
{
    // The note is stored before its reference is written, so size() is its 1-based id: the first
    // footnote gets 1. notesXml numbers the notes by the same rule, and the two must stay in step.
    m_footnotes.emplace_back(text);
    m_body += "<w:p><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\""
              + std::to_string(m_footnotes.size()) + "\"/></w:r></w:p>";
    return *this;
}

DocxBuilder& DocxBuilder::endnote(std::string_view text)
{
    // Endnotes are numbered apart from footnotes, so both kinds can have an id 1.
    m_endnotes.emplace_back(text);
    m_body += "<w:p><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:endnoteReference w:id=\""
              + std::to_string(m_endnotes.size()) + "\"/></w:r></w:p>";
    return *this;
}

DocxBuilder& DocxBuilder::asTemplate(bool isTemplate)
{
    m_template = isTemplate;
    return *this;
}

DocxBuilder& DocxBuilder::storeUncompressed(bool stored)
{
    m_stored = stored;
    return *this;
}

DocxBuilder& DocxBuilder::part(std::string name, std::string data, std::string contentType)
{
    // The search is over before name is moved from. A part replaced here keeps its earlier place
    // in the order of writing.
    const auto same = std::find_if(m_parts.begin(), m_parts.end(), [&](const ExtraPart& p) { return p.name == name; });
    if (same != m_parts.end())
        *same = {std::move(name), std::move(data), std::move(contentType)};
    else
        m_parts.push_back({std::move(name), std::move(data), std::move(contentType)});
    return *this;
}

std::string DocxBuilder::partXml(const char* root, const std::string& content) const
{
    // root goes into the closing tag as well, so it must be a bare element name without
    // attributes.
    return std::string(package::kXmlDeclaration) + "<" + root + " " + namespaces() + ">" + content + "</" + root + ">";
}

std::string DocxBuilder::notesXml(const char* kind, const std::vector<std::string>& notes) const
{
    // Word expects the separator notes before the real ones.
    const std::string element = std::string("w:") + kind;
    // The separators take ids -1 and 0, which is why the real notes start at 1. For kind
    // "footnote" the element is w:footnote, the root w:footnotes and the mark w:footnoteRef.
    std::string content = "<" + element + " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></"
                          + element + "><" + element
                          + " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></"
                          + element + ">";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The space put before the text keeps it apart from the note's number.
        content += "<" + element + " w:id=\"" + std::to_string(i + 1) + "\"><w:p><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:"
                   + kind + "Ref/></w:r>" + run(" " + notes[i]) + "</w:p></" + element + ">";
    }
    return partXml((element + "s").c_str(), content);
}

std::string DocxBuilder::documentXml() const
{
    // w:sectPr must be the last child of w:body, and the header and footer references must stand
    // first within it. Their r:id values have to equal the relationship ids that build()
    // registers.
    std::string section = "<w:sectPr>";
    if (m_hasHeader)
        section += "<w:headerReference w:type=\"default\" r:id=\"rIdHeader1\"/>";
    if (m_hasFooter)
        section += "<w:footerReference w:type=\"default\" r:id=\"rIdFooter1\"/>";
    // Sizes are in twentieths of a point: 11906 by 16838 is A4, and the left margin of 1701 is
    // about 30 mm.
    section += "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"850\" w:bottom=\"1134\" w:left=\"1701\""
               " w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
    return partXml("w:document", "<w:body>" + m_body + section + "</w:body>");
}

std::string DocxBuilder::build() const
{
    package::PackageWriter writer;
    writer.defaultType("png", "image/png");
    const std::string wordml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    const std::string main = "word/document.xml";
    // The empty source stands for the package itself, so this target is relative to its root. The
    // later ones belong to the main part and are relative to word/, hence "header1.xml" without a
    // folder.
    writer.relate("", "rId1", "officeDocument", main);
    writer.part(main, documentXml(), std::string(m_template ? kTemplateType : kDocumentType));
    if (m_hasHeader) {
        writer.relate(main, "rIdHeader1", "header", "header1.xml");
        writer.part("word/header1.xml", partXml("w:hdr", m_header), wordml + "header+xml");
    }
    if (m_hasFooter) {
        writer.relate(main, "rIdFooter1", "footer", "footer1.xml");
        writer.part("word/footer1.xml", partXml("w:ftr", m_footer), wordml + "footer+xml");
    }
    // The part is written only when there are notes, which is also the only case where footnote()
    // has put references into the body.
    if (!m_footnotes.empty()) {
        writer.relate(main, "rIdFootnotes", "footnotes", "footnotes.xml");
        writer.part("word/footnotes.xml", notesXml("footnote", m_footnotes), wordml + "footnotes+xml");
    }
    if (!m_endnotes.empty()) {
        writer.relate(main, "rIdEndnotes", "endnotes", "endnotes.xml");
        writer.part("word/endnotes.xml", notesXml("endnote", m_endnotes), wordml + "endnotes+xml");
    }
    // Extra parts replace a generated part of the same name or come last.
    for (const ExtraPart& extra : m_parts)
        writer.part(extra.name, extra.data, extra.contentType);
    return writer.build(m_stored);
}

void DocxBuilder::save(const std::filesystem::path& path) const
{
    // The package is complete in memory before the file is touched, so a failure in build() leaves
    // path as it was.
    const std::string bytes = build();
    package::AtomicFile::writeFile(path, bytes.data(), bytes.size());
}

} // namespace vormid::engine

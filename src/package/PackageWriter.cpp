/*
 * Builds a zip package in memory from parts and relationships gathered beforehand. The gathering
 * calls store part data or append markup fragments and return the writer, so they can be chained;
 * build() wraps the fragments in their root elements and writes the archive. Names, types and
 * targets go into the markup as given, so they must already be fit for an XML attribute. build()
 * changes no member and can be called again after more is added.
 */
#include "package/PackageWriter.h"

#include "package/Relationships.h"
#include "package/StringSink.h"
#include "package/ZipWriter.h"

#include <algorithm>

namespace vormid::package {

namespace {

constexpr std::string_view kContentTypesName = "[Content_Types].xml";

} // namespace

PackageWriter::PackageWriter()
{
    defaultType("rels", "application/vnd.openxmlformats-package.relationships+xml");
    defaultType("xml", "application/xml");
    // The empty name stands for the package itself, whose relationships build() writes ahead of
    // the parts.
    m_sources.push_back({});
}

PackageWriter& PackageWriter::defaultType(std::string extension, std::string contentType)
{
    m_defaults += "<Default Extension=\"" + extension + "\" ContentType=\"" + contentType + "\"/>";
    return *this;
}

// A name given again keeps its place in the order and takes the new data. An empty contentType
// adds no Override, which leaves the part to the Default of its extension.
PackageWriter& PackageWriter::part(std::string name, std::string data, std::string contentType)
{
    if (!contentType.empty())
        m_overrides += "<Override PartName=\"/" + name + "\" ContentType=\"" + contentType + "\"/>";
    const auto same = std::find_if(m_parts.begin(), m_parts.end(), [&](const Part& p) { return p.name == name; });
    if (same != m_parts.end())
        same->data = std::move(data);
    else
        m_parts.push_back({std::move(name), std::move(data)});
    return *this;
}

PackageWriter& PackageWriter::relate(std::string_view source, std::string id, std::string_view type, std::string target)
{
    auto found = std::find_if(m_sources.begin(), m_sources.end(), [&](const Source& s) { return s.part == source; });
    // insert() may move the sources, so found is taken anew from its result.
    if (found == m_sources.end())
        found = m_sources.insert(m_sources.end(), {std::string(source), {}});
    // type is only the last segment, joined to kRelationships with a slash.
    found->relationships += "<Relationship Id=\"" + id + "\" Type=\"" + std::string(kRelationships) + "/" + std::string(type)
                            + "\" Target=\"" + target + "\"/>";
    return *this;
}

std::string PackageWriter::build(bool stored) const
{
    const auto given = [&](std::string_view name) -> const Part* {
        const auto found = std::find_if(m_parts.begin(), m_parts.end(), [&](const Part& p) { return p.name == name; });
        return found == m_parts.end() ? nullptr : &*found;
    };
    StringSink sink;
    ZipWriter zip(sink);
    const auto add = [&](std::string_view name, std::string_view data) {
        if (stored)
            zip.addStored(name, data);
        else
            zip.addDeflated(name, data);
    };
    // A part the writer makes, unless one was given under its name.
    const auto made = [&](const std::string& name, const std::string& data) {
        const Part* instead = given(name);
        add(name, instead ? instead->data : data);
    };
    const auto relationshipsOf = [&](const std::string& part) {
        for (const Source& source : m_sources) {
            // A source with nothing related gets no relationships part.
            if (source.part == part && !source.relationships.empty()) {
                made(Relationships::relationshipsPartOf(part),
                     std::string(kXmlDeclaration) + "<Relationships xmlns=\"" + std::string(kPackageRelationships) + "\">"
                         + source.relationships + "</Relationships>");
            }
        }
    };

    made(std::string(kContentTypesName),
         std::string(kXmlDeclaration) + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             + m_defaults + m_overrides + "</Types>");
    relationshipsOf("");
    for (const Part& part : m_parts) {
        // Such a part is left to made(), which puts its data in place of the generated markup;
        // adding it here too would repeat the entry. A relationships part whose source has nothing
        // recorded by relate() is written here like any other.
        bool makesIt = part.name == kContentTypesName;
        for (const Source& source : m_sources)
            makesIt = makesIt || (!source.relationships.empty() && part.name == Relationships::relationshipsPartOf(source.part));
        if (makesIt)
            continue; // written in its place
        add(part.name, part.data);
        relationshipsOf(part.name);
    }
    zip.finish();
    return sink.take();
}

} // namespace vormid::package

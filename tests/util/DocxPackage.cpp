/*
 * Reads a zip package wholly into memory and answers questions about its parts. load() copies each
 * entry twice, inflated and as stored, and closes the archive, so later calls need neither the
 * file nor libzip. The XML queries parse their part afresh on each call. zip() goes the other way
 * and builds an archive in memory, while the free functions at the end open the file anew on each
 * call.
 */
#include "util/DocxPackage.h"

#include "util/CanonicalXml.h"

#include <QFile>

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>

namespace vormid::test {

// A file that does not open leaves the package invalid and without entries.
DocxPackage::DocxPackage(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        load(file.readAll().toStdString());
}

DocxPackage DocxPackage::fromBytes(const std::string& bytes)
{
    DocxPackage package;
    package.load(bytes);
    return package;
}

void DocxPackage::load(const std::string& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The zero means libzip neither copies nor frees the bytes, so they must stay alive until the
    // archive is discarded.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // The archive takes over the source only when opening succeeds; after a failure it is
        // still ours to free.
        if (source)
            zip_source_free(source);
        return;
    }
    m_valid = true;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        Entry entry;
        entry.name = stat.name;
        // Two passes per entry: no flags gives the inflated bytes, ZIP_FL_COMPRESSED the stored
        // ones, each with its own size.
        for (const zip_flags_t flags : {zip_flags_t{0}, zip_flags_t{ZIP_FL_COMPRESSED}}) {
            std::string& target = flags ? entry.raw : entry.data;
            target.resize(flags ? stat.comp_size : stat.size);
            zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), flags);
            // A short read marks the whole package invalid, but the entry is kept and the loop
            // goes on.
            if (!file || zip_fread(file, target.data(), target.size()) != static_cast<zip_int64_t>(target.size()))
                m_valid = false;
            if (file)
                zip_fclose(file);
        }
        m_entries.push_back(std::move(entry));
    }
    zip_discard(archive);
}

std::vector<std::string> DocxPackage::names() const
{
    std::vector<std::string> names;
    for (const Entry& e : m_entries)
        names.push_back(e.name);
    return names;
}

bool DocxPackage::has(const std::string& name) const
{
    for (const Entry& e : m_entries) {
        if (e.name == name)
            return true;
    }
    return false;
}

// The first entry of that name wins, as in raw(). An empty result may also mean an empty entry;
// has() tells the two apart.
std::string DocxPackage::entry(const std::string& name) const
{
    for (const Entry& e : m_entries) {
        if (e.name == name)
            return e.data;
    }
    return {};
}

std::string DocxPackage::raw(const std::string& name) const
{
    for (const Entry& e : m_entries) {
        if (e.name == name)
            return e.raw;
    }
    return {};
}

namespace {

// Walks the tree in document order and takes text from w:t only, so blanks between elements stay
// out. A paragraph with "a", a tab and "b" gives "a\tb\n". Prefixes are compared literally.
void collectText(pugi::xml_node node, std::string& out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        if (std::strcmp(name, "w:t") == 0)
            out += child.text().get();
        else if (std::strcmp(name, "w:tab") == 0)
            out += '\t';
        else if (std::strcmp(name, "w:br") == 0 || std::strcmp(name, "w:cr") == 0)
            out += '\n';
        else
            collectText(child, out);
        if (std::strcmp(name, "w:p") == 0)
            out += '\n';
    }
}

} // namespace

QString DocxPackage::text(const std::string& name) const
{
    pugi::xml_document document;
    const std::string xml = entry(name);
    // Without parse_ws_pcdata a w:t holding just a space would lose it. A missing part arrives as
    // an empty string, which fails to parse.
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return {};
    std::string out;
    collectText(document, out);
    return QString::fromStdString(out);
}

int DocxPackage::count(const std::string& name, const char* xpath) const
{
    pugi::xml_document document;
    const std::string xml = entry(name);
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return -1;
    return static_cast<int>(document.select_nodes(xpath).size());
}

std::string DocxPackage::canonical(const std::string& name) const
{
    return test::canonicalXml(entry(name));
}

// Names are compared in archive order, so the same entries in another order already differ. Parts
// that are not XML are compared byte for byte.
QString DocxPackage::differences(const DocxPackage& a, const DocxPackage& b)
{
    if (!a.valid() || !b.valid())
        return QStringLiteral("a package does not read");
    if (a.names() != b.names())
        return QStringLiteral("the entries differ");
    for (const std::string& name : a.names()) {
        const std::string first = a.canonical(name);
        const std::string second = b.canonical(name);
        if (first != second) {
            return QStringLiteral("%1 differs:\n%2\n%3")
                .arg(QString::fromStdString(name), QString::fromStdString(first), QString::fromStdString(second));
        }
    }
    return {};
}

std::string DocxPackage::zip(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate, bool utf8Names)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    // Closing the archive drops its reference to the buffer; this extra one keeps the written
    // bytes readable afterwards.
    zip_source_keep(buffer);
    for (const auto& [name, data] : entries) {
        // The data is not copied and is read only in zip_close, so the loop binds to the caller's
        // entries by reference.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, utf8Names ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    std::string bytes;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(stat.size);
        zip_source_read(buffer, bytes.data(), stat.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

QString docxText(const QString& path)
{
    return docxBodyText(path) + docxHeaderText(path);
}

QString docxBodyText(const QString& path)
{
    return DocxPackage(path).text("word/document.xml");
}

QString docxHeaderText(const QString& path)
{
    const DocxPackage package(path);
    QString text;
    for (const std::string& name : package.names()) {
        // Takes word/header1.xml but not word/_rels/header1.xml.rels; the headers follow in
        // archive order.
        if (name.starts_with("word/header") && name.ends_with(".xml"))
            text += package.text(name);
    }
    return text;
}

int docxTableAnchors(const QString& path)
{
    // Counts w:t elements, not anchors: two starts in one element count once, and a "<q" split
    // over two elements is not found.
    return DocxPackage(path).count("word/document.xml", "//w:tbl//w:t[contains(., '<q')]");
}

} // namespace vormid::test

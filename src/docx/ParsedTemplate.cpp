#include "docx/ParsedTemplate.h"

#include "base/Reason.h"
#include "docx/ContentTypes.h"
#include "docx/DocumentFormat.h"
#include "docx/DocxDocument.h"
#include "docx/Relationships.h"
#include "docx/TextIndex.h"
#include "docx/TextReplacer.h"
#include "docx/WordApplication.h"
#include "docx/WordNames.h"
#include "docx/XmlPart.h"
#include "docx/ZipReader.h"

#include <cerrno>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::engine {

namespace {

std::string megabytes(std::uint64_t bytes)
{
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " МБ" : std::to_string(bytes) + " байт";
}

std::string readFile(const std::filesystem::path& path, std::uint64_t maxSize)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw EngineError("файл не найден");
        if (error == EACCES || error == EPERM)
            throw EngineError("нет прав на чтение файла");
        throw EngineError("файл не читается: " + base::systemReason(error));
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        throw EngineError("файл не читается: " + base::systemReason(errno));
    if (S_ISDIR(info.st_mode))
        throw EngineError("это папка, а не файл");
    // A pipe or a device could block for ever or never end.
    if (!S_ISREG(info.st_mode))
        throw EngineError("это не обычный файл");
    if (static_cast<std::uint64_t>(info.st_size) > maxSize)
        throw EngineError("файл слишком большой (больше " + megabytes(maxSize) + ")");
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            throw EngineError("файл не читается: " + base::systemReason(errno));
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

std::shared_ptr<const ParsedTemplate> ParsedTemplate::open(const std::filesystem::path& path, const Limits& limits)
{
    std::string bytes;
    try {
        bytes = readFile(path, limits.fileSize);
    } catch (const EngineError& e) {
        throw EngineError("Не удалось открыть документ «" + path.string() + "»: " + e.what());
    }
    std::shared_ptr<ParsedTemplate> parsed(new ParsedTemplate(std::move(bytes), path.string(), limits));
    parsed->m_sourcePath = path;
    try {
        parsed->load();
    } catch (const EngineError& e) {
        throw EngineError("Не удалось открыть документ «" + path.string() + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        throw EngineError("Не удалось открыть документ «" + path.string() + "»: недостаточно памяти");
    }
    return parsed;
}

std::shared_ptr<const ParsedTemplate> ParsedTemplate::fromBytes(std::string bytes, const std::string& name, const Limits& limits)
{
    std::shared_ptr<ParsedTemplate> parsed(new ParsedTemplate(std::move(bytes), name, limits));
    try {
        parsed->load();
    } catch (const EngineError& e) {
        throw EngineError("Не удалось открыть документ «" + name + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        throw EngineError("Не удалось открыть документ «" + name + "»: недостаточно памяти");
    }
    return parsed;
}

ParsedTemplate::ParsedTemplate(std::string bytes, const std::string& name, const Limits& limits)
    : m_name(name)
    , m_limits(limits)
    , m_bytes(std::move(bytes))
{
}

ParsedTemplate::~ParsedTemplate() = default;

PartBuffer ParsedTemplate::inflate(const std::string& entryName)
{
    const ZipEntry* entry = m_zip->find(entryName);
    if (!entry)
        return {};
    const std::uint64_t left = m_limits.inflatedTotal - m_inflated;
    bool exceeded = false;
    PartBuffer data = m_zip->inflate(*entry, std::min(m_limits.partSize, left), exceeded);
    if (exceeded && left < m_limits.partSize) {
        throw EngineError("части документа после распаковки занимают больше " + megabytes(m_limits.inflatedTotal)
                          + ": файл похож на zip-бомбу");
    }
    if (exceeded) {
        throw EngineError("часть «" + entry->name + "» после распаковки занимает больше " + megabytes(m_limits.partSize)
                          + ": файл похож на zip-бомбу");
    }
    m_inflated += data.size();
    return data;
}

void ParsedTemplate::account(const std::string& entryName, std::string_view xml)
{
    // Refused before any tree is built: markup of little but tags would take many times its
    // size in memory.
    m_parsed += xml.size();
    m_tree += XmlPart::estimatedTreeSize(xml);
    const std::uint64_t allowed = m_limits.treeBase + m_limits.treeRatio * m_parsed;
    if (m_tree > allowed) {
        throw EngineError("в части «" + entryName + "» слишком много элементов XML для её размера (в памяти она заняла бы больше "
                          + megabytes(allowed) + "); это не похоже на документ Word");
    }
}

std::unique_ptr<XmlPart> ParsedTemplate::parse(const std::string& entryName)
{
    const PartBuffer data = inflate(entryName);
    account(entryName, data);
    return std::make_unique<XmlPart>(entryName, std::string(data.view()));
}

std::string ParsedTemplate::addTextPart(const std::string& entryName)
{
    TextPart part{entryName, inflate(entryName), nullptr};
    account(entryName, part.xml);
    part.index = TextIndex::build(part.xml, entryName, m_limits);
    const auto wordName = [](const char* local) { return std::string(local ? local : ""); };
    std::string root;
    if (part.index) {
        root = wordName(part.index->names().wordLocal(part.index->rootName().c_str()));
    } else {
        // Markup the index does not read (another encoding, unusual or malformed XML): the
        // full parser says what is wrong with it, or reads it when it is filled.
        XmlPart parsed(entryName, std::string(part.xml.view()));
        const TextReplacer checked(parsed, m_limits);
        root = wordName(WordNames(parsed.root()).wordLocal(parsed.root().name()));
    }
    m_textParts.push_back(std::move(part));
    return root;
}

void ParsedTemplate::load()
{
    if (m_bytes.empty())
        throw EngineError("файл пуст");
    if (const ForeignFormat foreign = foreignFormatOf(m_bytes); foreign != ForeignFormat::None)
        throw EngineError(foreignFormatReason(foreign));
    if (m_bytes.size() > m_limits.fileSize)
        throw EngineError("файл слишком большой (больше " + megabytes(m_limits.fileSize) + ")");
    try {
        m_zip = std::make_unique<ZipReader>(m_bytes, m_limits.entries);
    } catch (const EngineError& e) {
        throw EngineError(std::string("файл не является документом Word (.docx): ") + e.what());
    }

    if (!m_zip->find("[Content_Types].xml"))
        throw EngineError(base::withDetail("это не документ Word (.docx), а zip-архив другого рода",
                                           "в архиве нет части [Content_Types].xml"));
    m_contentTypesPart = parse("[Content_Types].xml");
    m_contentTypes = std::make_unique<ContentTypes>(*m_contentTypesPart);

    // Macros: the program never passes on a document that carries code.
    const auto macroMessage = "документ содержит макросы; документы с макросами (.docm, .dotm) программа не открывает";
    for (const std::string& type : m_contentTypes->declared()) {
        if (type.find("macroenabled") != std::string::npos || type.find("vbaproject") != std::string::npos)
            throw EngineError(macroMessage);
    }
    for (const ZipEntry& entry : m_zip->entries()) {
        if (ZipReader::foldName(entry.name).ends_with("vbaproject.bin"))
            throw EngineError(macroMessage);
    }

    if (!m_zip->find("_rels/.rels"))
        throw EngineError("это не документ Word: в пакете нет основного документа (нет _rels/.rels)");
    const std::unique_ptr<XmlPart> packageRelationships = parse("_rels/.rels");
    const Relationships packageLinks(packageRelationships->root());
    for (const Relationship& relationship : packageLinks.all()) {
        if (!relationship.external && Relationships::hasType(relationship, "officeDocument")) {
            m_mainPart = Relationships::resolve("", relationship.target);
            break;
        }
    }
    if (m_mainPart.empty())
        throw EngineError("это не документ Word: в пакете нет основного документа");
    const ZipEntry* mainEntry = m_zip->find(m_mainPart);
    if (!mainEntry)
        throw EngineError("в пакете нет основного документа «" + m_mainPart + "»");
    m_mainPart = mainEntry->name;

    const std::string mainType = m_contentTypes->typeOf(m_mainPart);
    if (mainType == kTemplateType)
        m_template = true;
    else if (mainType != kDocumentType)
        throw EngineError("это не документ Word (основная часть имеет тип «" + mainType + "»)");

    if (addTextPart(m_mainPart) != "document")
        throw EngineError("основная часть «" + m_mainPart + "» не является документом Word");

    // Headers, footers, footnotes and endnotes: every other part where Word shows text.
    const std::string relationshipsName = Relationships::relationshipsPartOf(m_mainPart);
    if (m_zip->find(relationshipsName)) {
        const std::unique_ptr<XmlPart> mainRelationships = parse(relationshipsName);
        std::set<std::string> seen{ZipReader::foldName(m_mainPart)};
        const Relationships mainLinks(mainRelationships->root());
        for (const Relationship& relationship : mainLinks.all()) {
            if (relationship.external)
                continue;
            if (Relationships::hasType(relationship, "vbaProject"))
                throw EngineError(macroMessage);
            if (!Relationships::hasType(relationship, "header") && !Relationships::hasType(relationship, "footer")
                && !Relationships::hasType(relationship, "footnotes") && !Relationships::hasType(relationship, "endnotes"))
                continue;
            const ZipEntry* entry = m_zip->find(Relationships::resolve(m_mainPart, relationship.target));
            // A part the document names but lacks is the document's own defect; Word
            // repairs it, and the rest of the document can still be filled.
            if (!entry || !seen.insert(ZipReader::foldName(entry->name)).second)
                continue;
            addTextPart(entry->name);
        }
    }
}

void ParsedTemplate::fill(const std::vector<std::string>& values, const std::filesystem::path& output) const
{
    AtomicFile file(output);
    fillInto(values, file);
    file.commit();
}

void ParsedTemplate::fillInto(const std::vector<std::string>& values, AtomicFile& file) const
{
    DocxDocument document(shared_from_this());
    for (std::size_t k = 1; k <= values.size(); ++k)
        document.replaceAll(anchorText(static_cast<unsigned>(k)), values[k - 1]);
    document.saveInto(file);
}

std::map<unsigned, std::size_t> ParsedTemplate::anchors() const
{
    return DocxDocument(shared_from_this()).anchors();
}

} // namespace vormid::engine

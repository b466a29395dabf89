#include "docx/DocxDocument.h"

#include "docx/AtomicFile.h"
#include "docx/CaseFolding.h"
#include "docx/ContentTypes.h"
#include "docx/Deflater.h"
#include "docx/ParagraphText.h"
#include "docx/Relationships.h"
#include "docx/Replacement.h"
#include "docx/TextReplacer.h"
#include "docx/Utf8.h"
#include "docx/EngineError.h"
#include "docx/WordNames.h"
#include "docx/XmlPart.h"
#include "docx/ZipReader.h"
#include "docx/ZipWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::engine {

namespace {

const std::string kDocumentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const std::string kTemplateType = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";

std::string lower(std::string text)
{
    return ZipReader::foldName(text);
}

std::string megabytes(std::uint64_t bytes)
{
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " МБ" : std::to_string(bytes) + " байт";
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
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
        throw EngineError(std::string("файл не читается (") + std::strerror(error) + ")");
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        throw EngineError(std::string("файл не читается (") + std::strerror(errno) + ")");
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
            throw EngineError(std::string("файл не читается (") + std::strerror(errno) + ")");
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

TextReplacer::Find foldedFind(std::string_view find)
{
    TextReplacer::Find folded;
    std::size_t pos = 0;
    while (pos < find.size()) {
        const char32_t c = CaseFolding::fold(Utf8::decode(find, pos));
        folded.text.push_back(c);
        Utf8::append(folded.utf8, c);
    }
    folded.mask = ParagraphText::maskOf(folded.text);
    return folded;
}

} // namespace

std::unique_ptr<DocxDocument> DocxDocument::open(const std::filesystem::path& path, const Limits& limits)
{
    std::string bytes;
    try {
        bytes = readFile(path, limits.fileSize);
    } catch (const EngineError& e) {
        throw EngineError("Не удалось открыть документ «" + path.string() + "»: " + e.what());
    }
    std::unique_ptr<DocxDocument> document = fromBytes(std::move(bytes), path.string(), limits);
    document->m_sourcePath = path;
    return document;
}

std::unique_ptr<DocxDocument> DocxDocument::fromBytes(std::string bytes, const std::string& name, const Limits& limits)
{
    std::unique_ptr<DocxDocument> document(new DocxDocument(std::move(bytes), name, limits));
    try {
        document->load();
    } catch (const EngineError& e) {
        throw EngineError("Не удалось открыть документ «" + name + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        throw EngineError("Не удалось открыть документ «" + name + "»: недостаточно памяти");
    }
    return document;
}

DocxDocument::DocxDocument(std::string bytes, const std::string& name, const Limits& limits)
    : m_name(name)
    , m_limits(limits)
    , m_bytes(std::move(bytes))
    , m_findWorkLeft(limits.findWork)
{
}

DocxDocument::~DocxDocument() = default;

std::string DocxDocument::inflate(const std::string& entryName)
{
    const ZipEntry* entry = m_zip->find(entryName);
    if (!entry)
        return {};
    const std::uint64_t left = m_limits.inflatedTotal - m_inflated;
    bool exceeded = false;
    std::string data = m_zip->inflate(*entry, std::min(m_limits.partSize, left), exceeded);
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

std::unique_ptr<XmlPart> DocxDocument::parse(const std::string& entryName)
{
    std::string data = inflate(entryName);
    // Refused before the tree is built: markup of little but tags would take many times its
    // size in memory.
    m_parsed += data.size();
    m_tree += XmlPart::estimatedTreeSize(data);
    const std::uint64_t allowed = m_limits.treeBase + m_limits.treeRatio * m_parsed;
    if (m_tree > allowed) {
        throw EngineError("в части «" + entryName + "» слишком много элементов XML для её размера (в памяти она заняла бы больше "
                          + megabytes(allowed) + "); это не похоже на документ Word");
    }
    return std::make_unique<XmlPart>(entryName, std::move(data));
}

void DocxDocument::load()
{
    if (m_bytes.empty())
        throw EngineError("файл пуст");
    static constexpr std::string_view kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (std::string_view(m_bytes).substr(0, kCompoundFile.size()) == kCompoundFile) {
        throw EngineError("это документ старого формата Word (.doc) или документ, защищённый паролем; "
                          "сохраните его в Word как документ .docx без пароля");
    }
    if (m_bytes.size() > m_limits.fileSize)
        throw EngineError("файл слишком большой (больше " + megabytes(m_limits.fileSize) + ")");
    m_zip = std::make_unique<ZipReader>(m_bytes, m_limits.entries);

    if (!m_zip->find("[Content_Types].xml"))
        throw EngineError("это не документ Word: в архиве нет описания типов частей ([Content_Types].xml)");
    m_contentTypesPart = parse("[Content_Types].xml");
    m_contentTypes = std::make_unique<ContentTypes>(*m_contentTypesPart);

    // Macros: the program never passes on a document that carries code.
    const auto macroMessage = "документ содержит макросы; документы с макросами (.docm, .dotm) программа не открывает";
    for (const std::string& type : m_contentTypes->declared()) {
        if (type.find("macroenabled") != std::string::npos || type.find("vbaproject") != std::string::npos)
            throw EngineError(macroMessage);
    }
    for (const ZipEntry& entry : m_zip->entries()) {
        if (endsWith(ZipReader::foldName(entry.name), "vbaproject.bin"))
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

    m_textParts.push_back(parse(m_mainPart));
    const XmlPart& main = *m_textParts.front();
    const WordNames names(main.root());
    const char* local = names.wordLocal(main.root().name());
    if (!local || std::strcmp(local, "document") != 0)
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
            m_textParts.push_back(parse(entry->name));
        }
    }
    for (const auto& part : m_textParts)
        m_replacers.push_back(std::make_unique<TextReplacer>(*part, m_limits));
}

std::size_t DocxDocument::replaceAll(std::string_view find, std::string_view replacement)
{
    const TextReplacer::Find folded = foldedFind(find);
    if (folded.text.empty())
        return 0;
    const Replacement text(replacement);
    std::size_t count = 0;
    try {
        for (const auto& replacer : m_replacers)
            count += replacer->replaceAll(folded, text, m_findWorkLeft);
    } catch (const EngineError& e) {
        throw EngineError("Не удалось заполнить документ «" + m_name + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        throw EngineError("Не удалось заполнить документ «" + m_name + "»: недостаточно памяти");
    }
    return count;
}

std::map<unsigned, std::size_t> DocxDocument::anchors() const
{
    std::map<unsigned, std::size_t> counts;
    try {
        for (const auto& replacer : m_replacers)
            replacer->countAnchors(counts);
    } catch (const EngineError& e) {
        throw EngineError("Не удалось найти якоря в документе «" + m_name + "»: " + e.what());
    }
    return counts;
}

bool DocxDocument::changed() const
{
    return std::any_of(m_textParts.begin(), m_textParts.end(), [](const auto& part) { return part->changed(); });
}

void DocxDocument::saveTo(ByteSink& sink, Kind kind) const
{
    std::string mainType;
    if ((kind == Kind::Document && m_template) || (kind == Kind::Template && !m_template))
        mainType = kind == Kind::Document ? kDocumentType : kTemplateType;

    ZipWriter zip(sink);
    const auto addDeflated = [&](const ZipEntry& entry, const auto& write) {
        Deflater deflater;
        write(deflater);
        const std::string compressed = deflater.finish();
        ZipEntryHeader header = ZipReader::headerOf(entry);
        header.method = 8;
        header.crc = deflater.crc();
        header.size = deflater.size();
        zip.addEntry(header, compressed);
    };
    for (const ZipEntry& entry : m_zip->entries()) {
        const XmlPart* changedPart = nullptr;
        for (const auto& part : m_textParts) {
            if (part->changed() && part->name() == entry.name)
                changedPart = part.get();
        }
        if (changedPart) {
            addDeflated(entry, [&](ByteSink& out) { changedPart->save(out); });
        } else if (!mainType.empty() && entry.name == m_contentTypesPart->name()) {
            addDeflated(entry, [&](ByteSink& out) { m_contentTypes->saveWithType(m_mainPart, mainType, out); });
        } else {
            m_zip->copyRaw(entry, zip);
        }
    }
    zip.finish();
}

void DocxDocument::saveAs(const std::filesystem::path& path) const
{
    const std::string extension = lower(path.extension().string());
    const Kind kind = extension == ".docx" ? Kind::Document : extension == ".dotx" ? Kind::Template : Kind::Unchanged;
    std::error_code error;
    if (!m_sourcePath.empty() && changed() && std::filesystem::equivalent(path, m_sourcePath, error)) {
        throw EngineError("Не удалось сохранить документ «" + path.string()
                          + "»: это файл, из которого документ открыт; заполненный документ не записывается поверх шаблона");
    }
    AtomicFile file(path);
    try {
        saveTo(file, kind);
        // Never reported as saved unless the engine itself can read it back.
        file.commit([&](const std::filesystem::path& written) {
            try {
                const std::unique_ptr<ZipReader> reread = ZipReader::openFile(written, m_limits.entries);
                if (reread->entries().size() != m_zip->entries().size())
                    throw EngineError("в нём не все части");
            } catch (const EngineError& e) {
                throw EngineError(std::string("записанный файл не читается (") + e.what() + ")");
            }
        });
    } catch (const EngineError& e) {
        if (file.failed())
            throw;
        throw EngineError("Не удалось сохранить документ «" + path.string() + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        throw EngineError("Не удалось сохранить документ «" + path.string() + "»: недостаточно памяти");
    }
}

} // namespace vormid::engine

/*
 * Turns the bytes of a Word package into a checked, indexed template and fills copies of it. Both
 * factories build the object, then run load(), and hand it out as const only when load() has not
 * thrown. Loading goes from cheap checks on the raw bytes through the archive, content types and
 * main part to the headers, footers and notes, gathering text parts in m_parts and anchor forms in
 * m_forms. A fill first tests its values against those forms, then works on a DocxDocument of its
 * own that shares the template.
 */
#include "docx/ParsedTemplate.h"

#include "base/Reason.h"
#include "docx/AnchorText.h"
#include "docx/DocumentFormat.h"
#include "docx/DocxDocument.h"
#include "docx/RowRepetition.h"
#include "docx/TemplateParts.h"
#include "docx/TextIndex.h"
#include "docx/TextReplacer.h"
#include "docx/WordApplication.h"
#include "docx/WordNames.h"
#include "package/AtomicFile.h"
#include "package/ContentTypes.h"
#include "package/PartReader.h"
#include "package/Relationships.h"
#include "package/XmlPart.h"
#include "package/ZipReader.h"

#include <cerrno>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::engine {

using package::PartReader;
using package::Relationships;
using package::ZipEntry;
using package::ZipReader;
using package::sizeText;

namespace {

// Reads a whole regular file of at most maxSize bytes. The reasons thrown here name no file;
// open() adds the path.
std::string readFile(const std::filesystem::path& path, std::uint64_t maxSize)
{
    // O_NONBLOCK keeps the open itself from waiting when the path is a pipe without a writer; the
    // file's kind can be tested only once there is a descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // errno is copied at once, since later library calls may overwrite it.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw EngineError("файл не найден");
        if (error == EACCES || error == EPERM)
            throw EngineError("нет прав на чтение файла");
        throw EngineError("файл не читается: " + base::systemReason(error));
    }
    // Closes the descriptor on every way out, including the throws below.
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
    // A file of exactly maxSize bytes passes. The test comes before the buffer is allocated, so an
    // oversized file costs no memory.
    if (static_cast<std::uint64_t>(info.st_size) > maxSize)
        throw EngineError("файл слишком большой (больше " + sizeText(maxSize) + ")");
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // read() may give fewer bytes than asked for: with 100 bytes expected and 60 received, the
    // next call asks for 40 at offset 60. An interrupted call is repeated with done unchanged.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            throw EngineError("файл не читается: " + base::systemReason(errno));
        }
        // End of file before the expected size: the file shrank after fstat().
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    // Drops the zero bytes left at the end when the file came out shorter. Bytes appended after
    // fstat() are not read.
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
    // The constructor is private, so std::make_shared cannot call it. The shared_ptr must own the
    // object before any fill, because shared_from_this() depends on it.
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
    // m_sourcePath stays empty for a template made from memory; name serves in messages only.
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

// Defined here because the header only declares TemplateParts, and unique_ptr needs the complete
// type to destroy it.
ParsedTemplate::~ParsedTemplate() = default;

TemplateParts::TemplateParts() = default;
TemplateParts::~TemplateParts() = default;

namespace {

// Reads a part where Word shows text into parts, and the forms its anchors name into forms;
// returns the Word name of its root element (empty when the root is not Word's).
std::string addTextPart(PartReader& reader, TemplateParts& parts, const std::string& entryName, const DocxLimits& limits,
                        std::map<unsigned, std::vector<forms::Form>>& forms)
{
    TemplateParts::TextPart part{entryName, reader.inflate(entryName), nullptr};
    reader.account(entryName, part.xml);
    part.index = TextIndex::build(part.xml, entryName, limits);
    // wordLocal() gives null for a name that is not Word's, and a std::string must not be built
    // from null.
    const auto wordName = [](const char* local) { return std::string(local ? local : ""); };
    std::string root;
    if (part.index) {
        const TextIndex& index = *part.index;
        root = wordName(index.names().wordLocal(index.rootName().c_str()));
        // An occurrence points to its group, which holds the digits and the form. Anchors without
        // a form, or whose digits give no number, add nothing to forms.
        for (const TextIndex::Occurrence& occurrence : index.occurrences()) {
            const TextIndex::Group& group = index.groups()[occurrence.group];
            unsigned number = 0;
            if (const forms::Form* form = index.form(group); form && AnchorText::number(index.digits(group), number))
                AnchorText::addForm(forms[number], *form);
        }
    } else {
        // Markup the index does not read (another encoding, unusual or malformed XML): the
        // full parser says what is wrong with it, or reads it when it is filled.
        package::XmlPart parsed(entryName, std::string(part.xml.view()));
        // Works on a parsed copy of the XML that is dropped at the end of this branch; the stored
        // part keeps its text and a null index.
        const TextReplacer checked(parsed, limits);
        root = wordName(WordNames(parsed.root()).wordLocal(parsed.root().name()));
        checked.addAnchorForms(forms);
    }
    parts.textParts.push_back(std::move(part));
    return root;
}

} // namespace

// Runs once, from the factories, and fills the members step by step. A throw leaves the object
// half filled, which is harmless because the factory then drops it.
void ParsedTemplate::load()
{
    if (m_bytes.empty())
        throw EngineError("файл пуст");
    // Tested before the archive is opened, so that a file of another known format gets its own
    // reason instead of a general zip error.
    if (const ForeignFormat foreign = foreignFormatOf(m_bytes); foreign != ForeignFormat::None)
        throw EngineError(foreignFormatReason(foreign));
    // open() has already applied this limit while reading; bytes passed to fromBytes() meet it
    // here for the first time.
    if (m_bytes.size() > m_limits.fileSize)
        throw EngineError("файл слишком большой (больше " + sizeText(m_limits.fileSize) + ")");
    // m_parts is declared after m_bytes, so it is destroyed first, while the bytes the ZipReader
    // was built on still exist.
    m_parts = std::make_unique<TemplateParts>();
    TemplateParts& parts = *m_parts;
    try {
        parts.zip = std::make_unique<ZipReader>(m_bytes, m_limits.entries);
    } catch (const EngineError& e) {
        throw EngineError(std::string("файл не является документом Word (.docx): ") + e.what());
    }
    const ZipReader& zip = *parts.zip;
    PartReader reader(zip, m_limits);

    if (!zip.find("[Content_Types].xml"))
        throw EngineError(base::withDetail("это не документ Word (.docx), а zip-архив другого рода",
                                           "в архиве нет части [Content_Types].xml"));
    parts.contentTypesPart = reader.parse("[Content_Types].xml");
    parts.contentTypes = std::make_unique<package::ContentTypes>(*parts.contentTypesPart);

    // Macros: the program never passes on a document that carries code.
    const auto macroMessage = "документ содержит макросы; документы с макросами (.docm, .dotm) программа не открывает";
    // Macros are looked for in three places: the declared content types, the entry names, and
    // further down the relationships of the main part.
    for (const std::string& type : parts.contentTypes->declared()) {
        if (type.find("macroenabled") != std::string::npos || type.find("vbaproject") != std::string::npos)
            throw EngineError(macroMessage);
    }
    for (const ZipEntry& entry : zip.entries()) {
        if (ZipReader::foldName(entry.name).ends_with("vbaproject.bin"))
            throw EngineError(macroMessage);
    }

    if (!zip.find("_rels/.rels"))
        throw EngineError("это не документ Word: в пакете нет основного документа (нет _rels/.rels)");
    m_mainPart = reader.mainPart();
    if (m_mainPart.empty())
        throw EngineError("это не документ Word: в пакете нет основного документа");
    const ZipEntry* mainEntry = zip.find(m_mainPart);
    if (!mainEntry)
        throw EngineError("в пакете нет основного документа «" + m_mainPart + "»");
    // From here on the name is the one the archive entry carries, so later lookups and the
    // duplicate test use that spelling.
    m_mainPart = mainEntry->name;

    const std::string mainType = parts.contentTypes->typeOf(m_mainPart);
    if (mainType == kTemplateType)
        m_template = true;
    else if (mainType != kDocumentType)
        throw EngineError("это не документ Word (основная часть имеет тип «" + mainType + "»)");

    // The main part is added first and so stands at the front of textParts.
    if (addTextPart(reader, parts, m_mainPart, m_limits, m_forms) != "document")
        throw EngineError("основная часть «" + m_mainPart + "» не является документом Word");

    // Headers, footers, footnotes and endnotes: every other part where Word shows text.
    const std::string relationshipsName = Relationships::relationshipsPartOf(m_mainPart);
    // A document without this part has no headers, footers or notes to read, and loading ends
    // here.
    if (zip.find(relationshipsName)) {
        const std::unique_ptr<package::XmlPart> mainRelationships = reader.parse(relationshipsName);
        // Starts with the main part, so a relationship leading back to it, or two leading to one
        // header, do not add a part twice.
        std::set<std::string> seen{ZipReader::foldName(m_mainPart)};
        const Relationships mainLinks(mainRelationships->root());
        for (const package::Relationship& relationship : mainLinks.all()) {
            if (relationship.external)
                continue;
            if (Relationships::hasType(relationship, "vbaProject"))
                throw EngineError(macroMessage);
            if (!Relationships::hasType(relationship, "header") && !Relationships::hasType(relationship, "footer")
                && !Relationships::hasType(relationship, "footnotes") && !Relationships::hasType(relationship, "endnotes"))
                continue;
            // Targets are relative to the main part: "header1.xml" named from "word/document.xml"
            // is "word/header1.xml".
            const ZipEntry* entry = zip.find(Relationships::resolve(m_mainPart, relationship.target));
            // A part the document names but lacks is the document's own defect; Word
            // repairs it, and the rest of the document can still be filled.
            if (!entry || !seen.insert(ZipReader::foldName(entry->name)).second)
                continue;
            // The root name is ignored here; only the main part must have a particular root.
            addTextPart(reader, parts, entry->name, m_limits, m_forms);
        }
    }
}

void ParsedTemplate::fill(const FieldValues& values, const std::filesystem::path& output) const
{
    package::AtomicFile file(output);
    // If this throws, commit() is not reached.
    fillInto(values, file);
    file.commit();
}

void ParsedTemplate::fillInto(const FieldValues& values, package::AtomicFile& file, bool quick) const
{
    fillInto(values, {}, file, quick);
}

void ParsedTemplate::fillInto(const FieldValues& values, const std::vector<RepeatedRows>& tables,
                              package::AtomicFile& file, bool quick) const
{
    // Tested before the document is made or file is touched. All problems go into one message: a
    // single one follows on the same line, several start a new line each.
    if (const std::vector<FormProblem> problems = formProblems(values); !problems.empty()) {
        std::string message = "Не удалось заполнить документ «" + m_name + "»:";
        for (const FormProblem& problem : problems) {
            message += problems.size() == 1 ? " " : "\n";
            message += problemText(problem);
        }
        throw EngineError(message);
    }
    // Each call makes its own document, which is where the changes go; the template stays as
    // loaded.
    DocxDocument document(shared_from_this());
    // Rows are repeated while their anchors are still unfilled; the plain filling below then works
    // on what that leaves.
    if (!tables.empty())
        document.repeatRows(tables);
    // value is an index from zero while field counts from one: field 2 takes values[1].
    fillAnchors(values.size(), [&](unsigned field, std::size_t value) { document.fillField(field, values[value]); });
    document.saveOnceInto(file, quick);
}

std::vector<FormProblem> ParsedTemplate::formProblems(const FieldValues& values) const
{
    std::vector<FormProblem> problems;
    for (const auto& [field, forms] : m_forms) {
        // Field 0 would make the index below wrap around, and a field beyond the list has no value
        // to test. With three values, fields 1 to 3 are tested.
        if (field == 0 || field > values.size())
            continue;
        const FieldValue& value = values[field - 1];
        for (const forms::Form& form : forms) {
            if (const forms::FormResult& result = value.inForm(form); !result.ok())
                problems.push_back({field, value.readBy(form), form.text(), result.reason});
        }
    }
    return problems;
}

std::map<unsigned, std::size_t> ParsedTemplate::anchors() const
{
    // Counts on a temporary document, so each call does the work anew.
    return DocxDocument(shared_from_this()).anchors();
}

} // namespace vormid::engine

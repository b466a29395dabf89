/*
 * Holds the one active document and passes each request on to it, after checking that there is
 * one. open() replaces the document and forgets the saved path, a successful save sets the path,
 * and setVisible() hands that path to the opener, so it works only after a save. quit() drops
 * both.
 */
#include "docx/WordApplication.h"

#include "docx/DocxDocument.h"
#include "docx/ParsedTemplate.h"

namespace vormid::engine {

namespace {

void requireDocument(const std::unique_ptr<DocxDocument>& document, const char* operation)
{
    // operation becomes the start of the message, so each caller names what failed.
    if (!document)
        throw EngineError(std::string(operation) + ": нет открытого документа");
}

} // namespace

std::string anchorText(unsigned k)
{
    return "<q" + std::to_string(k) + ">";
}

void fillAnchors(std::size_t values, const std::function<void(unsigned field, std::size_t value)>& fill)
{
    // Fields count from 1 and values from 0: three values give fill(1, 0), fill(2, 1), fill(3, 2).
    // The rising order matters, as an anchor brought in by a value is filled only if its field's
    // turn is still to come.
    for (std::size_t k = 1; k <= values; ++k)
        fill(static_cast<unsigned>(k), k - 1);
}

// An empty opener is accepted; only setVisible() needs one.
WordApplication::WordApplication(DocumentOpener opener)
    : m_opener(std::move(opener))
{
}

// Defined here, where DocxDocument is complete, as the unique_ptr must be able to delete it.
WordApplication::~WordApplication() = default;

void WordApplication::open(const std::filesystem::path& path)
{
    // The new document becomes the active one; the previous one is let go.
    m_document = DocxDocument::open(path);
    // Reached only when opening succeeded; if it throws, the previous document and its path both
    // stay.
    m_savedPath.clear();
}

void WordApplication::saveAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing)
{
    requireDocument(m_document, "Не удалось сохранить документ");
    m_document->saveAs(path, beforePlacing);
    // Set after the save returns, so a failed save leaves the path of the last good one.
    m_savedPath = path;
}

void WordApplication::saveOnceAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing)
{
    requireDocument(m_document, "Не удалось сохранить документ");
    m_document->saveOnceAs(path, beforePlacing);
    m_savedPath = path;
}

void WordApplication::repeatRows(const std::vector<RepeatedRows>& tables)
{
    requireDocument(m_document, "Не удалось заполнить таблицу");
    m_document->repeatRows(tables);
}

std::size_t WordApplication::replaceAll(std::string_view find, std::string_view replacement)
{
    requireDocument(m_document, "Не удалось заменить текст");
    return m_document->replaceAll(find, replacement);
}

std::size_t WordApplication::fillField(unsigned k, const FieldValue& value)
{
    requireDocument(m_document, "Не удалось заполнить документ");
    return m_document->fillField(k, value);
}

std::vector<FormProblem> WordApplication::formProblems(const FieldValues& values) const
{
    requireDocument(m_document, "Не удалось заполнить документ");
    return m_document->parsed().formProblems(values);
}

const std::map<unsigned, std::vector<forms::Form>>& WordApplication::anchorForms() const
{
    requireDocument(m_document, "Не удалось заполнить документ");
    return m_document->parsed().anchorForms();
}

void WordApplication::setVisible()
{
    requireDocument(m_document, "Не удалось показать документ");
    if (m_savedPath.empty())
        throw EngineError("Не удалось показать документ: он ещё не сохранён");
    if (!m_opener)
        throw EngineError("Не удалось показать документ «" + m_savedPath.string() + "»: нечем его открыть");
    // The opener gets the file on disk, so changes made since the last save are not shown.
    m_opener(m_savedPath);
}

// Does no harm without a document, and open() may be called again afterwards.
void WordApplication::quit()
{
    m_document.reset();
    m_savedPath.clear();
}

bool WordApplication::hasDocument() const
{
    return m_document != nullptr;
}

std::map<unsigned, std::size_t> WordApplication::anchors() const
{
    requireDocument(m_document, "Не удалось найти якоря");
    return m_document->anchors();
}

} // namespace vormid::engine

/*
 * Decides once, at construction, which file stands for the user's document: the given path itself,
 * or a .docx converted into a temporary folder. Holding that folder is also what marks the source
 * as converted.
 */
#include "templates/TemplateSource.h"

#include "base/QtReason.h"
#include "templates/DocxConversion.h"
#include "templates/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace vormid::templates {

TemplateSource::TemplateSource(const QString& path)
    : m_source(path)
    , m_document(path)
{
    if (foreignFormatOfFile(path) == engine::ForeignFormat::None)
        return;
    // The folder stays in a local until the conversion succeeds, so a throw on the way removes it
    // with whatever was written there.
    auto folder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("vormid-source-XXXXXX")));
    if (!folder->isValid())
        refuse(base::withDetail(
            QStringLiteral("Не удалось создать временную папку для преобразования документа «%1»").arg(path),
            folder->errorString()));
    const QString converted = folder->filePath(QFileInfo(docxBeside(path)).fileName());
    convertToDocx(path, converted);
    m_document = converted;
    m_folder = std::move(folder);
}

// Defaulted here, where QTemporaryDir is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TemplateSource::~TemplateSource() = default;
TemplateSource::TemplateSource(TemplateSource&&) noexcept = default;
TemplateSource& TemplateSource::operator=(TemplateSource&&) noexcept = default;

QString TemplateSource::convertedMessage() const
{
    return QStringLiteral("Документ «%1» не в формате Word (.docx): LibreOffice преобразовал его в .docx. Шаблон "
                          "получит преобразованный документ; исходный файл не изменён.")
        .arg(QFileInfo(m_source).fileName());
}

} // namespace vormid::templates

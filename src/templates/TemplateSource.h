#pragma once

// A template's document as it is taken in (the registration window's "Подгрузить", a new
// document while editing, vormid-cli add-standard): a Word document as it is, a document of
// another word processor (.doc, .odt, .rtf) made into a .docx by LibreOffice first
// (templates/DocxConversion.h). The .docx is what the template gets; the source file is never
// touched.

#include <QString>

#include <memory>

class QTemporaryDir;

namespace vormid::templates {

class TemplateSource
{
public:
    // Takes in the document at path: a document of another format is converted here, which
    // takes LibreOffice seconds. Throws std::runtime_error with the message for the user.
    explicit TemplateSource(const QString& path);
    ~TemplateSource();
    TemplateSource(TemplateSource&&) noexcept;
    TemplateSource& operator=(TemplateSource&&) noexcept;

    // The file the user gave.
    const QString& source() const { return m_source; }
    // The Word document to take in: the source itself, or its conversion in a temporary folder
    // that lives as long as this object.
    const QString& document() const { return m_document; }
    bool converted() const { return m_folder != nullptr; }
    // For a converted source, what the user is told: that it was converted, and that the
    // template gets the conversion.
    QString convertedMessage() const;

private:
    QString m_source;
    QString m_document;
    std::unique_ptr<QTemporaryDir> m_folder;
};

} // namespace vormid::templates

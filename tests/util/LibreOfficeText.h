#pragma once

// Has LibreOffice (headless) convert a document to plain text: a reader of .docx files
// that nobody here wrote. Each conversion uses a private profile in a temporary folder.

#include <QString>

namespace vormid::test {

class LibreOfficeText
{
public:
    // The soffice program, or an empty text when LibreOffice is not installed.
    static QString program();
    // The document's text as LibreOffice reads it; on failure an empty text and error set.
    static QString convert(const QString& docxPath, QString* error);
    // Has LibreOffice convert a document with a filter ("docx", "txt:Text") into outDir;
    // returns the path of the converted file, or an empty text and error set.
    static QString convertTo(const QString& path, const QString& filter, const QString& outDir, QString* error);
};

} // namespace vormid::test

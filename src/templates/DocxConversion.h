#pragma once

// Documents of other word processors (.doc, .odt, .rtf) made into Word documents (.docx) by
// LibreOffice, the way PDF output is made (templates/OfficeConversion.h). The source is never
// touched.

#include "docx/DocumentFormat.h"
#include "templates/OfficeConversion.h"

#include <QString>

namespace vormid::templates {

// The format of the file at path when it is a document LibreOffice has to make a .docx of,
// told by its first bytes (engine::foreignFormatOf), whatever its name ends in; None for any
// other file and for a file that cannot be read.
engine::ForeignFormat foreignFormatOfFile(const QString& path);

// Converts the document at source, of a format foreignFormatOfFile tells, into a .docx at
// target, whole or not at all. Throws std::runtime_error with the message for the user; when
// LibreOffice is not installed, noLibreOfficeForDocxMessage().
void convertToDocx(const QString& source, const QString& target, std::chrono::milliseconds limit = officeTimeLimit);

// The .docx of the same name beside path: "/d/Акт.odt" gives "/d/Акт.docx".
QString docxBeside(const QString& path);

} // namespace vormid::templates

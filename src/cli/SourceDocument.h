#pragma once

// The document a command is given for a new template.

#include "templates/TemplateSource.h"

#include <QString>

class QTextStream;

namespace vormid::cli {

// The file at path as a template takes it in (document(): the file itself, or, for a document
// of another word processor (.doc, .odt, .rtf), its conversion, which lives as long as what is
// returned), the conversion said on out. Refuses (std::runtime_error) a file that is missing,
// no regular file or not readable.
templates::TemplateSource takenSourceDocument(const QString& path, QTextStream& out);

} // namespace vormid::cli

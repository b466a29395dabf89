#pragma once

// What the commands that read a Word document take from convert: the refusal of a document of
// another word processor, with the convert command that makes a .docx of it.

#include <QString>

namespace vormid::cli {

// Refuses (std::runtime_error) a .doc, .odt or .rtf, whatever its name, before the engine reads
// it; does nothing for any other file.
void requireWordDocument(const QString& path);

} // namespace vormid::cli

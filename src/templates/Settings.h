#pragma once

// The one-line settings files of the working directory: the template folder, the document
// folder and the catalogue (templates/CatalogueSetting.h). Each is UTF-8, one line ended by
// CR LF, so a file written here reads the same as one the user copied over from the old
// program.

#include <QString>

namespace vormid::templates {

inline QString templateFolderSettingFile() { return QStringLiteral("way.txt"); }
inline QString documentFolderSettingFile() { return QStringLiteral("way_doc.txt"); }
inline QString catalogueSettingFile() { return QStringLiteral("db.txt"); }

// The first line of the file: everything up to the first CR or LF, or to the end. A missing,
// unreadable or empty file gives the empty text; nothing is reported.
QString readSettingLine(const QString& path);
// The same, for a reader that must say why a setting is missing: a file that is there but
// cannot be read (a folder in its place, no rights) throws std::runtime_error naming the file
// and the reason. A missing file still gives the empty text.
QString readSettingLineReporting(const QString& path);

// Replaces the file with the one line and CR LF, atomically (a temporary file in the same
// folder renamed into place), so the old setting survives any failure. Throws
// std::runtime_error naming the file when it cannot be written, and when the value holds a
// line break (it could not be read back).
void writeSettingLine(const QString& path, const QString& value);

} // namespace vormid::templates

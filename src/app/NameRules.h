#pragma once

// Template and document names become file names: the rules that keep every name a plain
// file name inside its folder, and the messages that refuse the others.

#include <QString>

#include <initializer_list>

namespace vormid::app {

// False for the empty name, "." and "..", a name holding / \ : * ? " < > | or a control
// character, and a name that would not fit in a file name (255 bytes of UTF-8) once
// "Время " and ".docx" are added to it.
bool isValidFileName(const QString& name);

// "Недопустимое название: ..." — shown when isValidFileName refuses a name.
QString invalidNameMessage();

// The name, when isValidFileName accepts it; otherwise throws std::runtime_error whose text
// is invalidNameMessage(). Every path built from a name goes through it, whether the user
// has just typed the name or it comes from the store: a stored name may come from an older
// or a foreign catalogue.
const QString& checkedFileName(const QString& name);

// "Шаблон с таким названием уже существует" — shown when a name is taken.
QString duplicateNameMessage();

// The pieces joined with single "/": a piece that already ends with "/" gets no second
// one, and an empty piece adds no separator of its own.
QString joinPath(std::initializer_list<QString> pieces);

// A folder we write into under a folder the user chose (its "Стандартный пакет", the
// document folder's subfolder of a template) may be a symbolic link; a link that leads
// outside the chosen folder is never written through. Throws std::runtime_error with the
// message for the user when folder, every link in it resolved, is not root or inside it.
// Call it once folder exists; a missing folder is not judged.
void requireFolderInside(const QString& root, const QString& folder);

} // namespace vormid::app

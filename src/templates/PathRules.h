#pragma once

// Where the files of templates and documents lie, and the checks that keep every path built
// from a name inside its chosen folder. Each rule is written here once; whatever builds such a
// path, in the windows or in vormid-cli, goes through these functions.
//
// The template folder holds a client template as "<name>.docx" and the standard set in its
// subfolder "Стандартный пакет". The document folder receives a filled document as
// "<template>/<document>.docx" and the copy of a standard template as
// "Стандартный пакет/Время <name>.docx".

#include <QString>

#include <filesystem>
#include <initializer_list>

namespace vormid::templates {

// The subfolder of both folders that holds the standard set: "Стандартный пакет".
QString standardPackageFolder();

// The file of a template or a document of this name: "<name>.docx".
QString documentFileName(const QString& name);

// The file of a standard template's copy in the document folder: "Время <name>.docx".
QString standardCopyFileName(const QString& name);

// False for the empty name, "." and "..", a name holding / \ : * ? " < > | or a control
// character, and a name whose longest file, standardCopyFileName, would not fit in a file
// name (255 bytes of UTF-8).
bool isValidFileName(const QString& name);

// A name as the user typed it, in a window, on a command line or in a table: without the
// blanks around it, which the eye misses (" Акт " is "Акт").
QString enteredName(const QString& text);

// The name, when isValidFileName accepts it; otherwise throws std::runtime_error whose text is
// invalidNameMessage(). Every path built from a name goes through it, whether the user has
// just typed the name or it comes from the store: a stored name may come from an older or a
// foreign catalogue.
const QString& checkedFileName(const QString& name);

// The pieces joined with single "/": a piece that already ends with "/" gets no second one,
// and an empty piece adds no separator of its own.
QString joinPath(std::initializer_list<QString> pieces);

// "<folder>/Стандартный пакет", of the template folder or of the document folder.
QString standardPackage(const QString& folder);

// The folder of a template's document: the template folder for a client template, its
// "Стандартный пакет" for any other kind.
QString templateDocumentFolder(const QString& templateFolder, const QString& kind);

// The paths below check the names they are built from (checkedFileName).

// A template's document: "<templates>/<name>.docx" for a client template,
// "<templates>/Стандартный пакет/<name>.docx" for any other kind.
QString templateDocumentPath(const QString& templateFolder, const QString& kind, const QString& name);

// The folder of the documents filled from a template: "<documents>/<template>".
QString producedDocumentFolder(const QString& documentFolder, const QString& templateName);
// A document filled from a template: "<documents>/<template>/<document>.docx".
QString producedDocumentPath(const QString& documentFolder, const QString& templateName, const QString& documentName);

// The copy of a standard template: "<documents>/Стандартный пакет/Время <name>.docx".
QString standardCopyPath(const QString& documentFolder, const QString& templateName);

// A folder we write into under a folder the user chose (its "Стандартный пакет", the
// document folder's subfolder of a template) may be a symbolic link; a link that leads
// outside the chosen folder is never written through. Throws std::runtime_error with the
// message for the user when folder, every link in it resolved, is not root or inside it.
// Call it once folder exists; a missing folder is not judged.
void requireFolderInside(const QString& root, const QString& folder);

// Whether path, however it is spelt (symbolic links, "..", another hard link of one of its
// files), is a file in folder or one that would be written into folder. A missing folder holds
// nothing. What the user names as a place to write must never be a file of the template
// folder: that is how the catalogue's documents would be lost.
bool liesInFolder(const QString& folder, const QString& path);

// Creates folder with all missing parents; throws std::runtime_error naming it on failure.
void makeFolder(const QString& folder);

// A path of ours as the file system takes it (the document engine, std::filesystem, POSIX
// calls), and back: the encoding Qt gives file names. The one conversion between the two.
std::filesystem::path toFsPath(const QString& path);
QString fromFsPath(const std::filesystem::path& path);

} // namespace vormid::templates

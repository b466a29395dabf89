#pragma once

// Registering a template: its rows and the copy of its document in the template folder, all
// or nothing, a crash included (templates/CatalogueChange.h). The registration window and
// vormid-cli add-standard register templates this way; a change that adds many templates at
// once (the sample workspace, an import) adds each with addTemplate.

#include "templates/CatalogueChange.h"
#include "templates/NewTemplate.h"

#include <QString>

namespace vormid::store {
class TemplateStore;
}

namespace vormid::templates {

// How the template's document is made from its source.
enum class SourceCopy {
    Saved,    // opened and saved again by the document engine, as the word processor would
    Verbatim, // copied byte for byte
};

// Registers added in the catalogue of store and templateFolder: its rows (the template, its
// categories and their fields, in order) and its document, made from added.sourceDocument at
// templateDocumentPath(templateFolder, added.kind, added.name). Refuses, before anything is
// stored, a name that is no valid file name, an empty template folder, a source that the
// document engine cannot open as a Word document, a name the store has
// already (checked inside the write transaction, so two registrations of one name at once
// cannot both pass), a file of somebody else's in the document's place, and a folder that
// leads outside the template folder. The "Стандартный пакет" subfolder of a standard template
// is made when missing (one made by another registration a moment before serves as well), and
// removed again when the registration fails; the template folder itself must exist. Throws
// std::runtime_error whose text is the message for the user. Returns the path of the
// template's document.
QString registerTemplate(store::TemplateStore& store, const QString& templateFolder, const NewTemplate& added,
                         SourceCopy copy);

// One template more in change, with the checks above: its rows, and its document written by
// write at its place. Returns the document's path.
QString addTemplate(CatalogueChange& change, const NewTemplate& added, const DocumentWriter& write);

// Makes target, a new file, from source as copy says.
void writeSource(const QString& source, const QString& target, SourceCopy copy);

} // namespace vormid::templates

#pragma once

// Renaming a template from its catalogue entry: an edit of every template of the name that
// changes the name alone (templates/TemplateEditing.h), its rows in the store and its document
// file together or not at all, a crash included.

#include <QString>

namespace vormid::store {
class TemplateStore;
}

namespace vormid::templates {

// Gives every template stored as oldName the name newName, and renames the document file of
// that template with it (templateDocumentPath). The same name, exactly, changes nothing. A new
// name that is no valid file name or that another template has already, and a document file
// of the new name that is in the way, are refused; so is an old name that no template has
// any more. A template without a document file (or without a template folder) is renamed in
// the store alone. An old name that is no valid file name is refused when there is a template
// folder: its file would lie outside it. The check for a taken name and the update run in one
// store transaction, so two renames onto one name at once cannot both pass.
// Throws std::runtime_error whose text is the message for the user.
void renameTemplate(store::TemplateStore& store, const QString& templateFolder, const QString& oldName,
                    const QString& newName);

} // namespace vormid::templates

#pragma once

// Renaming a template: its rows in the store and its document file go together or not at
// all, and a name that could not be a file name or that another template has is refused.

#include <QString>

#include <stdexcept>

namespace vormid::store {
class TemplateStore;
}

namespace vormid::templates {

// Gives every template stored as oldName the name newName, and renames the document file of
// that template with it (templateDocumentPath). The same name, exactly, changes nothing. A new name that is no
// valid file name or that another template has already, and a document file of the new name
// that is in the way, are refused. When the file cannot be renamed the rows keep the old name;
// when the rows cannot be updated the file gets its old name back. A template without a
// document file (or without a template folder) is renamed in the store alone. An old name that
// is no valid file name is refused when there is a template folder: its file would lie
// outside it.
// Throws std::runtime_error whose text is the message for the user.
void renameTemplate(store::TemplateStore& store, const QString& templateFolder, const QString& oldName,
                    const QString& newName);

} // namespace vormid::templates

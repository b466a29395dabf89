#pragma once

// Editing and deleting a template. A template is found by its key, never by its name: an
// older catalogue may hold several templates of one name, and only the one chosen changes.
// Each operation holds the store's write lock from its checks to its commit, so a name
// checked as free stays free until the template has it, and its rows and its document
// change together or not at all.

#include "templates/NewTemplate.h"
#include "templates/TemplateRegistration.h"

#include <QString>

namespace vormid::store {
class TemplateStore;
}

namespace vormid::templates {

// The template of key as stored: its name, description and kind, its categories and their
// fields in store order, and as its source its document in the template folder
// (templateDocumentPath, which may be missing). The source is empty without a template
// folder or when the stored name could not be a file name. Throws std::runtime_error with
// templateGoneMessage() when no template has key.
NewTemplate storedTemplate(store::TemplateStore& store, const QString& templateFolder, qint64 key);

// Gives the template of key the name, the description and, for a client template, the
// categories and fields of edited; its kind stays. When edited.sourceDocument names another
// file than the template's document, the document is made anew from it (as copy says);
// otherwise the document is kept, and renamed with the template (as renameTemplate does).
// The checks of a registration hold: a name that is no valid file name, a name another
// template has, and a file of somebody else's where the document would go are refused.
// On any failure the rows and the files are as before. Documents produced from the
// template are never touched. While other templates share the old name, the document stays
// theirs under it, and the edited template gets a copy of its own under the new name.
// Throws std::runtime_error whose text is the message for the user.
void updateTemplate(store::TemplateStore& store, const QString& templateFolder, qint64 key,
                    const NewTemplate& edited, SourceCopy copy);

// Removes the template of key with its categories and fields, and moves its document to the
// desktop's trash (a template without a document is removed all the same). The document
// stays while other templates share the template's name. All or nothing: when the document
// cannot go to the trash, the rows stay; when the rows cannot go, the document comes back.
// Documents produced from the template are never touched. Throws std::runtime_error whose
// text is the message for the user.
void deleteTemplate(store::TemplateStore& store, const QString& templateFolder, qint64 key);

} // namespace vormid::templates

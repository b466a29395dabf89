#pragma once

// Editing, renaming and deleting a template, each one change of the catalogue's rows and files
// together (templates/CatalogueChange.h). A template is found by its key, never by its name:
// an older catalogue may hold several templates of one name, and only the one chosen changes.
// Each operation holds the store's write lock from its checks to its commit, so a name
// checked as free stays free until the template has it.

#include "templates/NewTemplate.h"
#include "templates/TemplateRegistration.h"

#include <QList>
#include <QString>

namespace vormid::store {
class TemplateStore;
struct TemplateRecord;
}

namespace vormid::templates {

class CatalogueChange;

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
// desktop's trash (templates/Trash.h; a template without a document is removed all the
// same). The document stays while other templates share the template's name. All or nothing:
// when the document cannot go to the trash, the rows and the document stay; when the rows
// cannot go, the trash gives the document back. Documents produced from the template are
// never touched. Returns where the document is now in the trash, or nothing when it had
// none. Throws std::runtime_error whose text is the message for the user.
QString deleteTemplate(store::TemplateStore& store, const QString& templateFolder, qint64 key);

// The one way a template's document follows its name, for an edit and a rename: the rows of
// stored (as they were) get newName in change; othersKeepOldName when templates outside the
// change keep the old name (and the document under it). With newSource (another file than
// the document) the document is made anew from it as copy says. Refuses a file in the way
// (occupiedFileMessage for a new document, renameOccupiedMessage for the renamed one), and
// a rename of a document that cannot be found by its stored name (invalidNameMessage).
void planDocument(CatalogueChange& change, const store::TemplateRecord& stored, const QString& newName,
                  bool othersKeepOldName, const QString& newSource, SourceCopy copy);

// Refuses, with duplicateNameMessage, name when a template other than those of keys has it.
void refuseTakenName(store::TemplateStore& store, const QString& name, const QList<qint64>& keys);

} // namespace vormid::templates

#include "templates/TemplateEditing.h"

#include "store/TemplateStore.h"
#include "templates/CatalogueChange.h"
#include "templates/FileSteps.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/TemplateFields.h"

#include <QFileInfo>

#include <optional>

namespace vormid::templates {

namespace {

// The document of a stored template; empty without a template folder, and for a stored name
// that could not be a file name: a file of such a name is not the program's to touch.
QString storedDocument(const QString& templateFolder, const store::TemplateRecord& stored)
{
    if (templateFolder.isEmpty() || !isValidFileName(stored.name))
        return {};
    return templateDocumentPath(templateFolder, stored.kind, stored.name);
}

store::TemplateRecord findOrRefuse(store::TemplateStore& store, qint64 key)
{
    std::optional<store::TemplateRecord> stored = store.find_template(key);
    if (!stored)
        refuse(templateGoneMessage());
    return *stored;
}

} // namespace

NewTemplate storedTemplate(store::TemplateStore& store, const QString& templateFolder, qint64 key)
{
    const store::TemplateRecord stored = findOrRefuse(store, key);
    NewTemplate content{stored.name, stored.description, stored.kind, {}, storedDocument(templateFolder, stored)};
    content.categories = fieldsInAnchorOrder(store, key);
    return content;
}

void refuseTakenName(store::TemplateStore& store, const QString& name, const QList<qint64>& keys)
{
    for (const qint64 key : store.template_keys(name)) {
        if (!keys.contains(key))
            refuse(duplicateNameMessage());
    }
}

void planDocument(CatalogueChange& change, const store::TemplateRecord& stored, const QString& newName,
                  bool othersKeepOldName, const QString& newSource, SourceCopy copy)
{
    const QString& templateFolder = change.templateFolder();
    if (templateFolder.isEmpty()) {
        if (!newSource.isEmpty())
            refuse(noTemplateFolderMessage());
        return; // no document to follow the name
    }
    const QString oldDocument = storedDocument(templateFolder, stored);
    const bool oldThere = !oldDocument.isEmpty() && exists(oldDocument);
    const QString newDocument = templateDocumentPath(templateFolder, stored.kind, newName);
    const bool renamed = newDocument != oldDocument;
    // The template's own document, even when missing, is no new source.
    const bool anew = !newSource.isEmpty() && newSource != oldDocument && !(oldThere && sameFile(newSource, oldDocument));
    if (!anew && (!renamed || !oldThere)) {
        // Its document cannot follow a name it cannot be found by.
        if (renamed && oldDocument.isEmpty())
            refuse(invalidNameMessage());
        return;
    }
    const QString folder = QFileInfo(newDocument).path();
    if (anew)
        change.makeFolder(folder); // a standard folder that went meanwhile
    requireFolderInside(templateFolder, folder);
    const bool respelt = oldThere && sameNameInOtherCase(oldDocument, newDocument);
    if (!anew) {
        if (!othersKeepOldName) {
            change.rename(oldDocument, newDocument);
            return;
        }
        // The document stays theirs; the edited template gets a copy of its own.
        if (exists(newDocument))
            refuse(occupiedFileMessage(newDocument));
        change.place(newDocument, [oldDocument](const QString& path) { copyFileVerbatim(oldDocument, path); });
        return;
    }
    const DocumentWriter write = [newSource, copy](const QString& path) { writeSource(newSource, path, copy); };
    if (oldThere && (!renamed || respelt)) {
        change.replace(oldDocument, write);
        if (respelt)
            change.rename(oldDocument, newDocument);
        return;
    }
    if (exists(newDocument))
        refuse(occupiedFileMessage(newDocument));
    change.place(newDocument, write);
    if (oldThere && renamed && !othersKeepOldName)
        change.retire(oldDocument);
}

void updateTemplate(store::TemplateStore& store, const QString& templateFolder, qint64 key,
                    const NewTemplate& edited, SourceCopy copy)
{
    // The name becomes the document's file name: checked before anything else.
    checkedFileName(edited.name);
    CatalogueChange change(store, templateFolder);
    const store::TemplateRecord stored = findOrRefuse(store, key);
    refuseTakenName(store, edited.name, {key});
    // The document of an older catalogue's templates that share a name is theirs as well.
    const bool oldNameShared = store.template_exists_besides(stored.name, key);
    const bool client = stored.kind == store::clientKind();
    change.updateTemplate(key, edited.name, edited.description, client ? &edited.categories : nullptr);
    planDocument(change, stored, edited.name, oldNameShared, edited.sourceDocument, copy);
    change.commit();
}

QString deleteTemplate(store::TemplateStore& store, const QString& templateFolder, qint64 key)
{
    CatalogueChange change(store, templateFolder);
    const store::TemplateRecord stored = findOrRefuse(store, key);
    const bool shared = store.template_exists_besides(stored.name, key);
    change.removeTemplate(key);
    const QString document = shared ? QString() : storedDocument(templateFolder, stored);
    if (!document.isEmpty() && exists(document)) {
        requireFolderInside(templateFolder, QFileInfo(document).path());
        change.trash(document);
    }
    change.commit();
    return change.trashedFiles().value(0);
}

} // namespace vormid::templates

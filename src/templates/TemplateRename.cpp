/*
 * Renames all templates sharing a name, rows and document together, by collecting both steps in
 * one CatalogueChange and committing last.
 */
#include "templates/TemplateRename.h"

#include "store/TemplateStore.h"
#include "templates/CatalogueChange.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/TemplateEditing.h"

namespace vormid::templates {

void renameTemplate(store::TemplateStore& store, const QString& templateFolder, const QString& oldName,
                    const QString& newName)
{
    if (newName == oldName)
        return;
    checkedFileName(newName);
    // An edit of every template of the name that changes the name alone.
    CatalogueChange change(store, templateFolder);
    const QList<qint64> keys = store.template_keys(oldName);
    if (keys.isEmpty())
        refuse(templateGoneMessage());
    // Read before the rows are renamed, because planDocument locates the document by the old name.
    // One record serves for all keys; none keeps the old name, hence the false below.
    const std::optional<store::TemplateRecord> stored = store.find_template(keys.constFirst());
    Q_ASSERT(stored);
    refuseTakenName(store, newName, keys);
    change.renameTemplates(oldName, newName);
    planDocument(change, *stored, newName, false, {}, SourceCopy::Verbatim);
    change.commit();
}

} // namespace vormid::templates

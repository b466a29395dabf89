#include "templates/TemplateFields.h"

#include "store/TemplateStore.h"
#include "templates/Messages.h"

namespace vormid::templates {

forms::FieldKind TemplateField::kind() const
{
    return forms::storedKind(type.toStdString());
}

int TemplateFields::numberField() const
{
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (fields.at(k).kind() == forms::FieldKind::DocumentNumber)
            return int(k);
    }
    return -1;
}

TemplateFields templateFields(store::TemplateStore& store, const QString& name)
{
    const QList<qint64> keys = store.template_keys(name);
    if (keys.isEmpty())
        refuse(templateNotFoundMessage(name));
    const std::optional<store::TemplateRecord> record = store.find_template(keys.first());
    if (!record)
        refuse(templateGoneMessage());
    TemplateFields made{record->key, record->name, record->kind, {}};
    for (const store::CategoryRow& category : store.list_categories(name)) {
        for (const store::FieldRow& field : store.list_field_rows(category.id))
            made.fields.append({category.name, field.name, field.type});
    }
    return made;
}

} // namespace vormid::templates

#include "templates/TemplateFields.h"

#include "store/TemplateStore.h"

namespace vormid::templates {

namespace {

QList<NewCategory> withFields(store::TemplateStore& store, const QList<store::CategoryRow>& categories)
{
    QList<NewCategory> ordered;
    for (const store::CategoryRow& category : categories) {
        NewCategory read{category.name, {}, {}, category.repeating};
        for (const store::FieldRow& field : store.list_typed_fields(category.id)) {
            read.fields.append(field.name);
            read.types.append(field.type);
        }
        ordered.append(std::move(read));
    }
    return ordered;
}

} // namespace

QList<NewCategory> fieldsInAnchorOrder(store::TemplateStore& store, const QString& templateName)
{
    return withFields(store, store.list_categories(templateName));
}

QList<NewCategory> fieldsInAnchorOrder(store::TemplateStore& store, qint64 templateKey)
{
    return withFields(store, store.list_categories_of(templateKey));
}

} // namespace vormid::templates

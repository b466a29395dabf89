#include "templates/TemplateFields.h"

#include "store/TemplateStore.h"

namespace vormid::templates {

namespace {

QList<NewCategory> withFields(store::TemplateStore& store, const QList<store::CategoryRow>& categories)
{
    QList<NewCategory> ordered;
    for (const store::CategoryRow& category : categories) {
        const QStringList fields = store.list_fields(category.id);
        QStringList types = store.list_field_types(category.id);
        types.resize(fields.size()); // a field written meanwhile has no type yet: Текст
        ordered.append({category.name, fields, types});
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

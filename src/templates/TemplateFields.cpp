/*
 * Reads a template's categories from the store and flattens them into the field order that its
 * document's anchors follow. Lookups by name and by key share one helper that attaches each
 * category's fields; fieldList then turns the nested result into a single list in which position
 * decides the anchor. checkAnchors uses that list for the field kinds, but walks the categories
 * again to find where each table begins.
 */
#include "templates/TemplateFields.h"

#include "store/TemplateStore.h"
#include "templates/Messages.h"

namespace vormid::templates {

namespace {

QList<NewCategory> withFields(store::TemplateStore& store, const QList<store::CategoryRow>& categories)
{
    QList<NewCategory> ordered;
    for (const store::CategoryRow& category : categories) {
        NewCategory read{category.name, {}, {}, category.repeating};
        for (const store::FieldRow& field : store.list_field_rows(category.id)) {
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

QList<TemplateField> fieldList(const QList<NewCategory>& categories)
{
    QList<TemplateField> fields;
    for (const NewCategory& category : categories) {
        // A types list shorter than fields yields an empty type here, whereas fields.at needs a
        // valid index.
        for (qsizetype i = 0; i < category.fields.size(); ++i)
            fields.append({category.name, category.fields.at(i), category.types.value(i), category.repeating});
    }
    return fields;
}

// The result is an index into fields, so the anchor it fills is one higher.
int TemplateFields::numberField() const
{
    for (qsizetype k = 0; k < fields.size(); ++k) {
        // A table's column has a value per row: it numbers the rows, not the document.
        if (!fields.at(k).repeating && fields.at(k).kind() == forms::FieldKind::DocumentNumber)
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
    return {record->key, record->name, record->kind, fieldList(fieldsInAnchorOrder(store, name))};
}

AnchorReport checkAnchors(const engine::AnchorScan& scan, const QList<NewCategory>& categories)
{
    int fields = 0;
    QList<TableFields> tables;
    QList<forms::FieldKind> kinds;
    for (const TemplateField& field : fieldList(categories))
        kinds.append(field.kind());
    for (const NewCategory& category : categories) {
        // At this point fields counts only the earlier categories, so the table's first column is
        // anchor fields + 1. After a category of 3 fields, a repeating one of 2 is recorded as
        // starting at anchor 4 with 2 columns, and the count moves on to 5.
        if (category.repeating)
            tables.append({category.name, unsigned(fields + 1), unsigned(category.fields.size())});
        fields += int(category.fields.size());
    }
    AnchorReport report = compareAnchors(scan, fields > 0 ? std::optional<int>(fields) : std::nullopt, kinds);
    report.problems += tableAnchorProblems(scan, tables, fields);
    return report;
}

} // namespace vormid::templates

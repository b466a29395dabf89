#pragma once

// A registered template's fields as they fill its document: the rule every reader of them
// follows (the filling window, editing, the batch, the register, the check of a catalogue).

#include "forms/FieldKind.h"
#include "templates/AnchorReport.h"
#include "templates/NewTemplate.h"

#include <QList>
#include <QString>

namespace vormid::store {
class TemplateStore;
}

namespace vormid::templates {

// The categories of the template of this name (or of this key), each with its fields and
// their types as stored, and its mark of a repeating category, in the order that numbers the
// anchors: the categories in store order, each one's fields in store order; the k-th field of
// that order, counted across the categories from 1, fills anchor k. A category without fields
// is kept.
QList<NewCategory> fieldsInAnchorOrder(store::TemplateStore& store, const QString& templateName);
QList<NewCategory> fieldsInAnchorOrder(store::TemplateStore& store, qint64 templateKey);

// One field of that order, with its category.
struct TemplateField
{
    QString category;
    QString name;
    QString type; // type_pole as stored
    bool repeating = false; // of a repeating category: a column of its table

    forms::FieldKind kind() const { return forms::storedKind(type.toStdString()); }
};

// The fields of those categories one after another: element k fills anchor k + 1.
QList<TemplateField> fieldList(const QList<NewCategory>& categories);

// A template as its documents are made of it: its key and kind, and its fields in anchor order.
struct TemplateFields
{
    qint64 key = 0;
    QString name;
    QString kind; // type_examp
    QList<TemplateField> fields;

    // The field that carries the document's number in the register: the first of the kind
    // Номер outside a repeating category; -1 when there is none.
    int numberField() const;
};

// How the categories' fields agree with the anchors of their document (compareAnchors with their
// kinds, without a field count when there is no field), with what stands in the way of their
// tables' rows (tableAnchorProblems).
AnchorReport checkAnchors(const engine::AnchorScan& scan, const QList<NewCategory>& categories);

// The template of this name as the filling window shows it: the first of that name (its key
// and kind), with the categories of every template of that name. Throws std::runtime_error
// with the message for the user when there is none.
TemplateFields templateFields(store::TemplateStore& store, const QString& name);

} // namespace vormid::templates

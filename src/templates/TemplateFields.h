#pragma once

// A template as its documents are made of it: its key and kind, and its fields in anchor
// order (field k fills "<qk>"), over its categories in store order and within a category
// in store order, each with its category and its kind.

#include "forms/FieldKind.h"

#include <QList>
#include <QString>

namespace vormid::store {
class TemplateStore;
}

namespace vormid::templates {

struct TemplateField
{
    QString category;
    QString name;
    QString type; // type_pole as stored

    forms::FieldKind kind() const;
};

struct TemplateFields
{
    qint64 key = 0;
    QString name;
    QString kind; // type_examp
    QList<TemplateField> fields;

    // The field that carries the document's number in the register: the first of the kind
    // Номер; -1 when there is none.
    int numberField() const;
};

// The template of this name as the filling window shows it: the first of that name (its key
// and kind), with the categories of every template of that name. Throws std::runtime_error
// with the message for the user when there is none.
TemplateFields templateFields(store::TemplateStore& store, const QString& name);

} // namespace vormid::templates

#pragma once

// A registered template's fields as they fill its document: the rule every reader of them
// follows (the filling window, editing, the batch, the check of a catalogue).

#include "templates/NewTemplate.h"

#include <QList>
#include <QString>

namespace vormid::store {
class TemplateStore;
}

namespace vormid::templates {

// The categories of the template of this name (or of this key), each with its fields and their
// stored types, in the order that numbers the anchors: the categories in store order, each one's fields in
// store order; the k-th field of that order, counted across the categories from 1, fills
// anchor k.
QList<NewCategory> fieldsInAnchorOrder(store::TemplateStore& store, const QString& templateName);
QList<NewCategory> fieldsInAnchorOrder(store::TemplateStore& store, qint64 templateKey);

} // namespace vormid::templates

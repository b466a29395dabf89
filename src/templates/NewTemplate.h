#pragma once

// A template to be registered, as the registration window collects it or vormid-cli is given it.

#include <QList>
#include <QString>
#include <QStringList>

namespace vormid::templates {

struct NewCategory
{
    QString name;
    QStringList fields;     // in the order they were entered
    QStringList types = {}; // the type of each field as stored; none: "Текст" for every field
    // Its fields are the columns of a table in the document, whose row is written once per row
    // entered (store::CategoryRow::repeating).
    bool repeating = false;
};

struct NewTemplate
{
    QString name;
    QString description;
    QString kind;                  // store::clientKind() or store::standardKind()
    QList<NewCategory> categories; // in order: categories, then their fields, number the anchors
    QString sourceDocument;        // the document its copy in the template folder is made from
};

} // namespace vormid::templates

#pragma once

// What a document is filled with: a value for each field, and for each repeating category the
// rows entered, each row a value for each of its fields; the template row of the category's
// table is written once per row.

#include <QList>
#include <QStringList>

namespace vormid::templates {

// The rows of one repeating category.
struct TableRows
{
    qsizetype firstField = 0; // its first field's place in anchor order (anchor firstField + 1)
    qsizetype fieldCount = 0;
    QList<QStringList> rows;  // each with fieldCount values, in order
};

struct DocumentValues
{
    // values[k - 1] fills anchor k; the fields of a repeating category take their rows' values
    // instead, and are left empty here.
    QStringList values;
    QList<TableRows> tables; // in category order
};

} // namespace vormid::templates

#pragma once

// A table's rows as one line each, "2:a|b": the row's number, then its cells.

#include "tables/Table.h"

#include <QStringList>

namespace vormid::test {

inline QStringList shownRows(const tables::Table& table)
{
    QStringList rows;
    for (const tables::TableRow& row : table.rows)
        rows.append(QString::number(row.number) + QLatin1Char(':') + row.cells.join(QLatin1Char('|')));
    return rows;
}

} // namespace vormid::test

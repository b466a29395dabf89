#pragma once

// Tables as Excel workbooks (.xlsx), read and written with the package library's zip and
// XML stack.

#include "tables/Table.h"

#include <QList>
#include <QStringList>

#include <string>

namespace vormid::tables {

// Reads the first sheet of a workbook (the first the user sees, found through the
// workbook's relationships): shared and inline strings as written, formula results as last
// computed, numbers and dates as the cells' formats show them (tables/CellText.h), in the
// 1900 or the 1904 date system as the workbook says. Throws std::runtime_error with the
// reason: no workbook, a damaged package, or more than limits allow (a zip bomb included).
Table readXlsx(std::string bytes, const TableLimits& limits = {});

// A minimal workbook of one sheet "Лист1" holding the rows as text: the first row in bold,
// every column formatted as text, so that what the user types stays as typed.
std::string xlsxWorkbook(const QList<QStringList>& rows);

} // namespace vormid::tables

#pragma once

// Tables as files: CSV or XLSX by the file's extension.

#include "tables/Table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vormid::tables {

enum class TableFormat { Csv, Xlsx };

// The extensions of table files, as tableFormatOf takes them: ".csv", ".xlsx".
QStringList tableExtensions();

// The format a file name's extension names (".csv", ".xlsx", any letter case); none for
// any other name.
std::optional<TableFormat> tableFormatOf(const QString& path);

// Reads the table in the file, by its extension (tableFormatOf). Throws std::runtime_error
// with a message for the user that names the file: no such file, an extension of no table,
// a file too large, or what the reader refused.
Table readTableFile(const QString& path, const TableLimits& limits = {});

// The rows as the format writes them (csvText, xlsxWorkbook).
QByteArray tableBytes(const QList<QStringList>& rows, TableFormat format);

// Writes the rows into the file, in the format its extension names, atomically: the file is
// whole or not there (an existing one untouched). Throws std::runtime_error naming the file.
void writeTableFile(const QString& path, const QList<QStringList>& rows);

} // namespace vormid::tables

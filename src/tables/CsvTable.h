#pragma once

// Tables as CSV: read as a spreadsheet would open them, written as a Russian spreadsheet opens
// them directly.

#include "tables/Table.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <string_view>

namespace vormid::tables {

// Reads CSV text (RFC 4180): UTF-8 with or without a byte order mark; the separator is the
// one of comma, semicolon and tab that the first row holds most of outside quotes (a
// semicolon when it holds none); quoted fields may hold separators, doubled quotes and line
// breaks; a field is taken as written, blanks included. A row ends at CR LF, LF or CR.
// Throws std::runtime_error with the reason (text that is not UTF-8, too many rows or cells).
Table readCsv(std::string_view bytes, const TableLimits& limits = {});

// The rows as CSV: UTF-8 with a byte order mark, semicolons, CR LF; a field is quoted when it
// holds a semicolon, a quote, a line break or blanks at an end.
QByteArray csvText(const QList<QStringList>& rows);

} // namespace vormid::tables

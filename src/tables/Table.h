#pragma once

// A table as the user keeps it in a spreadsheet: rows of cells, each cell's text as the
// spreadsheet shows it. Read from CSV or XLSX (tables/TableFile.h).

#include "package/PackageLimits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vormid::tables {

struct TableRow
{
    int number = 0;    // as the spreadsheet numbers it: the file's first row is 1
    QStringList cells; // from the first column on; a row may be shorter than others
};

// The rows that hold something, in order: a row whose cells are all empty or blank is left
// out, the numbers of the others stay as the spreadsheet shows them.
struct Table
{
    QList<TableRow> rows;
};

// What reading a table may cost: every bound on what a hostile file can make the reader
// read, inflate or keep, each far beyond a table anyone fills documents from. An XLSX file is
// a package, bounded as a document is (entries, the parts' trees), with less room for the
// file and what it inflates to.
struct TableLimits : package::PackageLimits
{
    TableLimits()
    {
        fileSize = 64ull << 20;
        partSize = 128ull << 20;
        inflatedTotal = 256ull << 20;
    }

    // Rows kept below the first (the header row, which names the columns), and cells kept in
    // all (a row counts up to its last cell).
    std::uint64_t rows = 100'000;
    std::uint64_t cells = 2'000'000;
    // Excel's own last column (XFD).
    std::uint64_t columns = 16'384;
};

} // namespace vormid::tables

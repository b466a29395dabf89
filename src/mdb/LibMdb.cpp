// mdbtools' libmdb, which reads the Windows program's Access file, is loaded when such a file
// is first read (base/LaterLibrary.h), not at every start of the programs.

#include "base/LaterLibrary.h"

#include <mdbtools.h>

namespace {

const vormid::base::LaterLibrary kLibrary("libmdb.so.3", "libmdb3", "переноса каталога из базы Access (.mdb)");

} // namespace

using vormid::base::later;

extern "C" {

MdbHandle* mdb_open_buffer(void* buffer, size_t len, MdbFileFlags flags)
{
    return later<&mdb_open_buffer>(kLibrary, "mdb_open_buffer")(buffer, len, flags);
}
void mdb_close(MdbHandle* mdb)
{
    later<&mdb_close>(kLibrary, "mdb_close")(mdb);
}
MdbTableDef* mdb_read_table(MdbCatalogEntry* entry)
{
    return later<&mdb_read_table>(kLibrary, "mdb_read_table")(entry);
}
GPtrArray* mdb_read_columns(MdbTableDef* table)
{
    return later<&mdb_read_columns>(kLibrary, "mdb_read_columns")(table);
}
int mdb_rewind_table(MdbTableDef* table)
{
    return later<&mdb_rewind_table>(kLibrary, "mdb_rewind_table")(table);
}
int mdb_fetch_row(MdbTableDef* table)
{
    return later<&mdb_fetch_row>(kLibrary, "mdb_fetch_row")(table);
}
int mdb_find_pg_row(MdbHandle* mdb, int pg_row, void** buf, int* off, size_t* len)
{
    return later<&mdb_find_pg_row>(kLibrary, "mdb_find_pg_row")(mdb, pg_row, buf, off, len);
}
void mdb_free_tabledef(MdbTableDef* table)
{
    later<&mdb_free_tabledef>(kLibrary, "mdb_free_tabledef")(table);
}

} // extern "C"

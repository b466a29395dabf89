// mdbtools' libmdb, which reads the Windows program's Access file, is loaded when such a file
// is first read (base/LaterLibrary.h), not at every start of the programs.

#include "base/LaterLibrary.h"

#include <mdbtools.h>

#include <stdexcept>

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

const vormid::base::LaterLibrary kLibrary("libmdb.so.3", "libmdb3", "переноса каталога из базы Access (.mdb)", fail);

template <auto Declared>
auto real(const char* name)
{
    return vormid::base::later<Declared>(kLibrary, name);
}

} // namespace

extern "C" {

MdbHandle* mdb_open_buffer(void* buffer, size_t len, MdbFileFlags flags)
{
    return real<&mdb_open_buffer>("mdb_open_buffer")(buffer, len, flags);
}
void mdb_close(MdbHandle* mdb)
{
    real<&mdb_close>("mdb_close")(mdb);
}
MdbTableDef* mdb_read_table(MdbCatalogEntry* entry)
{
    return real<&mdb_read_table>("mdb_read_table")(entry);
}
GPtrArray* mdb_read_columns(MdbTableDef* table)
{
    return real<&mdb_read_columns>("mdb_read_columns")(table);
}
int mdb_rewind_table(MdbTableDef* table)
{
    return real<&mdb_rewind_table>("mdb_rewind_table")(table);
}
int mdb_fetch_row(MdbTableDef* table)
{
    return real<&mdb_fetch_row>("mdb_fetch_row")(table);
}
int mdb_find_pg_row(MdbHandle* mdb, int pg_row, void** buf, int* off, size_t* len)
{
    return real<&mdb_find_pg_row>("mdb_find_pg_row")(mdb, pg_row, buf, off, len);
}
void mdb_free_tabledef(MdbTableDef* table)
{
    real<&mdb_free_tabledef>("mdb_free_tabledef")(table);
}

} // extern "C"

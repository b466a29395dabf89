// SQLite's own functions the store calls on the connection of Qt's SQLite driver (the name
// folding it gives the connection, the statements it runs itself) are looked up when the
// catalogue is opened (base/LaterLibrary.h): by then the driver has loaded the library, so its
// connection and these calls are of one SQLite. Linked, it would be loaded at every start of
// the programs, catalogue or not.

#include "base/LaterLibrary.h"
#include "store/TemplateStore.h"

#include <sqlite3.h>

namespace {

const vormid::base::LaterLibrary kLibrary("libsqlite3.so.0", "libsqlite3-0", "базы шаблонов",
                                         vormid::base::throwAs<vormid::store::StoreError>);

} // namespace

using vormid::base::later;

extern "C" {

// SqliteBackend registers foldFunction and containsFunction through this as scalar functions, so
// xFunc is set while xStep and xFinal are null. A registration belongs to one connection, so
// openConnection repeats it for each one it makes.
int sqlite3_create_function_v2(sqlite3* db, const char* zFunctionName, int nArg, int eTextRep, void* pApp,
                               void (*xFunc)(sqlite3_context*, int, sqlite3_value**),
                               void (*xStep)(sqlite3_context*, int, sqlite3_value**), void (*xFinal)(sqlite3_context*),
                               void (*xDestroy)(void*))
{
    return later<&sqlite3_create_function_v2>(kLibrary, "sqlite3_create_function_v2")(
        db, zFunctionName, nArg, eTextRep, pApp, xFunc, xStep, xFinal, xDestroy);
}
// nByte counts bytes, not characters: the six characters of COMMIT are 12. With pzTail null, as
// the store passes it, text after the first statement would go unnoticed.
int sqlite3_prepare16_v3(sqlite3* db, const void* zSql, int nByte, unsigned int prepFlags, sqlite3_stmt** ppStmt,
                         const void** pzTail)
{
    return later<&sqlite3_prepare16_v3>(kLibrary, "sqlite3_prepare16_v3")(db, zSql, nByte, prepFlags, ppStmt, pzTail);
}
int sqlite3_bind_int64(sqlite3_stmt* statement, int index, sqlite3_int64 value)
{
    return later<&sqlite3_bind_int64>(kLibrary, "sqlite3_bind_int64")(statement, index, value);
}
int sqlite3_bind_null(sqlite3_stmt* statement, int index)
{
    return later<&sqlite3_bind_null>(kLibrary, "sqlite3_bind_null")(statement, index);
}
// Parameters are numbered from 1, so SqliteBackend::each passes i + 1. The text it binds is a
// local of the loop, hence SQLITE_TRANSIENT, which makes SQLite copy it before returning.
int sqlite3_bind_text16(sqlite3_stmt* statement, int index, const void* text, int bytes, void (*destructor)(void*))
{
    return later<&sqlite3_bind_text16>(kLibrary, "sqlite3_bind_text16")(statement, index, text, bytes, destructor);
}
// sqlite3_reset leaves the bound values in place, so a statement kept for reuse needs this as
// well, or it would hold on to the last texts.
int sqlite3_clear_bindings(sqlite3_stmt* statement)
{
    return later<&sqlite3_clear_bindings>(kLibrary, "sqlite3_clear_bindings")(statement);
}
// SQLITE_ROW means a row is ready and SQLITE_DONE the end; SqliteBackend::each treats any other
// code as a failure.
int sqlite3_step(sqlite3_stmt* statement)
{
    return later<&sqlite3_step>(kLibrary, "sqlite3_step")(statement);
}
int sqlite3_reset(sqlite3_stmt* statement)
{
    return later<&sqlite3_reset>(kLibrary, "sqlite3_reset")(statement);
}
// Null is a harmless no-op, which SqliteConnection::statement relies on after a failed compile.
int sqlite3_finalize(sqlite3_stmt* statement)
{
    return later<&sqlite3_finalize>(kLibrary, "sqlite3_finalize")(statement);
}
int sqlite3_stmt_busy(sqlite3_stmt* statement)
{
    return later<&sqlite3_stmt_busy>(kLibrary, "sqlite3_stmt_busy")(statement);
}
int sqlite3_column_count(sqlite3_stmt* statement)
{
    return later<&sqlite3_column_count>(kLibrary, "sqlite3_column_count")(statement);
}
// May convert the value to UTF-8, so sqlite3_column_bytes is asked afterwards. Null stands for SQL
// NULL, and the pointer lasts only until the next step or reset.
const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column)
{
    return later<&sqlite3_column_text>(kLibrary, "sqlite3_column_text")(statement, column);
}
int sqlite3_column_bytes(sqlite3_stmt* statement, int column)
{
    return later<&sqlite3_column_bytes>(kLibrary, "sqlite3_column_bytes")(statement, column);
}
// Counts the rows of the latest INSERT, UPDATE or DELETE. nameWritten takes 0 to mean the template
// is gone, so it must ask before running another write.
int sqlite3_changes(sqlite3* db)
{
    return later<&sqlite3_changes>(kLibrary, "sqlite3_changes")(db);
}
// May be an extended code, which lastError masks down to the primary one: 517
// (SQLITE_BUSY_SNAPSHOT) & 0xff is 5, SQLITE_BUSY.
int sqlite3_errcode(sqlite3* db)
{
    return later<&sqlite3_errcode>(kLibrary, "sqlite3_errcode")(db);
}
// Describes the connection's latest call, so SqliteBackend::each collects it before its statement
// is reset.
const char* sqlite3_errmsg(sqlite3* db)
{
    return later<&sqlite3_errmsg>(kLibrary, "sqlite3_errmsg")(db);
}
const char* sqlite3_errstr(int code)
{
    return later<&sqlite3_errstr>(kLibrary, "sqlite3_errstr")(code);
}
int sqlite3_value_type(sqlite3_value* value)
{
    return later<&sqlite3_value_type>(kLibrary, "sqlite3_value_type")(value);
}
// Fetch this before sqlite3_value_bytes16, whose result is in bytes: foldFunction halves it, so 14
// bytes become the 7 characters of "договор".
const void* sqlite3_value_text16(sqlite3_value* value)
{
    return later<&sqlite3_value_text16>(kLibrary, "sqlite3_value_text16")(value);
}
int sqlite3_value_bytes16(sqlite3_value* value)
{
    return later<&sqlite3_value_bytes16>(kLibrary, "sqlite3_value_bytes16")(value);
}
void sqlite3_result_text16(sqlite3_context* context, const void* text, int bytes, void (*destructor)(void*))
{
    later<&sqlite3_result_text16>(kLibrary, "sqlite3_result_text16")(context, text, bytes, destructor);
}
void sqlite3_result_null(sqlite3_context* context)
{
    later<&sqlite3_result_null>(kLibrary, "sqlite3_result_null")(context);
}
// The register's search (store/JournalStore.h) binds and reads its keys as bytes.
int sqlite3_bind_blob(sqlite3_stmt* statement, int index, const void* data, int bytes, void (*destructor)(void*))
{
    return later<&sqlite3_bind_blob>(kLibrary, "sqlite3_bind_blob")(statement, index, data, bytes, destructor);
}
const void* sqlite3_value_blob(sqlite3_value* value)
{
    return later<&sqlite3_value_blob>(kLibrary, "sqlite3_value_blob")(value);
}
const unsigned char* sqlite3_value_text(sqlite3_value* value)
{
    return later<&sqlite3_value_text>(kLibrary, "sqlite3_value_text")(value);
}
// Measures the form fetched last, text or blob, so containsFunction asks for it after taking the
// pointer.
int sqlite3_value_bytes(sqlite3_value* value)
{
    return later<&sqlite3_value_bytes>(kLibrary, "sqlite3_value_bytes")(value);
}
void sqlite3_result_int(sqlite3_context* context, int value)
{
    later<&sqlite3_result_int>(kLibrary, "sqlite3_result_int")(context, value);
}

} // extern "C"

// SQLite's own functions the store calls, for the name folding it gives the connection, are
// looked up when the catalogue is opened (base/LaterLibrary.h): by then Qt's SQLite driver
// has loaded the library, so its connection and these calls are of one SQLite. Linked, it
// would be loaded at every start of the programs, catalogue or not.

#include "base/LaterLibrary.h"
#include "store/TemplateStore.h"

#include <sqlite3.h>

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw vormid::store::StoreError(message);
}

const vormid::base::LaterLibrary kLibrary("libsqlite3.so.0", "libsqlite3-0", "базы шаблонов", fail);

template <auto Declared>
auto real(const char* name)
{
    return vormid::base::later<Declared>(kLibrary, name);
}

} // namespace

extern "C" {

int sqlite3_create_function_v2(sqlite3* db, const char* zFunctionName, int nArg, int eTextRep, void* pApp,
                               void (*xFunc)(sqlite3_context*, int, sqlite3_value**),
                               void (*xStep)(sqlite3_context*, int, sqlite3_value**), void (*xFinal)(sqlite3_context*),
                               void (*xDestroy)(void*))
{
    return real<&sqlite3_create_function_v2>("sqlite3_create_function_v2")(db, zFunctionName, nArg, eTextRep, pApp, xFunc,
                                                                            xStep, xFinal, xDestroy);
}
const char* sqlite3_errstr(int code)
{
    return real<&sqlite3_errstr>("sqlite3_errstr")(code);
}
int sqlite3_value_type(sqlite3_value* value)
{
    return real<&sqlite3_value_type>("sqlite3_value_type")(value);
}
const void* sqlite3_value_text16(sqlite3_value* value)
{
    return real<&sqlite3_value_text16>("sqlite3_value_text16")(value);
}
int sqlite3_value_bytes16(sqlite3_value* value)
{
    return real<&sqlite3_value_bytes16>("sqlite3_value_bytes16")(value);
}
void sqlite3_result_text16(sqlite3_context* context, const void* text, int bytes, void (*destructor)(void*))
{
    real<&sqlite3_result_text16>("sqlite3_result_text16")(context, text, bytes, destructor);
}
void sqlite3_result_null(sqlite3_context* context)
{
    real<&sqlite3_result_null>("sqlite3_result_null")(context);
}

} // extern "C"

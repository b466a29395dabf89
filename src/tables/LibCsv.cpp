// libcsv, which reads CSV tables, is loaded when a table is first read (base/LaterLibrary.h),
// not at every start of the programs.

#include "base/LaterLibrary.h"

#include <csv.h>

namespace {

// Every forwarder below passes this one object to later, so they share the library's file name and
// the wording of its purpose.
const vormid::base::LaterLibrary kLibrary("libcsv.so.3", "libcsv3", "чтения таблиц CSV");

} // namespace

using vormid::base::later;

extern "C" {

// These definitions carry libcsv's own names with C linkage, so code that includes csv.h links to
// them and needs no change. Signatures must stay as the header declares them, and in each body the
// template argument and the string must name the same function.
int csv_init(struct csv_parser* p, unsigned char options)
{
    return later<&csv_init>(kLibrary, "csv_init")(p, options);
}
void csv_free(struct csv_parser* p)
{
    later<&csv_free>(kLibrary, "csv_free")(p);
}
void csv_set_delim(struct csv_parser* p, unsigned char c)
{
    later<&csv_set_delim>(kLibrary, "csv_set_delim")(p, c);
}
void csv_set_space_func(struct csv_parser* p, int (*f)(unsigned char))
{
    later<&csv_set_space_func>(kLibrary, "csv_set_space_func")(p, f);
}
// Both callbacks and data are handed on unchanged, so libcsv calls the reader's own functions
// directly.
size_t csv_parse(struct csv_parser* p, const void* s, size_t len, void (*cb1)(void*, size_t, void*),
                 void (*cb2)(int, void*), void* data)
{
    return later<&csv_parse>(kLibrary, "csv_parse")(p, s, len, cb1, cb2, data);
}
int csv_fini(struct csv_parser* p, void (*cb1)(void*, size_t, void*), void (*cb2)(int, void*), void* data)
{
    return later<&csv_fini>(kLibrary, "csv_fini")(p, cb1, cb2, data);
}
int csv_error(struct csv_parser* p)
{
    return later<&csv_error>(kLibrary, "csv_error")(p);
}
char* csv_strerror(int error)
{
    return later<&csv_strerror>(kLibrary, "csv_strerror")(error);
}

} // extern "C"

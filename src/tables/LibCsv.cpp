// libcsv, which reads CSV tables, is loaded when a table is first read (base/LaterLibrary.h),
// not at every start of the programs.

#include "base/LaterLibrary.h"

#include <csv.h>

#include <stdexcept>

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

const vormid::base::LaterLibrary kLibrary("libcsv.so.3", "libcsv3", "чтения таблиц CSV", fail);

template <auto Declared>
auto real(const char* name)
{
    return vormid::base::later<Declared>(kLibrary, name);
}

} // namespace

extern "C" {

int csv_init(struct csv_parser* p, unsigned char options)
{
    return real<&csv_init>("csv_init")(p, options);
}
void csv_free(struct csv_parser* p)
{
    real<&csv_free>("csv_free")(p);
}
void csv_set_delim(struct csv_parser* p, unsigned char c)
{
    real<&csv_set_delim>("csv_set_delim")(p, c);
}
void csv_set_space_func(struct csv_parser* p, int (*f)(unsigned char))
{
    real<&csv_set_space_func>("csv_set_space_func")(p, f);
}
size_t csv_parse(struct csv_parser* p, const void* s, size_t len, void (*cb1)(void*, size_t, void*), void (*cb2)(int, void*),
                 void* data)
{
    return real<&csv_parse>("csv_parse")(p, s, len, cb1, cb2, data);
}
int csv_fini(struct csv_parser* p, void (*cb1)(void*, size_t, void*), void (*cb2)(int, void*), void* data)
{
    return real<&csv_fini>("csv_fini")(p, cb1, cb2, data);
}
int csv_error(struct csv_parser* p)
{
    return real<&csv_error>("csv_error")(p);
}
char* csv_strerror(int error)
{
    return real<&csv_strerror>("csv_strerror")(error);
}

} // extern "C"

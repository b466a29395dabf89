#pragma once

// A system library that the program loads when it is first called, not when it starts: each
// library linked the usual way costs every start of the program its loading, whether it is
// used or not. The functions the program calls are defined, in a file of the layer that uses
// the library, under the library's own names and declarations (from its header), each
// handing the call on to the library's function:
//
//     const base::LaterLibrary kLibrary("libfoo.so.1", "libfoo1", "чтения таблиц");
//     extern "C" int foo_open(const char* name) { return base::later<&foo_open>(kLibrary, "foo_open")(name); }
//
// so the callers use the library as usual. A function called that has no definition there
// is named by the linker.

#include <mutex>
#include <stdexcept>
#include <string>

namespace vormid::base {

// A LaterLibrary's failure that throws Error, constructed from the message.
template <typename Error>
[[noreturn]] void throwAs(const std::string& message)
{
    throw Error(message);
}

class LaterLibrary
{
public:
    // Throws the caller's own error with the message for the user.
    using Failure = void (*)(const std::string& message);

    // soname: "libpq.so.5"; package: the Debian package that installs it; purpose: what it is
    // needed for, after "Для ...".
    LaterLibrary(const char* soname, const char* package, const char* purpose,
                 Failure fail = throwAs<std::runtime_error>)
        : m_soname(soname)
        , m_package(package)
        , m_purpose(purpose)
        , m_fail(fail)
    {
    }

    // The address of the library's function of that name, the library loaded first if it
    // is not yet; fail() when the library or the function is not there.
    void* function(const char* name) const;

private:
    const char* m_soname;
    const char* m_package;
    const char* m_purpose;
    Failure m_fail;
    mutable std::once_flag m_loading;
    mutable void* m_handle = nullptr;
    mutable std::string m_failure;
};

// The library's function that Declared is the program's stand-in for, of the same type;
// looked up once.
template <auto Declared>
auto later(const LaterLibrary& library, const char* name)
{
    static const auto found = reinterpret_cast<decltype(Declared)>(library.function(name));
    return found;
}

} // namespace vormid::base

#pragma once

#include <stdexcept>

namespace vormid::package {

// Every failure of reading or writing a package or a file; the text says what failed and why
// (the caller names the file where the text does not).
class PackageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace vormid::package

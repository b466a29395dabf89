#pragma once

#include <cstddef>

namespace vormid::package {

// Where bytes go: a file being written, a compressor, a buffer. write() throws PackageError
// when the bytes cannot be taken.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void write(const char* data, std::size_t size) = 0;
};

} // namespace vormid::package

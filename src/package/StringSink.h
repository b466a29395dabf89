/*
 * Appends every write to one string, which bytes() shows in place and take() moves out, leaving
 * the sink without its contents.
 */
#pragma once

#include "package/ByteSink.h"

#include <string>

namespace vormid::package {

// Collects the bytes in memory.
class StringSink : public ByteSink
{
public:
    void write(const char* data, std::size_t size) override { m_bytes.append(data, size); }
    const std::string& bytes() const { return m_bytes; }
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

} // namespace vormid::package

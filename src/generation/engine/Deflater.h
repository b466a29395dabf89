#pragma once

#include "ByteSink.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vormid::engine {

// Compresses what is written to it as raw deflate data (as a zip entry holds it), keeping
// the CRC-32 and the size of the uncompressed bytes.
class Deflater : public ByteSink
{
public:
    explicit Deflater(int level = -1);
    ~Deflater() override;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void write(const char* data, std::size_t size) override;
    // Ends the stream and hands over the compressed bytes.
    std::string finish();

    std::uint32_t crc() const { return m_crc; }
    std::uint64_t size() const { return m_size; }

private:
    void run(const char* data, std::size_t size, int flush);

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    std::string m_output;
    std::size_t m_used = 0;
    std::uint32_t m_crc = 0;
    std::uint64_t m_size = 0;
    bool m_finished = false;
};

} // namespace vormid::engine

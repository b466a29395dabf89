/*
 * Feeds bytes to zlib in pieces and gathers the compressed result in one growing string. write()
 * updates the checksum and the uncompressed size, then hands each piece to run(), which calls
 * deflate until the piece is taken in. finish() uses the same loop to flush the end of the stream
 * and moves the string out; after that, write() throws.
 */
#include "Deflater.h"

#include "WordApplication.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace vormid::engine {

struct Deflater::Stream
{
    z_stream z{};
};

Deflater::Deflater(int level)
    : m_stream(std::make_unique<Stream>())
{
    // Negative window bits: raw deflate, without the zlib header a zip entry does not have.
    if (deflateInit2(&m_stream->z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EngineError("Не удалось начать сжатие данных");
    m_crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
}

Deflater::~Deflater()
{
    deflateEnd(&m_stream->z);
}

void Deflater::write(const char* data, std::size_t size)
{
    if (m_finished)
        throw EngineError("Сжатие данных уже завершено");
    while (size > 0) {
        // zlib counts its input in uInt, which can be narrower than size_t, so a longer buffer
        // goes through in several pieces. With a 32-bit uInt a piece holds at most 2147483647
        // bytes.
        const std::size_t chunk = std::min<std::size_t>(size, std::numeric_limits<uInt>::max() / 2);
        m_crc = static_cast<std::uint32_t>(crc32(m_crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(chunk)));
        m_size += chunk;
        run(data, chunk, Z_NO_FLUSH);
        data += chunk;
        size -= chunk;
    }
}

void Deflater::run(const char* data, std::size_t size, int flush)
{
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    for (;;) {
        // The output grows by doubling; m_used bytes of it are compressed data.
        if (m_used == m_output.size())
            m_output.resize(std::max<std::size_t>(64 * 1024, m_output.size() * 2));
        const std::size_t room = std::min<std::size_t>(m_output.size() - m_used, std::numeric_limits<uInt>::max());
        z.next_out = reinterpret_cast<Bytef*>(m_output.data() + m_used);
        z.avail_out = static_cast<uInt>(room);
        const int result = deflate(&z, flush);
        m_used += room - z.avail_out;
        if (result == Z_STREAM_END)
            return;
        // Z_BUF_ERROR only means that this call could make no progress, as when the previous one
        // filled the output exactly and nothing was pending.
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw EngineError("Ошибка сжатия данных");
        // A full output may hide compressed bytes still waiting inside zlib, so the loop leaves
        // only with room to spare. Under Z_FINISH it runs on to Z_STREAM_END.
        if (z.avail_in == 0 && z.avail_out != 0 && flush == Z_NO_FLUSH)
            return;
    }
}

std::string Deflater::finish()
{
    if (!m_finished) {
        run(nullptr, 0, Z_FINISH);
        m_finished = true;
        m_output.resize(m_used);
    }
    return std::move(m_output);
}

} // namespace vormid::engine

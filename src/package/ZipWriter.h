#pragma once

#include "package/ByteSink.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::package {

// What a zip entry's headers say about it. The data it describes is compressed already.
struct ZipEntryHeader
{
    std::string name;
    bool utf8Name = false; // general-purpose flag bit 11: the name is UTF-8 (else a DOS code page)
    std::uint16_t method = 8; // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = (1 << 5) | 1; // 1980-01-01, the earliest date a zip can hold
    std::uint16_t madeBy = 20;
    std::uint32_t externalAttributes = 0;
};

// Writes a zip archive to a sink, entry after entry: data that is compressed already is
// written as it is, so an entry copied from another archive keeps its bytes.
class ZipWriter
{
public:
    explicit ZipWriter(ByteSink& sink);

    // Starts an entry; exactly header.compressedSize bytes must follow through writeData().
    void beginEntry(const ZipEntryHeader& header);
    void writeData(const char* data, std::size_t size);
    void endEntry();

    // A whole entry whose compressed bytes are at hand.
    void addEntry(const ZipEntryHeader& header, std::string_view compressedData);
    // Deflates data and adds it under name (UTF-8).
    void addDeflated(std::string_view name, std::string_view data, int level = -1);
    // Adds data uncompressed under name (UTF-8).
    void addStored(std::string_view name, std::string_view data);

    // Writes the central directory; the archive is complete after it.
    void finish();

private:
    void put(const std::string& bytes);

    struct Written
    {
        ZipEntryHeader header;
        std::uint64_t offset;
    };

    ByteSink& m_sink;
    std::vector<Written> m_entries;
    std::uint64_t m_offset = 0;
    std::uint64_t m_remaining = 0;
    bool m_inEntry = false;
    bool m_finished = false;
};

} // namespace vormid::package

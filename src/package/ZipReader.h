#pragma once

#include "package/PartBuffer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vormid::package {

class ZipWriter;
struct ZipEntryHeader;

struct ZipEntry
{
    std::uint64_t index = 0;
    std::string name; // as stored, byte for byte
    bool utf8Name = false; // the archive marks the name as UTF-8; otherwise it is in a DOS code page
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0; // as declared: never trusted for memory
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint8_t system = 0; // the "made by" system of the attributes
    std::uint32_t externalAttributes = 0;
};

// Reads a zip archive held in memory (the bytes must outlive the reader). Names are looked
// up without regard to ASCII case, as part names of a package are. Every failure throws
// PackageError with the reason alone; the caller names the file. Its const members may be
// called from several threads at once.
//
// The archive is read as Word and the other office programs write it: entries stored or
// deflated, ZIP64 where sizes or counts need it, data descriptors. It must be consistent:
// the central directory within the file, each entry's local header agreeing with it, the data
// before the directory, every name once. Encrypted entries and other compression methods
// are refused.
class ZipReader
{
public:
    // Refuses archives of more than maxEntries entries.
    ZipReader(std::string_view bytes, std::uint64_t maxEntries);
    // The same from a file: a small one read whole at once, a larger one as needed (the
    // directory and the local headers at once, an entry's data when it is asked for).
    static std::unique_ptr<ZipReader> openFile(const std::filesystem::path& path, std::uint64_t maxEntries);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const std::vector<ZipEntry>& entries() const { return m_entries; }
    const ZipEntry* find(std::string_view name) const;

    // The entry's bytes, inflated. Stops, with exceeded set, as soon as more than limit
    // bytes come out, whatever the headers declare.
    PartBuffer inflate(const ZipEntry& entry, std::uint64_t limit, bool& exceeded) const;
    // Copies the entry's compressed bytes, as they are, into writer.
    void copyRaw(const ZipEntry& entry, ZipWriter& writer) const;
    // The headers of an entry written anew from this one: the same name, encoding flag, time
    // and attributes.
    static ZipEntryHeader headerOf(const ZipEntry& entry);

    static std::string foldName(std::string_view name);

private:
    ZipReader(int fd, std::uint64_t size);
    void readDirectory(std::uint64_t maxEntries);
    // size bytes of the archive from offset (checked to lie within it): a view of the bytes
    // in memory, or read from the file into scratch.
    std::string_view bytesAt(std::uint64_t offset, std::uint64_t size, std::string& scratch) const;
    // The entry's compressed bytes.
    std::string_view compressedData(const ZipEntry& entry, std::string& scratch) const;
    // Inflates as it counts; plausible: the declared size is within the limit and what deflate
    // could make of the bytes, and is kept (else nothing is, and the entry is refused).
    PartBuffer inflateStreaming(const ZipEntry& entry, std::string_view compressed, std::uint64_t limit, bool plausible,
                                bool& exceeded) const;
    [[noreturn]] static void mismatch(const ZipEntry& entry);

    std::string_view m_bytes; // the archive, when it is held in memory
    std::string m_owned;      // ... read from its file by the reader
    int m_fd = -1;            // else its file
    std::uint64_t m_size = 0;
    std::vector<ZipEntry> m_entries;
    std::vector<std::uint64_t> m_dataOffsets; // by entry index
    std::unordered_map<std::string, std::size_t> m_byName;
};

} // namespace vormid::package

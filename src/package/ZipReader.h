#pragma once

#include "package/PartBuffer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;
struct zip_source;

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
class ZipReader
{
public:
    // Refuses archives of more than maxEntries entries.
    ZipReader(std::string_view bytes, std::uint64_t maxEntries);
    // The same from a file, read as needed (the entries' data is not read in advance).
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
    // Takes source, whatever happens.
    ZipReader(zip_source* source, std::uint64_t maxEntries);
    // Finds each entry's compressed bytes in an archive held in memory, through the central
    // directory and the local headers; leaves them unknown (and libzip reads them) where the
    // archive is anything but plain.
    void locateData(std::string_view bytes);
    // The entry's compressed bytes in memory; nullptr when they were not located.
    const std::string_view* data(const ZipEntry& entry) const;
    std::string inflateWithLibzip(const ZipEntry& entry, std::uint64_t limit, bool& exceeded) const;

    zip* m_archive = nullptr;
    mutable std::mutex m_mutex; // libzip's archive is read by one thread at a time
    std::vector<ZipEntry> m_entries;
    std::vector<std::string_view> m_data; // by entry index, when located
    std::unordered_map<std::string, std::size_t> m_byName;
};

} // namespace vormid::package

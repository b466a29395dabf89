/*
 * Produces a zip archive strictly front to back: an entry's local header goes out with its CRC and
 * sizes filled in, so these must be known before its first data byte. Entries reach the sink
 * through beginEntry(), writeData() and endEntry(), in that order; addEntry() runs the three, and
 * addDeflated() and addStored() build a header for it. Headers are kept with their offsets until
 * finish() repeats them in the central directory.
 */
#include "package/ZipWriter.h"

#include "package/Deflater.h"
#include "package/PackageError.h"

#include <zlib.h>

namespace vormid::package {

namespace {

// The value itself is refused too: in a 32-bit size or offset field it marks a ZIP64 entry.
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;

void le16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Bits above 32 are dropped silently, so callers check the range first. 0x04034b50 goes out as 50
// 4B 03 04.
void le32(std::string& out, std::uint64_t value)
{
    le16(out, static_cast<std::uint32_t>(value & 0xFFFF));
    le16(out, static_cast<std::uint32_t>((value >> 16) & 0xFFFF));
}

// Bit 3 stays clear: no data descriptor follows the data, and the sizes in the local header are
// binding.
std::uint16_t flagsFor(const ZipEntryHeader& header)
{
    return header.utf8Name ? 1u << 11 : 0;
}

// A name of ours is UTF-8; the flag is only worth setting when it is not plain ASCII.
bool needsUtf8Flag(std::string_view name)
{
    for (const char c : name) {
        // Where char is signed, such a byte is negative and would never compare as >= 0x80 without
        // the cast.
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

ZipWriter::ZipWriter(ByteSink& sink)
    : m_sink(sink)
{
}

void ZipWriter::put(const std::string& bytes)
{
    m_sink.write(bytes.data(), bytes.size());
    m_offset += bytes.size();
}

void ZipWriter::beginEntry(const ZipEntryHeader& header)
{
    if (m_inEntry || m_finished)
        throw PackageError("Ошибка записи архива: запись не завершена");
    // No ZIP64: a document this large is far beyond what the engine ever reads.
    if (header.compressedSize >= kMax32 || header.size >= kMax32 || m_offset >= kMax32 || m_entries.size() >= 0xFFFF
        || header.name.size() > 0xFFFF)
        throw PackageError("Документ слишком большой для сохранения");
    // The offset is taken before the header is written, as the directory must point at the
    // header's first byte. With a 5-byte name and 10 data bytes in the first entry, the second
    // starts at 30 + 5 + 10 = 45.
    m_entries.push_back({header, m_offset});
    std::string local;
    local.reserve(30 + header.name.size());
    le32(local, 0x04034b50);
    le16(local, 20);
    le16(local, flagsFor(header));
    le16(local, header.method);
    le16(local, header.dosTime);
    le16(local, header.dosDate);
    le32(local, header.crc);
    le32(local, header.compressedSize);
    le32(local, header.size);
    le16(local, static_cast<std::uint32_t>(header.name.size()));
    le16(local, 0);
    local += header.name;
    put(local);
    m_remaining = header.compressedSize;
    m_inEntry = true;
}

void ZipWriter::writeData(const char* data, std::size_t size)
{
    // Data may come in several pieces; the check keeps the subtraction below from wrapping.
    if (!m_inEntry || size > m_remaining)
        throw PackageError("Ошибка записи архива: данных больше, чем объявлено");
    m_sink.write(data, size);
    m_offset += size;
    m_remaining -= size;
}

void ZipWriter::endEntry()
{
    // After a refusal the entry stays open, so finish() refuses as well.
    if (!m_inEntry || m_remaining != 0)
        throw PackageError("Ошибка записи архива: данных меньше, чем объявлено");
    m_inEntry = false;
}

void ZipWriter::addEntry(const ZipEntryHeader& header, std::string_view compressedData)
{
    ZipEntryHeader complete = header;
    // Replaces whatever size the caller set; the CRC and the uncompressed size are taken as given.
    complete.compressedSize = compressedData.size();
    beginEntry(complete);
    writeData(compressedData.data(), compressedData.size());
    endEntry();
}

void ZipWriter::addDeflated(std::string_view name, std::string_view data, int level)
{
    Deflater deflater(level);
    deflater.write(data.data(), data.size());
    const std::string compressed = deflater.finish();
    ZipEntryHeader header;
    header.name = std::string(name);
    header.utf8Name = needsUtf8Flag(name);
    header.method = 8;
    header.crc = deflater.crc();
    header.size = deflater.size();
    addEntry(header, compressed);
}

void ZipWriter::addStored(std::string_view name, std::string_view data)
{
    ZipEntryHeader header;
    header.name = std::string(name);
    header.utf8Name = needsUtf8Flag(name);
    header.method = 0;
    // crc32_z takes a size_t length, where crc32 takes a 32-bit one on common platforms.
    header.crc = static_cast<std::uint32_t>(
        crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
    header.size = data.size();
    addEntry(header, data);
}

void ZipWriter::finish()
{
    if (m_inEntry || m_finished)
        throw PackageError("Ошибка записи архива: запись не завершена");
    const std::uint64_t directoryOffset = m_offset;
    std::string directory;
    for (const Written& entry : m_entries) {
        const ZipEntryHeader& h = entry.header;
        le32(directory, 0x02014b50);
        le16(directory, h.madeBy);
        le16(directory, 20);
        le16(directory, flagsFor(h));
        le16(directory, h.method);
        le16(directory, h.dosTime);
        le16(directory, h.dosDate);
        le32(directory, h.crc);
        le32(directory, h.compressedSize);
        le32(directory, h.size);
        le16(directory, static_cast<std::uint32_t>(h.name.size()));
        le16(directory, 0); // extra field
        le16(directory, 0); // comment
        le16(directory, 0); // disk
        le16(directory, 0); // internal attributes
        le32(directory, h.externalAttributes);
        le32(directory, entry.offset);
        directory += h.name;
    }
    // Taken before the end record is appended, which must state the size of the entry headers
    // alone: 46 + 5 = 51 for one entry with a 5-byte name.
    const std::uint64_t directorySize = directory.size();
    if (directoryOffset + directorySize >= kMax32)
        throw PackageError("Документ слишком большой для сохранения");
    le32(directory, 0x06054b50);
    le16(directory, 0);
    le16(directory, 0);
    le16(directory, static_cast<std::uint32_t>(m_entries.size()));
    le16(directory, static_cast<std::uint32_t>(m_entries.size()));
    le32(directory, directorySize);
    le32(directory, directoryOffset);
    le16(directory, 0);
    put(directory);
    m_finished = true;
}

} // namespace vormid::package

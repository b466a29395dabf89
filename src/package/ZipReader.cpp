#include "package/ZipReader.h"

#include "base/Reason.h"
#include "package/PackageError.h"
#include "package/ZipWriter.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace vormid::package {

namespace {

std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct FileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

void toDos(std::time_t time, std::uint16_t& dosTime, std::uint16_t& dosDate)
{
    std::tm parts{};
    if (time <= 0 || !localtime_r(&time, &parts) || parts.tm_year < 80 || parts.tm_year > 207) {
        dosTime = 0;
        dosDate = (1 << 5) | 1;
        return;
    }
    dosTime = static_cast<std::uint16_t>((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2));
    dosDate = static_cast<std::uint16_t>(((parts.tm_year - 80) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday);
}

zip_source_t* bufferSource(std::string_view bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_error_fini(&error);
    if (!source)
        throw PackageError("не удаётся прочитать файл");
    return source;
}

bool isAscii(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

std::string ZipReader::foldName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

ZipReader::ZipReader(std::string_view bytes, std::uint64_t maxEntries)
    : ZipReader(bufferSource(bytes), maxEntries)
{
    locateData(bytes);
}

void ZipReader::locateData(std::string_view bytes)
{
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    // The end of the central directory: its signature within the last 64 kB (a comment) + 22 bytes.
    if (bytes.size() < 22)
        return;
    std::size_t end = bytes.size() - 22;
    const std::size_t lowest = bytes.size() > 65557 ? bytes.size() - 65557 : 0;
    while (bytes.compare(end, 4, "PK\x05\x06") != 0) {
        if (end == lowest)
            return;
        --end;
    }
    const std::uint32_t count = u16(end + 10);
    std::size_t at = u32(end + 16);
    // ZIP64 (more entries or larger offsets than 16 and 32 bits) is left to libzip.
    if (count != m_entries.size() || count == 0xFFFF || at == 0xFFFFFFFF)
        return;
    std::vector<std::string_view> located;
    located.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 46 > bytes.size() || bytes.compare(at, 4, "PK\x01\x02") != 0)
            return;
        const std::uint32_t compressed = u32(at + 20);
        const std::uint32_t nameLength = u16(at + 28);
        const std::uint32_t next = 46 + nameLength + u16(at + 30) + u16(at + 32);
        const std::size_t local = u32(at + 42);
        const ZipEntry& entry = m_entries[i];
        if (compressed == 0xFFFFFFFF || local == 0xFFFFFFFF || compressed != entry.compressedSize || at + next > bytes.size()
            || bytes.substr(at + 46, nameLength) != entry.name || local + 30 > bytes.size()
            || bytes.compare(local, 4, "PK\x03\x04") != 0)
            return;
        const std::size_t begin = local + 30 + u16(local + 26) + u16(local + 28);
        if (begin > bytes.size() || bytes.size() - begin < compressed)
            return;
        located.push_back(bytes.substr(begin, compressed));
        at += next;
    }
    m_data = std::move(located);
}

const std::string_view* ZipReader::data(const ZipEntry& entry) const
{
    return entry.index < m_data.size() ? &m_data[static_cast<std::size_t>(entry.index)] : nullptr;
}

std::unique_ptr<ZipReader> ZipReader::openFile(const std::filesystem::path& path, std::uint64_t maxEntries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    zip_error_fini(&error);
    if (!source)
        throw PackageError("не удаётся прочитать файл");
    return std::unique_ptr<ZipReader>(new ZipReader(source, maxEntries));
}

ZipReader::ZipReader(zip_source_t* source, std::uint64_t maxEntries)
{
    zip_error_t error;
    zip_error_init(&error);
    m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_archive) {
        zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        if (code == ZIP_ER_NOZIP)
            throw PackageError("это не zip-архив, либо файл обрезан");
        throw PackageError(base::withDetail("файл повреждён", "libzip: " + zipErrorText(code)));
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > maxEntries) {
        zip_discard(m_archive);
        m_archive = nullptr;
        throw PackageError("в архиве слишком много частей (" + std::to_string(count) + ")");
    }
    m_entries.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const char* rawName = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0 || !rawName) {
            zip_discard(m_archive);
            m_archive = nullptr;
            throw PackageError("файл повреждён (не читается оглавление архива)");
        }
        const std::uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        if ((stat.valid & needed) != needed
            || ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)) {
            zip_discard(m_archive);
            m_archive = nullptr;
            throw PackageError(stat.encryption_method != ZIP_EM_NONE ? "части архива зашифрованы"
                                                                    : "файл повреждён (не читается оглавление архива)");
        }
        ZipEntry entry;
        entry.index = static_cast<std::uint64_t>(i);
        entry.name = rawName;
        // libzip tells the encoding flag only through the names it gives: read strictly, a
        // name not marked UTF-8 comes converted from CP437, and so differs from the raw bytes
        // as soon as it holds any byte beyond ASCII.
        const char* strictName = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_STRICT);
        entry.utf8Name = !isAscii(entry.name) && strictName && entry.name == strictName;
        entry.method = static_cast<std::uint16_t>(stat.comp_method);
        entry.crc = stat.crc;
        entry.compressedSize = stat.comp_size;
        entry.size = stat.size;
        toDos((stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0, entry.dosTime, entry.dosDate);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_archive, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0) {
            entry.system = system;
            entry.externalAttributes = attributes;
        }
        // Two parts under one name (names compare without case) would make the package
        // mean different things to different readers.
        if (!m_byName.emplace(foldName(entry.name), m_entries.size()).second) {
            zip_discard(m_archive);
            m_archive = nullptr;
            throw PackageError("файл повреждён: в архиве повторяется часть «" + entry.name + "»");
        }
        m_entries.push_back(std::move(entry));
    }
}

ZipReader::~ZipReader()
{
    if (m_archive)
        zip_discard(m_archive);
}

const ZipEntry* ZipReader::find(std::string_view name) const
{
    const auto found = m_byName.find(foldName(name));
    return found == m_byName.end() ? nullptr : &m_entries[found->second];
}

PartBuffer ZipReader::inflate(const ZipEntry& entry, std::uint64_t limit, bool& exceeded) const
{
    exceeded = false;
    // In one call into a buffer of the declared size, when the bytes are at hand and the
    // size is within the limit; the checksum says whether what came out is the entry. Any
    // doubt goes the careful way, which counts what comes out against the limit.
    const std::string_view* compressed = data(entry);
    if (compressed && entry.size <= limit && (entry.method == ZIP_CM_STORE || entry.method == ZIP_CM_DEFLATE)) {
        PartBuffer out;
        bool whole = false;
        if (entry.method == ZIP_CM_STORE) {
            out = PartBuffer(*compressed);
            whole = out.size() == entry.size;
        } else if (entry.size <= entry.compressedSize * 1032 + 1024) {
            out = PartBuffer(static_cast<std::size_t>(entry.size));
            libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
            if (!decompressor)
                throw std::bad_alloc();
            std::size_t size = 0;
            const libdeflate_result result = libdeflate_deflate_decompress(decompressor, compressed->data(), compressed->size(),
                                                                            out.data(), out.size(), &size);
            libdeflate_free_decompressor(decompressor);
            whole = result == LIBDEFLATE_SUCCESS && size == out.size();
        }
        if (whole && libdeflate_crc32(0, out.data(), out.size()) == entry.crc)
            return out;
    }
    return PartBuffer(inflateWithLibzip(entry, limit, exceeded));
}

std::string ZipReader::inflateWithLibzip(const ZipEntry& entry, std::uint64_t limit, bool& exceeded) const
{
    exceeded = false;
    const std::lock_guard lock(m_mutex);
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(m_archive, entry.index, 0));
    if (!file)
        throw PackageError(base::withDetail("не удаётся распаковать часть «" + entry.name + "»", std::string("libzip: ") + zip_strerror(m_archive)));
    std::string data;
    // The declared size is only a hint, and no bigger than deflate could ever produce.
    const std::uint64_t plausible = entry.method == ZIP_CM_STORE ? entry.compressedSize : entry.compressedSize * 1032 + 1024;
    data.reserve(static_cast<std::size_t>(std::min({entry.size, limit, plausible})) + 1);
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
        if (read < 0)
            throw PackageError(base::withDetail("часть «" + entry.name + "» повреждена", std::string("libzip: ") + zip_file_strerror(file.get())));
        if (read == 0)
            break;
        if (data.size() + static_cast<std::uint64_t>(read) > limit) {
            exceeded = true;
            return {};
        }
        data.append(buffer, static_cast<std::size_t>(read));
    }
    return data;
}

ZipEntryHeader ZipReader::headerOf(const ZipEntry& entry)
{
    ZipEntryHeader header;
    header.name = entry.name;
    header.utf8Name = entry.utf8Name;
    header.method = entry.method;
    header.crc = entry.crc;
    header.compressedSize = entry.compressedSize;
    header.size = entry.size;
    header.dosTime = entry.dosTime;
    header.dosDate = entry.dosDate;
    header.madeBy = static_cast<std::uint16_t>((entry.system << 8) | 20);
    header.externalAttributes = entry.externalAttributes;
    return header;
}

void ZipReader::copyRaw(const ZipEntry& entry, ZipWriter& writer) const
{
    writer.beginEntry(headerOf(entry));
    if (const std::string_view* compressed = data(entry)) {
        writer.writeData(compressed->data(), compressed->size());
    } else if (entry.compressedSize > 0) {
        const std::lock_guard lock(m_mutex);
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(m_archive, entry.index, ZIP_FL_COMPRESSED));
        if (!file)
            throw PackageError(base::withDetail("не удаётся прочитать часть «" + entry.name + "»", std::string("libzip: ") + zip_strerror(m_archive)));
        char buffer[64 * 1024];
        std::uint64_t copied = 0;
        for (;;) {
            const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
            if (read < 0)
                throw PackageError(base::withDetail("часть «" + entry.name + "» повреждена", std::string("libzip: ") + zip_file_strerror(file.get())));
            if (read == 0)
                break;
            copied += static_cast<std::uint64_t>(read);
            writer.writeData(buffer, static_cast<std::size_t>(read));
        }
        if (copied != entry.compressedSize)
            throw PackageError("часть «" + entry.name + "» повреждена (обрезана)");
    }
    writer.endEntry();
}

} // namespace vormid::package

/*
 * Reads a zip archive from memory or from an open file and hands out its entries, inflated or as
 * they lie. readDirectory() finds the end record, checks every directory record against its local
 * header, and fills m_entries, m_dataOffsets and m_byName, which are tied together by the entry's
 * index. Lookups, inflating and raw copying then rely on those tables without changing them. All
 * access to the archive's bytes goes through bytesAt(), which checks the range and hides where the
 * bytes come from.
 */
#include "package/ZipReader.h"

#include "base/Reason.h"
#include "package/PackageError.h"
#include "package/ZipWriter.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::package {

namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kAes = 99; // WinZip's encryption, named as a method
constexpr std::uint16_t kEncrypted = 1u << 0;
constexpr std::uint16_t kStrongEncryption = 1u << 6;
constexpr std::uint16_t kDataDescriptor = 1u << 3;
constexpr std::uint16_t kUtf8 = 1u << 11;
constexpr std::uint32_t kMax16 = 0xFFFF;
constexpr std::uint32_t kMax32 = 0xFFFFFFFF;
constexpr std::size_t kEndSize = 22;           // the end of the central directory, without its comment
constexpr std::size_t kEndSearch = 22 + 65535; // ... with the longest comment
constexpr std::size_t kLocatorSize = 20;       // the ZIP64 end locator
constexpr std::size_t kEnd64Size = 56;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint64_t kReadWhole = 64u << 10; // a file read whole rather than as needed

// Little-endian whatever the machine: the bytes 0x34 0x12 give 0x1234. The cast to unsigned char
// keeps bytes from 0x80 up from being sign-extended. The caller makes sure that the bytes exist.
std::uint32_t u16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]))
        | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t u32(std::string_view bytes, std::size_t at)
{
    return u16(bytes, at) | u16(bytes, at + 2) << 16;
}

std::uint64_t u64(std::string_view bytes, std::size_t at)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return u32(bytes, at) | static_cast<std::uint64_t>(u32(bytes, at + 4)) << 32;
}

[[noreturn]] void corrupt(const std::string& detail)
{
    throw PackageError(base::withDetail("файл повреждён (не читается оглавление архива)", detail));
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What an entry's extra field of the central directory adds: the 64-bit values that stand in
// for those the fixed fields mark 0xFFFFFFFF (in this order, each only if so marked), and a
// UTF-8 name (Info-ZIP's) that holds when it was written for this very raw name.
struct CentralExtras
{
    std::string unicodeName;
    bool hasUnicodeName = false;
};

// entry and localOffset come in with the values of the fixed fields and leave with the 64-bit ones
// where those were marked.
CentralExtras readExtras(std::string_view extra, const std::string& rawName, ZipEntry& entry, std::uint64_t& localOffset)
{
    CentralExtras extras;
    // Noted before the loop, because the values themselves are overwritten in it.
    bool wantSize = entry.size == kMax32;
    bool wantCompressed = entry.compressedSize == kMax32;
    bool wantOffset = localOffset == kMax32;
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint32_t id = u16(extra, at);
        const std::size_t length = u16(extra, at + 2);
        if (at + 4 + length > extra.size())
            break; // a malformed tail, which other readers ignore too
        const std::string_view field = extra.substr(at + 4, length);
        if (id == 0x0001) {
            std::size_t next = 0;
            // The field holds only the values that are marked, packed together, so next moves on
            // for those alone. If just the offset is marked, it is the first 8 bytes of the field.
            const auto take = [&](bool wanted, std::uint64_t& value) {
                if (!wanted)
                    return;
                if (next + 8 > field.size())
                    corrupt("поле ZIP64 части «" + rawName + "» короче, чем нужно");
                value = u64(field, next);
                next += 8;
            };
            take(wantSize, entry.size);
            take(wantCompressed, entry.compressedSize);
            take(wantOffset, localOffset);
            // Cleared so that a second ZIP64 field changes nothing and the check after the loop
            // passes.
            wantSize = wantCompressed = wantOffset = false;
        } else if (id == 0x7075 && length > 5 && static_cast<unsigned char>(field[0]) == 1) {
            // After the version byte come the checksum of the raw name and then the UTF-8 name. If
            // the entry was renamed without renewing this field, the checksums differ and the raw
            // name stands.
            const std::uint32_t written = u32(field, 1);
            const auto crc = static_cast<std::uint32_t>(
                crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rawName.data()), rawName.size()));
            if (written == crc) {
                extras.unicodeName = std::string(field.substr(5));
                extras.hasUnicodeName = true;
            }
        }
        at += 4 + length;
    }
    if (wantSize || wantCompressed || wantOffset)
        corrupt("у части «" + rawName + "» нет поля ZIP64 с её размерами");
    return extras;
}

} // namespace

// Folds ASCII letters only, so the bytes of other UTF-8 characters pass unchanged. Names must go
// through it both when m_byName is filled and when it is searched.
std::string ZipReader::foldName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The bytes are not copied and must outlive the reader.
ZipReader::ZipReader(std::string_view bytes, std::uint64_t maxEntries)
    : m_bytes(bytes)
    , m_size(bytes.size())
{
    readDirectory(maxEntries);
}

// Takes the descriptor over, to be closed by the destructor, and leaves reading the directory to
// openFile().
ZipReader::ZipReader(int fd, std::uint64_t size)
    : m_fd(fd)
    , m_size(size)
{
}

std::unique_ptr<ZipReader> ZipReader::openFile(const std::filesystem::path& path, std::uint64_t maxEntries)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; what is not a regular
    // file is refused just below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw PackageError("не удаётся прочитать файл: " + base::systemReason(errno));
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        throw PackageError("не удаётся прочитать файл: " + base::systemReason(error));
    }
    // From here the reader owns the descriptor, so an exception thrown below closes it too.
    std::unique_ptr<ZipReader> reader(new ZipReader(fd, static_cast<std::uint64_t>(info.st_size)));
    // A small archive is read whole in one call rather than piece by piece.
    if (reader->m_size <= kReadWhole) {
        // The bytes must be read while m_fd is still open, as bytesAt() turns to m_bytes once it
        // is negative. m_bytes is a view of m_owned, which must not change afterwards.
        std::string& bytes = reader->m_owned;
        bytes.resize(static_cast<std::size_t>(reader->m_size));
        if (!bytes.empty())
            reader->bytesAt(0, bytes.size(), bytes);
        reader->m_bytes = bytes;
        ::close(reader->m_fd);
        // Also keeps the destructor from closing the descriptor a second time.
        reader->m_fd = -1;
    }
    reader->readDirectory(maxEntries);
    return reader;
}

ZipReader::~ZipReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The result points either into the archive in memory or into scratch, so it must not be used
// after scratch is changed or gone.
std::string_view ZipReader::bytesAt(std::uint64_t offset, std::uint64_t size, std::string& scratch) const
{
    // Compared by subtraction, because offset + size could wrap around for values taken from the
    // archive.
    if (offset > m_size || size > m_size - offset)
        corrupt("ссылка за конец файла");
    if (m_fd < 0)
        return m_bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    scratch.resize(static_cast<std::size_t>(size));
    for (std::size_t done = 0; done < scratch.size();) {
        // pread may return fewer bytes than asked for, hence the loop. It leaves the file position
        // alone, so reads do not depend on each other's order.
        const ssize_t got = ::pread(m_fd, scratch.data() + done, scratch.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw PackageError("не удаётся прочитать файл: " + base::systemReason(errno));
        // The range was checked against the size taken at opening, so the file has become shorter
        // since.
        if (got == 0)
            throw PackageError("это не zip-архив, либо файл обрезан");
        done += static_cast<std::size_t>(got);
    }
    return scratch;
}

void ZipReader::readDirectory(std::uint64_t maxEntries)
{
    if (m_size < kEndSize)
        throw PackageError("это не zip-архив, либо файл обрезан");
    // The end record is the last signature whose comment reaches no further than the file:
    // looked for in the last few kB, where it is unless a long comment follows it.
    std::string tailBytes;
    std::string_view tail;
    std::uint64_t tailStart = m_size;
    std::size_t end = std::string::npos;
    for (const std::uint64_t searched : {std::uint64_t{4096}, std::uint64_t{kEndSearch}}) {
        if (tailStart == 0)
            break;
        tailStart = m_size > searched ? m_size - searched : 0;
        tail = bytesAt(tailStart, m_size - tailStart, tailBytes);
        // One past the last place where an end record fits, as the search starts at end - 1.
        end = tail.size() - kEndSize + 1;
        do {
            // Goes back from one signature to the one before it while the comment length at the
            // candidate runs past the end of the file. That passes over a signature that merely
            // occurs within a comment. At 0 there is nothing before it, and end - 1 would wrap.
            end = end == 0 ? std::string::npos : tail.rfind("PK\x05\x06", end - 1);
        } while (end != std::string::npos && end + kEndSize + u16(tail, end + 20) > tail.size());
        if (end != std::string::npos)
            break;
    }
    if (end == std::string::npos)
        throw PackageError("это не zip-архив, либо файл обрезан");
    const std::uint64_t endOffset = tailStart + end;
    // The numbers of the disks that hold this record and the start of the directory.
    if (u16(tail, end + 4) != 0 || u16(tail, end + 6) != 0)
        throw PackageError("файл повреждён: архив из нескольких томов");
    std::uint64_t count = u16(tail, end + 10);
    std::uint64_t directorySize = u32(tail, end + 12);
    std::uint64_t directoryOffset = u32(tail, end + 16);
    if (u16(tail, end + 8) != count)
        corrupt("число частей в оглавлении указано по-разному");
    // The directory must end by here: at the end record or, with ZIP64, at the 64-bit end record
    // before it.
    std::uint64_t directoryEnd = endOffset;
    // ZIP64: a locator just before the end record points to the 64-bit end record.
    if (end >= kLocatorSize && tail.compare(end - kLocatorSize, 4, "PK\x06\x07") == 0) {
        const std::uint64_t end64 = u64(tail, end - kLocatorSize + 8);
        // The 56-byte record must lie wholly before the locator. The first test keeps the
        // subtraction in the second from wrapping.
        if (end64 > endOffset - kLocatorSize || endOffset - kLocatorSize - end64 < kEnd64Size)
            corrupt("запись ZIP64 не на своём месте");
        std::string record;
        const std::string_view bytes = bytesAt(end64, kEnd64Size, record);
        if (bytes.compare(0, 4, "PK\x06\x06") != 0)
            corrupt("нет записи ZIP64");
        if (u32(bytes, 16) != 0 || u32(bytes, 20) != 0)
            throw PackageError("файл повреждён: архив из нескольких томов");
        if (u64(bytes, 24) != u64(bytes, 32))
            corrupt("число частей в оглавлении указано по-разному");
        count = u64(bytes, 32);
        directorySize = u64(bytes, 40);
        directoryOffset = u64(bytes, 48);
        directoryEnd = end64;
    } else if (count == kMax16 || directorySize == kMax32 || directoryOffset == kMax32) {
        // A field at its highest value refers to a ZIP64 record, and there is no locator leading
        // to one.
        corrupt("нет записи ZIP64");
    }
    // Checked before the tables reserve memory for that many entries.
    if (count > maxEntries)
        throw PackageError("в архиве слишком много частей (" + std::to_string(count) + ")");
    // Each record takes at least 46 bytes, so 10 entries need a directory of 460 or more.
    if (directoryOffset > directoryEnd || directorySize > directoryEnd - directoryOffset
        || directorySize < count * kCentralSize)
        corrupt("оглавление не на своём месте");

    std::string directoryBytes;
    const std::string_view directory = bytesAt(directoryOffset, directorySize, directoryBytes);
    m_entries.reserve(static_cast<std::size_t>(count));
    m_dataOffsets.reserve(static_cast<std::size_t>(count));
    std::string local;
    // Where each entry lies, from its local header to the end of its data.
    struct Span
    {
        std::uint64_t start;
        std::uint64_t end;
        std::size_t entry;
    };
    std::vector<Span> spans;
    spans.reserve(static_cast<std::size_t>(count));
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + kCentralSize > directory.size() || directory.compare(at, 4, "PK\x01\x02") != 0)
            corrupt("запись оглавления №" + std::to_string(i + 1) + " не читается");
        const std::uint32_t flags = u16(directory, at + 8);
        const std::size_t nameLength = u16(directory, at + 28);
        const std::size_t extraLength = u16(directory, at + 30);
        const std::size_t commentLength = u16(directory, at + 32);
        // The name, extra field and comment follow the fixed 46 bytes, and all must lie within the
        // directory before any of them is cut out.
        if (at + kCentralSize + nameLength + extraLength + commentLength > directory.size())
            corrupt("запись оглавления №" + std::to_string(i + 1) + " не читается");
        ZipEntry entry;
        entry.index = i;
        entry.name = std::string(directory.substr(at + kCentralSize, nameLength));
        entry.method = static_cast<std::uint16_t>(u16(directory, at + 10));
        entry.dosTime = static_cast<std::uint16_t>(u16(directory, at + 12));
        entry.dosDate = static_cast<std::uint16_t>(u16(directory, at + 14));
        entry.crc = u32(directory, at + 16);
        entry.compressedSize = u32(directory, at + 20);
        entry.size = u32(directory, at + 24);
        // The high byte names the system whose rules give the external attributes their meaning;
        // headerOf() puts it back.
        entry.system = static_cast<std::uint8_t>(u16(directory, at + 4) >> 8);
        entry.externalAttributes = u32(directory, at + 38);
        std::uint64_t localOffset = u32(directory, at + 42);
        // Kept because the name may be replaced by the Unicode one below, while the local header
        // is compared with the raw name.
        const std::string rawName = entry.name;
        // Must run before the sizes and the offset are used, as until then they may be mere
        // markers.
        CentralExtras extras = readExtras(directory.substr(at + kCentralSize + nameLength, extraLength), rawName, entry,
                                          localOffset);
        if (extras.hasUnicodeName) {
            entry.name = std::move(extras.unicodeName);
            entry.utf8Name = !isAscii(entry.name);
        } else {
            entry.utf8Name = (flags & kUtf8) && !isAscii(entry.name);
        }
        at += kCentralSize + nameLength + extraLength + commentLength;
        if ((flags & (kEncrypted | kStrongEncryption)) || entry.method == kAes)
            throw PackageError("части архива зашифрованы");

        // The local header must agree with the directory, and the data lie before it.
        const std::string_view header = bytesAt(localOffset, kLocalSize, local);
        if (header.compare(0, 4, "PK\x03\x04") != 0)
            corrupt("нет локального заголовка части «" + rawName + "»");
        const std::uint32_t localFlags = u16(header, 6);
        // Read out now, because fetching the local name below reuses the scratch string that
        // header may point into.
        const std::size_t localName = u16(header, 26);
        const std::size_t localExtra = u16(header, 28);
        // With a data descriptor the checksum and sizes follow the data, so those in the local
        // header are not compared.
        const bool sized = !(localFlags & kDataDescriptor);
        // The highest value says that the real one stands in a ZIP64 field, so it agrees with
        // anything.
        const auto agrees = [&](std::uint64_t value, std::uint32_t stated) { return stated == kMax32 || stated == value; };
        if (u16(header, 8) != entry.method
            || (sized && (u32(header, 14) != entry.crc || !agrees(entry.compressedSize, u32(header, 18))
                          || !agrees(entry.size, u32(header, 22)))))
            corrupt("локальный заголовок части «" + rawName + "» не сходится с оглавлением");
        if (localName != rawName.size() || bytesAt(localOffset + kLocalSize, localName, local) != rawName)
            corrupt("локальный заголовок части «" + rawName + "» не сходится с оглавлением");
        // The extra field's length comes from the local header, since it may differ from the one
        // in the directory.
        const std::uint64_t dataOffset = localOffset + kLocalSize + localName + localExtra;
        // The first test keeps the subtraction from wrapping. Data may end exactly where the
        // directory starts.
        if (dataOffset > directoryOffset || entry.compressedSize > directoryOffset - dataOffset)
            corrupt("данные части «" + rawName + "» заходят на оглавление");

        // Two parts under one name (names compare without case) would make the package
        // mean different things to different readers.
        if (!m_byName.emplace(foldName(entry.name), m_entries.size()).second)
            throw PackageError("файл повреждён: в архиве повторяется часть «" + entry.name + "»");
        spans.push_back({localOffset, dataOffset + entry.compressedSize, m_entries.size()});
        // Pushed together with the offset and once per record, so entry.index is the position in
        // both vectors.
        m_entries.push_back(std::move(entry));
        m_dataOffsets.push_back(dataOffset);
    }

    // Entries that share bytes (one inside another's data, or one header under two names)
    // are no writer's work; copied as they are, they would make a copy of the archive many
    // times its size.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start != b.start ? a.start < b.start : a.entry < b.entry; });
    // Once sorted by start, comparing neighbours is enough: if each begins no earlier than the one
    // before it ends, no two overlap. Spans 0 to 100 and 80 to 120 are refused as 80 < 100; a
    // start at 100 would pass.
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].start < spans[i - 1].end)
            corrupt("части «" + m_entries[spans[i - 1].entry].name + "» и «" + m_entries[spans[i].entry].name
                    + "» занимают одни и те же байты архива");
    }
}

const ZipEntry* ZipReader::find(std::string_view name) const
{
    // The pointer leads into m_entries and holds for as long as the reader does.
    const auto found = m_byName.find(foldName(name));
    return found == m_byName.end() ? nullptr : &m_entries[found->second];
}

std::string_view ZipReader::compressedData(const ZipEntry& entry, std::string& scratch) const
{
    // The offset is looked up by index, so the entry must come from this reader.
    return bytesAt(m_dataOffsets.at(static_cast<std::size_t>(entry.index)), entry.compressedSize, scratch);
}

PartBuffer ZipReader::inflate(const ZipEntry& entry, std::uint64_t limit, bool& exceeded) const
{
    // Going over the limit is reported through exceeded with an empty buffer, so that the caller
    // can word the refusal; damage throws.
    exceeded = false;
    if (entry.method != kStored && entry.method != kDeflated)
        throw PackageError("часть «" + entry.name + "» сжата неизвестным способом (" + std::to_string(entry.method) + ")");
    // Stored bytes longer than the limit are refused before they are read.
    if (entry.method == kStored && entry.compressedSize > limit) {
        exceeded = true;
        return {};
    }
    std::string scratch;
    const std::string_view compressed = compressedData(entry, scratch);
    const auto checked = [&](PartBuffer out) {
        // The size is compared first, which spares the checksum when it already differs.
        if (out.size() != entry.size || libdeflate_crc32(0, out.data(), out.size()) != entry.crc)
            mismatch(entry);
        return out;
    };
    // Copied, because compressed points into the archive's bytes or into scratch, which ends with
    // this call.
    if (entry.method == kStored)
        return checked(PartBuffer(compressed));
    // In one call into a buffer of the declared size, when that is within the limit and no
    // more than deflate could make of the bytes; the checksum says whether what came out is
    // the entry. Any doubt goes the careful way, which counts what comes out against the limit.
    const bool plausible = entry.size <= limit && entry.size <= entry.compressedSize * 1032 + 1024;
    // A thousand compressed bytes admit a declared size of up to 1000 * 1032 + 1024 = 1,033,024.
    if (plausible) {
        PartBuffer out(static_cast<std::size_t>(entry.size));
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        if (!decompressor)
            throw std::bad_alloc();
        std::size_t size = 0;
        const libdeflate_result result
            = libdeflate_deflate_decompress(decompressor, compressed.data(), compressed.size(), out.data(), out.size(), &size);
        libdeflate_free_decompressor(decompressor);
        // On any failure the buffer is freed at the end of this block, before the streaming way
        // allocates its own.
        if (result == LIBDEFLATE_SUCCESS && size == out.size() && libdeflate_crc32(0, out.data(), out.size()) == entry.crc)
            return out;
    }
    PartBuffer out = inflateStreaming(entry, compressed, limit, plausible, exceeded);
    // The streaming way compares only the size, so the checksum is still to be checked here.
    return exceeded ? PartBuffer() : checked(std::move(out));
}

void ZipReader::mismatch(const ZipEntry& entry)
{
    throw PackageError("часть «" + entry.name + "» повреждена (не сходится контрольная сумма)");
}

// Inflates with zlib through a 64 KB buffer. When the declared size is not plausible nothing is
// kept: the data are run through only to learn whether they pass the limit, and the call ends in
// exceeded or an exception, not in data.
PartBuffer ZipReader::inflateStreaming(const ZipEntry& entry, std::string_view compressed, std::uint64_t limit,
                                       bool plausible, bool& exceeded) const
{
    z_stream stream{};
    // Negative window bits mean raw deflate, as zip entries have no zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    // Frees zlib's state on every way out, the exceptions included.
    struct Ender
    {
        z_stream& stream;
        ~Ender() { inflateEnd(&stream); }
    } ender{stream};
    // Only the declared size is kept: an entry that inflates to more or to less is refused,
    // and what comes out beyond it is only counted against the limit.
    PartBuffer out(plausible ? static_cast<std::size_t>(entry.size) : 0);
    std::uint64_t total = 0;
    char buffer[64 * 1024];
    std::size_t left = compressed.size();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    for (;;) {
        // avail_in is a 32-bit count, so longer input is given in pieces of at most 1 GB.
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
        stream.avail_in = chunk;
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        const int result = ::inflate(&stream, Z_NO_FLUSH);
        // zlib moves next_in on by itself; only the count is kept here. Of a chunk of 1000 with
        // 200 unread, 800 are taken off.
        left -= chunk - stream.avail_in;
        const std::size_t produced = sizeof buffer - stream.avail_out;
        // Checked before anything is copied, for each buffer, so total stays within the limit.
        if (total + produced > limit) {
            exceeded = true;
            return {};
        }
        // Clipped to the room left, so that output beyond the declared size is counted but not
        // written.
        if (total < out.size())
            std::memcpy(out.data() + total, buffer, std::min<std::uint64_t>(produced, out.size() - total));
        total += produced;
        if (result == Z_STREAM_END)
            break;
        // When the input runs out before the stream ends, a call that can make no progress gives
        // Z_BUF_ERROR with left at 0, and that is what ends the loop for data cut short.
        if (result != Z_OK && !(result == Z_BUF_ERROR && left > 0))
            throw PackageError(base::withDetail("часть «" + entry.name + "» повреждена",
                                               std::string("zlib: ") + (stream.msg ? stream.msg : "данные обрываются")));
    }
    if (total != out.size() || !plausible)
        mismatch(entry);
    return out;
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
    // The system goes into the high byte, with 20 in the low one: system 3 gives 3 * 256 + 20 =
    // 788.
    header.madeBy = static_cast<std::uint16_t>((entry.system << 8) | 20);
    header.externalAttributes = entry.externalAttributes;
    return header;
}

// Copies the compressed bytes without inflating them, so the checksum and sizes of the directory
// still hold and can be given to beginEntry() ahead of the data.
void ZipReader::copyRaw(const ZipEntry& entry, ZipWriter& writer) const
{
    writer.beginEntry(headerOf(entry));
    std::string scratch;
    const std::string_view compressed = compressedData(entry, scratch);
    writer.writeData(compressed.data(), compressed.size());
    writer.endEntry();
}

} // namespace vormid::package

// libFuzzer target: arbitrary bytes read as a zip archive, every entry inflated, every part
// read through the limit-checked part reader, and the entries copied into a new archive.
//
// The first byte chooses how the rest is read (its value modulo 2): 0, from memory; 1, from a
// file, made longer than the reader reads whole by zeros after it, so that the directory,
// the local headers and the data are read from the file as needed. Whatever the archive
// says, a read must hold to the limits it is given: no part longer than its limit, no more
// inflated in all than the total, no entry that overlaps another (its bytes copied as many
// times as there are entries), what inflates matching its size and checksum, and the copy
// reading back as the same entries.

#include "package/PackageError.h"
#include "package/PackageLimits.h"
#include "package/PartBuffer.h"
#include "package/PartReader.h"
#include "package/StringSink.h"
#include "package/XmlPart.h"
#include "package/ZipReader.h"
#include "package/ZipWriter.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

using namespace vormid::package;

namespace {

constexpr std::uint64_t kMaxEntries = 1000;
constexpr std::uint64_t kPartLimit = 1u << 20;

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "fuzz_zip: %s\n", what);
    std::abort();
}

const std::filesystem::path& filePath()
{
    static const std::filesystem::path path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / ("vormid-fuzz-zip-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir / "in.zip";
    }();
    return path;
}

std::uint32_t crcOf(const PartBuffer& data)
{
    return libdeflate_crc32(0, data.data(), data.size());
}

void check(const ZipReader& zip, std::uint64_t archiveSize)
{
    const auto& entries = zip.entries();
    if (entries.size() > kMaxEntries)
        fault("more entries than allowed");
    std::set<std::string> names;
    std::uint64_t compressed = 0;
    for (const ZipEntry& entry : entries) {
        if (!names.insert(ZipReader::foldName(entry.name)).second)
            fault("a name twice");
        if (zip.find(entry.name) != &entry)
            fault("an entry not found by its name");
        compressed += entry.compressedSize;
    }
    // Entries that do not overlap hold no more bytes than the archive.
    if (compressed > archiveSize)
        fault("entries overlap");

    for (const ZipEntry& entry : entries) {
        bool exceeded = false;
        PartBuffer data;
        try {
            data = zip.inflate(entry, kPartLimit, exceeded);
        } catch (const PackageError&) {
            continue;
        }
        if (exceeded) {
            if (!data.empty())
                fault("data returned beyond the limit");
            continue;
        }
        if (data.size() > kPartLimit || data.size() != entry.size || crcOf(data) != entry.crc)
            fault("inflated data that is not the entry");
        // One byte less allowed, the same entry is refused as too long.
        if (!data.empty()) {
            bool over = false;
            try {
                const PartBuffer less = zip.inflate(entry, data.size() - 1, over);
                if (!over || !less.empty())
                    fault("an entry longer than its limit not refused");
            } catch (const PackageError&) {
                fault("an entry that inflated refused as damaged under a lower limit");
            }
        }
    }

    // Every part through the part reader, the XML ones parsed too.
    PackageLimits limits;
    limits.entries = kMaxEntries;
    limits.partSize = 256u << 10;
    limits.inflatedTotal = 1u << 20;
    limits.treeBase = 4u << 20;
    try {
        PartReader reader(zip, limits);
        std::uint64_t total = 0;
        for (const ZipEntry& entry : entries) {
            const PartBuffer data = reader.inflate(entry.name);
            if (data.size() > limits.partSize)
                fault("a part longer than the part limit");
            total += data.size();
            if (total > limits.inflatedTotal)
                fault("parts longer in all than the total limit");
            const std::string folded = ZipReader::foldName(entry.name);
            if (folded.ends_with(".xml") || folded.ends_with(".rels"))
                reader.parse(entry.name);
        }
        reader.mainPart();
    } catch (const PackageError&) {
    }

    // The entries copied as they are: the copy reads back as the same entries.
    StringSink sink;
    try {
        ZipWriter writer(sink);
        for (const ZipEntry& entry : entries)
            zip.copyRaw(entry, writer);
        writer.finish();
    } catch (const PackageError&) {
        return;
    }
    try {
        const ZipReader copy(sink.bytes(), kMaxEntries);
        if (copy.entries().size() != entries.size())
            fault("the copy has other entries");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ZipEntry& a = entries[i];
            const ZipEntry& b = copy.entries()[i];
            if (a.name != b.name || a.method != b.method || a.crc != b.crc || a.size != b.size
                || a.compressedSize != b.compressedSize)
                fault("the copy has other entries");
        }
    } catch (const PackageError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fault("the copy does not read");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        if (data[0] % 2 == 0) {
            const ZipReader zip(rest, kMaxEntries);
            check(zip, rest.size());
        } else {
            std::string file(rest);
            if (file.size() <= (64u << 10))
                file.resize((64u << 10) + 1, '\0');
            std::ofstream(filePath(), std::ios::binary | std::ios::trunc) << file;
            const std::unique_ptr<ZipReader> zip = ZipReader::openFile(filePath(), kMaxEntries);
            check(*zip, file.size());
        }
    } catch (const PackageError&) {
    }
    return 0;
}

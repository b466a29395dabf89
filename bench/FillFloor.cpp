/*
 * Rewrites a package with the least work a fill can take. Each entry of the input either goes to
 * the writer as its compressed bytes or, when its name is among the changed parts, passes through
 * recompress first. The input is held in memory once and read in two ways: ZipReader lists and
 * copies entries, while libzip inflates them.
 */
#include "FillFloor.h"

#include "package/AtomicFile.h"
#include "docx/WordApplication.h"
#include "package/ZipReader.h"
#include "package/ZipWriter.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

using namespace vormid::engine;
using namespace vormid::package;

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Inflates the entry and deflates it again at level 6 as it comes, 64 kB at a time: the
// least any filler does, holding nothing of the part but what zlib holds.
std::string recompress(zip_t* archive, const ZipEntry& entry, std::uint32_t& crc, std::uint64_t& size)
{
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive, entry.index, 0), &zip_fclose);
    if (!file)
        throw EngineError("zip_fopen_index");
    z_stream z{};
    // Negative window bits ask for raw deflate without the zlib header and trailer, as ZIP entries
    // store it.
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EngineError("deflateInit2");
    std::string out;
    char input[64 * 1024];
    char output[64 * 1024];
    crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    size = 0;
    for (bool last = false; !last;) {
        const zip_int64_t read = zip_fread(file.get(), input, sizeof input);
        if (read < 0)
            throw EngineError("zip_fread");
        // The empty read at the end still makes a pass, in which Z_FINISH writes out what deflate
        // holds back. An empty part thus also gets a complete stream.
        last = read == 0;
        crc = static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(input), static_cast<std::size_t>(read)));
        size += static_cast<std::uint64_t>(read);
        z.next_in = reinterpret_cast<Bytef*>(input);
        z.avail_in = static_cast<uInt>(read);
        do {
            z.next_out = reinterpret_cast<Bytef*>(output);
            z.avail_out = sizeof output;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            // A full output buffer may mean that more is waiting, so deflate is called again until
            // it leaves room.
            out.append(output, sizeof output - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

} // namespace

void fillFloor(const std::filesystem::path& input, const std::filesystem::path& output, const std::vector<std::string>& changedParts)
{
    const std::string bytes = readFile(input);
    ZipReader zip(bytes, 10000);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller, so bytes must outlive archive; it is declared first
    // and destroyed last.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr,
                                                           &zip_discard);
    zip_error_fini(&error);
    if (!archive)
        throw EngineError("zip_open_from_source");
    AtomicFile file(output);
    ZipWriter writer(file);
    for (const ZipEntry& entry : zip.entries()) {
        if (std::find(changedParts.begin(), changedParts.end(), entry.name) == changedParts.end()) {
            zip.copyRaw(entry, writer);
            continue;
        }
        ZipEntryHeader header = ZipReader::headerOf(entry);
        // Fills in the checksum and inflated size of the header, so it has to run before addEntry.
        const std::string compressed = recompress(archive.get(), entry, header.crc, header.size);
        // Method 8 is deflate, whatever method the entry had before.
        header.method = 8;
        writer.addEntry(header, compressed);
    }
    writer.finish();
    file.commit();
}

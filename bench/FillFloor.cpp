#include "FillFloor.h"

#include "AtomicFile.h"
#include "WordApplication.h"
#include "ZipReader.h"
#include "ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace vormid::engine;

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Raw deflate at level 6, the whole buffer in one call, as a zip entry holds it.
std::string deflateLevel6(const std::string& data, std::uint32_t& crc)
{
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EngineError("deflateInit2");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        throw EngineError("deflate");
    crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    return out;
}

} // namespace

void fillFloor(const std::filesystem::path& input, const std::filesystem::path& output, const std::vector<std::string>& changedParts)
{
    const std::string bytes = readFile(input);
    ZipReader zip(bytes, 10000);
    AtomicFile file(output);
    ZipWriter writer(file);
    for (const ZipEntry& entry : zip.entries()) {
        if (std::find(changedParts.begin(), changedParts.end(), entry.name) == changedParts.end()) {
            zip.copyRaw(entry, writer);
            continue;
        }
        bool exceeded = false;
        const std::string data = zip.inflate(entry, 256u << 20, exceeded);
        ZipEntryHeader header = ZipReader::headerOf(entry);
        const std::string compressed = deflateLevel6(data, header.crc);
        header.method = 8;
        header.size = data.size();
        writer.addEntry(header, compressed);
    }
    writer.finish();
    file.commit();
}

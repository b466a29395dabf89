// The deflater that compresses changed parts in chunks on several threads: whatever the
// length of the stream and the pieces it is written in, the chunks joined inflate to the
// bytes written, the CRC and size match them, and the chunks share their history.

#include "package/Deflater.h"
#include "package/PackageError.h"

#include <QTest>

#include <zlib.h>

#include <random>

using namespace vormid::package;

namespace {

// Returns the inflated bytes only if the input is exactly one finished stream, and otherwise a
// marker text that no test's data equals.
std::string inflateRaw(const std::string& compressed, std::size_t expected)
{
    z_stream z{};
    // Negative window bits mean raw deflate, without zlib's header and checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    // The 16 spare bytes let a stream that inflates to too much show up as a longer string.
    std::string out(expected + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Input left over means the stream ended early, as it would if a chunk before the last were
    // marked final.
    const bool wholeStream = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return wholeStream ? out : std::string("<not one complete deflate stream>");
}

// Text that compresses well only when a chunk may refer to the bytes before it: one random
// 20 kB block over and over.
std::string repeatedNoise(std::size_t size)
{
    // The seed is fixed, so sizes repeat between runs. Noise hardly compresses by itself, and
    // 20000 bytes fit in deflate's 32 kB window, so each repeat can refer to the one before.
    std::mt19937 random(11);
    std::string block(20000, '\0');
    for (char& c : block)
        c = static_cast<char>(random());
    std::string bytes;
    while (bytes.size() < size)
        bytes += block;
    bytes.resize(size);
    return bytes;
}

// The size one unbroken zlib stream needs for the same data, as the measure for the chunked one.
std::size_t zlibAlone(const std::string& data)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // With room for deflateBound's worst case, a single deflate call with Z_FINISH completes the
    // stream.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const std::size_t size = z.total_out;
    deflateEnd(&z);
    return size;
}

} // namespace

// The tests take zlib itself as the judge: it inflates what the Deflater made, computes the CRC to
// compare, and gives the size to measure against. Lengths are built from kChunkSize and
// kWholeUpTo, so the boundary cases follow those constants when they change.
class tst_Deflater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void quickEffort_data();
    void quickEffort();
    void crcOnlyAfterFinish();
    void abandonedStreamStopsCleanly();
};

void tst_Deflater::roundTrip_data()
{
    QTest::addColumn<qulonglong>("size");
    QTest::addColumn<qulonglong>("piece");
    QTest::addColumn<qulonglong>("expected"); // what the deflater is told to expect
    const qulonglong chunk = Deflater::kChunkSize;
    const qulonglong whole = Deflater::kWholeUpTo;
    // The piece is the step of the writing loop, so it must not be zero even here, where write is
    // never called.
    QTest::newRow("empty") << 0ull << 1ull << 0ull;
    QTest::newRow("one byte") << 1ull << 1ull << 0ull;
    QTest::newRow("under a chunk, byte by byte") << 5000ull << 1ull << 0ull;
    QTest::newRow("exactly a chunk") << chunk << chunk << 0ull;
    QTest::newRow("a chunk and a byte") << chunk + 1 << 4096ull << 0ull;
    QTest::newRow("exactly three chunks in odd pieces") << 3 * chunk << 7777ull << 0ull;
    QTest::newRow("many chunks in one write") << 13 * chunk + 17 << 13 * chunk + 17 << 0ull;
    QTest::newRow("many chunks in small pieces") << 9 * chunk + 5 << 1000ull << 0ull;
    QTest::newRow("expected short enough, kept whole") << 8 * chunk + 3 << 5000ull << 8 * chunk + 3;
    // The promise of four chunks is too low, and the data goes past kWholeUpTo, so the deflater
    // has to cope with an estimate proved wrong midway.
    QTest::newRow("expected short, grows past the bound") << whole + 3 * chunk + 5 << 4096ull << 4 * chunk;
    QTest::newRow("expected long") << 20 * chunk << 65536ull << 20 * chunk;
}

// The compressed size may exceed zlib's by 64 bytes and one for every 5000 of data: 264 for a
// million bytes. That is far less than the 20000 or so that storing the block once more would
// cost.
void tst_Deflater::roundTrip()
{
    QFETCH(qulonglong, size);
    QFETCH(qulonglong, piece);
    QFETCH(qulonglong, expected);
    const std::string data = repeatedNoise(size);
    // -1 is zlib's default level, the one zlibAlone uses, so the two sizes can be compared.
    Deflater deflater(-1, expected);
    for (std::size_t at = 0; at < data.size(); at += piece)
        deflater.write(data.data() + at, std::min<std::size_t>(piece, data.size() - at));
    const std::string compressed = deflater.finish();

    QVERIFY(inflateRaw(compressed, data.size()) == data);
    QCOMPARE(deflater.size(), static_cast<std::uint64_t>(data.size()));
    QCOMPARE(deflater.crc(), static_cast<std::uint32_t>(crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size())));
    // A chunk that did not start from the bytes before it would store the 20 kB block again.
    QVERIFY2(compressed.size() <= zlibAlone(data) + 64 + data.size() / 5000,
             qPrintable(QString("%1 bytes against %2").arg(compressed.size()).arg(zlibAlone(data))));
}

void tst_Deflater::quickEffort_data()
{
    QTest::addColumn<qulonglong>("size");
    QTest::addColumn<qulonglong>("expected");
    const qulonglong several = 3 * Deflater::kChunkSize + 100000;
    QTest::newRow("under a chunk") << 60000ull << 0ull;
    QTest::newRow("several chunks") << several << 0ull;
    QTest::newRow("several chunks, kept whole") << several << several;
}

// Quick compresses a short stream otherwise, and a long one exactly as usual.
void tst_Deflater::quickEffort()
{
    QFETCH(qulonglong, size);
    QFETCH(qulonglong, expected);
    std::string data;
    // The changing number keeps the paragraphs from being identical, which leaves the two efforts
    // something to differ in.
    for (int k = 0; data.size() < size; ++k)
        data += "<w:p><w:r><w:t>Значение поля №" + std::to_string(k % 997) + "</w:t></w:r></w:p>";
    // May cut a UTF-8 letter in two, which is harmless, as only bytes are compared.
    data.resize(size);
    const auto compressed = [&data, expected](Deflater::Effort effort) {
        Deflater deflater(-1, expected, effort);
        deflater.write(data.data(), data.size());
        return deflater.finish();
    };
    const std::string usual = compressed(Deflater::Effort::Usual);
    const std::string quick = compressed(Deflater::Effort::Quick);
    QVERIFY(inflateRaw(quick, data.size()) == data);
    // Beyond one chunk the two outputs must match byte for byte, whether or not the length was
    // foretold. In a short stream they must differ, which proves that the effort has an effect.
    if (size > Deflater::kChunkSize)
        QVERIFY(quick == usual);
    else
        QVERIFY(quick != usual);
}

// Finishing is the turning point: before it crc() throws, even with three full chunks written, and
// after it write() throws.
void tst_Deflater::crcOnlyAfterFinish()
{
    Deflater deflater;
    const std::string data = repeatedNoise(3 * Deflater::kChunkSize);
    deflater.write(data.data(), data.size());
    QVERIFY_THROWS_EXCEPTION(PackageError, deflater.crc());
    deflater.finish();
    QCOMPARE(deflater.crc(), static_cast<std::uint32_t>(crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size())));
    QVERIFY_THROWS_EXCEPTION(PackageError, deflater.write("x", 1));
}

// A save that fails half-way drops its deflater with chunks still being compressed.
void tst_Deflater::abandonedStreamStopsCleanly()
{
    const std::string data = repeatedNoise(20 * Deflater::kChunkSize);
    for (int i = 0; i < 20; ++i) {
        Deflater deflater;
        // A twentieth of the data is one chunk, so the rounds write 1 to 20 chunks and the
        // destructor meets a different amount of work each time. Nothing is compared: a crash or a
        // hang is the failure.
        deflater.write(data.data(), data.size() / 20 * static_cast<std::size_t>(i + 1));
    }
}

QTEST_GUILESS_MAIN(tst_Deflater)
#include "tst_Deflater.moc"

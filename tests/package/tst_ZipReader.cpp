// Reading zip archives as the office programs and zip tools write them: ZIP64, data
// descriptors, comments, Info-ZIP's UTF-8 names; refusing what is inconsistent or cannot be
// read; and the entries' times kept as stored, whatever the time zone.

#include "package/Deflater.h"
#include "package/PackageError.h"
#include "package/ZipReader.h"
#include "package/ZipWriter.h"
#include "util/DocxPackage.h"

#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>

using namespace vormid::package;
using vormid::test::DocxPackage;

namespace {

// Builds zip archives byte by byte in memory and checks that ZipReader gives back their parts or
// refuses them with the expected message. build() turns a list of Part and a Layout into a whole
// archive: local headers with data, then the directory, then the end records. patched(),
// withEndField(), withRecord() and recordOf() alter a finished archive at fixed offsets, so they
// depend on the exact field sizes build() writes. The _data slots prepare the archives; the test
// slots read them, mostly through contents(), and compare with expected() or with a fragment of
// the error text.
struct Part
{
    std::string name;
    std::string data;
    // False stores the bytes as they are (method 0), so a test can find them in the archive and
    // change them, or hide another header among them.
    bool deflate = true;
};

// How an archive is laid out beyond the plain form.
struct Layout
{
    bool descriptors = false; // sizes and checksum after the data, zeros in the local header
    bool zip64 = false;       // sizes and offsets in ZIP64 fields and records
    std::string comment;
    std::string unicodeName;  // Info-ZIP's UTF-8 name of the first part, its raw name in CP437
    std::uint16_t flags = 0;  // more general-purpose flags for every part
    std::optional<std::uint16_t> method; // stated instead of the real one
    std::optional<std::uint32_t> size;   // ... and the size
    std::uint16_t dosTime = 0x6000;      // 12:00:00
    std::uint16_t dosDate = (41 << 9) | (6 << 5) | 1; // 2021-06-01
};

// Appends the low bytes of value, lowest first, as zip fields are laid out: 0x04034b50 in 4 bytes
// becomes "PK\3\4". Higher bytes are dropped without notice, so the caller picks a width that
// holds the value.
void le(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t crcOf(const std::string& data)
{
    return static_cast<std::uint32_t>(crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

std::string deflated(const std::string& data)
{
    Deflater deflater;
    deflater.write(data.data(), data.size());
    return deflater.finish();
}

// Sizes and offsets are taken from the strings as they grow, so the order of the appends is the
// layout of the file. The directory is gathered apart and added after the last part, when its own
// offset is known.
std::string build(const std::vector<Part>& parts, const Layout& layout = {})
{
    std::string archive;
    std::string directory;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        const std::string stored = part.deflate ? deflated(part.data) : part.data;
        const std::uint16_t method = layout.method.value_or(part.deflate ? 8 : 0);
        // Bit 3 announces a data descriptor after the data. It is combined with layout.flags,
        // which lets a test set bit 0 (encrypted) or bit 11 (UTF-8 name) on its own.
        const std::uint16_t flags = layout.flags | (layout.descriptors ? 1u << 3 : 0);
        const std::uint32_t crc = crcOf(part.data);
        // Only the uncompressed size can be misstated; the compressed size and the checksum stay
        // those of the real data.
        const std::uint64_t size = layout.size.value_or(part.data.size());
        // Taken before the local header is appended, so this is where that header starts, as the
        // directory must state it.
        const std::uint64_t offset = archive.size();
        // All ones in a 32-bit field sends the reader to the ZIP64 extra field for the real value.
        // Zero means plain form, which is why the conditionals below test small itself.
        const std::uint64_t small = layout.zip64 ? 0xFFFFFFFF : 0;
        std::string localExtra;
        if (layout.zip64) {
            le(localExtra, 0x0001, 2);
            // Two 8-byte sizes make 16. The directory's field further down has the offset as well,
            // hence 24 there.
            le(localExtra, 16, 2);
            le(localExtra, size, 8);
            le(localExtra, stored.size(), 8);
        }
        le(archive, 0x04034b50, 4);
        le(archive, layout.zip64 ? 45 : 20, 2);
        le(archive, flags, 2);
        le(archive, method, 2);
        le(archive, layout.dosTime, 2);
        le(archive, layout.dosDate, 2);
        // With descriptors the three fields are zero even in ZIP64 form; the directory still has
        // the checksum, and the sizes or their ZIP64 markers.
        le(archive, layout.descriptors ? 0 : crc, 4);
        le(archive, layout.descriptors ? 0 : small ? small : stored.size(), 4);
        le(archive, layout.descriptors ? 0 : small ? small : size, 4);
        le(archive, part.name.size(), 2);
        le(archive, localExtra.size(), 2);
        archive += part.name + localExtra + stored;
        if (layout.descriptors) {
            le(archive, 0x08074b50, 4);
            le(archive, crc, 4);
            // The descriptor's sizes widen to 8 bytes in ZIP64 form, so a reader has to know the
            // form to tell where the descriptor ends.
            le(archive, stored.size(), layout.zip64 ? 8 : 4);
            le(archive, size, layout.zip64 ? 8 : 4);
        }
        std::string extra;
        if (layout.zip64) {
            le(extra, 0x0001, 2);
            le(extra, 24, 2);
            le(extra, size, 8);
            le(extra, stored.size(), 8);
            le(extra, offset, 8);
        }
        if (i == 0 && !layout.unicodeName.empty()) {
            le(extra, 0x7075, 2);
            // The field holds a version byte, a 4-byte checksum of the raw name and then the UTF-8
            // name, hence 5 plus its length. The checksum ties it to the raw name in the header.
            // Only the directory gets this field, not the local header.
            le(extra, 5 + layout.unicodeName.size(), 2);
            le(extra, 1, 1);
            le(extra, crcOf(part.name), 4);
            extra += layout.unicodeName;
        }
        le(directory, 0x02014b50, 4);
        le(directory, 0x0314, 2); // made by Unix
        le(directory, layout.zip64 ? 45 : 20, 2);
        le(directory, flags, 2);
        le(directory, method, 2);
        le(directory, layout.dosTime, 2);
        le(directory, layout.dosDate, 2);
        le(directory, crc, 4);
        le(directory, small ? small : stored.size(), 4);
        le(directory, small ? small : size, 4);
        le(directory, part.name.size(), 2);
        le(directory, extra.size(), 2);
        le(directory, 0, 2); // comment
        le(directory, 0, 2); // disk
        le(directory, 0, 2); // internal attributes
        // The upper half of the external attributes is the Unix mode, here a regular file with
        // rw-r--r--, in keeping with the Unix mark above.
        le(directory, 0100644u << 16, 4);
        le(directory, small ? small : offset, 4);
        directory += part.name + extra;
    }
    const std::uint64_t directoryOffset = archive.size();
    archive += directory;
    if (layout.zip64) {
        const std::uint64_t record = archive.size();
        le(archive, 0x06064b50, 4);
        // The record's length without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        le(archive, 44, 8);
        le(archive, 45, 2);
        le(archive, 45, 2);
        le(archive, 0, 4);
        le(archive, 0, 4);
        le(archive, parts.size(), 8);
        le(archive, parts.size(), 8);
        le(archive, directory.size(), 8);
        le(archive, directoryOffset, 8);
        // The locator sits right before the plain end record and gives the offset of the ZIP64
        // record, so a reader coming from the end of the file can reach it.
        le(archive, 0x07064b50, 4);
        le(archive, 0, 4);
        le(archive, record, 8);
        le(archive, 1, 4);
    }
    // This record is 22 bytes without a comment. The helpers that count back from the end of the
    // archive rely on that number.
    le(archive, 0x06054b50, 4);
    le(archive, 0, 2);
    le(archive, 0, 2);
    le(archive, layout.zip64 ? 0xFFFF : parts.size(), 2);
    le(archive, layout.zip64 ? 0xFFFF : parts.size(), 2);
    le(archive, layout.zip64 ? 0xFFFFFFFF : directory.size(), 4);
    le(archive, layout.zip64 ? 0xFFFFFFFF : directoryOffset, 4);
    le(archive, layout.comment.size(), 2);
    return archive + layout.comment;
}

// Lets a table row state just what differs from the plain form. The parameter is a plain function
// pointer, so the lambdas passed here cannot capture anything.
Layout layout(void (*change)(Layout&))
{
    Layout layout;
    change(layout);
    return layout;
}

// Covers a tiny deflated part, a highly compressible one with Cyrillic text, and a stored binary
// one. Several rows below use the order and the names, so a change here reaches them too.
const std::vector<Part> kParts = {{"[Content_Types].xml", "<Types/>"},
                                  {"word/document.xml", std::string(5000, 'x') + "<w:t>Договор</w:t>"},
                                  {"word/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\7'), false}};

// Name -> inflated bytes, through the reader.
std::vector<std::pair<std::string, std::string>> contents(const ZipReader& reader)
{
    std::vector<std::pair<std::string, std::string>> read;
    for (const ZipEntry& entry : reader.entries()) {
        bool exceeded = false;
        // The bytes are copied out because the inflated buffer is a temporary that ends with this
        // statement. The limit of 1 MiB is far above the test parts, so exceeded is not looked at.
        read.emplace_back(entry.name, std::string(reader.inflate(entry, 1u << 20, exceeded).view()));
    }
    return read;
}

// Same shape and order as contents() returns, so comparing the two also checks the order of the
// entries.
std::vector<std::pair<std::string, std::string>> expected(const std::vector<Part>& parts)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Part& part : parts)
        entries.emplace_back(part.name, part.data);
    return entries;
}

// An archive with the first bytes that read find changed.
std::string patched(std::string archive, const std::string& find, const std::string& replacement)
{
    // The text must be present, or replace() throws. Local headers come before the directory, so a
    // part's name is changed in its local header and left alone in the directory. Callers keep the
    // length the same, as the stored offsets would no longer fit otherwise.
    const std::size_t at = archive.find(find);
    archive.replace(at, find.size(), replacement);
    return archive;
}

// An archive without a comment, with a field of its end record changed (offset from the
// record's start).
std::string withEndField(std::string archive, std::size_t offset, std::uint64_t value, int bytes)
{
    std::string field;
    le(field, value, bytes);
    archive.replace(archive.size() - 22 + offset, field.size(), field);
    return archive;
}

// An archive without a comment, with one more directory record after its own (the counts
// and the directory's size in the end record made to agree).
std::string withRecord(std::string archive, const std::string& record)
{
    // Offsets from here: 8 and 10 hold the two entry counts, 12 the directory's size, 16 its
    // offset. The offset stays right because the new record goes in behind the directory.
    const std::size_t end = archive.size() - 22;
    std::string counts;
    // Only the low byte of the count and the low two bytes of the size are read, enough for the
    // small archives used here. The casts keep bytes above 0x7F from turning negative where char
    // is signed.
    const auto count = static_cast<unsigned char>(archive[end + 8]) + 1u;
    le(counts, count, 2);
    le(counts, count, 2);
    le(counts, static_cast<unsigned char>(archive[end + 12]) + 256u * static_cast<unsigned char>(archive[end + 13]) + record.size(), 4);
    // Done before the insert, which moves the end record and would make these positions wrong.
    archive.replace(end + 8, counts.size(), counts);
    archive.insert(end, record);
    return archive;
}

// The directory record of the only part of an archive, pointing to its local header at offset.
std::string recordOf(const std::string& archive, std::uint32_t offset)
{
    const std::size_t at = archive.find("PK\x01\x02");
    // From the first directory signature up to the 22-byte end record, so the archive must have a
    // single part, no comment and no ZIP64 records.
    std::string record = archive.substr(at, archive.size() - 22 - at);
    std::string field;
    le(field, offset, 4);
    // The local header's offset is the last fixed field of a directory record, at bytes 42 to 45;
    // the name follows it.
    record.replace(42, 4, field);
    return record;
}

} // namespace

class tst_ZipReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void limit_data();
    void limit();
    void timesKeptAsStored();
};

void tst_ZipReader::reads_data()
{
    QTest::addColumn<std::string>("archive");
    QTest::addColumn<std::vector<Part>>("parts");
    QTest::addColumn<bool>("utf8Name");
    QTest::newRow("as libzip writes it") << DocxPackage::zip(expected(kParts)) << kParts << false;
    QTest::newRow("plain") << build(kParts) << kParts << false;
    QTest::newRow("data descriptors") << build(kParts, layout([](Layout& l) { l.descriptors = true; })) << kParts << false;
    QTest::newRow("ZIP64") << build(kParts, layout([](Layout& l) { l.zip64 = true; })) << kParts << false;
    QTest::newRow("ZIP64 with data descriptors") << build(kParts, layout([](Layout& l) { l.descriptors = true; l.zip64 = true; })) << kParts << false;
    // The last end signature in this file is inside the comment, 14 bytes before the end, too near
    // for a 22-byte record. A reader that simply takes the last signature goes wrong here.
    QTest::newRow("a comment holding an end signature")
        << build(kParts, layout([](Layout& l) { l.comment = std::string("PK\x05\x06", 4) + "конец"; })) << kParts << false;
    // Puts the end record 20022 bytes before the end of the file, so looking at a short tail is
    // not enough.
    QTest::newRow("a long comment") << build(kParts, layout([](Layout& l) { l.comment = std::string(20000, 'c'); }))
                                    << kParts << false;
    std::vector<Part> renamed = kParts;
    renamed[0].name = "\x84\xAE\xA3\xAE\xA2\xAE\xE0.xml"; // "Договор" in CP866
    std::vector<Part> unicode = kParts;
    unicode[0].name = "Договор.xml";
    QTest::newRow("Info-ZIP's UTF-8 name") << build(renamed, layout([](Layout& l) { l.unicodeName = "Договор.xml"; })) << unicode << true;
    QTest::newRow("name marked UTF-8") << build(unicode, layout([](Layout& l) { l.flags = 1u << 11; })) << unicode << true;
    // Without the flag or the extra field the name comes back as its raw bytes, not converted, and
    // utf8Name is false.
    QTest::newRow("name in a DOS code page") << build(renamed) << renamed << false;
}

void tst_ZipReader::reads()
{
    QFETCH(std::string, archive);
    QFETCH(std::vector<Part>, parts);
    QFETCH(bool, utf8Name);
    const ZipReader reader(archive, 100);
    QCOMPARE(contents(reader), expected(parts));
    QCOMPARE(reader.entries().front().utf8Name, utf8Name);
    // Part names are found whatever the case of their letters: the archive has
    // "word/document.xml".
    QVERIFY(reader.find("WORD/Document.xml"));

    // The same read from a file, its data read when asked for.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("a.zip")).toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reader opens it. Binary mode keeps newline bytes as they are.
    std::ofstream(path, std::ios::binary) << archive;
    const std::unique_ptr<ZipReader> fromFile = ZipReader::openFile(path, 100);
    QCOMPARE(contents(*fromFile), expected(parts));
}

void tst_ZipReader::refuses_data()
{
    QTest::addColumn<std::string>("archive");
    QTest::addColumn<QString>("reason");
    const std::string plain = build(kParts);
    const std::string image = kParts[2].data;
    // Leaves 12 of the end record's 22 bytes: its signature is there, the record is not whole.
    QTest::newRow("no end record") << plain.substr(0, plain.size() - 10) << QStringLiteral("это не zip-архив, либо файл обрезан");
    QTest::newRow("encrypted") << build(kParts, layout([](Layout& l) { l.flags = 1; })) << QStringLiteral("части архива зашифрованы");
    QTest::newRow("local header of another part")
        << patched(plain, "word/document.xml", "word/documenT.xml") << QStringLiteral("не сходится с оглавлением");
    QTest::newRow("directory beyond the file") << withEndField(plain, 16, 0x7FFFFFFF, 4)
                                               << QStringLiteral("оглавление не на своём месте");
    QTest::newRow("several volumes") << withEndField(plain, 4, 1, 2) << QStringLiteral("архив из нескольких томов");
    QTest::newRow("bzip2") << build(kParts, layout([](Layout& l) { l.method = 12; })) << QStringLiteral("сжата неизвестным способом (12)");
    // The image is stored, so its bytes stand in the archive as they are. One byte past the PNG
    // signature goes from 7 to 6, with the length unchanged, so just the checksum can tell.
    QTest::newRow("checksum that does not match")
        << patched(plain, image, std::string(image).replace(20, 1, "\6")) << QStringLiteral("не сходится контрольная сумма");
    // A part whose data holds another part's header and data, and a second name (Info-ZIP's
    // UTF-8 one) for the same header: copied as they are, such entries would make a saved
    // document many times the size of the template.
    const std::string inner = build({{"b.xml", "<b/>", false}});
    // The inner archive is cut before its directory, leaving the local header and data of b.xml.
    // They must be stored, or the header would not appear in the file as bytes.
    const std::string nested = build({{"a.xml", inner.substr(0, inner.find("PK\x01\x02")), false}});
    // The data of a.xml starts after a 30-byte local header and a 5-byte name, so the header of
    // b.xml is at 35.
    QTest::newRow("a part inside another") << withRecord(nested, recordOf(inner, 30 + 5))
                                           << QStringLiteral("части «a.xml» и «b.xml» занимают одни и те же байты");
    const std::vector<Part> one = {{"a.xml", "<a/>"}};
    // Both records have the raw name a.xml, which agrees with the local header at 0; they differ
    // in the extra field alone. So it is the shared bytes that give the refusal.
    QTest::newRow("one header under two names")
        << withRecord(build(one), recordOf(build(one, layout([](Layout& l) { l.unicodeName = "c.xml"; })), 0))
        << QStringLiteral("части «a.xml» и «c.xml» занимают одни и те же байты");
    std::string cut = build({{"word/document.xml", std::string(20000, 'a') + "конец"}});
    QTest::newRow("size smaller than what inflates") << build(kParts, layout([](Layout& l) { l.size = 10; }))
                                                     << QStringLiteral("не сходится контрольная сумма");
    // The same data deflates to the same stream, so its first 8 bytes locate the part's data. 0xFF
    // there gives a block type of 3, which deflate does not allow.
    QTest::newRow("deflate data damaged") << patched(cut, deflated(std::string(20000, 'a') + "конец").substr(0, 8),
                                                     std::string(8, '\xFF'))
                                          << QStringLiteral("повреждена");
}

void tst_ZipReader::refuses()
{
    QFETCH(std::string, archive);
    QFETCH(QString, reason);
    try {
        // Some faults show when the directory is read, others only when a part's data is, so both
        // steps are inside the try and the read result is not needed.
        const ZipReader reader(archive, 100);
        contents(reader);
        QFAIL("the archive was read");
    } catch (const PackageError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
    }
}

void tst_ZipReader::limit_data()
{
    QTest::addColumn<std::string>("archive");
    // Above the 200,000 bytes that limit() allows. The stated sizes fall on either side of that
    // limit, so trusting the header alone would let the small one through.
    const std::string zeros(300'000, '\0');
    QTest::newRow("size as it is") << build({{"a.xml", zeros}});
    QTest::newRow("size stated small") << build({{"a.xml", zeros}}, layout([](Layout& l) { l.size = 10; }));
    QTest::newRow("size stated huge") << build({{"a.xml", zeros}}, layout([](Layout& l) { l.size = 0xFFFFFFF0; }));
    QTest::newRow("stored") << build({{"a.xml", zeros, false}});
}

// An entry that inflates to more than the limit is refused as too long, whatever its headers
// say, with nothing returned.
void tst_ZipReader::limit()
{
    QFETCH(std::string, archive);
    const ZipReader reader(archive, 100);
    bool exceeded = false;
    QVERIFY(reader.inflate(reader.entries().front(), 200'000, exceeded).empty());
    QVERIFY(exceeded);
}

void tst_ZipReader::timesKeptAsStored()
{
    // 02:30 on 2021-03-28 does not exist in Berlin (the clocks go from 2:00 to 3:00): a time
    // taken through the local clock comes back as 03:30.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // Hours are in the top 5 bits, minutes in the next 6, and the low 5 count two-second steps.
    // Being constexpr lets the lambda below use both values without a capture.
    constexpr std::uint16_t time = (2 << 11) | (30 << 5);
    constexpr std::uint16_t date = (41 << 9) | (3 << 5) | 28;
    const ZipReader reader(build(kParts, layout([](Layout& l) { l.dosTime = time; l.dosDate = date; })), 100);
    // The zone is restored before the first comparison, because a failed QCOMPARE returns at once
    // and would leave the Berlin zone to whatever runs next.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    for (const ZipEntry& entry : reader.entries()) {
        QCOMPARE(ZipReader::headerOf(entry).dosTime, time);
        QCOMPARE(ZipReader::headerOf(entry).dosDate, date);
    }
}

QTEST_GUILESS_MAIN(tst_ZipReader)
#include "tst_ZipReader.moc"

// Opening a document: what is accepted, and every kind of file that is refused with a
// message naming the file and the reason, without anything written.

#include "package/Deflater.h"
#include "docx/DocxBuilder.h"
#include "docx/DocxDocument.h"
#include "package/StringSink.h"
#include "docx/WordApplication.h"
#include "package/ZipWriter.h"
#include "util/DocxPackage.h"
#include "util/TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace vormid::engine;
using namespace vormid::package;
using vormid::test::DocxPackage;

namespace {

// The Types element is left open here, and contentTypes() adds the override and closes it.
const std::string kContentTypesHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
const std::string kDocumentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const std::string kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The part is given without a leading slash, as the zip entry is named; the slash that PartName
// needs is added here. Anything in extra lands before the closing tag.
std::string contentTypes(const std::string& part, const std::string& type, const std::string& extra = {})
{
    return kContentTypesHead + "<Override PartName=\"/" + part + "\" ContentType=\"" + type + "\"/>" + extra + "</Types>";
}

// The target is written as given, so callers can pass a relative, an absolute or an escaping path.
// With another type the package has a relationship but no main document.
std::string packageRelationships(const std::string& target,
                                 const std::string& type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument")
{
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\""
           + type + "\" Target=\"" + target + "\"/></Relationships>";
}

std::string body(const std::string& prefix, const std::string& content)
{
    const std::string p = prefix.empty() ? "" : prefix + ":";
    const std::string declaration = prefix.empty() ? "xmlns=\"" + kWordNamespace + "\"" : "xmlns:" + prefix + "=\"" + kWordNamespace + "\"";
    return "<" + p + "document " + declaration + "><" + p + "body>" + content + "</" + p + "body></" + p + "document>";
}

// The main part's name goes into three places that have to agree: the content type override, the
// package relationship and the zip entry itself.
std::string package(const std::string& documentXml, const std::string& mainPart = "word/document.xml",
                    const std::string& type = kDocumentType)
{
    return DocxPackage::zip({{"[Content_Types].xml", contentTypes(mainPart, type)},
                             {"_rels/.rels", packageRelationships(mainPart)},
                             {mainPart, documentXml}});
}

// A package whose document part inflates to size bytes of XML; built in pieces so that the
// test itself never holds the inflated bytes.
std::string bigPackage(std::uint64_t size, int parts = 1)
{
    // The writer keeps putting bytes into this sink until finish(), so the sink is declared first
    // and outlives it.
    StringSink sink;
    ZipWriter zip(sink);
    zip.addDeflated("[Content_Types].xml", contentTypes("word/document.xml", kDocumentType));
    zip.addDeflated("_rels/.rels", packageRelationships("word/document.xml"));
    std::string relationships = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Part 0 is the main document and the others are headers, each with its own size bytes of
    // spaces. With parts = 3 the package holds document.xml, header1.xml and header2.xml.
    for (int i = 0; i < parts; ++i) {
        const std::string name = i == 0 ? "word/document.xml" : "word/header" + std::to_string(i) + ".xml";
        Deflater deflater(1);
        const std::string head = i == 0 ? "<w:document xmlns:w=\"" + kWordNamespace + "\"><w:body><w:p><w:r><w:t>"
                                        : "<w:hdr xmlns:w=\"" + kWordNamespace + "\"><w:p><w:r><w:t>";
        deflater.write(head.data(), head.size());
        const std::string spaces(1 << 20, ' ');
        // One block of 1 MiB is written again and again, and the last write is cut to what
        // remains. A size of 900 << 10 takes a single write of 921600 bytes. The tags around the
        // text come on top of size.
        for (std::uint64_t done = 0; done < size; done += spaces.size())
            deflater.write(spaces.data(), static_cast<std::size_t>(std::min<std::uint64_t>(spaces.size(), size - done)));
        const std::string tail = i == 0 ? "</w:t></w:r></w:p></w:body></w:document>" : "</w:t></w:r></w:p></w:hdr>";
        deflater.write(tail.data(), tail.size());
        ZipEntryHeader header;
        header.name = name;
        // The checksum and the size describe the whole uncompressed stream, so they are read after
        // the last write and finish(). The entry header needs both before the entry is added.
        const std::string compressed = deflater.finish();
        header.crc = deflater.crc();
        header.size = deflater.size();
        zip.addEntry(header, compressed);
        // The headers hang on the main document's relationships, with targets relative to word/.
        // The main document itself is reached from _rels/.rels.
        if (i > 0) {
            relationships += "<Relationship Id=\"rIdH" + std::to_string(i)
                             + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header"
                             + std::to_string(i) + ".xml\"/>";
        }
    }
    zip.addDeflated("word/_rels/document.xml.rels", relationships + "</Relationships>");
    // The central directory is written at the end of a zip, so the bytes are not a complete
    // archive until this call, and take() has to come after it.
    zip.finish();
    return sink.take();
}

std::string repeat(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// Hidden entries are included so that a lock or temporary file left beside the document shows up.
// Sorting by name makes two listings comparable whatever order the file system gives.
QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A short write counts as failure just as a failed open does. The file is closed on return, so the
// caller can open it at once.
bool writeFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

} // namespace

// Accepted packages and size limits are tested on bytes in memory through DocxDocument. Refusals
// go through WordApplication and a path on disk, since their messages have to name the file and
// the folder has to stay as it was.
class tst_DocxOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accepts_data();
    void accepts();
    void refuses_data();
    void refuses();
    void refusesMissingAndUnreadable_data();
    void refusesMissingAndUnreadable();
    void limitsCountRealBytes_data();
    void limitsCountRealBytes();
    void wordMarkupFitsTheTreeBound();
};

void tst_DocxOpen::accepts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isTemplate");
    QTest::addColumn<QString>("mainPart");
    // The bytes travel as a QByteArray built from a std::string, so the zero bytes inside a zip
    // survive. A plain char pointer would stop at the first one.
    const auto row = [](const char* name, const std::string& bytes, bool isTemplate, const char* mainPart) {
        QTest::newRow(name) << QByteArray::fromStdString(bytes) << isTemplate << QString::fromLatin1(mainPart);
    };
    row("document", DocxBuilder().paragraph("<q1>").build(), false, "word/document.xml");
    row("template", DocxBuilder().paragraph("<q1>").asTemplate().build(), true, "word/document.xml");
    // The main part lies outside word/, so it can be found through the relationship alone and not
    // by a fixed path.
    row("main part found through the relationships",
        package(body("w", "<w:p><w:r><w:t>&lt;q1&gt;</w:t></w:r></w:p>"), "content/main.xml"), false, "content/main.xml");
    // Elements are recognised by their namespace, so any prefix bound to it works, and so does the
    // default namespace in the next row.
    row("other prefix", package(body("ns0", "<ns0:p><ns0:r><ns0:t>&lt;q1&gt;</ns0:t></ns0:r></ns0:p>")), false,
        "word/document.xml");
    row("default namespace", package(body("", "<p><r><t>&lt;q1&gt;</t></r></p>")), false, "word/document.xml");
    row("stored entries", DocxBuilder().paragraph("<q1>").storeUncompressed().build(), false, "word/document.xml");
    // The relationship's target is absolute and differs in case from the zip entry. The name
    // reported is the one the entry has.
    row("part names differ in case", DocxPackage::zip({{"[Content_Types].xml", contentTypes("word/document.xml", kDocumentType)},
                                                       {"_rels/.rels", packageRelationships("/Word/Document.xml")},
                                                       {"word/document.xml", body("w", "<w:p><w:r><w:t>&lt;q1&gt;</w:t></w:r></w:p>")}}),
        false, "word/document.xml");
}

void tst_DocxOpen::accepts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isTemplate);
    QFETCH(QString, mainPart);
    const auto document = DocxDocument::fromBytes(bytes.toStdString(), "t.docx");
    QCOMPARE(document->isTemplate(), isTemplate);
    QCOMPARE(QString::fromStdString(document->mainPartName()), mainPart);
    // Each row holds a single <q1>, so one expectation serves them all. It shows that the text was
    // really reached, not just that the package opened.
    QCOMPARE(document->anchors(), (std::map<unsigned, std::size_t>{{1, 1}}));
}

void tst_DocxOpen::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The reason is a fragment to be found in the message, not the whole of it. It is read as
    // UTF-8 because it is in Russian.
    const auto row = [](const char* name, const std::string& bytes, const char* reason) {
        QTest::newRow(name) << QByteArray::fromStdString(bytes) << QString::fromUtf8(reason);
    };
    // Half of this package makes the truncated row: the cut takes away the central directory at
    // the end, without which a zip cannot be read.
    const std::string good = DocxBuilder().paragraph("<q1>").header("<q1>").build();
    const std::string okBody = body("w", "<w:p/>");
    std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // Eight leading bytes are padded with 4088 zeros, so the file has the size of a small real one
    // and not just a signature.
    compound.resize(4096, '\0');

    row("empty file", "", "файл пуст");
    row("text file", "Это просто текст, а не документ.\n", "это не zip-архив");
    row("truncated", good.substr(0, good.size() / 2), "это не zip-архив, либо файл обрезан");
    // Neither advice to save it in Word nor the words of the zip reader: what the file is.
    row("old .doc", compound, "старого формата Word (.doc) или документ, защищённый паролем, а программа открывает "
                              "только документы Word (.docx) без пароля");
    // The expected words also occur in the message of the row above, so a single wording can serve
    // both kinds of file.
    row("password-protected .docx", compound + "EncryptedPackage", "защищённый паролем");
    row("zip without content types", DocxPackage::zip({{"word/document.xml", okBody}}),
        "это не документ Word (.docx), а zip-архив другого рода");
    // This archive has no [Content_Types].xml either, yet it has to get a message of its own and
    // not the general one of the row above.
    row("OpenDocument text",
        DocxPackage::zip({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<office:document-content/>"}},
                         false),
        "это документ OpenDocument (.odt), а не документ Word (.docx)");
    // This is no zip, but unlike the plain text row it has to be named for what it is.
    row("RTF document", "{\\rtf1\\ansi Договор}", "это документ RTF (.rtf), а не документ Word (.docx)");
    row("no package relationships",
        DocxPackage::zip({{"[Content_Types].xml", contentTypes("word/document.xml", kDocumentType)}, {"word/document.xml", okBody}}),
        "нет основного документа");
    // The document part is present with the right content type, but the sole relationship is of
    // another type. The part is not looked for by its usual name.
    row("no main document relationship",
        DocxPackage::zip({{"[Content_Types].xml", contentTypes("word/document.xml", kDocumentType)},
                          {"_rels/.rels", packageRelationships("docProps/core.xml", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties")},
                          {"word/document.xml", okBody}}),
        "нет основного документа");
    // Here the relationship is right and its target is absent, so the message can name the part it
    // looked for.
    row("main document missing",
        DocxPackage::zip({{"[Content_Types].xml", contentTypes("word/document.xml", kDocumentType)},
                          {"_rels/.rels", packageRelationships("word/document.xml")}}),
        "нет основного документа «word/document.xml»");
    row("main document outside the package",
        DocxPackage::zip({{"[Content_Types].xml", contentTypes("word/document.xml", kDocumentType)},
                          {"_rels/.rels", packageRelationships("../document.xml")}, {"word/document.xml", okBody}}),
        "нет основного документа");
    row("spreadsheet", package("<workbook/>", "xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"),
        "это не документ Word");
    // The relationship and the content type are both right, so it is the root element, a header's,
    // that gives this one away.
    row("main part is not a document", package("<w:hdr xmlns:w=\"" + kWordNamespace + "\"/>"), "не является документом Word");
    row("malformed XML", package(body("w", "<w:p><w:r><w:t>text</w:r></w:p>")), "ошибка XML в части «word/document.xml»");
    // The body is well formed and the fault sits in the XML declaration, where "?" stands in place
    // of "=".
    row("malformed declaration", package("<?xml version=\"1.0\" standalone?\"yes\"?>" + body("w", "<w:p/>")),
        "ошибка XML в части «word/document.xml»");
    // The main part is fine, so the error has to name the header, which shows that the other parts
    // are parsed on opening too.
    row("malformed header", DocxBuilder().paragraph("x").header("x").part("word/header1.xml", "<w:hdr><w:p>").build(),
        "ошибка XML в части «word/header1.xml»");
    row("malformed content types",
        DocxPackage::zip({{"[Content_Types].xml", "<Types"}, {"_rels/.rels", packageRelationships("word/document.xml")}, {"word/document.xml", okBody}}),
        "ошибка XML в части «[Content_Types].xml»");
    // Expanded, the text would be just 60 characters, six times ten. The refusal is for the
    // declaration itself, whatever its entities would grow to.
    row("DTD with entities",
        package("<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                + body("w", "<w:p><w:r><w:t>&b;</w:t></w:r></w:p>")),
        "объявление DTD");
    // The reason is the same as for internal entities: the document is turned down at the
    // declaration and not for what the entity points to.
    row("external entity",
        package("<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                + body("w", "<w:p><w:r><w:t>&x;</w:t></w:r></w:p>")),
        "объявление DTD");
    // The content type alone marks this document, as no macro part is in the package.
    row("macro-enabled document",
        package(body("w", "<w:p/>"), "word/document.xml", "application/vnd.ms-word.document.macroEnabled.main+xml"), "содержит макросы");
    row("macro-enabled template",
        package(body("w", "<w:p/>"), "word/document.xml", "application/vnd.ms-word.template.macroEnabledTemplate.main+xml"),
        "содержит макросы");
    // Here the main part has its ordinary type and the name vbaProject.bin tells. In the next row
    // the name says nothing and the content type tells, so either one is enough.
    row("VBA project part", DocxBuilder().paragraph("x").part("word/vbaProject.bin", "VBA").build(), "содержит макросы");
    row("VBA project content type",
        DocxBuilder().paragraph("x").part("word/code.bin", "VBA", "application/vnd.ms-office.vbaProject").build(), "содержит макросы");
    // The two names differ in case alone. Part names are compared without regard to case, so these
    // are one part twice, and which of them is meant would be unclear.
    row("duplicate part names",
        DocxPackage::zip({{"[Content_Types].xml", contentTypes("word/document.xml", kDocumentType)},
                          {"_rels/.rels", packageRelationships("word/document.xml")}, {"word/document.xml", okBody},
                          {"Word/Document.xml", okBody}}),
        "повторяется часть");
    std::vector<std::pair<std::string, std::string>> many;
    // The loop includes its upper bound, so it makes 10001 entries, 0 to 10000.
    for (int i = 0; i <= 10000; ++i)
        many.emplace_back("media/" + std::to_string(i), "");
    row("too many entries", DocxPackage::zip(many, false), "слишком много частей");
    // 257 MiB is one more than the limit in the message. The run of spaces compresses so well that
    // the package itself stays small.
    row("zip bomb", bigPackage(257ull << 20), "после распаковки занимает больше 256 МБ");
    // 8 MB of empty elements would take 128 MB as a tree.
    row("markup of nothing but tags", package(body("w", "<w:p>" + repeat("<a/>", 2 << 20) + "</w:p>")),
        "в части «word/document.xml» слишком много элементов XML для её размера");
    // One character over the limit of 4000000 named in the message.
    row("paragraph too long", DocxBuilder().paragraph(std::string(4'000'001, 'x')).build(),
        "в части «word/document.xml» есть абзац длиннее 4000000 знаков");
}

void tst_DocxOpen::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("шаблон.docx"));
    QVERIFY(writeFile(path, bytes.toStdString()));
    // Taken after the document is written and before it is opened, so whatever differs at the end
    // was left by the attempt to open it.
    const QStringList before = listing(dir.path());
    // Declared outside the try block so that its state can still be asked after the exception.
    WordApplication word;
    try {
        word.open(path.toStdString());
        // Reached when nothing was thrown. An exception other than EngineError is not caught here,
        // so it fails the test too.
        QFAIL("the document was opened");
    } catch (const EngineError& e) {
        const QString message = QString::fromUtf8(e.what());
        // The full path has to appear in the message, and the Cyrillic file name shows that it
        // comes through unharmed.
        QVERIFY2(message.startsWith(QStringLiteral("Не удалось открыть документ «") + path + QStringLiteral("»: ")), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(!vormid::test::hasEnglishPhrase(vormid::test::userWords(message)), qPrintable(message));
    }
    // A failed open must not leave a half-opened document behind in the application.
    QVERIFY(!word.hasDocument());
    QCOMPARE(listing(dir.path()), before);
}

void tst_DocxOpen::refusesMissingAndUnreadable_data()
{
    // The kind selects what the test puts at the path. "missing" has no branch there, since
    // nothing needs to be created.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << QStringLiteral("файл не найден");
    QTest::newRow("folder") << "folder" << QStringLiteral("это папка, а не файл");
    QTest::newRow("pipe") << "pipe" << QStringLiteral("это не обычный файл");
    QTest::newRow("unreadable") << "unreadable" << QStringLiteral("нет прав на чтение");
}

void tst_DocxOpen::refusesMissingAndUnreadable()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.docx"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("pipe")) {
        // Opening a pipe for reading waits until something writes to it, and nothing does here.
        // The kind of file has to be checked before such an open, or the test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("unreadable")) {
        // Permissions do not stop root from reading, so the file would open and the test would
        // fail for no fault of the program.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        DocxBuilder().paragraph("x").save(path.toStdString());
        // Write permission alone is left. The temporary folder can still be removed, because
        // deleting a file depends on the rights of its folder.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    try {
        WordApplication().open(path.toStdString());
        QFAIL("the document was opened");
    } catch (const EngineError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
    }
}

void tst_DocxOpen::limitsCountRealBytes_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("lieAboutSize");
    QTest::addColumn<QString>("reason");
    // A single part of 2 MiB breaks the 1 MiB limit for a part, and the message names that part.
    QTest::newRow("one part") << 1 << false << QStringLiteral("часть «word/document.xml» после распаковки занимает больше 1 МБ");
    QTest::newRow("declared small") << 1 << true << QStringLiteral("после распаковки занимает больше 1 МБ");
    // Each part of 921600 bytes is below the limit of 1048576 for one. Two come to about 1.8
    // million and still fit the total of 2097152; the third brings it to about 2.76 million.
    QTest::newRow("parts together") << 3 << false << QStringLiteral("части документа после распаковки занимают больше 2 МБ");
}

void tst_DocxOpen::limitsCountRealBytes()
{
    QFETCH(int, parts);
    QFETCH(bool, lieAboutSize);
    QFETCH(QString, reason);
    // The limits are lowered so that packages of a few megabytes can reach them.
    DocxLimits limits;
    limits.partSize = 1 << 20;
    limits.inflatedTotal = 2 << 20;
    // Each part inflates to 0.9 MB when several, to 2 MB when alone.
    std::string bytes = bigPackage(parts == 1 ? (2 << 20) : 900 << 10, parts);
    if (lieAboutSize) {
        // The central directory and the local header say the part is 100 bytes long.
        const std::string name = "word/document.xml";
        // A zip names an entry twice, in its local header and in the central directory, so both
        // places are patched. The contents are compressed, so the name is not expected to turn up
        // there.
        for (std::size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1)) {
            // A central directory record has 46 bytes before the name, with the uncompressed size
            // at offset 24. A local header has 30, with that size at offset 22. The signature 46
            // bytes back tells which of the two this is.
            const bool central = bytes.compare(at - 46, 4, "PK\x01\x02") == 0;
            const std::size_t sizeField = central ? at - 46 + 24 : at - 30 + 22;
            // The field is four bytes, lowest first, so 100, 0, 0, 0 reads as 100. The data stays
            // as it was and still inflates to 2 MiB, so the limit has to be held against the bytes
            // that come out.
            bytes[sizeField] = 100;
            bytes[sizeField + 1] = bytes[sizeField + 2] = bytes[sizeField + 3] = 0;
        }
    }
    // Within the limits, the same kind of package opens.
    QVERIFY(DocxDocument::fromBytes(bigPackage(100 << 10, parts), "small.docx", limits));
    // The package just opened has the same shape with parts of 100 KiB, so a refusal here comes
    // from the size and not from how the package is built.
    try {
        DocxDocument::fromBytes(bytes, "big.docx", limits);
        QFAIL("the document was opened");
    } catch (const EngineError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
    }
}

void tst_DocxOpen::wordMarkupFitsTheTreeBound()
{
    // Among the densest markup Word writes: a table of short cells, each with its width,
    // a paragraph with its ids and spacing, and a run in bold italics. Held to the ratio
    // alone, it opens.
    const std::string cell =
        "<w:tc><w:tcPr><w:tcW w:w=\"1869\" w:type=\"dxa\"/></w:tcPr><w:p w14:paraId=\"5E2C0F1B\" w14:textId=\"77777777\" "
        "w:rsidR=\"00A13D0C\" w:rsidRDefault=\"00A13D0C\"><w:pPr><w:spacing w:after=\"0\"/></w:pPr><w:r><w:rPr><w:b/><w:i/>"
        "</w:rPr><w:t>1</w:t></w:r></w:p></w:tc>";
    // A cell has 11 elements, so a row of five has 56 with its own, and 4000 rows give 224000
    // elements, many of them holding no text.
    const std::string row = "<w:tr w:rsidR=\"00A13D0C\">" + repeat(cell, 5) + "</w:tr>";
    const std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>" + repeat(row, 4000) + "</w:tbl>";
    DocxLimits limits;
    // Without the fixed allowance, the bound on the tree grows from the size of the part alone, so
    // a large table cannot pass thanks to the base.
    limits.treeBase = 0;
    QVERIFY(DocxDocument::fromBytes(DocxBuilder().bodyXml(table + "<w:p/>").build(), "table.docx", limits));
}

QTEST_GUILESS_MAIN(tst_DocxOpen)
#include "tst_DocxOpen.moc"

/*
 * Checks the documents that DocxBuilder produces with readers that share none of its code. One
 * test unpacks the built package with libzip and parses its XML parts with pugixml, once with
 * deflated and once with stored entries. The other saves a document to a temporary folder, has
 * LibreOffice convert it to text and looks for the expected strings. An archive that cannot be
 * opened yields an empty map, so it shows up as a missing part.
 */
#include "docx/DocxBuilder.h"
#include "util/LibreOfficeText.h"

#include <QTemporaryDir>
#include <QTest>

#include <pugixml.hpp>
#include <zip.h>

#include <map>
#include <string>

using vormid::engine::DocxBuilder;

namespace {

// Entry name -> inflated bytes, read with libzip.
std::map<std::string, std::string> entriesOf(const std::string& package)
{
    std::map<std::string, std::string> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership of the bytes with the caller: libzip reads them in place, so the
    // package must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        // A successful open hands the source to the archive, and zip_close() releases it. Only
        // after a failed open must it be freed here.
        if (source)
            zip_source_free(source);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        std::string data(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        const zip_int64_t read = zip_fread(file, data.data(), data.size());
        zip_fclose(file);
        // An entry that could not be read in full is left out, so the test reports it as missing
        // instead of parsing half a part.
        if (read == static_cast<zip_int64_t>(data.size()))
            entries[stat.name] = data;
    }
    zip_close(archive);
    return entries;
}

} // namespace

class tst_DocxBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void partsAreWellFormed_data();
    void partsAreWellFormed();
    void libreOfficeReadsIt();
};

void tst_DocxBuilder::partsAreWellFormed_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("deflated") << false;
    QTest::newRow("stored") << true;
}

void tst_DocxBuilder::partsAreWellFormed()
{
    QFETCH(bool, stored);
    DocxBuilder builder;
    builder.paragraph("Hello & <world>").splitParagraph({"<q", "1", ">"}).tableCell("cell").header("head").footer("foot")
        .footnote("note").endnote("end").storeUncompressed(stored);
    const auto entries = entriesOf(builder.build());
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
                             "word/header1.xml", "word/footer1.xml", "word/footnotes.xml", "word/endnotes.xml"}) {
        QVERIFY2(entries.count(name), name);
        pugi::xml_document document;
        const auto result = document.load_string(entries.at(name).c_str());
        QVERIFY2(result, (std::string(name) + ": " + result.description()).c_str());
    }
    // The closing tag directly after the q shows two things: the < was escaped, and the run ended
    // there, so the anchor really is split.
    QVERIFY(entries.at("word/document.xml").find("&lt;q</w:t>") != std::string::npos);
}

void tst_DocxBuilder::libreOfficeReadsIt()
{
    // A missing LibreOffice fails the test and does not skip it, so this check cannot silently
    // drop out of a run.
    if (vormid::test::LibreOfficeText::program().isEmpty())
        QFAIL("LibreOffice (soffice) is not installed: run scripts/install-deps "
              "(it installs libreoffice-writer-nogui)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("built.docx"));
    DocxBuilder()
        .heading("Заголовок")
        .paragraph("Первый абзац\tс табуляцией")
        .splitParagraph({"раз", "два", "три"})
        .tableCell("в ячейке")
        .header("верх")
        .footnote("сноска")
        .save(path.toStdString());
    QString error;
    const QString text = vormid::test::LibreOfficeText::convert(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(text.contains(QStringLiteral("Заголовок")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Первый абзац\tс табуляцией")), qPrintable(text));
    // Three runs of one paragraph must read as a single word, with nothing put between them.
    QVERIFY2(text.contains(QStringLiteral("раздватри")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("в ячейке")), qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_DocxBuilder)
#include "tst_DocxBuilder.moc"

// Writes the seed corpus of fuzz_docx into a folder: documents made by DocxBuilder with
// the structures the engine treats specially, as whole packages (first byte 0), as main
// document XML (first byte 1) and as lists of entries (first byte 2).

#include "docx/DocxBuilder.h"
#include "package/ZipReader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using vormid::engine::DocxBuilder;

// Makes eight documents and writes each of them four times, twice as a package and once in each of
// the other two modes: 32 files, seed-0 to seed-31. The folder is created if it is absent, and
// seeds of an earlier run with the same names are overwritten.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // One text box in both of its forms, the drawing in Choice and the older picture in Fallback,
    // each with its own copy of anchor q1, so a fill has to deal with the same text twice.
    const std::string textBox =
        "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx><w:txbxContent><w:p><w:r><w:t>&lt;q1&gt;"
        "</w:t></w:r></w:p></w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict><v:textbox><w:txbxContent><w:p>"
        "<w:r><w:t>&lt;q1&gt;</w:t></w:r></w:p></w:txbxContent></v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
    // The first q1 is cut over three runs: its start in a plain run, the digit inside a hyperlink,
    // the closing bracket inside a tracked insertion, with proofing and bookmark marks between
    // them. Further anchors stand in deleted text, a content control, a simple field, and both the
    // instruction and the result of a complex field.
    const std::string markup =
        "<w:p><w:r><w:t>&lt;q</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:bookmarkStart w:id=\"0\" w:name=\"b\"/>"
        "<w:hyperlink r:id=\"x\"><w:r><w:t>1</w:t></w:r></w:hyperlink><w:bookmarkEnd w:id=\"0\"/><w:ins w:id=\"1\"><w:r><w:t>&gt;</w:t>"
        "</w:r></w:ins><w:del w:id=\"2\"><w:r><w:delText>&lt;q2&gt;</w:delText></w:r></w:del><w:sdt><w:sdtPr/><w:sdtContent><w:r>"
        "<w:t>&lt;Q2&gt;ё</w:t></w:r></w:sdtContent></w:sdt><w:fldSimple w:instr=\"X\"><w:r><w:t>Σ&lt;q3&gt;</w:t></w:r></w:fldSimple>"
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>&lt;q1&gt;</w:instrText></w:r><w:r><w:fldChar "
        "w:fldCharType=\"separate\"/></w:r><w:r><w:t>&lt;q1&gt;</w:t><w:tab/><w:t>x</w:t><w:br/><w:lastRenderedPageBreak/>"
        "<w:t xml:space=\"preserve\"> &lt;q1&gt; </w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    // Nesting far deeper than any document's: hyperlinks, content controls and alternative
    // content, 15,000 of each, around an anchor.
    std::string open;
    std::string close;
    for (int i = 0; i < 15000; ++i) {
        // Each round opens five elements and close ends the same five in reverse, so the repeated
        // strings still nest properly: 15,000 rounds put the anchor's run 75,000 elements deep.
        open += "<w:hyperlink><w:sdt><w:sdtContent><mc:AlternateContent><mc:Choice Requires=\"wps\">";
        close += "</mc:Choice></mc:AlternateContent></w:sdtContent></w:sdt></w:hyperlink>";
    }
    const std::string deep = "<w:p>" + open + "<w:r><w:t>&lt;q1&gt;</w:t></w:r>" + close + "</w:p>";
    std::vector<DocxBuilder> builders(8);
    builders[0].paragraph("<q1>");
    builders[1].splitParagraph({"<", "q", "1", ">"}).paragraph("Ёлка <Q2> ёлка").tableCell("<q3>");
    builders[2].header("<q1>").footer("<q2>").footnote("<q1> сноска").endnote("<q3>").paragraph("тело");
    builders[3].bodyXml(textBox);
    builders[4].bodyXml(markup);
    builders[5].asTemplate().paragraph("ΣΟΦΙΑ σοφια ς <q10> <q1>");
    builders[6].bodyXml(deep);
    // The four pieces join into one anchor, q2 with the form сумма прописью, cut inside both words
    // and with two spaces between them. In the next paragraph прописю is one letter short of
    // прописью.
    builders[7]
        .splitParagraph({"<q", "2:сум", "ма  пропи", "сью>"})
        .paragraph("<q3:дательный инициалы> <Q4:Дата полностью> <q1:число> <q2:прописю> <q5:родительный>")
        .header("<q2:Сумма>");

    int n = 0;
    // The mode goes out as a raw byte, not a digit, because the fuzz target takes the first byte
    // modulo 3.
    const auto write = [&](char mode, const std::string& bytes) {
        std::ofstream out(dir / ("seed-" + std::to_string(n++)), std::ios::binary);
        out.put(mode);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    for (DocxBuilder& builder : builders) {
        write('\0', builder.build());
        write('\0', builder.storeUncompressed().build());
        // Only the main document's XML goes out here. The target puts it into a package with a
        // header and a footnote of its own, so those a builder added are not in this seed.
        write('\1', builder.documentXml());
        const std::string package = builder.build();
        const vormid::package::ZipReader zip(package, 100);
        std::string entries;
        for (const auto& entry : zip.entries()) {
            bool exceeded = false;
            // The NUL is added as a char: as a string literal it would count as empty and add
            // nothing. Name a with content b becomes the four bytes a, NUL, b, NUL.
            entries += entry.name + '\0' + std::string(zip.inflate(entry, 1 << 20, exceeded).view()) + '\0';
        }
        write('\2', entries);
    }
    std::printf("%d seeds in %s\n", n, dir.c_str());
    return 0;
}

#pragma once

#include <cstdint>

namespace vormid::package {

// What reading a package from outside may cost: every bound on what a hostile file can make
// a reader read, inflate or build, each far beyond what Word, Excel or LibreOffice writes. A
// reader of one kind of package sets its own figures (see docx/DocxLimits.h, tables/Table.h).
struct PackageLimits
{
    // The file, its entries, and the bytes inflated for one part and for all parts together
    // (counted as they come out, whatever the archive declares).
    std::uint64_t fileSize = 512ull << 20;
    std::uint64_t entries = 10000;
    std::uint64_t partSize = 256ull << 20;
    std::uint64_t inflatedTotal = 512ull << 20;

    // The XML trees of the parts, estimated from their markup before they are parsed: at
    // most treeBase bytes plus treeRatio bytes for each byte of XML parsed. pugixml takes
    // 64 bytes a node and 40 an attribute; Word's and LibreOffice's parts take 3 to 5 bytes
    // a byte, markup made of nothing but empty elements 16 or more.
    std::uint64_t treeBase = 32ull << 20;
    std::uint64_t treeRatio = 8;
};

} // namespace vormid::package

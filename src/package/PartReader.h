#pragma once

#include "package/PackageLimits.h"
#include "package/PartBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vormid::package {

class XmlPart;
class ZipReader;

// "12 МБ", or "300 байт" below a megabyte: a size as the messages about limits give it.
std::string sizeText(std::uint64_t bytes);

// Reads the parts of a package, each bounded by the limits however the archive lies: a part
// that inflates to more than limits.partSize, or parts that together inflate to more than
// limits.inflatedTotal, are refused as they come out; markup whose tree would outgrow the
// bound on trees is refused before any tree of it is built. Every refusal throws PackageError
// with the reason; the caller names the file.
class PartReader
{
public:
    // The zip must outlive the reader.
    PartReader(const ZipReader& zip, const PackageLimits& limits);

    // The part's bytes, inflated and counted; empty when the package has no such part.
    PartBuffer inflate(std::string_view name);
    // Counts the markup of a part against the bound on trees, before any tree of it is built.
    void account(std::string_view name, std::string_view xml);
    // The part inflated, counted and parsed; throws when the package has no such part.
    std::unique_ptr<XmlPart> parse(std::string_view name);

    // The entry name of the package's main part, found through its relationships
    // (_rels/.rels, the relationship of type officeDocument); empty when they name none.
    std::string mainPart();

private:
    const ZipReader& m_zip;
    const PackageLimits& m_limits;
    std::uint64_t m_inflated = 0;
    std::uint64_t m_parsed = 0; // bytes of XML counted
    std::uint64_t m_tree = 0;   // the estimated size of their trees
};

} // namespace vormid::package

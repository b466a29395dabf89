/*
 * Gives out a package's parts while running totals, kept for the life of the reader, hold them to
 * the limits. inflate() adds to the bytes inflated, account() to the markup and its estimated
 * trees, and parse() runs both before it builds a tree. A part read twice therefore counts twice.
 */
#include "package/PartReader.h"

#include "package/PackageError.h"
#include "package/Relationships.h"
#include "package/XmlPart.h"
#include "package/ZipReader.h"

#include <algorithm>

namespace vormid::package {

std::string sizeText(std::uint64_t bytes)
{
    // The shift drops the fraction: 1.9 MB is shown as 1.
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " МБ" : std::to_string(bytes) + " байт";
}

PartReader::PartReader(const ZipReader& zip, const PackageLimits& limits)
    : m_zip(zip)
    , m_limits(limits)
{
}

PartBuffer PartReader::inflate(std::string_view name)
{
    const ZipEntry* entry = m_zip.find(name);
    if (!entry)
        return {};
    // This cannot wrap: each inflation is bounded by what was left, so m_inflated stays within the
    // total.
    const std::uint64_t left = m_limits.inflatedTotal - m_inflated;
    bool exceeded = false;
    PartBuffer data = m_zip.inflate(*entry, std::min(m_limits.partSize, left), exceeded);
    // The smaller bound is the one that was hit. With a total of 100, 70 used and 50 allowed per
    // part, 30 are left, so the total is to blame.
    if (exceeded && left < m_limits.partSize) {
        throw PackageError("части документа после распаковки занимают больше " + sizeText(m_limits.inflatedTotal)
                           + ": файл похож на zip-бомбу");
    }
    if (exceeded) {
        throw PackageError("часть «" + entry->name + "» после распаковки занимает больше " + sizeText(m_limits.partSize)
                           + ": файл похож на zip-бомбу");
    }
    m_inflated += data.size();
    return data;
}

void PartReader::account(std::string_view name, std::string_view xml)
{
    // Markup of little but tags would take many times its size in memory.
    m_parsed += xml.size();
    m_tree += XmlPart::estimatedTreeSize(xml);
    // The allowance grows with all the markup counted so far, so earlier plain parts make room for
    // a denser one.
    const std::uint64_t allowed = m_limits.treeBase + m_limits.treeRatio * m_parsed;
    if (m_tree > allowed) {
        throw PackageError("в части «" + std::string(name) + "» слишком много элементов XML для её размера (в памяти она "
                           "заняла бы больше " + sizeText(allowed) + "); это не похоже на документ Word или Excel");
    }
}

std::unique_ptr<XmlPart> PartReader::parse(std::string_view name)
{
    const ZipEntry* entry = m_zip.find(name);
    if (!entry)
        throw PackageError("в пакете нет части «" + std::string(name) + "»");
    const PartBuffer data = inflate(entry->name);
    account(entry->name, data);
    return std::make_unique<XmlPart>(entry->name, std::string(data.view()));
}

std::string PartReader::mainPart()
{
    // Asked first because parse() throws for a part that is absent, while here that only means an
    // empty answer.
    if (!m_zip.find("_rels/.rels"))
        return {};
    const Relationships relationships(parse("_rels/.rels")->root());
    for (const Relationship& relationship : relationships.all()) {
        if (!relationship.external && Relationships::hasType(relationship, "officeDocument"))
            return Relationships::resolve("", relationship.target);
    }
    return {};
}

} // namespace vormid::package

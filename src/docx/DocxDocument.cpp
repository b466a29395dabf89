#include "docx/DocxDocument.h"

#include "docx/AnchorText.h"
#include "docx/CaseFolding.h"
#include "docx/EngineError.h"
#include "docx/ParagraphText.h"
#include "docx/ParsedTemplate.h"
#include "docx/Replacement.h"
#include "docx/TemplateParts.h"
#include "docx/TextIndex.h"
#include "docx/TextReplacer.h"
#include "docx/Utf8.h"
#include "docx/WordNames.h"
#include "package/AtomicFile.h"
#include "package/ContentTypes.h"
#include "package/Deflater.h"
#include "package/XmlPart.h"
#include "package/ZipReader.h"
#include "package/ZipWriter.h"

#include <algorithm>

#include <sys/stat.h>

namespace vormid::engine {

using package::AtomicFile;
using package::ByteSink;
using package::Deflater;
using package::XmlPart;
using package::ZipEntry;
using package::ZipEntryHeader;
using package::ZipReader;
using package::ZipWriter;

namespace {

TextReplacer::Find foldedFind(std::string_view find)
{
    TextReplacer::Find folded;
    std::size_t pos = 0;
    while (pos < find.size()) {
        const char32_t c = CaseFolding::fold(Utf8::decode(find, pos));
        folded.text.push_back(c);
        Utf8::append(folded.utf8, c);
    }
    folded.mask = ParagraphText::maskOf(folded.text);
    return folded;
}

} // namespace

// One replaceAll call.
struct DocxDocument::Step
{
    TextReplacer::Find find;
    Replacement value;
    std::string digits; // when the find is an anchor
};

// The value of a step that took anchors found at open, as later steps leave it.
struct DocxDocument::Slot
{
    bool used = false;
    Replacement current;
    // Whether it ever could take part in an anchor with the text around it (see Replacement).
    bool opens = false;
    bool closes = false;
    bool inner = false;
    bool endsChanged = false;
    std::size_t replacedByLastStep = 0;
};

struct DocxDocument::Part
{
    const TemplateParts::TextPart* source;
    // Replaced in one pass: the step that took each anchor found at open (-1: none yet), and
    // each group of equal anchors.
    std::vector<std::int32_t> claims;
    std::vector<std::int32_t> groupSteps;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> claimed; // (step, group), in step order
    std::vector<std::int32_t> claimedAt; // by step: where its groups start in claimed (-1: none)
    // Replaced one step after another in a parsed copy.
    std::unique_ptr<XmlPart> xml;
    std::unique_ptr<TextReplacer> replacer;
};

std::unique_ptr<DocxDocument> DocxDocument::open(const std::filesystem::path& path, const Limits& limits, Mode mode)
{
    return std::make_unique<DocxDocument>(ParsedTemplate::open(path, limits), mode);
}

std::unique_ptr<DocxDocument> DocxDocument::fromBytes(std::string bytes, const std::string& name, const Limits& limits, Mode mode)
{
    return std::make_unique<DocxDocument>(ParsedTemplate::fromBytes(std::move(bytes), name, limits), mode);
}

DocxDocument::DocxDocument(std::shared_ptr<const ParsedTemplate> parsed, Mode mode)
    : m_parsed(std::move(parsed))
    , m_mode(mode)
    , m_findWorkLeft(m_parsed->limits().findWork)
{
    for (const TemplateParts::TextPart& part : m_parsed->parts().textParts)
        m_parts.push_back(Part{&part, {}, {}, {}, {}, nullptr, nullptr});
    if (m_mode == Mode::Sequential) {
        try {
            for (Part& part : m_parts)
                parse(part);
        } catch (const EngineError& e) {
            throw EngineError("Не удалось открыть документ «" + m_parsed->name() + "»: " + e.what());
        }
    }
}

DocxDocument::~DocxDocument() = default;

bool DocxDocument::isTemplate() const
{
    return m_parsed->isTemplate();
}

const std::string& DocxDocument::mainPartName() const
{
    return m_parsed->mainPartName();
}

std::size_t DocxDocument::parse(Part& part) const
{
    part.claims.clear();
    part.groupSteps.clear();
    part.claimed.clear();
    part.claimedAt.clear();
    part.xml = std::make_unique<XmlPart>(part.source->name, std::string(part.source->xml.view()));
    part.replacer = std::make_unique<TextReplacer>(*part.xml, m_parsed->limits());
    std::size_t last = 0;
    for (const Step& step : m_steps)
        last = part.replacer->replaceAll(step.find, step.value, m_findWorkLeft);
    return last;
}

void DocxDocument::ensureParsed(Part& part) const
{
    if (!part.replacer)
        parse(part);
}

std::size_t DocxDocument::replaceAll(std::string_view find, std::string_view replacement)
{
    try {
        Step step{foldedFind(find), Replacement(replacement), {}};
        if (step.find.text.empty())
            return 0;
        step.digits = AnchorText::digitsOf(step.find.text);
        m_steps.push_back(std::move(step));
        m_slots.emplace_back();
        const std::size_t k = m_steps.size() - 1;
        const Step& current = m_steps[k];

        if (!current.digits.empty()) {
            // The values put in before: this find replaces in them as well. Only a value that
            // holds a '<' can hold an anchor, and only those are read again; what the last
            // step changed is told apart from what this one changes.
            for (const std::size_t s : m_changed) {
                m_slots[s].replacedByLastStep = 0;
                m_slots[s].endsChanged = false;
            }
            m_changed.clear();
            std::size_t kept = 0;
            for (const std::size_t s : m_holders) {
                Slot& slot = m_slots[s];
                const std::uint64_t work = slot.current.length();
                if (work > m_findWorkLeft)
                    throw EngineError("значения полей слишком длинные и содержат слишком много якорей");
                m_findWorkLeft -= work;
                slot.replacedByLastStep = slot.current.replaceAnchor(current.digits, current.value);
                const bool opens = slot.opens || slot.current.opensAnchor();
                const bool closes = slot.closes || slot.current.closesAnchor();
                const bool inner = slot.inner || slot.current.onlyAnchorInner();
                slot.endsChanged = opens != slot.opens || closes != slot.closes || inner != slot.inner;
                slot.opens = opens;
                slot.closes = closes;
                slot.inner = inner;
                if (slot.replacedByLastStep > 0 || slot.endsChanged)
                    m_changed.push_back(s);
                if (slot.replacedByLastStep == 0 || slot.current.mayHoldAnchor())
                    m_holders[kept++] = s;
            }
            m_holders.resize(kept);
        }
        std::size_t count = 0;
        for (Part& part : m_parts) {
            if (part.replacer)
                count += part.replacer->replaceAll(current.find, current.value, m_findWorkLeft);
            else if (current.digits.empty() || !part.source->index)
                count += parse(part);
            else
                applyOnePass(part, k, count);
        }
        return count;
    } catch (const EngineError& e) {
        throw EngineError("Не удалось заполнить документ «" + m_parsed->name() + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        throw EngineError("Не удалось заполнить документ «" + m_parsed->name() + "»: недостаточно памяти");
    }
}

void DocxDocument::applyOnePass(Part& part, std::size_t k, std::size_t& count)
{
    const TextIndex& index = *part.source->index;
    if (part.claims.empty()) {
        part.claims.assign(index.occurrences().size(), -1);
        part.groupSteps.assign(index.groups().size(), -1);
    }
    // Occurrences in the values put in before, where they stand in this part: only the values
    // this step changed count.
    std::size_t replaced = 0;
    bool anyChanged = false;
    for (const std::size_t s : m_changed) {
        if (s >= part.claimedAt.size() || part.claimedAt[s] < 0)
            continue;
        for (std::size_t c = static_cast<std::size_t>(part.claimedAt[s]); c < part.claimed.size() && part.claimed[c].first == s; ++c)
            replaced += m_slots[s].replacedByLastStep * index.groups()[part.claimed[c].second].counted;
        anyChanged = anyChanged || m_slots[s].endsChanged;
    }
    // The anchors found at open that no step before took: every group of this field's
    // anchors.
    const Step& step = m_steps[k];
    const std::size_t firstClaimed = part.claimed.size();
    const auto [first, last] = index.findGroups(step.digits);
    for (std::uint32_t group = first; group < last; ++group) {
        if (part.groupSteps[group] >= 0)
            continue;
        const TextIndex::Group& found = index.groups()[group];
        part.groupSteps[group] = static_cast<std::int32_t>(k);
        part.claimed.emplace_back(static_cast<std::uint32_t>(k), group);
        for (std::uint32_t i = 0; i < found.size; ++i)
            part.claims[index.byGroup()[found.first + i]] = static_cast<std::int32_t>(k);
        Slot& slot = m_slots[k];
        if (!slot.used) {
            slot.used = true;
            slot.current = step.value;
            slot.opens = step.value.opensAnchor();
            slot.closes = step.value.closesAnchor();
            slot.inner = step.value.onlyAnchorInner();
            if (slot.current.mayHoldAnchor())
                m_holders.push_back(k);
        }
        replaced += found.counted;
    }
    if (part.claimed.size() > firstClaimed) {
        part.claimedAt.resize(k + 1, -1);
        part.claimedAt[k] = static_cast<std::int32_t>(firstClaimed);
    }
    // One pass gives what one step after another would while no value's ends can join the
    // text beside them into an anchor; where they could, this part is replaced step by step.
    // Ends only change for values this step changed; unless one did, only the anchors this
    // step took can join.
    for (std::size_t c = anyChanged ? 0 : firstClaimed; c < part.claimed.size(); ++c) {
        const TextIndex::Group& claimedGroup = index.groups()[part.claimed[c].second];
        for (std::uint32_t i = 0; i < claimedGroup.size; ++i) {
            if (endsJoin(part, index.byGroup()[claimedGroup.first + i])) {
                count += parse(part);
                return;
            }
        }
    }
    count += replaced;
}

bool DocxDocument::endsJoin(const Part& part, std::uint32_t occurrence) const
{
    // An anchor that spans the value of an occurrence reads back from the value's start (or
    // from within it) over q and digits to a '<', and on from its end (or from within it) to a
    // '>'; through values that hold nothing else it goes on to the next text.
    const TextIndex& index = *part.source->index;
    const auto& occurrences = index.occurrences();
    const auto slotOf = [&](std::uint32_t o) -> const Slot* {
        return part.claims[o] >= 0 ? &m_slots[static_cast<std::size_t>(part.claims[o])] : nullptr;
    };
    bool before = false; // the text before the value reads back to a '<'
    for (std::uint32_t o = occurrence;; --o) {
        if (occurrences[o].flags & TextIndex::LeftOpens) {
            before = true;
            break;
        }
        const Slot* previous = (occurrences[o].flags & TextIndex::LeftReaches) ? slotOf(o - 1) : nullptr;
        if (!previous || previous->opens || !previous->inner) {
            before = previous && previous->opens;
            break;
        }
    }
    bool after = false; // the text after the value reads on to a '>'
    for (std::uint32_t o = occurrence;; ++o) {
        if (occurrences[o].flags & TextIndex::RightCloses) {
            after = true;
            break;
        }
        const Slot* next = (occurrences[o].flags & TextIndex::RightReaches) ? slotOf(o + 1) : nullptr;
        if (!next || next->closes || !next->inner) {
            after = next && next->closes;
            break;
        }
    }
    const Slot& slot = *slotOf(occurrence);
    return (before && slot.closes) || (slot.opens && after) || (slot.inner && before && after);
}

std::map<unsigned, std::size_t> DocxDocument::anchors() const
{
    std::map<unsigned, std::size_t> counts;
    try {
        for (Part& part : m_parts) {
            if (!part.replacer && !part.source->index)
                ensureParsed(part);
            if (part.replacer) {
                part.replacer->countAnchors(counts);
                continue;
            }
            const TextIndex& index = *part.source->index;
            for (std::size_t g = 0; g < index.groups().size(); ++g) {
                const TextIndex::Group& group = index.groups()[g];
                unsigned number = 0;
                if ((part.groupSteps.empty() || part.groupSteps[g] < 0) && group.counted > 0
                    && AnchorText::number(index.digits(group), number))
                    counts[number] += group.counted;
            }
            for (const auto& [s, g] : part.claimed)
                m_slots[s].current.countAnchors(counts, index.groups()[g].counted);
        }
    } catch (const EngineError& e) {
        throw EngineError("Не удалось найти якоря в документе «" + m_parsed->name() + "»: " + e.what());
    }
    return counts;
}

bool DocxDocument::changed() const
{
    return std::any_of(m_parts.begin(), m_parts.end(),
                       [](const Part& part) { return part.replacer ? part.xml->changed() : !part.claimed.empty(); });
}

void DocxDocument::saveTo(ByteSink& sink, Kind kind, bool quick) const
{
    std::string mainType;
    if ((kind == Kind::Document && isTemplate()) || (kind == Kind::Template && !isTemplate()))
        mainType = kind == Kind::Document ? kDocumentType : kTemplateType;

    const TemplateParts& parts = m_parsed->parts();
    const ZipReader& reader = *parts.zip;
    ZipWriter zip(sink);
    const auto addDeflated = [&](const ZipEntry& entry, const auto& write) {
        Deflater deflater(-1, static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, m_parsed->limits().partSize)),
                          quick ? Deflater::Effort::Quick : Deflater::Effort::Usual);
        write(deflater);
        const std::string compressed = deflater.finish();
        ZipEntryHeader header = ZipReader::headerOf(entry);
        header.method = 8;
        header.crc = deflater.crc();
        header.size = deflater.size();
        zip.addEntry(header, compressed);
    };
    std::vector<const Replacement*> replacements;
    for (const ZipEntry& entry : reader.entries()) {
        const Part* changedPart = nullptr;
        for (const Part& part : m_parts) {
            if (part.source->name == entry.name && (part.replacer ? part.xml->changed() : !part.claimed.empty()))
                changedPart = &part;
        }
        if (changedPart && changedPart->replacer) {
            addDeflated(entry, [&](ByteSink& out) { changedPart->xml->save(out); });
        } else if (changedPart) {
            replacements.assign(changedPart->claims.size(), nullptr);
            for (std::size_t o = 0; o < changedPart->claims.size(); ++o) {
                if (changedPart->claims[o] >= 0)
                    replacements[o] = &m_slots[static_cast<std::size_t>(changedPart->claims[o])].current;
            }
            addDeflated(entry, [&](ByteSink& out) { changedPart->source->index->write(changedPart->source->xml, replacements, out); });
        } else if (!mainType.empty() && entry.name == parts.contentTypesPart->name()) {
            addDeflated(entry, [&](ByteSink& out) { parts.contentTypes->saveWithType(mainPartName(), mainType, out); });
        } else {
            reader.copyRaw(entry, zip);
        }
    }
    zip.finish();
}

void DocxDocument::saveAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing) const
{
    AtomicFile file(path);
    saveInto(file);
    if (!beforePlacing) {
        file.commit(); // its failures name the file
        return;
    }
    file.syncData();
    beforePlacing();
    file.commitSynced();
}

void DocxDocument::saveInto(AtomicFile& file, bool quick) const
{
    const std::filesystem::path& path = file.target();
    const std::string extension = ZipReader::foldName(path.extension().string());
    const Kind kind = extension == ".docx" ? Kind::Document : extension == ".dotx" ? Kind::Template : Kind::Unchanged;
    // As std::filesystem::equivalent, but without looking at the source when nothing is at
    // path yet (every document of a batch).
    const auto sameFile = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        struct stat first{};
        struct stat second{};
        return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev
               && first.st_ino == second.st_ino;
    };
    const std::filesystem::path& source = m_parsed->sourcePath();
    if (!source.empty() && changed() && sameFile(path, source)) {
        throw EngineError("Не удалось сохранить документ «" + path.string()
                          + "»: это файл, из которого документ открыт; заполненный документ не записывается поверх шаблона");
    }
    try {
        saveTo(file, kind, quick);
        // Never reported as saved unless the engine itself can read it back.
        file.prepare([&](const std::filesystem::path& written) {
            try {
                const std::unique_ptr<ZipReader> reread = ZipReader::openFile(written, m_parsed->limits().entries);
                if (reread->entries().size() != m_parsed->parts().zip->entries().size())
                    throw EngineError("в нём не все части");
            } catch (const EngineError& e) {
                throw EngineError(std::string("записанный файл не читается: ") + e.what());
            }
        });
    } catch (const EngineError& e) {
        if (file.failed())
            throw;
        throw EngineError("Не удалось сохранить документ «" + path.string() + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        throw EngineError("Не удалось сохранить документ «" + path.string() + "»: недостаточно памяти");
    }
}

} // namespace vormid::engine

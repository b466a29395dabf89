#include "docx/DocxDocument.h"

#include "docx/AnchorText.h"
#include "docx/CaseFolding.h"
#include "docx/EngineError.h"
#include "docx/ParagraphText.h"
#include "docx/ParsedTemplate.h"
#include "docx/Replacement.h"
#include "docx/RowRepetition.h"
#include "docx/TemplateParts.h"
#include "docx/TextIndex.h"
#include "docx/TextReplacer.h"
#include "docx/Utf8.h"
#include "docx/WordApplication.h"
#include "docx/WordNames.h"
#include "package/AtomicFile.h"
#include "package/ContentTypes.h"
#include "package/Deflater.h"
#include "package/XmlPart.h"
#include "package/ZipReader.h"
#include "package/ZipWriter.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <stdexcept>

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

// Folds one code point at a time, with decode() moving pos past all bytes of a character. The code
// points and the UTF-8 spell the same folded text, and the mask is taken last because it needs the
// whole of it.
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

// One replaceAll or fillField call.
struct DocxDocument::Step
{
    TextReplacer::Find find; // for a field, its anchor without a form
    Replacement value;       // for a field, its value as given
    std::string digits;      // when the find is an anchor, or the step fills a field
    std::size_t slot = 0;    // of value
    // A field's value (fillField): its anchors with a form take it in theirs.
    std::optional<FieldValue> field;
    mutable std::deque<InForm> forms; // those met so far
};

// A field's value in one form, worked out when an anchor first asks for it.
struct DocxDocument::InForm
{
    std::string form; // Form::text()
    Replacement value;
    std::size_t slot = kNoSlot; // once an anchor found at open took it
    static constexpr std::size_t kNoSlot = ~std::size_t{0};
};

// The value a step put in place of the anchors found at open that it took (the value as given
// or in one form), as later steps leave it.
struct DocxDocument::Slot
{
    bool used = false;
    Replacement current;
    // Whether it ever could take part in an anchor with the text around it (see Replacement).
    bool opens = false;
    bool closes = false;
    bool inner = false;
    bool angled = false; // it holds '<' or '>'
    bool endsChanged = false;
    std::size_t replacedByLastStep = 0;
};

struct DocxDocument::Rewritten
{
    TemplateParts::TextPart part;
};

struct DocxDocument::Part
{
    const TemplateParts::TextPart* source;
    // Replaced in one pass: the slot that took each anchor found at open (-1: none yet), the
    // step that took each group of equal anchors.
    std::vector<std::int32_t> claims;
    std::vector<std::int32_t> groupSteps;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> claimed; // (slot, group), each slot's together
    std::vector<std::int32_t> claimedAt; // by slot: where its groups start in claimed (-1: none)
    bool angled = false; // a value that took an anchor of it holds '<' or '>'
    // Replaced one step after another in a parsed copy.
    std::unique_ptr<XmlPart> xml;
    std::unique_ptr<TextReplacer> replacer;
    bool rewritten = false; // source is a part of m_rewritten: written anew when saved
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
        m_parts.push_back(Part{&part, {}, {}, {}, {}, false, nullptr, nullptr, false});
    if (m_mode == Mode::Sequential) {
        try {
            for (Part& part : m_parts)
                parse(part);
        } catch (const EngineError& e) {
            throw EngineError("Не удалось открыть документ «" + m_parsed->name() + "»: " + e.what());
        }
    }
}

// Defined here because Part, Step and Slot are complete types only in this file.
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
    for (std::size_t k = 0; k < m_steps.size(); ++k)
        last = replaceInParsed(part, k);
    return last;
}

std::size_t DocxDocument::replaceInParsed(Part& part, std::size_t k) const
{
    const Step& step = m_steps[k];
    if (!step.field)
        return part.replacer->replaceAll(step.find, step.value, m_findWorkLeft);
    TextReplacer::Find prefix = foldedFind("<q" + step.digits);
    return part.replacer->replaceAnchors(prefix, step.digits, [this, k](const AnchorText::Inner& inner) {
        return valueFor(k, inner.formed, inner.form);
    }, m_findWorkLeft);
}

void DocxDocument::ensureParsed(Part& part) const
{
    if (!part.replacer)
        parse(part);
}

void DocxDocument::repeatRows(const std::vector<RepeatedRows>& tables)
{
    if (!m_steps.empty())
        throw std::logic_error("DocxDocument::repeatRows after a replacement");
    try {
        for (Part& part : m_parts) {
            std::optional<std::string> xml = engine::repeatRows(part.source->xml.view(), part.source->name, tables, m_parsed->limits());
            if (!xml)
                continue;
            auto rewritten = std::make_unique<Rewritten>();
            rewritten->part.name = part.source->name;
            rewritten->part.xml = package::PartBuffer(std::move(*xml));
            xml.reset();
            rewritten->part.index = TextIndex::build(rewritten->part.xml, rewritten->part.name, m_parsed->limits());
            part.source = &rewritten->part;
            part.rewritten = true;
            m_rewritten.push_back(std::move(rewritten));
            if (part.replacer)
                parse(part);
        }
    } catch (const EngineError& e) {
        throw EngineError("Не удалось заполнить документ «" + m_parsed->name() + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        throw EngineError("Не удалось заполнить документ «" + m_parsed->name() + "»: недостаточно памяти");
    }
}

std::size_t DocxDocument::replaceAll(std::string_view find, std::string_view replacement)
{
    try {
        Step step{foldedFind(find), Replacement(replacement), {}, 0, std::nullopt, {}};
        if (step.find.text.empty())
            return 0;
        step.digits = AnchorText::digitsOf(step.find.text);
        return addStep(std::move(step));
    } catch (const EngineError& e) {
        throw EngineError("Не удалось заполнить документ «" + m_parsed->name() + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        throw EngineError("Не удалось заполнить документ «" + m_parsed->name() + "»: недостаточно памяти");
    }
}

std::size_t DocxDocument::fillField(unsigned field, const FieldValue& value)
{
    try {
        Step step{foldedFind(anchorText(field)), Replacement(value.text()), std::to_string(field), 0, value, {}};
        return addStep(std::move(step));
    } catch (const EngineError& e) {
        throw EngineError("Не удалось заполнить документ «" + m_parsed->name() + "»: " + e.what());
    } catch (const std::bad_alloc&) {
        throw EngineError("Не удалось заполнить документ «" + m_parsed->name() + "»: недостаточно памяти");
    }
}

DocxDocument::InForm& DocxDocument::inForm(std::size_t k, const forms::Form& form) const
{
    const Step& step = m_steps[k];
    for (InForm& known : step.forms) {
        if (known.form == form.text())
            return known;
    }
    const forms::FormResult& result = step.field->inForm(form);
    if (!result.ok()) {
        unsigned field = 0;
        AnchorText::number(step.digits, field);
        throw EngineError(problemText({field, step.field->text(), form.text(), result.reason}));
    }
    return step.forms.emplace_back(InForm{form.text(), Replacement(result.text), InForm::kNoSlot});
}

const Replacement* DocxDocument::valueFor(std::size_t k, bool formed, std::string_view formText) const
{
    const Step& step = m_steps[k];
    if (!formed)
        return &step.value;
    // A find of "<qk>" takes no anchor with a form; a field takes those whose form names one.
    if (!step.field)
        return nullptr;
    const std::optional<forms::Form> form = forms::parseForm(formText);
    return form ? &inForm(k, *form).value : nullptr;
}

std::size_t DocxDocument::addStep(Step added)
{
    m_steps.push_back(std::move(added));
    const std::size_t k = m_steps.size() - 1;
    m_steps[k].slot = m_slots.size();
    m_slots.emplace_back();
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
        const auto value = [this, k](const AnchorText::Inner& inner) { return valueFor(k, inner.formed, inner.form); };
        std::size_t kept = 0;
        for (std::size_t h = 0; h < m_holders.size(); ++h) {
            const std::size_t s = m_holders[h];
            Slot& slot = m_slots[s];
            const std::uint64_t work = slot.current.length();
            if (work > m_findWorkLeft)
                throw EngineError("значения полей слишком длинные и содержат слишком много якорей");
            m_findWorkLeft -= work;
            slot.replacedByLastStep = slot.current.replaceAnchor(current.digits, value);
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
            count += replaceInParsed(part, k);
        else if (current.digits.empty() || !part.source->index)
            count += parse(part);
        else
            applyOnePass(part, k, count);
    }
    return count;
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
    // The anchors found at open that no step before took: the groups of this field's anchors,
    // each with the value as given or in its form.
    const std::size_t firstClaimed = part.claimed.size();
    const auto [first, last] = index.findGroups(m_steps[k].digits);
    for (std::uint32_t group = first; group < last; ++group) {
        if (part.groupSteps[group] >= 0)
            continue;
        const TextIndex::Group& found = index.groups()[group];
        std::size_t s = m_steps[k].slot;
        const Replacement* value = &m_steps[k].value;
        if (found.form != TextIndex::kNoForm) {
            const forms::Form* form = index.form(found);
            if (!form || !m_steps[k].field)
                continue;
            InForm& taken = inForm(k, *form);
            if (taken.slot == InForm::kNoSlot) {
                taken.slot = m_slots.size();
                m_slots.emplace_back();
            }
            s = taken.slot;
            value = &taken.value;
        }
        part.groupSteps[group] = static_cast<std::int32_t>(k);
        part.claimed.emplace_back(static_cast<std::uint32_t>(s), group);
        for (std::uint32_t i = 0; i < found.size; ++i)
            part.claims[index.byGroup()[found.first + i]] = static_cast<std::int32_t>(s);
        Slot& slot = m_slots[s];
        if (!slot.used) {
            slot.used = true;
            slot.current = *value;
            slot.opens = value->opensAnchor();
            slot.closes = value->closesAnchor();
            slot.inner = value->onlyAnchorInner();
            slot.angled = value->holdsAngle();
            if (slot.current.mayHoldAnchor())
                m_holders.push_back(s);
        }
        part.angled = part.angled || slot.angled;
        replaced += found.counted;
    }
    // Each slot's groups together, as the values changed are looked up.
    std::stable_sort(part.claimed.begin() + static_cast<std::ptrdiff_t>(firstClaimed), part.claimed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t c = firstClaimed; c < part.claimed.size(); ++c) {
        const std::uint32_t s = part.claimed[c].first;
        if (part.claimedAt.size() <= s)
            part.claimedAt.resize(m_slots.size(), -1);
        if (c == firstClaimed || part.claimed[c - 1].first != s)
            part.claimedAt[s] = static_cast<std::int32_t>(c);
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
    // from within it) over anything but '<' and '>' to a '<', and on from its end (or from
    // within it) to a '>'; through values that hold neither it goes on to the next text. In a
    // paragraph whose own text reaches no value that way, the '<' and the '>' would both have
    // to come from values.
    const TextIndex& index = *part.source->index;
    const auto& occurrences = index.occurrences();
    if (!part.angled && !index.paragraphs()[occurrences[occurrence].paragraph].exposed)
        return false;
    // A paragraph of very many values, all of which the anchor could read through, is taken
    // for one where it joins: the part is replaced step by step.
    std::size_t walked = 0;
    constexpr std::size_t kWalkedAtMost = 4096;
    const auto slotOf = [&](std::uint32_t o) -> const Slot* {
        return part.claims[o] >= 0 ? &m_slots[static_cast<std::size_t>(part.claims[o])] : nullptr;
    };
    bool before = false; // the text before the value reads back to a '<'
    for (std::uint32_t o = occurrence;; --o) {
        if (occurrences[o].flags & TextIndex::LeftOpens) {
            before = true;
            break;
        }
        if (++walked > kWalkedAtMost)
            return true;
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
        if (++walked > 2 * kWalkedAtMost)
            return true;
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
                if ((part.groupSteps.empty() || part.groupSteps[g] < 0) && group.counted > 0 && TextIndex::fills(group)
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
    return std::any_of(m_parts.begin(), m_parts.end(), [](const Part& part) {
        return part.rewritten || (part.replacer ? part.xml->changed() : !part.claimed.empty());
    });
}

void DocxDocument::saveTo(ByteSink& sink, Kind kind, bool quick) const
{
    saveTo(sink, kind, quick, {});
}

void DocxDocument::saveTo(ByteSink& sink, Kind kind, bool quick, const std::function<void(const Part&)>& handedOver) const
{
    if (m_released)
        throw std::logic_error("DocxDocument saved again after saveOnceInto");
    std::string mainType;
    if ((kind == Kind::Document && isTemplate()) || (kind == Kind::Template && !isTemplate()))
        mainType = kind == Kind::Document ? kDocumentType : kTemplateType;

    const TemplateParts& parts = m_parsed->parts();
    const ZipReader& reader = *parts.zip;
    ZipWriter zip(sink);
    // expected: about how long the part written will be; a part whose rows were repeated is
    // its own length, not its template's.
    const auto addDeflated = [&](const ZipEntry& entry, const Part* changedPart, std::uint64_t expected, const auto& write) {
        Deflater deflater(-1, static_cast<std::size_t>(std::min<std::uint64_t>(expected, m_parsed->limits().partSize)),
                          quick ? Deflater::Effort::Quick : Deflater::Effort::Usual);
        write(deflater);
        if (handedOver && changedPart)
            handedOver(*changedPart);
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
            if (part.source->name == entry.name
                && (part.rewritten || (part.replacer ? part.xml->changed() : !part.claimed.empty())))
                changedPart = &part;
        }
        const std::uint64_t expected = changedPart ? changedPart->source->xml.size() : entry.size;
        if (changedPart && changedPart->replacer) {
            addDeflated(entry, changedPart, expected, [&](ByteSink& out) { changedPart->xml->save(out); });
        } else if (changedPart && changedPart->claimed.empty()) {
            // Rewritten, and nothing replaced in it since.
            addDeflated(entry, changedPart, expected,
                        [&](ByteSink& out) { out.write(changedPart->source->xml.data(), changedPart->source->xml.size()); });
        } else if (changedPart) {
            replacements.assign(changedPart->claims.size(), nullptr);
            for (std::size_t o = 0; o < changedPart->claims.size(); ++o) {
                if (changedPart->claims[o] >= 0)
                    replacements[o] = &m_slots[static_cast<std::size_t>(changedPart->claims[o])].current;
            }
            addDeflated(entry, changedPart, expected,
                        [&](ByteSink& out) { changedPart->source->index->write(changedPart->source->xml, replacements, out); });
        } else if (!mainType.empty() && entry.name == parts.contentTypesPart->name()) {
            addDeflated(entry, nullptr, entry.size, [&](ByteSink& out) { parts.contentTypes->saveWithType(mainPartName(), mainType, out); });
        } else {
            reader.copyRaw(entry, zip);
        }
    }
    zip.finish();
}

void DocxDocument::saveAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing) const
{
    saveAs(path, beforePlacing, {});
}

void DocxDocument::saveOnceAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing)
{
    saveAs(path, beforePlacing, releaser());
}

void DocxDocument::saveAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing,
                          const std::function<void(const Part&)>& handedOver) const
{
    AtomicFile file(path);
    saveInto(file, false, handedOver);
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
    saveInto(file, quick, {});
}

void DocxDocument::saveOnceInto(AtomicFile& file, bool quick)
{
    saveInto(file, quick, releaser());
}

std::function<void(const DocxDocument::Part&)> DocxDocument::releaser()
{
    return [this](const Part& part) {
        if (!part.rewritten || part.replacer)
            return;
        for (std::unique_ptr<Rewritten>& rewritten : m_rewritten) {
            if (&rewritten->part == part.source) {
                m_released = true; // whatever happens next, this part cannot be written again
                rewritten->part.index.reset();
                rewritten->part.xml = package::PartBuffer();
            }
        }
    };
}

void DocxDocument::saveInto(AtomicFile& file, bool quick, const std::function<void(const Part&)>& handedOver) const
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
        saveTo(file, kind, quick, handedOver);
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

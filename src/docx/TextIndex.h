#pragma once

#include "docx/DocxLimits.h"
#include "docx/WordNames.h"
#include "forms/ValueForm.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::package {
class ByteSink;
}

namespace vormid::engine {

class Replacement;

// The anchors of one part where Word shows text (body, header, footer, notes), found once
// when the document is opened, read straight from its markup: every "<q" + digits + ">" and
// "<q" + digits + ":" + form + ">" (q in either case, AnchorText) in the text Word's find
// sees, with what stands around it. Filling reads
// again only the paragraphs that hold the anchors it replaces, and copies the rest of the
// markup as it is. The index never changes after it is built, so one may serve any number
// of fills at once.
class TextIndex
{
public:
    struct Paragraph
    {
        std::uint64_t begin; // of "<w:p"
        std::uint64_t end;   // past "</w:p>"
        std::uint32_t firstOccurrence;
        std::uint32_t occurrences;
        // Each of its anchors lies in the text of one w:t (place()), and each of its w:t holds
        // one plain text or none: what rewriting it reads is at those places alone.
        bool placed;
        bool nested; // it lies in another paragraph (a text box's): paragraphs() lists it first
        // Some occurrence of it has LeftOpens or RightCloses: its own text may join a value
        // into an anchor. Otherwise only values that hold '<' or '>' can make one in it.
        bool exposed;
    };

    // The w:t an anchor lies in: its start tag, content and end tag.
    struct Place
    {
        std::uint32_t begin;        // of "<w:t"
        std::uint32_t contentBegin; // past its start tag
        std::uint32_t contentEnd;   // where its end tag begins
        std::uint32_t end;          // past its end tag
    };

    // What stands around an occurrence, as far as an anchor that spans its place could
    // reach: an anchor holds anything but '<' and '>' between them (AnchorText::isInner).
    enum Flag : std::uint8_t {
        Fallback = 1,     // in a text box's fallback copy: replaced, not counted
        LeftOpens = 2,    // the text before it reads back over inner characters to a '<'
        LeftReaches = 4,  // the text back to the previous occurrence is inner characters or nothing
        RightCloses = 8,  // the text after it reads on over inner characters to a '>'
        RightReaches = 16, // the text on to the next occurrence is inner characters or nothing
    };

    struct Occurrence
    {
        std::uint32_t paragraph;
        std::uint32_t group; // occurrences of the same digits form a group
        std::uint8_t flags;
    };

    // Occurrences of one anchor as written: the same digits and the same form text (a field's
    // anchors in different forms are groups of their own).
    struct Group
    {
        std::uint32_t digits; // offset in the pool: the digits, then a colon and the form text
        std::uint32_t digitCount;
        std::uint32_t formCount;
        std::uint32_t first;  // in byGroup()
        std::uint32_t size;
        std::uint32_t counted; // those not in a fallback copy
        std::int32_t form;     // in forms(); kNoForm without a colon, kUnknownForm when it names none
    };
    static constexpr std::int32_t kNoForm = -1;
    static constexpr std::int32_t kUnknownForm = -2;

    // Reads the part. Returns nullptr when its markup is not what the index reads (then the
    // part must be read with the full parser); throws EngineError when a paragraph's text is
    // longer than limits.paragraphLength characters.
    static std::unique_ptr<TextIndex> build(std::string_view xml, const std::string& partName, const DocxLimits& limits);

    const WordNames& names() const { return m_names; }
    // The qualified name of the part's root element.
    const std::string& rootName() const { return m_rootName; }
    // In the order they end.
    const std::vector<Paragraph>& paragraphs() const { return m_paragraphs; }
    const std::vector<Occurrence>& occurrences() const { return m_occurrences; }
    // The place of occurrence o, in a paragraph that is placed.
    const Place& place(std::uint32_t o) const { return m_places[o]; }
    const std::vector<Group>& groups() const { return m_groups; }
    // Occurrence numbers, group after group, each group in document order.
    const std::vector<std::uint32_t>& byGroup() const { return m_byGroup; }
    std::string_view digits(const Group& group) const { return std::string_view(m_digits).substr(group.digits, group.digitCount); }
    // The form as written, for a group written with a colon.
    std::string_view formText(const Group& group) const
    {
        return group.form == kNoForm ? std::string_view()
                                     : std::string_view(m_digits).substr(group.digits + group.digitCount + 1, group.formCount);
    }
    // The form a group names; null for an anchor without one and for a form that names none.
    const forms::Form* form(const Group& group) const { return group.form >= 0 ? &m_forms[std::size_t(group.form)] : nullptr; }
    // Whether the group is an anchor that is filled: no form, or one that names a form.
    static bool fills(const Group& group) { return group.form != kUnknownForm; }
    // The groups of field digits' anchors, [first, last) in groups(): every anchor that field
    // fills lies in one of them, the one without a form first.
    std::pair<std::uint32_t, std::uint32_t> findGroups(std::string_view digits) const;

    // Adds the numbered anchors outside fallback copies that are filled to counts.
    void countAnchors(std::map<unsigned, std::size_t>& counts) const;

    // Writes the part with replacements[o] in place of occurrence o where it is not null,
    // each as a find replaces it, every other byte of the markup as it was.
    void write(std::string_view xml, const std::vector<const Replacement*>& replacements, package::ByteSink& sink) const;

private:
    friend class TextIndexBuilder;

    static constexpr std::uint32_t kNoGroup = ~std::uint32_t{0};
    // The order of the groups' digits, equal for equal digits.
    static std::pair<std::uint64_t, std::uint64_t> orderKey(std::string_view digits);
    // What stands after a group's "<q": its digits, and its colon and form when it has one.
    std::string_view keyOf(const Group& group) const;
    // The slot of text in an open-addressed table of group numbers (a power of two long, at
    // most half full): the one holding its group, or the empty one where it would go. text is
    // a whole key (keyOf) or, when not whole, the digits.
    std::size_t slotOf(const std::vector<std::uint32_t>& table, std::string_view text, bool whole) const;

    WordNames m_names;
    std::string m_rootName;
    std::vector<Paragraph> m_paragraphs; // those that hold an occurrence
    std::vector<Occurrence> m_occurrences;
    std::vector<Place> m_places; // by occurrence
    std::vector<Group> m_groups; // in the order of orderKey(digits), then of their forms
    std::vector<std::uint32_t> m_table; // digits -> the first group of them, hashed (slotOf)
    std::vector<std::uint32_t> m_byGroup;
    std::string m_digits;
    std::vector<forms::Form> m_forms;
};

} // namespace vormid::engine

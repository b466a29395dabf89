#pragma once

#include "docx/DocxLimits.h"
#include "docx/FieldValues.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::package {
class AtomicFile;
class ByteSink;
}

namespace vormid::engine {

class ParsedTemplate;
class Replacement;
struct RepeatedRows;

// An open document being filled: a ParsedTemplate, which it only reads, and the replacements
// made in it so far. Saving writes only the changed parts anew and copies the others'
// compressed bytes as they are.
//
// Replacements behave as Word's replace-all calls made one after another (each finds in the
// text the ones before it left); filling a field is one such call that finds every anchor of
// the field, whatever its form, and puts in the value in the anchor's form. They are applied
// in one pass over each part when it is written: every anchor found at open is replaced by its
// value, the values themselves filled first with the anchors that come after them. Where that
// could differ from one replacement after another (a find that is not an anchor, a value whose
// ends could join the text beside it into an anchor), the part is parsed and replaced one find
// after another instead.
class DocxDocument
{
public:
    using Limits = DocxLimits;
    enum class Mode {
        OnePass,    // as above
        Sequential, // every part parsed and every replacement made at once, one after another
    };

    // Reads and checks the package; throws EngineError naming the file and the reason.
    static std::unique_ptr<DocxDocument> open(const std::filesystem::path& path, const Limits& limits = {},
                                              Mode mode = Mode::OnePass);
    // The same from bytes in memory; name stands for the file in messages.
    static std::unique_ptr<DocxDocument> fromBytes(std::string bytes, const std::string& name, const Limits& limits = {},
                                                   Mode mode = Mode::OnePass);
    explicit DocxDocument(std::shared_ptr<const ParsedTemplate> parsed, Mode mode = Mode::OnePass);
    ~DocxDocument();
    DocxDocument(const DocxDocument&) = delete;
    DocxDocument& operator=(const DocxDocument&) = delete;

    // Writes the template rows of the categories of tables once per entered row, in every part
    // where Word shows text (docx/RowRepetition.h); before any replaceAll.
    void repeatRows(const std::vector<RepeatedRows>& tables);
    // Replaces every occurrence of find (letters compared without case) in every part where
    // Word shows text. Returns the number of occurrences replaced.
    std::size_t replaceAll(std::string_view find, std::string_view replacement);
    // Replaces every anchor of field: "<qfield>" by the value as given, "<qfield:форма>" by the
    // value in that form (an anchor whose form names none stays). Returns the number of
    // occurrences replaced. Throws EngineError, naming the field, the value and the form, when
    // a form cannot take the value (ParsedTemplate::formProblems finds them first).
    std::size_t fillField(unsigned field, const FieldValue& value);
    // Anchor number K -> occurrences of "<qK>" in the visible text.
    std::map<unsigned, std::size_t> anchors() const;

    // Writes the document at path atomically: a .docx path gets a document, a .dotx path a
    // template. Refuses to write a changed document over the file it was opened from.
    // beforePlacing runs once the document is written and on disk, before it takes its place
    // at path; when it throws, the document is not placed (an older file there stays).
    void saveAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing = {}) const;
    // saveAs for a document saved once and then dropped: see saveOnceInto.
    void saveOnceAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing = {});
    // The same into file, up to AtomicFile::prepare(): the document is written and read back,
    // and the caller commits it. quick: short parts compressed in a third of the time, for
    // some 7 % more bytes (for many documents written at once).
    void saveInto(package::AtomicFile& file, bool quick = false) const;
    // The same for a document saved once and then dropped (a fill): the parts its rows were
    // repeated into are let go as soon as they are written, before they are compressed, so
    // that such a part, its index and the copy being compressed are not held at once. A
    // document that let a part go cannot be saved again (std::logic_error).
    void saveOnceInto(package::AtomicFile& file, bool quick = false);
    enum class Kind { Unchanged, Document, Template };
    void saveTo(package::ByteSink& sink, Kind kind = Kind::Unchanged, bool quick = false) const;

    bool isTemplate() const;
    bool changed() const;
    const std::string& mainPartName() const;
    const ParsedTemplate& parsed() const { return *m_parsed; }

private:
    struct Step;
    struct Slot;
    struct Part;

    std::size_t addStep(Step step);
    // What takes the place of an anchor of step k, with or without a form (formed); null to
    // leave it.
    const Replacement* valueFor(std::size_t k, bool formed, std::string_view form) const;
    // The value of step k in form, and its slot once an anchor took it.
    struct InForm;
    InForm& inForm(std::size_t k, const forms::Form& form) const;
    void applyOnePass(Part& part, std::size_t step, std::size_t& count);
    bool endsJoin(const Part& part, std::uint32_t occurrence) const;
    // Parses the part and makes the replacements so far in it, one after another; returns
    // what the last one replaced.
    std::size_t parse(Part& part) const;
    // Makes step k in a parsed part; returns what it replaced.
    std::size_t replaceInParsed(Part& part, std::size_t k) const;
    void ensureParsed(Part& part) const;
    // What lets a part whose rows were repeated go once it is handed over (saveOnceInto).
    std::function<void(const Part&)> releaser();
    // handedOver: told of each changed part once its bytes are handed to the compressor.
    void saveAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing,
                const std::function<void(const Part&)>& handedOver) const;
    void saveInto(package::AtomicFile& file, bool quick, const std::function<void(const Part&)>& handedOver) const;
    void saveTo(package::ByteSink& sink, Kind kind, bool quick, const std::function<void(const Part&)>& handedOver) const;

    std::shared_ptr<const ParsedTemplate> m_parsed;
    Mode m_mode;
    std::vector<Step> m_steps;
    std::vector<Slot> m_slots; // each step's value, then those of its forms as anchors take them
    std::vector<std::size_t> m_holders; // the slots whose value may hold an anchor, in order
    std::vector<std::size_t> m_changed; // the slots the last anchor step changed
    mutable std::vector<Part> m_parts;
    // The parts whose rows repeatRows wrote out, read anew: what m_parts take as their source.
    struct Rewritten;
    std::vector<std::unique_ptr<Rewritten>> m_rewritten;
    bool m_released = false; // saveOnceInto let a part go
    mutable std::uint64_t m_findWorkLeft; // characters of text the finds may still read
};

} // namespace vormid::engine

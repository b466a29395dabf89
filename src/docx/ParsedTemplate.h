#pragma once

#include "docx/DocxLimits.h"
#include "docx/FieldValues.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vormid::package {
class AtomicFile;
}

namespace vormid::engine {

struct RepeatedRows;
struct TemplateParts;

// A .docx (or .dotx) package read once, to be filled any number of times. The whole file is
// read at open, so the engine holds no file open and the file on disk may change or go without
// harm; the parts where Word shows text are inflated and their anchors indexed. Nothing of it
// changes afterwards: fills (DocxDocument, or fill() here) only read it, so several threads may
// fill one ParsedTemplate at the same time.
class ParsedTemplate : public std::enable_shared_from_this<ParsedTemplate>
{
public:
    using Limits = DocxLimits;

    // Reads and checks the package; throws EngineError naming the file and the reason.
    static std::shared_ptr<const ParsedTemplate> open(const std::filesystem::path& path, const Limits& limits = {});
    // The same from bytes in memory; name stands for the file in messages.
    static std::shared_ptr<const ParsedTemplate> fromBytes(std::string bytes, const std::string& name, const Limits& limits = {});
    ~ParsedTemplate();
    ParsedTemplate(const ParsedTemplate&) = delete;
    ParsedTemplate& operator=(const ParsedTemplate&) = delete;

    // Fills a copy as the filling window does (fillAnchors: values[k - 1] fills every anchor of
    // field k, "<qk>" and "<qk:форма>", for k = 1, 2, ... in turn) and writes it at output
    // atomically; throws EngineError. A form that cannot take its value (formProblems) stops
    // the fill before anything is written, with every such form in the message.
    void fill(const FieldValues& values, const std::filesystem::path& output) const;
    // The same into file, up to AtomicFile::prepare(); the caller commits it. quick: short
    // parts compressed faster (DocxDocument::saveInto). With tables, the template rows of their
    // categories are written once per entered row first (docx/RowRepetition.h).
    void fillInto(const FieldValues& values, package::AtomicFile& file, bool quick = false) const;
    void fillInto(const FieldValues& values, const std::vector<RepeatedRows>& tables, package::AtomicFile& file,
                  bool quick = false) const;
    // Anchor number K -> occurrences of "<qK>" and "<qK:форма>" in the visible text.
    std::map<unsigned, std::size_t> anchors() const;
    // The forms the anchors name (an anchor whose form names none is not filled and not here),
    // by field number, each form as written once (Form::text()), in the order first met.
    const std::map<unsigned, std::vector<forms::Form>>& anchorForms() const { return m_forms; }
    // The forms of the anchors that cannot take their field's value in values (values[k - 1]
    // for field k), by field and then as met; each value worked out in each form once.
    std::vector<FormProblem> formProblems(const FieldValues& values) const;

    const std::string& name() const { return m_name; }
    const std::filesystem::path& sourcePath() const { return m_sourcePath; }
    const Limits& limits() const { return m_limits; }
    bool isTemplate() const { return m_template; }
    const std::string& mainPartName() const { return m_mainPart; }

    // What was read, for the engine's own use (docx/TemplateParts.h).
    const TemplateParts& parts() const { return *m_parts; }

private:
    ParsedTemplate(std::string bytes, const std::string& name, const Limits& limits);
    void load();

    std::string m_name;
    Limits m_limits;
    std::filesystem::path m_sourcePath;
    std::string m_bytes;
    std::unique_ptr<TemplateParts> m_parts;
    std::string m_mainPart;
    bool m_template = false;
    std::map<unsigned, std::vector<forms::Form>> m_forms;
};

} // namespace vormid::engine

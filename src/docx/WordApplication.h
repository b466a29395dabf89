#pragma once

// The document engine: what the program asks of a word processor, done by editing the
// .docx package directly. One WordApplication serves one sequence of calls (open, replace,
// save as, then visible or quit), as one word-processor instance would.

#include "docx/EngineError.h"
#include "docx/FieldValues.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::engine {

class DocxDocument;
struct RepeatedRows;

// The anchor of field k: "<q" + k + ">".
std::string anchorText(unsigned k);

// Fills a document's anchors from values as the filling window does: field k's anchors take
// value k - 1, for k = 1, 2, ... in turn, so that a value holding a later anchor has that
// filled too. fill(k, k - 1) fills one field.
void fillAnchors(std::size_t values, const std::function<void(unsigned field, std::size_t value)>& fill);

// Opens a saved document for the user in the desktop's application for .docx files.
// Throws EngineError (or any std::exception) when it cannot.
using DocumentOpener = std::function<void(const std::filesystem::path&)>;

class WordApplication
{
public:
    explicit WordApplication(DocumentOpener opener = {});
    ~WordApplication();
    WordApplication(const WordApplication&) = delete;
    WordApplication& operator=(const WordApplication&) = delete;

    // Documents.Open: reads and checks the package; the open document becomes the active one.
    void open(const std::filesystem::path& path);
    // ActiveDocument.SaveAs: writes the active document as .docx at path, atomically;
    // beforePlacing runs once it is on disk, before it takes its place (a throw keeps it out).
    void saveAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing = {});
    // The same for a document that is closed once saved (a produced document): the parts its
    // rows were repeated into are let go before they are compressed (DocxDocument::saveOnceAs),
    // so that it cannot be saved again.
    void saveOnceAs(const std::filesystem::path& path, const std::function<void()>& beforePlacing = {});
    // The template rows of the categories of tables written once per entered row
    // (docx/RowRepetition.h), before anything is replaced in the active document.
    void repeatRows(const std::vector<RepeatedRows>& tables);
    // Selection.Find.Execute with Replace = 2: replaces every occurrence of find (UTF-8,
    // letters compared without case) by replacement (UTF-8, literal). Returns the count.
    std::size_t replaceAll(std::string_view find, std::string_view replacement);
    // Fills every anchor of field k of the active document: "<qk>" with the value as given,
    // "<qk:форма>" with it in that form (DocxDocument::fillField). Returns the count.
    std::size_t fillField(unsigned k, const FieldValue& value);
    // The forms of the active document's anchors that cannot take their field's value
    // (ParsedTemplate::formProblems), found before anything is filled.
    std::vector<FormProblem> formProblems(const FieldValues& values) const;
    // The forms the active document's anchors name, by field (ParsedTemplate::anchorForms).
    const std::map<unsigned, std::vector<forms::Form>>& anchorForms() const;
    // Visible = true: shows the last saved document to the user through the opener.
    void setVisible();
    // Quit: releases the document.
    void quit();

    bool hasDocument() const;
    // Anchor number k -> occurrences of "<qk>" and "<qk:форма>" in the active document's
    // visible text.
    std::map<unsigned, std::size_t> anchors() const;

private:
    DocumentOpener m_opener;
    std::unique_ptr<DocxDocument> m_document;
    std::filesystem::path m_savedPath;
};

} // namespace vormid::engine

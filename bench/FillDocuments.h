#pragma once

// The documents the fill benchmarks fill, written with DocxBuilder as Word stores edited text
// (runs of differing formatting, rsids, every third anchor split over three runs with the
// middle one bold), and a way to run a program and take its measure.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct DocumentShape
{
    int paragraphs = 0;          // 0: as many as make document.xml targetBytes long
    std::size_t targetBytes = 0;
    int anchors = 50;            // <q1> ... <qN>
    int occurrences = 0;         // of each anchor, at random places; 0: one in every paragraph, 1 + p % anchors
    bool shortParagraphs = false; // a few words in plain runs, not 300-1200 characters in 1-4 formatted runs
    bool forms = false;          // every anchor <qK:форма>, in the form of its field (formOf)
};

// How a template spells its fields: the engine's anchors <qK>; docxtemplater's tags {fK},
// which easy-template-x and docx-templates read too; carbone's {d.fK}.
enum class FieldSpelling { Anchors, Tags, CarboneTags };

// Writes the template at path: the body, a header "Договор № <q1> от <q2>", a footer and a
// 150 kB image, its fields spelt as asked. Returns the size of its document.xml.
std::size_t writeDocument(const DocumentShape& shape, FieldSpelling spelling, const std::filesystem::path& path);

// The value the benchmarks give field k: "Значение поля №k".
std::string fieldValue(int k);

// The form of field k's anchors in a document of forms, in turn "сумма прописью",
// "родительный", "дата полностью", "число"; and a value of field k that the form takes (an
// amount, a name, a date, a number).
std::string formOf(int k);
std::string formValue(int k);

// The parts a fill changes, for the floor.
extern const std::vector<std::string> kChangedParts;

// What running a program took: its exit status (-1 when it did not run or end), wall and CPU
// time (user and system, all threads) in milliseconds, and its peak resident memory in kB. The
// peak is the program's own only when the calling process is small: the kernel counts the
// memory of the process that starts a program into the program's peak.
struct Run
{
    int status = -1;
    double wallMs = 0;
    double cpuMs = 0;
    long maxRssKb = 0;
};
// Runs a program without a shell; its standard output goes to output when given.
Run runProgram(const std::vector<std::string>& args, std::string* output = nullptr);

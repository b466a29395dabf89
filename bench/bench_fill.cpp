// Filling a template: the engine against the floor (the package work any filler must do)
// and against docxtemplater, on a page and on dense and sparse documents of 3,000
// paragraphs and of 21 MB; and the peak memory of vormid-cli fill on each. One run measures
// everything and prints a summary.
//
//   bench_fill [--benchmark_* options]      VORMID_BENCH_DIR=/some/folder keeps the documents
//   bench_fill --generate FOLDER            only writes the documents (for compare_fill.sh)

#include "FillDocuments.h"
#include "FillFloor.h"
#include "MedianCollector.h"
#include "docx/WordApplication.h"
#include "forms/ValueForm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace vormid::engine;
namespace fs = std::filesystem;

namespace {

struct Size
{
    const char* name;
    int paragraphs;  // 0: grow until document.xml reaches targetBytes
    std::size_t targetBytes;
    int anchors;
    int occurrences; // of each anchor in the body; 0: one anchor in every paragraph
    int docxtemplaterIterations; // 0: not filled by docxtemplater
    // The values of formValue; with forms, every anchor in its field's form (formOf); formed,
    // the values already in those forms, so that the document without forms comes out the same.
    bool formValues = false;
    bool forms = false;
    bool formed = false;
};

const Size kSizes[] = {
    {"page", 24, 0, 20, 1, 200},
    {"3000-sparse", 3000, 0, 50, 3, 20},
    {"3000-dense", 3000, 0, 50, 0, 20},
    {"21MB-sparse", 0, 21u << 20, 50, 3, 3},
    {"21MB-dense", 0, 21u << 20, 50, 0, 3},
    // The cost of forms: the same dense template and values, its anchors without forms, and all
    // with one; and without forms, the values typed as the forms write them (the same document
    // as with forms, so the difference is the forms' own work).
    {"3000-values", 3000, 0, 50, 0, 0, true, false},
    {"3000-forms", 3000, 0, 50, 0, 0, true, true},
    {"3000-formed", 3000, 0, 50, 0, 0, true, false, true},
};

std::string valueOf(const Size& size, int k)
{
    if (size.formed)
        return vormid::forms::applyForm(formOf(k), formValue(k)).text;
    return size.formValues ? formValue(k) : fieldValue(k);
}

// Paths of the two versions of one document. The byte count is taken from the version with <qK>,
// the one the engine fills.
struct Generated
{
    fs::path anchors; // template with <qK>
    fs::path tags;    // the same with {fK}
    std::size_t documentXmlBytes = 0;
};

Generated generate(const Size& size, const fs::path& dir)
{
    DocumentShape shape{size.paragraphs, size.targetBytes, size.anchors, size.occurrences};
    shape.forms = size.forms;
    Generated generated;
    generated.documentXmlBytes = writeDocument(shape, FieldSpelling::Anchors, dir / (std::string(size.name) + ".docx"));
    writeDocument(shape, FieldSpelling::Tags, dir / (std::string(size.name) + "-tags.docx"));
    generated.anchors = dir / (std::string(size.name) + ".docx");
    generated.tags = dir / (std::string(size.name) + "-tags.docx");
    return generated;
}

void fillWithEngine(const Size& size, const fs::path& input, const fs::path& output)
{
    WordApplication word;
    word.open(input);
    FieldValues values;
    for (int k = 1; k <= size.anchors; ++k)
        values.emplace_back(valueOf(size, k));
    if (!word.formProblems(values).empty())
        std::abort(); // the values are made for their forms
    fillAnchors(values.size(), [&](unsigned field, std::size_t k) { word.fillField(field, values[k]); });
    word.saveAs(output);
    word.quit();
}

// Finds the first "key": and reads the number after it. The 3 covers two quotes and the colon: for
// page, 4 + 3 skips "page": whole. A missing key or empty text gives 0.
double numberAfter(const std::string& json, const std::string& key)
{
    const std::size_t at = json.find("\"" + key + "\":");
    return at == std::string::npos ? 0 : std::atof(json.c_str() + at + key.size() + 3);
}

} // namespace

int main(int argc, char** argv)
{
    // bench_fill --peak-rss PROGRAM ARGS...: runs the program and prints its peak memory. The
    // measurement runs in this small fresh process because the kernel counts the memory of
    // the process that starts the program into the program's own peak.
    if (argc > 2 && std::string(argv[1]) == "--peak-rss") {
        const Run run = runProgram(std::vector<std::string>(argv + 2, argv + argc));
        std::printf("%d %ld\n", run.status, run.maxRssKb);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--generate") {
        fs::create_directories(argv[2]);
        for (const Size& size : kSizes) {
            const Generated generated = generate(size, argv[2]);
            std::printf("%s %zu\n", generated.anchors.c_str(), generated.documentXmlBytes);
        }
        return 0;
    }

    const char* keep = std::getenv("VORMID_BENCH_DIR");
    fs::path dir = keep ? fs::path(keep) : fs::temp_directory_path() / ("vormid-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);

    std::map<std::string, Generated> generated;
    for (const Size& size : kSizes) {
        generated[size.name] = generate(size, dir);
        std::printf("%-12s document.xml %9zu bytes, %s\n", size.name, generated[size.name].documentXmlBytes,
                    generated[size.name].anchors.c_str());
    }

    for (const Size& size : kSizes) {
        const Generated& g = generated[size.name];
        benchmark::RegisterBenchmark((std::string("fill/") + size.name).c_str(), [&size, &g, dir](benchmark::State& state) {
            for (auto _ : state)
                fillWithEngine(size, g.anchors, dir / "out-fill.docx");
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("floor/") + size.name).c_str(), [&g, dir](benchmark::State& state) {
            for (auto _ : state)
                fillFloor(g.anchors, dir / "out-floor.docx", kChangedParts);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    // docxtemplater, if its packages are installed (npm install in bench/docxtemplater).
    std::string peer;
    const fs::path script = fs::path(VORMID_DOCXTEMPLATER_DIR) / "fill.js";
    if (fs::exists(fs::path(VORMID_DOCXTEMPLATER_DIR) / "node_modules" / "docxtemplater")) {
        std::vector<std::string> args = {"node", script.string(), dir.string()};
        for (const Size& size : kSizes) {
            if (size.docxtemplaterIterations > 0)
                args.push_back(std::string(size.name) + ":" + std::to_string(size.docxtemplaterIterations));
        }
        if (runProgram(args, &peer).status != 0)
            peer.clear();
    }

    // Peak memory of the command-line fill of each document, and the size of what it wrote.
    std::map<std::string, std::pair<long, std::uintmax_t>> peaks;
    for (const Size& size : kSizes) {
        const fs::path out = dir / (std::string(size.name) + "-cli-out.docx");
        // The same values for every document, the page having fewer anchors; over a kept run's output.
        std::vector<std::string> fill = {"/proc/self/exe", "--peak-rss", VORMID_CLI_PATH, "fill", "--overwrite",
                                         "--allow-missing", generated[size.name].anchors.string(), out.string()};
        for (int k = 1; k <= size.anchors; ++k)
            fill.push_back(valueOf(size, k));
        std::string measured;
        runProgram(fill, &measured);
        int status = -1;
        long maxRssKb = 0;
        std::sscanf(measured.c_str(), "%d %ld", &status, &maxRssKb);
        std::error_code error;
        peaks[size.name] = {status == 0 ? maxRssKb : -1, fs::file_size(out, error)};
    }

    std::printf("\nMedian times per document, in ms (CPU time of the calling thread in brackets; docxtemplater: wall time).\n");
    std::printf("%-12s %18s %18s %10s %14s %9s %9s %8s %11s\n", "document", "fill", "floor", "fill/floor", "docxtemplater",
                "speed-up", "peak MB", "peak/xml", "output B");
    for (const Size& size : kSizes) {
        const std::string fillName = std::string("fill/") + size.name;
        const std::string floorName = std::string("floor/") + size.name;
        const double ours = collector.real(fillName);
        const double floor = collector.real(floorName);
        const double theirs = numberAfter(peer, size.name);
        const double part = static_cast<double>(generated[size.name].documentXmlBytes);
        const auto [peakKb, outputBytes] = peaks[size.name];
        std::printf("%-12s %8.2f (%7.2f) %8.2f (%7.2f) %10.2f %14.2f %8.1fx %9.1f %8.2f %11ju\n", size.name, ours,
                    collector.cpu(fillName), floor, collector.cpu(floorName),
                    floor > 0 ? ours / floor : 0, theirs, ours > 0 ? theirs / ours : 0, peakKb / 1024.0, peakKb * 1024.0 / part,
                    outputBytes);
    }
    const double values = collector.cpu("fill/3000-values");
    if (values > 0) {
        std::printf("\nForms: the 3000-paragraph dense fill with every anchor in a form takes %.2f ms of CPU against %.2f ms "
                    "without forms: %+.1f %%.\n",
                    collector.cpu("fill/3000-forms"), values, 100.0 * (collector.cpu("fill/3000-forms") / values - 1));
        const double formed = collector.cpu("fill/3000-formed");
        std::printf("Against the values typed as the forms write them (the same document): %.2f ms: %+.1f %%.\n", formed,
                    100.0 * (collector.cpu("fill/3000-forms") / formed - 1));
    }
    if (!keep)
        fs::remove_all(dir);
    return 0;
}

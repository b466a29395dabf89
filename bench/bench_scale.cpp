// How a fill grows, against the floor (FillFloor.h: zlib level 6 on one core):
// - with the number of anchors: 10,000 short paragraphs, one anchor in each, filled with 1 to
//   10,000 distinct anchors (anchor 1 + p % N in paragraph p), and one anchor alone;
// - with the size of a dense document (one anchor in every paragraph, 50 anchors): 10,000 to
//   300,000 short paragraphs in plain runs, 21 MB of them, and 21 MB and 60,000 paragraphs of
//   long ones in formatted runs (bench_fill's);
// in process (wall and the CPU time of all threads), and as whole processes (vormid-cli fill
// against fill_floor, in turns) with the fill's peak memory: the whole process's, and the
// fill's own above what the process held before it.
//
//   bench_scale [PAIRS] [--benchmark_* options]   PAIRS of whole processes per document (5)
//                                                  VORMID_BENCH_DIR=folder keeps the documents

#include "FillDocuments.h"
#include "FillFloor.h"
#include "MedianCollector.h"
#include "ResidentMemory.h"
#include "docx/WordApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace vormid::engine;
using vormid::bench::statusKb;
namespace fs = std::filesystem;

namespace {

struct Document
{
    std::string name;
    std::string family; // "anchors" or "dense"
    DocumentShape shape;
    int values; // the fields filled: anchors 1 ... values
    fs::path path;
    std::size_t documentXmlBytes = 0;
};

std::vector<Document> documents()
{
    std::vector<Document> all;
    const auto add = [&](std::string name, std::string family, DocumentShape shape) {
        all.push_back({std::move(name), std::move(family), shape, shape.anchors, {}, 0});
    };
    add("anchors-1-once", "anchors", {10000, 0, 1, 1, true});
    for (const int anchors : {1, 10, 100, 1000, 10000})
        add("anchors-" + std::to_string(anchors), "anchors", {10000, 0, anchors, 0, true});
    for (const int paragraphs : {10000, 30000, 100000, 300000})
        add("dense-" + std::to_string(paragraphs / 1000) + "k-short", "dense", {paragraphs, 0, 50, 0, true});
    add("dense-21MB-short", "dense", {0, 21u << 20, 50, 0, true});
    add("dense-21MB-long", "dense", {0, 21u << 20, 50, 0, false});
    add("dense-60k-long", "dense", {60000, 0, 50, 0, false});
    return all;
}

std::vector<std::string> values(int count)
{
    std::vector<std::string> all;
    for (int k = 1; k <= count; ++k)
        all.push_back(fieldValue(k));
    return all;
}

void fillDocument(const fs::path& input, const fs::path& output, const std::vector<std::string>& fieldValues)
{
    WordApplication word;
    word.open(input);
    fillAnchors(fieldValues.size(), [&](unsigned field, std::size_t k) { word.fillField(field, fieldValues[k]); });
    word.saveAs(output);
    word.quit();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Processes
{
    double fillWall = 0, fillCpu = 0, floorWall = 0, floorCpu = 0, wallRatio = 0, cpuRatio = 0;
    long peakKb = 0;
    long ownPeakKb = 0;
};

// A run of a program measured from a fresh small process (this program with --measure), so
// that its peak is its own.
::Run measured(const std::vector<std::string>& args)
{
    std::vector<std::string> through = {"/proc/self/exe", "--measure"};
    through.insert(through.end(), args.begin(), args.end());
    std::string output;
    runProgram(through, &output);
    ::Run run;
    std::sscanf(output.c_str(), "%d %lf %lf %ld", &run.status, &run.wallMs, &run.cpuMs, &run.maxRssKb);
    return run;
}

Processes processes(const Document& document, const fs::path& dir, int pairs)
{
    // Each run writes over the one before.
    std::vector<std::string> fillArgs = {VORMID_CLI_PATH, "fill", "--overwrite", "--allow-missing", document.path.string(),
                                         (dir / "out-cli.docx").string()};
    for (const std::string& value : values(document.values))
        fillArgs.push_back(value);
    std::vector<std::string> floorArgs = {VORMID_FILL_FLOOR_PATH, document.path.string(), (dir / "out-floor-cli.docx").string()};
    floorArgs.insert(floorArgs.end(), kChangedParts.begin(), kChangedParts.end());
    measured(fillArgs);
    measured(floorArgs); // warm the caches
    std::vector<double> fillWall, fillCpu, floorWall, floorCpu, wallRatio, cpuRatio;
    Processes result;
    for (int i = 0; i < pairs; ++i) {
        const ::Run ours = measured(fillArgs);
        const ::Run floor = measured(floorArgs);
        if (ours.status != 0 || floor.status != 0)
            return {};
        fillWall.push_back(ours.wallMs);
        fillCpu.push_back(ours.cpuMs);
        floorWall.push_back(floor.wallMs);
        floorCpu.push_back(floor.cpuMs);
        wallRatio.push_back(ours.wallMs / floor.wallMs);
        cpuRatio.push_back(ours.cpuMs / floor.cpuMs);
        result.peakKb = std::max(result.peakKb, ours.maxRssKb);
    }
    result.fillWall = median(fillWall);
    result.fillCpu = median(fillCpu);
    result.floorWall = median(floorWall);
    result.floorCpu = median(floorCpu);
    result.wallRatio = median(wallRatio);
    result.cpuRatio = median(cpuRatio);
    std::vector<std::string> own = {"/proc/self/exe", "--own-peak", document.path.string(), (dir / "out-own.docx").string(),
                                    std::to_string(document.values)};
    std::string output;
    runProgram(own, &output);
    result.ownPeakKb = std::atol(output.c_str());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // bench_scale --measure PROGRAM ARGS...: runs the program, prints its exit status, wall and
    // CPU time in ms and its peak memory in kB.
    if (argc > 2 && std::string(argv[1]) == "--measure") {
        const ::Run run = runProgram(std::vector<std::string>(argv + 2, argv + argc));
        std::printf("%d %.3f %.3f %ld\n", run.status, run.wallMs, run.cpuMs, run.maxRssKb);
        return 0;
    }
    // bench_scale --own-peak TEMPLATE OUT N: fills anchors 1 ... N in this process and prints
    // the most memory the fill held above what the process held before it, in kB.
    if (argc == 5 && std::string(argv[1]) == "--own-peak") {
        const std::vector<std::string> fieldValues = values(std::atoi(argv[4]));
        const long before = statusKb("VmRSS");
        vormid::bench::restartPeak();
        fillDocument(argv[2], argv[3], fieldValues);
        std::printf("%ld\n", statusKb("VmHWM") - before);
        return 0;
    }
    int pairs = 5;
    if (argc > 1 && argv[1][0] != '-') {
        pairs = std::atoi(argv[1]);
        --argc;
        ++argv;
    }

    const char* keep = std::getenv("VORMID_BENCH_DIR");
    const fs::path dir = keep ? fs::path(keep) : fs::temp_directory_path() / ("vormid-bench-scale-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<Document> all = documents();
    for (Document& document : all) {
        document.path = dir / (document.name + ".docx");
        document.documentXmlBytes = writeDocument(document.shape, FieldSpelling::Anchors, document.path);
        std::printf("%-16s document.xml %10zu bytes\n", document.name.c_str(), document.documentXmlBytes);
    }

    for (const Document& document : all) {
        const std::vector<std::string> fieldValues = values(document.values);
        benchmark::RegisterBenchmark(("fill/" + document.name).c_str(), [&document, fieldValues, dir](benchmark::State& state) {
            for (auto _ : state)
                fillDocument(document.path, dir / "out-fill.docx", fieldValues);
        })->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
        // The floor is the same work for every document of the anchors' family.
        if (document.family == "dense" || document.name == "anchors-1") {
            benchmark::RegisterBenchmark(("floor/" + document.name).c_str(), [&document, dir](benchmark::State& state) {
                for (auto _ : state)
                    fillFloor(document.path, dir / "out-floor.docx", kChangedParts);
            })->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\nIn process, medians in ms: wall (CPU time of all threads).\n");
    const double one = collector.real("fill/anchors-1");
    const double once = collector.real("fill/anchors-1-once");
    std::printf("%-16s %20s %20s %14s %14s\n", "anchors", "fill", "floor", "/ 1 anchor", "/ 1 occurrence");
    for (const Document& document : all) {
        if (document.family != "anchors")
            continue;
        const double real = collector.real("fill/" + document.name);
        std::printf("%-16s %9.2f (%8.2f) %9.2f (%8.2f) %14.2f %14.2f\n", document.name.c_str(), real,
                    collector.cpu("fill/" + document.name), collector.real("floor/anchors-1"),
                    collector.cpu("floor/anchors-1"), one > 0 ? real / one : 0, once > 0 ? real / once : 0);
    }

    std::printf("\nWhole processes, medians of %d pairs in turns (the ratio the median of the pairs' ratios), and the "
                "fill's peak memory.\n", pairs);
    std::printf("%-16s %7s | %9s %9s %7s %7s | %9s %9s %9s %9s %7s %7s | %8s %6s %8s %6s\n", "dense", "xml MB",
                "fill", "floor", "wall x", "cpu x", "cli wall", "cli cpu", "flr wall", "flr cpu", "wall x", "cpu x",
                "peak MB", "/xml", "own MB", "/xml");
    for (const Document& document : all) {
        if (document.family != "dense")
            continue;
        const Processes p = processes(document, dir, pairs);
        const double xml = static_cast<double>(document.documentXmlBytes);
        const std::string fillName = "fill/" + document.name;
        const std::string floorName = "floor/" + document.name;
        std::printf("%-16s %7.1f | %9.1f %9.1f %7.2f %7.2f | %9.1f %9.1f %9.1f %9.1f %7.2f %7.2f | %8.1f %6.2f %8.1f %6.2f\n",
                    document.name.c_str(), xml / 1048576, collector.real(fillName), collector.real(floorName),
                    collector.real(fillName) / collector.real(floorName), collector.cpu(fillName) / collector.cpu(floorName),
                    p.fillWall, p.fillCpu, p.floorWall, p.floorCpu, p.wallRatio, p.cpuRatio, p.peakKb / 1024.0,
                    p.peakKb * 1024.0 / xml, p.ownPeakKb / 1024.0, p.ownPeakKb * 1024.0 / xml);
    }
    if (!keep)
        fs::remove_all(dir);
    return 0;
}

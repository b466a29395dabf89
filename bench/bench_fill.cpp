// Filling a template: the engine against the floor (the package work any filler must do)
// and against docxtemplater, on a page and on dense and sparse documents of 3,000
// paragraphs and of 21 MB; and the peak memory of vormid-cli fill on each. One run measures
// everything and prints a summary.
//
//   bench_fill [--benchmark_* options]      VORMID_BENCH_DIR=/some/folder keeps the documents
//   bench_fill --generate FOLDER [NAME...]  only writes the documents (for compare_fill.sh and
//                                           bench_startup), those named or all, with carbone's
//                                           tags too

#include "FillFloor.h"
#include "docx/DocxBuilder.h"
#include "docx/WordApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
    int docxtemplaterIterations;
};

const Size kSizes[] = {
    {"page", 24, 0, 20, 1, 200},
    {"3000-sparse", 3000, 0, 50, 3, 20},
    {"3000-dense", 3000, 0, 50, 0, 20},
    {"21MB-sparse", 0, 21u << 20, 50, 3, 3},
    {"21MB-dense", 0, 21u << 20, 50, 0, 3},
};

const std::vector<std::string> kChangedParts = {"word/document.xml", "word/header1.xml"};

// How a template spells its fields: the engine's anchors, the tags of docxtemplater and the
// peers that read the same, carbone's.
enum class Spelling { Anchors, Tags, CarboneTags };

struct Generated
{
    fs::path anchors; // template with <qK>
    fs::path tags;    // the same with {fK}
    fs::path carboneTags; // with {d.fK}, when asked for
    std::size_t documentXmlBytes = 0;
};

const char* const kWords[] = {"договор", "сторона", "обязуется", "передать", "в", "собственность", "покупателю",
    "товар", "а", "покупатель", "принять", "и", "оплатить", "его", "на", "условиях", "настоящего", "Договора",
    "стоимость", "составляет", "рублей", "включая", "НДС", "срок", "поставки", "не", "позднее", "дней", "с",
    "момента", "подписания", "акта", "приёма-передачи", "ответственность", "сторон", "the", "parties", "agree",
    "Москва", "2024", "г.", "№", "(далее", "—", "«Товар»)", "порядок", "расчётов", "банковским", "переводом"};

// Deterministic text that reads like a contract: 300-1200 characters per paragraph in
// 1-4 runs of different formatting, as Word stores edited text.
class Generator
{
public:
    explicit Generator(Spelling spelling)
        : m_spelling(spelling)
    {
    }

    std::string words(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            if (i)
                text += ' ';
            text += kWords[m_random() % std::size(kWords)];
        }
        return text;
    }

    std::string runProperties()
    {
        switch (m_random() % 5) {
        case 0: return "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:b/><w:sz w:val=\"24\"/>";
        case 1: return "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:i/><w:sz w:val=\"24\"/>";
        default: return "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:sz w:val=\"24\"/>";
        }
    }

    std::string run(const std::string& text, const std::string& properties)
    {
        char rsid[9];
        std::snprintf(rsid, sizeof rsid, "%08X", static_cast<unsigned>(m_random()));
        return "<w:r w:rsidRPr=\"" + std::string(rsid) + "\"><w:rPr>" + properties + "</w:rPr><w:t xml:space=\"preserve\">"
               + DocxBuilder::escape(text) + "</w:t></w:r>";
    }
    std::string run(const std::string& text) { return run(text, runProperties()); }

    // An anchor; every third one stored over three runs, the middle one bold, as Word keeps
    // an anchor that was typed in pieces.
    std::string anchor(int k)
    {
        const std::string open = m_spelling == Spelling::Anchors ? "<q" : m_spelling == Spelling::Tags ? "{f" : "{d.f";
        const std::string close = m_spelling == Spelling::Anchors ? ">" : "}";
        const std::string number = std::to_string(k);
        if (++m_anchors % 3 == 0) {
            const std::string plain = "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:sz w:val=\"24\"/>";
            const std::string bold = "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:b/><w:sz w:val=\"24\"/>";
            return run(open, plain) + run(number, bold) + run(close, plain);
        }
        return run(open + number + close);
    }

    std::string paragraph(const std::vector<int>& anchors)
    {
        std::string xml = "<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00D4E5F6\"><w:pPr><w:spacing w:after=\"120\"/><w:jc w:val=\"both\"/></w:pPr>";
        const int runs = 1 + static_cast<int>(m_random() % 4);
        for (int i = 0; i < runs; ++i) {
            xml += run(words(12 + static_cast<int>(m_random() % 25)) + " ");
            if (i < static_cast<int>(anchors.size()))
                xml += anchor(anchors[static_cast<std::size_t>(i)]);
        }
        for (std::size_t i = static_cast<std::size_t>(runs); i < anchors.size(); ++i)
            xml += anchor(anchors[i]);
        return xml + "</w:p>";
    }

private:
    Spelling m_spelling;
    std::mt19937 m_random{2024};
    int m_anchors = 0;
};

std::string body(const Size& size, Spelling tags)
{
    int planned = size.paragraphs;
    if (planned == 0) {
        // As many paragraphs as the size asks for, found by writing them once.
        Generator sizing(tags);
        for (std::size_t bytes = 0; bytes < size.targetBytes; ++planned)
            bytes += sizing.paragraph(size.occurrences == 0 ? std::vector<int>{1 + planned % size.anchors} : std::vector<int>{}).size();
    }
    Generator generator(tags);
    std::mt19937 placement(99);
    std::map<int, std::vector<int>> anchorsAt; // paragraph index -> anchors it holds
    if (size.occurrences == 0) {
        for (int p = 0; p < planned; ++p)
            anchorsAt[p].push_back(1 + p % size.anchors);
    } else {
        for (int k = 1; k <= size.anchors; ++k) {
            for (int n = 0; n < size.occurrences; ++n)
                anchorsAt[static_cast<int>(placement() % static_cast<unsigned>(planned))].push_back(k);
        }
    }
    std::string xml;
    for (int p = 0; p < planned; ++p) {
        const auto found = anchorsAt.find(p);
        xml += generator.paragraph(found == anchorsAt.end() ? std::vector<int>{} : found->second);
    }
    return xml;
}

std::string noise(std::size_t size)
{
    std::mt19937 random(5);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

Generated generate(const Size& size, const fs::path& dir, bool carbone = false)
{
    Generated generated;
    for (const Spelling spelling : {Spelling::Anchors, Spelling::Tags, Spelling::CarboneTags}) {
        if (spelling == Spelling::CarboneTags && !carbone)
            continue;
        DocxBuilder builder;
        builder.bodyXml(body(size, spelling));
        builder.header(spelling == Spelling::Anchors ? "Договор № <q1> от <q2>"
                       : spelling == Spelling::Tags  ? "Договор № {f1} от {f2}"
                                                     : "Договор № {d.f1} от {d.f2}");
        builder.footer("Страница");
        builder.part("word/media/image1.png", noise(150000), "image/png");
        const char* suffix = spelling == Spelling::Anchors ? ".docx" : spelling == Spelling::Tags ? "-tags.docx" : "-carbone.docx";
        const fs::path path = dir / (std::string(size.name) + suffix);
        builder.save(path);
        (spelling == Spelling::Anchors ? generated.anchors : spelling == Spelling::Tags ? generated.tags : generated.carboneTags) = path;
        if (spelling == Spelling::Anchors)
            generated.documentXmlBytes = builder.documentXml().size();
    }
    return generated;
}

std::string value(int k)
{
    return "Значение поля №" + std::to_string(k);
}

void fillWithEngine(const Size& size, const fs::path& input, const fs::path& output)
{
    WordApplication word;
    word.open(input);
    for (int k = 1; k <= size.anchors; ++k)
        word.replaceAll(anchorText(static_cast<unsigned>(k)), value(k));
    word.saveAs(output);
    word.quit();
}

// Runs a program without a shell; returns its exit status, its output and its peak memory.
int spawn(const std::vector<std::string>& args, std::string* output, long* maxRssKb)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return -1;
    }
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        if (output)
            output->append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (maxRssKb)
        *maxRssKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keeps the median real and CPU time of each benchmark, per iteration, in milliseconds.
class Collector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            m_milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            m_cpuMilliseconds[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double milliseconds(const std::string& name, bool cpu = false) const
    {
        const auto& times = cpu ? m_cpuMilliseconds : m_milliseconds;
        const auto found = times.find(name);
        return found == times.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> m_milliseconds;
    std::map<std::string, double> m_cpuMilliseconds;
};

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
        long maxRssKb = 0;
        const int status = spawn(std::vector<std::string>(argv + 2, argv + argc), nullptr, &maxRssKb);
        std::printf("%d %ld\n", status, maxRssKb);
        return 0;
    }
    if (argc >= 3 && std::string(argv[1]) == "--generate") {
        fs::create_directories(argv[2]);
        const std::vector<std::string> names(argv + 3, argv + argc);
        for (const Size& size : kSizes) {
            if (!names.empty() && std::find(names.begin(), names.end(), size.name) == names.end())
                continue;
            const Generated generated = generate(size, argv[2], true);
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
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    // docxtemplater, if its packages are installed (npm install in bench/docxtemplater).
    std::string peer;
    const fs::path script = fs::path(VORMID_DOCXTEMPLATER_DIR) / "fill.js";
    if (fs::exists(fs::path(VORMID_DOCXTEMPLATER_DIR) / "node_modules" / "docxtemplater")) {
        std::vector<std::string> args = {"node", script.string(), dir.string()};
        for (const Size& size : kSizes)
            args.push_back(std::string(size.name) + ":" + std::to_string(size.docxtemplaterIterations));
        if (spawn(args, &peer, nullptr) != 0)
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
            fill.push_back(value(k));
        std::string measured;
        spawn(fill, &measured, nullptr);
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
        const double ours = collector.milliseconds(fillName);
        const double floor = collector.milliseconds(floorName);
        const double theirs = numberAfter(peer, size.name);
        const double part = static_cast<double>(generated[size.name].documentXmlBytes);
        const auto [peakKb, outputBytes] = peaks[size.name];
        std::printf("%-12s %8.2f (%7.2f) %8.2f (%7.2f) %10.2f %14.2f %8.1fx %9.1f %8.2f %11ju\n", size.name, ours,
                    collector.milliseconds(fillName, true), floor, collector.milliseconds(floorName, true),
                    floor > 0 ? ours / floor : 0, theirs, ours > 0 ? theirs / ours : 0, peakKb / 1024.0, peakKb * 1024.0 / part,
                    outputBytes);
    }
    if (!keep)
        fs::remove_all(dir);
    return 0;
}

// Checking a template against its document (bench/README.md): opening a 20 MB document.xml,
// reading its anchors and broken anchors, and the whole `vormid-cli check NAME` process.

#include "docx/AnchorScan.h"
#include "docx/DocxBuilder.h"
#include "docx/ParsedTemplate.h"
#include "store/TemplateStore.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; spawn() passes it on so the child gets this
// process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kFields = 50;
// 20 << 20 is 20,971,520 bytes. It bounds the body text, and the last paragraph added passes it by
// less than its own length.
constexpr std::size_t kDocumentBytes = 20u << 20;

struct Workspace
{
    fs::path folder;
    fs::path document;
    std::size_t documentXml = 0;
    int paragraphs = 0;
};

// A paragraph as Word stores edited text: runs of differing formatting, rsids, proofing marks.
std::string paragraph(int index, const std::string& anchor)
{
    // Index 0 gives 00A11000 and 8999 gives 00A19999, then the numbers start over, so the value
    // keeps its eight digits.
    const std::string rsid = "w:rsidR=\"00A1" + std::to_string(1000 + index % 9000) + "\"";
    std::string xml = "<w:p " + rsid + "><w:pPr><w:spacing w:after=\"120\"/></w:pPr>";
    xml += "<w:r><w:t xml:space=\"preserve\">Пункт " + std::to_string(index)
           + ". Стороны договорились о нижеследующем: исполнитель обязуется оказать услуги, </w:t></w:r>";
    xml += "<w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">заказчик &lt; "
           "оплатить их в срок, </w:t></w:r><w:proofErr w:type=\"spellEnd\"/>";
    if (!anchor.empty()) {
        // Every other anchor split over two runs, as Word often stores it.
        const std::size_t cut = anchor.find('q') + 1; // after "&lt;q"
        if (index % 2 == 0)
            xml += "<w:r><w:t>" + anchor + "</w:t></w:r>";
        else
            xml += "<w:r><w:t>" + anchor.substr(0, cut) + "</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>" + anchor.substr(cut)
                   + "</w:t></w:r>";
    }
    xml += "<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\"> указанный в приложении к договору.</w:t></w:r></w:p>";
    return xml;
}

// Lays out the folder that BM_CheckProcess passes with --workdir: the document under templates, a
// database with one template, and way.txt holding the path of the templates folder.
Workspace makeWorkspace()
{
    Workspace made;
    made.folder = fs::temp_directory_path() / ("vormid-bench-check-" + std::to_string(getpid()));
    fs::create_directories(made.folder / "templates");
    made.document = made.folder / "templates" / "Большой договор.docx";

    std::string body;
    for (int index = 0; body.size() < kDocumentBytes; ++index) {
        std::string anchor;
        // Index 100 gives q2, 4900 gives q50 and 5000 is back at q1. The angle brackets are
        // entities because bodyXml takes ready XML.
        if (index % 100 == 0)
            anchor = "&lt;q" + std::to_string(index / 100 % kFields + 1) + "&gt;";
        else if (index % 997 == 0)
            anchor = "&lt;q 7&gt;"; // a broken one now and then
        body += paragraph(index, anchor);
        made.paragraphs = index + 1;
    }
    vormid::engine::DocxBuilder builder;
    builder.bodyXml(body).header("<q1> <q2>").footer("Страница");
    made.documentXml = builder.documentXml().size();
    builder.save(made.document);

    {
        // The block ends the store's life before a benchmark starts another process on the same
        // folder.
        vormid::store::TemplateStore store(QString::fromStdString((made.folder / "Vormid_DB.mdb").string()));
        // This name, the document's file name without its extension and the name passed in
        // BM_CheckProcess are the same text; change them together.
        const qint64 id = store.add_template(QStringLiteral("Большой договор"), QStringLiteral("20 МБ текста"));
        const qint64 category = store.add_category(id, QStringLiteral("Стороны"));
        // kFields sets both the highest anchor number and the number of fields, so q50 has a
        // fiftieth field.
        for (int k = 1; k <= kFields; ++k)
            store.add_field(category, QStringLiteral("Поле %1").arg(k));
    }
    std::FILE* way = std::fopen((made.folder / "way.txt").c_str(), "w");
    std::fputs((made.folder / "templates").c_str(), way);
    std::fclose(way);
    return made;
}

// Built on the first call and then shared by the benchmarks, so the slow generation runs once per
// process.
const Workspace& workspace()
{
    static const Workspace made = makeWorkspace();
    return made;
}

// Runs the program with its output thrown away; returns its exit code. (Its peak memory is
// measured with /usr/bin/time: a spawned child's would count the parent's.)
int spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // The pointers lead into args, which outlives the call; the null ends the list.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Just standard output is dropped; error messages still show.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    // A child ended by a signal gives -1, like one that could not be started, so neither passes
    // for exit code 1.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The workspace is fetched before the loop to keep its making out of the time. Each result is
// destroyed within its iteration, so that is timed too.
void BM_Open(benchmark::State& state)
{
    const Workspace& made = workspace();
    for (auto _ : state)
        benchmark::DoNotOptimize(vormid::engine::ParsedTemplate::open(made.document));
}

void BM_OpenAndScan(benchmark::State& state)
{
    const Workspace& made = workspace();
    for (auto _ : state)
        benchmark::DoNotOptimize(vormid::engine::AnchorScan::of(made.document));
}

// The document is opened once, outside the loop: what remains is the scan, and the gap to
// BM_OpenAndScan is the cost of opening.
void BM_ScanOpenDocument(benchmark::State& state)
{
    const auto document = vormid::engine::ParsedTemplate::open(workspace().document);
    for (auto _ : state)
        benchmark::DoNotOptimize(vormid::engine::AnchorScan::of(*document));
}

void BM_CheckProcess(benchmark::State& state)
{
    const Workspace& made = workspace();
    for (auto _ : state) {
        // The document disagrees on purpose (a broken anchor): exit code 1.
        if (spawn({VORMID_CLI_PATH, "--workdir", made.folder.string(), "check", "Большой договор"}) != 1)
            state.SkipWithError("vormid-cli check did not report the broken anchor");
    }
    state.counters["document_xml_MB"] = double(made.documentXml) / (1 << 20);
    state.counters["paragraphs"] = made.paragraphs;
}

BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanOpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
// The checking is done in the child, so this process's CPU time would show little of it; wall time
// counts.
BENCHMARK(BM_CheckProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // Setting the variable to any value, even an empty one, keeps the folder. A failed removal is
    // ignored.
    if (!std::getenv("VORMID_BENCH_KEEP"))
        fs::remove_all(workspace().folder, ignored);
    return 0;
}

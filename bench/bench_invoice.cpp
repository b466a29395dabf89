// An invoice of many rows filled from its template row, against the same document with the
// rows typed out as plain text (so that only the buyer's anchors are left to fill): the time
// of each fill (open, fill, write), and its peak memory against the filled main part.
//
//   bench_invoice [Google Benchmark options]   the fills of 100 and 1,000 rows, then a
//                                              summary of the ratios and the peak memory
//   bench_invoice --peak invoice|typed ROWS DIR   one fill in this process of DIR/invoice.docx
//                                              or DIR/typed.docx: prints
//                                              "peak-kB-added code-kB-added main-part-bytes"
//   bench_invoice --generate ROWS DIR          only writes DIR/invoice.docx and DIR/typed.docx
//                                              (to look at a fill with valgrind or heaptrack)

#include "ResidentMemory.h"

#include "docx/DocxBuilder.h"
#include "docx/ParsedTemplate.h"
#include "docx/RowRepetition.h"
#include "docx/TemplateParts.h"
#include "forms/ValueForm.h"
#include "package/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vormid;
using bench::restartPeak;
using bench::statusKb;
namespace fs = std::filesystem;

namespace {

constexpr unsigned kFields = 5; // the buyer, then the items: name, count, price, sum

std::string cell(const std::string& text, const char* width)
{
    return std::string("<w:tc><w:tcPr><w:tcW w:w=\"") + width + "\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"right\"/>"
           "</w:pPr>" + engine::DocxBuilder::run(text, "<w:sz w:val=\"20\"/>") + "</w:p></w:tc>";
}

std::string itemRow(const std::vector<std::string>& cells)
{
    static const char* const widths[] = {"600", "4000", "1000", "1500", "1800"};
    std::string row = "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
    for (std::size_t c = 0; c < cells.size(); ++c)
        row += cell(cells[c], widths[c]);
    return row + "</w:tr>";
}

// The item of row i (from 1): its name, count, price and sum as typed.
std::vector<std::string> item(int i)
{
    const int count = 1 + i % 7;
    const int price = 100 + (i * 37) % 9000;
    return {"Товар № " + std::to_string(i) + ", артикул " + std::to_string(100000 + i * 13), std::to_string(count),
            std::to_string(price) + ",50", std::to_string(count * price + count / 2) + "," + std::to_string(count % 2 * 5) + "0"};
}

// The invoice: a heading and the buyer, a table with its header row and the template row of
// the items (fields 2-5, the price and the sum as amounts), the totals in figures and words and
// the VAT, the signatures. Typed out: the same with rows rows of items, and the totals, written
// as text.
void writeInvoice(const fs::path& path, int typedRows)
{
    std::string rows = itemRow({"№", "Наименование", "Кол-во", "Цена", "Сумма"});
    if (typedRows < 0) {
        rows += itemRow({"<q2:№>", "<q2>", "<q3>", "<q4:сумма>", "<q5:сумма>"});
    } else {
        for (int i = 1; i <= typedRows; ++i) {
            std::vector<std::string> cells = item(i);
            static const forms::Form amount = *forms::parseForm("сумма");
            cells[2] = amount.apply(cells[2]).text;
            cells[3] = amount.apply(cells[3]).text;
            cells.insert(cells.begin(), std::to_string(i));
            rows += itemRow(cells);
        }
    }
    engine::DocxBuilder()
        .heading("Счёт на оплату № 17 от 05.03.2026")
        .paragraph("Поставщик: ООО «Ромашка», ИНН 7701234567, КПП 770101001")
        .paragraph("Покупатель: <q1>")
        .bodyXml("<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/>"
                 "<w:insideV w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"600\"/>"
                 "<w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"1800\"/></w:tblGrid>"
                 + rows + "</w:tbl>")
        .paragraph(typedRows < 0 ? "Всего к оплате <q5:итого сумма> (<q5:Итого сумма прописью>), в том числе НДС 20% <q5:НДС 20% сумма>. "
                                   "Покупатель <q1> оплачивает счёт в течение пяти дней."
                                 : "Всего к оплате 1 234 567,00 (Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь "
                                   "рублей 00 копеек), в том числе НДС 20% 205 761,17. Покупатель <q1> оплачивает счёт в течение пяти дней.")
        .paragraph("Руководитель ____________ Бухгалтер ____________")
        .save(path);
}

struct Fixture
{
    fs::path dir;
    fs::path invoice;
    fs::path typed;
    int rows = 0;
};

Fixture fixture(int rows, fs::path dir = {})
{
    Fixture f;
    f.rows = rows;
    f.dir = dir.empty() ? fs::temp_directory_path() / ("vormid-bench-invoice-" + std::to_string(getpid()) + "-" + std::to_string(rows))
                        : std::move(dir);
    fs::create_directories(f.dir);
    f.invoice = f.dir / "invoice.docx";
    f.typed = f.dir / "typed.docx";
    writeInvoice(f.invoice, -1);
    writeInvoice(f.typed, rows);
    return f;
}

engine::RepeatedRows items(int rows)
{
    engine::RepeatedRows table{2, kFields - 1, {}};
    for (int i = 1; i <= rows; ++i)
        table.rows.push_back(item(i));
    return table;
}

// Opens the template, fills it (the invoice with its rows, the typed one with the buyer only)
// and writes the document, as one document of the filling window is made.
void fillOnce(const fs::path& templatePath, const std::vector<engine::RepeatedRows>& tables, const fs::path& output)
{
    const std::shared_ptr<const engine::ParsedTemplate> parsed = engine::ParsedTemplate::open(templatePath);
    package::AtomicFile file(output);
    engine::FieldValues values{"ООО «Покупатель», ИНН 7707654321", "", "", "", ""};
    if (!tables.empty()) {
        // The sums' column, which the totals count.
        std::vector<std::string> sums;
        for (const std::vector<std::string>& row : tables.front().rows)
            sums.push_back(row.back());
        values[kFields - 1] = engine::FieldValue("", std::move(sums));
    }
    parsed->fillInto(values, tables, file);
    file.commit();
}

void BM_FillInvoice(benchmark::State& state)
{
    const Fixture f = fixture(int(state.range(0)));
    const std::vector<engine::RepeatedRows> tables{items(f.rows)};
    for (auto _ : state)
        fillOnce(f.invoice, tables, f.dir / "out.docx");
    fs::remove_all(f.dir);
}

void BM_FillTyped(benchmark::State& state)
{
    const Fixture f = fixture(int(state.range(0)));
    for (auto _ : state)
        fillOnce(f.typed, {}, f.dir / "out.docx");
    fs::remove_all(f.dir);
}

BENCHMARK(BM_FillInvoice)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTyped)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

std::size_t mainPartSize(const fs::path& document)
{
    // The main part comes first among the parts where Word shows text.
    return engine::ParsedTemplate::open(document)->parts().textParts.front().xml.view().size();
}

// --peak: one fill in this fresh process, of a template the parent wrote into dir (writing it
// here would be the process's peak); the most the process held during the fill (the peak
// restarted just before it) above what it held before, as bench_scale measures a fill's own;
// and of that, the pages of the program's files (its code and the libraries') read in for the
// first time, which any first fill of a process pays and which do not grow with the part.
int measurePeak(const std::string& which, int rows, const fs::path& dir)
{
    const std::vector<engine::RepeatedRows> tables = which == "invoice" ? std::vector{items(rows)} : std::vector<engine::RepeatedRows>{};
    const fs::path output = dir / (which + "-out.docx");
    const long before = statusKb("VmRSS");
    const long codeBefore = statusKb("RssFile");
    restartPeak();
    fillOnce(dir / (which + ".docx"), tables, output);
    const long peak = statusKb("VmHWM");
    const long code = statusKb("RssFile") - codeBefore;
    std::printf("%ld %ld %zu\n", peak - before, code, mainPartSize(output));
    return 0;
}

struct Peak
{
    long addedKb = -1;
    long codeKb = 0;
    std::size_t partBytes = 0;
};

Peak peakOf(const char* self, const char* which, const Fixture& f)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        const std::string count = std::to_string(f.rows);
        execl(self, self, "--peak", which, count.c_str(), f.dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[128] = {};
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    Peak peak;
    if (got > 0 && std::sscanf(buffer, "%ld %ld %zu", &peak.addedKb, &peak.codeKb, &peak.partBytes) != 3)
        peak.addedKb = -1;
    return peak;
}

// The medians of each benchmark, kept for the summary.
class Summary : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                m_ms[run.benchmark_name().substr(0, run.benchmark_name().find("_median"))] = run.GetAdjustedRealTime();
        }
    }
    double ms(const std::string& name) const
    {
        const auto found = m_ms.find(name);
        return found == m_ms.end() ? -1 : found->second;
    }

private:
    std::map<std::string, double> m_ms;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--peak")
        return measurePeak(argv[2], std::atoi(argv[3]), argv[4]);
    if (argc == 4 && std::string(argv[1]) == "--generate") {
        fixture(std::atoi(argv[2]), argv[3]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    // The peaks with, in brackets, the pages of the program's code among them.
    std::printf("\n| rows | invoice | typed out | invoice / typed | peak added: invoice (code) | typed (code) | main part | "
                "peak / part: invoice | typed |\n|---|---|---|---|---|---|---|---|---|\n");
    const auto mb = [](long kb) { return double(kb) / 1024; };
    for (const int rows : {100, 1000}) {
        const double invoice = summary.ms("BM_FillInvoice/" + std::to_string(rows));
        const double typed = summary.ms("BM_FillTyped/" + std::to_string(rows));
        const Fixture f = fixture(rows);
        const Peak invoicePeak = peakOf(argv[0], "invoice", f);
        const Peak typedPeak = peakOf(argv[0], "typed", f);
        fs::remove_all(f.dir);
        std::printf("| %d | %.1f ms | %.1f ms | %.2f | %.1f MB (%.1f) | %.1f MB (%.1f) | %.1f MB | %.2f | %.2f |\n", rows, invoice,
                    typed, invoice / typed, mb(invoicePeak.addedKb), mb(invoicePeak.codeKb), mb(typedPeak.addedKb),
                    mb(typedPeak.codeKb), double(invoicePeak.partBytes) / (1 << 20),
                    double(invoicePeak.addedKb) * 1024 / double(invoicePeak.partBytes),
                    double(typedPeak.addedKb) * 1024 / double(typedPeak.partBytes));
    }
    benchmark::Shutdown();
    return 0;
}

// The register of documents with 100,000 rows in Vormid_DB.mdb: the listing's first page, a
// search that finds many rows and one that finds none, a template's rows, a search within a
// template, recording one row; and the "Журнал" page of the main window driven offscreen as
// the tests drive it: opening it, and one search keystroke.
//
//   bench_journal [--rows N] [benchmark options]       (default 100,000 rows)

#include "store/JournalStore.h"
#include "store/TemplateStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace vormid;

namespace {

int g_rows = 100'000;
constexpr int kTemplates = 10;
constexpr int kFields = 20;
constexpr int kPage = 200;

const char* const kClients[] = {"ООО «Ромашка»", "ИП Петров", "ЗАО «Василёк»", "ООО «Лютик»", "АО «Клевер»",
                                "ООО «Мак»", "ИП Сидорова", "ООО «Одуванчик»"};

store::JournalEntry entryFor(int r)
{
    store::JournalEntry entry;
    entry.madeAt = QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(qint64(r) * 600);
    entry.userName = QStringLiteral("user%1").arg(r % 7);
    entry.hostName = QStringLiteral("buh-%1").arg(r % 5);
    entry.templateKey = 1 + r % kTemplates;
    entry.templateName = QStringLiteral("Договор вида %1").arg(entry.templateKey);
    entry.templateKind = store::clientKind();
    entry.documentName = QStringLiteral("Договор %1 с %2").arg(r).arg(QString::fromUtf8(kClients[r % 8]));
    entry.documentPath = QStringLiteral("/home/user/Документы/%1/%2.docx").arg(entry.templateName, entry.documentName);
    entry.number = r / kTemplates + 1;
    entry.fields.append({QStringLiteral("Договор"), QStringLiteral("Номер договора"), QString::number(*entry.number)});
    entry.fields.append({QStringLiteral("Стороны"), QStringLiteral("Заказчик"), QString::fromUtf8(kClients[r % 8])});
    for (int k = 3; k <= kFields; ++k)
        entry.fields.append({QStringLiteral("Раздел %1").arg(k / 5), QStringLiteral("Поле %1").arg(k),
                             QStringLiteral("Значение %1 строки %2").arg(k).arg(r)});
    return entry;
}

// One catalogue with the register filled, made once.
store::TemplateStore& catalogue()
{
    static QTemporaryDir dir;
    static std::unique_ptr<store::TemplateStore> store;
    if (!store) {
        store = std::make_unique<store::TemplateStore>(dir.filePath(store::defaultDatabaseName()));
        QElapsedTimer timer;
        timer.start();
        store::TemplateStore::Transaction transaction(*store);
        for (int r = 0; r < g_rows; ++r)
            store->journal().record(entryFor(r));
        transaction.commit();
        std::fprintf(stderr, "%d rows recorded in %.1f s\n", g_rows, double(timer.elapsed()) / 1000);
    }
    return *store;
}

void list(benchmark::State& state, const store::JournalFilter& filter)
{
    store::JournalStore& journal = catalogue().journal();
    qsizetype found = 0;
    for (auto _ : state)
        found = journal.list(filter, kPage + 1).size();
    state.counters["rows"] = double(found);
}

void BM_FirstPage(benchmark::State& state)
{
    list(state, {});
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond);

void BM_SearchFindingMany(benchmark::State& state)
{
    list(state, {QStringLiteral("ромашка"), {}, {}, {}});
}
BENCHMARK(BM_SearchFindingMany)->Unit(benchmark::kMillisecond);

void BM_SearchFindingNone(benchmark::State& state)
{
    list(state, {QStringLiteral("нет такого"), {}, {}, {}});
}
BENCHMARK(BM_SearchFindingNone)->Unit(benchmark::kMillisecond);

void BM_SearchFindingOne(benchmark::State& state)
{
    list(state, {QStringLiteral("значение 7 строки 123"), {}, {}, {}});
}
BENCHMARK(BM_SearchFindingOne)->Unit(benchmark::kMillisecond);

void BM_OneTemplate(benchmark::State& state)
{
    list(state, {{}, std::optional<qint64>(3), {}, {}});
}
BENCHMARK(BM_OneTemplate)->Unit(benchmark::kMillisecond);

void BM_SearchInOneTemplate(benchmark::State& state)
{
    list(state, {QStringLiteral("нет такого"), std::optional<qint64>(3), {}, {}});
}
BENCHMARK(BM_SearchInOneTemplate)->Unit(benchmark::kMillisecond);

void BM_APeriod(benchmark::State& state)
{
    list(state, {{}, {}, QDate(2024, 6, 1), QDate(2024, 6, 30)});
}
BENCHMARK(BM_APeriod)->Unit(benchmark::kMillisecond);

void BM_Templates(benchmark::State& state)
{
    store::JournalStore& journal = catalogue().journal();
    for (auto _ : state)
        benchmark::DoNotOptimize(journal.templates());
}
BENCHMARK(BM_Templates)->Unit(benchmark::kMillisecond);

// One row recorded in a transaction of its own (the filling window's save), the commit
// waiting for the disk.
void BM_RecordOne(benchmark::State& state)
{
    store::TemplateStore& store = catalogue();
    int r = g_rows;
    for (auto _ : state) {
        store::TemplateStore::Transaction transaction(store);
        store.journal().record(entryFor(r++));
        transaction.commit();
    }
}
BENCHMARK(BM_RecordOne)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0) {
            g_rows = std::atoi(argv[i + 1]);
            for (int j = i; j + 2 < argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    catalogue();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

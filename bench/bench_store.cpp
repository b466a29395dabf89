// list_templates over a catalogue of 10,000 templates: all, one kind, a name part.

#include "store/TemplateStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vormid::store;

namespace {

constexpr int kTemplates = 10000;

// One database for every benchmark: built once, a tenth of the names hold "Договор".
TemplateStore& catalogue()
{
    static QTemporaryDir dir;
    static std::unique_ptr<TemplateStore> store = [] {
        auto s = std::make_unique<TemplateStore>(dir.filePath(QStringLiteral("Vormid_DB.mdb")));
        TemplateStore::Transaction transaction(*s);
        for (int i = 0; i < kTemplates; ++i) {
            const QString name = (i % 10 == 0 ? QStringLiteral("Договор поставки №%1") : QStringLiteral("Акт выполненных работ №%1")).arg(i);
            s->add_template_of_kind(name, QStringLiteral("Описание шаблона %1\nвторая строка").arg(i),
                                    i % 2 ? clientKind() : standardKind());
        }
        transaction.commit();
        return s;
    }();
    return *store;
}

void run(benchmark::State& state, const TemplateFilter& filter)
{
    TemplateStore& store = catalogue();
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<TemplateRow> list = store.list_templates(filter);
        rows = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["rows"] = double(rows);
}

void BM_ListAll(benchmark::State& state) { run(state, TemplateFilter::all()); }
void BM_ListKind(benchmark::State& state) { run(state, TemplateFilter::ofKind(QStringLiteral("Клиентский"))); }
void BM_ListNamePart(benchmark::State& state) { run(state, TemplateFilter::nameContains(QStringLiteral("дог"))); }
void BM_ListNamePartNone(benchmark::State& state) { run(state, TemplateFilter::nameContains(QStringLiteral("счёт"))); }

BENCHMARK(BM_ListAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListKind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNamePart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNamePartNone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the SQL driver plugin needs the application object
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

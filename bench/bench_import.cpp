// Taking over the Windows program's catalogue: big.mdb (2,000 templates, 3,000 categories,
// 12,000 fields) read with libmdb, and read, planned and written into an empty catalogue, on
// SQLite and, when VORMID_BENCH_POSTGRES holds a connection string (bench/README.md), on a
// PostgreSQL server, in a schema of its own that is dropped at the end.

#include "ServerSchemas.h"
#include "mdb/AccessCatalogue.h"
#include "store/TemplateStore.h"
#include "templates/CatalogueImport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vormid;

namespace {

const QString kBig = QStringLiteral(VORMID_MDB_FIXTURES "/big.mdb");

std::unique_ptr<ServerSchemas> g_server;

void read(benchmark::State& state)
{
    for (auto _ : state) {
        const mdb::AccessCatalogue catalogue = mdb::readAccessCatalogue(kBig);
        benchmark::DoNotOptimize(catalogue.templates.size());
    }
}

// Each iteration the whole command's work on a new empty catalogue: read, plan, write.
void import(benchmark::State& state, bool server)
{
    QTemporaryDir folder;
    int catalogues = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const store::StoreLocation location =
            server ? store::StoreLocation::server(g_server->create())
                   : store::StoreLocation::file(folder.filePath(QStringLiteral("catalogue-%1.mdb").arg(++catalogues)));
        store::TemplateStore store(location);
        store.open();
        state.ResumeTiming();
        const mdb::AccessCatalogue old = mdb::readAccessCatalogue(kBig);
        const templates::ImportPlan plan =
            templates::planImport(store.list_templates(store::TemplateFilter::all()), old, {}, {});
        const templates::ImportResult result = templates::importPlan(store, plan);
        if (result.templates != 2000 || result.categories != 3000 || result.fields != 12000)
            state.SkipWithError("big.mdb did not come over whole");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the SQL driver plugin needs the application object
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("BM_ReadBig", read)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ImportBig/sqlite", import, false)->Unit(benchmark::kMillisecond)->Iterations(5);
    if (const QString server = qEnvironmentVariable("VORMID_BENCH_POSTGRES"); !server.isEmpty()) {
        g_server = std::make_unique<ServerSchemas>(server);
        benchmark::RegisterBenchmark("BM_ImportBig/postgres", import, true)->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server.reset();
    return 0;
}

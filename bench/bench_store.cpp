// The template store on both engines: list_templates over a catalogue of 10,000 templates
// (all, one kind, a name part), building that catalogue, and four processes registering
// 250 templates each at once. SQLite always; a PostgreSQL server when
// VORMID_BENCH_POSTGRES holds a connection string (bench/README.md), in a schema of its own
// that is dropped at the end.

#include "ServerSchemas.h"
#include "store/TemplateStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace vormid::store;

namespace {

constexpr int kTemplates = 10000;
constexpr int kWriters = 4;
constexpr int kPerWriter = 250;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::unique_ptr<ServerSchemas> g_server;

// A new empty catalogue on the engine.
StoreLocation emptyCatalogue(bool server)
{
    static int files = 0;
    if (server)
        return StoreLocation::server(g_server->create());
    return StoreLocation::file(folder().filePath(QStringLiteral("catalogue-%1.mdb").arg(++files)));
}

void fill(TemplateStore& store)
{
    TemplateStore::Transaction transaction(store);
    for (int i = 0; i < kTemplates; ++i) {
        const QString name = (i % 10 == 0 ? QStringLiteral("Договор поставки №%1") : QStringLiteral("Акт выполненных работ №%1")).arg(i);
        store.add_template_of_kind(name, QStringLiteral("Описание шаблона %1\nвторая строка").arg(i),
                                   i % 2 ? clientKind() : standardKind());
    }
    transaction.commit();
}

// One catalogue of 10,000 templates per engine, built once: a tenth of the names hold "Договор".
// Closed before the application object goes.
std::map<bool, std::unique_ptr<TemplateStore>> g_catalogues;

TemplateStore& catalogue(bool server)
{
    auto& store = g_catalogues[server];
    if (!store) {
        store = std::make_unique<TemplateStore>(emptyCatalogue(server));
        fill(*store);
    }
    return *store;
}

void list(benchmark::State& state, bool server, const TemplateFilter& filter)
{
    TemplateStore& store = catalogue(server);
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<TemplateRow> listed = store.list_templates(filter);
        rows = listed.size();
        benchmark::DoNotOptimize(listed.constData());
    }
    state.counters["rows"] = double(rows);
}

// 10,000 templates added in one transaction to an empty catalogue.
void build(benchmark::State& state, bool server)
{
    for (auto _ : state) {
        state.PauseTiming();
        TemplateStore store(emptyCatalogue(server));
        store.open();
        state.ResumeTiming();
        fill(store);
    }
}

// Half the names each writer registers are its own, half are the same for all four: each
// name must be there once in the end, whoever won it.
QString sharedName(int i) { return QStringLiteral("Общий %1").arg(i); }
QString ownName(int writer, int i) { return QStringLiteral("Свой %1-%2").arg(writer).arg(i); }

// One workstation: registers its names, one transaction each, as the program does.
int registerAsWorkstation(const StoreLocation& location, int writer)
{
    TemplateStore store(location);
    for (int i = 0; i < kPerWriter; ++i) {
        const QString name = i % 2 ? ownName(writer, i) : sharedName(i);
        TemplateStore::Transaction transaction(store);
        if (store.template_exists(name))
            continue;
        store.add_field(store.add_category(store.add_template(name, QString()), QStringLiteral("Стороны")),
                        QStringLiteral("Заказчик"));
        transaction.commit();
    }
    return 0;
}

void registerAtOnce(benchmark::State& state, bool server)
{
    for (auto _ : state) {
        const StoreLocation location = emptyCatalogue(server);
        TemplateStore store(location);
        store.open();
        QList<QProcess*> writers;
        QElapsedTimer clock;
        clock.start();
        for (int w = 0; w < kWriters; ++w) {
            auto* writer = new QProcess;
            writer->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--register"), location.isServer() ? QStringLiteral("server") : QStringLiteral("file"),
                           location.text(), QString::number(w)});
            writers << writer;
        }
        bool failed = false;
        for (QProcess* writer : writers) {
            failed |= !writer->waitForFinished(600000) || writer->exitCode() != 0;
            delete writer;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        if (failed)
            state.SkipWithError("a writer failed");

        QMap<QString, int> seen;
        for (const TemplateRow& row : store.list_templates(TemplateFilter::all()))
            ++seen[row.name];
        int lost = 0;
        int doubled = 0;
        for (int i = 0; i < kPerWriter; ++i) {
            QStringList expected;
            if (i % 2) {
                for (int w = 0; w < kWriters; ++w)
                    expected << ownName(w, i);
            } else {
                expected << sharedName(i);
            }
            for (const QString& name : expected) {
                lost += seen.value(name) == 0;
                doubled += seen.value(name) > 1;
            }
        }
        state.counters["lost"] = lost;
        state.counters["doubled"] = doubled;
        state.counters["registrations/s"] = kWriters * kPerWriter / seconds;
    }
}

void registerAll(bool server, const char* engine)
{
    const auto name = [engine](const char* what) { return std::string(what) + "/" + engine; };
    benchmark::RegisterBenchmark(name("BM_ListAll").c_str(), list, server, TemplateFilter::all())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(name("BM_ListKind").c_str(), list, server, TemplateFilter::ofKind(QStringLiteral("Клиентский")))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(name("BM_ListNamePart").c_str(), list, server, TemplateFilter::nameContains(QStringLiteral("дог")))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(name("BM_ListNamePartNone").c_str(), list, server,
                                 TemplateFilter::nameContains(QStringLiteral("счёт")))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(name("BM_BuildCatalogue").c_str(), build, server)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark(name("BM_FourWorkstationsRegister").c_str(), registerAtOnce, server)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the SQL driver plugin needs the application object
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QStringLiteral("--register"))
        return registerAsWorkstation(args[2] == QStringLiteral("server") ? StoreLocation::server(args[3])
                                                                        : StoreLocation::file(args[3]),
                                     args[4].toInt());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll(false, "sqlite");
    if (const QString server = qEnvironmentVariable("VORMID_BENCH_POSTGRES"); !server.isEmpty()) {
        g_server = std::make_unique<ServerSchemas>(server);
        registerAll(true, "postgres");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_catalogues.clear();
    g_server.reset();
    return 0;
}

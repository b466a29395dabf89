// The template store on both engines: list_templates over a catalogue of 10,000 templates
// (all, one kind, a name part), building that catalogue, four processes registering 250
// templates each at once, a lookup by name among 100,000 templates, and the first write of
// such a catalogue that an older Vormid left without the name index. SQLite always; a
// PostgreSQL server when VORMID_BENCH_POSTGRES holds a connection string (bench/README.md),
// in a schema of its own that is dropped at the end.

#include "ServerSchemas.h"
#include "store/TemplateStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace vormid::store;

namespace {

constexpr int kTemplates = 10000;
constexpr int kWriters = 4;
constexpr int kPerWriter = 250;

// The folder is made on the first call, so a writer process started with --register, which never
// asks for it, makes none. It is deleted with its contents when the process exits.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Stays null unless main finds a server in the environment. emptyCatalogue(true) dereferences it,
// so it must be set before a server benchmark runs.
std::unique_ptr<ServerSchemas> g_server;

// A new empty catalogue on the engine.
StoreLocation emptyCatalogue(bool server)
{
    static int files = 0;
    if (server)
        return StoreLocation::server(g_server->create());
    return StoreLocation::file(folder().filePath(QStringLiteral("catalogue-%1.mdb").arg(++files)));
}

// One commit covers all the rows. Every tenth i is even, so the 1,000 names with "Договор" are all
// of standardKind(), while clientKind() gets the 5,000 odd numbers.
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
    // Fetched before the loop, so building the catalogue on first use is not part of the measured
    // time.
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
        // Making the file or schema and opening the store are left out of the time, which runs
        // again just before fill.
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
    // Even i gives a shared name and odd i an own one, 125 of each per writer. Four writers so
    // make 1,000 attempts at 4 x 125 + 125 = 625 different names.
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

// Starts the writers as separate processes on one new catalogue, waits for them, then reads the
// catalogue back through its own store to count the names that are missing or stored more than
// once. The clock includes starting the processes but not this check.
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
            // Starts this same program again: its name and these four arguments make the five that
            // main looks for.
            writer->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--register"), location.isServer() ? QStringLiteral("server") : QStringLiteral("file"),
                           location.text(), QString::number(w)});
            writers << writer;
        }
        bool failed = false;
        for (QProcess* writer : writers) {
            // The |= does not short-circuit, so the other writers are still waited for after one
            // has failed. Each wait lasts at most ten minutes.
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
            // Odd i checks four names and even i one, 625 in all. A name stored three times adds
            // one to doubled, not two.
            for (const QString& name : expected) {
                lost += seen.value(name) == 0;
                doubled += seen.value(name) > 1;
            }
        }
        state.counters["lost"] = lost;
        state.counters["doubled"] = doubled;
        // Counts attempts, not new templates: 1,000 attempts in 2 seconds give 500, though only
        // 625 of the names differ.
        state.counters["registrations/s"] = kWriters * kPerWriter / seconds;
    }
}

constexpr int kLargeCatalogue = 100000;

QString largeName(int i)
{
    return QStringLiteral("Акт выполненных работ №%1").arg(i);
}

// Statements run on the catalogue as another program would run them.
void runSql(const StoreLocation& location, const QStringList& statements)
{
    if (location.isServer()) {
        ServerSchemas::sql(location.text(), statements.join(QLatin1Char(';')));
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(location.text());
        if (!db.open())
            qFatal("%s: %s", qPrintable(location.text()), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!query.exec(statement))
                qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

// A catalogue of 100,000 templates as an older Vormid left it: our tables without the name
// index, the rows put in by one statement.
StoreLocation oldLargeCatalogue(bool server)
{
    const StoreLocation location = emptyCatalogue(server);
    TemplateStore(location).open();
    const QString dropIndex =
        server ? QStringLiteral("DO $$ DECLARE i record; BEGIN FOR i IN SELECT indexname FROM pg_indexes"
                                " WHERE schemaname = current_schema() AND indexname LIKE 'inform\\_examp\\_name\\_%'"
                                " LOOP EXECUTE 'DROP INDEX ' || quote_ident(i.indexname); END LOOP; END $$")
               : QStringLiteral("DROP TABLE IF EXISTS vormid_name_index");
    runSql(location, {dropIndex, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                                " INSERT INTO inform_examp (name_examp, inf_name_examp, type_examp)"
                                                " SELECT 'Акт выполненных работ №' || i, 'Описание', 'клиентский' FROM n")
                                     .arg(kLargeCatalogue - 1)});
    return location;
}

// The first write of an older Vormid's catalogue of 100,000 templates: it makes the name index.
void firstWriteOfOldCatalogue(benchmark::State& state, bool server)
{
    for (auto _ : state) {
        state.PauseTiming();
        const StoreLocation location = oldLargeCatalogue(server);
        TemplateStore store(location);
        store.open();
        state.ResumeTiming();
        store.add_template(QStringLiteral("Новый"), QString());
    }
}

// One catalogue of 100,000 templates per engine, upgraded by its first write.
std::map<bool, std::unique_ptr<TemplateStore>> g_largeCatalogues;

TemplateStore& largeCatalogue(bool server)
{
    auto& store = g_largeCatalogues[server];
    if (!store) {
        store = std::make_unique<TemplateStore>(oldLargeCatalogue(server));
        store->add_template(QStringLiteral("Новый"), QString());
    }
    return *store;
}

// A lookup by name among 100,000 templates, in another letter case than stored: found, or not.
void findName(benchmark::State& state, bool server, bool there)
{
    TemplateStore& store = largeCatalogue(server);
    int i = 0;
    for (auto _ : state) {
        const QString name = there ? largeName(i++ * 7919 % kLargeCatalogue).toUpper() : QStringLiteral("Нет такого шаблона");
        if (store.template_keys(name).size() != (there ? 1 : 0))
            state.SkipWithError("a lookup by name went wrong");
    }
}

// The same lookup when another program has written to the catalogue since the last one: the
// index is looked at again before it is used.
void findNameAfterAnotherProgram(benchmark::State& state)
{
    TemplateStore& store = largeCatalogue(false);
    for (auto _ : state) {
        state.PauseTiming();
        runSql(store.location(), {QStringLiteral("UPDATE inform_examp SET inf_name_examp = hex(randomblob(8)) WHERE id = 1")});
        state.ResumeTiming();
        if (store.template_keys(largeName(4242)).size() != 1)
            state.SkipWithError("a lookup by name went wrong");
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
    benchmark::RegisterBenchmark(name("BM_FindName").c_str(), findName, server, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(name("BM_FindNameMissing").c_str(), findName, server, false)->Unit(benchmark::kMicrosecond);
    if (!server)
        benchmark::RegisterBenchmark(name("BM_FindNameAfterAnotherProgram").c_str(), findNameAfterAnotherProgram)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(name("BM_FirstWriteOfOldCatalogue").c_str(), firstWriteOfOldCatalogue, server)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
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
    registerOnEngines(g_server, registerAll);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_catalogues.clear();
    g_largeCatalogues.clear();
    g_server.reset();
    return 0;
}

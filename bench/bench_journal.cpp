// The register of documents with 100,000 rows in Vormid_DB.mdb: the listing's first page, a
// search that finds many rows and one that finds none, a template's rows, a search within a
// template, recording one row; and the "Журнал" page of the main window driven offscreen as
// the tests drive it (QT_QPA_PLATFORM=offscreen): opening it, and one search keystroke.
//
//   bench_journal [--rows N] [benchmark options]       (default 100,000 rows)

#include "app/TForm1.h"
#include "store/JournalStore.h"
#include "store/TemplateStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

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

// The working folder with its catalogue, and the main window over it; made once, gone before
// the application (so that the folder is removed).
struct Workspace
{
    QTemporaryDir dir;
    std::unique_ptr<store::TemplateStore> store;
    std::unique_ptr<TForm1> form;
};
std::unique_ptr<Workspace> g_workspace;

// The catalogue with the register filled.
store::TemplateStore& journalCatalogue()
{
    if (!g_workspace)
        g_workspace = std::make_unique<Workspace>();
    std::unique_ptr<store::TemplateStore>& store = g_workspace->store;
    if (!store) {
        store = std::make_unique<store::TemplateStore>(g_workspace->dir.filePath(store::defaultDatabaseName()));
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
    store::JournalStore& journal = journalCatalogue().journal();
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
    list(state, {{}, {3}, {}, {}});
}
BENCHMARK(BM_OneTemplate)->Unit(benchmark::kMillisecond);

void BM_SearchInOneTemplate(benchmark::State& state)
{
    list(state, {QStringLiteral("нет такого"), {3}, {}, {}});
}
BENCHMARK(BM_SearchInOneTemplate)->Unit(benchmark::kMillisecond);

void BM_APeriod(benchmark::State& state)
{
    list(state, {{}, {}, QDate(2024, 6, 1), QDate(2024, 6, 30)});
}
BENCHMARK(BM_APeriod)->Unit(benchmark::kMillisecond);

void BM_Templates(benchmark::State& state)
{
    store::JournalStore& journal = journalCatalogue().journal();
    for (auto _ : state)
        benchmark::DoNotOptimize(journal.templates());
}
BENCHMARK(BM_Templates)->Unit(benchmark::kMillisecond);

// One row recorded in a transaction of its own (the filling window's save), the commit
// waiting for the disk.
void BM_RecordOne(benchmark::State& state)
{
    store::TemplateStore& store = journalCatalogue();
    int r = g_rows;
    for (auto _ : state) {
        store::TemplateStore::Transaction transaction(store);
        store.journal().record(entryFor(r++));
        transaction.commit();
    }
}
BENCHMARK(BM_RecordOne)->Unit(benchmark::kMillisecond);

// What the event loop does before it takes the next input: every posted event delivered and
// the window painted.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The main window over the catalogue, shown once.
TForm1& window()
{
    journalCatalogue();
    std::unique_ptr<TForm1>& form = g_workspace->form;
    if (!form) {
        form = std::make_unique<TForm1>(g_workspace->dir.path());
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qFatal("window not exposed");
        settle();
    }
    return *form;
}

// "Журнал" in the menu, from another page: the templates the rows name, the first page of
// rows, each document looked for on the disk, and the page painted.
void BM_OpenThePage(benchmark::State& state)
{
    TForm1& form = window();
    for (auto _ : state) {
        state.PauseTiming();
        form.P_helpClick();
        settle();
        state.ResumeTiming();
        form.P_journalClick();
        settle();
    }
}
BENCHMARK(BM_OpenThePage)->Unit(benchmark::kMillisecond);

// One keystroke in the search, the list filtered and painted: the last letter of a search that
// finds many rows, and of one that finds none (every row's text read).
void keystroke(benchmark::State& state, const QString& typed, QChar last)
{
    TForm1& form = window();
    form.P_journalClick();
    auto* search = form.findChild<QLineEdit*>(QStringLiteral("Ed_journal_search"));
    auto* list = form.findChild<QTableView*>(QStringLiteral("Tv_journal"));
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        search->setText(typed);
        settle();
        state.ResumeTiming();
        QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QString(last), Qt::NoModifier);
        settle();
        rows = list->model()->rowCount();
    }
    state.counters["rows"] = double(rows);
    search->clear();
}

void BM_KeystrokeFindingMany(benchmark::State& state)
{
    keystroke(state, QStringLiteral("ромашк"), QChar(0x0430));
}
BENCHMARK(BM_KeystrokeFindingMany)->Unit(benchmark::kMillisecond);

void BM_KeystrokeFindingNone(benchmark::State& state)
{
    keystroke(state, QStringLiteral("нет таког"), QChar(0x043E));
}
BENCHMARK(BM_KeystrokeFindingNone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
    journalCatalogue();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_workspace.reset();
    return 0;
}

// The catalogue in the main window (offscreen), at 1,000, 10,000 and 100,000 templates: the
// window's first paint, building the list again, a scroll step and a pointer move from one
// entry to the next, and the resident memory of the shown window.

#include "app/Startup.h"
#include "app/TForm1.h"
#include "store/TemplateStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace vormid;

namespace {

// What the event loop does before it takes the next input: every posted event (polishing,
// deferred updates) delivered and the window painted.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The resident memory of this process, in MB.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

// One working folder per catalogue size, its database made once.
const QTemporaryDir& workspace(int templates)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir>& dir = folders[templates];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        store::TemplateStore store(dir->filePath(store::defaultDatabaseName()));
        store::TemplateStore::Transaction transaction(store);
        for (int i = 0; i < templates; ++i) {
            store.add_template_of_kind(QStringLiteral("Договор поставки №%1").arg(i),
                                       QStringLiteral("Описание шаблона %1\nвторая строка").arg(i),
                                       i % 2 ? store::clientKind() : store::standardKind());
        }
        transaction.commit();
    }
    return *dir;
}

std::unique_ptr<TForm1> showWindow(int templates)
{
    auto form = std::make_unique<TForm1>(workspace(templates).path());
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("window not exposed");
    settle();
    return form;
}

// One shown window per catalogue size, made once.
TForm1& window(int templates)
{
    static std::map<int, std::unique_ptr<TForm1>> windows;
    std::unique_ptr<TForm1>& form = windows[templates];
    if (!form)
        form = showWindow(templates);
    return *form;
}

int panels(TForm1& form)
{
    int n = 0;
    for (QObject* child : form.findChild<QWidget*>(QStringLiteral("P_examp_act"))->children())
        n += qobject_cast<ui::Panel*>(child) != nullptr;
    return n;
}

QWidget* entryAt(TForm1& form, int y)
{
    for (QObject* child : form.findChild<QWidget*>(QStringLiteral("P_examp_act"))->children()) {
        auto* entry = qobject_cast<ui::Panel*>(child);
        if (entry && entry->y() == y)
            return entry;
    }
    qFatal("no entry at %d", y);
}

// The window made and shown on the catalogue, from nothing: the settings read, the store
// opened, the listing, the entries made, and the first paint. The memory counters are this
// process's resident memory with the window shown, and what the window added to it.
void BM_FirstPaint(benchmark::State& state)
{
    const int templates = int(state.range(0));
    workspace(templates);
    double before = 0;
    double after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        before = residentMegabytes();
        state.ResumeTiming();
        auto form = showWindow(templates);
        state.PauseTiming();
        after = residentMegabytes();
        state.counters["panels"] = panels(*form);
        form.reset();
        settle();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = after;
    state.counters["window_MB"] = after - before;
}

// "Шаблоны" in the menu, from another page: the listing, the entries made and shown, the
// events that creates delivered, and the window painted.
void BM_BuildCatalogue(benchmark::State& state)
{
    TForm1& form = window(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        form.P_orgClick(); // removes the entries
        settle();
        state.ResumeTiming();
        form.P_exampClick();
        settle();
    }
    state.counters["panels"] = panels(form);
}

// "Все" on a shown list: the old entries removed and the list built again.
void BM_RebuildCatalogue(benchmark::State& state)
{
    TForm1& form = window(int(state.range(0)));
    form.P_exampClick();
    settle();
    for (auto _ : state) {
        form.B_ollClick();
        settle();
    }
}

// One notch of the wheel (an entry's step) down the list and the window painted: a panel
// leaves the page and another is filled for the entry that comes in. Every 200 steps the
// list goes back to where it started, in one jump.
void BM_ScrollStep(benchmark::State& state)
{
    TForm1& form = window(int(state.range(0)));
    form.P_exampClick();
    settle();
    auto* bar = form.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
    const int start = bar->maximum() / 2;
    bar->setValue(start);
    settle();
    int steps = 0;
    for (auto _ : state) {
        if (++steps == 200) {
            state.PauseTiming();
            steps = 0;
            bar->setValue(start);
            settle();
            state.ResumeTiming();
        }
        bar->setValue(bar->value() + 80);
        settle();
    }
    state.counters["panels"] = panels(form);
}

// The pointer from the first entry to the second and back, through the window system:
// finding the entry under the pointer, the hover handler, and the repaint.
void BM_PointerMoveToNextEntry(benchmark::State& state)
{
    TForm1& form = window(int(state.range(0)));
    form.P_exampClick();
    settle();
    QWidget* entries[] = {entryAt(form, 110), entryAt(form, 190)};
    int k = 0;
    for (auto _ : state) {
        k = 1 - k;
        QTest::mouseMove(entries[k], QPoint(300, 15)); // moves the cursor and processes the events
    }
}

BENCHMARK(BM_FirstPaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildCatalogue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RebuildCatalogue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollStep)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointerMoveToNextEntry)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vormid::ui::setUpApplication(app); // the program's style and font, as a user sees it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

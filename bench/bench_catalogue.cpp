// The catalogue in the main window (offscreen): building the list of 1,000 and 10,000
// templates, and a pointer move from one entry to the next with 10,000 entries.

#include "app/TForm1.h"
#include "store/TemplateStore.h"

#include <QApplication>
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

// One working folder and one shown window per catalogue size, made once.
TForm1& window(int templates)
{
    struct Workspace
    {
        QTemporaryDir dir;
        std::unique_ptr<TForm1> form;
    };
    static std::map<int, Workspace> workspaces;
    Workspace& w = workspaces[templates];
    if (!w.form) {
        {
            store::TemplateStore store(w.dir.filePath(store::defaultDatabaseName()));
            store::TemplateStore::Transaction transaction(store);
            for (int i = 0; i < templates; ++i) {
                store.add_template_of_kind(QStringLiteral("Договор поставки №%1").arg(i),
                                           QStringLiteral("Описание шаблона %1\nвторая строка").arg(i),
                                           i % 2 ? store::clientKind() : store::standardKind());
            }
            transaction.commit();
        }
        w.form = std::make_unique<TForm1>(w.dir.path());
        w.form->show();
        if (!QTest::qWaitForWindowExposed(w.form.get()))
            qFatal("window not exposed");
        settle();
    }
    return *w.form;
}

QList<QWidget*> entries(TForm1& form)
{
    QList<QWidget*> found;
    for (QObject* child : form.findChild<QWidget*>(QStringLiteral("P_examp_act"))->children()) {
        if (auto* entry = qobject_cast<ui::Panel*>(child))
            found << entry;
    }
    return found;
}

// "Шаблоны" in the menu, from another page: the listing, every entry made and shown, the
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
    state.counters["entries"] = double(entries(form).size());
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

// The pointer from the first entry to the second and back, through the window system:
// finding the entry under the pointer, the hover handler, and the repaint.
void BM_PointerMoveToNextEntry(benchmark::State& state)
{
    TForm1& form = window(int(state.range(0)));
    form.P_exampClick();
    settle();
    const QList<QWidget*> list = entries(form);
    int k = 0;
    for (auto _ : state) {
        k = 1 - k;
        QTest::mouseMove(list[k], QPoint(300, 15)); // moves the cursor and processes the events
    }
}

BENCHMARK(BM_BuildCatalogue)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RebuildCatalogue)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PointerMoveToNextEntry)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

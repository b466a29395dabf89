// Cards with 10,000 counterparties (offscreen, like the tests): the organisation page opened,
// a keystroke in its search with the list filtered and painted, and the cards a category block
// is offered, best first.

#include "app/TForm1.h"
#include "store/CardStore.h"
#include "templates/CardFill.h"
#include "templates/CardRules.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vormid;

namespace {

constexpr int kCounterparties = 10000;

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// A working folder whose catalogue holds two own cards and kCounterparties counterparties,
// each with the standard rows filled, made once.
struct Workspace
{
    Workspace()
    {
        store::TemplateStore store(dir.filePath(store::defaultDatabaseName()));
        store::CardStore& cards = store.cards();
        store::CardStore::Transaction transaction(cards);
        const QStringList rows = templates::standardCardRows();
        for (int i = 0; i < kCounterparties + 2; ++i) {
            store::Card card;
            card.kind = i < 2 ? store::CardKind::Own : store::CardKind::Counterparty;
            card.title = i < 2 ? QStringLiteral("ООО «Своя %1»").arg(i) : QStringLiteral("ООО «Клиент %1»").arg(i);
            for (const QString& row : rows) {
                QString value = QStringLiteral("%1 клиента %2").arg(row).arg(i);
                if (row == QStringLiteral("ИНН"))
                    value = QStringLiteral("77%1").arg(i, 8, 10, QLatin1Char('0'));
                else if (row == QStringLiteral("Юридический адрес"))
                    value = QStringLiteral("г. Москва, ул. Ленина, д. %1").arg(i % 300);
                card.rows.append({row, value});
            }
            cards.add_card(card);
        }
        transaction.commit();
    }
    QTemporaryDir dir;
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

TForm1& window()
{
    static std::unique_ptr<TForm1> form;
    if (!form) {
        form = std::make_unique<TForm1>(workspace().dir.path());
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qFatal("window not exposed");
        settle();
    }
    return *form;
}

// "Данные об организации" in the menu: the cards read, the lists filled, the page painted.
void BM_OpenOrganisationPage(benchmark::State& state)
{
    TForm1& form = window();
    for (auto _ : state) {
        form.P_orgClick();
        settle();
    }
}

// One keystroke in the search of counterparties: the list filtered and painted. The query is
// typed a character at a time and started again when complete; its first letter holds every
// card, its last one card.
void BM_FilterKeystroke(benchmark::State& state)
{
    TForm1& form = window();
    form.P_orgClick();
    settle();
    auto* search = form.findChild<QLineEdit*>(QStringLiteral("Ed_contr_search"));
    const QString query = QStringLiteral("клиент 9876");
    qsizetype typed = 0;
    for (auto _ : state) {
        if (typed == query.size()) {
            state.PauseTiming();
            search->clear();
            settle();
            typed = 0;
            state.ResumeTiming();
        }
        QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QString(query.at(typed++)), Qt::NoModifier);
        settle();
    }
}

// The cards offered to a block "Заказчик" of five fields: every counterparty fills some.
void BM_OfferCards(benchmark::State& state)
{
    store::TemplateStore store(workspace().dir.filePath(store::defaultDatabaseName()));
    const QStringList fields{QStringLiteral("Наименование"), QStringLiteral("ИНН"), QStringLiteral("КПП"),
                             QStringLiteral("Юридический адрес"), QStringLiteral("Руководитель")};
    qsizetype offered = 0;
    for (auto _ : state)
        offered = templates::offeredCards(store.cards(), fields).size();
    state.counters["offered"] = double(offered);
}

BENCHMARK(BM_OpenOrganisationPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(44);
BENCHMARK(BM_OfferCards)->Unit(benchmark::kMillisecond)->Iterations(10);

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

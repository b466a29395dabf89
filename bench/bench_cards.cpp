// Cards with 10,000 counterparties (offscreen, like the tests): the organisation page opened,
// a keystroke in its search with the list filtered and painted, the cards a category block is
// offered, best first, and "Заполнить…" of a block in the filling window opened.

#include "app/Controls.h"
#include "app/TForm1.h"
#include "cards/CardPicker.h"
#include "generation/TForm3.h"
#include "store/CardStore.h"
#include "templates/CardFill.h"
#include "templates/CardRules.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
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

// The fields of the block "Заказчик" of the template "Договор".
const QStringList kFields{QStringLiteral("Наименование"), QStringLiteral("ИНН"), QStringLiteral("КПП"),
                          QStringLiteral("Юридический адрес"), QStringLiteral("Руководитель")};

// A working folder whose catalogue holds two own cards and kCounterparties counterparties,
// each with the standard rows filled, and the template "Договор", made once.
struct Workspace
{
    Workspace()
    {
        store::TemplateStore store(dir.filePath(store::defaultDatabaseName()));
        const qint64 category = store.add_category(store.add_template(QStringLiteral("Договор"), QString()),
                                                   QStringLiteral("Заказчик"));
        for (const QString& field : kFields)
            store.add_field(category, field);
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
    qsizetype offered = 0;
    for (auto _ : state)
        offered = templates::offeredCards(store.cards(), kFields).size();
    state.counters["offered"] = double(offered);
}

// "Заполнить…" of the block: the offers read and ordered, the picker made, shown and painted
// with the first of them marked; then it is closed (not measured apart: a few microseconds).
void BM_OpenFillPicker(benchmark::State& state)
{
    TForm1& form = window();
    static std::unique_ptr<TForm3> filling;
    if (!filling) {
        filling = std::make_unique<TForm3>(form);
        filling->setDoc(QStringLiteral("Договор"));
        filling->setTemplateName(QStringLiteral("Договор"));
        filling->show();
        settle();
    }
    auto* button = filling->findChild<QPushButton*>(QStringLiteral("B_fill"));
    qsizetype offered = 0;
    for (auto _ : state) {
        QTimer::singleShot(0, filling.get(), [&offered] {
            auto* picker = qobject_cast<cards::CardPicker*>(QApplication::activeModalWidget());
            if (!picker)
                qFatal("no card picker");
            settle();
            offered = picker->findChild<QAbstractItemView*>()->model()->rowCount();
            picker->reject();
        });
        button->click();
    }
    state.counters["offered"] = double(offered);
}

BENCHMARK(BM_OpenOrganisationPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(44);
BENCHMARK(BM_OfferCards)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenFillPicker)->Unit(benchmark::kMillisecond)->Iterations(10);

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

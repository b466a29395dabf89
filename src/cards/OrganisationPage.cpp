#include "cards/OrganisationPage.h"

#include "app/Look.h"
#include "app/Ui.h"
#include "app/Widgets.h"
#include "cards/CardListModel.h"
#include "cards/CardWindow.h"
#include "store/TemplateStore.h"
#include "templates/CardRules.h"
#include "templates/Catalogue.h"

#include <QLineEdit>
#include <QListView>
#include <QListWidget>

namespace vormid::cards {

namespace {

using ui::guardedSlot;

// Below the page's header bar (0, 0, 449 × 41).
constexpr QRect kArea(0, 44, 449, 437);

store::Card newCard(store::CardKind kind)
{
    store::Card card;
    card.kind = kind;
    for (const QString& row : templates::standardCardRows())
        card.rows.append({row, QString()});
    return card;
}

ui::GlyphButton* addButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* button = new ui::GlyphButton(ui::GlyphButton::Glyph::Plus, text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    ui::applyStyle(button, ui::Style::AddToolButton);
    return button;
}

} // namespace

OrganisationPage::OrganisationPage(templates::Catalogue& catalogue, QWidget* page)
    : QWidget(page)
    , m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("P_cards"));
    setGeometry(kArea);

    ui::makeLabel(this, "Label_own", QStringLiteral("Своя организация"), QPoint(8, 8));
    auto* addOwn = addButton(this, "B_own_add", QStringLiteral("Добавить свою организацию"), QRect(400, 2, 41, 25));
    B_own_add = addOwn;
    connect(addOwn, &QPushButton::clicked, this, guardedSlot([this] { B_own_addClick(); }));
    List_own = new QListWidget(this);
    List_own->setObjectName(QStringLiteral("List_own"));
    List_own->setGeometry(8, 32, 433, 88);
    connect(List_own, &QListWidget::activated, this,
            [this](const QModelIndex& index) { ui::guarded([this, index] { openOwn(index.row()); }); });

    ui::makeLabel(this, "Label_contr", QStringLiteral("Контрагенты"), QPoint(8, 136));
    auto* addCounterparty = addButton(this, "B_contr_add", QStringLiteral("Добавить контрагента"), QRect(400, 130, 41, 25));
    B_contr_add = addCounterparty;
    connect(addCounterparty, &QPushButton::clicked, this, guardedSlot([this] { B_contr_addClick(); }));
    Ed_contr_search = ui::makeEdit(this, "Ed_contr_search", QRect(8, 160, 433, 22));
    Ed_contr_search->setPlaceholderText(QStringLiteral("Поиск по названию, ИНН, адресу…"));
    Ed_contr_search->setClearButtonEnabled(true);
    connect(Ed_contr_search, &QLineEdit::textChanged, this, guardedSlot([this] { Ed_contr_searchChanged(); }));
    m_counterparties = new CardListModel(this);
    List_contr = new QListView(this);
    List_contr->setObjectName(QStringLiteral("List_contr"));
    List_contr->setGeometry(8, 188, 433, 241);
    List_contr->setUniformItemSizes(true); // ten thousand rows are laid out at once
    List_contr->setModel(m_counterparties);
    connect(List_contr, &QListView::activated, this,
            [this](const QModelIndex& index) { ui::guarded([this, index] { openCounterparty(index.row()); }); });
}

QList<QWidget*> OrganisationPage::focusOrder() const
{
    return {B_own_add, List_own, B_contr_add, Ed_contr_search, List_contr};
}

store::CardStore& OrganisationPage::cards()
{
    return m_catalogue.store().cards();
}

void OrganisationPage::refresh()
{
    m_own.clear();
    List_own->clear();
    for (const store::CardHead& head : cards().list_card_heads(store::CardKind::Own)) {
        m_own.append(head.card);
        List_own->addItem(head.card.isDefault ? head.card.title + QStringLiteral(" — основная") : head.card.title);
    }
    m_counterparties->setCards(cards().list_card_heads(store::CardKind::Counterparty));
}

void OrganisationPage::Ed_contr_searchChanged()
{
    m_counterparties->setFilter(Ed_contr_search->text());
}

void OrganisationPage::B_own_addClick()
{
    open(newCard(store::CardKind::Own));
}

void OrganisationPage::B_contr_addClick()
{
    open(newCard(store::CardKind::Counterparty));
}

void OrganisationPage::openOwn(int row)
{
    if (row < 0 || row >= m_own.size())
        return;
    const std::optional<store::Card> card = cards().find_card(m_own.at(row).key);
    if (!card) {
        refresh();
        ui::showMessage(store::cardGoneMessage());
        return;
    }
    open(*card);
}

void OrganisationPage::openCounterparty(int row)
{
    if (row < 0 || row >= m_counterparties->rowCount())
        return;
    const std::optional<store::Card> card = cards().find_card(m_counterparties->cardAt(row).key);
    if (!card) {
        refresh();
        ui::showMessage(store::cardGoneMessage());
        return;
    }
    open(*card);
}

void OrganisationPage::open(store::Card card)
{
    CardWindow dialog(cards(), std::move(card), window());
    dialog.exec();
    if (dialog.changedCards())
        refresh();
}

} // namespace vormid::cards

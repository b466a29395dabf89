#include "cards/CardPicker.h"

#include "app/Ui.h"
#include "app/Widgets.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace vormid::cards {

// The offers as the list shows them: "ООО «Ромашка» — своя организация, полей: 4 из 5".
class OfferModel : public QAbstractListModel
{
public:
    OfferModel(QList<templates::CardOffer> offers, int fieldCount, QObject* parent)
        : QAbstractListModel(parent)
        , m_offers(std::move(offers))
        , m_fieldCount(fieldCount)
    {
        m_shown.reserve(m_offers.size());
        for (qsizetype i = 0; i < m_offers.size(); ++i)
            m_shown.append(i);
    }

    // The offers whose title holds text (letter case and "ё" aside).
    void setFilter(const QString& text)
    {
        const QString needle = store::cardSearchKey(text.trimmed());
        if (m_keys.isEmpty()) { // made at the first search, not when the window opens
            m_keys.reserve(m_offers.size());
            for (const templates::CardOffer& offer : std::as_const(m_offers))
                m_keys.append(store::cardSearchKey(offer.card.title));
        }
        beginResetModel();
        m_shown.clear();
        for (qsizetype i = 0; i < m_offers.size(); ++i) {
            if (needle.isEmpty() || m_keys[i].contains(needle))
                m_shown.append(i);
        }
        endResetModel();
    }

    const templates::CardOffer& offerAt(int row) const { return m_offers.at(m_shown.at(row)); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_shown.size())
            return {};
        const templates::CardOffer& offer = offerAt(index.row());
        QString text = offer.card.title;
        if (offer.card.kind == store::CardKind::Own)
            text += offer.card.isDefault ? QStringLiteral(" — своя организация, основная") : QStringLiteral(" — своя организация");
        return text + QStringLiteral(" (полей: %1 из %2)").arg(offer.matches).arg(m_fieldCount);
    }

private:
    QList<templates::CardOffer> m_offers;
    int m_fieldCount;
    QList<qsizetype> m_shown;
    QStringList m_keys;
};

CardPicker::CardPicker(QList<templates::CardOffer> offers, const QString& category, int fieldCount, QWidget* parent)
    : ModalWindow(parent)
{
    setObjectName(QStringLiteral("FormPick"));
    setWindowTitle(QStringLiteral("Заполнить «%1»").arg(category));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(480, 360);

    ui::makeLabel(this, "Label_pick", QStringLiteral("Карточки, строки которых подходят к полям блока:"), QRect(16, 14, 448, 17));
    Ed_pick_search = ui::makeEdit(this, "Ed_pick_search", QRect(16, 38, 448, 22));
    Ed_pick_search->setPlaceholderText(QStringLiteral("Поиск по названию…"));
    Ed_pick_search->setClearButtonEnabled(true);
    connect(Ed_pick_search, &QLineEdit::textChanged, this, ui::guardedSlot([this] { Ed_pick_searchChanged(); }));

    m_model = new OfferModel(std::move(offers), fieldCount, this);
    List_pick = new QListView(this);
    List_pick->setObjectName(QStringLiteral("List_pick"));
    List_pick->setGeometry(16, 68, 448, 240);
    List_pick->setUniformItemSizes(true);
    List_pick->setModel(m_model);
    List_pick->setCurrentIndex(m_model->index(0, 0));
    connect(List_pick, &QListView::activated, this,
            [this](const QModelIndex& index) { ui::guarded([this, index] { choose(index.row()); }); });

    auto* cancel = ui::makeButton(this, "B_pick_cancel", QStringLiteral("Отмена"), QRect(264, 322, 96, 24));
    connect(cancel, &QPushButton::clicked, this, ui::guardedSlot([this] { reject(); }));
    auto* fill = ui::makeButton(this, "B_pick_fill", QStringLiteral("Заполнить"), QRect(368, 322, 96, 24));
    connect(fill, &QPushButton::clicked, this, ui::guardedSlot([this] { B_pick_fillClick(); }));

    // Typing goes to the search; Down leads to the list.
    setTabOrder(Ed_pick_search, List_pick);
    Ed_pick_search->installEventFilter(this);
    Ed_pick_search->setFocus(Qt::OtherFocusReason);
}

bool CardPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Ed_pick_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down) {
            List_pick->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guarded([this] { B_pick_fillClick(); });
            return true;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

CardPicker::~CardPicker() = default;

void CardPicker::Ed_pick_searchChanged()
{
    m_model->setFilter(Ed_pick_search->text());
    List_pick->setCurrentIndex(m_model->index(0, 0));
}

void CardPicker::B_pick_fillClick()
{
    choose(List_pick->currentIndex().row());
}

void CardPicker::choose(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_chosen = m_model->offerAt(row).card.key;
    accept();
}

} // namespace vormid::cards

#pragma once

// "Заполнить…" of a category block: the cards whose rows fit the block's fields, best first
// (templates::offeredCards), with a search over their titles; one is chosen with "Заполнить",
// Enter or a double click.

#include "app/ModalWindow.h"
#include "templates/CardFill.h"

class QLineEdit;
class QListView;

namespace vormid::cards {

class OfferModel;

class CardPicker : public ui::ModalWindow
{
    Q_OBJECT
public:
    // offers: not empty; fieldCount: how many fields the block has.
    CardPicker(QList<templates::CardOffer> offers, const QString& category, int fieldCount, QWidget* parent = nullptr);
    ~CardPicker() override;

    // The key of the card chosen; 0 until one is.
    qint64 chosen() const { return m_chosen; }

    void Ed_pick_searchChanged();
    void B_pick_fillClick();

protected:
    // In the search: Down leads to the list, Enter fills from the card marked in it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int row);

    OfferModel* m_model = nullptr;
    QLineEdit* Ed_pick_search = nullptr;
    QListView* List_pick = nullptr;
    qint64 m_chosen = 0;
};

} // namespace vormid::cards

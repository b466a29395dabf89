#pragma once

// The organisation page of the main window, below its header: the office's own cards (the
// default one marked), and under "Контрагенты" the counterparties with a search that filters
// them as the user types. A card opens in a window of its own (CardWindow); "+" beside each
// list starts a new card, with the standard rows.

#include "store/CardStore.h"

#include <QWidget>

class QLineEdit;
class QListView;
class QListWidget;
class QModelIndex;

namespace vormid::templates {
class Catalogue;
}

namespace vormid::cards {

class CardListModel;

class OrganisationPage : public QWidget
{
    Q_OBJECT
public:
    // page: the organisation page; the lists go below its header.
    OrganisationPage(templates::Catalogue& catalogue, QWidget* page);

    // Reads the cards again (the search text stays).
    void refresh();
    // Its controls in the order Tab takes them, as the page reads.
    QList<QWidget*> focusOrder() const;

    // --- handlers
    void B_own_addClick();
    void B_contr_addClick();
    void Ed_contr_searchChanged();
    void openOwn(int row);
    void openCounterparty(int row);

private:
    store::CardStore& cards();
    // Opens the card in its window; the lists are read again when it stored something.
    void open(store::Card card);

    templates::Catalogue& m_catalogue;
    QList<store::Card> m_own;
    QWidget* B_own_add = nullptr;
    QWidget* B_contr_add = nullptr;
    QListWidget* List_own = nullptr;
    QLineEdit* Ed_contr_search = nullptr;
    QListView* List_contr = nullptr;
    CardListModel* m_counterparties = nullptr;
};

} // namespace vormid::cards

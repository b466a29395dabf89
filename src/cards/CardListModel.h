#pragma once

// The counterparties of the organisation page as a list view shows them: every card's title,
// or those of the cards that hold the search text. Thousands of cards: a filter costs a look
// through memory (templates::CardSearch) and one reset of the view.

#include "templates/CardSearch.h"

#include <QAbstractListModel>

namespace vormid::cards {

class CardListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCards(QList<store::CardHead> cards);
    // Shows the cards that hold text; all of them for an empty text.
    void setFilter(const QString& text);
    const QString& filter() const { return m_filter; }

    // The card shown in row; its key is the card's in the store.
    const store::Card& cardAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    templates::CardSearch m_search;
    QList<qsizetype> m_shown;
    QString m_filter;
};

} // namespace vormid::cards

#include "cards/CardListModel.h"

namespace vormid::cards {

void CardListModel::setCards(QList<store::CardHead> cards)
{
    beginResetModel();
    m_search.setCards(std::move(cards));
    m_shown = m_search.matching(m_filter);
    endResetModel();
}

void CardListModel::setFilter(const QString& text)
{
    beginResetModel();
    m_filter = text;
    m_shown = m_search.matching(m_filter);
    endResetModel();
}

const store::Card& CardListModel::cardAt(int row) const
{
    return m_search.cards().at(m_shown.at(row)).card;
}

int CardListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant CardListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    if (role == Qt::DisplayRole)
        return cardAt(index.row()).title;
    return {};
}

} // namespace vormid::cards

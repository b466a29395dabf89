#pragma once

// The cards of a list, searched as the user types: each card's title and values are read once
// in the form cards are searched (store::CardHead), so that a keystroke costs a look through
// memory, never a query.

#include "store/CardStore.h"

#include <QList>
#include <QString>

namespace vormid::templates {

class CardSearch
{
public:
    void setCards(QList<store::CardHead> cards);
    const QList<store::CardHead>& cards() const { return m_cards; }

    // The positions in cards() of those whose title or one of whose values holds text, in
    // order; every card for an empty or blank text.
    QList<qsizetype> matching(const QString& text) const;

private:
    QList<store::CardHead> m_cards;
};

} // namespace vormid::templates

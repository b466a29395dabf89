#pragma once

// The cards of a list, searched as the user types: each card's title and values are kept in
// the form cards are searched (store::cardSearchKey), so that a keystroke costs a look through
// memory, never a query.

#include "store/CardStore.h"

#include <QList>
#include <QString>

namespace vormid::templates {

class CardSearch
{
public:
    void setCards(QList<store::Card> cards);
    const QList<store::Card>& cards() const { return m_cards; }

    // The positions in cards() of those whose title or one of whose values holds text, in
    // order; every card for an empty or blank text.
    QList<qsizetype> matching(const QString& text) const;

private:
    QList<store::Card> m_cards;
    QStringList m_keys; // per card: its title and values, searched as one text
};

} // namespace vormid::templates

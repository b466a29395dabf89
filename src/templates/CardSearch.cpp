/*
 * Finds the positions of the held cards that match a typed text; the positions point into the list
 * last given to setCards, so replacing that list outdates them.
 */
#include "templates/CardSearch.h"

namespace vormid::templates {

void CardSearch::setCards(QList<store::CardHead> cards)
{
    m_cards = std::move(cards);
}

QList<qsizetype> CardSearch::matching(const QString& text) const
{
    const QString needle = store::cardSearchKey(text.trimmed());
    QList<qsizetype> found;
    found.reserve(m_cards.size());
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (needle.isEmpty() || m_cards[i].holdsSearched(needle))
            found.append(i);
    }
    return found;
}

} // namespace vormid::templates

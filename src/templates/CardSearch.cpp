#include "templates/CardSearch.h"

namespace vormid::templates {

void CardSearch::setCards(QList<store::Card> cards)
{
    m_cards = std::move(cards);
    m_keys.clear();
    m_keys.reserve(m_cards.size());
    for (const store::Card& card : std::as_const(m_cards)) {
        // A line break between the parts: no text found across two of them holds one.
        QString text = card.title;
        for (const store::CardRow& row : card.rows)
            text += QLatin1Char('\n') + row.value;
        m_keys.append(store::cardSearchKey(text));
    }
}

QList<qsizetype> CardSearch::matching(const QString& text) const
{
    const QString needle = store::cardSearchKey(text.trimmed());
    QList<qsizetype> found;
    found.reserve(m_cards.size());
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        if (needle.isEmpty() || m_keys[i].contains(needle))
            found.append(i);
    }
    return found;
}

} // namespace vormid::templates

#pragma once

// What the tests of cards share: a card made in one call, and the titles of a list.

#include "store/CardStore.h"

#include <QList>
#include <QStringList>

namespace vormid::test {

inline store::Card card(store::CardKind kind, const QString& title, const QList<store::CardRow>& rows = {})
{
    store::Card made;
    made.kind = kind;
    made.title = title;
    made.rows = rows;
    return made;
}

inline QStringList titlesOf(const QList<store::Card>& cards)
{
    QStringList titles;
    for (const store::Card& card : cards)
        titles << card.title;
    return titles;
}

} // namespace vormid::test

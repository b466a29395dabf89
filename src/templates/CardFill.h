#pragma once

// A category block filled from a card, and a card made from a block: a field takes the value
// of the card's row of the same name (store::cardRowKey: letter case, "ё" and blanks aside;
// "Название" is the title); a row without a value fills nothing.
// Which cards a block is offered, best first, and which own card a template's category
// remembers.

#include "store/CardStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vormid::templates {

struct BlockFill
{
    QStringList values;    // one per field: the card's value, or the value it had
    QStringList unmatched; // the fields no row of the card filled, in order
};

// The block of these fields, holding values, filled from card.
BlockFill fillBlock(const QStringList& fieldNames, const QStringList& values, const store::Card& card);

// The line under a filled block: "Нет в карточке: «КПП», «ОГРН»"; empty when every field was
// filled.
QString unmatchedLine(const QStringList& unmatched);

struct CardOffer
{
    store::Card card; // without its rows
    int matches = 0;  // how many of the block's fields it fills
};

// The cards that fill at least one of the fields, best first: more fields filled, then own
// cards (the default first), then the ones used last, then by title.
QList<CardOffer> offeredCards(store::CardStore& cards, const QStringList& fieldNames);
// That order, for offers counted elsewhere (stable: equal offers keep their order).
void orderOffers(QList<CardOffer>& offers);

// The block of the template's category was filled from card: it counts as used now, and an
// own card is remembered for the category, to fill it again when the window next opens; a
// counterparty makes the category forget the card it remembered.
void noteCardFilled(store::CardStore& cards, qint64 templateKey, const QString& category, const store::Card& card);
// The own card remembered for the category, with its rows; nothing when none is (or it is
// gone).
std::optional<store::Card> rememberedCard(store::CardStore& cards, qint64 templateKey, const QString& category);

// "Запомнить": the block's values as a new counterparty titled title, one row per field
// (a field named "Название" gives the title, no row).
store::Card cardFromBlock(const QString& title, const QStringList& fieldNames, const QStringList& values);
// The card the block was filled from, taking the block's values: each field's row takes its
// value ("Название" the title, when not empty), and a field that no row matches and that holds
// a value becomes a new row at the end.
store::Card cardUpdatedFromBlock(store::Card card, const QStringList& fieldNames, const QStringList& values);
// A title for the new card: the value of the block's first field named as a title is ("Название",
// "Наименование", "Краткое наименование", "Полное наименование", "Организация", "ФИО"), its first
// line; empty when it has none with a value.
QString suggestedCardTitle(const QStringList& fieldNames, const QStringList& values);

} // namespace vormid::templates

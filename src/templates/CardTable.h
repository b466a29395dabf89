#pragma once

// Counterparties in a spreadsheet: the first row names the cards' rows, one of them
// "Название" for the title; each row below is a card. Import checks every row before anything
// is stored and stores all or nothing; export writes the cards back in the same shape.

#include "store/CardStore.h"
#include "tables/Table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vormid::templates {

struct CardImportPlan
{
    QList<store::Card> added;   // new counterparties, in table order
    QList<store::Card> updated; // cards there already, with the table's values
    // Every problem, one per line, each with the row number as the spreadsheet shows it (the
    // header is row 1): nothing may be stored while there is one.
    QStringList problems;
    // The rows whose title a card bears already; a problem unless update was asked for.
    int existing = 0;
};

// Checks the table against the catalogue's cards. A title that a counterparty bears already
// updates it when update is true: each column sets the value of the card's row of its name
// (added at the end when the card has none and the cell is not empty); its other rows stay.
// Reads the cards; writes nothing.
CardImportPlan planCardImport(store::CardStore& cards, const tables::Table& table, bool update);

// Stores a plan without problems, all or nothing (throws std::logic_error for one with
// problems). Throws StoreError when the store refuses; then nothing is stored.
void storeCardImport(store::CardStore& cards, CardImportPlan& plan);

// "Добавлено карточек: 3, обновлено: 1".
QString cardImportSummary(const CardImportPlan& plan);

// The cards as a table: "Название" and every row name the cards hold (once, in the order they
// first come), then a row per card.
QList<QStringList> cardTableRows(const QList<store::Card>& cards);

} // namespace vormid::templates

#pragma once

// The tables of our own that keep the cards, beside the three: each declared once, with the
// columns the store relies on and the statements that make it ("%1" stands for the engine's key
// column, Backend::keyColumn). They are made by the first write that needs them, in its
// transaction and under the store's write lock, so a catalogue of an older Vormid gains them
// when it is first given a card and never before; a database whose table of one of these names
// lacks those columns is not ours, and is left as it is.
//
//   vormid_cards        one row per card: its kind ("own", "counterparty"), its title and the
//                       title as the store compares names (title_key, unique), its title and
//                       values as cards are searched (search_key) and the keys of its rows that
//                       hold a value (value_keys), so that lists of thousands read one table;
//                       whether it is the default own card, its version (one more at every
//                       save), the order of its last use
//   vormid_card_rows    its rows in key order, each a name, the name as rows are matched
//                       (name_key, store/CardStore.h cardRowKey) and a value
//   vormid_card_memory  the own card that filled a template's category (by the template's key
//                       and the category's name as the store compares names)

#include "store/OwnTable.h"

#include <QList>

namespace vormid::store {

const QList<OwnTable>& cardTables();

} // namespace vormid::store

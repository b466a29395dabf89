/*
 * Holds the SQL that creates the card tables and their indexes, as one constant list built on the
 * first call and shared by reference afterwards.
 */
#include "store/CardTables.h"

namespace vormid::store {

const QList<OwnTable>& cardTables()
{
    // Each table's column names must match its CREATE TABLE, which has to run before its indexes.
    // IF NOT EXISTS leaves an existing table unaltered, so a column added here does not reach it.
    // No foreign keys are declared: the database itself won't delete a card's rows or memory along
    // with the card.
    static const QList<OwnTable> tables = {
        {"vormid_cards",
         {"id", "kind", "title", "title_key", "search_key", "value_keys", "is_default", "version", "used_at"},
         {"CREATE TABLE IF NOT EXISTS vormid_cards (id %1, kind text, title text, title_key text, search_key text,"
          " value_keys text, is_default bigint, version bigint, used_at bigint)",
          "CREATE UNIQUE INDEX IF NOT EXISTS vormid_cards_title ON vormid_cards (title_key)"}},
        {"vormid_card_rows",
         {"id", "id_card", "name", "name_key", "value"},
         {"CREATE TABLE IF NOT EXISTS vormid_card_rows (id %1, id_card bigint, name text, name_key text,"
          " value text)",
          "CREATE INDEX IF NOT EXISTS vormid_card_rows_card ON vormid_card_rows (id_card)",
          "CREATE INDEX IF NOT EXISTS vormid_card_rows_name ON vormid_card_rows (name_key)"}},
        {"vormid_card_memory",
         {"id", "id_examp", "category_key", "id_card"},
         {"CREATE TABLE IF NOT EXISTS vormid_card_memory (id %1, id_examp bigint, category_key text,"
          " id_card bigint)",
          "CREATE INDEX IF NOT EXISTS vormid_card_memory_examp ON vormid_card_memory (id_examp)"}},
    };
    return tables;
}

} // namespace vormid::store

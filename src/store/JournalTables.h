#pragma once

// The register of documents in tables of our own beside the three: each declared once, with
// the columns the store relies on and the statements that make it ("%1" stands for the
// engine's key column, Backend::keyColumn; "%2" for the columns a file's index adds, as
// JournalTables.cpp says). They are made by the first write that needs them,
// in its transaction and under the store's write lock, so a catalogue of an older Vormid gains
// them when its first document is recorded and never before; a database whose table of one of
// these names lacks those columns is not ours, and its register is refused and left as it is.
//
//   vormid_journal   one row per document made: when (made_at, milliseconds since the epoch,
//                    UTC; made_year, the year of the local calendar then, which numbers
//                    count in), by whom (user_name, host_name), from which template
//                    (template_id, the key it had; template_name and template_kind as they
//                    were, kept when the template is removed), the document (document_name,
//                    document_path), its number for its template and year (document_number,
//                    NULL for none), replaced (1 once a later document took its path), every
//                    field's category, name and value in anchor order (field_values, a JSON
//                    array of [category, name, value]), and search_text: the names and values
//                    as comparableText makes them, for the search (a file keeps it in fewer
//                    bytes, JournalStore.cpp)

#include "store/OwnTable.h"

#include <QList>

namespace vormid::store {

const QList<OwnTable>& journalTables();

} // namespace vormid::store

#include "store/JournalTables.h"

namespace vormid::store {

const QList<OwnTable>& journalTables()
{
    // The listing goes newest first by (made_at, id), over the whole register or one
    // template's. "%2" is where a file's index also holds template_id and search_text, so
    // that a search reads the index and never the rows (a server's index keys are too small
    // for long texts: it reads the rows). A number is held by one document of its template
    // and year at most (replaced ones aside): the write lock sees to it, the unique index
    // makes sure.
    static const QList<OwnTable> tables = {
        {"vormid_journal",
         {"id", "made_at", "made_year", "user_name", "host_name", "template_id", "template_name", "template_kind",
          "document_name", "document_path", "document_number", "replaced", "field_values", "search_text"},
         {"CREATE TABLE IF NOT EXISTS vormid_journal (id %1, made_at bigint, made_year bigint, user_name text,"
          " host_name text, template_id bigint, template_name text, template_kind text, document_name text,"
          " document_path text, document_number bigint, replaced bigint, field_values text, search_text text)",
          "CREATE INDEX IF NOT EXISTS vormid_journal_made ON vormid_journal (made_at, id%2)",
          "CREATE INDEX IF NOT EXISTS vormid_journal_template ON vormid_journal (template_id, made_at, id)",
          "CREATE INDEX IF NOT EXISTS vormid_journal_path ON vormid_journal (document_path)",
          "CREATE INDEX IF NOT EXISTS vormid_journal_number ON vormid_journal (template_id, made_year, document_number)",
          "CREATE UNIQUE INDEX IF NOT EXISTS vormid_journal_number_held ON vormid_journal"
          " (template_id, made_year, document_number) WHERE replaced = 0 AND document_number IS NOT NULL"}},
    };
    return tables;
}

} // namespace vormid::store

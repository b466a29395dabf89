/*
 * Decides whether a group of tables is there, missing or foreign, and makes it on demand. make
 * asks there, which asks state and turns a foreign table into a StoreError before any statement
 * runs. Tables made in the open transaction count as there only until it ends; then the database
 * is asked again.
 */
#include "store/OwnTables.h"

#include "store/Backend.h"
#include "store/TemplateStore.h"

namespace vormid::store {

// The list is kept by reference, like the backend, so both must outlive this object.
OwnTables::OwnTables(Backend& backend, const QList<OwnTable>& tables, QString purpose, QString refusal)
    : m_backend(backend)
    , m_tables(tables)
    , m_purpose(std::move(purpose))
    , m_refusal(std::move(refusal))
{
}

OwnTables::State OwnTables::state()
{
    if (m_there)
        return State::There;
    if (m_madeWithin) {
        if (m_backend.inTransaction())
            return State::There;
        m_madeWithin = false; // committed or rolled back: looked at again
    }
    qsizetype found = 0;
    for (const OwnTable& table : m_tables) {
        const QStringList columns = m_backend.columnsOf(QString::fromLatin1(table.name));
        if (columns.isEmpty())
            continue;
        for (const QString& column : table.columns) {
            if (!columns.contains(column)) {
                m_foreign = QStringLiteral("Таблица «%1» в базе шаблонов — не таблица %2 Vormid (в ней нет столбца «%3»). "
                                           "%4; база оставлена как есть.")
                                .arg(QLatin1String(table.name), m_purpose, column, m_refusal);
                return State::Foreign;
            }
        }
        ++found;
    }
    // With two tables declared and one found, 1 == 2 fails and the group is Missing. make then
    // runs every statement, so each must tolerate what already exists.
    m_there = found == m_tables.size();
    return m_there ? State::There : State::Missing;
}

bool OwnTables::there()
{
    const State now = state();
    if (now == State::Foreign)
        throw StoreError(m_foreign.toStdString());
    return now == State::There;
}

void OwnTables::make()
{
    Q_ASSERT(m_backend.inTransaction());
    if (there())
        return;
    for (const OwnTable& table : m_tables) {
        for (const char* statement : table.statements)
            m_backend.run("own tables", QString::fromLatin1(statement).replace(QStringLiteral("%1"), m_backend.keyColumn()));
    }
    // Not m_there, which is never cleared: a rollback would take these tables away again.
    m_madeWithin = true;
}

} // namespace vormid::store

#pragma once

// Tables of our own beside the three (the cards', the marks of categories; store/OwnTable.h),
// "%1" in their statements standing for the engine's key column (Backend::keyColumn). They are
// made by the first write that needs
// them, in its transaction and under the store's write lock, so a catalogue of an older Vormid
// gains them when it is first given what they keep and never before; a database whose table of
// one of these names lacks those columns is not ours, and is left as it is.

#include "store/OwnTable.h"

#include <QList>
#include <QString>

namespace vormid::store {

class Backend;

// Whether one group of such tables is there, and making it.
class OwnTables
{
public:
    // refusal: what the message for a foreign table says after its first sentence
    // ("Карточки недоступны"); purpose: what the tables are ("карточек").
    OwnTables(Backend& backend, const QList<OwnTable>& tables, QString purpose, QString refusal);

    enum class State { Missing, There, Foreign };
    // Missing while any of them is; Foreign when one of their names holds a table without our
    // columns (foreignMessage says which). Looked at again after a transaction that made them
    // ends, since it may have been rolled back.
    State state();
    // "Таблица «vormid_cards» в базе шаблонов — не таблица карточек Vormid ...".
    QString foreignMessage() const { return m_foreign; }
    // Throws StoreError with foreignMessage when they are foreign; whether they are there.
    bool there();
    // Makes the missing ones; within a transaction. Throws StoreError when they are foreign.
    void make();

private:
    Backend& m_backend;
    const QList<OwnTable>& m_tables;
    QString m_purpose;
    QString m_refusal;
    QString m_foreign;
    bool m_there = false;      // seen there, outside a transaction that made them
    bool m_madeWithin = false; // made by the transaction now open
};

} // namespace vormid::store

#pragma once

// A table of our own beside the three (store/CardTables.h, store/JournalTables.h): its name,
// the columns the store relies on, and the statements that make it with its indexes.

#include <QList>
#include <QStringList>

namespace vormid::store {

struct OwnTable
{
    const char* name;
    QStringList columns;
    QList<const char*> statements;
};

} // namespace vormid::store

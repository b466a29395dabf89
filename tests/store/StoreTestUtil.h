#pragma once

// What the tests of the store share: the names of a listing, and how the writer process
// (store_writer) is told where the catalogue is.

#include "store/TemplateStore.h"

#include <QStringList>

namespace vormid::test {

inline QStringList namesOf(const QList<store::TemplateRow>& rows)
{
    QStringList names;
    for (const store::TemplateRow& row : rows)
        names << row.name;
    return names;
}

// The first two arguments of store_writer: "file PATH" or "server CONNECTION".
inline QStringList writerLocation(const store::StoreLocation& location)
{
    return {location.isServer() ? QStringLiteral("server") : QStringLiteral("file"), location.text()};
}

} // namespace vormid::test

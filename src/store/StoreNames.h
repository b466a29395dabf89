#pragma once

// The names the catalogue's files share with the store, for code that needs them and not the
// store itself: the two kinds of template (type_examp) and the catalogue file's name.

#include <QString>

namespace vormid::store {

inline QString standardKind() { return QStringLiteral("стандарт"); }
inline QString clientKind() { return QStringLiteral("клиентский"); }
inline QString defaultDatabaseName() { return QStringLiteral("Vormid_DB.mdb"); }

} // namespace vormid::store

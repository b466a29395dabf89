#pragma once

// How vormid-cli writes records one a line, for scripts to read.

#include <QString>

namespace vormid::cli {

// A value within one line of columns: each line break or tab inside it becomes a space.
QString oneLine(QString text);

// A value on one line of its own: each line break inside it written as "\n".
QString escapedBreaks(QString text);

} // namespace vormid::cli

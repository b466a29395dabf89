#pragma once

// Text as a Jet 4 file stores it: UTF-16LE, or, after the two bytes FF FE, "compressed":
// runs of one byte a character (the low byte, the high byte zero) and runs of two bytes a
// character, each zero byte switching from one kind of run to the other, compressed first.

#include <QByteArrayView>
#include <QString>

namespace vormid::mdb {

// The text of a stored value, every character as stored (characters outside the Basic
// Multilingual Plane as their surrogate pairs). A last odd byte, which no whole character
// holds, is dropped.
QString jetText(QByteArrayView stored);

} // namespace vormid::mdb

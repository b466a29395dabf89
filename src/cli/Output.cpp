/*
 * Flattens text values so that each fits on one output line.
 */
#include "cli/Output.h"

#include <QRegularExpression>

namespace vormid::cli {

QString oneLine(QString text)
{
    // The pair is tried first, so CR LF becomes one space, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n\t]"));
    return text.replace(breaks, QStringLiteral(" "));
}

QString escapedBreaks(QString text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n]"));
    return text.replace(breaks, QStringLiteral("\\n"));
}

} // namespace vormid::cli

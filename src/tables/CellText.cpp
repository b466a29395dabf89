/*
 * Turns a cell's number or ISO date into the text a person reads in the spreadsheet. A number
 * format, given as a built-in id or as a format code, is first reduced to a CellFormat, which
 * cellText and isoDateText then follow. Numbers pass through decimalOf, roundTo and plain, so
 * rounding is done on decimal digits and not on the binary value. Dates and times become whole
 * seconds before they are split into days and clock.
 */
#include "tables/CellText.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vormid::tables {

namespace {

using Kind = CellFormat::Kind;

CellFormat fixed(int decimals)
{
    return {Kind::Fixed, decimals};
}

CellFormat date(bool withTime = false)
{
    CellFormat format{Kind::Date};
    format.withTime = withTime;
    return format;
}

CellFormat time(bool withSeconds, bool elapsed = false)
{
    CellFormat format{Kind::Time};
    format.withSeconds = withSeconds;
    format.elapsed = elapsed;
    return format;
}

// A number as decimal digits: value = 0.d1d2d3... * 10^point, rounded to 15 significant
// digits as a spreadsheet keeps them; no trailing zeros.
struct Decimal
{
    bool negative = false;
    QString digits; // empty for zero
    int point = 0;
};

// The "%.14e" form has one digit before the point and 14 after, which makes the 15 significant
// digits. 1234.5 prints as 1.23450000000000e+03 and gives digits "12345" and point 4: the exponent
// plus one, since the digits stand after "0.". The loop collects digits alone, so the locale's
// decimal point does not matter.
Decimal decimalOf(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", value);
    Decimal d;
    const char* p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits += QLatin1Char(*p);
    }
    d.point = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    while (d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.negative = false;
    return d;
}

// Rounds half away from zero to this many digits after the point, as a spreadsheet rounds
// what it shows.
void roundTo(Decimal& d, int decimals)
{
    // keep is how many leading digits survive: 0.125 has digits "125" and point 0, so two decimals
    // keep 2, the next digit 5 rounds up, and "13" is left.
    const int keep = d.point + decimals;
    if (keep >= d.digits.size())
        return;
    // The first digit lies at least two places past the last one shown, so the value is under a
    // tenth of that place and rounds to zero.
    if (keep < 0) {
        d.digits.clear();
        d.negative = false;
        return;
    }
    const bool up = d.digits.at(keep) >= QLatin1Char('5');
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        // The carry runs left through the nines. 9.96 to one decimal keeps "99", turns it into
        // "00", gets a 1 in front and point 2, and after the zeros are trimmed reads as 10.
        while (i >= 0 && d.digits.at(i) == QLatin1Char('9'))
            d.digits[i--] = QLatin1Char('0');
        if (i >= 0) {
            d.digits[i] = QChar(d.digits.at(i).unicode() + 1);
        } else {
            d.digits.prepend(QLatin1Char('1'));
            ++d.point;
        }
    }
    while (d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.negative = false;
}

// The digits written out with a decimal comma and at least minDecimals digits after it.
QString plain(const Decimal& d, int minDecimals = 0)
{
    QString whole;
    QString fraction;
    if (d.point <= 0) {
        whole = QStringLiteral("0");
        fraction = QString(-d.point, QLatin1Char('0')) + d.digits;
    } else if (d.point >= d.digits.size()) {
        whole = d.digits + QString(d.point - d.digits.size(), QLatin1Char('0'));
    } else {
        whole = d.digits.left(d.point);
        fraction = d.digits.mid(d.point);
    }
    // A number rounded to zero may still have a negative point, which would leave stray zeros in
    // the fraction.
    if (d.digits.isEmpty())
        fraction.clear();
    if (fraction.size() < minDecimals)
        fraction += QString(minDecimals - fraction.size(), QLatin1Char('0'));
    QString text = d.negative ? QStringLiteral("-") + whole : whole;
    if (!fraction.isEmpty())
        text += QLatin1Char(',') + fraction;
    return text;
}

QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString timeText(qint64 hours, qint64 minutes, qint64 seconds, bool withSeconds)
{
    QString text = twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes);
    if (withSeconds)
        text += QLatin1Char(':') + twoDigits(seconds);
    return text;
}

QString dateText(const QDate& day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// The last day a spreadsheet shows: 31.12.9999.
constexpr double kLastSerial1900 = 2958465;
// Day 0 of the 1904 system is day 1462 of the 1900 one, so the same last day has a number that
// much smaller.
constexpr double kLastSerial1904 = kLastSerial1900 - 1462;

} // namespace

CellFormat builtInFormat(int id)
{
    switch (id) {
    case 1: case 3: case 5: case 6: case 37: case 38: case 41: case 42: return fixed(0);
    case 2: case 4: case 7: case 8: case 39: case 40: case 43: case 44: return fixed(2);
    case 9: return {Kind::Percent, 0};
    case 10: return {Kind::Percent, 2};
    case 14: case 15: case 16: case 17: return date();
    case 22: return date(true);
    case 18: case 20: return time(false);
    case 19: case 21: case 45: case 47: return time(true);
    case 46: return time(true, true);
    default: break;
    }
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return date();
    return {};
}

CellFormat formatOfCode(const QString& code)
{
    // The first section, lower case, without what shows no value: quoted text, escaped and
    // padding characters, colours, locales and conditions in brackets.
    QString shown;
    bool elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            static const QRegularExpression elapsedUnit(QStringLiteral("^(h+|m+|s+)$"));
            // The unit's letters join shown for the tests below: "[h]:mm" becomes "h:mm" with
            // elapsed set, while "[red]" or "[$-419]" adds nothing.
            if (elapsedUnit.match(inside).hasMatch()) {
                elapsed = true;
                shown += inside;
            }
            i = end < 0 ? code.size() : end;
        } else {
            shown += c.toLower();
        }
    }
    shown.remove(QStringLiteral("general"));
    shown.remove(QStringLiteral("am/pm"));
    shown.remove(QStringLiteral("a/p"));

    const bool hours = shown.contains(QLatin1Char('h'));
    const bool seconds = shown.contains(QLatin1Char('s'));
    // The letter m means minutes beside h or s and months otherwise. "dd.mm.yyyy hh:mm" holds d
    // and is a date with time; "hh:mm" goes on to the time branch.
    if (shown.contains(QLatin1Char('d')) || shown.contains(QLatin1Char('y'))
        || (shown.contains(QLatin1Char('m')) && !hours && !seconds)) {
        CellFormat format = date(hours || seconds);
        format.withSeconds = seconds;
        return format;
    }
    if (hours || seconds)
        return time(seconds, elapsed);
    // Scientific and fraction codes have no kind of their own and show as General. The slash is
    // tested after dates, or "dd/mm/yyyy" would be taken for a fraction.
    if (shown.contains(QStringLiteral("e+")) || shown.contains(QStringLiteral("e-")) || shown.contains(QLatin1Char('/')))
        return {};
    // Takes the first run of placeholders: "#,##0.00" captures "00" and gives 2 decimals, "0"
    // captures nothing and gives 0.
    static const QRegularExpression number(QStringLiteral("[0#?][0#?,]*(?:\\.([0#?]*))?"));
    const QRegularExpressionMatch match = number.match(shown);
    if (!match.hasMatch())
        return {};
    const int decimals = int(match.captured(1).size());
    return {shown.contains(QLatin1Char('%')) ? Kind::Percent : Kind::Fixed, decimals};
}

QString cellText(double value, const CellFormat& format, bool date1904)
{
    if (!std::isfinite(value))
        return {};
    switch (format.kind) {
    case Kind::General:
        break;
    case Kind::Fixed:
    case Kind::Percent: {
        Decimal d = decimalOf(value);
        // Percent moves the point instead of multiplying, so 0.07 gives digits "7" and point 1
        // with no binary error. Zero keeps its point of 1, as 3 would print "000".
        if (format.kind == Kind::Percent && !d.digits.isEmpty())
            d.point += 2;
        roundTo(d, format.decimals);
        return plain(d, format.decimals) + (format.kind == Kind::Percent ? QStringLiteral("%") : QString());
    }
    case Kind::Date:
    case Kind::Time: {
        // The last day counts up to its midnight, hence the + 1. A number out of range leaves the
        // switch and is shown as General.
        if (value < 0 || value >= (date1904 ? kLastSerial1904 : kLastSerial1900) + 1)
            break;
        // Rounding to seconds before the split lets the carry reach the day: 1.999999 is 172799.9
        // seconds, rounds to 172800 and gives day 2 at 00:00 instead of 23:59:60.
        const qint64 total = std::llround(value * 86400.0);
        const qint64 days = total / 86400;
        const qint64 second = total % 86400;
        if (format.kind == Kind::Time) {
            // 1.5 is 129600 seconds: 36 hours elapsed, or 12 on the clock.
            const qint64 hours = format.elapsed ? total / 3600 : second / 3600;
            return timeText(hours, second / 60 % 60, second % 60, format.withSeconds);
        }
        QString day;
        // In the 1900 system day 1 is 01.01.1900, counted from 31.12.1899. From 61 on the base
        // moves back a day to make up for the invented day 60, so 61 is 01.03.1900. In the 1904
        // system day 0 is 01.01.1904.
        if (date1904)
            day = dateText(QDate(1904, 1, 1).addDays(days));
        else if (days == 0)
            day = QStringLiteral("00.01.1900"); // the day before the first, as the spreadsheet shows it
        else if (days == 60)
            day = QStringLiteral("29.02.1900"); // the day that never was: the 1900 system counts it
        else
            day = dateText(QDate(1899, 12, days < 60 ? 31 : 30).addDays(days));
        if (format.withTime)
            day += QLatin1Char(' ') + timeText(second / 3600, second / 60 % 60, second % 60, format.withSeconds);
        return day;
    }
    }
    return plain(decimalOf(value));
}

QString isoDateText(const QString& iso, const CellFormat& format)
{
    QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        if (day.isValid())
            moment = QDateTime(day, QTime(0, 0));
    }
    if (!moment.isValid()) {
        const QTime at = QTime::fromString(iso, Qt::ISODateWithMs);
        if (!at.isValid())
            return iso;
        moment = QDateTime(QDate(1899, 12, 31), at);
    }
    const QTime at = moment.time();
    const QString clock = timeText(at.hour(), at.minute(), at.second(), format.withSeconds);
    if (format.kind == Kind::Time)
        return clock;
    // Formats other than dates and times show the clock unless it is midnight.
    const bool withTime = format.kind == Kind::Date ? format.withTime : at != QTime(0, 0);
    return dateText(moment.date()) + (withTime ? QLatin1Char(' ') + clock : QString());
}

} // namespace vormid::tables

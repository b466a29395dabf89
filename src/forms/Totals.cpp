/*
 * Adds typed decimal numbers as scaled 128-bit integers and takes the VAT out of the result. A
 * Number is turned into an integer by scaled, worked on, and turned back by numberOf, so no step
 * uses floating point. NumberSum carries the running value and its scale from one add to the next.
 * columnValue feeds a column through it and returns plain typed text, which applyToColumn hands to
 * the form for its final look.
 */
#include "forms/Totals.h"

#include <algorithm>
#include <cassert>

namespace vormid::forms {

namespace {

// What a sum may hold: 10^36, well inside 2^127, so that VAT's products stay exact.
const __int128 kLimit = [] {
    __int128 limit = 1;
    for (int i = 0; i < 36; ++i)
        limit *= 10;
    return limit;
}();

__int128 power10(std::size_t n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The number in units of 10^-scale (scale at least its decimals).
__int128 scaled(const Number& number, std::size_t scale)
{
    // "1,5" at scale 2 goes 1, 15, 150: missing decimals are filled with zeros. Decimals beyond
    // the scale would be dropped.
    __int128 value = 0;
    for (const char d : number.whole)
        value = value * 10 + (d - '0');
    for (std::size_t i = 0; i < scale; ++i)
        value = value * 10 + (i < number.fraction.size() ? number.fraction[i] - '0' : 0);
    return number.negative ? -value : value;
}

Number numberOf(__int128 value, std::size_t scale)
{
    Number number;
    number.negative = value < 0;
    __int128 magnitude = value < 0 ? -value : value;
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    // Keeps at least one digit before the decimal sign: 5 at scale 2 becomes "005" once reversed,
    // so whole is "0" and fraction "05".
    while (digits.size() <= scale)
        digits.push_back('0');
    std::reverse(digits.begin(), digits.end());
    number.whole = digits.substr(0, digits.size() - scale);
    number.fraction = digits.substr(digits.size() - scale);
    const std::size_t significant = number.whole.find_first_not_of('0');
    number.whole = significant == std::string::npos ? "0" : number.whole.substr(significant);
    if (value == 0)
        number.negative = false;
    return number;
}

// numerator / denominator (denominator > 0), rounded to the nearest, halves away from zero.
__int128 roundedQuotient(__int128 numerator, __int128 denominator)
{
    const __int128 magnitude = numerator < 0 ? -numerator : numerator;
    // Rounding works on the magnitude, so -5 / 2 gives (5 + 1) / 2 = 3 and then -3.
    const __int128 quotient = (magnitude + denominator / 2) / denominator;
    return numerator < 0 ? -quotient : quotient;
}

} // namespace

bool NumberSum::add(const Number& number)
{
    // The scale only grows. After "1,5" (15 at scale 1), adding "2,25" widens the sum to 150 and
    // gives 375 at scale 2, "3,75".
    const std::size_t scale = std::max(m_scale, number.fraction.size());
    if (scale > kMaxSumDecimals || number.whole.size() > kMaxWholeDigits)
        return false;
    const __int128 widened = m_value * power10(scale - m_scale);
    const __int128 added = scaled(number, scale);
    const __int128 sum = widened + added;
    if (sum >= kLimit || sum <= -kLimit)
        return false;
    // The members change only after every check has passed, so a refused number leaves the sum as
    // it was.
    m_value = sum;
    m_scale = scale;
    ++m_count;
    return true;
}

Number NumberSum::result() const
{
    return numberOf(m_value, m_scale);
}

Number includedVat(const Number& total, unsigned rate)
{
    // For 1750,00 at 20%: 175000 · 100 · 20 / (100 · 120) = 29166.67, rounded to 29167 kopecks,
    // "291,67". Decimals past kMaxSumDecimals are cut off.
    const std::size_t scale = std::min(total.fraction.size(), kMaxSumDecimals);
    // In kopecks: total × 100 × rate / (10^scale × (100 + rate)).
    const __int128 kopecks = roundedQuotient(scaled(total, scale) * 100 * rate, power10(scale) * (100 + rate));
    return numberOf(kopecks, 2);
}

Number totalWithoutVat(const Number& total, unsigned rate)
{
    // At least two decimals, since the VAT comes with two and scaled would drop them otherwise.
    // The VAT is rounded first and then subtracted: 1750,00 less 291,67 is 1458,33.
    const std::size_t scale = std::max<std::size_t>(2, std::min(total.fraction.size(), kMaxSumDecimals));
    const __int128 vat = scaled(includedVat(total, rate), scale);
    return numberOf(scaled(total, scale) - vat, scale);
}

std::string typedNumber(const Number& number)
{
    std::string text = number.negative ? "-" + number.whole : number.whole;
    if (!number.fraction.empty())
        text += "," + number.fraction;
    return text;
}

FormResult columnValue(const Form& form, const std::vector<std::string>& column)
{
    assert(form.isColumnTotal());
    // Rows are counted without being read, so text in the column does not matter here.
    if (form.column() == Form::Column::RowCount)
        return {std::to_string(column.size()), {}};
    NumberSum sum;
    for (const std::string& value : column) {
        const NumberReading reading = readNumber(value);
        if (!reading.ok())
            return {{}, "в столбце не число: «" + value + "»"};
        if (!sum.add(reading.number))
            return {{}, "сумма столбца слишком велика"};
    }
    // An empty column arrives here as zero: the sum is written "0", its VAT "0,00".
    Number result = sum.result();
    if (form.column() == Form::Column::Vat)
        result = includedVat(result, form.vatRate());
    else if (form.column() == Form::Column::WithoutVat)
        result = totalWithoutVat(result, form.vatRate());
    return {typedNumber(result), {}};
}

FormResult applyToColumn(const Form& form, const std::vector<std::string>& column)
{
    const FormResult value = columnValue(form, column);
    // A form of numbers reads the typed text again, so the sum must also meet that form's limits,
    // such as two decimals for an amount.
    return value.ok() ? form.applyToValue(value.text) : value;
}

} // namespace vormid::forms

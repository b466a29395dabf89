#pragma once

// Sums of a table's column, and the VAT included in a sum, exactly: the numbers as typed
// (Numbers.h), added in decimal, never in binary floating point, so that a hundred rows of
// kopecks add up to the kopeck.

#include "forms/Numbers.h"
#include "forms/ValueForm.h"

#include <optional>
#include <string>
#include <vector>

namespace vormid::forms {

// Decimals a sum keeps: more than any amount or count needs.
constexpr std::size_t kMaxSumDecimals = 20;

class NumberSum
{
public:
    // Adds a number (a reading that is ok()). False, and nothing added, when the sum would hold
    // more than kMaxSumDecimals decimals or grow beyond what it can hold exactly.
    bool add(const Number& number);
    // The sum, with as many decimals as the number with most of them had ("1,50" + "2" is
    // "3,50"); zero when nothing was added.
    Number result() const;
    int count() const { return m_count; }

private:
    __int128 m_value = 0; // in units of 10^-m_scale
    std::size_t m_scale = 0;
    int m_count = 0;
};

// The VAT included in total at rate percent (0-100), as Russian invoices write it: total ×
// rate / (100 + rate), rounded to kopecks, halves away from zero ("в том числе НДС 20%").
Number includedVat(const Number& total, unsigned rate);
// The total less that VAT, with two decimals or as many as total has.
Number totalWithoutVat(const Number& total, unsigned rate);

// "-1750,00": a number as a user types it, without groups.
std::string typedNumber(const Number& number);

// A form of a table's column (Form::isColumnTotal()) written from the column's values, one per
// row entered: the sum ("итого"), the VAT in it, the sum less the VAT, or the number of rows,
// then in the form's form of numbers. A value that is not a number is the reason ("в столбце
// не число: «два»"); so is a sum beyond what a sum holds.
FormResult applyToColumn(const Form& form, const std::vector<std::string>& column);
// What that form counts before its form of numbers: the sum, the VAT, the sum less it, or the
// number of rows, as typed ("1750,00"); or why there is none.
FormResult columnValue(const Form& form, const std::vector<std::string>& column);

} // namespace vormid::forms

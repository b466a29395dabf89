#pragma once

// Numbers and amounts as a user types them and as a Russian document writes them.
//
// A number is read after blanks and line breaks at either end are dropped: an optional minus
// ("-" or "−"), the whole part, and an optional decimal comma or point with at least one digit
// after it. The whole part is plain digits, or 1-3 digits followed by groups of exactly three,
// each after one blank, no-break space or apostrophe ("1 234 567", "1'234'567"). The whole
// part may have at most twelve digits (999 999 999 999) once leading zeros are dropped.

#include <cstdint>
#include <string>
#include <string_view>

namespace vormid::forms {

struct Number
{
    bool negative = false;
    std::string whole;    // decimal digits without leading zeros, "0" for zero
    std::string fraction; // the digits after the decimal sign as typed, empty when none

    // True when the fraction holds a digit other than 0.
    bool hasFraction() const { return fraction.find_first_not_of('0') != std::string::npos; }
};

enum class NumberProblem {
    None,
    NotNumber,
    MultiLine,       // a line break inside the value
    TooLarge,        // more than twelve digits in the whole part
    Negative,        // an amount below zero
    TooManyDecimals, // an amount with more than two digits after the decimal sign
    Fraction,        // a fraction where only whole numbers are written
};

struct NumberReading
{
    NumberProblem problem = NumberProblem::None;
    Number number;

    bool ok() const { return problem == NumberProblem::None; }
};

constexpr std::size_t kMaxWholeDigits = 12;

NumberReading readNumber(std::string_view text);
// A number read as an amount: as readNumber, and then neither negative nor with more than two
// decimals.
NumberReading readAmount(std::string_view text);
// A number read as a whole number: as readNumber, with no fraction other than zeros ("5,00").
NumberReading readWholeNumber(std::string_view text);

// "150000" -> "150 000", the groups of three apart by a no-break space (U+00A0).
std::string groupedDigits(std::string_view digits);
// "-1 234,5": the number with grouped digits and a decimal comma.
std::string numberText(const Number& number);
// "150 000,00": an amount (as readAmount takes it) with the kopecks in two digits.
std::string amountText(const Number& number);
// "одна тысяча двести": a whole number in words, from 0 to 999 999 999 999.
std::string wholeInWords(std::uint64_t value);
// "сто пятьдесят тысяч рублей 00 копеек".
std::string amountInWords(const Number& number);

// The noun that agrees with a count: one ("рубль"), a few ("рубля"), many ("рублей"); 11-14
// take many.
std::string_view agreeingNoun(std::uint64_t count, std::string_view one, std::string_view few, std::string_view many);

} // namespace vormid::forms

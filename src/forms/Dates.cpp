/*
 * Reads a typed date into day, month and year, and writes such a date as digits or with the month
 * in words. Reading trims the text, moves one position through three digit groups and two dots,
 * and checks the calendar last, so a wrong shape and an impossible day are reported as different
 * problems. The writing functions check nothing and rely on a valid date.
 */
#include "forms/Dates.h"

#include <array>

namespace vormid::forms {

namespace {

bool isEdgeSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    // The no-break space (C2 A0) too, as a table cell may carry it.
    for (;;) {
        // One blank goes per pass, so mixed runs of spaces, tabs and no-break spaces are peeled
        // off too.
        if (!text.empty() && isEdgeSpace(text.front()))
            text.remove_prefix(1);
        else if (text.size() >= 2 && text.substr(0, 2) == "\u00A0")
            text.remove_prefix(2);
        else if (!text.empty() && isEdgeSpace(text.back()))
            text.remove_suffix(1);
        else if (text.size() >= 2 && text.substr(text.size() - 2) == "\u00A0")
            text.remove_suffix(2);
        else
            return text;
    }
}

// Reads 1..maxDigits digits at text[pos], advancing pos; -1 when there are none or more.
int digitsAt(std::string_view text, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits)
{
    const std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    // The run is consumed whole before its length is judged, so "123" as a day is refused, not
    // split after "12".
    const std::size_t count = pos - start;
    return count >= minDigits && count <= maxDigits ? value : -1;
}

void appendTwoDigits(std::string& out, int value)
{
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

} // namespace

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int month, int year)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // With 0 days in a month outside 1..12, readDate refuses any day there: 5.13.2026 fails
    // because 5 > 0.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

DateReading readDate(std::string_view text)
{
    text = trimmed(text);
    DateReading reading;
    if (text.find_first_of("\n\r") != std::string_view::npos) {
        reading.problem = DateProblem::MultiLine;
        return reading;
    }
    // Stays the answer for each early return below, until the shape is proved.
    reading.problem = DateProblem::NotDate;
    std::size_t pos = 0;
    const int day = digitsAt(text, pos, 1, 2);
    if (day < 0 || pos >= text.size() || text[pos++] != '.')
        return reading;
    const int month = digitsAt(text, pos, 1, 2);
    if (month < 0 || pos >= text.size() || text[pos++] != '.')
        return reading;
    // The year must end the text: "5.3.2026 г." is no date.
    const int year = digitsAt(text, pos, 4, 4);
    if (year < 0 || pos != text.size())
        return reading;
    if (year < 1 || day < 1 || day > daysInMonth(month, year)) {
        reading.problem = DateProblem::NoSuchDay;
        return reading;
    }
    reading.problem = DateProblem::None;
    reading.date = {day, month, year};
    return reading;
}

std::string dateText(const Date& date)
{
    std::string text;
    appendTwoDigits(text, date.day);
    text.push_back('.');
    appendTwoDigits(text, date.month);
    text.push_back('.');
    // Two halves pad the year to four digits: 987 gives "09" and "87". This holds for years 0 to
    // 9999.
    appendTwoDigits(text, date.year / 100);
    appendTwoDigits(text, date.year % 100);
    return text;
}

std::string dateInFull(const Date& date)
{
    static constexpr std::array<std::string_view, 12> months{"января", "февраля", "марта",    "апреля",
                                                             "мая",    "июня",    "июля",     "августа",
                                                             "сентября", "октября", "ноября", "декабря"};
    std::string text = "«";
    appendTwoDigits(text, date.day);
    text += "» ";
    // Needs a month from 1 to 12, which a default Date, with month 0, does not have.
    text += months[static_cast<std::size_t>(date.month - 1)];
    text += ' ';
    appendTwoDigits(text, date.year / 100);
    appendTwoDigits(text, date.year % 100);
    text += " г.";
    return text;
}

} // namespace vormid::forms

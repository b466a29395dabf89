#pragma once

// Dates as a user types them, d.m.yyyy or dd.mm.yyyy ("5.3.2026", "05.03.2026"), blanks and
// line breaks at either end dropped; the day must exist in the Gregorian calendar.

#include <optional>
#include <string>
#include <string_view>

namespace vormid::forms {

struct Date
{
    int day = 0;
    int month = 0;
    int year = 0;
};

enum class DateProblem { None, NotDate, MultiLine, NoSuchDay };

struct DateReading
{
    DateProblem problem = DateProblem::None;
    Date date;

    bool ok() const { return problem == DateProblem::None; }
};

DateReading readDate(std::string_view text);

bool isLeapYear(int year);
int daysInMonth(int month, int year);

// "05.03.2026".
std::string dateText(const Date& date);
// "«05» марта 2026 г.", the month in the genitive.
std::string dateInFull(const Date& date);

} // namespace vormid::forms

#pragma once

// How a spreadsheet shows a number cell, as a person reads it here: integers without a
// trailing ",0" and without thousands separators (150000), fractions with a decimal comma
// (0,5), dates as "дд.мм.гггг" and times as "чч:мм".

#include <QString>

namespace vormid::tables {

// What a cell's number format makes of its number.
struct CellFormat
{
    enum class Kind {
        General, // up to 15 significant digits, as Excel's General
        Fixed,   // decimals digits after the comma ("0.00", "#,##0")
        Percent, // times 100, decimals digits, "%"
        Date,    // "дд.мм.гггг", with " чч:мм" when withTime
        Time,    // "чч:мм", with ":сс" when withSeconds; hours past 24 when elapsed ("[h]")
    };
    Kind kind = Kind::General;
    int decimals = 0;
    bool withTime = false;
    bool withSeconds = false;
    bool elapsed = false;

    bool operator==(const CellFormat&) const = default;
};

// The format of one of Excel's built-in number formats (numFmtId 0-163 without a code in the
// workbook): 14-17 and 22 are dates, 18-21 and 45-47 times, the East Asian 27-36 and 50-58
// dates; an unknown id is General.
CellFormat builtInFormat(int id);
// The format a format code stands for, by its first section ("dd/mm/yyyy", "0.00%",
// "[$-419]d mmmm yyyy;@", "#,##0\ \"₽\""): quoted text, escapes and bracketed colours and
// locales aside, a code with d or y, or with m and no h or s, is a date; one with h or s a time.
CellFormat formatOfCode(const QString& code);

// The number as the format shows it. A date or time out of the spreadsheet's range (before
// its first day, after 9999) is shown as a General number.
QString cellText(double value, const CellFormat& format, bool date1904 = false);

// The date or date and time of an ISO 8601 text ("2024-03-05", "2024-03-05T14:30:00"), as
// the format shows it; the text itself when it is no such date.
QString isoDateText(const QString& iso, const CellFormat& format);

} // namespace vormid::tables

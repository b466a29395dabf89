#pragma once

// Forms of a value: how an anchor "<qN:форма>" writes its field's value.
//
//   число                      150000 -> "150 000", 1234,5 -> "1 234,5" (groups apart by U+00A0)
//   прописью                   21 -> "двадцать один", 1000 -> "одна тысяча" (whole numbers)
//   сумма                      150000,5 -> "150 000,50"
//   сумма прописью             21,01 -> "двадцать один рубль 01 копейка"
//   дата                       5.3.2026 -> "05.03.2026"
//   дата полностью             05.03.2026 -> "«05» марта 2026 г."
//   номер/год                  15 -> "15/2026": a document's number and the year it is made in
//   родительный, дательный, винительный, творительный, предложный
//                              a name or a phrase in that case (Declension.h)
//   инициалы                   "Иванов Иван Иванович" -> "Иванов И. И."
//   инициалы спереди           -> "И. И. Иванов"
//   a case, then "инициалы" or "инициалы спереди"
//                              "дательный инициалы" -> "Петровой М. С."
//
// Forms of a table's column (a repeating category's field, Totals.h):
//   №                          in the template row: the row's number, 1, 2, 3...
//   итого                      the column's sum, "1750,00"; then a form of numbers:
//                              "итого сумма" -> "1 750,00", "итого сумма прописью"
//   НДС 20%                    the VAT included in the sum at that rate, to the kopeck;
//                              "НДС 20% сумма прописью"
//   без НДС 20%                the sum less that VAT
//   строк, строк прописью      the number of rows: "3", "три"
//
// A form's name is matched whatever its letter case and its blanks; when its first letter is
// a capital, so is the result's first letter ("Сумма прописью" -> "Сто пятьдесят тысяч..."),
// when the result starts with a letter. Numbers and amounts are read as Numbers.h says,
// dates as Dates.h says. A value that is empty or blank stays as it is under every form.
// The forms of text (cases, initials) work line by line and keep the line breaks; the forms of
// numbers and dates refuse a value of several lines.
//
// Parse a form once (parseForm) and apply it to many values (Form::apply): the engine does
// so for each anchor.

#include "forms/Declension.h"

#include <optional>
#include <string>
#include <string_view>

namespace vormid::forms {

// What a form makes of a value: the text to write, or why the form cannot take the value
// ("не сумма"), in words that follow the value in a message (problemMessage).
struct FormResult
{
    std::string text;
    std::string reason;

    bool ok() const { return reason.empty(); }
};

class Form
{
public:
    enum class Kind { Number, NumberInWords, Amount, AmountInWords, Date, DateInFull, Declined, NumberAndYear };
    // What a form of a table's column writes; None for a form of one value.
    enum class Column { None, RowNumber, Total, Vat, WithoutVat, RowCount };

    Kind kind() const { return m_kind; }
    // For Kind::Declined: the case (Nominative for initials alone) and where the initials go.
    GrammaticalCase grammaticalCase() const { return m_case; }
    Initials initials() const { return m_initials; }
    // The form was written with a capital first letter.
    bool capital() const { return m_capital; }
    // The form as written, with its blanks collapsed ("Сумма прописью").
    const std::string& text() const { return m_text; }

    bool isNumeric() const
    {
        return m_kind == Kind::Number || m_kind == Kind::NumberInWords || m_kind == Kind::Amount
            || m_kind == Kind::AmountInWords;
    }
    bool isDate() const { return m_kind == Kind::Date || m_kind == Kind::DateInFull; }

    Column column() const { return m_column; }
    // A form of the column's sum, the VAT, the rest or the count: written outside the template row.
    bool isColumnTotal() const { return m_column != Column::None && m_column != Column::RowNumber; }
    // For Column::Vat and Column::WithoutVat: the rate in percent.
    unsigned vatRate() const { return m_rate; }
    // A column form without a form of numbers after it ("итого", "строк"): the result is
    // written as numbers are typed, "1750,00"; kind() is then Number.
    bool bare() const { return m_bare; }

    // A form with the year (номер/год) takes the current year, as the local clock has it; the
    // second overload gives the year (the one the document's number was taken in).
    FormResult apply(std::string_view value) const;
    FormResult apply(std::string_view value, int year) const;
    // A column's form writing what it counted (a number as typed, "1750,00"): its form of
    // numbers, or the number as it is when bare(). apply() refuses one value for a column's form.
    FormResult applyToValue(std::string_view value, int year = 0) const;

private:
    friend std::optional<Form> parseForm(std::string_view text);

    Kind m_kind = Kind::Number;
    Column m_column = Column::None;
    unsigned m_rate = 0;
    bool m_bare = false;
    GrammaticalCase m_case = GrammaticalCase::Nominative;
    Initials m_initials = Initials::None;
    bool m_capital = false;
    std::string m_text;
};

// The form a text names, or nothing when it names none ("прописю").
std::optional<Form> parseForm(std::string_view text);

// The reason for a form that does not exist, as the anchor check reports it.
inline constexpr std::string_view kUnknownForm = "неизвестная форма";

// parseForm and Form::apply in one step; an unknown form gives kUnknownForm as the reason.
FormResult applyForm(std::string_view form, std::string_view value);

// "Поле 3 «Сумма договора»: «12,3,4» — не сумма (форма «сумма прописью»)". Without a field
// name, "Поле 3: ...". The value's line breaks show as blanks; a long value is cut short.
std::string problemMessage(unsigned field, std::string_view fieldName, std::string_view value,
                           std::string_view reason, std::string_view formText);

} // namespace vormid::forms

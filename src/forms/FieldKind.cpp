/*
 * Checks typed text against the kind of value a field holds, and decides which forms may write out
 * a value of that kind. A stored name becomes a kind through storedKind, which rests on kindNamed
 * and so on the names kindName gives. valueProblem then hands the text to the reader or checker
 * for the kind and returns a Russian message when it is refused. formSuits answers separately
 * whether a form goes with a kind. Nothing is kept between calls, so they need no set order.
 */
#include "forms/FieldKind.h"

#include "forms/AnchorForm.h"
#include "forms/Dates.h"
#include "forms/Declension.h"
#include "forms/Letters.h"
#include "forms/Numbers.h"
#include "forms/Requisites.h"

namespace vormid::forms {

namespace {

// Only these four ASCII characters count as blank here, the same set documentNumber trims. A value
// made of no-break spaces is therefore not empty and goes on to the check of its kind.
bool isEmpty(std::string_view value)
{
    return value.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Both kinds share one reading result; amount picks the stricter reader and the wording. Negative
// and TooManyDecimals are set by readAmount alone, so their messages speak of a sum without
// testing amount.
std::optional<std::string> numberProblem(std::string_view value, bool amount)
{
    const NumberReading reading = amount ? readAmount(value) : readNumber(value);
    switch (reading.problem) {
    case NumberProblem::None:
        return std::nullopt;
    case NumberProblem::NotNumber:
        return amount ? "Не сумма: нужны рубли и копейки цифрами, например 150 000,00"
                      : "Не число: нужны цифры, например 1 234,5";
    case NumberProblem::MultiLine:
        return amount ? "Сумма пишется в одну строку" : "Число пишется в одну строку";
    case NumberProblem::TooLarge:
        return amount ? "Слишком большая сумма: не больше 999 999 999 999,99"
                      : "Слишком большое число: не больше 999 999 999 999";
    case NumberProblem::Negative:
        return "Сумма не может быть отрицательной";
    case NumberProblem::TooManyDecimals:
        return "В сумме не больше двух знаков после запятой";
    // Only readWholeNumber sets this problem, and neither reader used above calls it. The case
    // keeps the switch complete and falls to the general message.
    case NumberProblem::Fraction:
        break;
    }
    return "Не число";
}

std::optional<std::string> dateProblem(std::string_view value)
{
    switch (readDate(value).problem) {
    case DateProblem::None:
        return std::nullopt;
    case DateProblem::NotDate:
        return "Не дата: нужны день, месяц и год, например 05.03.2026";
    case DateProblem::MultiLine:
        return "Дата пишется в одну строку";
    case DateProblem::NoSuchDay:
        return "Такой даты нет в календаре";
    }
    return "Не дата";
}

} // namespace

const std::array<FieldKind, 13>& fieldKinds()
{
    // kindNamed searches this array, so a kind missing from it could not be found by name. The
    // static storage keeps the returned reference valid after the call.
    static constexpr std::array<FieldKind, 13> kinds{
        FieldKind::Text,           FieldKind::MultilineText, FieldKind::Number, FieldKind::Amount,
        FieldKind::Date,           FieldKind::DocumentNumber, FieldKind::PersonName, FieldKind::Inn,
        FieldKind::Kpp,            FieldKind::Ogrn,          FieldKind::Bik,    FieldKind::Account,
        FieldKind::CorrespondentAccount};
    return kinds;
}

// These names are also what kindNamed compares stored text with. After a change to one of them, a
// field stored under the old name would read as Text through storedKind.
std::string_view kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return "Текст";
    case FieldKind::MultilineText:
        return "Многострочный текст";
    case FieldKind::Number:
        return "Число";
    case FieldKind::Amount:
        return "Сумма";
    case FieldKind::Date:
        return "Дата";
    case FieldKind::DocumentNumber:
        return "Номер";
    case FieldKind::PersonName:
        return "ФИО";
    case FieldKind::Inn:
        return "ИНН";
    case FieldKind::Kpp:
        return "КПП";
    case FieldKind::Ogrn:
        return "ОГРН";
    case FieldKind::Bik:
        return "БИК";
    case FieldKind::Account:
        return "Расчётный счёт";
    case FieldKind::CorrespondentAccount:
        return "Корр. счёт";
    }
    return "Текст";
}

std::optional<FieldKind> kindNamed(std::string_view name)
{
    // Both sides are folded, so "расчетный  СЧЕТ" finds "Расчётный счёт": the case, the doubled
    // blank and "ё" no longer differ.
    const std::u32string folded = letters::folded(letters::decode(name));
    for (const FieldKind kind : fieldKinds()) {
        if (letters::folded(letters::decode(kindName(kind))) == folded)
            return kind;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> documentNumber(std::string_view value)
{
    const std::size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    // The search above found a character that is not blank, so find_last_not_of succeeds too and
    // the length is at least 1. Blanks left inside, as in "1 5", are refused by the digit test.
    value = value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
    std::uint64_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<unsigned>(c - '0');
        // Testing after each digit keeps number at or below kMaxDocumentNumber before the next
        // multiplication, so a long run of digits cannot overflow 64 bits. Leading zeros are
        // accepted: "0015" gives 15.
        if (number > kMaxDocumentNumber)
            return std::nullopt;
    }
    if (number == 0)
        return std::nullopt;
    return number;
}

FieldKind storedKind(std::string_view stored)
{
    return kindNamed(stored).value_or(FieldKind::Text);
}

std::optional<std::string> valueProblem(FieldKind kind, std::string_view value, std::string_view bik)
{
    // Emptiness is settled before the kind is looked at, because the readers below would refuse an
    // empty text as not being a number or a date.
    if (isEmpty(value))
        return std::nullopt;
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::MultilineText:
        return std::nullopt;
    case FieldKind::Number:
        return numberProblem(value, false);
    case FieldKind::Amount:
        return numberProblem(value, true);
    case FieldKind::Date:
        return dateProblem(value);
    case FieldKind::DocumentNumber:
        if (!documentNumber(value))
            return "Номер — целое число от 1, например 15";
        return std::nullopt;
    case FieldKind::PersonName:
        if (!isPersonName(value))
            return "ФИО — два или три слова из букв и дефисов, например Иванов Иван Иванович";
        return std::nullopt;
    case FieldKind::Inn:
        return innProblem(value);
    case FieldKind::Kpp:
        return kppProblem(value);
    case FieldKind::Ogrn:
        return ogrnProblem(value);
    case FieldKind::Bik:
        return bikProblem(value);
    case FieldKind::Account:
        // Only the two account kinds pass bik on; for the other kinds it has no effect.
        return accountProblem(value, bik);
    case FieldKind::CorrespondentAccount:
        return correspondentAccountProblem(value, bik);
    }
    return std::nullopt;
}

// The form's column decides first, and the kind is consulted only for a form without one. A row
// count thus suits even a PersonName field, while a column total suits Number and Amount alone.
bool formSuits(const Form& form, FieldKind kind)
{
    // A row's number and the count of rows are a table's, whatever its columns hold; sums are
    // of numbers only.
    switch (form.column()) {
    case Form::Column::None:
        break;
    case Form::Column::RowNumber:
    case Form::Column::RowCount:
        return true;
    case Form::Column::Total:
    case Form::Column::Vat:
    case Form::Column::WithoutVat:
        return kind == FieldKind::Number || kind == FieldKind::Amount;
    }
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::MultilineText:
        return true;
    case FieldKind::Number:
    case FieldKind::Amount:
        return form.isNumeric();
    case FieldKind::Date:
        return form.isDate();
    case FieldKind::DocumentNumber:
        // A document number is a whole number without kopecks, so the forms are listed one by one
        // instead of asking isNumeric as for Number and Amount.
        return form.kind() == Form::Kind::Number || form.kind() == Form::Kind::NumberInWords
            || form.kind() == Form::Kind::NumberAndYear;
    case FieldKind::PersonName:
        return form.kind() == Form::Kind::Declined;
    case FieldKind::Inn:
    case FieldKind::Kpp:
    case FieldKind::Ogrn:
    case FieldKind::Bik:
    case FieldKind::Account:
    case FieldKind::CorrespondentAccount:
        return false;
    }
    return false;
}

std::string unsuitedFormMessage(unsigned field, std::string_view formText, FieldKind kind)
{
    // kindName returns a view, which is copied into a string so that it can be joined with +.
    return anchorText(field, formText) + " у поля вида «" + std::string(kindName(kind)) + "»";
}

} // namespace vormid::forms

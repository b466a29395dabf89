/*
 * Turns the written name of a form into a Form and writes values by it. parseForm folds the name,
 * takes any column words off the front, matches the rest to a kind and notes whether a capital was
 * asked for. Form::apply turns away column forms, which need a whole column, and passes other
 * values to applyToValue; column totals enter at applyToValue directly. There the kind picks a
 * reader and a writer, and a refusal comes back as a reason that problemMessage can put into a
 * sentence for the user.
 */
#include "forms/ValueForm.h"

#include "forms/Dates.h"
#include "forms/FieldKind.h"
#include "forms/Letters.h"
#include "forms/Numbers.h"

#include <array>
#include <ctime>

namespace vormid::forms {

namespace {

using namespace std::literals;

struct CaseName
{
    std::u32string_view name;
    GrammaticalCase grammaticalCase;
};

// The names are in small letters because they are compared with folded text. The nominative has no
// entry: parseForm uses it to mean that no case was named.
constexpr std::array<CaseName, 5> kCases{{{U"родительный", GrammaticalCase::Genitive},
                                          {U"дательный", GrammaticalCase::Dative},
                                          {U"винительный", GrammaticalCase::Accusative},
                                          {U"творительный", GrammaticalCase::Instrumental},
                                          {U"предложный", GrammaticalCase::Prepositional}}};

bool isBlankValue(std::string_view value)
{
    // ASCII blanks and empty text are settled without decoding; only a value with other bytes goes
    // on to the loop, which knows the wider set of blanks.
    if (value.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return true;
    for (const char32_t c : letters::decode(value)) {
        if (!letters::isBlank(c) && c != U'\n' && c != U'\r')
            return false;
    }
    return true;
}

// amount only picks the wording. An empty reason would make FormResult::ok() true, so callers come
// here only with a reading that failed.
std::string numberReason(NumberProblem problem, bool amount)
{
    switch (problem) {
    case NumberProblem::None:
        return {};
    case NumberProblem::NotNumber:
        return amount ? "не сумма" : "не число";
    case NumberProblem::MultiLine:
        return amount ? "не сумма: значение в несколько строк" : "не число: значение в несколько строк";
    case NumberProblem::TooLarge:
        return amount ? "слишком большая сумма" : "слишком большое число";
    case NumberProblem::Negative:
        return "отрицательная сумма";
    case NumberProblem::TooManyDecimals:
        return "больше двух знаков после запятой";
    case NumberProblem::Fraction:
        return "не целое число";
    }
    return {};
}

std::string dateReason(DateProblem problem)
{
    switch (problem) {
    case DateProblem::None:
        return {};
    case DateProblem::NotDate:
        return "не дата";
    case DateProblem::MultiLine:
        return "не дата: значение в несколько строк";
    case DateProblem::NoSuchDay:
        return "такой даты нет";
    }
    return {};
}

int currentYear()
{
    // Local time, so the year changes at local midnight. tm_year counts from 1900.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// The reason must not be empty, or the result would pass as a success with empty text.
FormResult failed(std::string reason)
{
    return {{}, std::move(reason)};
}

// Declines each line by itself and puts the line breaks back as they were. One line that cannot be
// declined fails the whole value, and the text built so far is dropped.
FormResult declined(std::string_view value, GrammaticalCase grammaticalCase, Initials initials)
{
    FormResult result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = value.find('\n', start);
        std::string_view line = value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // In a value with "\r\n" breaks the split leaves "\r" at the line's end. It is taken off
        // so that declineLine does not see it, and added back below.
        const bool carriageReturn = !line.empty() && line.back() == '\r';
        if (carriageReturn)
            line.remove_suffix(1);
        // Blank lines are copied, not declined: an empty line between two names, or after a final
        // line break, must not fail the value.
        if (isBlankValue(line)) {
            result.text += line;
        } else {
            const std::optional<std::string> text = declineLine(line, grammaticalCase, initials);
            if (!text)
                return failed("не ФИО");
            result.text += *text;
        }
        if (carriageReturn)
            result.text += '\r';
        if (end == std::string_view::npos)
            return result;
        // When the value ends in "\n", start now equals its size; the next pass sees an empty line
        // and returns.
        result.text += '\n';
        start = end + 1;
    }
}

// Takes word from the front of text when it stands there as a word of its own.
bool takeWord(std::u32string_view& text, std::u32string_view word)
{
    // The word must be followed by a blank or the end, so "строк" does not match the start of
    // "строка". On a mismatch text stays untouched.
    if (text.substr(0, word.size()) != word || (text.size() > word.size() && text[word.size()] != U' '))
        return false;
    // Takes the blank after the word too, if there is one: "итого сумма" leaves "сумма". This
    // counts on words being one blank apart.
    text.remove_prefix(std::min(text.size(), word.size() + 1));
    return true;
}

// "20%" or "20 %", 0 to 100, from the front of text.
std::optional<unsigned> takeRate(std::u32string_view& text)
{
    // Reads at most three digits, so rate cannot overflow. "1000%" stops after 100, finds another
    // 0 where the percent sign should be and is refused.
    std::size_t i = 0;
    unsigned rate = 0;
    while (i < text.size() && i < 3 && text[i] >= U'0' && text[i] <= U'9')
        rate = rate * 10 + unsigned(text[i++] - U'0');
    if (i == 0 || rate > 100)
        return std::nullopt;
    if (i < text.size() && text[i] == U' ')
        ++i;
    if (i >= text.size() || text[i] != U'%')
        return std::nullopt;
    text.remove_prefix(i + 1);
    // By now the rate is already cut from text, even if this test refuses "20%сумма". takeColumn
    // can live with that because it passes a copy and drops it on failure.
    if (!text.empty() && text.front() != U' ')
        return std::nullopt;
    if (!text.empty())
        text.remove_prefix(1);
    return rate;
}

// The column a form's name begins with (its words taken from name), and its rate.
Form::Column takeColumn(std::u32string_view& name, unsigned& rate)
{
    if (takeWord(name, U"№"))
        return Form::Column::RowNumber;
    if (takeWord(name, U"итого"))
        return Form::Column::Total;
    if (takeWord(name, U"строк"))
        return Form::Column::RowCount;
    // Works on a copy, so that a name that fails halfway, such as "без ндс" with no rate, leaves
    // name whole. "без ндс 20% сумма" goes to "ндс 20% сумма", then "20% сумма", and ends with
    // name as "сумма" and rate 20.
    std::u32string_view rest = name;
    const bool without = takeWord(rest, U"без");
    if (!takeWord(rest, U"ндс"))
        return Form::Column::None;
    const std::optional<unsigned> given = takeRate(rest);
    if (!given)
        return Form::Column::None;
    rate = *given;
    name = rest;
    return without ? Form::Column::WithoutVat : Form::Column::Vat;
}

} // namespace

std::optional<Form> parseForm(std::string_view text)
{
    // Two versions are kept: folded is for matching, written still has the capitals needed for
    // m_capital and m_text. name is a view into folded, which must therefore outlive it.
    const std::u32string written = letters::decode(text);
    const std::u32string folded = letters::folded(written);
    std::u32string_view name = folded;
    Form form;
    form.m_column = takeColumn(name, form.m_rate);
    if (form.m_column != Form::Column::None) {
        // A row's number stands alone; a count is written as a number, in figures or words; the
        // others in any form of numbers.
        const bool numbers = name.empty() || name == U"число" || name == U"прописью";
        if (form.m_column == Form::Column::RowNumber ? !name.empty()
                                                     : form.m_column == Form::Column::RowCount
                                                           ? !numbers
                                                           : !numbers && name != U"сумма" && name != U"сумма прописью")
            return std::nullopt;
        // "итого" alone is bare, "итого число" is not, although both get Kind::Number: the bare
        // one is written without grouped digits.
        form.m_bare = name.empty();
    }
    if (form.m_bare)
        form.m_kind = Form::Kind::Number;
    else if (name == U"число")
        form.m_kind = Form::Kind::Number;
    else if (name == U"прописью")
        form.m_kind = Form::Kind::NumberInWords;
    else if (name == U"сумма")
        form.m_kind = Form::Kind::Amount;
    else if (name == U"сумма прописью")
        form.m_kind = Form::Kind::AmountInWords;
    else if (name == U"дата")
        form.m_kind = Form::Kind::Date;
    else if (name == U"дата полностью")
        form.m_kind = Form::Kind::DateInFull;
    else if (name == U"номер/год" || name == U"номер / год")
        form.m_kind = Form::Kind::NumberAndYear;
    else {
        // [case] [инициалы [спереди]], at least one of the two.
        std::u32string_view rest = name;
        form.m_kind = Form::Kind::Declined;
        // "дательный инициалы" sets the dative and leaves "инициалы" for the test below. The case
        // must end at a blank or at the end of the text, and may be missing.
        for (const CaseName& c : kCases) {
            if (rest.substr(0, c.name.size()) == c.name && (rest.size() == c.name.size() || rest[c.name.size()] == U' ')) {
                form.m_case = c.grammaticalCase;
                rest.remove_prefix(std::min(rest.size(), c.name.size() + 1));
                break;
            }
        }
        // Anything left over other than the two initials forms is refused. So is an empty rest
        // without a case, which is how an empty form name ends up unknown.
        if (rest == U"инициалы")
            form.m_initials = Initials::AfterSurname;
        else if (rest == U"инициалы спереди")
            form.m_initials = Initials::BeforeSurname;
        else if (!rest.empty() || form.m_case == GrammaticalCase::Nominative)
            return std::nullopt;
    }
    // The written text, its blanks collapsed as folding collapses them.
    std::u32string collapsed;
    for (const char32_t c : written) {
        if (letters::isBlank(c)) {
            // Blanks at the front are skipped and a run of them adds one space, so at most one is
            // left at the end to pop.
            if (!collapsed.empty() && collapsed.back() != U' ')
                collapsed.push_back(U' ');
        } else {
            collapsed.push_back(c);
        }
    }
    if (!collapsed.empty() && collapsed.back() == U' ')
        collapsed.pop_back();
    // The capital is asked for by the form's first letter; "НДС", always in capitals, leaves
    // it to the form of numbers after its rate ("НДС 20% Сумма прописью").
    std::u32string_view asking = collapsed;
    // "НДС 20% Сумма прописью" leaves " Сумма прописью" and asks for a capital; "НДС 20%" leaves
    // nothing and does not. Other column forms are judged by their own first letter, so "итого
    // Сумма" asks for none.
    if (form.m_column == Form::Column::Vat)
        asking.remove_prefix(std::min(asking.size(), asking.find(U'%') + 1));
    while (!asking.empty() && asking.front() == U' ')
        asking.remove_prefix(1);
    form.m_capital = !asking.empty() && letters::isUpper(asking.front());
    form.m_text = letters::encode(collapsed);
    return form;
}

FormResult Form::apply(std::string_view value) const
{
    // The clock is read only for the kind that writes the year; the other kinds ignore the
    // argument, so 0 will do.
    return apply(value, m_kind == Kind::NumberAndYear ? currentYear() : 0);
}

FormResult Form::apply(std::string_view value, int year) const
{
    // Of one value, a column's form has nothing to count: it is written from the column
    // (applyToColumn) or, for the row's number, by the row. A blank value stays, as under
    // every form.
    if (m_column != Column::None && isBlankValue(value))
        return {std::string(value), {}};
    if (m_column == Column::RowNumber)
        return failed("номер строки пишется только в строке таблицы");
    if (m_column != Column::None)
        return failed("итоги считаются только по полю категории «Таблица»");
    return applyToValue(value, year);
}

FormResult Form::applyToValue(std::string_view value, int year) const
{
    // Tested here as well as in apply, because applyToColumn calls this method directly.
    if (isBlankValue(value))
        return {std::string(value), {}};
    // A bare column form gives back the counted text as typed, "1750,00", before any reading or
    // capital.
    if (m_bare)
        return {std::string(value), {}};
    FormResult result;
    switch (m_kind) {
    case Kind::Number:
    case Kind::NumberInWords: {
        // Words exist only for whole numbers, so "5,00" is taken and "5,50" is refused with "не
        // целое число".
        const NumberReading reading = m_kind == Kind::Number ? readNumber(value) : readWholeNumber(value);
        if (!reading.ok())
            return failed(numberReason(reading.problem, false));
        if (m_kind == Kind::Number) {
            result.text = numberText(reading.number);
        } else {
            // A successful reading has at most twelve whole digits, so this cannot overflow. The
            // sign is kept apart and written as a word: -21 gives "минус двадцать один".
            std::uint64_t whole = 0;
            for (const char d : reading.number.whole)
                whole = whole * 10 + static_cast<unsigned>(d - '0');
            result.text = (reading.number.negative ? "минус " : "") + wholeInWords(whole);
        }
        break;
    }
    case Kind::Amount:
    case Kind::AmountInWords: {
        // readAmount has already refused negatives and more than two decimals, which amountText
        // and amountInWords expect of their input.
        const NumberReading reading = readAmount(value);
        if (!reading.ok())
            return failed(numberReason(reading.problem, true));
        result.text = m_kind == Kind::Amount ? amountText(reading.number) : amountInWords(reading.number);
        break;
    }
    case Kind::Date:
    case Kind::DateInFull: {
        const DateReading reading = readDate(value);
        if (!reading.ok())
            return failed(dateReason(reading.problem));
        result.text = m_kind == Kind::Date ? dateText(reading.date) : dateInFull(reading.date);
        break;
    }
    case Kind::NumberAndYear: {
        const std::optional<std::uint64_t> number = documentNumber(value);
        if (!number)
            return failed("не номер документа");
        // The one place where year is used. A caller relying on the default would get "15/0";
        // column totals can leave it out because their kinds are numeric.
        result.text = std::to_string(*number) + "/" + std::to_string(year);
        break;
    }
    case Kind::Declined:
        // The initials and the case go together, and a refused line ends here, before the capital
        // is applied.
        result = declined(value, m_case, m_initials);
        if (!result.ok())
            return result;
        break;
    }
    // Applied last, to the finished text, so it also covers a "минус" put in front of the number.
    if (m_capital)
        result.text = letters::capitalised(std::move(result.text));
    return result;
}

FormResult applyForm(std::string_view form, std::string_view value)
{
    // Parses the name on each call; a loop over many values should keep the parsed Form. A form
    // with a year takes the current one here.
    const std::optional<Form> parsed = parseForm(form);
    if (!parsed)
        return failed(std::string(kUnknownForm));
    return parsed->apply(value);
}

std::string problemMessage(unsigned field, std::string_view fieldName, std::string_view value,
                           std::string_view reason, std::string_view formText)
{
    constexpr std::size_t kShownLength = 60;
    std::u32string shown;
    // Dropping "\r" and turning "\n" into a blank makes a "\r\n" break show as one blank, not two.
    for (const char32_t c : letters::decode(value)) {
        if (c == U'\r')
            continue;
        shown.push_back(c == U'\n' || c == U'\t' ? U' ' : c);
    }
    // The length is counted in decoded characters, not bytes, so the cut cannot split a Cyrillic
    // letter. A value of 61 characters shows its first 60 and then the ellipsis.
    if (shown.size() > kShownLength) {
        shown.resize(kShownLength);
        shown += U"…";
    }
    std::string message = "Поле " + std::to_string(field);
    if (!fieldName.empty())
        message += " «" + std::string(fieldName) + "»";
    message += ": «" + letters::encode(shown) + "» — " + std::string(reason) + " (форма «" + std::string(formText) + "»)";
    return message;
}

} // namespace vormid::forms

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

constexpr std::array<CaseName, 5> kCases{{{U"родительный", GrammaticalCase::Genitive},
                                          {U"дательный", GrammaticalCase::Dative},
                                          {U"винительный", GrammaticalCase::Accusative},
                                          {U"творительный", GrammaticalCase::Instrumental},
                                          {U"предложный", GrammaticalCase::Prepositional}}};

bool isBlankValue(std::string_view value)
{
    if (value.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return true;
    for (const char32_t c : letters::decode(value)) {
        if (!letters::isBlank(c) && c != U'\n' && c != U'\r')
            return false;
    }
    return true;
}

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
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

FormResult failed(std::string reason)
{
    return {{}, std::move(reason)};
}

FormResult declined(std::string_view value, GrammaticalCase grammaticalCase, Initials initials)
{
    FormResult result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = value.find('\n', start);
        std::string_view line = value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const bool carriageReturn = !line.empty() && line.back() == '\r';
        if (carriageReturn)
            line.remove_suffix(1);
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
        result.text += '\n';
        start = end + 1;
    }
}

} // namespace

std::optional<Form> parseForm(std::string_view text)
{
    const std::u32string written = letters::decode(text);
    const std::u32string name = letters::folded(written);
    Form form;
    if (name == U"число")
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
        for (const CaseName& c : kCases) {
            if (rest.substr(0, c.name.size()) == c.name && (rest.size() == c.name.size() || rest[c.name.size()] == U' ')) {
                form.m_case = c.grammaticalCase;
                rest.remove_prefix(std::min(rest.size(), c.name.size() + 1));
                break;
            }
        }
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
            if (!collapsed.empty() && collapsed.back() != U' ')
                collapsed.push_back(U' ');
        } else {
            collapsed.push_back(c);
        }
    }
    if (!collapsed.empty() && collapsed.back() == U' ')
        collapsed.pop_back();
    form.m_capital = !collapsed.empty() && letters::isUpper(collapsed.front());
    form.m_text = letters::encode(collapsed);
    return form;
}

FormResult Form::apply(std::string_view value) const
{
    return apply(value, m_kind == Kind::NumberAndYear ? currentYear() : 0);
}

FormResult Form::apply(std::string_view value, int year) const
{
    if (isBlankValue(value))
        return {std::string(value), {}};
    FormResult result;
    switch (m_kind) {
    case Kind::Number:
    case Kind::NumberInWords: {
        const NumberReading reading = m_kind == Kind::Number ? readNumber(value) : readWholeNumber(value);
        if (!reading.ok())
            return failed(numberReason(reading.problem, false));
        if (m_kind == Kind::Number) {
            result.text = numberText(reading.number);
        } else {
            std::uint64_t whole = 0;
            for (const char d : reading.number.whole)
                whole = whole * 10 + static_cast<unsigned>(d - '0');
            result.text = (reading.number.negative ? "минус " : "") + wholeInWords(whole);
        }
        break;
    }
    case Kind::Amount:
    case Kind::AmountInWords: {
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
        result.text = std::to_string(*number) + "/" + std::to_string(year);
        break;
    }
    case Kind::Declined:
        result = declined(value, m_case, m_initials);
        if (!result.ok())
            return result;
        break;
    }
    if (m_capital)
        result.text = letters::capitalised(std::move(result.text));
    return result;
}

FormResult applyForm(std::string_view form, std::string_view value)
{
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
    for (const char32_t c : letters::decode(value)) {
        if (c == U'\r')
            continue;
        shown.push_back(c == U'\n' || c == U'\t' ? U' ' : c);
    }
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

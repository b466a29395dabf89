/*
 * Checks typed Russian requisites for length, allowed characters and check digits, and answers
 * with a message in Russian or with nothing. Each public check trims its value and tests the
 * format first; arithmetic on the digits comes after that, because the helpers index and subtract
 * without looking. The two account checks also lean on bikProblem: they weigh the control key only
 * when the БИК itself passes. No state is kept between calls.
 */
#include "forms/Requisites.h"

#include <array>
#include <cstdint>

namespace vormid::forms {

namespace {

// Drops spaces and tabs only, so a line break at either end stays and fails the digit test. The
// result is a view into the caller's text.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Empty text does not count as digits, and only ASCII 0-9 pass, which is what digit() relies on.
bool isDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int digit(std::string_view text, std::size_t i)
{
    return text[i] - '0';
}

// Σ digit·weight mod 11 mod 10 over the first weights.size() digits.
template <std::size_t N>
int weightedCheck(std::string_view digits, const std::array<int, N>& weights)
{
    // For the 10-digit ИНН 1234567894: 1·2 + 2·4 + 3·10 + 4·3 + 5·5 + 6·9 + 7·4 + 8·6 + 9·8 = 279,
    // and 279 mod 11 is 4, the tenth digit. The final mod 10 turns a remainder of 10 into 0.
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i)
        sum += digit(digits, i) * weights[i];
    return sum % 11 % 10;
}

// The first n digits as a number, mod m.
int remainder(std::string_view digits, std::size_t n, int m)
{
    // The callers pass at most 14 digits, which fit in 64 bits.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i)
        value = value * 10 + static_cast<unsigned>(digit(digits, i));
    return static_cast<int>(value % static_cast<unsigned>(m));
}

// The Bank of Russia's control key: the 3 digits before the account and its 20 digits,
// weighed 7, 1, 3 in turn, sum to a multiple of 10.
bool keyAgrees(std::string_view prefix, std::string_view account)
{
    static constexpr std::array<int, 3> weights{7, 1, 3};
    // The weights run on across the join: three prefix digits use up 7, 1, 3 once, so the account
    // starts at 7 again. A prefix of two digits would shift the account's weights.
    const std::string digits = std::string(prefix) + std::string(account);
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += digit(digits, i) * weights[i % 3];
    return sum % 10 == 0;
}

bool isBik(std::string_view bik)
{
    return !bikProblem(bik);
}

} // namespace

std::optional<std::string> innProblem(std::string_view value)
{
    value = trimmed(value);
    if (!isDigits(value) || (value.size() != 10 && value.size() != 12))
        return "ИНН — 10 цифр у организации или 12 у физического лица";
    bool agrees = false;
    if (value.size() == 10) {
        agrees = weightedCheck(value, std::array{2, 4, 10, 3, 5, 9, 4, 6, 8}) == digit(value, 9);
    } else {
        // The twelfth digit is computed over the first eleven, the eleventh check digit included.
        agrees = weightedCheck(value, std::array{7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == digit(value, 10)
            && weightedCheck(value, std::array{3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == digit(value, 11);
    }
    if (!agrees)
        return "Контрольные цифры ИНН не сходятся: проверьте номер";
    return std::nullopt;
}

std::optional<std::string> kppProblem(std::string_view value)
{
    value = trimmed(value);
    const auto isCode = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); };
    // The length is tested first because the indexing and the substr calls after it need all nine
    // characters.
    if (value.size() != 9 || !isDigits(value.substr(0, 4)) || !isCode(value[4]) || !isCode(value[5])
        || !isDigits(value.substr(6)))
        return "КПП — 9 знаков: 4 цифры, 2 цифры или заглавные латинские буквы, 3 цифры";
    return std::nullopt;
}

std::optional<std::string> ogrnProblem(std::string_view value)
{
    value = trimmed(value);
    if (!isDigits(value) || (value.size() != 13 && value.size() != 15))
        return "ОГРН — 13 цифр, ОГРНИП — 15 цифр";
    if (value.size() == 13 && remainder(value, 12, 11) % 10 != digit(value, 12))
        return "Контрольная цифра ОГРН не сходится: проверьте номер";
    if (value.size() == 15 && remainder(value, 14, 13) % 10 != digit(value, 14))
        return "Контрольная цифра ОГРНИП не сходится: проверьте номер";
    return std::nullopt;
}

std::optional<std::string> bikProblem(std::string_view value)
{
    value = trimmed(value);
    if (value.size() != 9 || !isDigits(value) || value.substr(0, 2) != "04")
        return "БИК — 9 цифр, начинается с 04";
    return std::nullopt;
}

std::optional<std::string> accountProblem(std::string_view value, std::string_view bik)
{
    value = trimmed(value);
    // bikProblem trims only its own copy, so bik is trimmed here as well; otherwise a leading
    // blank would shift the digits cut out below.
    bik = trimmed(bik);
    if (value.size() != 20 || !isDigits(value))
        return "Расчётный счёт — 20 цифр";
    // Without a valid БИК (the default is empty) the account passes on its format alone. БИК
    // 041234567 gives the prefix 567.
    if (isBik(bik) && !keyAgrees(bik.substr(6, 3), value))
        return "Контрольный ключ счёта не сходится с БИК " + std::string(bik) + ": проверьте счёт и БИК";
    return std::nullopt;
}

std::optional<std::string> correspondentAccountProblem(std::string_view value, std::string_view bik)
{
    value = trimmed(value);
    bik = trimmed(bik);
    if (value.size() != 20 || !isDigits(value) || value.substr(0, 3) != "301")
        return "Корр. счёт — 20 цифр, начинается с 301";
    // БИК 041234567 makes this 034. Without a valid БИК it stays one digit long and is not
    // weighed.
    std::string prefix(1, '0');
    if (isBik(bik))
        prefix += bik.substr(4, 2);
    if (isBik(bik) && !keyAgrees(prefix, value))
        return "Контрольный ключ корр. счёта не сходится с БИК " + std::string(bik) + ": проверьте счёт и БИК";
    return std::nullopt;
}

} // namespace vormid::forms

#pragma once

// The requisites of Russian organisations and banks, checked by their published rules. Each
// function gives the reason a value is not the requisite (for a tooltip), or nothing when it
// is one. The value is taken as typed: digits only, no blanks inside (blanks at either end do
// not count), leading zeros kept.

#include <optional>
#include <string>
#include <string_view>

namespace vormid::forms {

// ИНН: 10 digits (an organisation) or 12 (a person), with their check digits.
std::optional<std::string> innProblem(std::string_view value);
// КПП: 4 digits, 2 digits or capital Latin letters, 3 digits.
std::optional<std::string> kppProblem(std::string_view value);
// ОГРН: 13 digits; ОГРНИП: 15 digits; the last is the check digit.
std::optional<std::string> ogrnProblem(std::string_view value);
// БИК: 9 digits starting with 04.
std::optional<std::string> bikProblem(std::string_view value);
// A settlement account: 20 digits; when bik is a БИК, its control key is checked against it
// (the БИК's last three digits).
std::optional<std::string> accountProblem(std::string_view value, std::string_view bik = {});
// A correspondent account: 20 digits starting with 301; when bik is a БИК, its control key is
// checked against it ("0" and the БИК's fifth and sixth digits).
std::optional<std::string> correspondentAccountProblem(std::string_view value, std::string_view bik = {});

} // namespace vormid::forms

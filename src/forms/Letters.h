#pragma once

// Letters as the forms read them: UTF-8 in and out, one code point per character inside, and
// the letter case of all of Unicode (Cyrillic above all), from ICU.

#include <string>
#include <string_view>

namespace vormid::forms::letters {

// Decodes UTF-8; a byte that starts no valid sequence becomes U+FFFD.
std::u32string decode(std::string_view utf8);
std::string encode(std::u32string_view text);

char32_t lower(char32_t c);
char32_t upper(char32_t c);
bool isLetter(char32_t c);
bool isUpper(char32_t c);
inline bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// A blank between words or digits: space, tab, the no-break spaces (U+00A0, U+202F, U+2007)
// and the thin spaces.
bool isBlank(char32_t c);

std::u32string lowered(std::u32string_view text);
// The text with its first character in capitals (when it is a letter).
std::string capitalised(std::string text);

// A name as it is compared: lower case, "ё" as "е", blanks collapsed to one space, none at
// either end.
std::u32string folded(std::u32string_view text);

} // namespace vormid::forms::letters

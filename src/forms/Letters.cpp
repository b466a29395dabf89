/*
 * Converts between UTF-8 and code points through ICU and gives the letter tests and foldings built
 * on them. Text is decoded once, worked on as one char32_t per character, and encoded again if it
 * is to be written out; capitalised alone takes and returns UTF-8.
 */
#include "forms/Letters.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace vormid::forms::letters {

std::u32string decode(std::string_view utf8)
{
    std::u32string text;
    // Each code point takes at least one byte, so the byte count is enough room.
    text.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        text.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return text;
}

std::string encode(std::u32string_view text)
{
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (const char32_t c : text) {
        uint8_t bytes[U8_MAX_LENGTH];
        int32_t length = 0;
        // The macro does not check the code point, so text must hold valid ones, as decode
        // produces.
        U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
        utf8.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    }
    return utf8;
}

char32_t lower(char32_t c)
{
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

char32_t upper(char32_t c)
{
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

bool isLetter(char32_t c)
{
    return u_isalpha(static_cast<UChar32>(c));
}

bool isUpper(char32_t c)
{
    return u_isupper(static_cast<UChar32>(c));
}

// Line ends are left out, so code that accepts them at the edges of a value has to test for them
// itself.
bool isBlank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\u202F' || c == U'\u2007' || c == U'\u2009'
        || c == U'\u2008' || c == U'\u200A';
}

std::u32string lowered(std::u32string_view text)
{
    std::u32string result(text);
    for (char32_t& c : result)
        c = lower(c);
    return result;
}

std::string capitalised(std::string text)
{
    // U8_NEXT needs an offset below the length, so an empty text has to leave first.
    if (text.empty())
        return text;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t end = 0;
    UChar32 first;
    U8_NEXT(bytes, end, static_cast<int32_t>(text.size()), first);
    if (first < 0 || !u_islower(first))
        return text;
    return encode(std::u32string(1, upper(static_cast<char32_t>(first)))) + text.substr(static_cast<std::size_t>(end));
}

std::u32string folded(std::u32string_view text)
{
    std::u32string result;
    result.reserve(text.size());
    bool blank = false;
    for (const char32_t c : text) {
        if (isBlank(c)) {
            // A blank is only remembered here and written before the next visible character.
            // Leading blanks find result empty and trailing ones are not followed by anything, so
            // both vanish: "  Корр.  Счёт " gives "корр. счет".
            blank = !result.empty();
            continue;
        }
        if (blank)
            result.push_back(U' ');
        blank = false;
        const char32_t l = lower(c);
        result.push_back(l == U'ё' ? U'е' : l);
    }
    return result;
}

} // namespace vormid::forms::letters

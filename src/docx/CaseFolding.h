#pragma once

#include <string_view>

namespace vormid::engine {

// Unicode simple case folding: one code point to one code point, so that "Ё" and "ё",
// "Σ", "σ" and "ς", "K" and "k" compare equal, as letters do in Word's default find.
class CaseFolding
{
public:
    static char32_t fold(char32_t codePoint)
    {
        if (codePoint < 0x80)
            return (codePoint >= 'A' && codePoint <= 'Z') ? codePoint + 32 : codePoint;
        return foldOther(codePoint);
    }

private:
    static char32_t foldOther(char32_t codePoint);
};

} // namespace vormid::engine

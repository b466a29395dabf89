/*
 * Splits an anchor's inner text into a field number and an optional form, and composes anchor text
 * from those two.
 */
#include "forms/AnchorForm.h"

namespace vormid::forms {

std::optional<AnchorParts> parseAnchorInner(std::string_view inner)
{
    std::size_t digits = 0;
    while (digits < inner.size() && inner[digits] >= '0' && inner[digits] <= '9')
        ++digits;
    // 4294967295 has ten digits, so the cap keeps the sum below from overflowing before its range
    // check; testing digits first guards inner[0] on empty input.
    if (digits == 0 || digits > 10 || inner[0] == '0')
        return std::nullopt;
    unsigned long long number = 0;
    for (std::size_t i = 0; i < digits; ++i)
        number = number * 10 + static_cast<unsigned>(inner[i] - '0');
    if (number > 0xFFFFFFFFull)
        return std::nullopt;
    AnchorParts parts;
    parts.field = static_cast<unsigned>(number);
    if (digits == inner.size())
        return parts;
    if (inner[digits] != ':')
        return std::nullopt;
    // For "3:" this is an empty string, not an absent one, so the anchor does not pass for a plain
    // one.
    parts.formText = std::string(inner.substr(digits + 1));
    parts.form = parseForm(*parts.formText);
    return parts;
}

std::string anchorText(unsigned field, std::string_view formText)
{
    std::string text = "<q";
    text += std::to_string(field);
    if (!formText.empty()) {
        text += ':';
        text += formText;
    }
    text += '>';
    return text;
}

} // namespace vormid::forms

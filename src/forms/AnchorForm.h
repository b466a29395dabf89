#pragma once

// An anchor that names a form: "<q" + field number + ":" + form + ">" ("<q3:сумма прописью>"),
// beside the plain "<q3>". The number is written as for every anchor: decimal digits from 1 to
// 4294967295, without a leading zero.

#include "forms/ValueForm.h"

#include <optional>
#include <string>
#include <string_view>

namespace vormid::forms {

struct AnchorParts
{
    unsigned field = 0;
    // The text between the colon and the '>' as written; nothing for a plain anchor.
    std::optional<std::string> formText;
    // The form formText names, when it names one.
    std::optional<Form> form;

    // A form is written but names none: the anchor is broken ("неизвестная форма").
    bool unknownForm() const { return formText && !form; }
};

// Reads what stands between "<q" and ">": "3" or "3:сумма прописью". Nothing when it is no
// anchor: no digits, a leading zero, a number out of range, or anything but a colon after
// the digits.
std::optional<AnchorParts> parseAnchorInner(std::string_view inner);

// "<q3>", or "<q3:сумма прописью>" with a form text.
std::string anchorText(unsigned field, std::string_view formText = {});

} // namespace vormid::forms

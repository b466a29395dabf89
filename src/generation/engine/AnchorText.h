#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace vormid::engine {

// Anchors as text: "<q", decimal digits, ">", with q in either case.
class AnchorText
{
public:
    // The digits of a case-folded find that has the shape of an anchor, else empty.
    static std::string digitsOf(std::u32string_view folded);

    // The field number the digits name, as anchors are numbered: 1 to 4294967295, without
    // a leading zero. False for other digits.
    static bool number(std::string_view digits, unsigned& number);

    // Whether a character may stand just before the rest of an anchor ('<', q, a digit), and
    // just after its beginning (q, a digit, '>'). Where neither side of a place may, no anchor
    // spans it.
    static bool mayPrecede(unsigned char c) { return c == '<' || c == 'q' || c == 'Q' || (c >= '0' && c <= '9'); }
    static bool mayFollow(unsigned char c) { return c == '>' || c == 'q' || c == 'Q' || (c >= '0' && c <= '9'); }

    // The length of the anchor-shaped text at text[at] (which is '<'), with its digits;
    // 0 when there is none.
    static std::size_t at(std::string_view text, std::size_t at, std::string_view& digits);

    // Adds the numbered anchors in text to counts, times times each.
    static void count(std::string_view text, std::map<unsigned, std::size_t>& counts, std::size_t times);
};

} // namespace vormid::engine

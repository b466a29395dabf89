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

    // A character an anchor holds between its '<' and its '>': q or a digit. An anchor that
    // spans a place reads back from it over such characters to a '<', and on to a '>'.
    static bool isInner(unsigned char c) { return c == 'q' || c == 'Q' || (c >= '0' && c <= '9'); }

    // The length of the anchor-shaped text at text[at] (which is '<'), with its digits;
    // 0 when there is none.
    static std::size_t at(std::string_view text, std::size_t at, std::string_view& digits);

    // Adds the numbered anchors in text to counts, times times each.
    static void count(std::string_view text, std::map<unsigned, std::size_t>& counts, std::size_t times);
};

} // namespace vormid::engine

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

    // Reads an anchor a character at a time, as the text comes, in pieces or whole: the one
    // place that says what an anchor is made of after its '<'.
    class Matcher
    {
    public:
        enum class Step : unsigned char { Reading, Matched, Failed };

        // A '<' was read: an anchor may start.
        void start()
        {
            m_state = State::Open;
            m_digits.clear();
        }
        // Forgets what was read: no anchor goes on.
        void stop() { m_state = State::None; }
        bool reading() const { return m_state != State::None; }
        // Reads the next character after the '<'; Matched when it ends an anchor (digits()
        // are then its digits), Failed when no anchor can go on.
        Step next(unsigned char c)
        {
            const bool digit = c >= '0' && c <= '9';
            switch (m_state) {
            case State::Open:
                if (c == 'q' || c == 'Q') {
                    m_state = State::Q;
                    return Step::Reading;
                }
                break;
            case State::Q:
                if (digit) {
                    m_digits += static_cast<char>(c);
                    m_state = State::Digits;
                    return Step::Reading;
                }
                break;
            case State::Digits:
                if (digit) {
                    m_digits += static_cast<char>(c);
                    return Step::Reading;
                }
                if (c == '>') {
                    m_state = State::None;
                    return Step::Matched;
                }
                break;
            case State::None:
                break;
            }
            m_state = State::None;
            return Step::Failed;
        }
        const std::string& digits() const { return m_digits; }

    private:
        enum class State : unsigned char { None, Open, Q, Digits };
        State m_state = State::None;
        std::string m_digits;
    };

    // Adds the numbered anchors in text to counts, times times each.
    static void count(std::string_view text, std::map<unsigned, std::size_t>& counts, std::size_t times);
};

} // namespace vormid::engine

#pragma once

#include "forms/ValueForm.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::engine {

// Anchors as text: "<q", decimal digits, ">", with q in either case; or "<q", digits, a
// colon, a form and ">" ("<q3:сумма прописью>"), the form being any text without '<' or '>'.
// An anchor whose form names none ("<q3:прописю>") is read as an anchor's shape, but it is
// no anchor: nothing fills it and nothing counts it.
class AnchorText
{
public:
    // What stands after an anchor's "<q": its digits, and what follows its colon.
    struct Inner
    {
        std::string_view digits;
        std::string_view form; // as written
        bool formed = false;   // there is a colon
    };

    // The digits of a case-folded find that is "<q" + digits + ">", else empty.
    static std::string digitsOf(std::u32string_view folded);

    // The field number the digits name, as anchors are numbered: 1 to 4294967295, without
    // a leading zero. False for other digits.
    static bool number(std::string_view digits, unsigned& number);

    // A character an anchor may hold between its '<' and its '>': anything but those two,
    // since a form is any text. An anchor that spans a place reads back from it over such
    // characters to a '<', and on to a '>'.
    static bool isInner(unsigned char c) { return c != '<' && c != '>'; }

    // The length of the anchor-shaped text at text[at] (which is '<'), with what it holds;
    // 0 when there is none.
    static std::size_t at(std::string_view text, std::size_t at, Inner& inner);

    // Whether an anchor of this shape is filled: no form, or a form that names one
    // (forms::parseForm).
    static bool fills(const Inner& inner) { return !inner.formed || forms::parseForm(inner.form).has_value(); }

    // Adds form to the forms of a field's anchors unless one written alike (Form::text()) is
    // there.
    static void addForm(std::vector<forms::Form>& forms, forms::Form form);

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
            m_form.clear();
            m_formed = false;
        }
        // Forgets what was read: no anchor goes on.
        void stop() { m_state = State::None; }
        bool reading() const { return m_state != State::None; }
        // Reads the next character after the '<'; Matched when it ends an anchor (digits(),
        // form() and formed() are then what it held), Failed when no anchor can go on.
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
                if (c == ':') {
                    m_formed = true;
                    m_state = State::Form;
                    return Step::Reading;
                }
                if (c == '>') {
                    m_state = State::None;
                    return Step::Matched;
                }
                break;
            case State::Form:
                if (c == '>') {
                    m_state = State::None;
                    return Step::Matched;
                }
                if (c != '<') {
                    m_form += static_cast<char>(c);
                    return Step::Reading;
                }
                break;
            case State::None:
                break;
            }
            m_state = State::None;
            return Step::Failed;
        }
        const std::string& digits() const { return m_digits; }
        const std::string& form() const { return m_form; }
        bool formed() const { return m_formed; }

    private:
        enum class State : unsigned char { None, Open, Q, Digits, Form };
        State m_state = State::None;
        std::string m_digits;
        std::string m_form;
        bool m_formed = false;
    };

    // Adds the numbered anchors in text that are filled to counts, times times each.
    static void count(std::string_view text, std::map<unsigned, std::size_t>& counts, std::size_t times);
};

} // namespace vormid::engine

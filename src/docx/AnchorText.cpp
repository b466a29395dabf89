/*
 * Reads anchors in text that is at hand whole. at() runs a Matcher from a '<' and reports what it
 * read, number() turns the digits into a field number, and count() puts the two together over a
 * text. What at() returns in Inner are views into the caller's text, valid only while that text
 * lives.
 */
#include "docx/AnchorText.h"

namespace vormid::engine {

namespace {

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

} // namespace

std::string AnchorText::digitsOf(std::u32string_view folded)
{
    // The shortest anchor, "<q1>", has four characters.
    if (folded.size() < 4 || folded[0] != U'<' || folded[1] != U'q' || folded.back() != U'>')
        return {};
    std::string digits;
    for (std::size_t i = 2; i + 1 < folded.size(); ++i) {
        if (!isDigit(folded[i]))
            return {};
        digits += static_cast<char>(folded[i]);
    }
    return digits;
}

bool AnchorText::number(std::string_view digits, unsigned& number)
{
    // At most ten digits keep the sum far inside unsigned long long, so the range check below sees
    // the true value.
    if (digits.empty() || digits.size() > 10 || digits[0] == '0')
        return false;
    unsigned long long value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xFFFFFFFFull)
        return false;
    number = static_cast<unsigned>(value);
    return true;
}

std::size_t AnchorText::at(std::string_view text, std::size_t at, Inner& inner)
{
    if (at >= text.size() || text[at] != '<')
        return 0;
    Matcher matcher;
    matcher.start();
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        switch (matcher.next(static_cast<unsigned char>(text[i]))) {
        case Matcher::Step::Reading:
            continue;
        case Matcher::Step::Matched: {
            const std::size_t digits = matcher.digits().size();
            inner.digits = text.substr(at + 2, digits);
            inner.formed = matcher.formed();
            // The 3 stands for '<', 'q' and the colon. "<q3:>" gives an empty form with formed
            // set.
            inner.form = inner.formed ? text.substr(at + 3 + digits, i - (at + 3 + digits)) : std::string_view();
            return i + 1 - at;
        }
        case Matcher::Step::Failed:
            return 0;
        }
    }
    return 0;
}

void AnchorText::addForm(std::vector<forms::Form>& forms, forms::Form form)
{
    for (const forms::Form& known : forms) {
        if (known.text() == form.text())
            return;
    }
    forms.push_back(std::move(form));
}

void AnchorText::count(std::string_view text, std::map<unsigned, std::size_t>& counts, std::size_t times)
{
    // Without this, counts would gain entries of zero.
    if (times == 0)
        return;
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        Inner inner;
        const std::size_t length = at(text, i, inner);
        unsigned k = 0;
        if (length > 0 && number(inner.digits, k) && fills(inner))
            counts[k] += times;
        // Leaves i on the closing '>', so the search resumes after the anchor.
        if (length > 0)
            i += length - 1;
    }
}

} // namespace vormid::engine

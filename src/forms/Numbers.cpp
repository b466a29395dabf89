#include "forms/Numbers.h"

#include "forms/Letters.h"

#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vormid::forms {

namespace {

bool isGroupSeparator(char32_t c)
{
    return c == U' ' || c == U'\u00A0' || c == U'\u202F' || c == U'\'' || c == U'’';
}

bool isEdgeSpace(char32_t c)
{
    return letters::isBlank(c) || c == U'\n' || c == U'\r';
}

std::uint64_t valueOf(std::string_view digits)
{
    std::uint64_t value = 0;
    for (const char d : digits)
        value = value * 10 + static_cast<unsigned>(d - '0');
    return value;
}

// ICU's spell-out rules for Russian give the words as our documents write them ("одна
// тысяча", "двадцать один"). Making a formatter parses the rules, some 8 ms; the words of a
// number then take a few microseconds. A formatter serves one thread at a time: those made are
// kept for the process and lent out, a new one made only while all are lent.
class SpellOut
{
public:
    static SpellOut& instance()
    {
        // Never destroyed: a formatter made on a thread of its own may be handed back at exit.
        static SpellOut* const spellOut = new SpellOut;
        return *spellOut;
    }

    std::string words(std::uint64_t value)
    {
        std::unique_ptr<icu::RuleBasedNumberFormat> format = take();
        icu::UnicodeString words;
        format->format(static_cast<int64_t>(value), words);
        give(std::move(format));
        std::string result;
        words.toUTF8String(result);
        return result;
    }

    // One formatter ready, when none is.
    void prepare()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_made > 0)
                return;
            ++m_made;
        }
        give(make());
    }

private:
    std::unique_ptr<icu::RuleBasedNumberFormat> take()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                std::unique_ptr<icu::RuleBasedNumberFormat> format = std::move(m_free.back());
                m_free.pop_back();
                return format;
            }
            ++m_made;
        }
        return make();
    }

    void give(std::unique_ptr<icu::RuleBasedNumberFormat> format)
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(format));
    }

    static std::unique_ptr<icu::RuleBasedNumberFormat> make()
    {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale("ru"), status);
        if (U_SUCCESS(status))
            made->setDefaultRuleSet(icu::UnicodeString::fromUTF8("%spellout-cardinal-masculine"), status);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("Не удалось загрузить правила ICU для чисел прописью: ") + u_errorName(status));
        return made;
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<icu::RuleBasedNumberFormat>> m_free;
    std::size_t m_made = 0; // ever, ready or on their way
};

} // namespace

NumberReading readNumber(std::string_view text)
{
    const std::u32string chars = letters::decode(text);
    std::size_t begin = 0;
    std::size_t end = chars.size();
    while (begin < end && isEdgeSpace(chars[begin]))
        ++begin;
    while (end > begin && isEdgeSpace(chars[end - 1]))
        --end;

    NumberReading reading;
    for (std::size_t i = begin; i < end; ++i) {
        if (chars[i] == U'\n' || chars[i] == U'\r') {
            reading.problem = NumberProblem::MultiLine;
            return reading;
        }
    }
    reading.problem = NumberProblem::NotNumber;
    std::size_t i = begin;
    if (i < end && (chars[i] == U'-' || chars[i] == U'−')) {
        reading.number.negative = true;
        ++i;
    }
    std::string whole;
    std::size_t group = 0; // digits in the current group
    bool grouped = false;
    while (i < end) {
        if (letters::isDigit(chars[i])) {
            whole.push_back(static_cast<char>(chars[i]));
            ++group;
            ++i;
        } else if (isGroupSeparator(chars[i]) && i + 1 < end && letters::isDigit(chars[i + 1])) {
            // The group before a separator: the first one of 1-3 digits, the others of 3.
            if (group == 0 || group > 3 || (grouped && group != 3))
                return reading;
            grouped = true;
            group = 0;
            ++i;
        } else {
            break;
        }
    }
    if (whole.empty() || (grouped && group != 3))
        return reading;
    if (i < end && (chars[i] == U',' || chars[i] == U'.')) {
        ++i;
        if (i == end)
            return reading;
        while (i < end && letters::isDigit(chars[i]))
            reading.number.fraction.push_back(static_cast<char>(chars[i++]));
    }
    if (i != end)
        return reading;

    const std::size_t significant = whole.find_first_not_of('0');
    reading.number.whole = significant == std::string::npos ? "0" : whole.substr(significant);
    if (reading.number.whole.size() > kMaxWholeDigits) {
        reading.problem = NumberProblem::TooLarge;
        return reading;
    }
    if (reading.number.whole == "0" && !reading.number.hasFraction())
        reading.number.negative = false;
    reading.problem = NumberProblem::None;
    return reading;
}

NumberReading readAmount(std::string_view text)
{
    NumberReading reading = readNumber(text);
    if (!reading.ok())
        return reading;
    if (reading.number.negative)
        reading.problem = NumberProblem::Negative;
    else if (reading.number.fraction.size() > 2)
        reading.problem = NumberProblem::TooManyDecimals;
    return reading;
}

NumberReading readWholeNumber(std::string_view text)
{
    NumberReading reading = readNumber(text);
    if (reading.ok() && reading.number.hasFraction())
        reading.problem = NumberProblem::Fraction;
    return reading;
}

std::string groupedDigits(std::string_view digits)
{
    std::string result;
    result.reserve(digits.size() + digits.size() / 3 * 2);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += "\u00A0";
        result.push_back(digits[i]);
    }
    return result;
}

std::string numberText(const Number& number)
{
    std::string result = number.negative ? "-" : "";
    result += groupedDigits(number.whole);
    if (!number.fraction.empty())
        result += "," + number.fraction;
    return result;
}

std::string amountText(const Number& number)
{
    std::string kopecks = number.fraction;
    kopecks.resize(2, '0');
    return groupedDigits(number.whole) + "," + kopecks;
}

std::string wholeInWords(std::uint64_t value)
{
    return SpellOut::instance().words(value);
}

void prepareNumberWords()
{
    std::thread([] {
        try {
            SpellOut::instance().prepare();
        } catch (const std::exception&) {
            // The words say so when they are needed.
        }
    }).detach();
}

std::string_view agreeingNoun(std::uint64_t count, std::string_view one, std::string_view few, std::string_view many)
{
    const std::uint64_t lastTwo = count % 100;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    switch (count % 10) {
    case 1:
        return one;
    case 2:
    case 3:
    case 4:
        return few;
    default:
        return many;
    }
}

std::string amountInWords(const Number& number)
{
    const std::uint64_t rubles = valueOf(number.whole);
    std::string kopecks = number.fraction;
    kopecks.resize(2, '0');
    std::string result = wholeInWords(rubles);
    result += ' ';
    result += agreeingNoun(rubles, "рубль", "рубля", "рублей");
    result += ' ';
    result += kopecks;
    result += ' ';
    result += agreeingNoun(valueOf(kopecks), "копейка", "копейки", "копеек");
    return result;
}

} // namespace vormid::forms

/*
 * Reads numbers typed by hand and writes them back as grouped digits or as Russian words.
 * readNumber does the parsing and keeps the digits as text, so a fraction is not rounded;
 * readAmount and readWholeNumber call it and narrow what they accept. The writers take a number
 * that has been read successfully and rely on its whole part being plain digits of limited length.
 * Words are built in groups of three digits, with agreeingNoun choosing the noun's form after each
 * count.
 */
#include "forms/Numbers.h"

#include "forms/Letters.h"

namespace vormid::forms {

namespace {

// Narrower than letters::isBlank: a tab between digits does not separate groups, while both
// apostrophes do.
bool isGroupSeparator(char32_t c)
{
    return c == U' ' || c == U'\u00A0' || c == U'\u202F' || c == U'\'' || c == U'’';
}

bool isEdgeSpace(char32_t c)
{
    return letters::isBlank(c) || c == U'\n' || c == U'\r';
}

// Expects digits only and does not check for overflow. The limit of kMaxWholeDigits in readNumber
// keeps a whole part within range.
std::uint64_t valueOf(std::string_view digits)
{
    std::uint64_t value = 0;
    for (const char d : digits)
        value = value * 10 + static_cast<unsigned>(d - '0');
    return value;
}

// The words of a whole number, written from the grammar: each group of three digits in words,
// then its scale's noun agreeing with it; "тысяча" is feminine ("одна тысяча", "две тысячи").
// Making ICU's spell-out formatter parses its rules, some 8 ms at the first words of a
// process, as long as the rest of a page's fill; these tables cost nothing to set up. The tests
// compare every shape of number with libnumbertext's words.
constexpr std::string_view kUnits[] = {"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};
constexpr std::string_view kTeens[] = {"десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать",
                                       "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
// The first two entries are empty because no tens need no word and 10-19 are taken from kTeens.
constexpr std::string_view kTens[] = {"", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят",
                                      "восемьдесят", "девяносто"};
constexpr std::string_view kHundreds[] = {"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот",
                                          "восемьсот", "девятьсот"};

void appendWord(std::string& words, std::string_view word)
{
    // Skipping empty words lets callers pass table entries for zero digits without leaving double
    // spaces: 305 gives "триста пять".
    if (word.empty())
        return;
    if (!words.empty())
        words += ' ';
    words += word;
}

// 1-999 in words, the units feminine when the noun after them is.
void appendGroup(std::string& words, unsigned group, bool feminine)
{
    appendWord(words, kHundreds[group / 100]);
    const unsigned lastTwo = group % 100;
    if (lastTwo >= 10 && lastTwo < 20) {
        appendWord(words, kTeens[lastTwo - 10]);
        return;
    }
    appendWord(words, kTens[lastTwo / 10]);
    const unsigned unit = lastTwo % 10;
    // Only one and two change with gender: 22 before "тысячи" ends in "две", before "миллиона" in
    // "два".
    appendWord(words, feminine && unit == 1 ? "одна" : feminine && unit == 2 ? "две" : kUnits[unit]);
}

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
    // The edges are already trimmed, so a line end found here lies inside the value. A trailing
    // newline is accepted, while "1\n2" is reported as MultiLine and not as NotNumber.
    for (std::size_t i = begin; i < end; ++i) {
        if (chars[i] == U'\n' || chars[i] == U'\r') {
            reading.problem = NumberProblem::MultiLine;
            return reading;
        }
    }
    // Set in advance, so that each early return below refuses the text; it is cleared only once
    // everything has been read.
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
            // A separator counts only with a digit right after it. In "1  234" the first space is
            // followed by another, so the loop stops there and the unread rest refuses the text.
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
    // The last group has no separator after it, so it is checked here: "1 234" passes, "1 23" does
    // not.
    if (whole.empty() || (grouped && group != 3))
        return reading;
    // The comma and the point both start the fraction and do not separate thousands: "1,234" is 1
    // with the fraction "234", and "1.234,5" is refused at its second mark.
    if (i < end && (chars[i] == U',' || chars[i] == U'.')) {
        ++i;
        if (i == end)
            return reading;
        while (i < end && letters::isDigit(chars[i]))
            reading.number.fraction.push_back(static_cast<char>(chars[i++]));
    }
    if (i != end)
        return reading;

    // Leading zeros go before the length is measured, so they do not count towards the limit:
    // "007" becomes "7" and "000" becomes "0".
    const std::size_t significant = whole.find_first_not_of('0');
    reading.number.whole = significant == std::string::npos ? "0" : whole.substr(significant);
    if (reading.number.whole.size() > kMaxWholeDigits) {
        reading.problem = NumberProblem::TooLarge;
        return reading;
    }
    // "-0" loses its sign, so readAmount does not refuse it as negative.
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
        // Counts the digits still to come, which groups from the right: for "1234567" breaks fall
        // where 6 and 3 remain, giving 1 234 567. The no-break space keeps the number on one line,
        // and readNumber accepts it as a separator.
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
    // Pads on the right, since "5" after the comma means 50 kopecks; an empty fraction becomes
    // "00". A fraction beyond two digits would be cut, not rounded, and readAmount refuses such
    // input. The sign is not written.
    kopecks.resize(2, '0');
    return groupedDigits(number.whole) + "," + kopecks;
}

// The value must be below 10^12: billions are the largest scale, and the remainder by 1000 would
// drop anything above them.
std::string wholeInWords(std::uint64_t value)
{
    if (value == 0)
        return "ноль";
    struct Scale
    {
        std::uint64_t size;
        std::string_view one, few, many;
        bool feminine;
    };
    static constexpr Scale kScales[] = {{1000000000, "миллиард", "миллиарда", "миллиардов", false},
                                        {1000000, "миллион", "миллиона", "миллионов", false},
                                        {1000, "тысяча", "тысячи", "тысяч", true}};
    std::string words;
    for (const Scale& scale : kScales) {
        const auto group = static_cast<unsigned>(value / scale.size % 1000);
        // An empty group leaves out its noun as well: 1 000 005 is "один миллион пять".
        if (group == 0)
            continue;
        appendGroup(words, group, scale.feminine);
        appendWord(words, agreeingNoun(group, scale.one, scale.few, scale.many));
    }
    if (const auto rest = static_cast<unsigned>(value % 1000); rest != 0)
        appendGroup(words, rest, false);
    return words;
}

std::string_view agreeingNoun(std::uint64_t count, std::string_view one, std::string_view few, std::string_view many)
{
    const std::uint64_t lastTwo = count % 100;
    // 11-14 take the many form despite their last digit, and so do 111 or 212, while 21 takes one
    // and 22 takes few.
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

// Rubles are written in words and kopecks stay two digits: 1234,5 gives "одна тысяча двести
// тридцать четыре рубля 50 копеек". The sign is not written, so the number should come from
// readAmount, which refuses negative ones.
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

#include "forms/Declension.h"

#include "forms/Letters.h"

#include <array>
#include <vector>

// What the rules cover, and where they stop.
//
// Surnames. Men: -ов/-ев/-ёв/-ин/-ын (Иванов: Иванова, Иванову, Иванова, Ивановым, Иванове);
// adjectival -ский/-цкий/-ой/-ый/-кий and soft -ний/-жий/-ший/-чий/-щий (Достоевский,
// Толстой, Трубецкой); other consonants, -ь and -й as nouns (Шевчук, Гоголь, Гайдай, Цой);
// -а/-я after a consonant and -ия (Глинка, Берия). Women: -ова/-ева/-ёва/-ина/-ына
// (Петровой, Петрову), -ая/-яя (Толстой, Толстую), -а/-я after a consonant and -ия (Глинки).
// Never declined: -о (Шевченко, Живаго, Дурново), -ых/-их, other final vowels (Руставели,
// Гарсиа), a woman's surname in a consonant, -ь or -й. Each part of a hyphenated surname is
// declined on its own (Римской-Корсаковой, Салтыкова-Щедрина).
// Limits: foreign -ин take -ым like Russian ones (Дарвином would be right); the vowel of
// -ец stays in surnames (Кравеца), as offices write it; the stress is not known, so
// -ем after ж/ш/ч/щ/ц (Бабичем) and -ей after a sibilant (Головнёй comes out Головней).
//
// First names: consonants, -ь, -й, -ий (Игорь, Сергей, Дмитрий: Дмитрии); -а/-я/-ия for both
// genders (Никита, Илья: Ильёй, Мария); a woman's -ь (Любовь: Любови, Любовью); a fleeting
// vowel (Лев: Льва, Павел: Павла, Пётр: Петра); a woman's name in a consonant and names in
// other vowels stay. Patronymics: -ич (Ильич, Кузьмич, Фомич, Лукич end-stressed: Ильичом),
// -на; "оглы"/"кызы" and the father's name before them stay as they are.
//
// Phrases: adjectives and participles in -ый/-ий/-ой/-ая/-яя/-ое/-ее before the head
// (masculine ones animate: the accusative is the genitive, as for persons); the head noun by
// its ending (masculine consonants, -ь and -й as persons, -а/-я, -ость and other feminine -ь,
// neuter -о/-е/-ие); -ец with its fleeting vowel (продавец: продавца). A participle that
// governs the next word ("исполняющий обязанности", "заведующий складом") is the head
// itself; an adverb before an adjective ("временно исполняющий") stays. Plural phrases are
// not declined correctly, nor are nouns outside these endings.

namespace vormid::forms {

namespace {

using namespace std::literals;
using Text = std::u32string;
using View = std::u32string_view;

enum class Gender { Male, Female };

// The endings of the genitive, dative, accusative, instrumental and prepositional.
using Endings = std::array<View, 5>;

constexpr Endings kMasculineHard{U"а", U"у", U"а", U"ом", U"е"};         // директор, Шевчук
constexpr Endings kMasculineSibilant{U"а", U"у", U"а", U"ем", U"е"};     // Бабич, Иванович
constexpr Endings kMasculineSoft{U"я", U"ю", U"я", U"ем", U"е"};         // Игорь, Сергей
constexpr Endings kMasculineSoftStressed{U"я", U"ю", U"я", U"ём", U"е"}; // секретарь
constexpr Endings kMasculineIj{U"я", U"ю", U"я", U"ем", U"и"};           // Дмитрий
constexpr Endings kFeminineA{U"ы", U"е", U"у", U"ой", U"е"};             // Никита, Анна
constexpr Endings kFeminineAVelar{U"и", U"е", U"у", U"ой", U"е"};        // Ольга, Глинка
constexpr Endings kFeminineASibilant{U"и", U"е", U"у", U"ей", U"е"};     // Наташа
constexpr Endings kFeminineATse{U"ы", U"е", U"у", U"ей", U"е"};          // Лисица
constexpr Endings kFeminineJa{U"и", U"е", U"ю", U"ей", U"е"};            // Таня, Наталья
constexpr Endings kFeminineJaStressed{U"и", U"е", U"ю", U"ёй", U"е"};    // Илья, судья
constexpr Endings kFeminineIja{U"и", U"и", U"ю", U"ей", U"и"};           // Мария, Берия
constexpr Endings kFeminineSoft{U"и", U"и", U"ь", U"ью", U"и"};          // Любовь, должность
constexpr Endings kNeuterO{U"а", U"у", U"о", U"ом", U"е"};               // лицо
constexpr Endings kNeuterE{U"я", U"ю", U"е", U"ем", U"е"};               // (уче)нье
constexpr Endings kNeuterIe{U"я", U"ю", U"е", U"ем", U"и"};              // учреждение
constexpr Endings kSurnameOvMale{U"а", U"у", U"а", U"ым", U"е"};         // Иванов, Пушкин
constexpr Endings kSurnameOvFemale{U"ой", U"ой", U"у", U"ой", U"ой"};    // Петрова
constexpr Endings kAdjectiveHard{U"ого", U"ому", U"ого", U"ым", U"ом"};  // главный, Толстой
constexpr Endings kAdjectiveVelar{U"ого", U"ому", U"ого", U"им", U"ом"}; // Достоевский
constexpr Endings kAdjectiveSoft{U"его", U"ему", U"его", U"им", U"ем"};  // исполняющий
constexpr Endings kAdjectiveFeminine{U"ой", U"ой", U"ую", U"ой", U"ой"}; // главная
constexpr Endings kAdjectiveFeminineSoft{U"ей", U"ей", U"ую", U"ей", U"ей"}; // старшая
constexpr Endings kAdjectiveFeminineYa{U"ей", U"ей", U"юю", U"ей", U"ей"};   // верхняя
constexpr Endings kAdjectiveNeuter{U"ого", U"ому", U"ое", U"ым", U"ом"};     // доверенное
constexpr Endings kAdjectiveNeuterVelar{U"ого", U"ому", U"ое", U"им", U"ом"}; // высокое
constexpr Endings kAdjectiveNeuterSoft{U"его", U"ему", U"ее", U"им", U"ем"}; // исполняющее

// A word in a case: its last `cut` letters give way to `stem` and the case's ending.
struct Rule
{
    std::size_t cut = 0;
    const Endings* endings = nullptr;
    View stem = {};
};

bool endsWith(View word, View suffix)
{
    return word.size() >= suffix.size() && word.substr(word.size() - suffix.size()) == suffix;
}

template <std::size_t N>
bool isOneOf(View word, const std::array<View, N>& words)
{
    for (const View w : words) {
        if (w == word)
            return true;
    }
    return false;
}

bool isVowel(char32_t c)
{
    return View(U"аеёиоуыэюя").find(c) != View::npos;
}

bool isVelar(char32_t c)
{
    return c == U'г' || c == U'к' || c == U'х';
}

bool isSibilant(char32_t c)
{
    return c == U'ж' || c == U'ш' || c == U'ч' || c == U'щ';
}

bool isCyrillic(char32_t c)
{
    return (c >= U'а' && c <= U'я') || c == U'ё';
}

bool isConsonant(char32_t c)
{
    return isCyrillic(c) && !isVowel(c) && c != U'ь' && c != U'ъ' && c != U'й';
}

// The letter before the last n letters, or 0.
char32_t letterBefore(View word, std::size_t n)
{
    return word.size() > n ? word[word.size() - n - 1] : 0;
}

// -а after a consonant, as its consonant asks.
Rule ruleOfA(View word)
{
    const char32_t before = letterBefore(word, 1);
    if (isVelar(before))
        return {1, &kFeminineAVelar};
    if (isSibilant(before))
        return {1, &kFeminineASibilant};
    if (before == U'ц')
        return {1, &kFeminineATse};
    return {1, &kFeminineA};
}

// A masculine consonant ending; the stressed ones take -ом after a sibilant.
Rule ruleOfConsonant(View word, bool stressed)
{
    const char32_t last = word.back();
    if ((isSibilant(last) || last == U'ц') && !stressed)
        return {0, &kMasculineSibilant};
    return {0, &kMasculineHard};
}

// Adjectives (and participles) by their nominative ending; nothing for other words.
std::optional<Rule> adjectiveRule(View word)
{
    if (word.size() < 4)
        return std::nullopt;
    const char32_t before = letterBefore(word, 2);
    if (endsWith(word, U"ый"))
        return Rule{2, &kAdjectiveHard};
    if (endsWith(word, U"ой"))
        return Rule{2, isVelar(before) || isSibilant(before) ? &kAdjectiveVelar : &kAdjectiveHard};
    if (endsWith(word, U"ий")) {
        if (isVelar(before))
            return Rule{2, &kAdjectiveVelar};
        if (isSibilant(before) || before == U'н')
            return Rule{2, &kAdjectiveSoft};
        return std::nullopt; // a noun: Дмитрий, сценарий
    }
    if (endsWith(word, U"ая"))
        return Rule{2, isSibilant(before) ? &kAdjectiveFeminineSoft : &kAdjectiveFeminine};
    if (endsWith(word, U"яя"))
        return Rule{2, &kAdjectiveFeminineYa};
    if (endsWith(word, U"ое"))
        return Rule{2, isVelar(before) || isSibilant(before) ? &kAdjectiveNeuterVelar : &kAdjectiveNeuter};
    if (endsWith(word, U"ее") && (isSibilant(before) || before == U'н'))
        return Rule{2, &kAdjectiveNeuterSoft};
    return std::nullopt;
}

// -ец with a fleeting vowel (продавец: продавца) unless the vowel stays (кузнец: кузнеца).
std::optional<Rule> etsRule(View word)
{
    static constexpr std::array<View, 5> kept{U"кузнец", U"жнец", U"мудрец", U"хитрец", U"чтец"};
    static constexpr std::array<View, 16> stressed{U"продавец", U"истец",  U"отец",   U"купец",
                                                   U"боец",     U"певец",  U"гонец",  U"кузнец",
                                                   U"жнец",     U"мудрец", U"творец", U"жилец",
                                                   U"гребец",   U"пловец", U"борец",  U"чтец"};
    if (!endsWith(word, U"ец") || word.size() < 4)
        return std::nullopt;
    const bool isStressed = isOneOf(word, stressed);
    if (isOneOf(word, kept))
        return Rule{0, &kMasculineHard};
    // The fleeting е: after a vowel it leaves й (боец: бойца).
    const View stem = isVowel(letterBefore(word, 2)) ? U"йц"sv : U"ц"sv;
    return Rule{2, isStressed ? &kMasculineHard : &kMasculineSibilant, stem};
}

// A common noun by its ending, as the head of a phrase.
std::optional<Rule> nounRule(View word)
{
    static constexpr std::array<View, 11> stressedSibilant{U"врач",   U"главврач", U"ткач",   U"силач",
                                                           U"палач",  U"богач",    U"москвич", U"ловкач",
                                                           U"трубач", U"скрипач",  U"циркач"};
    static constexpr std::array<View, 7> stressedSoft{U"секретарь", U"вратарь", U"звонарь", U"пономарь",
                                                      U"главарь",   U"царь",    U"бунтарь"};
    static constexpr std::array<View, 2> stressedJa{U"судья", U"илья"};
    if (word.size() < 2)
        return std::nullopt;
    const char32_t last = word.back();
    if (isConsonant(last)) {
        if (const auto ets = etsRule(word))
            return ets;
        return ruleOfConsonant(word, isOneOf(word, stressedSibilant));
    }
    switch (last) {
    case U'ь':
        if (endsWith(word, U"ость") || endsWith(word, U"есть") || isSibilant(letterBefore(word, 1)))
            return Rule{1, &kFeminineSoft};
        return Rule{1, isOneOf(word, stressedSoft) ? &kMasculineSoftStressed : &kMasculineSoft};
    case U'й':
        return Rule{1, endsWith(word, U"ий") ? &kMasculineIj : &kMasculineSoft};
    case U'а':
        if (isVowel(letterBefore(word, 1)))
            return std::nullopt;
        return ruleOfA(word);
    case U'я':
        if (endsWith(word, U"ия"))
            return Rule{1, &kFeminineIja};
        return Rule{1, isOneOf(word, stressedJa) ? &kFeminineJaStressed : &kFeminineJa};
    case U'о':
        if (isVowel(letterBefore(word, 1)) || word == U"бюро" || word == U"депо" || word == U"пальто"
            || word == U"кино" || word == U"метро")
            return std::nullopt;
        return Rule{1, &kNeuterO};
    case U'е':
        if (endsWith(word, U"ие"))
            return Rule{1, &kNeuterIe};
        if (endsWith(word, U"ье"))
            return Rule{1, &kNeuterE};
        return std::nullopt; // атташе, кафе
    default:
        return std::nullopt;
    }
}

std::optional<Rule> surnameRule(View word, Gender gender)
{
    if (word.size() < 2)
        return std::nullopt;
    const char32_t last = word.back();
    if (endsWith(word, U"ых") || endsWith(word, U"их"))
        return std::nullopt;
    if (gender == Gender::Female) {
        for (const View ending : {U"ова"sv, U"ева"sv, U"ёва"sv, U"ина"sv, U"ына"sv}) {
            if (endsWith(word, ending))
                return Rule{1, &kSurnameOvFemale};
        }
        if (endsWith(word, U"ая") || endsWith(word, U"яя"))
            return adjectiveRule(word);
        if (last == U'а' && isConsonant(letterBefore(word, 1)))
            return ruleOfA(word);
        if (endsWith(word, U"ия"))
            return Rule{1, &kFeminineIja};
        if (last == U'я' && (isConsonant(letterBefore(word, 1)) || letterBefore(word, 1) == U'ь'))
            return Rule{1, &kFeminineJa};
        return std::nullopt;
    }
    for (const View ending : {U"ов"sv, U"ев"sv, U"ёв"sv, U"ин"sv, U"ын"sv}) {
        if (endsWith(word, ending))
            return Rule{0, &kSurnameOvMale};
    }
    if (endsWith(word, U"ой") && word.size() <= 3)
        return Rule{1, &kMasculineSoft}; // Цой
    if (endsWith(word, U"ый") || endsWith(word, U"ой") || endsWith(word, U"ий")) {
        if (const auto adjective = adjectiveRule(word))
            return adjective;
        return Rule{1, &kMasculineIj};
    }
    if (isConsonant(last))
        return ruleOfConsonant(word, false);
    switch (last) {
    case U'ь':
    case U'й':
        return Rule{1, &kMasculineSoft};
    case U'а':
        if (!isConsonant(letterBefore(word, 1)))
            return std::nullopt;
        return ruleOfA(word);
    case U'я':
        if (endsWith(word, U"ия"))
            return Rule{1, &kFeminineIja};
        if (isConsonant(letterBefore(word, 1)) || letterBefore(word, 1) == U'ь')
            return Rule{1, &kFeminineJa};
        return std::nullopt;
    default:
        return std::nullopt; // Шевченко, Живаго, Руставели
    }
}

std::optional<Rule> firstNameRule(View word, Gender gender)
{
    struct Fleeting
    {
        View name;
        std::size_t cut;
        View stem;
    };
    static constexpr std::array<Fleeting, 3> fleeting{{{U"лев", 2, U"ьв"}, {U"павел", 2, U"л"}, {U"пётр", 3, U"етр"}}};
    if (word.size() < 2)
        return std::nullopt;
    const char32_t last = word.back();
    if (gender == Gender::Male) {
        for (const Fleeting& f : fleeting) {
            if (word == f.name)
                return Rule{f.cut, &kMasculineHard, f.stem};
        }
        if (isConsonant(last))
            return ruleOfConsonant(word, false);
        if (last == U'ь')
            return Rule{1, &kMasculineSoft};
        if (last == U'й')
            return Rule{1, endsWith(word, U"ий") ? &kMasculineIj : &kMasculineSoft};
    } else if (last == U'ь') {
        return Rule{1, &kFeminineSoft};
    }
    if (last == U'а' && isConsonant(letterBefore(word, 1)))
        return ruleOfA(word);
    if (endsWith(word, U"ия"))
        return Rule{1, &kFeminineIja};
    if (last == U'я' && !isVowel(letterBefore(word, 1)))
        return Rule{1, word == U"илья" ? &kFeminineJaStressed : &kFeminineJa};
    if (last == U'я')
        return Rule{1, &kFeminineJa}; // Майя
    return std::nullopt;
}

std::optional<Rule> patronymicRule(View word, Gender gender)
{
    static constexpr std::array<View, 4> stressed{U"ильич", U"кузьмич", U"фомич", U"лукич"};
    if (gender == Gender::Male && endsWith(word, U"ич"))
        return Rule{0, isOneOf(word, stressed) ? &kMasculineHard : &kMasculineSibilant};
    if (gender == Gender::Female && endsWith(word, U"на"))
        return Rule{1, &kFeminineA};
    return firstNameRule(word, gender);
}

bool isPatronymicMarker(View lowerWord)
{
    return lowerWord == U"оглы" || lowerWord == U"кызы" || lowerWord == U"улы" || lowerWord == U"гызы";
}

bool isMalePatronymic(View w)
{
    return endsWith(w, U"вич") || (endsWith(w, U"ич") && w.size() >= 5);
}

bool isFemalePatronymic(View w)
{
    return endsWith(w, U"вна") || endsWith(w, U"ична");
}

// How surely a word is a patronymic: 2 for -вич, -вна, -ична and the old -ич ones (Ильич),
// 1 for another -ич (a surname may end so: Бабич), else 0.
int patronymicLikeness(View w)
{
    static constexpr std::array<View, 4> old{U"ильич", U"кузьмич", U"фомич", U"лукич"};
    if (endsWith(w, U"вич") || isFemalePatronymic(w) || isOneOf(w, old))
        return 2;
    return isMalePatronymic(w) ? 1 : 0;
}

// The added letters in the word's own case: capitals when the word is written in capitals.
Text inCaseOf(View original, Text added)
{
    std::size_t letters = 0;
    for (const char32_t c : original) {
        if (!letters::isLetter(c))
            continue;
        if (!letters::isUpper(c))
            return added;
        ++letters;
    }
    if (letters < 2)
        return added;
    for (char32_t& c : added)
        c = letters::upper(c);
    return added;
}

Text inflected(View original, const Rule& rule, GrammaticalCase grammaticalCase)
{
    if (grammaticalCase == GrammaticalCase::Nominative || original.size() <= rule.cut)
        return Text(original);
    Text added(rule.stem);
    added += (*rule.endings)[static_cast<std::size_t>(grammaticalCase) - 1];
    return Text(original.substr(0, original.size() - rule.cut)) + inCaseOf(original, std::move(added));
}

// Declines each part of a hyphenated word by the rule for its own ending.
template <typename RuleOf>
Text inflectedParts(View word, GrammaticalCase grammaticalCase, RuleOf ruleOf)
{
    Text result;
    std::size_t start = 0;
    while (start <= word.size()) {
        std::size_t end = word.find(U'-', start);
        if (end == View::npos)
            end = word.size();
        const View part = word.substr(start, end - start);
        const Text lower = letters::lowered(part);
        const std::optional<Rule> rule = ruleOf(View(lower), start == 0, end == word.size());
        result += rule ? inflected(part, *rule, grammaticalCase) : Text(part);
        if (end == word.size())
            break;
        result.push_back(U'-');
        start = end + 1;
    }
    return result;
}

// A line cut into words and the blanks between them, each kept as written.
struct Tokens
{
    std::vector<View> words;
    std::vector<View> blanks; // blanks[i] stands before words[i]; one more after the last word
};

Tokens tokensOf(View line)
{
    Tokens tokens;
    std::size_t i = 0;
    for (;;) {
        const std::size_t blankStart = i;
        while (i < line.size() && letters::isBlank(line[i]))
            ++i;
        tokens.blanks.push_back(line.substr(blankStart, i - blankStart));
        if (i == line.size())
            return tokens;
        const std::size_t wordStart = i;
        while (i < line.size() && !letters::isBlank(line[i]))
            ++i;
        tokens.words.push_back(line.substr(wordStart, i - wordStart));
    }
}

Text joined(const Tokens& tokens, const std::vector<Text>& words)
{
    Text line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        line += tokens.blanks[i];
        line += words[i];
    }
    line += tokens.blanks.back();
    return line;
}

// Letters and inner hyphens only.
bool isLettersWord(View word)
{
    if (word.empty() || word.front() == U'-' || word.back() == U'-')
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == U'-' ? word[i - 1] == U'-' : !letters::isLetter(word[i]))
            return false;
    }
    return true;
}

bool partsStartCapital(View word)
{
    for (std::size_t i = 0; i < word.size(); ++i) {
        if ((i == 0 || word[i - 1] == U'-') && !letters::isUpper(word[i]))
            return false;
    }
    return true;
}

// A line read as a name: where its surname, first name and patronymic stand.
struct Name
{
    std::size_t surname = 0;
    std::optional<std::size_t> first;
    std::optional<std::size_t> patronymic;
    bool patronymicKept = false; // "Гейдар оглы": two words, as they are
    Gender gender = Gender::Male;
};

Gender genderOf(const std::vector<Text>& lower, const Name& name)
{
    static constexpr std::array<View, 46> maleInA{
        U"никита", U"илья",   U"фома",   U"кузьма", U"лука",   U"савва",  U"данила", U"гаврила", U"фока",
        U"мина",   U"иона",   U"илия",   U"захария", U"иеремия", U"исайя", U"муса",  U"иса",     U"хамза",
        U"мустафа", U"миша",  U"гриша",  U"паша",   U"петя",   U"ваня",   U"коля",   U"дима",    U"вова",
        U"серёжа", U"сережа", U"лёша",   U"леша",   U"алёша",  U"алеша",  U"витя",   U"юра",     U"толя",
        U"федя",   U"боря",   U"гоша",   U"стёпа",  U"степа",  U"лёва",   U"лева",   U"костя",   U"вася",
        U"сеня"};
    static constexpr std::array<View, 10> femaleInSoftSign{U"любовь", U"нинель", U"адель",  U"юдифь",  U"руфь",
                                                           U"эсфирь", U"ассоль", U"рахиль", U"изабель", U"жизель"};
    if (name.patronymic) {
        const View p = lower[*name.patronymic];
        if (name.patronymicKept) {
            const View marker = lower[*name.patronymic + 1];
            return marker == U"кызы" || marker == U"гызы" ? Gender::Female : Gender::Male;
        }
        if (isMalePatronymic(p))
            return Gender::Male;
        if (isFemalePatronymic(p) || endsWith(p, U"на"))
            return Gender::Female;
    }
    const View surname = lower[name.surname];
    bool femaleSurname = false;
    for (const View ending : {U"ова"sv, U"ева"sv, U"ёва"sv, U"ина"sv, U"ына"sv, U"ая"sv}) {
        femaleSurname = femaleSurname || endsWith(surname, ending);
    }
    if (name.first) {
        const View first = View(lower[*name.first]).substr(0, lower[*name.first].find(U'-'));
        if (isOneOf(first, maleInA))
            return Gender::Male;
        if (isOneOf(first, femaleInSoftSign) || endsWith(first, U"а") || endsWith(first, U"я"))
            return Gender::Female;
        // A consonant is a man's name but for a foreign woman's one (Элизабет): her surname
        // tells then.
        if (!first.empty() && !isVowel(first.back()))
            return femaleSurname ? Gender::Female : Gender::Male;
    }
    return femaleSurname ? Gender::Female : Gender::Male;
}

std::optional<Name> nameOf(const Tokens& tokens, const std::vector<Text>& lower)
{
    const std::size_t n = tokens.words.size();
    if (n == 0 || n > 4)
        return std::nullopt;
    Name name;
    std::size_t personal = n; // words before a patronymic marker
    if (n == 4) {
        if (isPatronymicMarker(lower[3]))
            personal = 3;
        else
            return std::nullopt;
    }
    bool capitals = true;
    for (std::size_t i = 0; i < personal; ++i) {
        if (!isLettersWord(tokens.words[i]))
            return std::nullopt;
        capitals = capitals && partsStartCapital(tokens.words[i]);
    }
    // Фамилия Имя Отчество, or Имя Отчество Фамилия when the second word is the likelier
    // patronymic.
    const int secondLikeness = personal == 3 ? patronymicLikeness(lower[1]) : 0;
    const int lastLikeness = personal == 3 ? patronymicLikeness(lower[2]) : 0;
    const bool patronymicSecond = n == 3 && secondLikeness > lastLikeness;
    const bool patronymicLast = personal == 3 && (n == 4 || (lastLikeness > 0 && !patronymicSecond));
    if (!capitals && !patronymicLast && !patronymicSecond)
        return std::nullopt;
    if (patronymicSecond) {
        name.first = 0;
        name.patronymic = 1;
        name.surname = 2;
    } else {
        name.surname = 0;
        if (personal >= 2)
            name.first = 1;
        if (personal == 3)
            name.patronymic = 2;
    }
    name.patronymicKept = n == 4;
    name.gender = genderOf(lower, name);
    return name;
}

// "И." or "А.-М." for a hyphenated name.
Text initialsOf(View word)
{
    Text result;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (i == 0 || word[i - 1] == U'-') {
            if (i > 0)
                result.push_back(U'-');
            result.push_back(letters::upper(word[i]));
            result.push_back(U'.');
        }
    }
    return result;
}

std::optional<Text> declinedName(const Tokens& tokens, const Name& name, GrammaticalCase grammaticalCase,
                                 Initials initials)
{
    const Gender gender = name.gender;
    std::vector<Text> words;
    words.reserve(tokens.words.size());
    for (std::size_t i = 0; i < tokens.words.size(); ++i) {
        const View word = tokens.words[i];
        if (i == name.surname) {
            words.push_back(inflectedParts(word, grammaticalCase, [gender](View part, bool, bool) {
                return surnameRule(part, gender);
            }));
        } else if (name.first && i == *name.first) {
            words.push_back(inflectedParts(word, grammaticalCase, [gender](View part, bool, bool) {
                return firstNameRule(part, gender);
            }));
        } else if (name.patronymic && i == *name.patronymic && !name.patronymicKept) {
            words.push_back(inflectedParts(word, grammaticalCase, [gender](View part, bool, bool) {
                return patronymicRule(part, gender);
            }));
        } else {
            words.emplace_back(word);
        }
    }
    if (initials == Initials::None)
        return joined(tokens, words);
    if (!name.first)
        return std::nullopt;
    Text letters = initialsOf(tokens.words[*name.first]);
    if (name.patronymic) {
        letters.push_back(U' ');
        letters += initialsOf(tokens.words[*name.patronymic]);
    }
    const Text& surnameWord = words[name.surname];
    return initials == Initials::AfterSurname ? surnameWord + U' ' + letters : letters + U' ' + surnameWord;
}

// The part of a word that declines, without the punctuation after it ("директор,").
View coreOf(View word)
{
    std::size_t end = word.size();
    while (end > 0 && View(U",;:!?)").find(word[end - 1]) != View::npos)
        --end;
    return word.substr(0, end);
}

bool isCyrillicWord(View lowerWord)
{
    if (lowerWord.empty() || lowerWord.front() == U'-' || lowerWord.back() == U'-')
        return false;
    for (const char32_t c : lowerWord) {
        if (!isCyrillic(c) && c != U'-')
            return false;
    }
    return true;
}

// A participle that governs the word after it ("исполняющий обязанности", "заведующий
// складом") is the head of the phrase itself.
bool governsNext(View participle, View next)
{
    if (!(endsWith(participle, U"щий") || endsWith(participle, U"щая") || endsWith(participle, U"щее")))
        return false;
    for (const View ending : {U"ом"sv, U"ем"sv, U"ами"sv, U"ями"sv, U"ой"sv, U"ей"sv}) {
        if (endsWith(next, ending))
            return !adjectiveRule(next);
    }
    return next == U"обязанности";
}

Text declinedPhrase(const Tokens& tokens, GrammaticalCase grammaticalCase)
{
    // The first part of these compounds stays: вице-президента, генерал-майора.
    static constexpr std::array<View, 9> keptFirstParts{U"вице",  U"экс",   U"генерал", U"штаб",   U"обер",
                                                        U"унтер", U"контр", U"премьер", U"лейб"};
    std::vector<Text> words;
    for (const View w : tokens.words)
        words.emplace_back(w);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const View core = coreOf(tokens.words[i]);
        const Text lower = letters::lowered(core);
        if (!isCyrillicWord(lower))
            break;
        const Text rest(tokens.words[i].substr(core.size()));
        const Text nextLower = i + 1 < words.size() ? letters::lowered(coreOf(tokens.words[i + 1])) : Text();
        if (const auto adjective = adjectiveRule(lower)) {
            words[i] = inflected(core, *adjective, grammaticalCase) + rest;
            if (!rest.empty() || governsNext(lower, nextLower))
                break;
            continue;
        }
        // An adverb before an adjective: "временно исполняющий".
        if (lower.back() == U'о' && !nextLower.empty() && adjectiveRule(nextLower))
            continue;
        words[i] = inflectedParts(core, grammaticalCase,
                                  [](View part, bool first, bool last) -> std::optional<Rule> {
                                      if (first && !last && isOneOf(part, keptFirstParts))
                                          return std::nullopt;
                                      return nounRule(part);
                                  })
            + rest;
        break;
    }
    return joined(tokens, words);
}

} // namespace

std::optional<std::string> declineLine(std::string_view line, GrammaticalCase grammaticalCase, Initials initials)
{
    const Text text = letters::decode(line);
    const Tokens tokens = tokensOf(text);
    std::vector<Text> lower;
    lower.reserve(tokens.words.size());
    for (const View w : tokens.words)
        lower.push_back(letters::lowered(w));
    if (const std::optional<Name> name = nameOf(tokens, lower)) {
        const std::optional<Text> declined = declinedName(tokens, *name, grammaticalCase, initials);
        if (!declined)
            return std::nullopt;
        return letters::encode(*declined);
    }
    if (initials != Initials::None)
        return std::nullopt;
    return letters::encode(declinedPhrase(tokens, grammaticalCase));
}

bool isPersonName(std::string_view line)
{
    const Text text = letters::decode(line);
    const Tokens tokens = tokensOf(text);
    const std::size_t n = tokens.words.size();
    if (n < 2 || n > 4)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!isLettersWord(tokens.words[i]))
            return false;
    }
    return n < 4 || isPatronymicMarker(letters::lowered(tokens.words[3]));
}

} // namespace vormid::forms

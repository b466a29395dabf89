// Kinds of a field: their names, the check of a value of each kind (published requisites of
// real banks and companies, and numbers made here by the published check-digit rules), and
// which forms suit which kind.

#include "forms/FieldKind.h"

#include <QStringList>
#include <QTest>

#include <array>
#include <string>

using namespace vormid::forms;

namespace {

// The problem, or "ok".
QString checked(FieldKind kind, const QString& value, const QString& bik = {})
{
    // No problem means the value is accepted. Handing back the message itself lets a test tell a
    // value refused for the right reason from one refused for another. The default empty БИК
    // stands for a form where that field is not filled in.
    const std::optional<std::string> problem = valueProblem(kind, value.toStdString(), bik.toStdString());
    return problem ? QString::fromStdString(*problem) : QStringLiteral("ok");
}

int d(const std::string& s, std::size_t i)
{
    // The character has to be a digit: nothing checks it here, and another character would put a
    // number outside 0 to 9 into the sums.
    return s[i] - '0';
}

// The check digits, computed as the tax service and the Bank of Russia publish them.
std::string withInn10Check(std::string nine)
{
    // One weight per digit. For 770708389 the products are 14, 28, 0, 21, 0, 72, 12, 48 and 72,
    // together 267; 267 % 11 is 3, which gives 7707083893, a number that checks_data lists as
    // valid.
    const std::array<int, 9> k{2, 4, 10, 3, 5, 9, 4, 6, 8};
    int sum = 0;
    for (std::size_t i = 0; i < 9; ++i)
        sum += d(nine, i) * k[i];
    // The remainder by 11 can be 10, which is no single digit; the second remainder turns it into
    // 0.
    return nine + std::to_string(sum % 11 % 10);
}

std::string withInn12Check(std::string ten)
{
    const std::array<int, 11> k{3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    // Two passes, the second over the digit that the first appended, so their order matters. Ten
    // digits use the weights from k[1] on, eleven use them from k[0]. For 5001007322 the first sum
    // is 148, and 148 % 11 = 5; the second is 141, and 141 % 11 = 9, giving 500100732259.
    for (std::size_t length = 10; length < 12; ++length) {
        int sum = 0;
        for (std::size_t i = 0; i < length; ++i)
            sum += d(ten, i) * k[11 - length + i];
        ten += std::to_string(sum % 11 % 10);
    }
    return ten;
}

std::string withOgrnCheck(const std::string& digits, unsigned long long modulus)
{
    // The whole number is divided, not a weighted sum of its digits; 14 digits still fit unsigned
    // long long. For 102770013219 the remainder by 11 is 5, giving 1027700132195. The 15-digit
    // kind uses 13: 30450011600015 leaves 7. A remainder of 10 or more keeps only its last digit.
    return digits + std::to_string(std::stoull(digits) % modulus % 10);
}

// The control key is the account's ninth digit: the lowest digits of the products of the 23
// digits (key set to 0) with 7, 1, 3 ... summed, the sum's lowest digit times 3, its lowest digit.
std::string withAccountKey(const std::string& prefix, std::string account)
{
    // The key's own place must count as 0 while the sum is taken, whatever the caller put there.
    // The account is a copy, so the caller's string stays as it was.
    account[8] = '0';
    const std::string all = prefix + account;
    int sum = 0;
    // Each product is cut to its last digit before it is added. For prefix 025 and the account
    // 30101810000000000225 the sum is 38; its last digit 8 times 3 is 24, so the key is 4 and the
    // account becomes 30101810400000000225.
    for (std::size_t i = 0; i < all.size(); ++i)
        sum += d(all, i) * std::array<int, 3>{7, 1, 3}[i % 3] % 10;
    account[8] = static_cast<char>('0' + sum % 10 * 3 % 10);
    return account;
}

// The same number with its digit at position i changed to each other digit.
QStringList otherDigitsAt(const std::string& number, std::size_t i)
{
    // Yields nine numbers. The digit already there is skipped, since that number is the valid one.
    QStringList others;
    for (char c = '0'; c <= '9'; ++c) {
        if (c == number[i])
            continue;
        std::string changed = number;
        changed[i] = c;
        others.append(QString::fromStdString(changed));
    }
    return others;
}

} // namespace

class tst_FieldKind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names();
    void checks_data();
    void checks();
    void computedCheckDigits();
    void formSuits_data();
    void formSuits();
};

void tst_FieldKind::names()
{
    QStringList names;
    // Each name must lead back to its own kind, so two kinds can't share a name. The list compared
    // afterwards also fixes the order in which fieldKinds gives them.
    for (const FieldKind kind : fieldKinds()) {
        names.append(QString::fromStdString(std::string(kindName(kind))));
        QCOMPARE(kindNamed(kindName(kind)), std::optional<FieldKind>(kind));
    }
    QCOMPARE(names, (QStringList{"Текст", "Многострочный текст", "Число", "Сумма", "Дата", "Номер", "ФИО", "ИНН",
                                 "КПП", "ОГРН", "БИК", "Расчётный счёт", "Корр. счёт"}));
    QCOMPARE(kindNamed("текст"), std::optional<FieldKind>(FieldKind::Text));
    // Typed with е for ё and with two spaces, the name is still recognised; the line before shows
    // the same for a small first letter.
    QCOMPARE(kindNamed("Расчетный  счет"), std::optional<FieldKind>(FieldKind::Account));
    QCOMPARE(kindNamed("номер"), std::optional<FieldKind>(FieldKind::DocumentNumber));
    QVERIFY(!kindNamed("Телефон"));
    QCOMPARE(storedKind("Текст"), FieldKind::Text);
    QCOMPARE(storedKind(""), FieldKind::Text);
    // An unknown name gives no kind from kindNamed but Text from storedKind, so a stored field
    // whose kind isn't recognised is still usable as plain text.
    QCOMPARE(storedKind("Телефон"), FieldKind::Text);
    QCOMPARE(storedKind("ИНН"), FieldKind::Inn);
}

void tst_FieldKind::checks_data()
{
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("bik");
    QTest::addColumn<QString>("expected");

    // Messages expected in several rows are kept in one place. They are compared word for word, so
    // a change to the wording in the checks has to be made here as well.
    const QString inn = QStringLiteral("ИНН — 10 цифр у организации или 12 у физического лица");
    const QString innDigits = QStringLiteral("Контрольные цифры ИНН не сходятся: проверьте номер");
    const QString kpp = QStringLiteral("КПП — 9 знаков: 4 цифры, 2 цифры или заглавные латинские буквы, 3 цифры");
    const QString ogrn = QStringLiteral("ОГРН — 13 цифр, ОГРНИП — 15 цифр");
    const QString bik = QStringLiteral("БИК — 9 цифр, начинается с 04");
    const QString account = QStringLiteral("Расчётный счёт — 20 цифр");
    const QString corr = QStringLiteral("Корр. счёт — 20 цифр, начинается с 301");
    const auto key = [](const char* b) {
        return QStringLiteral("Контрольный ключ счёта не сходится с БИК %1: проверьте счёт и БИК").arg(b);
    };
    const auto corrKey = [](const char* b) {
        return QStringLiteral("Контрольный ключ корр. счёта не сходится с БИК %1: проверьте счёт и БИК").arg(b);
    };

    QTest::newRow("Текст takes anything") << FieldKind::Text << "что угодно, 12,3,4" << "" << "ok";
    QTest::newRow("Многострочный текст takes lines") << FieldKind::MultilineText << "строка\nещё строка" << "" << "ok";
    QTest::newRow("empty fits every kind") << FieldKind::Inn << "" << "" << "ok";
    QTest::newRow("blank fits every kind") << FieldKind::Date << "  " << "" << "ok";

    QTest::newRow("Число") << FieldKind::Number << "1 234,5" << "" << "ok";
    QTest::newRow("Число negative") << FieldKind::Number << "-5" << "" << "ok";
    QTest::newRow("Число letters") << FieldKind::Number << "пять" << ""
                                   << "Не число: нужны цифры, например 1 234,5";
    // One more than the largest number allowed, 999 999 999 999.
    QTest::newRow("Число too large") << FieldKind::Number << "1000000000000" << ""
                                     << "Слишком большое число: не больше 999 999 999 999";
    QTest::newRow("Сумма") << FieldKind::Amount << "150 000,00" << "" << "ok";
    QTest::newRow("Сумма two commas") << FieldKind::Amount << "12,3,4" << ""
                                      << "Не сумма: нужны рубли и копейки цифрами, например 150 000,00";
    QTest::newRow("Сумма negative") << FieldKind::Amount << "-1" << "" << "Сумма не может быть отрицательной";
    QTest::newRow("Сумма three decimals") << FieldKind::Amount << "1,005" << ""
                                          << "В сумме не больше двух знаков после запятой";
    QTest::newRow("Сумма two lines") << FieldKind::Amount << "1\n2" << "" << "Сумма пишется в одну строку";
    QTest::newRow("Дата") << FieldKind::Date << "5.3.2026" << "" << "ok";
    QTest::newRow("Дата no such day") << FieldKind::Date << "29.02.2025" << "" << "Такой даты нет в календаре";
    QTest::newRow("Дата shape") << FieldKind::Date << "2026-03-05" << ""
                                << "Не дата: нужны день, месяц и год, например 05.03.2026";

    const QString number = QStringLiteral("Номер — целое число от 1, например 15");
    // Zero, a fraction, a sign in front and a number too large all get this one message, while
    // blanks around the digits are accepted.
    QTest::newRow("Номер") << FieldKind::DocumentNumber << "15" << "" << "ok";
    QTest::newRow("Номер blanks around") << FieldKind::DocumentNumber << " 15 " << "" << "ok";
    QTest::newRow("Номер zero") << FieldKind::DocumentNumber << "0" << "" << number;
    QTest::newRow("Номер fraction") << FieldKind::DocumentNumber << "15,5" << "" << number;
    QTest::newRow("Номер with a sign") << FieldKind::DocumentNumber << "№15" << "" << number;
    QTest::newRow("Номер too large") << FieldKind::DocumentNumber << "1000000000" << "" << number;

    const QString name = QStringLiteral("ФИО — два или три слова из букв и дефисов, например Иванов Иван Иванович");
    QTest::newRow("ФИО three words") << FieldKind::PersonName << "Иванов Иван Иванович" << "" << "ok";
    QTest::newRow("ФИО two words") << FieldKind::PersonName << "Римская-Корсакова Анна" << "" << "ok";
    // Four words pass here because the last belongs to the patronymic. The row with another fourth
    // word, further down, is refused, so the number of words alone doesn't decide.
    QTest::newRow("ФИО оглы") << FieldKind::PersonName << "Мамедов Рашид Гейдар оглы" << "" << "ok";
    QTest::newRow("ФИО one word") << FieldKind::PersonName << "Иванов" << "" << name;
    QTest::newRow("ФИО four words") << FieldKind::PersonName << "Иванов Иван Иванович младший" << "" << name;
    QTest::newRow("ФИО initials") << FieldKind::PersonName << "Иванов И. И." << "" << name;
    QTest::newRow("ФИО digit") << FieldKind::PersonName << "Иванов Иван 2" << "" << name;
    QTest::newRow("ФИО loose hyphen") << FieldKind::PersonName << "Иванов - Иван" << "" << name;

    // Published requisites: ПАО Сбербанк, Банк ВТБ, АО «Альфа-Банк», ООО «Яндекс».
    QTest::newRow("ИНН Сбербанк") << FieldKind::Inn << "7707083893" << "" << "ok";
    QTest::newRow("ИНН ВТБ") << FieldKind::Inn << "7702070139" << "" << "ok";
    QTest::newRow("ИНН Альфа-Банк") << FieldKind::Inn << "7728168971" << "" << "ok";
    QTest::newRow("ИНН Яндекс") << FieldKind::Inn << "7736207543" << "" << "ok";
    QTest::newRow("ИНН of a person") << FieldKind::Inn << "500100732259" << "" << "ok";
    QTest::newRow("ИНН blanks at the ends") << FieldKind::Inn << " 7707083893 " << "" << "ok";
    QTest::newRow("ИНН check digit wrong") << FieldKind::Inn << "7707083894" << "" << innDigits;
    // The valid number ends in 59. Here the 11th digit is 6 instead of 5, and in the next row the
    // 12th is 8 instead of 9, so each of the two check digits is tried on its own.
    QTest::newRow("ИНН of a person, 11th digit wrong") << FieldKind::Inn << "500100732269" << "" << innDigits;
    QTest::newRow("ИНН of a person, 12th digit wrong") << FieldKind::Inn << "500100732258" << "" << innDigits;
    QTest::newRow("ИНН 9 digits") << FieldKind::Inn << "770708389" << "" << inn;
    QTest::newRow("ИНН 11 digits") << FieldKind::Inn << "77070838931" << "" << inn;
    QTest::newRow("ИНН a letter") << FieldKind::Inn << "7707O83893" << "" << inn;
    // Blanks are forgiven at the ends only, as the row with blanks there shows; one inside makes
    // the value fail as not being 10 or 12 digits.
    QTest::newRow("ИНН a blank inside") << FieldKind::Inn << "7707 083893" << "" << inn;

    QTest::newRow("КПП Сбербанк") << FieldKind::Kpp << "773601001" << "" << "ok";
    QTest::newRow("КПП with letters") << FieldKind::Kpp << "7736AB001" << "" << "ok";
    QTest::newRow("КПП 8 characters") << FieldKind::Kpp << "77360100" << "" << kpp;
    QTest::newRow("КПП small letters") << FieldKind::Kpp << "7736ab001" << "" << kpp;
    // The letter looks like a Latin A but is Cyrillic, which the message rules out: only capital
    // Latin letters may stand in the fifth and sixth places.
    QTest::newRow("КПП Cyrillic letter") << FieldKind::Kpp << "7736А0001" << "" << kpp;
    QTest::newRow("КПП letter at the end") << FieldKind::Kpp << "77360100A" << "" << kpp;

    QTest::newRow("ОГРН Сбербанк") << FieldKind::Ogrn << "1027700132195" << "" << "ok";
    QTest::newRow("ОГРН ВТБ") << FieldKind::Ogrn << "1027739609391" << "" << "ok";
    QTest::newRow("ОГРН Яндекс") << FieldKind::Ogrn << "1027700229193" << "" << "ok";
    QTest::newRow("ОГРНИП") << FieldKind::Ogrn << "304500116000157" << "" << "ok";
    QTest::newRow("ОГРН check digit wrong") << FieldKind::Ogrn << "1027700132196" << ""
                                            << "Контрольная цифра ОГРН не сходится: проверьте номер";
    QTest::newRow("ОГРНИП check digit wrong") << FieldKind::Ogrn << "304500116000158" << ""
                                              << "Контрольная цифра ОГРНИП не сходится: проверьте номер";
    QTest::newRow("ОГРН 14 digits") << FieldKind::Ogrn << "10277001321950" << "" << ogrn;

    QTest::newRow("БИК Сбербанк") << FieldKind::Bik << "044525225" << "" << "ok";
    QTest::newRow("БИК Альфа-Банк") << FieldKind::Bik << "044525593" << "" << "ok";
    QTest::newRow("БИК not 04") << FieldKind::Bik << "054525225" << "" << bik;
    QTest::newRow("БИК 8 digits") << FieldKind::Bik << "04452522" << "" << bik;
    QTest::newRow("БИК a letter") << FieldKind::Bik << "04452522A" << "" << bik;

    QTest::newRow("корр. счёт Сбербанк") << FieldKind::CorrespondentAccount << "30101810400000000225" << "044525225"
                                         << "ok";
    QTest::newRow("корр. счёт ВТБ") << FieldKind::CorrespondentAccount << "30101810700000000187" << "044525187"
                                    << "ok";
    QTest::newRow("корр. счёт Альфа-Банк") << FieldKind::CorrespondentAccount << "30101810200000000593"
                                           << "044525593" << "ok";
    // Without a БИК there is nothing to reckon the key against, so only the length and the leading
    // 301 are checked.
    QTest::newRow("корр. счёт without БИК") << FieldKind::CorrespondentAccount << "30101810400000000225" << ""
                                            << "ok";
    // The account is well formed, but its key belongs to another БИК. The fifth and sixth digits
    // of this one give the prefix 030, the sum becomes 34 and the key would have to be 2, not 4.
    QTest::newRow("корр. счёт, БИК of another region") << FieldKind::CorrespondentAccount << "30101810400000000225"
                                                       << "044030653" << corrKey("044030653");
    QTest::newRow("корр. счёт, key wrong") << FieldKind::CorrespondentAccount << "30101810500000000225"
                                           << "044525225" << corrKey("044525225");
    QTest::newRow("корр. счёт not 301") << FieldKind::CorrespondentAccount << "40101810400000000225" << "" << corr;
    QTest::newRow("корр. счёт 19 digits") << FieldKind::CorrespondentAccount << "3010181040000000022" << "" << corr;
    // The key is the wrong one from the row above, yet the account passes: when the other field
    // holds no proper БИК, the key is not compared.
    QTest::newRow("корр. счёт, БИК field not a БИК") << FieldKind::CorrespondentAccount << "30101810500000000225"
                                                     << "12345" << "ok";

    // Accounts whose key was computed by the rule for the bank's БИК.
    QTest::newRow("счёт in Сбербанк") << FieldKind::Account << "40702810938000000001" << "044525225" << "ok";
    QTest::newRow("счёт in Альфа-Банк") << FieldKind::Account << "40817810300000012345" << "044525593" << "ok";
    // The last three digits of the БИК enter the sum. With 593 it is 91, which gives the key 3
    // that the account has; with 225 it is 79, and 9 times 3 is 27, which would need a 7.
    QTest::newRow("счёт against another bank") << FieldKind::Account << "40817810300000012345" << "044525225"
                                               << key("044525225");
    QTest::newRow("счёт without БИК") << FieldKind::Account << "40817810300000012345" << "" << "ok";
    QTest::newRow("счёт 21 digits") << FieldKind::Account << "408178103000000123450" << "" << account;
    QTest::newRow("счёт letters") << FieldKind::Account << "4081781030000001234X" << "" << account;
    QTest::newRow("счёт leading zeros kept") << FieldKind::Account << "00000000000000000000" << "" << "ok";
}

void tst_FieldKind::checks()
{
    QFETCH(FieldKind, kind);
    QFETCH(QString, value);
    QFETCH(QString, bik);
    QFETCH(QString, expected);

    QCOMPARE(checked(kind, value, bik), expected);
}

// Numbers made here by the rules pass; changing their check digit to any other digit fails.
void tst_FieldKind::computedCheckDigits()
{
    // Nine digits each, the length that the fixed prefixes and substr positions below count on.
    // The one with leading zeros shows that numbers are handled as text and keep their length.
    const std::array<const char*, 5> seeds{"770708389", "500100732", "123456789", "000000001", "987654321"};
    for (const std::string seed : seeds) {
        const std::string inn10 = withInn10Check(seed);
        const std::string inn12 = withInn12Check(seed + "7");
        const std::string ogrn = withOgrnCheck("102" + seed, 11);
        const std::string ogrnip = withOgrnCheck("30450" + seed, 13);
        // Nine digits starting with 04, as the check of a БИК wants. From the first seed this
        // makes 040708389.
        const std::string bik = "04" + seed.substr(2, 7);
        // 8 + 1 + 9 + 2 = 20 digits, the 0 in the ninth place being the key's. The prefix is the
        // last three digits of the БИК, 389 for the first seed.
        const std::string account = withAccountKey(bik.substr(6), "40702810" + std::string("0") + seed + "00");
        // A correspondent account takes a different prefix: 0 and the fifth and sixth digits of
        // the БИК, 008 for the first seed. The account ends with the last three digits of the БИК,
        // again 20 digits in all.
        const std::string corr = withAccountKey("0" + bik.substr(4, 2), "30101810" + std::string("0") + "00000000" + bik.substr(6));

        const std::array<std::pair<FieldKind, std::string>, 6> valid{
            {{FieldKind::Inn, inn10}, {FieldKind::Inn, inn12}, {FieldKind::Ogrn, ogrn}, {FieldKind::Ogrn, ogrnip},
             {FieldKind::Account, account}, {FieldKind::CorrespondentAccount, corr}}};
        for (const auto& [kind, number] : valid) {
            const QString value = QString::fromStdString(number);
            QCOMPARE(checked(kind, value, QString::fromStdString(bik)), QStringLiteral("ok"));
            // The key sits inside an account, at index 8; the other numbers end with their check
            // digit. For a 12-digit ИНН this reaches only the 12th, so the 11th has its own loop
            // at the end.
            const std::size_t checkAt = kind == FieldKind::Account || kind == FieldKind::CorrespondentAccount
                ? 8
                : number.size() - 1;
            for (const QString& other : otherDigitsAt(number, checkAt))
                QVERIFY2(checked(kind, other, QString::fromStdString(bik)) != QStringLiteral("ok"), qPrintable(other));
        }
        // A person's ИНН has two check digits: the 11th wrong is caught as well as the 12th.
        for (const QString& other : otherDigitsAt(inn12, 10))
            QVERIFY2(checked(FieldKind::Inn, other) != QStringLiteral("ok"), qPrintable(other));
    }
}

void tst_FieldKind::formSuits_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<bool>("suits");

    // Each row pairs a form, as it would be typed after the colon in an anchor, with a kind.
    // Amount forms go with amounts and numbers, case and initials forms with names, and date forms
    // with dates, while plain text takes forms of each sort.
    QTest::newRow("сумма прописью, ФИО") << "сумма прописью" << FieldKind::PersonName << false;
    QTest::newRow("сумма прописью, Сумма") << "сумма прописью" << FieldKind::Amount << true;
    QTest::newRow("прописью, Сумма") << "прописью" << FieldKind::Amount << true;
    QTest::newRow("число, Число") << "число" << FieldKind::Number << true;
    QTest::newRow("сумма, Число") << "сумма" << FieldKind::Number << true;
    QTest::newRow("дата, Сумма") << "дата" << FieldKind::Amount << false;
    QTest::newRow("дата, Дата") << "дата" << FieldKind::Date << true;
    QTest::newRow("дата полностью, Дата") << "дата полностью" << FieldKind::Date << true;
    QTest::newRow("число, Дата") << "число" << FieldKind::Date << false;
    QTest::newRow("родительный, Дата") << "родительный" << FieldKind::Date << false;
    QTest::newRow("родительный, ФИО") << "родительный" << FieldKind::PersonName << true;
    QTest::newRow("инициалы спереди, ФИО") << "инициалы спереди" << FieldKind::PersonName << true;
    QTest::newRow("дательный инициалы, ФИО") << "дательный инициалы" << FieldKind::PersonName << true;
    QTest::newRow("сумма, ФИО") << "сумма" << FieldKind::PersonName << false;
    QTest::newRow("сумма, Текст") << "сумма" << FieldKind::Text << true;
    QTest::newRow("родительный, Текст") << "родительный" << FieldKind::Text << true;
    QTest::newRow("инициалы, Многострочный текст") << "инициалы" << FieldKind::MultilineText << true;
    // An ИНН consists of digits but is not a quantity, so a number form doesn't suit it; the same
    // goes for the account and the sum form below.
    QTest::newRow("число, ИНН") << "число" << FieldKind::Inn << false;
    QTest::newRow("число, Номер") << "число" << FieldKind::DocumentNumber << true;
    QTest::newRow("прописью, Номер") << "прописью" << FieldKind::DocumentNumber << true;
    QTest::newRow("номер/год, Номер") << "номер/год" << FieldKind::DocumentNumber << true;
    // A document number can be written as a number or in words, but not as money. The form with
    // the year suits it and not an ordinary number.
    QTest::newRow("сумма, Номер") << "сумма" << FieldKind::DocumentNumber << false;
    QTest::newRow("номер/год, Число") << "номер/год" << FieldKind::Number << false;
    QTest::newRow("номер/год, Текст") << "номер/год" << FieldKind::Text << true;
    QTest::newRow("родительный, БИК") << "родительный" << FieldKind::Bik << false;
    QTest::newRow("сумма, Расчётный счёт") << "сумма" << FieldKind::Account << false;
}

void tst_FieldKind::formSuits()
{
    QFETCH(QString, form);
    QFETCH(FieldKind, kind);
    QFETCH(bool, suits);

    const std::optional<Form> parsed = parseForm(form.toStdString());
    // Checked first, because the form is dereferenced next; a form in the table that can't be
    // parsed fails here.
    QVERIFY(parsed);
    // The qualified name is needed: inside this class a plain formSuits would find the test slot
    // of the same name and hide the function under test.
    QCOMPARE(vormid::forms::formSuits(*parsed, kind), suits);
    if (!suits) {
        // The 5 is just a field number to be found again in the message. The anchor must be quoted
        // with the form as it was typed, followed by the kind's name.
        QCOMPARE(QString::fromStdString(unsuitedFormMessage(5, parsed->text(), kind)),
                 QStringLiteral("<q5:%1> у поля вида «%2»").arg(form, QString::fromStdString(std::string(kindName(kind)))));
    }
}

QTEST_GUILESS_MAIN(tst_FieldKind)
#include "tst_FieldKind.moc"

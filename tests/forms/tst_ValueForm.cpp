// Forms of a value: their names, numbers, amounts in figures and in words, dates, what each
// refuses and why, line breaks, the message that names a wrong value, and the anchor that
// names a form. The number words are also compared with libnumbertext's, written apart
// from the forms' own tables.

#include "forms/AnchorForm.h"
#include "forms/ValueForm.h"

#include <Numbertext.hxx>

#include <QDate>
#include <QTest>

#include <cstdint>

using namespace vormid::forms;

namespace {

// '_' stands for the no-break space (U+00A0) in expected texts.
QString nb(const char* text)
{
    // Typed this way, a no-break space can be told from a plain blank in the source. An expected
    // text therefore can't contain a real underscore.
    return QString::fromUtf8(text).replace(QLatin1Char('_'), QChar(0x00A0));
}

// The result, or "!" and the reason when the form refuses the value.
QString applied(const QString& form, const QString& value)
{
    // Folding both outcomes into one string lets a row state either a text or a refusal in a
    // single column. An unknown form name also comes back as a refusal, with its own reason.
    const FormResult result = applyForm(form.toStdString(), value.toStdString());
    return result.ok() ? QString::fromStdString(result.text) : QStringLiteral("!") + QString::fromStdString(result.reason);
}

// Spells out what parseForm understood, so that one string comparison checks kind, case, initials
// and capital together, as in "Declined case 2 initials after".
QString described(const std::optional<Form>& form)
{
    if (!form)
        return QStringLiteral("unknown");
    // Indexed by the value of Form::Kind, so the names must stand in the order of the enumerators.
    // A kind added to the enum needs its name at the same place here, or the index runs past the
    // end or picks a neighbour.
    static const char* const kinds[] = {"Number", "NumberInWords", "Amount", "AmountInWords", "Date", "DateInFull", "Declined",
                                         "NumberAndYear"};
    QString text = QString::fromLatin1(kinds[static_cast<int>(form->kind())]);
    if (form->kind() == Form::Kind::Declined) {
        // The case is written as its enumerator's number: the rows expect 1 for родительный up to
        // 5 for предложный, and 0 when only initials are asked for.
        text += QStringLiteral(" case %1").arg(static_cast<int>(form->grammaticalCase()));
        if (form->initials() == Initials::AfterSurname)
            text += QStringLiteral(" initials after");
        if (form->initials() == Initials::BeforeSurname)
            text += QStringLiteral(" initials before");
    }
    // Added last and for each kind, because the capital is a property of how the form was typed
    // and not of what it does.
    if (form->capital())
        text += QStringLiteral(" capital");
    return text;
}

} // namespace

// Each test with a _data slot runs once per row, and a failed check ends only that row. The tests
// without one build their cases in the body.
class tst_ValueForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formNames_data();
    void formNames();
    void forms_data();
    void forms();
    void numberAndYear_data();
    void numberAndYear();
    void amountInWords_data();
    void amountInWords();
    void wordsAgreeWithLibnumbertext();
    void problemMessage();
    void anchorInner_data();
    void anchorInner();
    void anchorText();
};

// The third column is what Form::text() must return. For names that are no form it stays empty and
// isn't compared.
void tst_ValueForm::formNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("written"); // Form::text()

    QTest::newRow("число") << "число" << "Number" << "число";
    QTest::newRow("прописью") << "прописью" << "NumberInWords" << "прописью";
    QTest::newRow("сумма") << "сумма" << "Amount" << "сумма";
    QTest::newRow("сумма прописью") << "сумма прописью" << "AmountInWords" << "сумма прописью";
    QTest::newRow("дата") << "дата" << "Date" << "дата";
    QTest::newRow("дата полностью") << "дата полностью" << "DateInFull" << "дата полностью";
    QTest::newRow("родительный") << "родительный" << "Declined case 1" << "родительный";
    QTest::newRow("дательный") << "дательный" << "Declined case 2" << "дательный";
    QTest::newRow("винительный") << "винительный" << "Declined case 3" << "винительный";
    QTest::newRow("творительный") << "творительный" << "Declined case 4" << "творительный";
    QTest::newRow("предложный") << "предложный" << "Declined case 5" << "предложный";
    // Initials without a case leave the name in case 0, the nominative, and put the initials after
    // the surname unless "спереди" follows.
    QTest::newRow("инициалы") << "инициалы" << "Declined case 0 initials after" << "инициалы";
    QTest::newRow("инициалы спереди") << "инициалы спереди" << "Declined case 0 initials before" << "инициалы спереди";
    QTest::newRow("case and initials") << "дательный инициалы" << "Declined case 2 initials after" << "дательный инициалы";
    QTest::newRow("case and initials in front")
        << "родительный инициалы спереди" << "Declined case 1 initials before" << "родительный инициалы спереди";
    // Letter case doesn't matter for recognising a form, but the first letter decides the capital
    // of the result. The written text keeps the typed letters and loses only the extra blanks,
    // including the tab at the end.
    QTest::newRow("letter case and blanks")
        << "  Сумма   ПРОПИСЬЮ\t" << "AmountInWords capital" << "Сумма ПРОПИСЬЮ";
    // A name pasted from a document may hold U+00A0 between its words; it separates them like a
    // blank and is written back as one.
    QTest::newRow("no-break space between words") << nb("СУММА_прописью") << "AmountInWords capital" << "СУММА прописью";
    QTest::newRow("capital case") << "Творительный Инициалы Спереди" << "Declined case 4 initials before capital"
                                  << "Творительный Инициалы Спереди";
    QTest::newRow("номер/год") << "номер/год" << "NumberAndYear" << "номер/год";
    // Blanks around the slash are accepted, and text() keeps them, so the name isn't rewritten to
    // "Номер/год".
    QTest::newRow("номер / год") << "Номер / год" << "NumberAndYear capital" << "Номер / год";
    QTest::newRow("misspelt") << "прописю" << "unknown" << "";
    QTest::newRow("empty") << "" << "unknown" << "";
    QTest::newRow("blank") << "   " << "unknown" << "";
    // From here on the words are known ones in a wrong number, order or combination: the case
    // comes first, then the initials, then "спереди", each at most once and with nothing left
    // over.
    QTest::newRow("word too many") << "сумма прописью спереди" << "unknown" << "";
    QTest::newRow("initials behind") << "инициалы сзади" << "unknown" << "";
    QTest::newRow("in front alone") << "спереди" << "unknown" << "";
    QTest::newRow("two cases") << "родительный родительный" << "unknown" << "";
    // The nominative is case 0 inside, yet it has no name to ask for it by.
    QTest::newRow("nominative is no form") << "именительный" << "unknown" << "";
    QTest::newRow("initials before the case") << "инициалы родительный" << "unknown" << "";
    QTest::newRow("words run together") << "суммапрописью" << "unknown" << "";
    QTest::newRow("number in words is прописью") << "число прописью" << "unknown" << "";
}

void tst_ValueForm::formNames()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, written);

    const std::optional<Form> form = parseForm(text.toStdString());
    QCOMPARE(described(form), expected);
    // Guards the dereference, and a row that wrongly got no form has already failed in the
    // comparison above.
    if (form)
        QCOMPARE(QString::fromStdString(form->text()), written);
}

// One table for the forms that need nothing but a value. Rows run form by form: first values that
// are accepted and how they are written, then those refused with the exact reason.
void tst_ValueForm::forms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // "!reason" when the form refuses the value

    // число
    QTest::newRow("число: grouped") << "число" << "150000" << nb("150_000");
    QTest::newRow("число: decimal comma") << "число" << "1234,5" << nb("1_234,5");
    // The decimals stay as typed, so the zero in 1234.50 survives; only the point becomes a comma.
    QTest::newRow("число: decimal point") << "число" << "1234.50" << nb("1_234,50");
    QTest::newRow("число: blanks between thousands") << "число" << "1 234 567" << nb("1_234_567");
    QTest::newRow("число: no-break spaces") << "число" << nb("1_234_567") << nb("1_234_567");
    // Blanks, no-break spaces and both kinds of apostrophe may separate thousands in the input.
    // The output uses U+00A0 whichever was typed.
    QTest::newRow("число: apostrophes") << "число" << "1'234'567" << nb("1_234_567");
    QTest::newRow("число: typographic apostrophes") << "число" << "1’234’567" << nb("1_234_567");
    QTest::newRow("число: three digits") << "число" << "999" << "999";
    QTest::newRow("число: zero") << "число" << "0" << "0";
    QTest::newRow("число: below one") << "число" << "0,75" << "0,75";
    QTest::newRow("число: negative") << "число" << "-1234,5" << nb("-1_234,5");
    // The typed sign here is U+2212, which is read as a minus but written back as the plain
    // hyphen.
    QTest::newRow("число: minus sign") << "число" << "−42" << "-42";
    QTest::newRow("число: leading zeros") << "число" << "007" << "7";
    // Blanks and line breaks at the ends are dropped before reading, so this trailing break
    // doesn't make it a value of several lines.
    QTest::newRow("число: blanks around") << "число" << " 150000\n" << nb("150_000");
    QTest::newRow("число: largest") << "число" << "999999999999" << nb("999_999_999_999");
    QTest::newRow("число: two commas") << "число" << "12,3,4" << "!не число";
    // A point can only be the decimal mark, so it may appear once; taking it for a thousands
    // separator would make 1.234 ambiguous.
    QTest::newRow("число: points between thousands") << "число" << "1.234.567" << "!не число";
    // Once a number is grouped, the first group has one to three digits and the later ones exactly
    // three, with a single separator between them. This row and the next two break one of these
    // each.
    QTest::newRow("число: group of two") << "число" << "12 34" << "!не число";
    QTest::newRow("число: first group of four") << "число" << "1234 567" << "!не число";
    QTest::newRow("число: two blanks") << "число" << "1  234" << "!не число";
    QTest::newRow("число: letters") << "число" << "abc" << "!не число";
    QTest::newRow("число: with a unit") << "число" << "5 руб." << "!не число";
    QTest::newRow("число: no whole part") << "число" << ",5" << "!не число";
    QTest::newRow("число: no fraction after the comma") << "число" << "5," << "!не число";
    QTest::newRow("число: plus") << "число" << "+5" << "!не число";
    // One more than the largest value accepted above. It is a proper number, so the reason speaks
    // of its size and not of how it is written.
    QTest::newRow("число: too large") << "число" << "1000000000000" << "!слишком большое число";
    // A line break inside the value gets a longer reason, since "не число" alone would puzzle a
    // user whose lines are numbers.
    QTest::newRow("число: two lines") << "число" << "1\n2" << "!не число: значение в несколько строк";

    // прописью
    QTest::newRow("прописью: 150000") << "прописью" << "150000" << "сто пятьдесят тысяч";
    QTest::newRow("прописью: 21") << "прописью" << "21" << "двадцать один";
    QTest::newRow("прописью: одна тысяча") << "прописью" << "1000" << "одна тысяча";
    QTest::newRow("прописью: две тысячи") << "прописью" << "2 000" << "две тысячи";
    QTest::newRow("прописью: zero") << "прописью" << "0" << "ноль";
    QTest::newRow("прописью: a million") << "прописью" << "1 000 000" << "один миллион";
    // What counts is the value of the fraction and not its presence: 5,00 is whole, while 1,5
    // below is refused.
    QTest::newRow("прописью: zero fraction") << "прописью" << "5,00" << "пять";
    QTest::newRow("прописью: negative") << "прописью" << "-7" << "минус семь";
    QTest::newRow("прописью: fraction") << "прописью" << "1,5" << "!не целое число";
    QTest::newRow("прописью: letters") << "прописью" << "пять" << "!не число";
    QTest::newRow("Прописью: capital") << "Прописью" << "21" << "Двадцать один";

    // сумма
    QTest::newRow("сумма: whole") << "сумма" << "150000" << nb("150_000,00");
    // An amount has exactly two decimals in the output, so ,5 is filled up to ,50.
    QTest::newRow("сумма: one decimal") << "сумма" << "150000,5" << nb("150_000,50");
    QTest::newRow("сумма: below one") << "сумма" << "0,5" << "0,50";
    QTest::newRow("сумма: decimal point") << "сумма" << "1234.56" << nb("1_234,56");
    QTest::newRow("сумма: grouped") << "сумма" << "1 000 000,01" << nb("1_000_000,01");
    QTest::newRow("сумма: zero") << "сумма" << "0" << "0,00";
    QTest::newRow("сумма: largest") << "сумма" << "999 999 999 999,99" << nb("999_999_999_999,99");
    // The forms число and прописью take a minus, the amount forms don't.
    QTest::newRow("сумма: negative") << "сумма" << "-5" << "!отрицательная сумма";
    // A third decimal is refused and not rounded: a form must not change the sum a user typed.
    QTest::newRow("сумма: three decimals") << "сумма" << "1,234" << "!больше двух знаков после запятой";
    QTest::newRow("сумма: two commas") << "сумма" << "12,3,4" << "!не сумма";
    QTest::newRow("сумма: too large") << "сумма" << "1000000000000" << "!слишком большая сумма";
    QTest::newRow("сумма: two lines") << "сумма" << "5\n6" << "!не сумма: значение в несколько строк";
    // Amounts in words refuse with the same reasons as amounts in figures, and speak of "сумма"
    // where число would say "не число".
    QTest::newRow("сумма прописью: refuses as сумма") << "сумма прописью" << "12,3,4" << "!не сумма";
    QTest::newRow("сумма прописью: negative") << "сумма прописью" << "−1" << "!отрицательная сумма";
    QTest::newRow("Сумма прописью: capital")
        << "Сумма прописью" << "150000" << "Сто пятьдесят тысяч рублей 00 копеек";

    // дата
    QTest::newRow("дата: short") << "дата" << "5.3.2026" << "05.03.2026";
    QTest::newRow("дата: full") << "дата" << "05.03.2026" << "05.03.2026";
    QTest::newRow("дата: end of year") << "дата" << "31.12.1999" << "31.12.1999";
    QTest::newRow("дата: leap day") << "дата" << "29.02.2024" << "29.02.2024";
    QTest::newRow("дата: leap day of 2000") << "дата" << "29.2.2000" << "29.02.2000";
    // 1900 divides by 100 but not by 400, so it is no leap year; 2000 in the row above divides by
    // 400 and is one.
    QTest::newRow("дата: no leap day in 1900") << "дата" << "29.02.1900" << "!такой даты нет";
    QTest::newRow("дата: no leap day in 2025") << "дата" << "29.02.2025" << "!такой даты нет";
    // Well-formed dates that aren't in the calendar have their own reason. "не дата" below is for
    // text that isn't day.month.year with a four-digit year.
    QTest::newRow("дата: 31 April") << "дата" << "31.04.2026" << "!такой даты нет";
    QTest::newRow("дата: day 0") << "дата" << "0.1.2026" << "!такой даты нет";
    QTest::newRow("дата: month 13") << "дата" << "1.13.2026" << "!такой даты нет";
    QTest::newRow("дата: two-digit year") << "дата" << "05.03.26" << "!не дата";
    QTest::newRow("дата: ISO") << "дата" << "2026-03-05" << "!не дата";
    QTest::newRow("дата: words") << "дата" << "5 марта 2026" << "!не дата";
    QTest::newRow("дата: with a time") << "дата" << "05.03.2026 10:00" << "!не дата";
    QTest::newRow("дата: two lines") << "дата" << "05.03.2026\n06.03.2026" << "!не дата: значение в несколько строк";
    // The day gets two digits even when typed with one, and each month has a row of its own in
    // this group, since the month names come in the genitive.
    QTest::newRow("дата полностью") << "дата полностью" << "05.03.2026" << "«05» марта 2026 г.";
    QTest::newRow("дата полностью: short") << "дата полностью" << "1.1.2027" << "«01» января 2027 г.";
    QTest::newRow("дата полностью: February") << "дата полностью" << "28.02.2026" << "«28» февраля 2026 г.";
    QTest::newRow("дата полностью: April") << "дата полностью" << "30.04.2026" << "«30» апреля 2026 г.";
    QTest::newRow("дата полностью: May") << "дата полностью" << "9.5.2026" << "«09» мая 2026 г.";
    QTest::newRow("дата полностью: June") << "дата полностью" << "12.06.2026" << "«12» июня 2026 г.";
    QTest::newRow("дата полностью: July") << "дата полностью" << "1.7.2026" << "«01» июля 2026 г.";
    QTest::newRow("дата полностью: August") << "дата полностью" << "31.08.2026" << "«31» августа 2026 г.";
    QTest::newRow("дата полностью: September") << "дата полностью" << "1.09.2026" << "«01» сентября 2026 г.";
    QTest::newRow("дата полностью: October") << "дата полностью" << "15.10.2026" << "«15» октября 2026 г.";
    QTest::newRow("дата полностью: November") << "дата полностью" << "4.11.2026" << "«04» ноября 2026 г.";
    QTest::newRow("дата полностью: December") << "дата полностью" << "31.12.2026" << "«31» декабря 2026 г.";
    // The text begins with a quotation mark and a digit, so the capital changes nothing; in
    // particular it must not move on to the name of the month.
    QTest::newRow("Дата полностью: no letter to capitalise")
        << "Дата полностью" << "05.03.2026" << "«05» марта 2026 г.";
    QTest::newRow("дата полностью: no such day") << "дата полностью" << "31.06.2026" << "!такой даты нет";

    // Text forms keep line breaks; blank values stay blank under every form.
    QTest::newRow("родительный: two lines")
        << "родительный" << "генеральный директор\nглавный бухгалтер" << "генерального директора\nглавного бухгалтера";
    // The breaks come back byte for byte: CRLF stays CRLF, and the empty line between the names
    // stays empty and isn't refused as a wrong name.
    QTest::newRow("дательный: CRLF and an empty line")
        << "дательный" << "Иванов Иван Иванович\r\n\r\nПетрова Мария Сергеевна"
        << "Иванову Ивану Ивановичу\r\n\r\nПетровой Марии Сергеевне";
    QTest::newRow("инициалы: each line") << "инициалы спереди" << "Иванов Иван Иванович\nПетрова Мария Сергеевна"
                                         << "И. И. Иванов\nМ. С. Петрова";
    // A single line that can't be converted refuses the whole value, so no half-converted text
    // comes out.
    QTest::newRow("инициалы: a line that is no name")
        << "инициалы" << "Иванов Иван Иванович\nгенеральный директор" << "!не ФИО";
    QTest::newRow("Родительный: capital") << "Родительный" << "генеральный директор" << "Генерального директора";
    QTest::newRow("сумма: empty") << "сумма" << "" << "";
    // Returned exactly as given, with both blanks: an unfilled field isn't a wrong one, even under
    // a form that is strict about dates.
    QTest::newRow("дата: blank") << "дата" << "  " << "  ";
    QTest::newRow("инициалы: empty") << "инициалы" << "" << "";
    QTest::newRow("unknown form") << "прописю" << "5" << "!неизвестная форма";
}

void tst_ValueForm::forms()
{
    QFETCH(QString, form);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    QCOMPARE(applied(form, value), expected);
}

// The expected year is the 2026 that the test passes in, which keeps these rows true in any year.
void tst_ValueForm::numberAndYear_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // "!reason" when the form refuses the value

    QTest::newRow("15") << "15" << "15/2026";
    QTest::newRow("blanks around") << " 7\n" << "7/2026";
    // The number is written from its value, so the zeros in front are lost.
    QTest::newRow("leading zeros") << "007" << "7/2026";
    QTest::newRow("largest") << "999999999" << "999999999/2026";
    // A blank value gets no year, or an unfilled field would print as "/2026".
    QTest::newRow("blank stays") << "  " << "  ";
    // Document numbers are whole, from 1 to 999999999, and typed without separators. They are
    // stricter than число, which takes zero, minus, decimals and groups, and one reason covers
    // each refusal.
    QTest::newRow("zero") << "0" << "!не номер документа";
    QTest::newRow("too large") << "1000000000" << "!не номер документа";
    QTest::newRow("negative") << "-3" << "!не номер документа";
    QTest::newRow("fraction") << "1,5" << "!не номер документа";
    QTest::newRow("grouped") << "1 000" << "!не номер документа";
    QTest::newRow("letters") << "№15" << "!не номер документа";
}

// номер/год takes the year the number was taken in; without one, the current year.
void tst_ValueForm::numberAndYear()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);

    const std::optional<Form> form = parseForm("номер/год");
    QVERIFY(form);
    // Calls the form directly, because applied has no way to pass a year.
    const FormResult result = form->apply(value.toStdString(), 2026);
    QCOMPARE(result.ok() ? QString::fromStdString(result.text) : QStringLiteral("!") + QString::fromStdString(result.reason),
             expected);
    // Refused and blank values have no year in them, so only real numbers go on to the second
    // check.
    if (result.ok() && !value.trimmed().isEmpty()) {
        const QString year = QString::number(QDate::currentDate().year());
        // Takes the part before the slash, "7" from "7/2026", and expects the current year after
        // it, since applied gives none.
        QCOMPARE(applied(QStringLiteral("номер/год"), value), expected.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/') + year);
    }
}

// The nouns agree with the last two digits: 11 to 14 take рублей, otherwise a final 1 takes рубль,
// 2 to 4 рубля and the rest рублей. Kopecks follow the same rule but stay in figures, with two
// digits. The rows go through each digit, teen, ten and hundred, then each group of three.
void tst_ValueForm::amountInWords_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // Zero roubles are written out, and zero kopecks are still named, so neither part is left out.
    QTest::newRow("0") << "0" << "ноль рублей 00 копеек";
    QTest::newRow("0,01") << "0,01" << "ноль рублей 01 копейка";
    QTest::newRow("0,5") << "0,5" << "ноль рублей 50 копеек";
    QTest::newRow("1") << "1" << "один рубль 00 копеек";
    QTest::newRow("2") << "2" << "два рубля 00 копеек";
    QTest::newRow("3") << "3" << "три рубля 00 копеек";
    QTest::newRow("4") << "4" << "четыре рубля 00 копеек";
    QTest::newRow("5") << "5" << "пять рублей 00 копеек";
    QTest::newRow("6") << "6" << "шесть рублей 00 копеек";
    QTest::newRow("7") << "7" << "семь рублей 00 копеек";
    QTest::newRow("8") << "8" << "восемь рублей 00 копеек";
    QTest::newRow("9") << "9" << "девять рублей 00 копеек";
    QTest::newRow("10") << "10" << "десять рублей 00 копеек";
    QTest::newRow("11") << "11" << "одиннадцать рублей 00 копеек";
    QTest::newRow("12") << "12" << "двенадцать рублей 00 копеек";
    QTest::newRow("13") << "13" << "тринадцать рублей 00 копеек";
    QTest::newRow("14") << "14" << "четырнадцать рублей 00 копеек";
    QTest::newRow("15") << "15" << "пятнадцать рублей 00 копеек";
    QTest::newRow("16") << "16" << "шестнадцать рублей 00 копеек";
    QTest::newRow("17") << "17" << "семнадцать рублей 00 копеек";
    QTest::newRow("18") << "18" << "восемнадцать рублей 00 копеек";
    QTest::newRow("19") << "19" << "девятнадцать рублей 00 копеек";
    QTest::newRow("20") << "20" << "двадцать рублей 00 копеек";
    // The two nouns are chosen separately. In this row both end in 1; in 31,11 further down the
    // roubles give рубль, but the 11 kopecks give копеек.
    QTest::newRow("21,01") << "21,01" << "двадцать один рубль 01 копейка";
    QTest::newRow("22,02") << "22,02" << "двадцать два рубля 02 копейки";
    QTest::newRow("23,03") << "23,03" << "двадцать три рубля 03 копейки";
    QTest::newRow("24,04") << "24,04" << "двадцать четыре рубля 04 копейки";
    QTest::newRow("25,05") << "25,05" << "двадцать пять рублей 05 копеек";
    QTest::newRow("30,10") << "30,10" << "тридцать рублей 10 копеек";
    QTest::newRow("31,11") << "31,11" << "тридцать один рубль 11 копеек";
    QTest::newRow("32,12") << "32,12" << "тридцать два рубля 12 копеек";
    QTest::newRow("43,13") << "43,13" << "сорок три рубля 13 копеек";
    QTest::newRow("54,14") << "54,14" << "пятьдесят четыре рубля 14 копеек";
    QTest::newRow("65,15") << "65,15" << "шестьдесят пять рублей 15 копеек";
    QTest::newRow("76,20") << "76,20" << "семьдесят шесть рублей 20 копеек";
    QTest::newRow("87,21") << "87,21" << "восемьдесят семь рублей 21 копейка";
    QTest::newRow("98,22") << "98,22" << "девяносто восемь рублей 22 копейки";
    QTest::newRow("99,99") << "99,99" << "девяносто девять рублей 99 копеек";
    QTest::newRow("100") << "100" << "сто рублей 00 копеек";
    QTest::newRow("101") << "101" << "сто один рубль 00 копеек";
    QTest::newRow("102") << "102" << "сто два рубля 00 копеек";
    QTest::newRow("105") << "105" << "сто пять рублей 00 копеек";
    // The last digit 1 would call for рубль, but the last two are 11, so it is рублей; 121 a
    // little below goes back to рубль.
    QTest::newRow("111") << "111" << "сто одиннадцать рублей 00 копеек";
    QTest::newRow("112") << "112" << "сто двенадцать рублей 00 копеек";
    QTest::newRow("114") << "114" << "сто четырнадцать рублей 00 копеек";
    QTest::newRow("121") << "121" << "сто двадцать один рубль 00 копеек";
    QTest::newRow("200") << "200" << "двести рублей 00 копеек";
    QTest::newRow("311") << "311" << "триста одиннадцать рублей 00 копеек";
    QTest::newRow("401") << "401" << "четыреста один рубль 00 копеек";
    QTest::newRow("512") << "512" << "пятьсот двенадцать рублей 00 копеек";
    QTest::newRow("600,31") << "600,31" << "шестьсот рублей 31 копейка";
    QTest::newRow("713,41") << "713,41" << "семьсот тринадцать рублей 41 копейка";
    QTest::newRow("822,52") << "822,52" << "восемьсот двадцать два рубля 52 копейки";
    QTest::newRow("999,99") << "999,99" << "девятьсот девяносто девять рублей 99 копеек";
    // Тысяча is feminine, so its 1 and 2 are одна and две, while roubles, millions and milliards
    // use один and два. The 1 is written out and not left as a bare "тысяча".
    QTest::newRow("1000") << "1000" << "одна тысяча рублей 00 копеек";
    QTest::newRow("1001") << "1001" << "одна тысяча один рубль 00 копеек";
    QTest::newRow("1002") << "1002" << "одна тысяча два рубля 00 копеек";
    QTest::newRow("1011") << "1011" << "одна тысяча одиннадцать рублей 00 копеек";
    QTest::newRow("1111,11") << "1111,11" << "одна тысяча сто одиннадцать рублей 11 копеек";
    // After a round thousand the noun is рублей whatever the thousands end in: the rouble follows
    // its own group, which is 000 here.
    QTest::newRow("2000") << "2000" << "две тысячи рублей 00 копеек";
    QTest::newRow("3000") << "3000" << "три тысячи рублей 00 копеек";
    QTest::newRow("3 003") << "3 003" << "три тысячи три рубля 00 копеек";
    QTest::newRow("4000") << "4000" << "четыре тысячи рублей 00 копеек";
    QTest::newRow("5000") << "5000" << "пять тысяч рублей 00 копеек";
    QTest::newRow("11000") << "11000" << "одиннадцать тысяч рублей 00 копеек";
    QTest::newRow("12000") << "12000" << "двенадцать тысяч рублей 00 копеек";
    QTest::newRow("14000") << "14000" << "четырнадцать тысяч рублей 00 копеек";
    QTest::newRow("21000") << "21000" << "двадцать одна тысяча рублей 00 копеек";
    QTest::newRow("22000") << "22000" << "двадцать две тысячи рублей 00 копеек";
    QTest::newRow("25000") << "25000" << "двадцать пять тысяч рублей 00 копеек";
    QTest::newRow("100000") << "100000" << "сто тысяч рублей 00 копеек";
    QTest::newRow("101000") << "101000" << "сто одна тысяча рублей 00 копеек";
    // The exception for 11 to 14 holds within each group: 111 thousand takes тысяч, though 101
    // thousand takes тысяча.
    QTest::newRow("111000") << "111000" << "сто одиннадцать тысяч рублей 00 копеек";
    QTest::newRow("150000") << "150000" << "сто пятьдесят тысяч рублей 00 копеек";
    QTest::newRow("150 000,00") << "150 000,00" << "сто пятьдесят тысяч рублей 00 копеек";
    QTest::newRow("150000,5") << "150000,5" << "сто пятьдесят тысяч рублей 50 копеек";
    // Both genders of 2 in one number: "две тысячи" and then "два рубля".
    QTest::newRow("202 002,02") << "202 002,02" << "двести две тысячи два рубля 02 копейки";
    QTest::newRow("999999") << "999999" << "девятьсот девяносто девять тысяч девятьсот девяносто девять рублей 00 копеек";
    QTest::newRow("1000000") << "1000000" << "один миллион рублей 00 копеек";
    // A group of zeros is passed over in silence, so no "тысяч" appears between the million and
    // the rouble.
    QTest::newRow("1000001") << "1000001" << "один миллион один рубль 00 копеек";
    QTest::newRow("2000000") << "2000000" << "два миллиона рублей 00 копеек";
    QTest::newRow("5000000") << "5000000" << "пять миллионов рублей 00 копеек";
    QTest::newRow("11000000") << "11000000" << "одиннадцать миллионов рублей 00 копеек";
    QTest::newRow("21000000") << "21000000" << "двадцать один миллион рублей 00 копеек";
    QTest::newRow("22 000 000") << "22 000 000" << "двадцать два миллиона рублей 00 копеек";
    QTest::newRow("12 012 012") << "12 012 012" << "двенадцать миллионов двенадцать тысяч двенадцать рублей 00 копеек";
    QTest::newRow("1 234 567,89")
        << "1 234 567,89" << "один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь рублей 89 копеек";
    QTest::newRow("1000000000") << "1000000000" << "один миллиард рублей 00 копеек";
    QTest::newRow("1 000 000 000,01") << "1 000 000 000,01" << "один миллиард рублей 01 копейка";
    QTest::newRow("2000000000") << "2000000000" << "два миллиарда рублей 00 копеек";
    QTest::newRow("5000000000") << "5000000000" << "пять миллиардов рублей 00 копеек";
    QTest::newRow("12000000000") << "12000000000" << "двенадцать миллиардов рублей 00 копеек";
    // Each of the four groups ends in 1, so this row shows each noun in the singular and the
    // gender changing only at the thousand.
    QTest::newRow("21 001 001 001")
        << "21 001 001 001" << "двадцать один миллиард один миллион одна тысяча один рубль 00 копеек";
    // Twelve nines and 99 kopecks are the upper limit of amounts; "сумма: too large" in the forms
    // table is the first value past it.
    QTest::newRow("largest") << "999 999 999 999,99"
                             << "девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
                                "девятьсот девяносто девять тысяч девятьсот девяносто девять рублей 99 копеек";
    // The remaining rows vary how the value is typed. Separators, a decimal point, leading zeros
    // and outer blanks must not change the words.
    QTest::newRow("apostrophes") << "1'000'000" << "один миллион рублей 00 копеек";
    QTest::newRow("no-break space") << nb("1_000") << "одна тысяча рублей 00 копеек";
    QTest::newRow("decimal point") << "15.5" << "пятнадцать рублей 50 копеек";
    QTest::newRow("leading zeros") << "0007" << "семь рублей 00 копеек";
    QTest::newRow("blanks around") << " 2,4 " << "два рубля 40 копеек";
    QTest::newRow("100,00") << "100,00" << "сто рублей 00 копеек";
    // A single decimal counts tens of kopecks: ,3 is 30 and not 3.
    QTest::newRow("40,3") << "40,3" << "сорок рублей 30 копеек";
    QTest::newRow("14,14") << "14,14" << "четырнадцать рублей 14 копеек";
    QTest::newRow("111,11") << "111,11" << "сто одиннадцать рублей 11 копеек";
    QTest::newRow("13,12") << "13,12" << "тринадцать рублей 12 копеек";
}

void tst_ValueForm::amountInWords()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);

    QCOMPARE(applied(QStringLiteral("сумма прописью"), value), expected);
}

// libnumbertext writes number words from rules of its own (its Russian data file): the two
// must agree on every shape of number, up to the largest amount.
void tst_ValueForm::wordsAgreeWithLibnumbertext()
{
    Numbertext numbertext;
    // VORMID_NUMBERTEXT_DATA has to be a string literal defined by the build, as it is joined with
    // the slash when compiled. It names the directory with the language data.
    numbertext.set_prefix(VORMID_NUMBERTEXT_DATA "/");
    // numbertext() overwrites its argument with the words, so it needs a variable and not a
    // literal. This first call only finds out whether the Russian data can be loaded.
    std::string probe = "1";
    // Without the data the test fails at once with advice, not at the first number with a puzzling
    // difference.
    QVERIFY2(numbertext.numbertext(probe, "ru"),
             "libnumbertext has no Russian data: install libnumbertext-data (scripts/install-deps)");

    std::vector<std::uint64_t> numbers;
    // Runs past 1000 to cover the step from hundreds to thousands, with small remainders after
    // "одна тысяча".
    for (std::uint64_t n = 0; n <= 1100; ++n)
        numbers.push_back(n);
    // Each group of three from a set of hard cases, at every place, and mixed.
    const std::uint64_t groups[] = {1, 2, 3, 4, 5, 10, 11, 12, 14, 15, 20, 21, 22, 40, 90, 100, 101, 111, 112, 121, 200, 999};
    // The list holds the endings that change a noun (1, 2 to 4, 5 and more), the teens that break
    // the rule, and round tens and hundreds.
    for (const std::uint64_t g : groups) {
        // Takes the values 1000, 1000000 and 1000000000, then stops. The largest number made here
        // is 999 × 1000000000 + 21, still within twelve digits.
        for (std::uint64_t scale = 1000; scale <= 1000000000; scale *= 1000) {
            numbers.push_back(g * scale);
            // The units 1 and 21 follow the thousands, so that with g = 21 the words must give
            // "двадцать одна тысяча двадцать один", with both genders.
            numbers.push_back(g * scale + 1);
            numbers.push_back(g * scale + 21);
        }
    }
    // A fixed start makes the 400 scattered numbers the same in every run, so a failure can be
    // repeated.
    std::uint64_t mixed = 123456789;
    for (int i = 0; i < 400; ++i) {
        // The product overflows on purpose: unsigned arithmetic wraps around by definition, and
        // the remainder then brings the number below 10^12, the limit of the form.
        mixed = (mixed * 6364136223846793005ull + 1442695040888963407ull) % 1000000000000ull;
        numbers.push_back(mixed);
    }
    numbers.push_back(999999999999ull);

    // 1101 small numbers, 22 × 3 × 3 = 198 from the groups, 400 mixed ones and the largest: 1700
    // comparisons.
    for (const std::uint64_t n : numbers) {
        // A new string for each number, since the call below replaces the digits with the words.
        std::string expected = std::to_string(n);
        QVERIFY(numbertext.numbertext(expected, "ru"));
        const FormResult result = applyForm("прописью", std::to_string(n));
        QVERIFY(result.ok());
        // Compared letter for letter, so spelling, gender and the blanks between words must all be
        // the same.
        QCOMPARE(QString::fromStdString(result.text), QString::fromStdString(expected));
    }
}

// The parts of the message are the field number, the field's title, the value, the reason and the
// form's name as the user typed it.
void tst_ValueForm::problemMessage()
{
    const FormResult result = applyForm("сумма прописью", "12,3,4");
    // The namespace is needed: inside this class the bare name means the test slot itself. The
    // reason is taken from a real refusal, so the two are checked to fit together.
    QCOMPARE(QString::fromStdString(vormid::forms::problemMessage(3, "Сумма договора", "12,3,4", result.reason,
                                                                  "сумма прописью")),
             QStringLiteral("Поле 3 «Сумма договора»: «12,3,4» — не сумма (форма «сумма прописью»)"));
    // An empty title is left out with its quotation marks. A line break in the value is shown as a
    // blank, which keeps the message on one line.
    QCOMPARE(QString::fromStdString(vormid::forms::problemMessage(12, "", "1\n2", "не сумма", "Сумма")),
             QStringLiteral("Поле 12: «1 2» — не сумма (форма «Сумма»)"));
    // A hundred characters are cut to the first 60 and "…", so a long text in a field can't swamp
    // the message.
    const std::string longValue(100, 'x');
    QCOMPARE(QString::fromStdString(vormid::forms::problemMessage(1, "Дата", longValue, "не дата", "дата")),
             QStringLiteral("Поле 1 «Дата»: «%1…» — не дата (форма «дата»)").arg(QString(60, QLatin1Char('x'))));
}

// The inner part of an anchor is a field number, alone or followed by a colon and a form name.
// "none" means it isn't an anchor at all; " unknown" means the field was recognised but the form
// was not.
void tst_ValueForm::anchorInner_data()
{
    QTest::addColumn<QString>("inner");
    QTest::addColumn<QString>("expected"); // "field", "field:form text" + " unknown", or "none"

    QTest::newRow("plain") << "3" << "3";
    QTest::newRow("with a form") << "3:сумма прописью" << "3:сумма прописью";
    // The form's text is kept as typed, outer blanks included, although the form itself is
    // recognised without them.
    QTest::newRow("form written loosely") << "12: Сумма  Прописью " << "12: Сумма  Прописью ";
    QTest::newRow("case and initials") << "2:дательный инициалы" << "2:дательный инициалы";
    // 2^32 − 1, the largest 32-bit field number; 4294967296 further down is the first one refused.
    QTest::newRow("largest number") << "4294967295:дата" << "4294967295:дата";
    // A misspelt form still gives an anchor with its field number and the typed text, so a message
    // can name both.
    QTest::newRow("unknown form") << "3:прописю" << "3:прописю unknown";
    // A colon with nothing after it isn't the same as no colon: there is a form text, it is empty,
    // and no form has an empty name.
    QTest::newRow("empty form") << "3:" << "3: unknown";
    // Only the first colon divides; the rest belongs to the form text, which makes it an unknown
    // form.
    QTest::newRow("second colon") << "3:дата:дата" << "3:дата:дата unknown";
    QTest::newRow("no digits") << ":дата" << "none";
    QTest::newRow("empty") << "" << "none";
    // Field numbers start at 1 and have no zeros in front, so each field has one spelling.
    QTest::newRow("leading zero") << "03:дата" << "none";
    QTest::newRow("zero") << "0" << "none";
    QTest::newRow("beyond the largest") << "4294967296" << "none";
    QTest::newRow("eleven digits") << "12345678901:дата" << "none";
    QTest::newRow("blank before the colon") << "3 :дата" << "none";
    // After the digits only the end or a colon may follow at once, which is also why the blank in
    // the row above is refused.
    QTest::newRow("letter after the digits") << "3a" << "none";
}

void tst_ValueForm::anchorInner()
{
    QFETCH(QString, inner);
    QFETCH(QString, expected);

    const std::optional<AnchorParts> parts = parseAnchorInner(inner.toStdString());
    // Stays "none" when nothing was parsed; otherwise it is rebuilt from the parts in the notation
    // of the expected column.
    QString got = QStringLiteral("none");
    if (parts) {
        got = QString::number(parts->field);
        if (parts->formText)
            got += QLatin1Char(':') + QString::fromStdString(*parts->formText);
        if (parts->unknownForm())
            got += QStringLiteral(" unknown");
        // Keeps the three states apart: no form text means no form and nothing unknown, a known
        // name means a form is there, an unknown name means the text is there without a form.
        QCOMPARE(parts->form.has_value(), parts->formText && !parts->unknownForm());
    }
    QCOMPARE(got, expected);
}

void tst_ValueForm::anchorText()
{
    // As with problemMessage, the namespace picks the function and not this slot. Without a form
    // name there is no colon in the anchor.
    QCOMPARE(QString::fromStdString(vormid::forms::anchorText(3)), QStringLiteral("<q3>"));
    QCOMPARE(QString::fromStdString(vormid::forms::anchorText(5, "сумма прописью")),
             QStringLiteral("<q5:сумма прописью>"));
    // The compiled form of an anchor applies as the form does.
    const std::optional<AnchorParts> parts = parseAnchorInner("5:Сумма прописью");
    // Both levels are checked before use: the anchor may fail to parse, and a parsed one may still
    // have no form.
    QVERIFY(parts && parts->form);
    // The capital typed in the anchor has to survive parsing, which is why the result starts with
    // "Два" and not "два".
    QCOMPARE(QString::fromStdString(parts->form->apply("2").text), QStringLiteral("Два рубля 00 копеек"));
}

// Builds a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_ValueForm)
#include "tst_ValueForm.moc"

// Sums of a column and the VAT included in them: exact to the kopeck, however many rows,
// rounded as invoices round (halves away from zero).

#include "forms/FieldKind.h"
#include "forms/Totals.h"

#include <QTest>

using namespace vormid::forms;

namespace {

// The rows below are typed with ordinary blanks, so the U+00A0 that numberText puts between
// thousands is turned into one before comparing.
QString text(const Number& number)
{
    return QString::fromStdString(numberText(number)).replace(QChar(0x00A0), QLatin1Char(' '));
}

// For test values that have to be numbers. A row with a mistyped value stops the whole program
// through qFatal, so it can't be mistaken for a wrong sum.
Number read(const QString& typed)
{
    const NumberReading reading = readNumber(typed.toStdString());
    if (!reading.ok())
        qFatal("not a number: %s", qPrintable(typed));
    return reading.number;
}

} // namespace

// Qt Test runs the private slots as tests and first calls the slot with the same name plus _data
// to fill the rows. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class tst_Totals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sums_data();
    void sums();
    void hundredRowsToTheKopeck();
    void whatASumCannotHold();
    void vat_data();
    void vat();
    void columnForms_data();
    void columnForms();
    void columnFormsSuitTheirKinds();
};

void tst_Totals::sums_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("sum");
    QTest::newRow("nothing") << QStringList{} << "0";
    QTest::newRow("whole") << QStringList{"150000", "1 000", "1'000"} << "152 000";
    // The sum gets as many decimals as the longest value: 1,50 + 2,00 + 0,25 is 3,75.
    QTest::newRow("decimals as the longest") << QStringList{"1,5", "2", "0.25"} << "3,75";
    QTest::newRow("kopecks kept") << QStringList{"1,50", "2,50"} << "4,00";
    QTest::newRow("negative counts") << QStringList{"10", "-2,5"} << "7,5";
    // A sum that comes back to zero from below must not keep a minus sign.
    QTest::newRow("down to zero") << QStringList{"-1", "1"} << "0";
    QTest::newRow("below zero") << QStringList{"1", "-3"} << "-2";
    // The sum has thirteen digits before the comma, more than the words form takes, as the row "a
    // sum beyond a words form" shows.
    QTest::newRow("beyond twelve digits") << QStringList{"999 999 999 999,99", "0,01"} << "1 000 000 000 000,00";
    QTest::newRow("binary floating point would miss") << QStringList{"0,1", "0,2"} << "0,3";
}

void tst_Totals::sums()
{
    QFETCH(QStringList, values);
    QFETCH(QString, sum);
    NumberSum total;
    for (const QString& value : values)
        QVERIFY(total.add(read(value)));
    QCOMPARE(text(total.result()), sum);
    QCOMPARE(total.count(), values.size());
}

void tst_Totals::hundredRowsToTheKopeck()
{
    NumberSum total;
    // Counted in whole kopecks beside the NumberSum, as an answer that doesn't depend on it.
    qint64 kopecks = 0;
    for (int i = 1; i <= 100; ++i) {
        // The product scatters the rows: i = 1 gives 102947, typed as 1029,47; i = 100 gives
        // 10294700, which the remainder cuts to 294700, or 2947,00.
        const qint64 row = (i * 7919LL * 13) % 10000000; // up to 99 999,99
        kopecks += row;
        // Padding to two digits is needed: 5 kopecks must be typed ",05", because ",5" means 50.
        QVERIFY(total.add(read(QStringLiteral("%1,%2").arg(row / 100).arg(row % 100, 2, 10, QLatin1Char('0')))));
    }
    QCOMPARE(QString::fromStdString(amountText(total.result())).remove(QChar(0x00A0)),
             QStringLiteral("%1,%2").arg(kopecks / 100).arg(kopecks % 100, 2, 10, QLatin1Char('0')));
}

void tst_Totals::whatASumCannotHold()
{
    NumberSum total;
    QVERIFY(total.add(read(QStringLiteral("1,5"))));
    // Twenty-one decimals are still a number to readNumber, otherwise read would stop the program;
    // it is add that refuses them. Twenty still fit, and the refused value neither counts nor
    // keeps later ones out.
    QVERIFY(!total.add(read(QStringLiteral("0,") + QString(21, QLatin1Char('1')))));
    QVERIFY(total.add(read(QStringLiteral("0,") + QString(20, QLatin1Char('1')))));
    QCOMPARE(total.count(), 2);
}

// The VAT is already inside the total, so it is total × rate / (100 + rate): 150000 × 20 / 120 =
// 25000. In each row the two results add up to the total.
void tst_Totals::vat_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<uint>("rate");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("without");
    QTest::newRow("150 000 at 20%") << "150000" << 20u << "25 000,00" << "125 000,00";
    QTest::newRow("120 at 20%") << "120" << 20u << "20,00" << "100,00";
    QTest::newRow("a third of a kopeck down") << "100" << 20u << "16,67" << "83,33";
    QTest::newRow("under a kopeck rounds up") << "0,05" << 20u << "0,01" << "0,04";
    // 0,03 × 20 / 120 is exactly 0,005, so this row fixes which way a half goes. The next one,
    // 0,00333…, drops to zero.
    QTest::newRow("half a kopeck away from zero") << "0,03" << 20u << "0,01" << "0,02";
    QTest::newRow("just under half") << "0,02" << 20u << "0,00" << "0,02";
    QTest::newRow("10%") << "10" << 10u << "0,91" << "9,09";
    QTest::newRow("22%") << "1 220" << 22u << "220,00" << "1 000,00";
    QTest::newRow("0%") << "500,50" << 0u << "0,00" << "500,50";
    // Only the VAT is rounded to kopecks: 0,20566… becomes 0,21, and 1,234 − 0,21 keeps its third
    // decimal.
    QTest::newRow("more decimals than kopecks") << "1,234" << 20u << "0,21" << "1,024";
    // Another exact half, 166 666 666 666,665, at a size where lost digits would show.
    QTest::newRow("the largest amount") << "999 999 999 999,99" << 20u << "166 666 666 666,67" << "833 333 333 333,32";
}

void tst_Totals::vat()
{
    QFETCH(QString, total);
    QFETCH(uint, rate);
    QFETCH(QString, vat);
    QFETCH(QString, without);
    QCOMPARE(text(includedVat(read(total), rate)), vat);
    QCOMPARE(text(totalWithoutVat(read(total), rate)), without);
}

void tst_Totals::columnForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("column");
    QTest::addColumn<QString>("result"); // with U+00A0 as a blank
    QTest::addColumn<QString>("reason"); // "unknown" when the form names none
    const QStringList invoice{"100 000", "49 999,50", "0,50"};
    // "итого" alone writes the sum without blanks between thousands; adding "сумма" groups them.
    QTest::newRow("итого") << "итого" << invoice << "150000,00" << "";
    QTest::newRow("итого сумма") << "итого сумма" << invoice << "150 000,00" << "";
    QTest::newRow("Итого сумма прописью")
        << "Итого сумма прописью" << invoice << "Сто пятьдесят тысяч рублей 00 копеек" << "";
    QTest::newRow("итого число of counts") << "ИТОГО  число" << QStringList{"2", "1 000", "0,5"} << "1 002,5" << "";
    QTest::newRow("итого прописью") << "итого прописью" << QStringList{"2", "3"} << "пять" << "";
    QTest::newRow("НДС 20%") << "НДС 20%" << invoice << "25000,00" << "";
    QTest::newRow("НДС 20 % сумма прописью")
        << "ндс 20 % сумма прописью" << invoice << "двадцать пять тысяч рублей 00 копеек" << "";
    // НДС is written in capitals: the capital is asked for by the form of numbers after it.
    QTest::newRow("НДС in capitals, words in small letters")
        << "НДС 20% сумма прописью" << invoice << "двадцать пять тысяч рублей 00 копеек" << "";
    QTest::newRow("НДС in capitals, words with a capital")
        << "НДС 20% Сумма прописью" << invoice << "Двадцать пять тысяч рублей 00 копеек" << "";
    QTest::newRow("Без НДС with a capital")
        << "Без НДС 20% прописью" << invoice << "Сто двадцать пять тысяч" << "";
    // The column adds up to 100,01, and 100,01 × 20 / 120 = 16,668… is rounded to 16,67.
    QTest::newRow("VAT rounded to kopecks") << "НДС 20% сумма" << QStringList{"33,33", "66,67", "0,01"} << "16,67" << "";
    QTest::newRow("без НДС 20% сумма") << "без НДС 20% сумма" << invoice << "125 000,00" << "";
    QTest::newRow("НДС 10%") << "НДС 10%" << QStringList{"11"} << "1,00" << "";
    QTest::newRow("строк") << "строк" << invoice << "3" << "";
    QTest::newRow("Строк прописью") << "Строк прописью" << invoice << "Три" << "";
    // An empty column is no error: it gives a zero amount with its two decimals.
    QTest::newRow("no rows") << "итого сумма" << QStringList{} << "0,00" << "";
    QTest::newRow("not a number in the column")
        << "итого" << QStringList{"1", "два"} << "" << "в столбце не число: «два»";
    // The column can be summed to 1 000 000 000 000, but the words form stops at twelve digits, so
    // the refusal comes from writing the result.
    QTest::newRow("a sum beyond a words form") << "итого сумма прописью"
                                               << QStringList{"999 999 999 999", "1"} << "" << "слишком большая сумма";
    // Near misses: a rate over a hundred, a rate without its percent sign or its number, no blank
    // before the rate, no rate at all, and words that don't go together.
    for (const char* unknown : {"итого родительный", "итого дата", "НДС 120%", "НДС 20", "НДС %", "НДС20%",
                                "без НДС", "строк сумма", "строки", "итоги", "без итого"})
        QTest::newRow(unknown) << unknown << invoice << "" << "unknown";
}

void tst_Totals::columnForms()
{
    QFETCH(QString, form);
    QFETCH(QStringList, column);
    QFETCH(QString, result);
    QFETCH(QString, reason);
    const std::optional<Form> parsed = parseForm(form.toStdString());
    // Has to return here, since the lines below dereference parsed.
    if (reason == QLatin1String("unknown")) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QVERIFY(parsed->isColumnTotal());
    // text() gives the form back in the letters it was typed in, with only the blanks tidied:
    // "ИТОГО  число" becomes "ИТОГО число".
    QCOMPARE(QString::fromStdString(parsed->text()), form.simplified());
    std::vector<std::string> values;
    for (const QString& value : column)
        values.push_back(value.toStdString());
    const FormResult written = applyToColumn(*parsed, values);
    QCOMPARE(QString::fromStdString(written.reason), reason);
    QCOMPARE(QString::fromStdString(written.text).replace(QChar(0x00A0), QLatin1Char(' ')), result);
    // A single value has no column to count.
    QVERIFY(!parsed->apply("100").ok());
}

void tst_Totals::columnFormsSuitTheirKinds()
{
    // Dereferences the parsed form unchecked, so it may be given only names that parseForm knows.
    const auto suits = [](const char* form, FieldKind kind) { return formSuits(*parseForm(form), kind); };
    QVERIFY(parseForm("№"));
    QCOMPARE(parseForm("№")->column(), Form::Column::RowNumber);
    QVERIFY(!parseForm("№ сумма"));
    QVERIFY(suits("№", FieldKind::Text));
    QVERIFY(suits("№", FieldKind::Date));
    QVERIFY(suits("строк прописью", FieldKind::PersonName));
    QVERIFY(suits("итого сумма", FieldKind::Amount));
    QVERIFY(suits("НДС 20%", FieldKind::Number));
    // Row numbers and row counts go into text, date or name fields above; a sum or a VAT form is
    // refused by text ones.
    QVERIFY(!suits("итого", FieldKind::Text));
    QVERIFY(!suits("без НДС 20%", FieldKind::MultilineText));
    QCOMPARE(parseForm("без НДС 18%")->vatRate(), 18u);
}

QTEST_GUILESS_MAIN(tst_Totals)
#include "tst_Totals.moc"

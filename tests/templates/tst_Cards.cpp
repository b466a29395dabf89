// The rules of cards without a window: requisite rows checked as their kinds, a block filled
// from a card, the cards a block is offered in their order, the own card a category remembers,
// "Запомнить", and counterparties from a table and back; on both engines, the catalogue file
// and a server.

#include "store/CardStore.h"
#include "tables/CsvTable.h"
#include "templates/CardFill.h"
#include "templates/CardRules.h"
#include "templates/CardTable.h"
#include "util/CardTestUtil.h"
#include "util/EmptyCatalogue.h"

#include <QTest>

#include <list>
#include <memory>

using namespace vormid;
using namespace vormid::templates;
using store::Card;
using store::CardKind;
using store::CardRow;
using vormid::test::card;
using vormid::test::titlesOf;

namespace {

// Published requisites of Sberbank, and a settlement account whose key agrees with its БИК.
const QString kInn = QStringLiteral("7707083893");
const QString kKpp = QStringLiteral("773601001");
const QString kOgrn = QStringLiteral("1027700132195");
const QString kBik = QStringLiteral("044525225");
const QString kCorr = QStringLiteral("30101810400000000225");
// The ninth digit, 2, is the key that ties the account to the БИК. The tests that need a mismatch
// use the same number with 3 in that place, so only the key is wrong.
const QString kAccount = QStringLiteral("40702810200000012345");

// toStdString gives UTF-8 bytes, so the reader gets the text as it would from a UTF-8 file, and
// Cyrillic headings survive.
tables::Table csv(const QString& text)
{
    return tables::readCsv(text.toStdString());
}

} // namespace

// Each test runs once per engine row, and again for each row of its own data. init opens a new
// catalogue before every such run and cleanup drops it after, so no card passes from one run to
// the next. The pure rules, such as cardProblems and fillBlock, need no store but go through the
// same cycle.
class tst_Cards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void requisiteRows_data();
    void requisiteRows();
    void cardProblems_data();
    void cardProblems();
    void standardRowsAreCheckedAsTheirKinds();
    void fillingABlock_data();
    void fillingABlock();
    void offeredCardsBestFirst();
    void ownCardRememberedPerCategory();
    void rememberingABlock_data();
    void rememberingABlock();
    void suggestedTitle_data();
    void suggestedTitle();
    void importChecksEveryRowFirst_data();
    void importChecksEveryRowFirst();
    void importUpdatesOnlyWhenAsked();
    void exportedTableImportsBack();

private:
    store::CardStore& cards() { return m_store->cards(); }
    // A new empty catalogue, on the engine of the test's row, for the store to work on.
    void openCatalogue();

    // A list, because emplace_back builds the catalogue in place and leaves the earlier ones where
    // they are. A test may open a second catalogue while the first still exists; all of them go in
    // cleanup.
    std::list<vormid::test::EmptyCatalogue> m_catalogues;
    // Declared after the catalogues, so that it is also destroyed before them.
    std::unique_ptr<store::TemplateStore> m_store;
};

void tst_Cards::initTestCase_data()
{
    // The rows made here are global data: Qt Test repeats every test for each of them, and
    // openCatalogue reads their "server" column.
    vormid::test::bothEngines();
}

void tst_Cards::openCatalogue()
{
    QFETCH_GLOBAL(bool, server);
    // The old store is let go before another catalogue is made, so at most one store is open at a
    // time.
    m_store.reset();
    const vormid::test::EmptyCatalogue& catalogue = m_catalogues.emplace_back(server);
    // A failed check returns from this method only and leaves m_store null. When that happens in
    // init, Qt Test marks the run as failed and does not enter the test's body, so cards() is not
    // reached.
    QVERIFY2(catalogue.error().isEmpty(), qPrintable(catalogue.error()));
    m_store = std::make_unique<store::TemplateStore>(catalogue.location());
}

void tst_Cards::init()
{
    openCatalogue();
}

void tst_Cards::cleanup()
{
    // The store goes first, since it works on the catalogue that the next line removes.
    m_store.reset();
    m_catalogues.clear();
}

void tst_Cards::requisiteRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("bik"); // the card's БИК row
    QTest::addColumn<QString>("problem"); // part of the problem; empty: none
    QTest::newRow("ИНН") << "ИНН" << kInn << kBik << "";
    // The tenth digit is computed from the first nine: their weighted sum is 267, and 267 mod 11
    // is 3, so a last digit of 4 is refused. The row's name in lower case must still be recognised
    // as ИНН.
    QTest::newRow("ИНН, wrong check digits, row in lower case") << "инн" << "7707083894" << kBik << "Контрольные цифры ИНН";
    // The expected part starts with the row's name and value, so this case also fixes how a
    // problem points at its row.
    QTest::newRow("ИНН too short") << "ИНН" << "12345" << kBik << "«ИНН»: «12345». ИНН — 10 цифр";
    QTest::newRow("КПП") << "КПП" << kKpp << kBik << "";
    QTest::newRow("КПП too short") << "КПП" << "77360100" << kBik << "КПП — 9 знаков";
    QTest::newRow("ОГРН") << "ОГРН" << kOgrn << kBik << "";
    QTest::newRow("ОГРН wrong") << "ОГРН" << "1027700132196" << kBik << "Контрольная цифра ОГРН";
    QTest::newRow("account with е") << "Расчетный счет" << kAccount << kBik << "";
    // The key is checked over the last three digits of the БИК and the account, weighted 7, 1, 3
    // in turn, adding the last digit of each product. With 2 as the ninth digit the sum is 70,
    // which fits; with 3 it is 73, which does not.
    QTest::newRow("account against the БИК") << "Расчётный счёт" << "40702810300000012345" << kBik << "не сходится с БИК 044525225";
    // The same wrong key as above. Without a БИК there is nothing to compare it with, so the card
    // is accepted.
    QTest::newRow("account, no БИК to check it by") << "Расчётный счёт" << "40702810300000012345" << "" << "";
    QTest::newRow("correspondent account, no blank") << "Корр.счёт" << kCorr << kBik << "";
    // A correspondent account takes other digits of the БИК into its key than a settlement account
    // does, here 025 instead of 225, so it needs a case of its own.
    QTest::newRow("correspondent account wrong") << "Корр. счёт" << "30101810500000000225" << kBik << "корр. счёта не сходится";
    QTest::newRow("an empty value fits") << "ИНН" << "" << kBik << "";
    QTest::newRow("no requisite's name") << "Телефон" << "не номер" << kBik << "";
    // The whole name has to match, not its beginning; otherwise "123" would be refused here as a
    // short ИНН.
    QTest::newRow("a longer name is no requisite's") << "ИНН заказчика" << "123" << kBik << "";
    QTest::newRow("Дата is not checked") << "Дата" << "не дата" << kBik << "";
}

void tst_Cards::requisiteRows()
{
    QFETCH(QString, row);
    QFETCH(QString, value);
    QFETCH(QString, bik);
    QFETCH(QString, problem);
    QList<CardRow> rows{{row, value}};
    // The БИК row is left out altogether when the column is empty, instead of being added with an
    // empty value. Where present it is a correct one, so it adds no problem of its own.
    if (!bik.isEmpty())
        rows.prepend({QStringLiteral("БИК"), bik});
    const QStringList problems = templates::cardProblems(card(CardKind::Own, QStringLiteral("ООО"), rows));
    if (problem.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    } else {
        // Exactly one problem, so that a wrong value is not reported twice, for instance once for
        // its row and once more for the БИК.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
    }
}

void tst_Cards::cardProblems_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<CardRow>>("rows");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("fine") << "ООО" << QList<CardRow>{{"Телефон", "1"}, {"Адрес", ""}} << QStringList();
    // A title of blanks counts as none. The test tidies the card before checking it.
    QTest::newRow("no title") << "  " << QList<CardRow>{} << QStringList{"У карточки должно быть название"};
    QTest::newRow("a value without a name") << "ООО" << QList<CardRow>{{"  ", "123"}}
                                            << QStringList{"У строки со значением «123» нет названия"};
    // All three names are one name: case, ё or е, and the number of blanks between words make no
    // difference. The repetition gives a single message, which quotes the second row as it was
    // typed, double blank included, and the third row adds none.
    QTest::newRow("one name twice") << "ООО" << QList<CardRow>{{"Расчётный счёт", ""}, {"расчетный  СЧЁТ", ""}, {"Расчётный счёт", ""}}
                                    << QStringList{"Строка «расчетный  СЧЁТ» есть в карточке дважды"};
    // "Название" stands for the card's title when a block is filled and when a table is read, so a
    // row of that name would be ambiguous. The name is refused in lower case too.
    QTest::newRow("a row of the title's name")
        << "ООО" << QList<CardRow>{{"название", "ООО"}}
        << QStringList{"Строки «название» в карточке не бывает: название карточки вводится над её строками"};
    // Problems come in a fixed order: the title's first, then those of the rows from top to
    // bottom. One problem does not hide the next.
    QTest::newRow("all at once") << "" << QList<CardRow>{{"ИНН", "1"}, {"", "2"}}
                                 << QStringList{"У карточки должно быть название",
                                                "«ИНН»: «1». ИНН — 10 цифр у организации или 12 у физического лица",
                                                "У строки со значением «2» нет названия"};
}

void tst_Cards::cardProblems()
{
    QFETCH(QString, title);
    QFETCH(QList<CardRow>, rows);
    QFETCH(QStringList, problems);
    // The lists are compared whole, so the wording, the order and the number of problems all
    // count.
    QCOMPARE(templates::cardProblems(tidiedCard(card(CardKind::Counterparty, title, rows))), problems);
}

void tst_Cards::standardRowsAreCheckedAsTheirKinds()
{
    // A new own card's rows: filled with good values it has no problem, and each requisite among
    // them refuses a wrong value.
    const QStringList rows = standardCardRows();
    QCOMPARE(rows.size(), 14);
    QCOMPARE(rows.first(), QStringLiteral("Полное наименование"));
    QCOMPARE(rows.last(), QStringLiteral("Эл. почта"));
    // The keys must be spelled exactly as in standardCardRows, since the hash looks them up
    // literally. A renamed row would get "текст" instead of its number and would be missing from
    // the count at the end.
    const QHash<QString, QString> good{{"ИНН", kInn}, {"КПП", kKpp}, {"ОГРН", kOgrn},
                                       {"БИК", kBik}, {"Расчётный счёт", kAccount}, {"Корр. счёт", kCorr}};
    Card own = card(CardKind::Own, QStringLiteral("ООО"));
    for (const QString& row : rows)
        own.rows.append({row, good.value(row, QStringLiteral("текст"))});
    QVERIFY2(templates::cardProblems(own).isEmpty(), qPrintable(templates::cardProblems(own).join('\n')));
    int checked = 0;
    // By reference, so that the wrong value goes into the card being checked and not into a copy
    // of the row.
    for (CardRow& row : own.rows) {
        if (!good.contains(row.name))
            continue;
        const QString kept = row.value;
        // Too short for each of the six requisites, so one value serves them all.
        row.value = QStringLiteral("12");
        QCOMPARE(templates::cardProblems(own).size(), 1); // a БИК that is none checks no account
        // Put back before the next row is tried; otherwise problems would add up and the next
        // count would not be 1.
        row.value = kept;
        ++checked;
    }
    // Guards the loop itself: if names stopped matching, it would skip rows and pass without
    // having checked them.
    QCOMPARE(checked, 6);
}

// The lists run in parallel: typed and values hold one entry per field, in the fields' order,
// while unmatched names only the fields the card could not fill.
void tst_Cards::fillingABlock_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("unmatched");
    // The card: "ООО «Ромашка»" with ИНН, Расчётный счёт, an empty КПП and a director.
    QTest::newRow("all matched, names as typed differently")
        << QStringList{"инн", "Расчетный счет", "РУКОВОДИТЕЛЬ"} << QStringList{"", "", ""}
        << QStringList{kInn, kAccount, "Иванов Иван Иванович"} << QStringList();
    QTest::newRow("the title") << QStringList{"Название", "ИНН"} << QStringList{"", ""}
                               << QStringList{"ООО «Ромашка»", kInn} << QStringList();
    // ИНН replaces "старое", as the card has a value for it. КПП is a row of the card but an empty
    // one, so it is treated like a missing row: "набрано" stays and the field is reported, instead
    // of being wiped.
    QTest::newRow("unmatched keep what was typed")
        << QStringList{"ИНН", "Дата договора", "КПП"} << QStringList{"старое", "01.02.2026", "набрано"}
        << QStringList{kInn, "01.02.2026", "набрано"} << QStringList{"Дата договора", "КПП"};
    QTest::newRow("nothing matched") << QStringList{"Сумма"} << QStringList{"100"} << QStringList{"100"}
                                     << QStringList{"Сумма"};
    QTest::newRow("no fields") << QStringList() << QStringList() << QStringList() << QStringList();
}

void tst_Cards::fillingABlock()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, values);
    QFETCH(QStringList, unmatched);
    const Card romashka = card(CardKind::Own, QStringLiteral("ООО «Ромашка»"),
                               {{"ИНН", kInn}, {"Расчётный счёт", kAccount}, {"КПП", ""}, {"Руководитель", "Иванов Иван Иванович"}});
    const BlockFill fill = fillBlock(fields, typed, romashka);
    QCOMPARE(fill.values, values);
    QCOMPARE(fill.unmatched, unmatched);
    // No unmatched fields give an empty line. For "Дата договора" and "КПП" the line reads: Нет в
    // карточке: «Дата договора», «КПП».
    QCOMPARE(unmatchedLine(fill.unmatched),
             unmatched.isEmpty() ? QString() : QStringLiteral("Нет в карточке: «") + unmatched.join("», «") + "»");
}

// Six cards are set up so that each ordering rule decides at least one place, with titles and
// times of use arranged to pull against the rule being tried.
void tst_Cards::offeredCardsBestFirst()
{
    cards().add_card(card(CardKind::Own, QStringLiteral("ООО Основная"), {{"ИНН", "1"}, {"КПП", "2"}}));
    const qint64 ownUsed = cards().add_card(card(CardKind::Own, QStringLiteral("ИП Вторая"), {{"ИНН", "1"}, {"КПП", "2"}}));
    const qint64 full = cards().add_card(card(CardKind::Counterparty, QStringLiteral("Я полный"), {{"ИНН", "1"}, {"КПП", "2"}, {"Банк", "3"}}));
    const qint64 usedLast = cards().add_card(card(CardKind::Counterparty, QStringLiteral("Б"), {{"ИНН", "1"}}));
    // Its empty "Банк" must not count as a match. Counted, it would give this card 2 and put it
    // ahead of "Б".
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("А"), {{"ИНН", "1"}, {"Банк", ""}}));
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("Чужой"), {{"Телефон", "5"}}));
    // The second own card is marked as used and the first is not, yet the first must still be
    // offered before it: among own cards being the default outweighs recent use.
    cards().mark_card_used(ownUsed);
    cards().mark_card_used(full);
    // Used last of all, yet it stays behind "Я полный", because the number of matching fields is
    // compared before the time of use.
    cards().mark_card_used(usedLast);

    // Puts title and number of matches into one string, so that a comparison checks the order and
    // the counts together.
    const auto offered = [&](const QStringList& fields) {
        QStringList got;
        for (const CardOffer& offer : offeredCards(cards(), fields))
            got << QStringLiteral("%1 %2").arg(offer.card.title).arg(offer.matches);
        return got;
    };
    // Most fields first; then own cards, the default first; then the ones used last.
    QCOMPARE(offered({"инн", "КПП", "Банк", "Дата"}),
             (QStringList{"Я полный 3", "ООО Основная 2", "ИП Вторая 2", "Б 1", "А 1"}));
    // A card that matches no field is left out, not offered with 0: of the six, only "Чужой" has a
    // "Телефон" row.
    QCOMPARE(offered({"Телефон"}), QStringList{"Чужой 1"});
    // An empty field name matches nothing, so it cannot bring in every card.
    QCOMPARE(offered({"Сумма", ""}), QStringList());
    // Every card has a title.
    QCOMPARE(offered({"Название", "Банк"}).first(), QStringLiteral("Я полный 2"));
    QCOMPARE(offered({"Название"}).size(), 6);
}

void tst_Cards::ownCardRememberedPerCategory()
{
    // Read back after adding, so that ooo carries the key and version the store gave it; both are
    // needed to remove the card below.
    const Card ooo = *cards().find_card(cards().add_card(card(CardKind::Own, QStringLiteral("ООО"), {{"ИНН", kInn}})));
    const Card ip = *cards().find_card(cards().add_card(card(CardKind::Own, QStringLiteral("ИП"))));
    const Card client = *cards().find_card(cards().add_card(card(CardKind::Counterparty, QStringLiteral("Клиент"))));
    // Plain numbers serve as category keys: the catalogue is empty and the test adds no
    // categories, so remembering must work on the key alone.
    const qint64 contract = 7;
    const qint64 act = 8;

    noteCardFilled(cards(), contract, QStringLiteral("Исполнитель"), ooo);
    noteCardFilled(cards(), act, QStringLiteral("Исполнитель"), ip);
    noteCardFilled(cards(), contract, QStringLiteral("Заказчик"), client);
    // Filled again next time, rows and all; a counterparty is not remembered.
    QCOMPARE(rememberedCard(cards(), contract, QStringLiteral("исполнитель"))->rows, ooo.rows);
    QCOMPARE(rememberedCard(cards(), act, QStringLiteral("Исполнитель"))->title, QStringLiteral("ИП"));
    QVERIFY(!rememberedCard(cards(), contract, QStringLiteral("Заказчик")));
    // A category filled from a counterparty forgets the own card it had.
    noteCardFilled(cards(), act, QStringLiteral("Исполнитель"), client);
    QVERIFY(!rememberedCard(cards(), act, QStringLiteral("Исполнитель")));
    // Forgetting is limited to the category that was filled: the contract category keeps its card
    // for the block of the same name.
    QVERIFY(rememberedCard(cards(), contract, QStringLiteral("Исполнитель")));
    // Filling counts as use.
    QVERIFY(cards().find_card(client.key)->usedAt > cards().find_card(ooo.key)->usedAt);
    // Once the card is gone, asking for the remembered one must give nothing, not a card that no
    // longer exists.
    cards().remove_card(ooo.key, ooo.version);
    QVERIFY(!rememberedCard(cards(), contract, QStringLiteral("Исполнитель")));
}

void tst_Cards::rememberingABlock_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<CardRow>>("rows");
    // The card the block was filled from: "Клиент" with ИНН and Телефон.
    QTest::newRow("a changed value, a new row, an empty field that no row has")
        << QStringList{"инн", "Адрес", "Факс"} << QStringList{"новый", "Тверь", ""} << "Клиент"
        << QList<CardRow>{{"ИНН", "новый"}, {"Телефон", "1"}, {"Адрес", "Тверь"}};
    // Unlike an empty field without a row, an empty field whose row exists clears the value, and
    // the row itself remains.
    QTest::newRow("a row emptied") << QStringList{"Телефон"} << QStringList{""} << "Клиент"
                                   << QList<CardRow>{{"ИНН", "2"}, {"Телефон", ""}};
    QTest::newRow("the title") << QStringList{"Название"} << QStringList{"Клиент и Ко"} << "Клиент и Ко"
                               << QList<CardRow>{{"ИНН", "2"}, {"Телефон", "1"}};
    // A blank title is ignored, since a card without a title would not pass cardProblems.
    QTest::newRow("an empty title stays") << QStringList{"Название"} << QStringList{" "} << "Клиент"
                                          << QList<CardRow>{{"ИНН", "2"}, {"Телефон", "1"}};
}

void tst_Cards::rememberingABlock()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    QFETCH(QString, title);
    QFETCH(QList<CardRow>, rows);
    const Card updated = cardUpdatedFromBlock(card(CardKind::Counterparty, QStringLiteral("Клиент"), {{"ИНН", "2"}, {"Телефон", "1"}}),
                                              fields, values);
    QCOMPARE(updated.title, title);
    QCOMPARE(updated.rows, rows);

    // A new counterparty: a row per field, the title's field none.
    const Card made = cardFromBlock(QStringLiteral("Новый"), {"Название", " ИНН ", "КПП", "инн"}, {"Новый", kInn, "", "дубль"});
    QCOMPARE(made.kind, CardKind::Counterparty);
    QCOMPARE(made.title, QStringLiteral("Новый"));
    QCOMPARE(made.rows, (QList<CardRow>{{"ИНН", kInn}, {"КПП", ""}}));
}

void tst_Cards::suggestedTitle_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("title");
    // "Название" is preferred even though "Наименование" comes earlier in the block: the kind of
    // field decides, not its position.
    QTest::newRow("Название first") << QStringList{"Наименование", "название"} << QStringList{"Полное", "Краткое"} << "Краткое";
    // Only the first line is taken, without its outer blanks, so a field of several lines still
    // gives a usable title.
    QTest::newRow("Наименование") << QStringList{"ИНН", "Наименование"} << QStringList{"1", " ООО Лес\nстрока 2"} << "ООО Лес";
    QTest::newRow("empty is passed over") << QStringList{"Название", "ФИО"} << QStringList{"", "Иванов И. И."} << "Иванов И. И.";
    QTest::newRow("none") << QStringList{"ИНН"} << QStringList{"1"} << "";
}

void tst_Cards::suggestedTitle()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    QFETCH(QString, title);
    QCOMPARE(suggestedCardTitle(fields, values), title);
}

void tst_Cards::importChecksEveryRowFirst_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QStringList>("titles"); // every card afterwards

    // In the order of titles, which is how list_cards returns them, and not in the order of
    // adding.
    const QStringList before{"ИП Свой", "ООО Есть"};
    QTest::newRow("two new, columns in any order and case")
        << QString("ИНН;название;Телефон\r\n%1;ООО Новое;\r\n;АО Другое;123\r\n").arg(kInn) << QStringList()
        << QStringList{"АО Другое", "ИП Свой", "ООО Есть", "ООО Новое"};
    QTest::newRow("empty") << QString() << QStringList{"Таблица пуста: в её первой строке должны быть названия строк карточек, среди них «Название»"}
                           << before;
    // The heading line counts as row 1, so the first card's row is 2, as a spreadsheet would
    // number them.
    QTest::newRow("no title column") << QString("ИНН;Телефон\r\n1;2\r\n") << QStringList{"Строка 1: нет столбца «Название»"} << before;
    QTest::newRow("a heading twice") << QString("Название;ИНН;инн\r\nА;1;2\r\n")
                                     << QStringList{"Строка 1: столбец «инн» встречается несколько раз"} << before;
    QTest::newRow("header only") << QString("Название;ИНН\r\n")
                                 << QStringList{"В таблице нет ни одной карточки: под заголовками нужна строка на каждую карточку"}
                                 << before;
    // The empty row 5 is skipped but still counted, so later numbers match the table. Titles are
    // compared without regard to case, both within the table and with the catalogue. A repeated
    // title is quoted as the table has it («а»), an existing card as the catalogue has it («ООО
    // Есть»). Row 2 is good, but it is not stored either, because other rows have problems.
    QTest::newRow("every problem with its row")
        << QString("Название;ИНН;БИК;Расчётный счёт\r\n"
                   "А;%1;%2;%3\r\n"           // row 2: fine
                   ";%1;;\r\n"                // row 3: no title
                   "Б;7707083894;;\r\n"       // row 4: a wrong ИНН
                   "\r\n"                     // row 5: empty, skipped
                   "а;;;\r\n"                 // row 6: А again
                   "ООО есть;;;\r\n"          // row 7: there already
                   "ИП Свой;;;\r\n"           // row 8: an own card's title
                   "В;;%2;40702810300000012345\r\n") // row 9: the account disagrees with the БИК
               .arg(kInn, kBik, kAccount)
        << QStringList{"Строка 3: не указано название (столбец «Название»)",
                       "Строка 4: «ИНН»: «7707083894». Контрольные цифры ИНН не сходятся: проверьте номер",
                       "Строка 6: карточка «а» уже названа в строке 2",
                       "Строка 7: карточка «ООО Есть» уже есть",
                       "Строка 8: «ИП Свой» — карточка своей организации: из таблицы берутся только контрагенты",
                       "Строка 9: «Расчётный счёт»: «40702810300000012345». Контрольный ключ счёта не сходится с БИК "
                       "044525225: проверьте счёт и БИК"}
        << before; // nothing stored
}

void tst_Cards::importChecksEveryRowFirst()
{
    QFETCH(QString, table);
    QFETCH(QStringList, problems);
    QFETCH(QStringList, titles);
    cards().add_card(card(CardKind::Own, QStringLiteral("ИП Свой")));
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("ООО Есть"), {{"ИНН", kInn}}));
    // False: a title that is already in the catalogue is a problem, not an update.
    CardImportPlan plan = planCardImport(cards(), csv(table), false);
    QCOMPARE(plan.problems, problems);
    if (plan.problems.isEmpty())
        storeCardImport(cards(), plan);
    else
        QVERIFY_THROWS_EXCEPTION(std::logic_error, storeCardImport(cards(), plan));
    QCOMPARE(titlesOf(cards().list_cards()), titles);
    // Picks out the one data row whose import succeeds; in the others these cards do not exist and
    // the lookups would have nothing to return.
    if (titles.contains(QStringLiteral("ООО Новое"))) {
        QCOMPARE(cards().find_card_titled(QStringLiteral("ООО Новое"))->rows, (QList<CardRow>{{"ИНН", kInn}})); // no empty rows
        QCOMPARE(cards().find_card_titled(QStringLiteral("АО Другое"))->kind, CardKind::Counterparty);
        QCOMPARE(cardImportSummary(plan), QStringLiteral("Добавлено карточек: 2, обновлено: 0"));
    }
}

void tst_Cards::importUpdatesOnlyWhenAsked()
{
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("ООО Есть"), {{"ИНН", kInn}, {"Телефон", "1"}, {"Адрес", "Тверь"}}));
    // The title differs from the stored one in case only. "Адрес" has a column but an empty cell,
    // ИНН has no column at all, and "Новая" has nothing but its title.
    const tables::Table table = csv(QStringLiteral("Название;Телефон;Адрес;Факс\r\nооо ЕСТЬ;2;;3\r\nНовая;;;\r\n"));
    CardImportPlan refused = planCardImport(cards(), table, false);
    QCOMPARE(refused.problems, QStringList{"Строка 2: карточка «ООО Есть» уже есть"});
    // The number of existing cards is given beside the problems, so it can be known without
    // reading their text.
    QCOMPARE(refused.existing, 1);

    CardImportPlan plan = planCardImport(cards(), table, true);
    QVERIFY2(plan.problems.isEmpty(), qPrintable(plan.problems.join('\n')));
    storeCardImport(cards(), plan);
    QCOMPARE(cardImportSummary(plan), QStringLiteral("Добавлено карточек: 1, обновлено: 1"));
    const Card updated = *cards().find_card_titled(QStringLiteral("ООО Есть"));
    QCOMPARE(updated.title, QStringLiteral("ООО Есть")); // its title as it was
    // An empty cell in a column the table has clears the value, so "Адрес" loses "Тверь". ИНН,
    // which has no column, is kept, and "Факс" is added after the existing rows.
    QCOMPARE(updated.rows, (QList<CardRow>{{"ИНН", kInn}, {"Телефон", "2"}, {"Адрес", ""}, {"Факс", "3"}}));
    // One update takes the version from 1 to 2; a later writer is recognised by this number.
    QCOMPARE(updated.version, 2);

    // A card changed by another workstation between the check and the storing: nothing stored.
    CardImportPlan stale = planCardImport(
        cards(), csv(QStringLiteral("Название;Телефон\r\nЕщё одна;1\r\nООО Есть;5\r\n")), true);
    Card meanwhile = updated;
    // Nothing in the card is changed, but the update alone outdates the version that the stale
    // plan was made with.
    cards().update_card(meanwhile);
    QVERIFY_THROWS_EXCEPTION(store::CardConflict, storeCardImport(cards(), stale));
    // "Ещё одна" stands before the conflicting row and has no conflict of its own, so its absence
    // shows that the import is stored as a whole or not at all.
    QVERIFY(!cards().find_card_titled(QStringLiteral("Ещё одна")));
    QCOMPARE(cards().find_card_titled(QStringLiteral("ООО Есть"))->rows, updated.rows);
}

void tst_Cards::exportedTableImportsBack()
{
    // The semicolon in the title and the line break in the address would split the row if the
    // export did not quote them.
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("Б; с точкой с запятой"), {{"ИНН", kInn}, {"Адрес", "Москва,\nдом 1"}}));
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("А"), {{"Телефон", "1"}, {"инн", ""}}));
    // Cards come in the order of titles, so "А" is first and its rows open the columns. The other
    // card's "ИНН" shares the column "инн", whose heading keeps the first spelling met, and
    // "Адрес" follows as a new column.
    const QList<QStringList> rows = cardTableRows(cards().list_cards(CardKind::Counterparty));
    QCOMPARE(rows, (QList<QStringList>{{"Название", "Телефон", "инн", "Адрес"},
                                       {"А", "1", "", ""},
                                       {"Б; с точкой с запятой", "", kInn, "Москва,\nдом 1"}}));
    // Into an empty catalogue, through the CSV that export writes.
    openCatalogue();
    CardImportPlan plan = planCardImport(cards(), tables::readCsv(tables::csvText(rows).toStdString()), false);
    QVERIFY2(plan.problems.isEmpty(), qPrintable(plan.problems.join('\n')));
    storeCardImport(cards(), plan);
    QCOMPARE(titlesOf(cards().list_cards()), (QStringList{"А", "Б; с точкой с запятой"}));
    // The row is now called "инн", because names are taken from the headings. The empty "Телефон"
    // cell has made no row.
    QCOMPARE(cards().find_card_titled(QStringLiteral("Б; с точкой с запятой"))->rows,
             (QList<CardRow>{{"инн", kInn}, {"Адрес", "Москва,\nдом 1"}}));
    // The same table comes out again although "А" lost its empty "инн" row on import: "А" still
    // gives "Телефон", and the other card then gives "инн" and "Адрес".
    QCOMPARE(cardTableRows(cards().list_cards()), rows);
}

// Runs on a core application without the GUI, so the tests need no display.
QTEST_GUILESS_MAIN(tst_Cards)
#include "tst_Cards.moc"

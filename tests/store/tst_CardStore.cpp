// Cards in the catalogue, one table of cases run against both engines: the SQLite file and a
// PostgreSQL server.

#include "store/CardStore.h"
#include "store/StoreTestUtil.h"
#include "util/CardTestUtil.h"
#include "util/EmptyCatalogue.h"
#include "util/PostgresTestServer.h"
#include "util/ReleasedTogether.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace vormid::store;
using vormid::test::card;
using vormid::test::titlesOf;
using vormid::test::EmptyCatalogue;
using vormid::test::PostgresSchema;
using vormid::test::writerLocation;

// Exercises the cards of a catalogue through TemplateStore::cards(). For each test function and
// data row init() makes a new catalogue on the engine being run and cleanup() drops it, so no case
// sees the cards of another. The cases open their own TemplateStore on location(), and where two
// workstations matter they open a second one, or start two processes, on the same place. A card
// travels by value: find_card() hands out a copy with its version, and update_card() and
// remove_card() take that version back to tell whether the card changed meanwhile. tables() and
// execute() go round the store to the engine itself.
class tst_CardStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void cardsKeepTheirRowsInOrder();
    void listing_data();
    void listing();
    void titlesAreUnique_data();
    void titlesAreUnique();
    void secondSaveOfOneCardIsRefused();
    void removing();
    void oneOwnCardIsTheDefault();
    void rowKeysMatchFieldNames_data();
    void rowKeysMatchFieldNames();
    void headsOfLongLists();
    void memoryOfACategory();
    void usedLastComesLast();
    void tablesAreMadeByTheFirstWrite();
    void foreignCardTableIsRefusedUntouched();
    void twoWorkstationsSaveOneCardAtOnce();
    void copiedWithTheCatalogue();

private:
    // Valid between init() and cleanup(), while m_catalogue is set.
    StoreLocation location() const { return m_catalogue->location(); }
    // The catalogue's tables, as the engine itself lists them.
    QStringList tables() const;
    // Drops the rows of the result. It is meant for fixtures: on the SQLite file a failing
    // statement ends the whole test program through qFatal.
    void execute(const QString& statement) const;

    // Set by init() and reset by cleanup(). The stores are local to the test functions, so they
    // are closed before the catalogue under them goes.
    std::unique_ptr<EmptyCatalogue> m_catalogue;
};

void tst_CardStore::initTestCase_data()
{
    // The global rows have to carry the bool column "server", which init() fetches by that name
    // and type.
    vormid::test::bothEngines();
}

void tst_CardStore::init()
{
    QFETCH_GLOBAL(bool, server);
    m_catalogue = std::make_unique<EmptyCatalogue>(server);
    // When this check fails in init(), Qt Test passes over the test function, so no case runs on a
    // catalogue that could not be made.
    QVERIFY2(m_catalogue->error().isEmpty(), qPrintable(m_catalogue->error()));
}

void tst_CardStore::cleanup()
{
    m_catalogue.reset();
}

QStringList tst_CardStore::tables() const
{
    return vormid::test::tablesOf(*m_catalogue);
}

void tst_CardStore::execute(const QString& statement) const
{
    vormid::test::executeIn(*m_catalogue, statement);
}

void tst_CardStore::cardsKeepTheirRowsInOrder()
{
    TemplateStore store(location());
    CardStore& cards = store.cards();
    // The rows are picked to be hard to keep: a line break inside a value, an empty value, and
    // quotes with SQL in both a name and a value. They have to come back character for character,
    // the empty row included.
    const QList<CardRow> rows{{"ИНН", "7707083893"},
                              {"Юридический адрес", "Москва,\nул. Вавилова, 19"},
                              {"Пустая", ""},
                              {"O'Neil 100%", "'; DROP TABLE vormid_cards; --"}};
    const qint64 key = cards.add_card(card(CardKind::Counterparty, QStringLiteral("  ПАО «Сбербанк»  "), rows));

    TemplateStore other(location()); // another workstation sees it whole
    const std::optional<Card> found = other.cards().find_card(key);
    QVERIFY(found);
    QCOMPARE(found->title, QStringLiteral("ПАО «Сбербанк»")); // blanks at the ends go
    QCOMPARE(found->kind, CardKind::Counterparty);
    QCOMPARE(found->rows, rows);
    QCOMPARE(found->version, 1);
    QVERIFY(!found->isDefault);
    // The search by title takes the whole title in any letter case; the next check shows that its
    // beginning alone finds nothing.
    QCOMPARE(other.cards().find_card_titled(QStringLiteral("пао «СБЕРБАНК»"))->key, key);
    QVERIFY(!other.cards().find_card_titled(QStringLiteral("ПАО")));
    QVERIFY(!other.cards().find_card(key + 1000));

    // A card of many rows: more than one statement's worth.
    QList<CardRow> many;
    // Name and value both carry the number of the row, so a batch that is lost, doubled or out of
    // order shows in the comparison.
    for (int i = 0; i < 250; ++i)
        many.append({QStringLiteral("Строка %1").arg(i), QString::number(i)});
    const qint64 big = cards.add_card(card(CardKind::Own, QStringLiteral("Большая"), many));
    QCOMPARE(other.cards().find_card(big)->rows, many);
}

void tst_CardStore::listing_data()
{
    QTest::addColumn<int>("kind"); // -1: any
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    // listing() turns a negative number into an empty optional, which asks for both kinds; other
    // numbers are cast back to CardKind.
    const int any = -1;
    const int own = int(CardKind::Own);
    const int counterparty = int(CardKind::Counterparty);
    // By title: letter case and "ё" aside.
    QTest::newRow("all") << any << QString()
                         << QStringList{"ёж и Ко", "ИП Петров", "ООО «Ромашка»", "ооо Ёлка", "ООО Енот", "Фонд 100%"};
    // The expected lists check the order too. With "ё" counted as "е", «ёж и Ко» comes before «ИП
    // Петров», and «ооо Ёлка» before «ООО Енот», because "л" precedes "н".
    QTest::newRow("own") << own << QString() << QStringList{"ИП Петров", "ООО «Ромашка»"};
    QTest::newRow("counterparties") << counterparty << QString()
                                    << QStringList{"ёж и Ко", "ооо Ёлка", "ООО Енот", "Фонд 100%"};
    QTest::newRow("title, any case") << any << QStringLiteral("ооо") << QStringList{"ООО «Ромашка»", "ооо Ёлка", "ООО Енот"};
    QTest::newRow("е finds ё") << any << QStringLiteral("ЕЛКА") << QStringList{"ооо Ёлка"};
    QTest::newRow("ё finds е") << any << QStringLiteral("ёнот") << QStringList{"ООО Енот"};
    QTest::newRow("a value") << any << QStringLiteral("7707083893") << QStringList{"ООО Енот"};
    QTest::newRow("a value, any case") << counterparty << QStringLiteral("МОСКВА") << QStringList{"ёж и Ко"};
    // «Москва» is held by a counterparty alone, so asking for own cards has to give nothing: kind
    // and search must both match.
    QTest::newRow("kind and value") << own << QStringLiteral("москва") << QStringList();
    // As a LIKE wildcard the sign would match all six cards; taken as a character it is found in
    // one title.
    QTest::newRow("percent is a character") << any << QStringLiteral("%") << QStringList{"Фонд 100%"};
    QTest::newRow("nothing") << any << QStringLiteral("zzz") << QStringList();
}

void tst_CardStore::listing()
{
    QFETCH(int, kind);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    TemplateStore store(location());
    CardStore& cards = store.cards();
    QVERIFY(cards.list_cards().isEmpty()); // no tables yet: no cards
    cards.add_card(card(CardKind::Own, QStringLiteral("ООО «Ромашка»"), {{"ИНН", "7736050003"}}));
    cards.add_card(card(CardKind::Counterparty, QStringLiteral("ООО Енот"), {{"ИНН", "7707083893"}}));
    cards.add_card(card(CardKind::Counterparty, QStringLiteral("ооо Ёлка")));
    cards.add_card(card(CardKind::Counterparty, QStringLiteral("ёж и Ко"), {{"Адрес", "Москва"}}));
    cards.add_card(card(CardKind::Own, QStringLiteral("ИП Петров"), {{"Адрес", "Тверь"}}));
    cards.add_card(card(CardKind::Counterparty, QStringLiteral("Фонд 100%")));
    const std::optional<CardKind> wanted = kind < 0 ? std::nullopt : std::optional(CardKind(kind));
    const QList<Card> listed = cards.list_cards(wanted, search);
    QCOMPARE(titlesOf(listed), expected);
    // list_card_heads() is given no search text, so it can be compared in the rows with an empty
    // search. There it has to give the same titles in the same order as list_cards().
    if (search.isEmpty()) {
        QStringList heads;
        for (const CardHead& head : cards.list_card_heads(wanted))
            heads << head.card.title;
        QCOMPARE(heads, expected);
    }
    // The rows have to arrive with the card they belong to. This looks at a value where «ООО Енот»
    // is among those found and passes over the other lists.
    for (const Card& c : listed) {
        if (c.title == QStringLiteral("ООО Енот"))
            QCOMPARE(c.rows, (QList<CardRow>{{"ИНН", "7707083893"}}));
    }
}

void tst_CardStore::titlesAreUnique_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("the same") << QStringLiteral("ООО Ромашка") << QStringLiteral("Карточка «ООО Ромашка» уже есть");
    // The message quotes the title as it was typed, less the blanks at its ends: " ооо РОМАШКА "
    // is reported as «ооо РОМАШКА», not in the spelling of the card already stored.
    QTest::newRow("other case, blanks at the ends") << QStringLiteral(" ооо РОМАШКА ")
                                                     << QStringLiteral("Карточка «ооо РОМАШКА» уже есть");
    QTest::newRow("empty") << QString() << QStringLiteral("У карточки должно быть название");
    QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("У карточки должно быть название");
}

void tst_CardStore::titlesAreUnique()
{
    QFETCH(QString, title);
    QFETCH(QString, message);
    TemplateStore store(location());
    CardStore& cards = store.cards();
    cards.add_card(card(CardKind::Own, QStringLiteral("ООО Ромашка")));
    // This second card is the one renamed below; its row "1" is what a refused save must leave in
    // place.
    const qint64 other = cards.add_card(card(CardKind::Counterparty, QStringLiteral("ООО Лютик"), {{"ИНН", "1"}}));
    // Caught by hand because the wording is checked as well as the type; QFAIL leaves the function
    // when nothing is thrown.
    try {
        cards.add_card(card(CardKind::Counterparty, title));
        QFAIL("a second card of the title was added");
    } catch (const StoreError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    Card renamed = *cards.find_card(other);
    renamed.title = title;
    renamed.rows = {{"ИНН", "2"}};
    // The new title and the new row go in one save. The title is refused, and the row still
    // reading "1" afterwards shows that the save is taken whole or not at all.
    QVERIFY_THROWS_EXCEPTION(StoreError, cards.update_card(renamed));
    QCOMPARE(cards.find_card(other)->rows, (QList<CardRow>{{"ИНН", "1"}})); // nothing of it stored
    QCOMPARE(cards.list_cards().size(), 2);
    // A card keeps its own title in another letter case.
    renamed.title = QStringLiteral("ООО ЛЮТИК");
    // The copy refused above is saved without being read again, so a refused save must leave the
    // version in it fit for the next try. The title differs from the stored one in letter case
    // alone, and the card must not count as its own duplicate.
    cards.update_card(renamed);
    QCOMPARE(cards.find_card(other)->title, QStringLiteral("ООО ЛЮТИК"));
}

void tst_CardStore::secondSaveOfOneCardIsRefused()
{
    TemplateStore here(location());
    TemplateStore there(location());
    const qint64 key = here.cards().add_card(card(CardKind::Counterparty, QStringLiteral("ООО Енот"), {{"Телефон", "1"}}));
    // Both copies are read at version 1, before either is saved; the conflict below rests on that
    // order.
    Card mine = *here.cards().find_card(key);
    Card theirs = *there.cards().find_card(key);

    theirs.rows = {{"Телефон", "2"}};
    there.cards().update_card(theirs);
    // update_card() writes the new version back into the card it was given, so the same copy can
    // be saved or removed later without another reading.
    QCOMPARE(theirs.version, 2);

    mine.rows = {{"Телефон", "3"}, {"Факс", "4"}};
    try {
        // This copy still says version 1 while the catalogue holds 2, and that difference is what
        // refuses it.
        here.cards().update_card(mine);
        QFAIL("the second save was taken");
    } catch (const CardConflict& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Карточку изменили на другом рабочем месте"));
    }
    QCOMPARE(mine.version, 1); // what was typed stays as it was
    QCOMPARE(mine.rows.size(), 2);
    // Neither the changed phone nor the added «Факс» row of the refused save got through.
    QCOMPARE(here.cards().find_card(key)->rows, (QList<CardRow>{{"Телефон", "2"}}));
    // Read again, it saves.
    Card again = *here.cards().find_card(key);
    again.rows = mine.rows;
    here.cards().update_card(again);
    QCOMPARE(there.cards().find_card(key)->rows, mine.rows);

    // Removing a card changed meanwhile is refused too; removed, a save says so.
    QVERIFY_THROWS_EXCEPTION(CardConflict, there.cards().remove_card(key, theirs.version));
    // The save above raised again.version to 3, the stored one, so this removal passes where the
    // one with version 2 was refused.
    here.cards().remove_card(key, again.version);
    // A card that is gone is told apart from one that was changed: CardGone here, CardConflict
    // above.
    QVERIFY_THROWS_EXCEPTION(CardGone, there.cards().update_card(theirs));
    there.cards().remove_card(key, theirs.version); // gone already: nothing to do
}

void tst_CardStore::removing()
{
    TemplateStore store(location());
    CardStore& cards = store.cards();
    const qint64 a = cards.add_card(card(CardKind::Counterparty, QStringLiteral("А"), {{"ИНН", "1"}}));
    const qint64 b = cards.add_card(card(CardKind::Counterparty, QStringLiteral("Б"), {{"ИНН", "2"}}));
    // A card just added has version 1, so the literal serves as its current version.
    cards.remove_card(a, 1);
    QCOMPARE(titlesOf(cards.list_cards()), QStringList{"Б"});
    QCOMPARE(cards.list_card_heads().size(), 1);
    QCOMPARE(cards.list_card_heads().first().card.key, b);
    // Its title is free again.
    cards.add_card(card(CardKind::Counterparty, QStringLiteral("а")));
}

void tst_CardStore::oneOwnCardIsTheDefault()
{
    TemplateStore store(location());
    CardStore& cards = store.cards();
    // The counterparty is added before the own cards, so being the oldest card of all is not
    // enough to become the default.
    const qint64 other = cards.add_card(card(CardKind::Counterparty, QStringLiteral("Контрагент")));
    const qint64 first = cards.add_card(card(CardKind::Own, QStringLiteral("ООО")));
    const qint64 second = cards.add_card(card(CardKind::Own, QStringLiteral("ИП")));
    // Gathers every flagged title instead of stopping at the first, so comparing with a list of
    // one also proves that no second card has the flag.
    const auto defaults = [&] {
        QStringList titles;
        for (const Card& c : cards.list_cards()) {
            if (c.isDefault)
                titles << c.title;
        }
        return titles;
    };
    QCOMPARE(defaults(), QStringList{"ООО"}); // the first own card
    cards.set_default_card(second);
    QCOMPARE(defaults(), QStringList{"ИП"});
    // A counterparty is refused in the same way as a key that does not exist, and neither attempt
    // may take the flag from the card that has it.
    QVERIFY_THROWS_EXCEPTION(CardGone, cards.set_default_card(other));
    QVERIFY_THROWS_EXCEPTION(CardGone, cards.set_default_card(second + 1000));
    QCOMPARE(defaults(), QStringList{"ИП"});
    Card saved = *cards.find_card(second);
    cards.update_card(saved); // a save keeps the flag
    QCOMPARE(defaults(), QStringList{"ИП"});
    cards.remove_card(second, saved.version); // the oldest own card left takes over
    QCOMPARE(defaults(), QStringList{"ООО"});
    // «ООО» lost the flag and got it back, yet version 1 still removes it: moving the default does
    // not count as a change of the card.
    cards.remove_card(first, 1);
    QCOMPARE(defaults(), QStringList());
    // The counterparty is still there, but with no own card left the next one added takes the flag
    // at once.
    QVERIFY(cards.find_card(cards.add_card(card(CardKind::Own, QStringLiteral("Новая"))))->isDefault);
}

void tst_CardStore::rowKeysMatchFieldNames_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("same");
    QTest::newRow("letter case") << QStringLiteral("ИНН") << QStringLiteral("инн") << true;
    QTest::newRow("ё and е") << QStringLiteral("Расчётный счёт") << QStringLiteral("Расчетный счет") << true;
    QTest::newRow("capital Ё") << QStringLiteral("ЁМКОСТЬ") << QStringLiteral("емкость") << true;
    // Here "ё" is written as "е" followed by the combining mark U+0308, as some programs store it;
    // it has to give the same key as the single character.
    QTest::newRow("decomposed ё") << QStringLiteral("Счёт") << QStringLiteral("Сче\u0308т") << true;
    // Blanks of several sorts: one in front, an ordinary one next to a no-break one in the middle,
    // and a tab at the end.
    QTest::newRow("blanks") << QStringLiteral("Корр. счёт") << QStringLiteral(" корр.\u00a0 счет\t") << true;
    // Blanks are left out altogether, not shrunk to one; otherwise "Эл. почта" and "Эл.почта"
    // would differ.
    QTest::newRow("no blank") << QStringLiteral("Эл. почта") << QStringLiteral("Эл.почта") << true;
    // The full stop stays in the key, so leaving it out makes another name.
    QTest::newRow("other punctuation") << QStringLiteral("Корр. счёт") << QStringLiteral("Корр счёт") << false;
    QTest::newRow("other word") << QStringLiteral("ИНН") << QStringLiteral("ИНН заказчика") << false;
    // In decomposed form "й" is "и" with a mark, just as "ё" is "е" with one. Dropping all marks
    // to fold "ё" would wrongly make these two equal.
    QTest::newRow("й is no и") << QStringLiteral("Край") << QStringLiteral("Краи") << false;
}

void tst_CardStore::rowKeysMatchFieldNames()
{
    QFETCH(QString, row);
    QFETCH(QString, field);
    QFETCH(bool, same);
    QCOMPARE(cardRowKey(row) == cardRowKey(field), same);
    // The store finds the row by the field's name as it would be matched.
    TemplateStore store(location());
    const qint64 key = store.cards().add_card(card(CardKind::Own, QStringLiteral("К"), {{row, "значение"}}));
    const CardHead head = store.cards().list_card_heads().first();
    QCOMPARE(head.card.key, key);
    // Asks the stored head with the key of the field, so the answer kept with the card must agree
    // with comparing the two keys directly.
    QCOMPARE(head.holdsValue(cardRowKey(field)), same);
}

void tst_CardStore::headsOfLongLists()
{
    TemplateStore store(location());
    CardStore& cards = store.cards();
    cards.add_card(card(CardKind::Own, QStringLiteral("Полная"), {{"ИНН", "1"}, {"КПП", "2"}, {"Адрес", "Ёлкино"}}));
    // The name in small letters must count as «ИНН», and the value of one blank must count as no
    // value.
    const qint64 part = cards.add_card(card(CardKind::Counterparty, QStringLiteral("Часть"), {{"инн", "1"}, {"КПП", " "}}));
    QList<CardHead> heads = cards.list_card_heads();
    QCOMPARE(heads.size(), 2);
    const CardHead full = heads[0];
    QCOMPARE(full.card.title, QStringLiteral("Полная"));
    // Heads come without rows; holdsValue() and holdsSearched() have to answer from what the head
    // itself carries.
    QVERIFY(full.card.rows.isEmpty());
    QVERIFY(full.holdsValue(cardRowKey("ИНН")) && full.holdsValue(cardRowKey("кпп")));
    QVERIFY(!full.holdsValue(cardRowKey("ОГРН")));
    QVERIFY(!full.holdsValue(cardRowKey("ИН"))); // whole keys only
    QVERIFY(heads[1].holdsValue(cardRowKey("ИНН")));
    QVERIFY(!heads[1].holdsValue(cardRowKey("КПП"))); // a blank value holds nothing
    // Finds a row's value, «Ёлкино», with case and "ё" folded; the next check finds part of the
    // title through the same call.
    QVERIFY(full.holdsSearched(cardSearchKey("ЕЛКИНО")));
    QVERIFY(full.holdsSearched(cardSearchKey("полн")));
    QVERIFY(!full.holdsSearched(cardSearchKey("часть")));
    // Saved again, the head follows the rows.
    Card saved = *cards.find_card(part);
    saved.rows = {{"КПП", "2"}};
    cards.update_card(saved);
    heads = cards.list_card_heads(CardKind::Counterparty);
    QCOMPARE(heads.size(), 1);
    // The head gains «КПП» and loses «ИНН»: a save replaces what the head knew of the rows and
    // does not add to it.
    QVERIFY(heads[0].holdsValue(cardRowKey("КПП")) && !heads[0].holdsValue(cardRowKey("ИНН")));
}

void tst_CardStore::memoryOfACategory()
{
    TemplateStore store(location());
    CardStore& cards = store.cards();
    QVERIFY(!cards.remembered_card(1, QStringLiteral("Исполнитель"))); // no tables yet
    cards.remember_card(1, QStringLiteral("Исполнитель"), std::nullopt); // forgetting makes none
    QVERIFY(!tables().contains(QStringLiteral("vormid_cards")));

    const qint64 ooo = cards.add_card(card(CardKind::Own, QStringLiteral("ООО")));
    const qint64 ip = cards.add_card(card(CardKind::Own, QStringLiteral("ИП")));
    // What is remembered hangs on the number and the category's name together, so one name under 1
    // and 2 can lead to two cards. No templates with these keys are added here.
    cards.remember_card(1, QStringLiteral("Исполнитель"), ooo);
    cards.remember_card(2, QStringLiteral("Исполнитель"), ip);
    QCOMPARE(cards.remembered_card(1, QStringLiteral("ИСПОЛНИТЕЛЬ")), ooo); // the category's name in any case
    QCOMPARE(cards.remembered_card(2, QStringLiteral("Исполнитель")), ip);
    QVERIFY(!cards.remembered_card(1, QStringLiteral("Заказчик")));
    // Remembering again for the same pair replaces the card.
    cards.remember_card(1, QStringLiteral("Исполнитель"), ip);
    QCOMPARE(cards.remembered_card(1, QStringLiteral("Исполнитель")), ip);
    cards.remember_card(1, QStringLiteral("Исполнитель"), std::nullopt);
    QVERIFY(!cards.remembered_card(1, QStringLiteral("Исполнитель")));
    // A removed card is remembered nowhere.
    cards.remove_card(ip, 1);
    QVERIFY(!cards.remembered_card(2, QStringLiteral("Исполнитель")));
}

void tst_CardStore::usedLastComesLast()
{
    TemplateStore store(location());
    CardStore& cards = store.cards();
    const qint64 a = cards.add_card(card(CardKind::Counterparty, QStringLiteral("А")));
    const qint64 b = cards.add_card(card(CardKind::Counterparty, QStringLiteral("Б")));
    // Zero stands for a card not used yet.
    QCOMPARE(cards.find_card(a)->usedAt, 0);
    // Marked in the reverse of the order they were added, and one right after the other. The
    // strict comparison below asks usedAt to grow with each call, even when the clock has hardly
    // moved.
    cards.mark_card_used(b);
    cards.mark_card_used(a);
    const Card usedA = *cards.find_card(a);
    const Card usedB = *cards.find_card(b);
    QVERIFY(usedA.usedAt > usedB.usedAt);
    QVERIFY(usedB.usedAt > 0);
    QCOMPARE(usedA.version, 1); // using a card is no change of it
}

void tst_CardStore::tablesAreMadeByTheFirstWrite()
{
    TemplateStore store(location());
    store.open();
    // Taken after open(), so that it holds what the store makes for itself; the later lists are
    // compared with it.
    const QStringList three = tables(); // and what else the store keeps beside them
    QVERIFY(!three.contains(QStringLiteral("vormid_cards")));
    // Reading makes nothing.
    QVERIFY(store.cards().list_cards().isEmpty());
    QVERIFY(!store.cards().find_card_titled(QStringLiteral("А")));
    QVERIFY(!store.cards().remembered_card(1, QStringLiteral("К")));
    QCOMPARE(tables(), three);
    // A write that fails leaves nothing behind.
    QVERIFY_THROWS_EXCEPTION(StoreError, store.cards().add_card(card(CardKind::Own, QString())));
    // The add was refused for its empty title, and no card table may remain from the attempt.
    QCOMPARE(tables(), three);
    QVERIFY(store.cards().list_cards().isEmpty());
    store.cards().add_card(card(CardKind::Own, QStringLiteral("А")));
    QStringList withCards = three + QStringList{"vormid_card_memory", "vormid_card_rows", "vormid_cards"};
    // tablesOf() lists by name, so the expected names are put in order too.
    withCards.sort();
    QCOMPARE(tables(), withCards);
    // The templates are as they were, and another workstation reads both.
    store.add_template(QStringLiteral("Договор"), QString());
    TemplateStore other(location());
    QCOMPARE(vormid::test::namesOf(other.list_templates(TemplateFilter::all())), QStringList{"Договор"});
    QCOMPARE(titlesOf(other.cards().list_cards()), QStringList{"А"});
}

void tst_CardStore::foreignCardTableIsRefusedUntouched()
{
    TemplateStore store(location());
    store.open();
    // The name is put on the list before the table is made below. The comparison at the end then
    // proves that this table is the one addition, and that the store made no vormid_card_rows or
    // vormid_card_memory beside it.
    QStringList before = tables() + QStringList{QStringLiteral("vormid_cards")};
    before.sort();
    execute(QStringLiteral("CREATE TABLE vormid_cards (id integer, name text)"));
    execute(QStringLiteral("INSERT INTO vormid_cards VALUES (1, 'чужое')"));
    // One reading and one writing call, since both have to notice the strange table before using
    // it.
    for (const auto& operation : std::initializer_list<std::function<void()>>{
             [&] { store.cards().list_cards(); },
             [&] { store.cards().add_card(card(CardKind::Own, QStringLiteral("А"))); },
         }) {
        try {
            operation();
            QFAIL("a table not ours was used");
        } catch (const StoreError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("не таблица карточек Vormid")), e.what());
        }
    }
    QCOMPARE(tables(), before);
    // The templates still work.
    store.add_template(QStringLiteral("Договор"), QString());
    QCOMPARE(store.list_templates(TemplateFilter::all()).size(), 1);
}

void tst_CardStore::twoWorkstationsSaveOneCardAtOnce()
{
    TemplateStore store(location());
    const qint64 key = store.cards().add_card(card(CardKind::Counterparty, QStringLiteral("Общая"), {{"Телефон", "0"}}));
    // card_writer wants seven arguments counting its own name. These lists give five, the last
    // being the value to save, which leaves the barrier descriptor to runReleasedByPipe().
    const QStringList where = writerLocation(location()) + QStringList{QStringLiteral("save"), QStringLiteral("Общая")};
    QList<vormid::test::Finished> finished;
    vormid::test::runReleasedByPipe(QStringLiteral(VORMID_CARD_WRITER),
                                    {where + QStringList{QStringLiteral("1")}, where + QStringList{QStringLiteral("2")}},
                                    finished);
    QCOMPARE(finished.size(), 2);
    QStringList errors;
    // Each writer reads the card before it waits at the pipe, so both hold version 1 when
    // released. One save raises it to 2 and the other has to be refused with the conflict message,
    // not with a lock error.
    QCOMPARE(vormid::test::succeeded(finished, errors), 1);
    QCOMPARE(errors, QStringList{QStringLiteral("Карточку изменили на другом рабочем месте")});
    const Card saved = *store.cards().find_card(key);
    QCOMPARE(saved.version, 2);
    // Which writer comes first is left open. The first was given "1" and the second "2", so the
    // exit code tells which value must be stored.
    const QString winner = finished[0].exitCode == 0 ? QStringLiteral("1") : QStringLiteral("2");
    QCOMPARE(saved.rows, (QList<CardRow>{{"Телефон", winner}}));
}

void tst_CardStore::copiedWithTheCatalogue()
{
    // The other engine's catalogue.
    const EmptyCatalogue target(m_catalogue->schema() == nullptr);
    QVERIFY2(target.error().isEmpty(), qPrintable(target.error()));
    const StoreLocation targetLocation = target.location();
    TemplateStore source(location());
    const qint64 contract = source.add_template(QStringLiteral("Договор"), QString());
    CardStore& cards = source.cards();
    // Added first and removed before the copy, so the keys of the cards left do not start at the
    // first one given out.
    const qint64 gone = cards.add_card(card(CardKind::Counterparty, QStringLiteral("Удалённая")));
    const qint64 own = cards.add_card(card(CardKind::Own, QStringLiteral("ООО"), {{"ИНН", "1"}, {"КПП", "2"}}));
    const qint64 ip = cards.add_card(card(CardKind::Own, QStringLiteral("ИП"), {{"ИНН", "3"}}));
    cards.add_card(card(CardKind::Counterparty, QStringLiteral("Клиент"), {{"Телефон", "4"}}));
    cards.remove_card(gone, 1);
    // «ООО» is the older own card and would be the default by itself; choosing «ИП» shows that the
    // copy carries the flag and does not work it out anew.
    cards.set_default_card(ip);
    cards.remember_card(contract, QStringLiteral("Исполнитель"), own);
    cards.mark_card_used(own);

    TemplateStore copy(targetLocation);
    // Four cards were added and one removed, so three are copied.
    QCOMPARE(copy.copyFrom(source).cards, 3);
    const QList<Card> copied = copy.cards().list_cards();
    const QList<Card> original = cards.list_cards();
    // Equal titles also mean equal length and order, so the loop below may take the two lists
    // index by index.
    QCOMPARE(titlesOf(copied), titlesOf(original));
    for (qsizetype i = 0; i < copied.size(); ++i) {
        QCOMPARE(copied[i].rows, original[i].rows);
        QCOMPARE(copied[i].kind, original[i].kind);
        QCOMPARE(copied[i].isDefault, original[i].isDefault);
        QCOMPARE(copied[i].usedAt, original[i].usedAt);
    }
    // The template's key from the source is used to ask the copy, so it must hold there as well.
    // The card is compared by title, which leaves its key in the copy open.
    QCOMPARE(copy.cards().find_card(*copy.cards().remembered_card(contract, QStringLiteral("Исполнитель")))->title,
             QStringLiteral("ООО"));
    // Added after the copy, a card comes after the copied ones.
    const qint64 next = copy.cards().add_card(card(CardKind::Counterparty, QStringLiteral("Новый")));
    // Rows written with keys of their own do not move a PostgreSQL sequence on, so a copy could
    // otherwise give out a key that is already taken.
    for (const Card& c : copied)
        QVERIFY(next > c.key);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(tst_CardStore)
#include "tst_CardStore.moc"

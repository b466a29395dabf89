/*
 * Stores cards, each a title of one kind with an ordered list of name and value rows, in the
 * vormid_cards, vormid_card_rows and vormid_card_memory tables through a Backend. Readers first
 * ask whether the tables exist and answer "nothing" when they don't; the tables are made only on a
 * write that may need them. A writer of several statements opens a Transaction, checks the title
 * or the version under the write lock, writes, and then commits. The folded keys kept beside the
 * texts come from the key functions near the top, so a change to one of those leaves stored keys
 * out of step with new searches.
 */
#include "store/CardStore.h"

#include "store/Backend.h"
#include "store/CardTables.h"

#include <algorithm>

namespace vormid::store {

namespace {

// The stored kinds, as functions: other files' constants are made of them before main.
QString ownKind()
{
    return QStringLiteral("own");
}

QString counterpartyKind()
{
    return QStringLiteral("counterparty");
}

// Rows of a card go in by the hundred: one statement each, well inside every engine's limit
// on bound values.
constexpr qsizetype kRowsPerInsert = 100;

// cardOf reads these by position, and list_card_heads appends its own columns after them, so a
// change of order or number must be made in all three places.
const char* const kCardColumns = "id, kind, title, is_default, version, used_at";

// A text to bind where the tables keep no NULL.
QString nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A title in the order a person looks titles up (letter case and "ё" aside), on one line.
QString titleOrder(const QString& title)
{
    // Without line breaks in the title, the first "\n" in a search key built by headKeys is where
    // the title ends and the values begin.
    return cardSearchKey(title).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// What lists read of a card instead of its rows (CardHead): the title as titleOrder makes it
// first, so that it sorts the list.
struct HeadKeys
{
    QString searchKey;
    QString valueKeys;
};

// A card titled "альфа" with the rows "инн" = "77" and "адрес" = "" gets value keys of "\nинн\n":
// the row without a value adds no name there, though it still adds an empty line to the search
// key.
HeadKeys headKeys(const Card& card)
{
    HeadKeys keys{titleOrder(card.title.trimmed()), QStringLiteral("\n")};
    for (const CardRow& row : card.rows) {
        keys.searchKey += QLatin1Char('\n') + cardSearchKey(row.value);
        const QString key = cardRowKey(row.name);
        // The line break on both sides makes the test match whole keys, so "инн" is not taken as
        // present because "иннкпп" is. cardRowKey drops every space character, line breaks
        // included, so a key cannot contain the separator. A name that occurs twice is listed
        // once.
        if (!row.value.trimmed().isEmpty() && !key.isEmpty() && !keys.valueKeys.contains(QLatin1Char('\n') + key + QLatin1Char('\n')))
            keys.valueKeys += key + QLatin1Char('\n');
    }
    return keys;
}

// The list in title order; order gives each item's titleOrder.
template <class Item, class Order>
QList<Item> byTitle(QList<Item> items, Order order)
{
    QList<std::pair<QString, qsizetype>> keyed;
    keyed.reserve(items.size());
    // The order key is computed once per item here rather than in every comparison, since making
    // it folds the whole title.
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.append({order(items[i]), i});
    // Stable, so cards whose titles sort alike keep the order they came in, which for cardsWhere
    // is by id.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Item> sorted;
    sorted.reserve(items.size());
    for (const auto& [key, i] : keyed)
        sorted.append(std::move(items[i]));
    return sorted;
}

// Fills everything but the rows, which cardsWhere adds from a second query. A kind that is not
// recognised reads as a counterparty instead of failing the whole list.
Card cardOf(const Row& row)
{
    Card card;
    card.key = row.value(0).toLongLong();
    card.kind = cardKindNamed(row.value(1)).value_or(CardKind::Counterparty);
    card.title = row.value(2);
    card.isDefault = row.value(3).toLongLong() != 0;
    card.version = row.value(4).toLongLong();
    card.usedAt = row.value(5).toLongLong();
    return card;
}

} // namespace

QString cardKindName(CardKind kind)
{
    return kind == CardKind::Own ? ownKind() : counterpartyKind();
}

std::optional<CardKind> cardKindNamed(const QString& text)
{
    const QString key = text.trimmed().toLower();
    if (key == ownKind())
        return CardKind::Own;
    if (key == counterpartyKind())
        return CardKind::Counterparty;
    return std::nullopt;
}

QString cardSearchKey(const QString& text)
{
    // Only the small "ё" is replaced, so this has to come after the folding of letter case.
    return comparableText(text).replace(QChar(0x451), QChar(0x435));
}

// Decides whether two titles are the same. Unlike cardSearchKey it does not replace "ё" itself, so
// the key for sameness and the key for searching are not interchangeable.
QString cardTitleKey(const QString& title)
{
    return comparableText(title.trimmed());
}

// Drops all white space, inside the name too, so "р / с" and "р/с" give the same key. A name of
// nothing but spaces gives an empty key, which headKeys leaves out.
QString cardRowKey(const QString& name)
{
    const QString folded = comparableText(name);
    QString key;
    key.reserve(folded.size());
    for (const QChar c : folded) {
        if (c.isSpace())
            continue;
        key.append(c == QChar(0x451) ? QChar(0x435) : c);
    }
    return key;
}

QString cardChangedMessage()
{
    return QStringLiteral("Карточку изменили на другом рабочем месте");
}

QString cardGoneMessage()
{
    return QStringLiteral("Карточку удалили на другом рабочем месте");
}

CardStore::CardStore(Backend& backend)
    : m_backend(backend)
    , m_tables(backend, cardTables(), QStringLiteral("карточек"), QStringLiteral("Карточки недоступны"))
{
}

// ---------------------------------------------------------------- the tables

bool CardStore::tablesThere()
{
    return m_tables.there();
}

void CardStore::makeTables()
{
    m_tables.make();
}

// Joins a transaction that is already open instead of starting a second one. Only the object that
// began it commits or rolls back, so a store method can run alone or as one step of a caller's
// larger transaction.
CardStore::Transaction::Transaction(CardStore& cards) : m_backend(cards.m_backend)
{
    if (!m_backend.inTransaction()) {
        m_backend.begin();
        m_own = true;
    }
}

CardStore::Transaction::~Transaction()
{
    // Reached without a commit on an early return or an exception. In a joined transaction nothing
    // happens here, and undoing the work is left to whoever began it.
    if (m_own && !m_done)
        m_backend.rollback();
}

void CardStore::Transaction::commit()
{
    if (m_own)
        m_backend.commit();
    // Set after the backend's commit, so that if the commit throws, the destructor still rolls
    // back.
    m_done = true;
}

// ---------------------------------------------------------------- reading

QList<Card> CardStore::cardsWhere(const QString& condition, const QVariantList& values)
{
    if (!tablesThere())
        return {};
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    QList<Card> cards;
    // Maps a card's key to its place in the list, so the rows of all cards can be handed out in
    // one pass over a single second query.
    QHash<qint64, qsizetype> at;
    for (const Row& row : m_backend.run("list_cards",
                                        QStringLiteral("SELECT %1 FROM vormid_cards%2 ORDER BY id").arg(QLatin1String(kCardColumns), where),
                                        values)) {
        cards.append(cardOf(row));
        at.insert(cards.last().key, cards.size() - 1);
    }
    if (cards.isEmpty())
        return cards;
    // The same condition is repeated inside the subquery, so the same values bind to both
    // statements. The condition may therefore use only columns of vormid_cards.
    const QString rowsWhere =
        condition.isEmpty() ? QString() : QStringLiteral(" WHERE id_card IN (SELECT id FROM vormid_cards%1)").arg(where);
    for (const Row& row : m_backend.run(
             "list_cards", QStringLiteral("SELECT id_card, name, value FROM vormid_card_rows%1 ORDER BY id").arg(rowsWhere),
             values)) {
        const auto card = at.constFind(row.value(0).toLongLong());
        // The two queries are not wrapped in a transaction here, so a row may belong to a card
        // that was not in the first result; it is skipped.
        if (card != at.cend())
            cards[*card].rows.append({row.value(1), row.value(2)});
    }
    return cards;
}

QList<Card> CardStore::list_cards(std::optional<CardKind> kind, const QString& search)
{
    QStringList conditions;
    QVariantList values;
    if (kind) {
        conditions << QStringLiteral("kind = ?");
        values << cardKindName(*kind);
    }
    // The search text is folded just as the stored search_key was, and since that key holds the
    // title and the values, either can match. Values must be appended in the order of their
    // conditions, as the placeholders are filled by position.
    if (!search.isEmpty()) {
        conditions << m_backend.contains(QStringLiteral("search_key"), QStringLiteral("?"));
        values << cardSearchKey(search);
    }
    return byTitle(cardsWhere(conditions.join(QStringLiteral(" AND ")), values),
                   [](const Card& card) { return titleOrder(card.title); });
}

QList<CardHead> CardStore::list_card_heads(std::optional<CardKind> kind, bool withSearch)
{
    if (!tablesThere())
        return {};
    QList<std::pair<QString, CardHead>> keyed;
    // When the search key is not wanted, an empty text takes its place, so value_keys stays at
    // position 7 and title_key at 8 either way.
    const QString columns =
        QLatin1String(kCardColumns) + (withSearch ? QStringLiteral(", search_key") : QStringLiteral(", ''")) + QStringLiteral(", value_keys, title_key");
    for (Row& row : m_backend.run("list_card_heads",
                                  QStringLiteral("SELECT %1 FROM vormid_cards%2 ORDER BY id")
                                      .arg(columns, kind ? QStringLiteral(" WHERE kind = ?") : QString()),
                                  kind ? QVariantList{cardKindName(*kind)} : QVariantList{})) {
        // The title as titleOrder makes it, from the folded title kept: no folding here.
        QString order = std::move(row[8]).replace(QChar(0x451), QChar(0x435)).replace(QLatin1Char('\n'), QLatin1Char(' '));
        keyed.append({std::move(order), CardHead{cardOf(row), row.value(6), row.value(7)}});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<CardHead> heads;
    heads.reserve(keyed.size());
    for (auto& [order, head] : keyed)
        heads.append(std::move(head));
    return heads;
}

std::optional<Card> CardStore::find_card(qint64 key)
{
    QList<Card> cards = cardsWhere(QStringLiteral("id = ?"), {key});
    if (cards.isEmpty())
        return std::nullopt;
    return std::move(cards.first());
}

std::optional<Card> CardStore::find_card_titled(const QString& title)
{
    QList<Card> cards = cardsWhere(QStringLiteral("title_key = ?"), {cardTitleKey(title)});
    if (cards.isEmpty())
        return std::nullopt;
    return std::move(cards.first());
}

// key names the card to leave out, so a card saved under its own title does not clash with itself.
// add_card, which has no key yet, passes 0.
bool CardStore::card_title_taken(const QString& title, qint64 key)
{
    if (!tablesThere())
        return false;
    return !m_backend.run("card_title_taken", QStringLiteral("SELECT 1 FROM vormid_cards WHERE title_key = ? AND id <> ?"),
                          {cardTitleKey(title), key})
                .isEmpty();
}

std::optional<qint64> CardStore::remembered_card(qint64 templateKey, const QString& category)
{
    if (!tablesThere())
        return std::nullopt;
    // The join passes over a memory whose card no longer exists, and the newest entry wins should
    // there be several.
    const Rows rows = m_backend.run("remembered_card",
                                    QStringLiteral("SELECT m.id_card FROM vormid_card_memory m JOIN vormid_cards c ON c.id ="
                                                   " m.id_card WHERE m.id_examp = ? AND m.category_key = ?"
                                                   " ORDER BY m.id DESC LIMIT 1"),
                                    {templateKey, comparableText(category)});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(0).toLongLong();
}

// ---------------------------------------------------------------- writing

void CardStore::checkTitle(const QString& title, qint64 key)
{
    if (title.trimmed().isEmpty())
        throw StoreError("У карточки должно быть название");
    if (card_title_taken(title, key))
        throw StoreError(QStringLiteral("Карточка «%1» уже есть").arg(title.trimmed()).toStdString());
}

void CardStore::insertRows(qint64 cardKey, const QList<CardRow>& rows)
{
    // With 250 rows this runs three statements, for rows 0–99, 100–199 and 200–249, each binding
    // at most 400 values. An empty list runs none. The tuples keep the list's order, which
    // cardsWhere relies on when it reads rows back by id.
    for (qsizetype from = 0; from < rows.size(); from += kRowsPerInsert) {
        QStringList tuples;
        QVariantList values;
        for (qsizetype i = from; i < std::min(rows.size(), from + kRowsPerInsert); ++i) {
            tuples << QStringLiteral("(?, ?, ?, ?)");
            values << cardKey << nonNull(rows[i].name) << cardRowKey(rows[i].name) << nonNull(rows[i].value);
        }
        m_backend.run("cards",
                      QStringLiteral("INSERT INTO vormid_card_rows (id_card, name, name_key, value) VALUES %1")
                          .arg(tuples.join(QStringLiteral(", "))),
                      values);
    }
}

// Takes only the kind, title and rows from card. The stored version starts at 1 and used_at at 0,
// whatever card holds, and card itself is not changed.
qint64 CardStore::add_card(const Card& card)
{
    Transaction transaction(*this);
    makeTables();
    checkTitle(card.title, 0);
    // The first own card becomes the default without being asked, and this is looked up before the
    // insert, which would otherwise count the new card too. A counterparty card never gets the
    // mark here.
    const bool firstOwn = card.kind == CardKind::Own
                          && m_backend.run("add_card", QStringLiteral("SELECT 1 FROM vormid_cards WHERE kind = ? LIMIT 1"),
                                           {ownKind()})
                                 .isEmpty();
    const HeadKeys keys = headKeys(card);
    const qint64 key = m_backend
                           .run("add_card",
                                QStringLiteral("INSERT INTO vormid_cards (kind, title, title_key, search_key, value_keys,"
                                               " is_default, version, used_at) VALUES (?, ?, ?, ?, ?, ?, 1, 0) RETURNING id"),
                                {cardKindName(card.kind), card.title.trimmed(), cardTitleKey(card.title), keys.searchKey,
                                 keys.valueKeys, firstOwn ? 1 : 0})
                           .value(0)
                           .value(0)
                           .toLongLong();
    insertRows(key, card.rows);
    transaction.commit();
    return key;
}

// Saves the title and rows only; the kind, the default mark and used_at in the database stay as
// they are.
void CardStore::update_card(Card& card)
{
    Transaction transaction(*this);
    if (!tablesThere())
        throw CardGone(cardGoneMessage().toStdString());
    const Rows now = m_backend.run("update_card", QStringLiteral("SELECT version FROM vormid_cards WHERE id = ?"), {card.key});
    if (now.isEmpty())
        throw CardGone(cardGoneMessage().toStdString());
    // A card read at version 3 and saved meanwhile elsewhere now stands at 4, so this save throws
    // instead of overwriting the other one.
    if (now.first().value(0).toLongLong() != card.version)
        throw CardConflict(cardChangedMessage().toStdString());
    checkTitle(card.title, card.key);
    const HeadKeys keys = headKeys(card);
    m_backend.run("update_card",
                  QStringLiteral("UPDATE vormid_cards SET title = ?, title_key = ?, search_key = ?, value_keys = ?,"
                                 " version = version + 1 WHERE id = ?"),
                  {card.title.trimmed(), cardTitleKey(card.title), keys.searchKey, keys.valueKeys, card.key});
    // The rows are replaced as a whole, so they get new ids, and their order becomes that of
    // card.rows.
    m_backend.run("update_card", QStringLiteral("DELETE FROM vormid_card_rows WHERE id_card = ?"), {card.key});
    insertRows(card.key, card.rows);
    transaction.commit();
    // Changed only after the commit, so a save that throws leaves the caller's card as it was. The
    // raised version lets the same object be saved again without a conflict.
    card.title = card.title.trimmed();
    ++card.version;
}

void CardStore::remove_card(qint64 key, qint64 version)
{
    Transaction transaction(*this);
    if (!tablesThere())
        return;
    const Rows now = m_backend.run("remove_card", QStringLiteral("SELECT version, is_default FROM vormid_cards WHERE id = ?"), {key});
    // A card already gone counts as removed, while update_card reports the same case as an error.
    if (now.isEmpty())
        return;
    if (now.first().value(0).toLongLong() != version)
        throw CardConflict(cardChangedMessage().toStdString());
    m_backend.run("remove_card", QStringLiteral("DELETE FROM vormid_card_memory WHERE id_card = ?"), {key});
    m_backend.run("remove_card", QStringLiteral("DELETE FROM vormid_card_rows WHERE id_card = ?"), {key});
    m_backend.run("remove_card", QStringLiteral("DELETE FROM vormid_cards WHERE id = ?"), {key});
    // Passes the default mark to the own card with the lowest id. This must follow the delete, or
    // the removed card could be chosen itself; when no own card is left, min(id) is NULL and no
    // row is updated.
    if (now.first().value(1).toLongLong() != 0)
        m_backend.run("remove_card",
                      QStringLiteral("UPDATE vormid_cards SET is_default = 1 WHERE id = (SELECT min(id) FROM vormid_cards"
                                     " WHERE kind = ?)"),
                      {ownKind()});
    transaction.commit();
}

void CardStore::set_default_card(qint64 key)
{
    Transaction transaction(*this);
    // Checked first because the update below clears the mark on every own card but the given one:
    // with an unknown key, or a counterparty's, it would leave no default at all.
    if (!tablesThere()
        || m_backend.run("set_default_card", QStringLiteral("SELECT 1 FROM vormid_cards WHERE id = ? AND kind = ?"), {key, ownKind()})
               .isEmpty())
        throw CardGone(cardGoneMessage().toStdString());
    m_backend.run("set_default_card",
                  QStringLiteral("UPDATE vormid_cards SET is_default = CASE WHEN id = ? THEN 1 ELSE 0 END WHERE kind = ?"),
                  {key, ownKind()});
    transaction.commit();
}

void CardStore::mark_card_used(qint64 key)
{
    if (!tablesThere())
        return;
    // used_at is a counter, not a time: with cards at 0, 4 and 7, marking the first gives it 8.
    // The version is not raised, so marking a card does not make someone's open edit of it
    // conflict.
    m_backend.run("mark_card_used",
                  QStringLiteral("UPDATE vormid_cards SET used_at = (SELECT coalesce(max(used_at), 0) + 1 FROM vormid_cards)"
                                 " WHERE id = ?"),
                  {key});
}

// Without a cardKey the memory for this template and category is forgotten, which needs no tables
// made when there are none.
void CardStore::remember_card(qint64 templateKey, const QString& category, std::optional<qint64> cardKey)
{
    if (!cardKey && !tablesThere())
        return;
    Transaction transaction(*this);
    makeTables();
    const QString categoryKey = comparableText(category);
    // Deleting before the insert keeps one entry for each template and category.
    m_backend.run("remember_card", QStringLiteral("DELETE FROM vormid_card_memory WHERE id_examp = ? AND category_key = ?"),
                  {templateKey, categoryKey});
    if (cardKey)
        m_backend.run("remember_card",
                      QStringLiteral("INSERT INTO vormid_card_memory (id_examp, category_key, id_card) VALUES (?, ?, ?)"),
                      {templateKey, categoryKey, *cardKey});
    transaction.commit();
}

// Needs a transaction the caller has begun and will commit, so that a failure halfway can be
// undone as a whole. Returns the number of cards copied.
qint64 CardStore::copyFrom(CardStore& source)
{
    Q_ASSERT(m_backend.inTransaction());
    if (!source.tablesThere())
        return 0;
    makeTables();
    const QString held = m_backend.run("copy", QStringLiteral("SELECT count(*) FROM vormid_cards")).value(0).value(0);
    if (held != QStringLiteral("0"))
        throw StoreError(QStringLiteral("В базе уже есть карточки (%1): копировать можно только в пустую базу. Она "
                                        "оставлена как была.")
                             .arg(held)
                             .toStdString());
    // New keys, given in the source's order: the order stays, the links follow the map.
    QHash<qint64, qint64> keyOf;
    const Rows cards = source.m_backend.run(
        "copy", QStringLiteral("SELECT id, kind, title, title_key, search_key, value_keys, is_default, version, used_at"
                               " FROM vormid_cards ORDER BY id"));
    for (const Row& row : cards) {
        keyOf.insert(row.value(0).toLongLong(),
                     m_backend
                         .run("copy",
                              QStringLiteral("INSERT INTO vormid_cards (kind, title, title_key, search_key, value_keys,"
                                             " is_default, version, used_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                              {row.value(1), row.value(2), row.value(3), row.value(4), row.value(5), row.value(6).toLongLong(),
                               row.value(7).toLongLong(), row.value(8).toLongLong()})
                         .value(0)
                         .value(0)
                         .toLongLong());
    }
    // Gathers the rows of one card at a time under its new key, relying on the query's order by
    // id_card. If source cards 5 and 9 became 1 and 2, meeting the first row of 9 writes out the
    // rows gathered for 1, and the flush after the loop writes those for 2.
    qint64 card = 0;
    QList<CardRow> rows;
    const auto flush = [&] {
        if (!rows.isEmpty())
            insertRows(card, rows);
        rows.clear();
    };
    for (const Row& row : source.m_backend.run(
             "copy", QStringLiteral("SELECT id_card, name, value FROM vormid_card_rows ORDER BY id_card, id"))) {
        // value gives 0 for a key not in the map, so 0 stands for "no such card" both here and for
        // the memory below.
        const qint64 to = keyOf.value(row.value(0).toLongLong());
        if (to == 0)
            continue; // a row of no card
        if (to != card) {
            flush();
            card = to;
        }
        rows.append({row.value(1), row.value(2)});
    }
    flush();
    for (const Row& row : source.m_backend.run(
             "copy", QStringLiteral("SELECT id_examp, category_key, id_card FROM vormid_card_memory ORDER BY id"))) {
        const qint64 to = keyOf.value(row.value(2).toLongLong());
        // The template's key goes over unchanged, unlike the card's, so the memory fits only if
        // the templates have the same keys in this store.
        if (to != 0)
            m_backend.run("copy", QStringLiteral("INSERT INTO vormid_card_memory (id_examp, category_key, id_card) VALUES (?, ?, ?)"),
                          {row.value(0).toLongLong(), row.value(1), to});
    }
    return cards.size();
}

} // namespace vormid::store

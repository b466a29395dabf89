/*
 * Moves values between a category block and a card in both directions, and picks the cards worth
 * offering for a block. A block is two parallel lists, field names and values, joined by index;
 * names meet card rows through store::cardRowKey(), with the title treated as a row of its own.
 * offeredCards() counts matches on card heads and ranks them, fillBlock() applies a chosen card,
 * and noteCardFilled() records the choice that rememberedCard() later reads back. The card
 * builders return cards without storing them.
 */
#include "templates/CardFill.h"

#include "templates/CardRules.h"

#include <QSet>

#include <algorithm>

namespace vormid::templates {

namespace {

// A value of blanks alone counts as none, so such a row does not overwrite what the block has.
bool holdsValue(const std::optional<QString>& value)
{
    return value && !value->trimmed().isEmpty();
}

bool titleField(const QString& fieldName)
{
    return store::cardRowKey(fieldName) == store::cardRowKey(cardTitleRow());
}

// Where the card's row of this name is; -1 when it has none.
qsizetype rowNamed(const store::Card& card, const QString& name)
{
    const QString key = store::cardRowKey(name);
    // The first row with the key wins, as in cardValue(), so reading and updating a card touch the
    // same row.
    for (qsizetype i = 0; i < card.rows.size(); ++i) {
        if (store::cardRowKey(card.rows[i].name) == key)
            return i;
    }
    return -1;
}

} // namespace

BlockFill fillBlock(const QStringList& fieldNames, const QStringList& values, const store::Card& card)
{
    BlockFill fill;
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        const std::optional<QString> value = cardValue(card, fieldNames[i]);
        if (holdsValue(value)) {
            fill.values << *value;
        } else {
            // QStringList::value() gives an empty string past the end, so values may be shorter
            // than fieldNames and the result still has one value per field.
            fill.values << values.value(i);
            fill.unmatched << fieldNames[i];
        }
    }
    return fill;
}

QString unmatchedLine(const QStringList& unmatched)
{
    if (unmatched.isEmpty())
        return {};
    return QStringLiteral("Нет в карточке: «%1»").arg(unmatched.join(QStringLiteral("», «")));
}

void orderOffers(QList<CardOffer>& offers)
{
    // The tests go from strongest to weakest, and each decides only when the earlier ones tie: a
    // counterparty filling three fields stands before an own card filling two. Cards equal in all
    // of them compare as neither first, and the stable sort leaves them in the order they came.
    std::stable_sort(offers.begin(), offers.end(), [](const CardOffer& a, const CardOffer& b) {
        if (a.matches != b.matches)
            return a.matches > b.matches;
        const bool ownA = a.card.kind == store::CardKind::Own;
        const bool ownB = b.card.kind == store::CardKind::Own;
        if (ownA != ownB)
            return ownA;
        if (a.card.isDefault != b.card.isDefault)
            return a.card.isDefault;
        return a.card.usedAt > b.card.usedAt;
    });
}

QList<CardOffer> offeredCards(store::CardStore& cards, const QStringList& fieldNames)
{
    // Keys are computed once, as they are compared with every card.
    QStringList keys;
    for (const QString& name : fieldNames)
        keys << store::cardRowKey(name);
    const QString titleKey = store::cardRowKey(cardTitleRow());
    QList<CardOffer> offers;
    for (store::CardHead& head : cards.list_card_heads({}, false)) {
        int matches = 0;
        for (const QString& key : std::as_const(keys)) {
            // Every card has a title.
            if (!key.isEmpty() && (key == titleKey || head.holdsValue(key)))
                ++matches;
        }
        if (matches > 0)
            offers.append({std::move(head.card), matches});
    }
    orderOffers(offers);
    return offers;
}

void noteCardFilled(store::CardStore& cards, qint64 templateKey, const QString& category, const store::Card& card)
{
    cards.mark_card_used(card.key);
    // Passing nullopt for a counterparty clears what the category remembered, so an earlier own
    // card does not come back.
    cards.remember_card(templateKey, category,
                        card.kind == store::CardKind::Own ? std::optional<qint64>(card.key) : std::nullopt);
}

std::optional<store::Card> rememberedCard(store::CardStore& cards, qint64 templateKey, const QString& category)
{
    const std::optional<qint64> key = cards.remembered_card(templateKey, category);
    if (!key)
        return std::nullopt;
    std::optional<store::Card> card = cards.find_card(*key);
    // The kind is checked again on reading: a remembered key that leads to a card that is not an
    // own one counts as nothing remembered.
    if (card && card->kind != store::CardKind::Own)
        return std::nullopt;
    return card;
}

store::Card cardFromBlock(const QString& title, const QStringList& fieldNames, const QStringList& values)
{
    store::Card card;
    card.kind = store::CardKind::Counterparty;
    card.title = title;
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        // rowNamed() also sees the rows added in earlier turns, so of two fields with the same key
        // the first gives the row. Fields without a value still get a row, unlike in
        // cardUpdatedFromBlock().
        if (!titleField(fieldNames[i]) && rowNamed(card, fieldNames[i]) < 0)
            card.rows.append({fieldNames[i].trimmed(), values.value(i)});
    }
    return card;
}

store::Card cardUpdatedFromBlock(store::Card card, const QStringList& fieldNames, const QStringList& values)
{
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        const QString value = values.value(i);
        // Looked up anew for each field because earlier turns may have appended rows; a repeated
        // field name then updates that row instead of adding a second one.
        const qsizetype row = rowNamed(card, fieldNames[i]);
        if (titleField(fieldNames[i])) {
            if (!value.trimmed().isEmpty())
                card.title = value;
        } else if (row >= 0) {
            // An empty value is written too, so clearing a field in the block clears the row,
            // while the title above keeps its old text.
            card.rows[row].value = value;
        } else if (!value.trimmed().isEmpty()) {
            card.rows.append({fieldNames[i].trimmed(), value});
        }
    }
    return card;
}

QString suggestedCardTitle(const QStringList& fieldNames, const QStringList& values)
{
    static const QStringList titleNames{cardTitleRow(),
                                        QStringLiteral("Наименование"),
                                        QStringLiteral("Краткое наименование"),
                                        QStringLiteral("Полное наименование"),
                                        QStringLiteral("Организация"),
                                        QStringLiteral("ФИО")};
    // The outer loop runs over title names, so their order decides, not the order of fields: if a
    // block has "ФИО" first and "Организация" after it, both with values, the title comes from
    // "Организация".
    for (const QString& name : titleNames) {
        const QString key = store::cardRowKey(name);
        for (qsizetype i = 0; i < fieldNames.size(); ++i) {
            // A value whose first line is blank is passed over, even if later lines hold text.
            const QString value = values.value(i).section(QLatin1Char('\n'), 0, 0).trimmed();
            if (store::cardRowKey(fieldNames[i]) == key && !value.isEmpty())
                return value;
        }
    }
    return {};
}

} // namespace vormid::templates

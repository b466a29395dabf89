#pragma once

// Cards: the office's own organisations and its counterparties, each a title and named values
// in order, kept in the catalogue beside the templates (tables of our own, store/CardTables.h,
// made by the first write that needs them). On a server the whole office shares them; a save
// names the version it was read at, so that of two workstations saving one card the second is
// refused instead of silently undoing the first.

#include "store/OwnTables.h"
#include "store/TemplateStore.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vormid::store {

class Backend;

enum class CardKind { Own, Counterparty };

// The stored text of a kind, as vormid-cli names it too: "own", "counterparty".
QString cardKindName(CardKind kind);
// The kind of a stored or typed text; nothing for another text.
std::optional<CardKind> cardKindNamed(const QString& text);

// A card's title as the store compares titles (comparableText, blanks at its ends aside).
QString cardTitleKey(const QString& title);

// A text as cards are searched: letter case and "ё" aside (a card holds the search text when
// this form of its title or of one of its values contains this form of the text).
QString cardSearchKey(const QString& text);

// A card's row name, or a field's name, as rows and fields are matched: letter case, "ё" for
// "е" and every blank aside ("Расчётный  счёт" is "расчетныйсчет").
QString cardRowKey(const QString& name);

struct CardRow
{
    QString name;
    QString value;

    bool operator==(const CardRow&) const = default;
};

struct Card
{
    qint64 key = 0; // 0 for a card not stored yet
    CardKind kind = CardKind::Counterparty;
    QString title;
    QList<CardRow> rows; // in order
    bool isDefault = false; // the default own card
    qint64 version = 0;     // as it was read; a save names it
    qint64 usedAt = 0;      // larger for a card used later; 0 for one never used
};

// A card as long lists read it: without its rows, with what searching and offering look at.
struct CardHead
{
    Card card; // without its rows
    // Its title and its values, one per line, as cards are searched (cardSearchKey).
    QString searchKey;
    // The keys (cardRowKey) of its rows that hold a value, each between line breaks.
    QString valueKeys;

    bool holdsSearched(const QString& searchedKey) const { return searchKey.contains(searchedKey); }
    bool holdsValue(const QString& rowKey) const
    {
        return valueKeys.contains(QLatin1Char('\n') + rowKey + QLatin1Char('\n'));
    }
};

// A save refused because the card is no longer as it was read.
class CardConflict : public StoreError
{
public:
    using StoreError::StoreError;
};

// A save refused because the card is gone.
class CardGone : public StoreError
{
public:
    using StoreError::StoreError;
};

// "Карточку изменили на другом рабочем месте".
QString cardChangedMessage();
QString cardGoneMessage();

// The cards of one catalogue; made by TemplateStore::cards(). A card's title is unique in the
// catalogue, as the store compares names (comparableText). Every write is a transaction of its
// own unless one is open (CardStore::Transaction).
class CardStore
{
public:
    explicit CardStore(Backend& backend);

    // The cards, with their rows, ordered by title (letter case and "ё" aside); of one kind
    // when given, and when search is not empty, those that hold it (cardSearchKey).
    QList<Card> list_cards(std::optional<CardKind> kind = {}, const QString& search = {});
    // The same as heads, in the same order: one quick query for lists of thousands. Without
    // withSearch, their searchKey stays empty (read only what offering needs).
    QList<CardHead> list_card_heads(std::optional<CardKind> kind = {}, bool withSearch = true);
    // The card of this key, or of this title (as the store compares names); nothing when there
    // is none.
    std::optional<Card> find_card(qint64 key);
    std::optional<Card> find_card_titled(const QString& title);
    // Whether a card other than the one of key (0: any card) bears this title.
    bool card_title_taken(const QString& title, qint64 key = 0);

    // Stores a new card (its key, version and default flag are the store's) and gives back its
    // key. The first own card becomes the default. Throws StoreError with the message for the
    // user when its title is empty or taken.
    qint64 add_card(const Card& card);
    // Stores the card's title and rows over the card of its key, if it is still at
    // card.version: throws CardConflict when another save came first, CardGone when the card
    // was removed meanwhile, StoreError when the title is empty or taken. The kind, the default
    // flag and the use stay. card.version becomes the new version.
    void update_card(Card& card);
    // Removes the card of key, if it is still at version (CardConflict otherwise); a card that
    // is gone already is no error. When it was the default, the oldest own card left is.
    void remove_card(qint64 key, qint64 version);
    // Makes the own card of key the default. Throws CardGone when there is no such own card.
    void set_default_card(qint64 key);
    // The card of key was used now: it comes first among the cards used before.
    void mark_card_used(qint64 key);

    // Which own card filled a template's category, so that it fills it again: by the template's
    // key and the category's name (as the store compares names). Nothing when none.
    std::optional<qint64> remembered_card(qint64 templateKey, const QString& category);
    // Remembers the card for the category, or forgets it (nothing).
    void remember_card(qint64 templateKey, const QString& category, std::optional<qint64> cardKey);

    // Copies every card, row and memory of source (tables missing there: nothing to copy) into
    // this catalogue, in order, within the transaction the caller holds. Throws StoreError when
    // this catalogue holds cards already.
    qint64 copyFrom(CardStore& source);

    // All card writes between begin and commit land together or not at all.
    class Transaction
    {
    public:
        explicit Transaction(CardStore& cards);
        ~Transaction(); // rolls back unless committed
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        Backend& m_backend;
        bool m_own = false; // began here; a transaction the caller holds is the caller's
        bool m_done = false;
    };

private:
    // Whether the tables are there to read (a foreign table of their name is refused).
    bool tablesThere();
    // Makes the tables when missing; within a transaction.
    void makeTables();
    QList<Card> cardsWhere(const QString& condition, const QVariantList& values);
    void insertRows(qint64 cardKey, const QList<CardRow>& rows);
    void checkTitle(const QString& title, qint64 key);

    Backend& m_backend;
    OwnTables m_tables;
};

} // namespace vormid::store

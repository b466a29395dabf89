#pragma once

// The register of documents: a row for every document made from a template, with what it was
// made of, kept in the catalogue beside the templates (store/JournalTables.h), on both
// engines. Rows are only ever added; a later document at the same path marks the earlier
// rows replaced; removeMadeBefore is the one way a row goes.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vormid::store {

class Backend;
class StoreLocation;

// One field of a document as it was filled: its category, its name and the value it got.
struct JournalField
{
    QString category;
    QString name;
    QString value;

    bool operator==(const JournalField&) const = default;
};

struct JournalEntry
{
    qint64 id = 0;          // given by the store, in the order rows are recorded
    QDateTime madeAt;       // to the millisecond
    QString userName;       // the login name
    QString hostName;       // the computer's name
    qint64 templateKey = 0; // the template's key when the document was made
    QString templateName;
    QString templateKind;
    QString documentName;
    QString documentPath;
    std::optional<qint64> number; // the document's number for its template and year
    bool replaced = false;
    QList<JournalField> fields; // in anchor order; none for a copy of a standard template
};

// Which rows a listing gives. An empty search finds all; otherwise the rows whose document
// name, template name or some field value holds the text, letter case aside (as the store
// compares names). No template keys: the rows of every template; otherwise those of these.
// A null date leaves that end of the period open; both ends are days of the local calendar,
// included.
struct JournalFilter
{
    QString search;
    QList<qint64> templateKeys;
    QDate from;
    QDate to;
};

// Where a page of a listing ends: the next page starts after it.
struct JournalCursor
{
    qint64 madeAt = 0; // milliseconds since the epoch
    qint64 id = 0;
};

// A template that rows name: its key and the name of its latest row.
struct JournalTemplate
{
    qint64 key = 0;
    QString name;
};

class JournalStore
{
public:
    JournalStore(Backend& backend, const StoreLocation& location);

    // --- Numbering, in a transaction (TemplateStore::Transaction), whose write lock keeps
    // another workstation from taking the same number meanwhile.
    // The number after the largest that the template's documents took in that year (their
    // replaced rows too, so that a number is never given twice); 1 for the first.
    qint64 nextNumber(qint64 templateKey, int year);
    // The document that holds the number for the template in that year, unless it is the one
    // at exceptPath (which a new document is about to replace); nothing when none does.
    std::optional<JournalEntry> numberHolder(qint64 templateKey, int year, qint64 number, const QString& exceptPath);

    // --- Recording, in a transaction: the entry as a new row (its id and replaced are
    // ignored); the earlier rows of its document path are marked replaced. The number's year
    // is madeAt's in the local calendar. Gives back the new row's id. Makes the tables when
    // the catalogue has none yet.
    qint64 record(const JournalEntry& entry);
    // The same for many, in their order (no two at one path).
    void recordAll(const QList<JournalEntry>& entries);

    // --- Reading.
    // Up to limit rows newest first (by madeAt, then by id), after cursor when given.
    QList<JournalEntry> list(const JournalFilter& filter, int limit, const std::optional<JournalCursor>& after = {});
    // Every row the filter gives, newest first, handed over one at a time.
    void each(const JournalFilter& filter, const std::function<void(const JournalEntry&)>& take);
    std::optional<JournalEntry> find(qint64 id);
    // The templates that rows name, by key, in the order of their first row.
    QList<JournalTemplate> templates();
    // The rows, replaced ones too.
    qint64 count();

    // The rows made before the start of that day (local calendar).
    qint64 countMadeBefore(const QDate& day);
    // Removes the rows made before the start of that day, in a transaction of its own. Gives
    // back how many went.
    qint64 removeMadeBefore(const QDate& day);

    // Copies every row of source, in its order, into a register that holds none (called by
    // TemplateStore::copyFrom within its transaction). Gives back how many.
    qint64 copyFrom(JournalStore& source);

    static JournalCursor cursorOf(const JournalEntry& entry);

private:
    // Whether the tables are there, checking that they are ours; they are made when
    // create (then in a transaction).
    bool tablesThere(bool create);
    QString where(const JournalFilter& filter, QVariantList& values) const;
    // A search text as this engine keeps it (folded already).
    QVariant searchValue(const QString& folded) const;

    Backend& m_backend;
    bool m_server = false;
    QString m_catalogue;
    bool m_there = false;
    // The moment of the last row recorded, and its year of the local calendar.
    qint64 m_yearMoment = -1;
    int m_year = 0;
};

} // namespace vormid::store

#include "store/JournalStore.h"

#include "store/Backend.h"
#include "store/JournalTables.h"
#include "store/StoreLocation.h"
#include "store/TemplateStore.h"

#include <stdexcept>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace vormid::store {

namespace {

const char* const kColumns = "id, made_at, user_name, host_name, template_id, template_name, template_kind,"
                             " document_name, document_path, document_number, replaced, field_values";

// A JSON string: what JSON must escape escaped, the rest as it is.
void appendJson(QString& out, const QString& text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

// [[category, name, value], ...], written by hand: a batch records a thousand rows at once,
// and QJsonDocument would build a tree of each first.
QString fieldsText(const QList<JournalField>& fields)
{
    QString text;
    text.reserve(64 * fields.size() + 2);
    text += QLatin1Char('[');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QLatin1Char('[');
        appendJson(text, fields[i].category);
        text += QLatin1Char(',');
        appendJson(text, fields[i].name);
        text += QLatin1Char(',');
        appendJson(text, fields[i].value);
        text += QLatin1Char(']');
    }
    text += QLatin1Char(']');
    return text;
}

QList<JournalField> fieldsOf(const QString& text)
{
    QList<JournalField> fields;
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    fields.reserve(array.size());
    for (const QJsonValue& field : array) {
        const QJsonArray parts = field.toArray();
        fields.append({parts.at(0).toString(), parts.at(1).toString(), parts.at(2).toString()});
    }
    return fields;
}

// What the search looks in: the names and the values, as the store compares texts. The
// lines keep a search text from running over from one value into the next.
QString searchText(const JournalEntry& entry)
{
    QString text = entry.documentName + QLatin1Char('\n') + entry.templateName;
    for (const JournalField& field : entry.fields)
        text += QLatin1Char('\n') + field.value;
    return comparableText(text);
}

// A file's search text, in bytes: a search reads the search text of every row, so it is kept
// short. Each character in one byte where it can be (ASCII as it is; а…я, ё as 0x80…0xA0,
// which case folding gives for every Russian letter), any other as 0xF0 followed by the four
// hex digits of its UTF-16 unit, each as a byte 0xE0…0xEF. A needle written the same way can
// match only at a character's start: half the bytes of UTF-8 for Russian text.
QByteArray compactText(const QString& folded)
{
    QByteArray bytes;
    bytes.reserve(folded.size());
    for (const QChar c : folded) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            bytes += char(u);
        } else if (u >= 0x430 && u <= 0x44F) {
            bytes += char(0x80 + (u - 0x430));
        } else if (u == 0x451) {
            bytes += char(0xA0);
        } else {
            bytes += char(0xF0);
            for (int shift = 12; shift >= 0; shift -= 4)
                bytes += char(0xE0 + ((u >> shift) & 0xF));
        }
    }
    return bytes;
}

JournalEntry entryOf(const Row& row)
{
    JournalEntry entry;
    entry.id = row[0].toLongLong();
    entry.madeAt = QDateTime::fromMSecsSinceEpoch(row[1].toLongLong());
    entry.userName = row[2];
    entry.hostName = row[3];
    entry.templateKey = row[4].toLongLong();
    entry.templateName = row[5];
    entry.templateKind = row[6];
    entry.documentName = row[7];
    entry.documentPath = row[8];
    if (!row[9].isEmpty())
        entry.number = row[9].toLongLong();
    entry.replaced = row[10] == QLatin1String("1");
    entry.fields = fieldsOf(row[11]);
    return entry;
}

// The year of the local calendar at that moment (a local time is one already).
int localYear(const QDateTime& at)
{
    return (at.timeSpec() == Qt::LocalTime ? at : at.toLocalTime()).date().year();
}

// The first moment of a day of the local calendar, in milliseconds since the epoch.
qint64 startOf(const QDate& day)
{
    return day.startOfDay().toMSecsSinceEpoch();
}

// A transaction of the journal's own, rolled back unless committed.
class Writing
{
public:
    explicit Writing(Backend& backend) : m_backend(backend) { m_backend.begin(); }
    ~Writing()
    {
        if (!m_done)
            m_backend.rollback();
    }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
    void commit()
    {
        m_backend.commit();
        m_done = true;
    }

private:
    Backend& m_backend;
    bool m_done = false;
};

} // namespace

QVariant JournalStore::searchValue(const QString& folded) const
{
    // A server keeps it as text: its strpos reads text only.
    return m_server ? QVariant(folded) : QVariant(compactText(folded));
}

JournalStore::JournalStore(Backend& backend, const StoreLocation& location)
    : m_backend(backend), m_server(location.isServer()), m_catalogue(location.displayName())
{
}

JournalCursor JournalStore::cursorOf(const JournalEntry& entry)
{
    return {entry.madeAt.toMSecsSinceEpoch(), entry.id};
}

bool JournalStore::tablesThere(bool create)
{
    if (m_there)
        return true;
    // Tables made in a transaction go again when it is rolled back: only tables found outside
    // one are known to stay.
    bool made = false;
    for (const OwnTable& table : journalTables()) {
        const QString name = QString::fromLatin1(table.name);
        const QStringList columns = m_backend.columnsOf(name);
        if (columns.isEmpty()) {
            if (!create)
                return false;
            Q_ASSERT(m_backend.inTransaction());
            for (const char* statement : table.statements) {
                m_backend.run("journal", QString::fromLatin1(statement)
                                             .replace(QLatin1String("%1"), m_backend.keyColumn())
                                             .replace(QLatin1String("%2"), m_server ? QString()
                                                                                    : QStringLiteral(", template_id, search_text")));
            }
            made = true;
            continue;
        }
        for (const QString& column : table.columns) {
            if (!columns.contains(column))
                throw StoreError(QStringLiteral("Журнал документов в базе «%1» не ведётся: её таблица «%2» не от Vormid "
                                                "(в ней нет столбца «%3»). Таблица оставлена как есть.")
                                     .arg(m_catalogue, name, column)
                                     .toStdString());
        }
    }
    m_there = !made && !m_backend.inTransaction();
    return true;
}

qint64 JournalStore::nextNumber(qint64 templateKey, int year)
{
    if (!tablesThere(false))
        return 1;
    const Rows rows = m_backend.run(
        "nextNumber",
        QStringLiteral("SELECT max(document_number) FROM vormid_journal WHERE template_id = ? AND made_year = ?"),
        {templateKey, year});
    return rows.value(0).value(0).toLongLong() + 1;
}

std::optional<JournalEntry> JournalStore::numberHolder(qint64 templateKey, int year, qint64 number,
                                                       const QString& exceptPath)
{
    if (!tablesThere(false))
        return std::nullopt;
    const Rows rows = m_backend.run(
        "numberHolder",
        QStringLiteral("SELECT %1 FROM vormid_journal WHERE template_id = ? AND made_year = ? AND document_number = ?"
                       " AND replaced = 0 AND document_path <> ? ORDER BY id DESC LIMIT 1")
            .arg(QLatin1String(kColumns)),
        {templateKey, year, number, exceptPath.isNull() ? QStringLiteral("") : exceptPath});
    if (rows.isEmpty())
        return std::nullopt;
    return entryOf(rows[0]);
}

qint64 JournalStore::record(const JournalEntry& entry)
{
    recordAll({entry});
    return m_backend.run("record", QStringLiteral("SELECT max(id) FROM vormid_journal")).value(0).value(0).toLongLong();
}

void JournalStore::recordAll(const QList<JournalEntry>& entries)
{
    // Rows and the tables they may need are written together or not at all.
    if (!m_backend.inTransaction())
        throw std::logic_error("the register is written inside a transaction");
    if (entries.isEmpty())
        return;
    tablesThere(true);
    // A few statements for many rows: a batch records its documents in groups.
    constexpr qsizetype kChunk = 40;
    for (qsizetype first = 0; first < entries.size(); first += kChunk) {
        const qsizetype count = std::min(kChunk, entries.size() - first);
        QVariantList paths;
        QVariantList values;
        QStringList rows;
        values.reserve(12 * count);
        for (qsizetype i = first; i < first + count; ++i) {
            const JournalEntry& entry = entries[i];
            // Rows of one moment (a batch's) take their year once.
            const qint64 madeAt = entry.madeAt.toMSecsSinceEpoch();
            if (madeAt != m_yearMoment) {
                m_yearMoment = madeAt;
                m_year = localYear(entry.madeAt);
            }
            paths << entry.documentPath;
            values << madeAt << m_year << entry.userName << entry.hostName << entry.templateKey << entry.templateName
                   << entry.templateKind << entry.documentName << entry.documentPath
                   << (entry.number ? QVariant(*entry.number) : QVariant()) << fieldsText(entry.fields)
                   << searchValue(searchText(entry));
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
        }
        // The earlier rows of these paths: a later document took their place.
        m_backend.run("record",
                      QStringLiteral("UPDATE vormid_journal SET replaced = 1 WHERE replaced = 0 AND document_path IN (%1)")
                          .arg(QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "))),
                      paths);
        m_backend.run("record",
                      QStringLiteral("INSERT INTO vormid_journal (made_at, made_year, user_name, host_name, template_id,"
                                     " template_name, template_kind, document_name, document_path, document_number,"
                                     " replaced, field_values, search_text) VALUES ")
                          + rows.join(QStringLiteral(", ")),
                      values);
    }
}

QString JournalStore::where(const JournalFilter& filter, QVariantList& values) const
{
    QStringList conditions;
    const QString search = comparableText(filter.search.trimmed());
    if (!search.isEmpty()) {
        conditions << m_backend.contains(QStringLiteral("search_text"), QStringLiteral("?"));
        values << searchValue(search);
    }
    if (!filter.templateKeys.isEmpty()) {
        QStringList marks;
        for (const qint64 key : filter.templateKeys) {
            marks << QStringLiteral("?");
            values << key;
        }
        conditions << QStringLiteral("template_id IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    if (filter.from.isValid()) {
        conditions << QStringLiteral("made_at >= ?");
        values << startOf(filter.from);
    }
    if (filter.to.isValid()) {
        conditions << QStringLiteral("made_at < ?");
        values << startOf(filter.to.addDays(1));
    }
    // A file's search reads the index that holds the texts, whatever else the filter asks.
    QString from = QStringLiteral(" FROM vormid_journal");
    if (!search.isEmpty() && !m_server)
        from += QStringLiteral(" INDEXED BY vormid_journal_made");
    return from + (conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
}

QList<JournalEntry> JournalStore::list(const JournalFilter& filter, int limit, const std::optional<JournalCursor>& after)
{
    QList<JournalEntry> entries;
    if (!tablesThere(false))
        return entries;
    QVariantList values;
    QString statement = QStringLiteral("SELECT %1").arg(QLatin1String(kColumns)) + where(filter, values);
    if (after) {
        statement += values.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        statement += QStringLiteral("(made_at, id) < (?, ?)");
        values << after->madeAt << after->id;
    }
    statement += QStringLiteral(" ORDER BY made_at DESC, id DESC LIMIT ?");
    values << limit;
    const Rows rows = m_backend.run("journal", statement, values);
    entries.reserve(rows.size());
    for (const Row& row : rows)
        entries.append(entryOf(row));
    return entries;
}

void JournalStore::each(const JournalFilter& filter, const std::function<void(const JournalEntry&)>& take)
{
    // Page by page: a register of any size is never held whole.
    constexpr int kPage = 2000;
    std::optional<JournalCursor> after;
    for (;;) {
        const QList<JournalEntry> page = list(filter, kPage, after);
        for (const JournalEntry& entry : page)
            take(entry);
        if (page.size() < kPage)
            return;
        after = cursorOf(page.last());
    }
}

std::optional<JournalEntry> JournalStore::find(qint64 id)
{
    if (!tablesThere(false))
        return std::nullopt;
    const Rows rows = m_backend.run(
        "journal", QStringLiteral("SELECT %1 FROM vormid_journal WHERE id = ?").arg(QLatin1String(kColumns)), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return entryOf(rows[0]);
}

QList<JournalTemplate> JournalStore::templates()
{
    QList<JournalTemplate> templates;
    if (!tablesThere(false))
        return templates;
    for (const Row& row : m_backend.run(
             "journal",
             QStringLiteral("SELECT j.template_id, j.template_name FROM vormid_journal j JOIN"
                            " (SELECT template_id, min(id) AS first_id, max(id) AS last_id FROM vormid_journal"
                            " GROUP BY template_id) g ON j.id = g.last_id ORDER BY g.first_id")))
        templates.append({row[0].toLongLong(), row[1]});
    return templates;
}

qint64 JournalStore::count()
{
    if (!tablesThere(false))
        return 0;
    return m_backend.run("journal", QStringLiteral("SELECT count(*) FROM vormid_journal")).value(0).value(0).toLongLong();
}

qint64 JournalStore::countMadeBefore(const QDate& day)
{
    if (!tablesThere(false))
        return 0;
    return m_backend.run("clear", QStringLiteral("SELECT count(*) FROM vormid_journal WHERE made_at < ?"), {startOf(day)})
        .value(0)
        .value(0)
        .toLongLong();
}

qint64 JournalStore::removeMadeBefore(const QDate& day)
{
    if (!tablesThere(false))
        return 0;
    Writing writing(m_backend);
    const QVariantList before{startOf(day)};
    const qint64 removed =
        m_backend.run("clear", QStringLiteral("SELECT count(*) FROM vormid_journal WHERE made_at < ?"), before)
            .value(0)
            .value(0)
            .toLongLong();
    m_backend.run("clear", QStringLiteral("DELETE FROM vormid_journal WHERE made_at < ?"), before);
    writing.commit();
    return removed;
}

qint64 JournalStore::copyFrom(JournalStore& source)
{
    Q_ASSERT(m_backend.inTransaction());
    if (!source.tablesThere(false))
        return 0;
    // New keys, given in the source's order: the order stays (nothing refers to a row's key).
    // The search texts are made again, as this engine keeps them.
    qint64 copied = 0;
    source.m_backend.each(
        "copy", QStringLiteral("SELECT %1, made_year FROM vormid_journal ORDER BY id").arg(QLatin1String(kColumns)), {},
        [&](Row& row) {
            if (copied == 0)
                tablesThere(true);
            const JournalEntry entry = entryOf(row);
            m_backend.run("copy",
                          QStringLiteral("INSERT INTO vormid_journal (made_at, made_year, user_name, host_name, template_id,"
                                         " template_name, template_kind, document_name, document_path, document_number,"
                                         " replaced, field_values, search_text)"
                                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {row[1].toLongLong(), row[12].toLongLong(), row[2], row[3], row[4].toLongLong(), row[5], row[6],
                           row[7], row[8], row[9].isEmpty() ? QVariant() : QVariant(row[9].toLongLong()),
                           row[10].toLongLong(), row[11], searchValue(searchText(entry))});
            ++copied;
        });
    return copied;
}

} // namespace vormid::store

/*
 * Turns saved documents into journal entries and reads those entries back. Both production paths,
 * for a filled document and for a plain copy of a standard template, fix the target path, open a
 * store transaction, build the entry, hand its recording to the file-producing call as a callback,
 * and commit last. Because of that order, a failure while producing the document leaves the entry
 * uncommitted. In the other direction, recorded fields refill a template's current fields, matched
 * by name, and a list of entries becomes a table whose columns are gathered from the entries
 * themselves.
 */
#include "templates/DocumentJournal.h"

#include "base/QtReason.h"
#include "store/TemplateStore.h"
#include "templates/DocumentBatch.h"
#include "templates/DocumentProduction.h"
#include "templates/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace vormid::templates {

namespace {

// Names as the user sees them: letter case and surrounding blanks aside.
QString nameKey(const QString& name)
{
    return store::comparableText(name.trimmed());
}

// A moment already set in the recording wins over the clock, so documents saved with the same
// recording can share one time. It also decides the year in which a number is sought.
QDateTime savingMoment(const Recording& recording)
{
    return recording.at.isValid() ? recording.at : QDateTime::currentDateTime();
}

// Commits the transaction of a document already in place: should the commit fail, the
// document is there but the register does not know it, and the user is told so.
void commitRecorded(store::TemplateStore::Transaction& transaction, const QString& path)
{
    try {
        transaction.commit();
    } catch (const std::exception& e) {
        refuse(base::beforeDetail(QString::fromUtf8(e.what()),
                                  QStringLiteral("\n\nДокумент «%1» сохранён, но в журнал документов не записан.").arg(path)));
    }
}

} // namespace

// The account name comes from the effective user id, not from the environment; USER is the
// fallback when the account has no entry or an empty name.
Workstation thisWorkstation()
{
    Workstation workstation;
    if (const passwd* user = ::getpwuid(::geteuid()))
        workstation.user = QString::fromLocal8Bit(user->pw_name);
    if (workstation.user.isEmpty())
        workstation.user = qEnvironmentVariable("USER");
    workstation.host = QSysInfo::machineHostName();
    return workstation;
}

QString journalTime(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// The number is filled in first, then name and date in a single arg call. That call substitutes
// both at once, so a document name that itself contains "%3" is shown as it is.
QString numberTakenMessage(qint64 number, const store::JournalEntry& holder)
{
    return QStringLiteral("Номер %1 уже у документа «%2» от %3")
        .arg(number)
        .arg(holder.documentName, holder.madeAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
}

// Converts a number the user typed, or refuses with the field's name and the reason.
qint64 typedNumber(const TemplateField& field, const QString& value)
{
    const std::optional<std::uint64_t> number = forms::documentNumber(value.toStdString());
    // refuse must not return, since the number is dereferenced right after. The message likewise
    // relies on valueProblem naming a problem for whatever documentNumber rejects.
    if (!number)
        refuse(QStringLiteral("Поле «%1»: %2")
                   .arg(field.name, QString::fromStdString(*forms::valueProblem(forms::FieldKind::DocumentNumber,
                                                                                  value.toStdString()))));
    return qint64(*number);
}

// Blank input takes the next free number for the template and year; anything else must parse and
// be free. A typed value needs a template with a number field, because its index is used without a
// check. Call it within the transaction that records the document, or the number could be taken in
// between.
qint64 takeNumber(store::JournalStore& journal, const TemplateFields& templ, int year, const QString& value,
                  const QString& path)
{
    if (value.trimmed().isEmpty())
        return journal.nextNumber(templ.key, year);
    const qint64 number = typedNumber(templ.fields.at(templ.numberField()), value);
    // The path is looked up along with the number, so it must have the form recordedPath gives,
    // the one stored in entries.
    if (const std::optional<store::JournalEntry> holder = journal.numberHolder(templ.key, year, number, path))
        refuse(numberTakenMessage(number, *holder));
    return number;
}

// One spelling per path: "/docs/a/../b.docx" becomes "/docs/b.docx". It works on text alone, so
// the document need not exist yet and symbolic links are not resolved.
QString recordedPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

store::JournalEntry journalEntry(const TemplateFields& templ, const QString& documentName, const QString& path,
                                 const QStringList& values, std::optional<qint64> number, const Recording& recording,
                                 const QDateTime& at)
{
    store::JournalEntry entry;
    entry.madeAt = at;
    entry.userName = recording.workstation.user;
    entry.hostName = recording.workstation.host;
    entry.templateKey = templ.key;
    entry.templateName = templ.name;
    entry.templateKind = templ.kind;
    entry.documentName = documentName;
    entry.documentPath = path;
    entry.number = number;
    // Values pair with fields by position, and the shorter list sets the end. A standard copy
    // passes no values and so records no fields.
    for (qsizetype k = 0; k < values.size() && k < templ.fields.size(); ++k)
        entry.fields.append({templ.fields.at(k).category, templ.fields.at(k).name, values.at(k)});
    return entry;
}

// Flattens repeating rows into the one-string-per-field form of the journal: each column of a
// table becomes one string with a line per row. Rows "Стол, 2" and "Стул, 4" give "Стол\nСтул" and
// "2\n4". An empty cell keeps its line, so the lines of neighbouring columns still belong to the
// same row.
QStringList recordedValues(const DocumentValues& values)
{
    QStringList recorded = values.values;
    for (const TableRows& table : values.tables) {
        for (qsizetype f = 0; f < table.fieldCount; ++f) {
            QStringList column;
            for (const QStringList& row : table.rows) {
                // A line each row: a line break within a cell would read back as another row.
                QString cell = row.value(f);
                // The pair goes first, so that a Windows line break becomes one space and not two.
                cell.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                cell.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                column << cell;
            }
            recorded[table.firstField + f] = column.join(QLatin1Char('\n'));
        }
    }
    return recorded;
}

// For documents without repeating categories: the same production with an empty list of tables.
SavedDocument produceRecordedDocument(store::TemplateStore& store, const QString& templateFolder,
                                      const QString& documentFolder, const TemplateFields& templ,
                                      const QString& documentName, const QStringList& values,
                                      const Recording& recording)
{
    return produceRecordedDocument(store, templateFolder, documentFolder, templ, documentName, DocumentValues{values, {}},
                                   recording);
}

// Expects one value per template field, in field order; this is asserted in debug builds only.
// Returns the saved path and the number used, which is empty when the template has no number
// field.
SavedDocument produceRecordedDocument(store::TemplateStore& store, const QString& templateFolder,
                                      const QString& documentFolder, const TemplateFields& templ,
                                      const QString& documentName, const DocumentValues& values,
                                      const Recording& recording)
{
    Q_ASSERT(values.values.size() == templ.fields.size());
    const QString path = recordedPath(producedDocumentTarget(templateFolder, documentFolder, templ.name, documentName));
    // Opened before the number is chosen, so that choosing it and recording it belong to one
    // transaction.
    store::TemplateStore::Transaction transaction(store);
    const QDateTime at = savingMoment(recording);
    DocumentValues filled = values;
    std::optional<qint64> number;
    if (const int field = templ.numberField(); field >= 0) {
        number = takeNumber(store.journal(), templ, at.date().year(), values.values.at(field), path);
        // The number goes into the copy that both the document and the entry are made from, so the
        // two agree even when the field was left blank.
        filled.values[field] = QString::number(*number);
    }
    const store::JournalEntry entry =
        journalEntry(templ, documentName, path, recordedValues(filled), number, recording, at);
    QStringList fieldNames;
    for (const TemplateField& field : templ.fields)
        fieldNames.append(field.name);
    const QString saved = produceDocument(templateFolder, documentFolder, templ.name, documentName, filled, fieldNames,
                                          [&] { store.journal().record(entry); });
    commitRecorded(transaction, saved);
    return {saved, number};
}

// Copies a template without filling it in and records the copy, with neither fields nor a number.
// The entry's document name is the file name without its last suffix.
QString copyRecordedStandard(store::TemplateStore& store, const QString& templateFolder, const QString& documentFolder,
                             const QString& templateName, const Recording& recording)
{
    const QString path = recordedPath(standardCopyTarget(templateFolder, documentFolder, templateName));
    TemplateFields templ;
    // An unregistered template is still copied and recorded: its key and kind keep their defaults,
    // and the name comes from the argument. When several templates share the name, the first key
    // is used.
    if (const QList<qint64> keys = store.template_keys(templateName); !keys.isEmpty()) {
        if (const std::optional<store::TemplateRecord> record = store.find_template(keys.first()))
            templ = {record->key, record->name, record->kind, {}};
    }
    if (templ.name.isEmpty())
        templ.name = templateName;
    store::TemplateStore::Transaction transaction(store);
    const store::JournalEntry entry =
        journalEntry(templ, QFileInfo(path).completeBaseName(), path, {}, std::nullopt, recording, savingMoment(recording));
    const QString saved =
        copyStandardTemplate(templateFolder, documentFolder, templateName, [&] { store.journal().record(entry); });
    commitRecorded(transaction, saved);
    return saved;
}

// Carries recorded values over to a template whose fields may have changed since. Each recorded
// value goes to at most one field, and duplicates are handed out in order. A field without a match
// stays empty.
RefilledValues refillValues(const QList<store::JournalField>& recorded, const QList<TemplateField>& fields)
{
    RefilledValues refilled;
    refilled.values = QStringList(fields.size(), QString());
    QList<bool> used(recorded.size(), false);
    QList<bool> given(fields.size(), false);
    const auto give = [&](bool byCategory) {
        for (qsizetype f = 0; f < fields.size(); ++f) {
            if (given[f])
                continue;
            for (qsizetype r = 0; r < recorded.size(); ++r) {
                if (used[r] || nameKey(recorded[r].name) != nameKey(fields[f].name))
                    continue;
                if (byCategory && nameKey(recorded[r].category) != nameKey(fields[f].category))
                    continue;
                used[r] = true;
                given[f] = true;
                refilled.values[f] = recorded[r].value;
                break;
            }
        }
    };
    // Exact matches must go first. Say "Адрес" was recorded for "Заказчик" and then "Исполнитель",
    // and the template now has it for "Исполнитель" and "Клиент". The first pass gives
    // "Исполнитель" its own value, and the second gives the remaining one to "Клиент". Matching by
    // name alone from the start would give "Исполнитель" the address of "Заказчик".
    give(true);
    give(false);
    for (qsizetype r = 0; r < recorded.size(); ++r) {
        // An empty value that found no field is no loss to the user, so it is not reported.
        if (!used[r] && !recorded[r].value.isEmpty())
            refilled.unmatched.append(recorded[r]);
    }
    return refilled;
}

QString unmatchedLine(const QList<store::JournalField>& unmatched)
{
    if (unmatched.isEmpty())
        return {};
    QStringList parts;
    for (const store::JournalField& field : unmatched) {
        QString value = field.value;
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A value of 40 characters is shown whole; one of 41 is cut to 40 plus the ellipsis.
        if (value.size() > 40)
            value = value.left(40) + QStringLiteral("…");
        parts << QStringLiteral("%1: «%2»").arg(fieldColumn(field.category, field.name), value);
    }
    return QStringLiteral("В шаблоне нет полей для значений: ") + parts.join(QStringLiteral("; "));
}

namespace {

const QStringList& fixedHeadings()
{
    static const QStringList headings{QStringLiteral("Дата"), QStringLiteral("Номер"), QStringLiteral("Шаблон"),
                                      QStringLiteral("Документ"), QStringLiteral("Пользователь")};
    return headings;
}

// The field columns of the register: one per field, told apart by their category and
// name, and by their place among the fields of one row that share both.
class FieldColumns
{
public:
    // Entries must be added before headings or row is called: a later column would be missing from
    // a heading row already built, and row drops fields it has no column for.
    void add(const store::JournalEntry& entry)
    {
        keysOf(entry, [this](const QString& key, const store::JournalField& field, int occurrence) {
            if (m_column.contains(key))
                return;
            // The index is taken before the append, so it is the place the new column is about to
            // get.
            m_column.insert(key, int(m_fields.size()));
            m_fields.append({field.category, field.name, occurrence});
            m_categoriesOfName[nameKey(field.name)].insert(nameKey(field.category) + QString::number(occurrence));
        });
    }

    QStringList headings() const
    {
        QSet<QString> fixed;
        for (const QString& heading : fixedHeadings())
            fixed.insert(nameKey(heading));
        QStringList headings;
        for (const Column& column : m_fields) {
            const QString key = nameKey(column.name);
            // The bare name serves only when a single column bears it and no fixed heading equals
            // it. A field called "Номер" therefore always gets the heading built with its
            // category.
            if (m_categoriesOfName.value(key).size() == 1 && !fixed.contains(key)) {
                headings << column.name;
                continue;
            }
            QString heading = fieldColumn(column.category, column.name);
            // Occurrences count from 0, so the second field with the same category and name is
            // headed "(2)".
            if (column.occurrence > 0)
                heading += QStringLiteral(" (%1)").arg(column.occurrence + 1);
            headings << heading;
        }
        return headings;
    }

    QStringList row(const store::JournalEntry& entry) const
    {
        QStringList cells{journalTime(entry.madeAt), entry.number ? QString::number(*entry.number) : QString(),
                          entry.templateName,
                          entry.replaced ? entry.documentName + QStringLiteral(" (заменён)") : entry.documentName,
                          entry.userName};
        // Pads the row to full width: columns this entry has no field for stay as empty cells.
        cells.resize(fixedHeadings().size() + m_fields.size());
        keysOf(entry, [&](const QString& key, const store::JournalField& field, int) {
            if (const auto column = m_column.constFind(key); column != m_column.cend())
                cells[fixedHeadings().size() + *column] = field.value;
        });
        return cells;
    }

private:
    struct Column
    {
        QString category;
        QString name;
        int occurrence = 0;
    };

    // Builds the column keys for both add and row, so a field is found under the key it was
    // entered with. Two fields of one entry with the same category and name get occurrences 0 and
    // 1, hence separate columns. The separator keeps category "аб" with name "в" apart from "а"
    // with "бв".
    template<typename Take>
    static void keysOf(const store::JournalEntry& entry, const Take& take)
    {
        QHash<QString, int> seen;
        for (const store::JournalField& field : entry.fields) {
            const QString pair = nameKey(field.category) + QChar(0x1F) + nameKey(field.name);
            const int occurrence = seen[pair]++;
            take(pair + QChar(0x1F) + QString::number(occurrence), field, occurrence);
        }
    }

    QHash<QString, int> m_column;
    QList<Column> m_fields;
    // Per name, the distinct pairs of category and occurrence; more than one means the name alone
    // would be ambiguous as a heading.
    QHash<QString, QSet<QString>> m_categoriesOfName;
};

} // namespace

// Two passes, because the last entry may still bring a new column and the heading row comes first.
QList<QStringList> journalTable(const QList<store::JournalEntry>& entries)
{
    FieldColumns columns;
    for (const store::JournalEntry& entry : entries)
        columns.add(entry);
    QList<QStringList> table{fixedHeadings() + columns.headings()};
    for (const store::JournalEntry& entry : entries)
        table.append(columns.row(entry));
    return table;
}

// Reads the journal twice instead of holding the entries: the first reading keeps just the columns
// and ids, the second builds the rows.
QList<QStringList> journalTable(store::JournalStore& journal, const store::JournalFilter& filter)
{
    // The second reading gives the rows the first one saw: one recorded meanwhile waits for
    // the next export.
    FieldColumns columns;
    QSet<qint64> seen;
    journal.each(filter, [&](const store::JournalEntry& entry) {
        columns.add(entry);
        seen.insert(entry.id);
    });
    QList<QStringList> table{fixedHeadings() + columns.headings()};
    journal.each(filter, [&](const store::JournalEntry& entry) {
        if (seen.contains(entry.id))
            table.append(columns.row(entry));
    });
    return table;
}

} // namespace vormid::templates

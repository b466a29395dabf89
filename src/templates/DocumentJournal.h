#pragma once

// The register of documents (store/JournalStore.h) as the windows and vormid-cli use it:
// documents made and recorded together, their numbers, the values of a recorded document
// matched to its template as it is now ("Заполнить снова"), and the register as a table.
//
// A document is recorded once it is in place, in the transaction that took its number: the
// store's write lock is held from the number to the commit, so two workstations never get
// one number, and a document that is not saved records nothing and frees its number.

#include "store/JournalStore.h"
#include "templates/DocumentValues.h"
#include "templates/TemplateFields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vormid::store {
class TemplateStore;
}

namespace vormid::templates {

// Who makes the documents: the user's login name and the computer's name.
struct Workstation
{
    QString user;
    QString host;
};
Workstation thisWorkstation();

// What the register is told besides the document.
struct Recording
{
    Workstation workstation = thisWorkstation();
    QDateTime at; // null: the moment of saving
};

// "Номер 15 уже у документа «Договор Ромашка» от 05.03.2026".
QString numberTakenMessage(qint64 number, const store::JournalEntry& holder);

// The number a Номер field's value gives; refuses any other value, naming the field.
qint64 typedNumber(const TemplateField& field, const QString& value);

// The document's number, in the caller's transaction: for an empty value the next free one
// of the template in that year, else the typed number, refused when another document of the
// template holds it in that year (the one at path, which the new document replaces, aside).
qint64 takeNumber(store::JournalStore& journal, const TemplateFields& templ, int year, const QString& value,
                  const QString& path);

// The row of a document made from templ with values (one per field; none for a standard
// copy), at path (as recordedPath makes it).
store::JournalEntry journalEntry(const TemplateFields& templ, const QString& documentName, const QString& path,
                                 const QStringList& values, std::optional<qint64> number, const Recording& recording,
                                 const QDateTime& at);

// A document's path as the register keeps it (absolute and clean), so that a later document
// at the same place is seen to replace it.
QString recordedPath(const QString& path);

// The value of each field as the register keeps it: a repeating field's values of all rows,
// one a line (a line break within one of them a blank).
QStringList recordedValues(const DocumentValues& values);

struct SavedDocument
{
    QString path;
    std::optional<qint64> number;
};

// produceDocument with the register: its refusals, then, under the store's write lock, the
// number taken (takeNumber, from the value of templ's number field: empty for the next free
// one), the document written with it, the row added before the document takes its place, and
// the transaction committed once it is there. values has one value per field of templ. Throws
// std::runtime_error with the message for the user; a refusal or a failure leaves no
// document, no row and no number taken.
SavedDocument produceRecordedDocument(store::TemplateStore& store, const QString& templateFolder,
                                      const QString& documentFolder, const TemplateFields& templ,
                                      const QString& documentName, const QStringList& values,
                                      const Recording& recording = {});
// The same with the rows of repeating categories (templates/DocumentValues.h); the register
// keeps a repeating field's values of all rows, one a line (recordedValues).
SavedDocument produceRecordedDocument(store::TemplateStore& store, const QString& templateFolder,
                                      const QString& documentFolder, const TemplateFields& templ,
                                      const QString& documentName, const DocumentValues& values,
                                      const Recording& recording = {});

// copyStandardTemplate with the register: the copy recorded without values.
QString copyRecordedStandard(store::TemplateStore& store, const QString& templateFolder, const QString& documentFolder,
                             const QString& templateName, const Recording& recording = {});

// "Заполнить снова": the recorded values given to the template's fields as they are now. A
// field takes the value of the recorded field of its category and name, else of a recorded
// field of its name alone (letter case and blanks aside), each recorded value once, in
// order; a field that finds none stays empty. unmatched holds the recorded fields whose value
// found no field.
struct RefilledValues
{
    QStringList values;
    QList<store::JournalField> unmatched;
};
RefilledValues refillValues(const QList<store::JournalField>& recorded, const QList<TemplateField>& fields);

// The line that names the values that found no field; empty when every value found one.
QString unmatchedLine(const QList<store::JournalField>& unmatched);

// --- The register as a table.
// The headings: "Дата", "Номер", "Шаблон", "Документ", "Пользователь", then one per field
// name in the order the rows first give them. A name that fields of several categories bear
// is headed "Категория: Поле" for each of them, so that none is lost.
QList<QStringList> journalTable(const QList<store::JournalEntry>& entries);
// The same for the register's rows that filter gives, newest first (read twice, never held
// whole): what "Выгрузить…" and vormid-cli journal write (tables/TableFile.h).
QList<QStringList> journalTable(store::JournalStore& journal, const store::JournalFilter& filter);

// How the register shows a moment: "05.03.2026 14:30".
QString journalTime(const QDateTime& at);

} // namespace vormid::templates

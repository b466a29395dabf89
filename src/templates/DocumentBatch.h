#pragma once

// Many documents at once from a table: one data row, one document, filled from a client
// template as the filling window fills it (the same engine, anchor k from the k-th field in
// block order, the same name rules), into "<documents>/<template>/<Документ>.docx".
//
// planBatch checks every row before anything is written; runBatch then fills the rows in
// parallel on the machine's cores from the template read once. Each document is written
// atomically, so a run that stops half-way leaves whole documents only, and running again
// with overwrite finishes the job.

#include "store/StoreLocation.h"
#include "tables/Table.h"
#include "templates/DocumentJournal.h"
#include "templates/FieldChecks.h"
#include "templates/DocumentValues.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vormid::engine {
class ParsedTemplate;
}

namespace vormid::store {
class CardStore;
class TemplateStore;
}

namespace vormid::templates {

// The heading of the column that names each document: "Документ".
QString documentColumn();

// The field columns of a registered client template, one per anchor in anchor order (a
// heading twice when two fields share one). Throws std::runtime_error with the message
// for the user when no such template is registered or it is no client template.
QStringList fieldColumns(store::TemplateStore& store, const QString& templateName);
// The same of a template read already.
QStringList fieldColumns(const TemplateFields& templ);
// The client template of that name with its fields (templateFields), under the name given;
// refuses as fieldColumns does.
TemplateFields clientTemplateFields(store::TemplateStore& store, const QString& templateName);

// The header of the template's table: "Документ", then each field column once, in anchor
// order.
QStringList tableHeader(const QStringList& fieldColumns);

// Where a row may take a category's fields from besides their own columns: a column headed
// with the category's name alone ("Заказчик") holds a card's title, and each field of the
// category without a column of its own takes the value of the card's row of its name
// (templates/CardFill.h).
struct BatchCards
{
    using Field = TemplateField;
    QList<Field> fields; // one per field column, in the same order
    store::CardStore* cards = nullptr;
};

// The template's fields with their categories and kinds (and whether they repeat), for
// planBatch, and the catalogue's cards.
BatchCards batchCards(store::TemplateStore& store, const QString& templateName);

struct BatchRow
{
    int number = 0;       // as the spreadsheet shows it
    QString documentName;
    QStringList values;   // values[k - 1] fills anchor k; a repeating category's fields empty
    QList<TableRows> tables; // the rows of each repeating category
    QString path;         // the document to write
    // The values as the engine takes them, their forms worked out when they were checked.
    engine::FieldValues fieldValues;
    std::optional<qint64> documentNumber; // the register's number, once runBatch took it
};

struct BatchPlan
{
    QString templateName;
    QString templatePath;
    // The template, read when the rows were checked against its anchors' forms; null when it
    // could not be read (runBatch then says why).
    std::shared_ptr<const engine::ParsedTemplate> source;
    QString documentFolder;
    QString folder; // where the documents go: the template's folder in documentFolder
    QList<BatchRow> rows;
    // Every problem found, one per line, each with the row number as the spreadsheet shows
    // it: the batch may run only when there is none.
    QStringList problems;
    // The rows whose document exists already; a problem unless overwrite was asked for.
    int existing = 0;
    // The field that carries the document's number (TemplateFields::numberField), or -1.
    int numberField = -1;
};

// Checks the table against the template's field columns: a header with "Документ" and every
// field column (headings compared without regard to letter case or surrounding blanks, in
// any order; other columns are ignored), and per data row a valid document name, no name
// repeated (letter case aside), a value for every field, every form of the template's anchors
// able to take its field's value, and no existing document unless overwrite. With cards, a
// field without its column may come from a card (BatchCards), a row whose card column names no
// card has that problem, and every value is checked against its field's kind (an account
// against the БИК of its category). Reads the template, whether the documents exist and the
// cards named; writes nothing. Throws std::runtime_error for what the user must set first: the
// template or document folder.
// The field numberField (when not -1) holds the document's number: left empty, it gets the
// next free one when the batch runs; given, it must be a number that no other row gives.
// When cards says that fields repeat, consecutive rows with the same document name are one
// document: each gives one row of each repeating category (templates/EnteredRows.h: a row
// wholly empty there gives none, a row half filled or a value not of its field's kind is a
// problem), and the other fields come from the first of them: a later row may leave them
// empty, and one that gives another value is a problem. A document without any row of a
// repeating category is a problem too.
BatchPlan planBatch(const QString& templateFolder, const QString& documentFolder, const QString& templateName,
                    const QStringList& fieldColumns, const tables::Table& table, bool overwrite,
                    const BatchCards* cards = nullptr, int numberField = -1);

// Where a batch records its documents: the catalogue (the batch opens a connection of its
// own, on the thread that runs it), the template as read for the plan, and by whom.
struct BatchJournal
{
    store::StoreLocation location;
    TemplateFields templ;
    Recording recording;
};

struct BatchOptions
{
    // Called after each document, with how many are done and the document's path; from the
    // thread that runs the batch, one call at a time.
    std::function<void(int done, int total, const QString& path)> progress;
    // Set to stop: no new document is started, and none is written after the last one
    // progress reported (those under way are dropped, their temporary files removed).
    const std::atomic<bool>* cancel = nullptr;
    // Run on each document once it is written, before progress (from the thread that runs
    // the batch); a throw counts as that row's failure.
    std::function<void(const QString& path)> afterWriting;
    // Workers; 0 for one per core.
    int threads = 0;
    // Records every document written in the register, all in one transaction that holds the
    // store's write lock for the run: the rows without a number get the next free ones, in
    // row order, and the numbers given are checked as typed ones are (a number another
    // document holds is a failure before anything is written). Every row is recorded at the
    // moment the numbers were taken.
    std::optional<BatchJournal> journal;
};

struct BatchResult
{
    int written = 0;
    int total = 0;
    bool cancelled = false;
    QString folder;
    // What went wrong ("Строка 7: ..."); the batch stops starting new rows at the first.
    QStringList failures;
};

// Produces the plan's documents. The plan must have no problems (throws std::logic_error
// otherwise). Throws std::runtime_error with the message for the user when the template
// cannot be read, the folder not made or the register not reached; a row that fails ends
// the run (failures), as options.cancel does.
BatchResult runBatch(const BatchPlan& plan, const BatchOptions& options = {});

// One line for the user: how many documents were produced, and where.
QString batchSummary(const BatchResult& result);

} // namespace vormid::templates

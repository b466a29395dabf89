#include "templates/DocumentBatch.h"

#include "base/QtReason.h"
#include "docx/ParsedTemplate.h"
#include "docx/RowRepetition.h"
#include "package/AtomicFile.h"
#include "store/CardStore.h"
#include "store/TemplateStore.h"
#include "templates/BoundedQueue.h"
#include "templates/CardRules.h"
#include "templates/CrashPoints.h"
#include "templates/DocumentProduction.h"
#include "templates/EnteredRows.h"
#include "templates/FieldChecks.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/TemplateFields.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vormid::templates {

namespace {


// Headings, and names, compared as the user sees them: letter case and surrounding blanks
// aside.
QString headingKey(const QString& heading)
{
    return store::comparableText(heading.trimmed());
}

// A row's document, written and read back, waiting for the disk.
struct Prepared
{
    const BatchRow* row;
    std::unique_ptr<package::AtomicFile> file;
};

// How many documents may wait at once: each holds an open file.
constexpr std::size_t kQueued = 64;
// Without numbers the register takes the documents of a batch in groups, each a short
// transaction of its own: at least this many, and no sooner than this after the last group
// (a commit waits for the disk about as long as a few dozen documents take to make).
constexpr qsizetype kRecordedTogether = 40;
constexpr auto kRecordingPause = std::chrono::milliseconds(250);
// A sync costs about as much for one document as for dozens, so the documents waiting are
// taken together: once there are this many, or the first of them has waited this long, or no
// more are coming.
constexpr std::size_t kTogether = kQueued / 2;
constexpr auto kPatience = std::chrono::milliseconds(50);

QString rowPrefix(int number)
{
    return QStringLiteral("Строка %1: ").arg(number);
}


// Gives the rows their numbers, in the open transaction: the rows that give one keep it
// unless another document holds it; the others get consecutive numbers in row order, after
// the next free one and after every number the table gives. Returns the problems.
QStringList numberRows(store::JournalStore& journal, const TemplateFields& templ, int year, int field,
                       QList<BatchRow>& rows)
{
    QStringList problems;
    qint64 next = journal.nextNumber(templ.key, year);
    for (BatchRow& row : rows) {
        if (row.values.at(field).isEmpty())
            continue;
        const qint64 number = qint64(*forms::documentNumber(row.values.at(field).toStdString()));
        row.documentNumber = number;
        row.values[field] = QString::number(number);
        next = std::max(next, number + 1);
        if (const std::optional<store::JournalEntry> holder =
                journal.numberHolder(templ.key, year, number, recordedPath(row.path)))
            problems.append(rowPrefix(row.number) + numberTakenMessage(number, *holder));
    }
    for (BatchRow& row : rows) {
        if (row.documentNumber)
            continue;
        row.documentNumber = next;
        row.values[field] = QString::number(next++);
    }
    return problems;
}

// The first character of a value that a document cannot hold: a control character other
// than the tab and the line breaks, which a value may hold.
std::optional<QChar> controlCharacterIn(const QString& value)
{
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r'))
            return c;
    }
    return std::nullopt;
}

// Adds the problem of a control character in the field column's value, if it holds one.
bool reportControlCharacter(QStringList& problems, const QString& prefix, const QString& column, const QString& value)
{
    const std::optional<QChar> c = controlCharacterIn(value);
    if (!c)
        return false;
    problems.append(prefix + QStringLiteral("в поле «%1» управляющий символ U+%2, которого не может быть в документе")
                                 .arg(column, QString::number(c->unicode(), 16).toUpper().rightJustified(4, u'0')));
    return true;
}

// The register's side of a batch, on a thread of its own with a connection of its own, so
// that the documents never wait for it: the numbers taken first, then every document recorded,
// in row order, once it is in place (a document waits for those of the rows before it). When
// the rows are numbered, all in one transaction that holds the store's write lock for the run
// and commits at its end, so that their numbers follow each other; otherwise a few dozen rows
// at a time, each group a short transaction, so that other workstations do not wait for the run.
class BatchRecorder
{
public:
    BatchRecorder(const BatchJournal& journal, QList<BatchRow>& rows, int numberField)
        : m_journal(journal), m_rows(rows), m_numberField(numberField)
    {
    }
    ~BatchRecorder()
    {
        if (m_thread.joinable()) {
            close(true);
            m_thread.join();
        }
    }
    BatchRecorder(const BatchRecorder&) = delete;
    BatchRecorder& operator=(const BatchRecorder&) = delete;

    // Opens the register and takes the numbers the rows need, on its thread.
    void start()
    {
        m_numbers = m_ready.get_future();
        m_thread = std::thread([this] { run(); });
    }
    // Waits for the numbers, before any document is made. Returns the problems (then nothing
    // is recorded); throws what opening the store threw.
    QStringList numbers() { return m_numbers.get(); }
    // The document of rows[index] is in place.
    void placed(qsizetype index)
    {
        const std::lock_guard lock(m_mutex);
        m_placed.push_back(index);
        m_changed.notify_one();
    }
    // No more documents: the rest is recorded and committed meanwhile.
    void close(bool abandon = false)
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_abandon = abandon;
        m_changed.notify_one();
    }
    // Waits for that. Gives back why it failed, if it did.
    QString finish()
    {
        close();
        m_thread.join();
        return m_failure;
    }

private:

    void run()
    {
        bool ready = false;
        try {
            store::TemplateStore store(m_journal.location);
            std::optional<store::TemplateStore::Transaction> numbering;
            if (m_numberField >= 0)
                numbering.emplace(store);
            // In UTC: the rows take their moment without a look at the time zone each.
            const QDateTime madeAt =
                (m_journal.recording.at.isValid() ? m_journal.recording.at : QDateTime::currentDateTime()).toUTC();
            QStringList problems;
            if (m_numberField >= 0)
                problems = numberRows(store.journal(), m_journal.templ, madeAt.toLocalTime().date().year(),
                                      m_numberField, m_rows);
            ready = true;
            m_ready.set_value(problems);
            if (!problems.isEmpty())
                return;
            std::map<qsizetype, const BatchRow*> waiting;
            qsizetype next = 0;
            QList<store::JournalEntry> due;
            auto recordedAt = std::chrono::steady_clock::now();
            const auto record = [&](const BatchRow& row) {
                due.append(journalEntry(m_journal.templ, row.documentName, recordedPath(row.path),
                                        recordedValues(DocumentValues{row.values, row.tables}), row.documentNumber,
                                        m_journal.recording, madeAt));
            };
            for (;;) {
                std::vector<qsizetype> placed;
                bool closed = false;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [this] { return !m_placed.empty() || m_closed; });
                    placed.swap(m_placed);
                    closed = m_closed;
                    if (m_abandon)
                        return;
                }
                for (const qsizetype index : placed)
                    waiting.emplace(index, &m_rows.at(index));
                while (!waiting.empty() && (closed || waiting.begin()->first == next)) {
                    next = waiting.begin()->first + 1;
                    record(*waiting.begin()->second);
                    waiting.erase(waiting.begin());
                }
                // Recorded in groups: a few statements for many rows.
                const bool last = closed && waiting.empty();
                const bool groupDue = due.size() >= kRecordedTogether
                                      && (numbering || std::chrono::steady_clock::now() - recordedAt >= kRecordingPause);
                if (!due.isEmpty() && (groupDue || last)) {
                    if (numbering) {
                        store.journal().recordAll(due);
                    } else {
                        store::TemplateStore::Transaction group(store);
                        store.journal().recordAll(due);
                        group.commit();
                        recordedAt = std::chrono::steady_clock::now();
                    }
                    due.clear();
                }
                if (closed && waiting.empty())
                    break;
            }
            if (numbering)
                numbering->commit();
        } catch (const std::exception& e) {
            if (!ready)
                m_ready.set_exception(std::current_exception());
            else
                m_failure = QString::fromUtf8(e.what());
        }
    }

    const BatchJournal& m_journal;
    QList<BatchRow>& m_rows;
    const int m_numberField;
    std::thread m_thread;
    std::promise<QStringList> m_ready;
    std::future<QStringList> m_numbers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<qsizetype> m_placed;
    bool m_closed = false;
    bool m_abandon = false;
    QString m_failure;
};

} // namespace

QString documentColumn()
{
    return QStringLiteral("Документ");
}

QStringList fieldColumns(store::TemplateStore& store, const QString& templateName)
{
    return fieldColumns(clientTemplateFields(store, templateName));
}

TemplateFields clientTemplateFields(store::TemplateStore& store, const QString& templateName)
{
    TemplateFields templ = templateFields(store, templateName);
    if (templ.kind != store::clientKind())
        refuse(QStringLiteral("«%1» — не клиентский шаблон: в нём нет полей для заполнения").arg(templateName));
    templ.name = templateName;
    return templ;
}

QStringList fieldColumns(const TemplateFields& templ)
{
    QStringList columns;
    for (const TemplateField& field : templ.fields)
        columns.append(fieldColumn(field.category, field.name));
    return columns;
}

QStringList tableHeader(const QStringList& fieldColumns)
{
    QStringList header{documentColumn()};
    QSet<QString> seen{headingKey(documentColumn())};
    for (const QString& column : fieldColumns) {
        const QString key = headingKey(column);
        if (!seen.contains(key)) {
            seen.insert(key);
            header.append(column);
        }
    }
    return header;
}

BatchCards batchCards(store::TemplateStore& store, const QString& templateName)
{
    BatchCards cards;
    cards.fields = fieldList(fieldsInAnchorOrder(store, templateName));
    cards.cards = &store.cards();
    return cards;
}

BatchPlan planBatch(const QString& templateFolder, const QString& documentFolder, const QString& templateName,
                    const QStringList& fieldColumns, const tables::Table& table, bool overwrite, const BatchCards* cards,
                    int numberField)
{
    if (documentFolder.isEmpty())
        refuse(noDocumentFolderMessage());
    if (templateFolder.isEmpty())
        refuse(noTemplateFolderMessage());
    BatchPlan plan;
    plan.templateName = templateName;
    plan.templatePath = templateDocumentPath(templateFolder, store::clientKind(), templateName);
    plan.documentFolder = documentFolder;
    plan.folder = producedDocumentFolder(documentFolder, templateName);
    plan.numberField = numberField;

    if (table.rows.isEmpty()) {
        plan.problems.append(QStringLiteral("Таблица пуста: в её первой строке должны быть заголовки столбцов «%1» и "
                                            "полей шаблона")
                                 .arg(documentColumn()));
        return plan;
    }

    // The header: the column of each heading we need.
    const tables::TableRow& header = table.rows.first();
    QHash<QString, qsizetype> columnOf;
    QSet<QString> repeated;
    for (qsizetype c = 0; c < header.cells.size(); ++c) {
        const QString key = headingKey(header.cells.at(c));
        if (key.isEmpty())
            continue;
        if (columnOf.contains(key))
            repeated.insert(key);
        else
            columnOf.insert(key, c);
    }
    const QString headerPrefix = rowPrefix(header.number);
    auto columnFor = [&](const QString& heading) -> qsizetype {
        const QString key = headingKey(heading);
        if (!columnOf.contains(key)) {
            plan.problems.append(headerPrefix + QStringLiteral("нет столбца «%1»").arg(heading));
            return -1;
        }
        if (repeated.contains(key)) {
            plan.problems.append(headerPrefix + QStringLiteral("столбец «%1» встречается несколько раз").arg(heading));
            repeated.remove(key);
        }
        return columnOf.value(key);
    };
    const qsizetype nameColumn = columnFor(documentColumn());
    // A field without its own column takes its value from the card its category's column
    // names, when the table has that column: cardColumns[k] is it, -1 for none.
    QList<qsizetype> valueColumns;
    QList<qsizetype> cardColumns;
    QSet<QString> reported;
    for (qsizetype k = 0; k < fieldColumns.size(); ++k) {
        const QString key = headingKey(fieldColumns[k]);
        const QString category = cards && k < cards->fields.size() ? headingKey(cards->fields[k].category) : QString();
        // A repeating field gives an item row's value: it has its own column.
        const bool repeating = cards && k < cards->fields.size() && cards->fields[k].repeating;
        if (!repeating && !columnOf.contains(key) && !category.isEmpty() && columnOf.contains(category)) {
            if (repeated.contains(category)) {
                plan.problems.append(headerPrefix + QStringLiteral("столбец «%1» встречается несколько раз")
                                                        .arg(cards->fields[k].category));
                repeated.remove(category);
            }
            valueColumns.append(-1);
            cardColumns.append(columnOf.value(category));
            continue;
        }
        cardColumns.append(-1);
        if (reported.contains(key)) {
            valueColumns.append(columnOf.value(key, -1));
            continue;
        }
        reported.insert(key);
        valueColumns.append(columnFor(fieldColumns[k]));
    }
    if (!plan.problems.isEmpty())
        return plan;
    if (table.rows.size() == 1) {
        plan.problems.append(QStringLiteral("В таблице нет ни одной строки с документом: под заголовками нужна "
                                            "строка на каждый документ"));
        return plan;
    }

    // The template's anchors and their forms, to check each row's values against.
    try {
        plan.source = engine::ParsedTemplate::open(toFsPath(plan.templatePath));
    } catch (const std::exception&) {
        plan.source.reset(); // runBatch says why it cannot be read
    }
    const QStringList& names = fieldColumns; // a field as its column is headed

    // The repeating categories: tableOf[k] is field k's, -1 for a field that does not repeat.
    QList<NewCategory> repeatingCategories;
    QList<qsizetype> firstFieldOf;
    QList<qsizetype> tableOf(fieldColumns.size(), -1);
    for (qsizetype k = 0; cards && k < fieldColumns.size() && k < cards->fields.size(); ++k) {
        const BatchCards::Field& field = cards->fields[k];
        if (!field.repeating)
            continue;
        if (k == 0 || tableOf[k - 1] < 0 || cards->fields[k - 1].category != field.category) {
            repeatingCategories.append({field.category, {}, {}, true});
            firstFieldOf.append(k);
        }
        repeatingCategories.last().fields.append(field.name);
        repeatingCategories.last().types.append(field.type);
        tableOf[k] = repeatingCategories.size() - 1;
    }
    const bool grouping = !repeatingCategories.isEmpty();

    // The document being gathered from consecutive rows of one name: its first row, and for
    // each repeating category the item rows given with the spreadsheet's number of each.
    struct Gathered
    {
        qsizetype planRow = -1;
        const tables::TableRow* first = nullptr;
        QString key; // its name as compared
        QList<QList<QStringList>> items;
        QList<QList<int>> numbers;
        QStringList kindProblems; // of its first row's fields, as kindProblems gives them
    };
    Gathered gathered;
    // Checks the item rows of the gathered document and gives them to its plan row.
    const auto closeDocument = [&] {
        if (gathered.planRow < 0)
            return;
        BatchRow& document = plan.rows[gathered.planRow];
        QList<QList<int>> keptNumbers;
        QSet<unsigned> troubled; // the fields of a table with a row told not to fit: not checked again
        for (qsizetype t = 0; t < repeatingCategories.size(); ++t) {
            const NewCategory& category = repeatingCategories[t];
            const CheckedRows checked = checkRows(category, gathered.items[t]);
            for (const RowProblem& problem : checked.problems) {
                troubled.insert(unsigned(firstFieldOf[t] + category.fields.indexOf(problem.field) + 1));
                plan.problems.append(rowPrefix(gathered.numbers[t].value(problem.row - 1))
                                     + QStringLiteral("«%1»: %2").arg(fieldColumn(category.name, problem.field),
                                                                    rowProblemReason(problem)));
            }
            if (checked.kept.isEmpty()) {
                plan.problems.append(rowPrefix(document.number)
                                     + QStringLiteral("в документе «%1» нет ни одной заполненной строки «%2»")
                                           .arg(document.documentName, category.name));
            }
            document.tables.append({firstFieldOf[t], category.fields.size(), checked.kept});
            // The spreadsheet's row of each row kept.
            QList<int> numbers;
            for (qsizetype r = 0; r < gathered.items[t].size(); ++r) {
                const QStringList& item = gathered.items[t][r];
                if (std::any_of(item.begin(), item.end(), [](const QString& value) { return !value.trimmed().isEmpty(); }))
                    numbers.append(gathered.numbers[t][r]);
            }
            keptNumbers.append(numbers);
        }
        // Each form against its field's value (a total against its column), and each form of a
        // table's row against each row's value, unless the value is already told not to fit.
        document.fieldValues = fieldValues(DocumentValues{document.values, document.tables});
        if (plan.source) {
            std::vector<engine::FormProblem> formProblems = plan.source->formProblems(document.fieldValues);
            std::erase_if(formProblems, [&](const engine::FormProblem& problem) {
                return !gathered.kindProblems.value(qsizetype(problem.field) - 1).isEmpty() || troubled.contains(problem.field);
            });
            for (const QString& line : formProblemLines(formProblems, fieldColumns))
                plan.problems.append(rowPrefix(document.number) + line);
            for (const RowFormProblem& problem :
                 rowFormProblems(plan.source->anchorForms(), DocumentValues{document.values, document.tables}, troubled)) {
                plan.problems.append(rowPrefix(keptNumbers[problem.table].value(problem.row))
                                     + formProblemLines({problem.problem}, fieldColumns).value(0));
            }
        }
        gathered = Gathered{};
    };

    QHash<QString, int> rowOfName;
    QHash<std::uint64_t, int> rowOfNumber;
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const tables::TableRow& row = table.rows.at(r);
        const QString prefix = rowPrefix(row.number);
        BatchRow batchRow;
        batchRow.number = row.number;
        batchRow.documentName = enteredName(row.cells.value(nameColumn));

        // A row of the document the row above began gives its item rows, and the other fields
        // as that document's first row gives them or not at all.
        if (grouping && gathered.planRow >= 0 && !batchRow.documentName.isEmpty()
            && store::comparableText(batchRow.documentName) == gathered.key) {
            QSet<qsizetype> compared{nameColumn};
            QList<QStringList> items(repeatingCategories.size());
            for (qsizetype k = 0; k < fieldColumns.size(); ++k) {
                if (tableOf[k] >= 0) {
                    const QString value = row.cells.value(valueColumns.at(k));
                    reportControlCharacter(plan.problems, prefix, fieldColumns.at(k), value);
                    items[tableOf[k]].append(value);
                    continue;
                }
                const qsizetype column = cardColumns.at(k) >= 0 ? cardColumns.at(k) : valueColumns.at(k);
                if (column < 0 || compared.contains(column))
                    continue;
                compared.insert(column);
                const QString given = row.cells.value(column).trimmed();
                const QString first = gathered.first->cells.value(column).trimmed();
                if (!given.isEmpty() && given != first) {
                    plan.problems.append(prefix + QStringLiteral("«%1» — «%2», а в строке %3 того же документа — «%4»: "
                                                                 "у документа одно значение")
                                                      .arg(header.cells.value(column).trimmed(), given)
                                                      .arg(gathered.first->number)
                                                      .arg(first));
                }
            }
            for (qsizetype t = 0; t < items.size(); ++t) {
                gathered.items[t].append(items[t]);
                gathered.numbers[t].append(row.number);
            }
            continue;
        }
        closeDocument();

        bool named = false;
        if (batchRow.documentName.isEmpty()) {
            plan.problems.append(prefix + QStringLiteral("не указано название документа (столбец «%1»)").arg(documentColumn()));
        } else if (!isValidFileName(batchRow.documentName)) {
            plan.problems.append(prefix + QStringLiteral("«%1»: %2").arg(batchRow.documentName, invalidNameMessage()));
        } else {
            const QString key = store::comparableText(batchRow.documentName);
            if (const auto first = rowOfName.constFind(key); first != rowOfName.cend()) {
                plan.problems.append(prefix + QStringLiteral("документ «%1» уже назван в строке %2")
                                                  .arg(batchRow.documentName)
                                                  .arg(*first));
            } else {
                rowOfName.insert(key, row.number);
                named = true;
            }
        }

        // The cards this row names, each looked at once.
        QHash<qsizetype, std::optional<store::Card>> cardOf;
        const auto cardIn = [&](qsizetype column) -> const std::optional<store::Card>& {
            if (const auto found = cardOf.constFind(column); found != cardOf.cend())
                return *found;
            const QString title = row.cells.value(column).trimmed();
            const QString heading = header.cells.value(column).trimmed();
            std::optional<store::Card> card;
            if (title.isEmpty())
                plan.problems.append(prefix + QStringLiteral("не указана карточка (столбец «%1»)").arg(heading));
            else if (!(card = cards->cards->find_card_titled(title)))
                plan.problems.append(prefix + QStringLiteral("нет карточки «%1» (столбец «%2»)").arg(title, heading));
            return *cardOf.insert(column, std::move(card));
        };
        QStringList empty;
        QStringList notInCard;
        QStringList controls;
        QList<QStringList> items(repeatingCategories.size());
        for (qsizetype k = 0; k < fieldColumns.size(); ++k) {
            QString value;
            if (tableOf.at(k) >= 0) {
                value = row.cells.value(valueColumns.at(k));
                reportControlCharacter(plan.problems, prefix, fieldColumns.at(k), value);
                items[tableOf[k]].append(value);
                batchRow.values.append(QString());
                continue;
            }
            if (cardColumns.at(k) >= 0) {
                const std::optional<store::Card>& card = cardIn(cardColumns.at(k));
                if (!card) {
                    batchRow.values.append(QString());
                    continue;
                }
                value = cardValue(*card, cards->fields[k].name).value_or(QString());
                if (value.trimmed().isEmpty()) {
                    notInCard.append(QStringLiteral("«%1» — в карточке «%2»").arg(fieldColumns.at(k), card->title));
                    batchRow.values.append(value);
                    continue;
                }
            } else {
                value = row.cells.value(valueColumns.at(k));
            }
            if (k == numberField) {
                // An empty number is the next free one, taken when the batch runs.
                batchRow.values.append(value.trimmed());
                if (value.trimmed().isEmpty())
                    continue;
                const std::optional<std::uint64_t> number = forms::documentNumber(value.toStdString());
                if (!number) {
                    plan.problems.append(prefix + QStringLiteral("«%1» в столбце «%2»: %3")
                                                      .arg(value.trimmed(), fieldColumns.at(k),
                                                           QString::fromStdString(*forms::valueProblem(
                                                               forms::FieldKind::DocumentNumber, value.toStdString()))));
                } else if (const auto first = rowOfNumber.constFind(*number); first != rowOfNumber.cend()) {
                    plan.problems.append(prefix + QStringLiteral("номер %1 уже дан в строке %2").arg(*number).arg(*first));
                } else {
                    rowOfNumber.insert(*number, row.number);
                }
                continue;
            }
            if (value.trimmed().isEmpty()) {
                if (!empty.contains(fieldColumns.at(k)))
                    empty.append(fieldColumns.at(k));
            } else if (!controls.contains(fieldColumns.at(k))) {
                if (reportControlCharacter(plan.problems, prefix, fieldColumns.at(k), value))
                    controls.append(fieldColumns.at(k));
            }
            batchRow.values.append(value);
        }
        if (!notInCard.isEmpty())
            plan.problems.append(prefix + QStringLiteral("нет значения для поля ") + notInCard.join(QStringLiteral(", ")));
        if (!empty.isEmpty()) {
            plan.problems.append(prefix + (empty.size() == 1 ? QStringLiteral("не заполнено поле ")
                                                             : QStringLiteral("не заполнены поля "))
                                 + QStringLiteral("«") + empty.join(QStringLiteral("», «")) + QStringLiteral("»"));
        }
        // Each value against its field's kind, then each form against its field's value unless
        // the value is already told not to fit.
        QStringList kindProblems;
        if (cards && cards->fields.size() == fieldColumns.size()) {
            kindProblems = templates::kindProblems(cards->fields, batchRow.values);
            if (numberField >= 0)
                kindProblems[numberField].clear(); // the number is checked above
            for (const QString& line : kindProblemLines(cards->fields, kindProblems))
                plan.problems.append(prefix + line);
        }
        batchRow.fieldValues = fieldValues(batchRow.values);
        // A document of several rows has its forms checked once all its rows are in.
        if (grouping)
            gathered.kindProblems = kindProblems;
        else if (plan.source) {
            std::vector<engine::FormProblem> formProblems = plan.source->formProblems(batchRow.fieldValues);
            std::erase_if(formProblems, [&](const engine::FormProblem& problem) {
                return !kindProblems.value(qsizetype(problem.field) - 1).isEmpty();
            });
            for (const QString& line : formProblemLines(formProblems, names))
                plan.problems.append(prefix + line);
        }

        if (named) {
            batchRow.path = producedDocumentPath(documentFolder, templateName, batchRow.documentName);
            if (QFileInfo::exists(batchRow.path)) {
                ++plan.existing;
                if (!overwrite)
                    plan.problems.append(prefix + QStringLiteral("документ «%1» уже существует").arg(batchRow.path));
            }
        }
        if (grouping) {
            gathered.planRow = plan.rows.size();
            gathered.first = &row;
            // A name refused is refused once, for the document's first row.
            gathered.key = batchRow.documentName.isEmpty() ? QString() : store::comparableText(batchRow.documentName);
            gathered.items.resize(items.size());
            gathered.numbers.resize(items.size());
            for (qsizetype t = 0; t < items.size(); ++t) {
                gathered.items[t].append(items[t]);
                gathered.numbers[t].append(row.number);
            }
        }
        plan.rows.append(std::move(batchRow));
    }
    closeDocument();
    return plan;
}

BatchResult runBatch(const BatchPlan& plan, const BatchOptions& options)
{
    if (!plan.problems.isEmpty())
        throw std::logic_error("runBatch: the plan has problems");
    BatchResult result;
    result.total = int(plan.rows.size());
    result.folder = plan.folder;
    if (plan.rows.isEmpty())
        return result;

    // The register opens while the template is read.
    QList<BatchRow> rows = plan.rows;
    std::optional<BatchRecorder> recorder;
    if (options.journal) {
        recorder.emplace(*options.journal, rows, plan.numberField);
        recorder->start();
    }
    // The template read and parsed once (when the rows were checked), filled once per row:
    // every worker fills the one source at the same time, each into a document of its own. A
    // damaged one fails before any document is written.
    const std::shared_ptr<const engine::ParsedTemplate> source =
        plan.source ? plan.source : engine::ParsedTemplate::open(toFsPath(plan.templatePath));
    if (recorder) {
        result.failures = recorder->numbers();
        if (!result.failures.isEmpty())
            return result;
        // The numbers taken fill their field, in its forms too.
        if (plan.numberField >= 0) {
            for (BatchRow& row : rows) {
                if (!row.fieldValues.empty())
                    row.fieldValues[std::size_t(plan.numberField)] = row.values.at(plan.numberField).toStdString();
            }
        }
    }
    makeFolder(plan.folder);
    requireFolderInside(plan.documentFolder, plan.folder);
    package::FileGroup group(toFsPath(plan.folder));

    // The workers fill rows into temporary files and queue them; this thread makes what is
    // queued durable with one sync and commits it, one document after another. A sync takes
    // about as long as filling dozens of pages, so it is shared by all that waited for it.
    const int cores = options.threads > 0 ? options.threads : std::max(1, QThread::idealThreadCount());
    const int count = int(std::min<qsizetype>(cores, rows.size()));
    BoundedQueue<Prepared> queue(kQueued, count, kTogether, kPatience);
    std::mutex failuresMutex;
    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};
    auto stopped = [&] { return failed || (options.cancel && options.cancel->load()); };
    auto fail = [&](const BatchRow& row, const std::exception& e) {
        {
            const std::lock_guard lock(failuresMutex);
            result.failures.append(rowPrefix(row.number) + QString::fromUtf8(e.what()));
        }
        failed = true;
        queue.close();
    };
    auto work = [&] {
        while (!stopped()) {
            const qsizetype i = next++;
            if (i >= rows.size())
                break;
            const BatchRow& row = rows.at(i);
            Prepared prepared{&row, nullptr};
            try {
                prepared.file = std::make_unique<package::AtomicFile>(toFsPath(row.path), &group);
                // Anchor k takes values[k - 1], for k = 1, 2, ... in turn, as the filling window
                // fills them; the document is written into the file, read back, to commit.
                // Quick: many documents are written at once, and a page's text takes a third of
                // the time to compress for some 7 % more bytes.
                source->fillInto(row.fieldValues.empty() ? fieldValues(DocumentValues{row.values, row.tables}) : row.fieldValues,
                                 repeatedRows(DocumentValues{{}, row.tables}), *prepared.file, true);
                crashPoint("prepared");
            } catch (const std::exception& e) {
                fail(row, e);
                break;
            }
            if (!queue.push(std::move(prepared)))
                break; // the run stopped: the document is dropped
        }
        queue.producerDone();
    };

    std::vector<std::jthread> workers;
    for (int t = 0; t < count; ++t)
        workers.emplace_back(work);
    // Before the workers are joined: a worker waiting for room in the queue must not wait for
    // ever when this thread leaves by an exception.
    auto release = qScopeGuard([&] {
        failed = true;
        queue.close();
    });

    for (std::vector<Prepared> batch = queue.takeAll(); !batch.empty(); batch = queue.takeAll()) {
        // Once the run stops (the user stopped it, or a row failed), what is not committed yet
        // is dropped: the documents reported are the ones there are.
        const bool synced = !stopped() && group.syncFiles();
        for (Prepared& prepared : batch) {
            if (stopped())
                break;
            const BatchRow& row = *prepared.row;
            try {
                if (!synced)
                    prepared.file->syncData();
                prepared.file->commitSynced();
                prepared.file.reset();
                crashPoint("committed");
                if (recorder)
                    recorder->placed(prepared.row - rows.constData());
                if (options.afterWriting)
                    options.afterWriting(row.path);
            } catch (const std::exception& e) {
                fail(row, e);
                break;
            }
            ++result.written; // only this thread counts
            if (options.progress)
                options.progress(result.written, result.total, row.path);
        }
    } // what a batch did not commit goes with it, its temporary file removed
    release.dismiss();
    workers.clear();
    if (recorder)
        recorder->close(); // its commit meets the folder's sync
    // Every document is on disk already; now their names are too, before the run ends.
    group.syncFolder();
    if (recorder) {
        if (const QString failure = recorder->finish(); !failure.isEmpty())
            result.failures.append(base::beforeDetail(
                failure, QStringLiteral("\n\nДокументы созданы, но в журнал документов не записаны.")));
    }
    result.cancelled = result.failures.isEmpty() && result.written < result.total;
    return result;
}

QString batchSummary(const BatchResult& result)
{
    if (result.written == result.total)
        return QStringLiteral("Создано документов: %1. Папка: %2").arg(result.written).arg(result.folder);
    return QStringLiteral("%1: создано документов %2 из %3. Папка: %4")
        .arg(result.cancelled ? QStringLiteral("Остановлено") : QStringLiteral("Прервано из-за ошибки"))
        .arg(result.written)
        .arg(result.total)
        .arg(result.folder);
}

} // namespace vormid::templates

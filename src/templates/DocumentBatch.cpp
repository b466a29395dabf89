#include "templates/DocumentBatch.h"

#include "docx/ParsedTemplate.h"
#include "package/AtomicFile.h"
#include "store/CardStore.h"
#include "store/TemplateStore.h"
#include "templates/BoundedQueue.h"
#include "templates/CardRules.h"
#include "templates/CrashPoints.h"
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

QString rowPrefix(int number)
{
    return QStringLiteral("Строка %1: ").arg(number);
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

} // namespace

QString documentColumn()
{
    return QStringLiteral("Документ");
}

QStringList fieldColumns(store::TemplateStore& store, const QString& templateName)
{
    if (!store.template_exists(templateName))
        refuse(templateNotFoundMessage(templateName));
    if (store.get_template_kind(templateName) != store::clientKind())
        refuse(QStringLiteral("«%1» — не клиентский шаблон: в нём нет полей для заполнения").arg(templateName));
    QStringList columns;
    for (const NewCategory& category : fieldsInAnchorOrder(store, templateName)) {
        for (const QString& field : category.fields)
            columns.append(fieldColumn(category.name, field));
    }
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
    cards.fields = checkedFields(fieldsInAnchorOrder(store, templateName));
    cards.cards = &store.cards();
    return cards;
}

BatchPlan planBatch(const QString& templateFolder, const QString& documentFolder, const QString& templateName,
                    const QStringList& fieldColumns, const tables::Table& table, bool overwrite, const BatchCards* cards)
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
        if (!columnOf.contains(key) && !category.isEmpty() && columnOf.contains(category)) {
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

    QHash<QString, int> rowOfName;
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const tables::TableRow& row = table.rows.at(r);
        const QString prefix = rowPrefix(row.number);
        BatchRow batchRow;
        batchRow.number = row.number;
        batchRow.documentName = enteredName(row.cells.value(nameColumn));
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
        for (qsizetype k = 0; k < fieldColumns.size(); ++k) {
            QString value;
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
            if (value.trimmed().isEmpty()) {
                if (!empty.contains(fieldColumns.at(k)))
                    empty.append(fieldColumns.at(k));
            } else if (const std::optional<QChar> c = controlCharacterIn(value); c && !controls.contains(fieldColumns.at(k))) {
                controls.append(fieldColumns.at(k));
                plan.problems.append(prefix + QStringLiteral("в поле «%1» управляющий символ U+%2, которого не может быть в "
                                                             "документе")
                                                  .arg(fieldColumns.at(k),
                                                       QString::number(c->unicode(), 16).toUpper().rightJustified(4, u'0')));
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
            for (const QString& line : kindProblemLines(cards->fields, batchRow.values))
                plan.problems.append(prefix + line);
        }
        batchRow.fieldValues = fieldValues(batchRow.values);
        if (plan.source) {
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
        plan.rows.append(std::move(batchRow));
    }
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

    // The template read and parsed once (when the rows were checked), filled once per row:
    // every worker fills the one source at the same time, each into a document of its own. A
    // damaged one fails before any document is written.
    const std::shared_ptr<const engine::ParsedTemplate> source =
        plan.source ? plan.source : engine::ParsedTemplate::open(toFsPath(plan.templatePath));
    makeFolder(plan.folder);
    requireFolderInside(plan.documentFolder, plan.folder);
    package::FileGroup group(toFsPath(plan.folder));

    // The workers fill rows into temporary files and queue them; this thread makes what is
    // queued durable with one sync and commits it, one document after another. A sync takes
    // about as long as filling dozens of pages, so it is shared by all that waited for it.
    const int cores = options.threads > 0 ? options.threads : std::max(1, QThread::idealThreadCount());
    const int count = int(std::min<qsizetype>(cores, plan.rows.size()));
    BoundedQueue<Prepared> queue(kQueued, count);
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
            if (i >= plan.rows.size())
                break;
            const BatchRow& row = plan.rows.at(i);
            Prepared prepared{&row, nullptr};
            try {
                prepared.file = std::make_unique<package::AtomicFile>(toFsPath(row.path), &group);
                // Anchor k takes values[k - 1], for k = 1, 2, ... in turn, as the filling window
                // fills them; the document is written into the file, read back, to commit.
                source->fillInto(row.fieldValues.empty() ? fieldValues(row.values) : row.fieldValues, *prepared.file);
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
    // Every document is on disk already; now their names are too, before the run ends.
    group.syncFolder();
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

/*
 * Turns a spreadsheet table into a plan of new and changed counterparties, stores such a plan, and
 * lays cards out as a table again. Planning reads the store and gathers problems in the plan
 * instead of throwing them; storing then takes only a plan whose problem list is empty. Headings
 * and row names are matched by cardRowKey and titles by cardTitleKey, on the way in and, for row
 * names, on the way out.
 */
#include "templates/CardTable.h"

#include "templates/CardRules.h"

#include <QHash>
#include <QSet>

#include <stdexcept>

namespace vormid::templates {

namespace {

QString rowPrefix(int number)
{
    return QStringLiteral("Строка %1: ").arg(number);
}

struct Column
{
    // The position in the table's own cells, not among the kept columns: the title column and
    // those with blank headings are left out of the list.
    qsizetype index;
    QString name;
};

} // namespace

CardImportPlan planCardImport(store::CardStore& cards, const tables::Table& table, bool update)
{
    CardImportPlan plan;
    if (table.rows.isEmpty()) {
        plan.problems << QStringLiteral("Таблица пуста: в её первой строке должны быть названия строк карточек, среди них "
                                        "«%1»")
                             .arg(cardTitleRow());
        return plan;
    }
    const tables::TableRow& header = table.rows.first();
    const QString headerPrefix = rowPrefix(header.number);
    const QString titleKey = store::cardRowKey(cardTitleRow());
    qsizetype titleColumn = -1;
    QList<Column> columns;
    QSet<QString> seenHeadings;
    QSet<QString> repeated;
    for (qsizetype c = 0; c < header.cells.size(); ++c) {
        const QString heading = header.cells[c].trimmed();
        const QString key = store::cardRowKey(heading);
        if (key.isEmpty())
            continue;
        if (seenHeadings.contains(key)) {
            // A heading that comes three times is still reported once.
            if (!repeated.contains(key))
                plan.problems << headerPrefix + QStringLiteral("столбец «%1» встречается несколько раз").arg(heading);
            repeated.insert(key);
            continue;
        }
        seenHeadings.insert(key);
        if (key == titleKey)
            titleColumn = c;
        else
            columns.append({c, heading});
    }
    if (titleColumn < 0)
        plan.problems << headerPrefix + QStringLiteral("нет столбца «%1»").arg(cardTitleRow());
    // Header problems end the planning here, since the rows below can't be read reliably without
    // one title column and distinct headings.
    if (!plan.problems.isEmpty())
        return plan;
    if (table.rows.size() == 1) {
        plan.problems << QStringLiteral("В таблице нет ни одной карточки: под заголовками нужна строка на каждую карточку");
        return plan;
    }

    QHash<QString, store::Card> stored;
    for (store::Card& card : cards.list_cards())
        stored.insert(store::cardTitleKey(card.title), std::move(card));
    QHash<QString, int> rowOfTitle;
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const tables::TableRow& row = table.rows[r];
        const QString prefix = rowPrefix(row.number);
        // A row shorter than the header gives an empty string here, so a missing title cell is
        // reported like a blank one.
        const QString title = row.cells.value(titleColumn).trimmed();
        const QString key = store::cardTitleKey(title);
        store::Card card;
        bool isUpdate = false;
        if (title.isEmpty()) {
            plan.problems << prefix + QStringLiteral("не указано название (столбец «%1»)").arg(cardTitleRow());
        } else if (const auto first = rowOfTitle.constFind(key); first != rowOfTitle.cend()) {
            plan.problems << prefix + QStringLiteral("карточка «%1» уже названа в строке %2").arg(title).arg(*first);
            continue;
        } else {
            // Noted before the checks below, so a later row with the same title is reported as a
            // repeat even when this one is refused.
            rowOfTitle.insert(key, row.number);
            if (const auto there = stored.constFind(key); there != stored.cend()) {
                if (there->kind == store::CardKind::Own) {
                    plan.problems << prefix + QStringLiteral("«%1» — карточка своей организации: из таблицы берутся только "
                                                             "контрагенты")
                                                  .arg(title);
                    continue;
                }
                // Counted before update is looked at, so a plan refused for want of update still
                // tells how many cards exist.
                ++plan.existing;
                if (!update) {
                    plan.problems << prefix + QStringLiteral("карточка «%1» уже есть").arg(there->title);
                    continue;
                }
                // Starting from the stored card keeps the rows that the table has no column for.
                card = *there;
                isUpdate = true;
            }
        }
        // An updated card keeps its title as stored, even where the table spells it differently
        // under the same key.
        card.title = isUpdate ? card.title : title;
        for (const Column& column : columns) {
            const QString value = row.cells.value(column.index);
            const QString rowKey = store::cardRowKey(column.name);
            bool set = false;
            for (store::CardRow& existing : card.rows) {
                if (store::cardRowKey(existing.name) == rowKey) {
                    // An empty or missing cell clears the value of a row the card has; a row the
                    // card lacks is added only for a cell that isn't blank.
                    existing.value = value;
                    set = true;
                    break;
                }
            }
            if (!set && !value.trimmed().isEmpty())
                card.rows.append({column.name, value});
        }
        // Tidied first, because cardProblems judges the card in the form it is stored in.
        card = tidiedCard(std::move(card));
        for (const QString& problem : cardProblems(card)) {
            if (!title.isEmpty())
                plan.problems << prefix + problem;
        }
        if (title.isEmpty())
            continue;
        if (isUpdate)
            plan.updated.append(std::move(card));
        else
            plan.added.append(std::move(card));
    }
    return plan;
}

void storeCardImport(store::CardStore& cards, CardImportPlan& plan)
{
    if (!plan.problems.isEmpty())
        throw std::logic_error("storeCardImport: the plan has problems");
    // An exception from either loop leaves before commit(), so no part of the plan is kept.
    store::CardStore::Transaction transaction(cards);
    for (const store::Card& card : plan.added)
        cards.add_card(card);
    for (store::Card& card : plan.updated)
        cards.update_card(card);
    transaction.commit();
}

QString cardImportSummary(const CardImportPlan& plan)
{
    return QStringLiteral("Добавлено карточек: %1, обновлено: %2").arg(plan.added.size()).arg(plan.updated.size());
}

QList<QStringList> cardTableRows(const QList<store::Card>& cards)
{
    QStringList header{cardTitleRow()};
    QHash<QString, qsizetype> columnOf{{store::cardRowKey(cardTitleRow()), 0}};
    for (const store::Card& card : cards) {
        for (const store::CardRow& row : card.rows) {
            const QString key = store::cardRowKey(row.name);
            if (!columnOf.contains(key)) {
                // The size before appending is the new column's index: with only the title in the
                // header, the first new name gets 1.
                columnOf.insert(key, header.size());
                header << row.name;
            }
        }
    }
    QList<QStringList> rows{header};
    for (const store::Card& card : cards) {
        QStringList cells(header.size());
        cells[0] = card.title;
        QSet<qsizetype> filled;
        for (const store::CardRow& row : card.rows) {
            const qsizetype column = columnOf.value(store::cardRowKey(row.name));
            // A row "Название" is the title's, which stands in its column already.
            if (column > 0 && !filled.contains(column)) {
                // When a card has two rows of one name, the first fills the cell and the second is
                // left out.
                cells[column] = row.value;
                filled.insert(column);
            }
        }
        rows << cells;
    }
    return rows;
}

} // namespace vormid::templates

/*
 * Feeds the register's list to a view, reading entries from the store a page at a time. setFilter
 * and reload start over from an empty list inside a model reset; fetchMore appends the page that
 * follows m_last when the view wants more rows. Both go through page, which turns entries into
 * rows, sets m_more and, unless the page is empty, moves m_last. data answers from the rows in
 * memory and reads neither the store nor the disk.
 */
#include "journal/JournalModel.h"

#include "app/Ui.h"
#include "store/TemplateStore.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QTimer>

namespace vormid::journal {

namespace {

// The list's line of values holds this many values at most, and this many characters.
constexpr int kLineValues = 4;
constexpr int kLineLength = 120;

} // namespace

QString valuesLine(const QList<store::JournalField>& fields, std::optional<qint64> number)
{
    // Without a number this stays empty and matches nothing, as empty values are skipped before
    // the comparison.
    QString numberText = number ? QString::number(*number) : QString();
    QStringList shown;
    for (const store::JournalField& field : fields) {
        QString value = field.value.simplified();
        if (value.isEmpty())
            continue;
        if (value == numberText) {
            // With number 15, the values 15, Ромашка, 15 give "Ромашка; 15": a later field that
            // holds the same digits is still shown.
            numberText.clear(); // once
            continue;
        }
        shown << value;
        if (shown.size() == kLineValues)
            break;
    }
    QString line = shown.join(QStringLiteral("; "));
    // The mark comes on top of the limit: a line of 130 characters is cut to 120 and ends up 121
    // long.
    if (line.size() > kLineLength)
        line = line.left(kLineLength) + QStringLiteral("…");
    return line;
}

JournalModel::JournalModel(std::function<store::JournalStore&()> journal, QObject* parent)
    : QAbstractTableModel(parent), m_journal(std::move(journal))
{
}

QList<JournalModel::Row> JournalModel::page(const std::optional<store::JournalCursor>& after)
{
    // One more than a page tells whether another follows.
    QList<store::JournalEntry> entries = m_journal().list(m_filter, kPage + 1, after);
    // 201 entries mean that more follow, and the extra one is dropped; 200 or fewer end the list.
    m_more = entries.size() > kPage;
    if (m_more)
        entries.removeLast();
    // Taken after the extra entry is dropped, so that the next page begins with that entry instead
    // of passing it over.
    if (!entries.isEmpty())
        m_last = store::JournalStore::cursorOf(entries.last());
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const store::JournalEntry& entry : entries) {
        // The values stand in the order of Row's fields, which this initialization relies on.
        rows.append({entry.id, entry.madeAt, entry.number, entry.templateName, entry.templateKind, entry.documentName,
                     entry.documentPath, valuesLine(entry.fields, entry.number), entry.replaced, QFileInfo::exists(entry.documentPath)});
    }
    return rows;
}

void JournalModel::setFilter(const store::JournalFilter& filter)
{
    m_filter = filter;
    reload();
}

void JournalModel::reload()
{
    beginResetModel();
    m_rows.clear();
    m_more = false;
    try {
        m_rows = page(std::nullopt);
    } catch (...) {
        // A reset once begun has to be ended on failure too, or the views stay in the middle of
        // it; they are left with an empty list.
        endResetModel();
        throw;
    }
    endResetModel();
}

void JournalModel::documentGone(int row)
{
    m_rows[row].documentThere = false;
    // The whole row is announced, since the grey colour and the tool tip's note apply in each
    // column. The caller must pass a row that exists.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int JournalModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Date:
            return row.madeAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
        case Number:
            return row.number ? QString::number(*row.number) : QString();
        case Template:
            return row.templateName;
        case Document:
            return row.documentName;
        case Values:
            return row.values;
        default:
            return {};
        }
    case Qt::ToolTipRole: {
        QString tip;
        switch (index.column()) {
        case Date:
            tip = row.madeAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
            break;
        case Document:
            tip = row.documentPath;
            break;
        default:
            tip = data(index, Qt::DisplayRole).toString();
            break;
        }
        if (row.replaced)
            tip += QStringLiteral("\nЗаменён документом, сделанным позже");
        else if (!row.documentThere)
            tip += QStringLiteral("\nДокумента больше нет на месте");
        // Trimming drops the leading line break when the column has no text, as for a replaced
        // document without a number.
        return tip.trimmed();
    }
    case Qt::ForegroundRole:
        // A document that is gone or was replaced is shown greyed; its row stays.
        if (row.replaced || !row.documentThere)
            return QColor(Qt::gray);
        return {};
    case Qt::FontRole:
        if (row.replaced) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Date:
        return QStringLiteral("Дата");
    case Number:
        return QStringLiteral("№");
    case Template:
        return QStringLiteral("Шаблон");
    case Document:
        return QStringLiteral("Документ");
    case Values:
        return QStringLiteral("Значения");
    default:
        return {};
    }
}

bool JournalModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_more;
}

void JournalModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_more)
        return;
    QList<Row> rows;
    try {
        // Read before beginInsertRows, which needs the exact count and must not be left open by an
        // exception.
        rows = page(m_last);
    } catch (const std::exception& e) {
        // The view asks while it lays itself out or paints: the failure is told once that is
        // done, and the list stays as it is.
        m_more = false;
        // The text is copied because e is gone by the time the timer fires; with this as context,
        // the call is dropped if the model is destroyed first.
        QTimer::singleShot(0, this, [text = QString::fromUtf8(e.what())] { ui::showMessage(text); });
        return;
    }
    if (rows.isEmpty())
        return;
    // The last row is inclusive: 200 rows and a page of 50 announce 200 to 249.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows += rows;
    endInsertRows();
}

} // namespace vormid::journal

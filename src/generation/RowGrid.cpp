/*
 * Lays out one repeating category as rows of line edits, created and deleted only at the end, so
 * that inserting, removing and moving in the middle is done by copying texts between cells. Typing
 * in a cell and setting its text both arrive through textChanged, which rechecks the cell's row
 * and recomputes the totals. A cell's position is looked up from its pointer on each use and is
 * not stored. A change in the number of rows goes through placeRows before rowsChanged is emitted,
 * so that listeners find the new height.
 */
#include "generation/RowGrid.h"

#include "app/Controls.h"
#include "app/Widgets.h"
#include "forms/FieldKind.h"
#include "forms/Totals.h"
#include "generation/BlockLayout.h"
#include "templates/EnteredRows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace vormid::generation {

namespace {

// value() yields an empty string for a column that has no stored type, where at() would be out of
// bounds.
forms::FieldKind kindOf(const templates::NewCategory& category, qsizetype column)
{
    return forms::storedKind(category.types.value(column).toStdString());
}

} // namespace

RowGrid::RowGrid(templates::NewCategory category, QWidget* parent)
    : QWidget(parent)
    , m_category(std::move(category))
{
    setObjectName(QStringLiteral("grid_rows"));
    const int columns = int(m_category.fields.size());
    for (int c = 0; c < columns; ++c) {
        ui::ElidedLabel* header = ui::makeElidedLabel(this, "grid_header", m_category.fields.at(c), gridHeaderPlace(columns, c));
        header->show();
        const forms::FieldKind kind = kindOf(m_category, c);
        if (kind == forms::FieldKind::Amount || kind == forms::FieldKind::Number)
            m_summed.append(c);
    }
    // Must follow the loop above: whether the grid has a total line depends on the columns it
    // collected, and placeRows reads that for the height.
    if (!m_summed.isEmpty()) {
        m_totalLine = ui::makeElidedLabel(this, "grid_total", QString(), gridTotalPlace(1));
        m_totalLine->show();
    }
    appendRow();
    placeRows();
    updateTotals();
}

QList<QStringList> RowGrid::rows() const
{
    QList<QStringList> rows;
    for (const Row& row : m_rows) {
        QStringList values;
        for (const QLineEdit* cell : row.cells)
            values << cell->text();
        rows << values;
    }
    return rows;
}

void RowGrid::setRows(const QList<QStringList>& rows)
{
    // At least one row remains even for an empty list; value(r).value(c) below then gives empty
    // texts, as it does for rows shorter than the grid.
    const int wanted = std::max<int>(1, int(rows.size()));
    while (m_rows.size() > wanted)
        dropLastRow();
    while (m_rows.size() < wanted)
        appendRow();
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < m_rows[r].cells.size(); ++c) {
            QLineEdit* cell = m_rows[r].cells[c];
            cell->setText(rows.value(r).value(c));
            // Shows a long value from its start; setText leaves the cursor at the end.
            cell->setCursorPosition(0);
        }
        // textChanged stays silent when a text does not change, so a new cell left empty would
        // otherwise go unchecked.
        checkRow(r);
    }
    m_current = -1;
    placeRows();
    updateTotals();
    Q_EMIT rowsChanged();
}

QList<QWidget*> RowGrid::cells() const
{
    QList<QWidget*> cells;
    for (const Row& row : m_rows) {
        for (QLineEdit* cell : row.cells)
            cells << cell;
    }
    return cells;
}

void RowGrid::appendRow()
{
    const int columns = int(m_category.fields.size());
    const int r = int(m_rows.size());
    Row row;
    row.number = ui::makeLabel(this, "grid_number", QStringLiteral("%1.").arg(r + 1), gridNumberPlace(r));
    row.number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.number->show();
    for (int c = 0; c < columns; ++c) {
        QLineEdit* cell = ui::makeEdit(this, "grid_cell", gridCellPlace(columns, r, c));
        cell->setProperty("field", m_category.fields.at(c));
        cell->installEventFilter(this);
        // Captures the cell and not its row index. Until the row is in m_rows, placeOf gives -1
        // and checkRow returns at once.
        connect(cell, &QLineEdit::textChanged, this, [this, cell] {
            checkRow(placeOf(cell).first);
            updateTotals();
        });
        cell->show();
        row.cells << cell;
    }
    m_rows << row;
}

void RowGrid::dropLastRow()
{
    // Taken out of m_rows first, so that placeOf no longer finds these cells and late events from
    // them pass through the filter untouched.
    Row row = m_rows.takeLast();
    ui::detachAndDelete(row.number);
    for (QLineEdit* cell : row.cells)
        ui::detachAndDelete(cell);
}

void RowGrid::placeRows()
{
    if (m_totalLine)
        m_totalLine->setGeometry(gridTotalPlace(int(m_rows.size())));
    resize(width(), gridHeight(int(m_rows.size()), hasTotals()));
}

// Checks the whole row, since cellProblem receives all of its values and an edit in one cell may
// change the verdict on another.
void RowGrid::checkRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    QStringList values;
    for (const QLineEdit* cell : m_rows[row].cells)
        values << cell->text();
    for (int c = 0; c < m_rows[row].cells.size(); ++c)
        ui::markProblem(m_rows[row].cells[c], templates::cellProblem(m_category, values, c).value_or(QString()));
}

// Blank cells are skipped, but one unreadable value, or one that add() refuses, turns the column's
// total into a dash: 10, blank, 5 gives 15, while 10, x, 5 gives the dash and not a partial sum.
void RowGrid::updateTotals()
{
    if (!m_totalLine)
        return;
    QStringList parts;
    for (const int c : m_summed) {
        const forms::FieldKind kind = kindOf(m_category, c);
        forms::NumberSum sum;
        bool whole = true;
        for (const Row& row : m_rows) {
            const QString value = row.cells.at(c)->text();
            if (value.trimmed().isEmpty())
                continue;
            const forms::NumberReading reading = kind == forms::FieldKind::Amount ? forms::readAmount(value.toStdString())
                                                                                   : forms::readNumber(value.toStdString());
            whole = whole && reading.ok() && sum.add(reading.number);
        }
        QString shown = QStringLiteral("—");
        if (whole)
            shown = QString::fromStdString(kind == forms::FieldKind::Amount ? forms::amountText(sum.result())
                                                                             : forms::numberText(sum.result()));
        parts << QStringLiteral("%1: %2").arg(m_category.fields.at(c), shown);
    }
    m_totalLine->setText(QStringLiteral("Итого — ") + parts.join(QStringLiteral("; ")));
}

void RowGrid::addRow()
{
    appendRow();
    placeRows();
    updateTotals();
    Q_EMIT rowsChanged();
    focusCell(int(m_rows.size()) - 1, 0);
}

void RowGrid::takeFocusedRow()
{
    // The window's focus in a cell names the row, whatever events it has seen.
    if (const int row = placeOf(window()->focusWidget()).first; row >= 0)
        m_current = row;
}

int RowGrid::focusedColumn() const
{
    return std::max(0, placeOf(window()->focusWidget()).second);
}

void RowGrid::removeCurrentRow()
{
    takeFocusedRow();
    // With no current row the last one is taken.
    const int row = m_current >= 0 && m_current < m_rows.size() ? m_current : int(m_rows.size()) - 1;
    // Read before any focus change below, which would lose the column.
    const int column = focusedColumn();
    // The rows below move up a line: their values do, the last line goes.
    for (int r = row; r + 1 < m_rows.size(); ++r) {
        // With rows A, B, C and row 1 current, C is copied over B and the last line is dropped,
        // leaving A, C with the focus again in row 1.
        for (int c = 0; c < m_rows[r].cells.size(); ++c)
            m_rows[r].cells[c]->setText(m_rows[r + 1].cells[c]->text());
    }
    if (m_rows.size() > 1) {
        const bool hadFocus = m_rows.last().cells.contains(window()->focusWidget());
        if (hadFocus)
            setFocus(); // the focus leaves the line that goes, not onto the next control
        dropLastRow();
    } else {
        for (QLineEdit* cell : m_rows.first().cells)
            cell->clear();
    }
    placeRows();
    updateTotals();
    Q_EMIT rowsChanged();
    focusCell(std::min(row, int(m_rows.size()) - 1), column);
}

// Swaps texts with the neighbour and does nothing at either end or without a current row. The row
// count stays the same, so rowsChanged is not emitted; checks and totals follow from textChanged.
void RowGrid::moveCurrentRow(int by)
{
    takeFocusedRow();
    const int row = m_current;
    const int other = row + by;
    if (row < 0 || other < 0 || other >= m_rows.size())
        return;
    const int column = focusedColumn();
    for (int c = 0; c < m_rows[row].cells.size(); ++c) {
        const QString moved = m_rows[row].cells[c]->text();
        m_rows[row].cells[c]->setText(m_rows[other].cells[c]->text());
        m_rows[other].cells[c]->setText(moved);
    }
    focusCell(other, column);
}

void RowGrid::focusCell(int row, int column)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].cells.isEmpty())
        return;
    // A column past the end is brought back to the last cell.
    QLineEdit* cell = m_rows[row].cells.at(std::min<int>(column, int(m_rows[row].cells.size()) - 1));
    cell->setFocus(Qt::TabFocusReason);
    // Set here as well as in eventFilter, because no FocusIn arrives while the window is inactive.
    m_current = row;
    Q_EMIT cellFocused(cell);
}

// Compares pointers only, so a null focus widget or one outside the grid is fine and gives -1, -1.
std::pair<int, int> RowGrid::placeOf(const QObject* cell) const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < m_rows[r].cells.size(); ++c) {
            if (m_rows[r].cells[c] == cell)
                return {r, c};
        }
    }
    return {-1, -1};
}

bool RowGrid::eventFilter(QObject* watched, QEvent* event)
{
    const auto [row, column] = placeOf(watched);
    if (row < 0)
        return QWidget::eventFilter(watched, event);
    // Only noted: the event still goes on to the edit through the return below.
    if (event->type() == QEvent::FocusIn)
        m_current = row;
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Exactly Ctrl, so Ctrl+Shift+Delete still reaches the edit.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
        m_current = row;
        removeCurrentRow();
        return true;
    }
    // With two columns and two rows, Enter goes from (0, 1) to (1, 0), and from (1, 1) it adds a
    // third row. Returning true keeps the key from the edit and from the window's own handling of
    // Enter.
    if (ui::pressedKey(*key) == Qt::Key_Return && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const int columns = int(m_rows[row].cells.size());
        if (column + 1 < columns)
            focusCell(row, column + 1);
        else if (row + 1 < m_rows.size())
            focusCell(row + 1, 0);
        else
            addRow();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vormid::generation

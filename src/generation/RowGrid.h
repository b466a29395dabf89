#pragma once

// The grid of a repeating category in the filling window: a header line with the field names,
// a line per row (its number, then an edit per field), and the total line of the columns of
// sums and numbers, as typed. The keyboard works as in a spreadsheet: Tab and Shift+Tab move
// across the cells, Enter goes on to the next cell and, in the last cell, adds a row,
// Ctrl+Delete removes the row. Each cell is checked by its field's kind as it is typed (a red
// frame and the reason as tool tip). There is always at least one row.

#include "templates/NewTemplate.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace vormid::generation {

class RowGrid : public QWidget
{
    Q_OBJECT
public:
    RowGrid(templates::NewCategory category, QWidget* parent);

    const templates::NewCategory& category() const { return m_category; }
    int rowCount() const { return int(m_rows.size()); }
    // Every row as typed, empty ones too.
    QList<QStringList> rows() const;
    // The rows to show; none gives one empty row.
    void setRows(const QList<QStringList>& rows);
    QLineEdit* cell(int row, int column) const { return m_rows.at(row).cells.at(column); }
    // The cells, row after row: the order Tab takes.
    QList<QWidget*> cells() const;
    // The row of the cell focused last; -1 before any.
    int currentRow() const { return m_current; }
    // Whether a column sums (Сумма, Число), so that the grid has its total line.
    bool hasTotals() const { return m_totalLine != nullptr; }
    QLabel* totalLine() const { return m_totalLine; }

    // A row at the end, its first cell focused.
    void addRow();
    // The current row goes (the last one left is emptied instead); the focus stays in its
    // column, in the row that takes its place.
    void removeCurrentRow();
    // The current row moves by one up (-1) or down (1), the focus with it.
    void moveCurrentRow(int by);

Q_SIGNALS:
    // Rows were added or removed: the grid's height changed.
    void rowsChanged();
    // The grid's own keys moved the focus onto a cell, which should be seen.
    void cellFocused(QWidget* cell);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row
    {
        QLabel* number = nullptr;
        QList<QLineEdit*> cells;
    };

    void appendRow();
    void dropLastRow();
    void placeRows();
    void checkRow(int row);
    void updateTotals();
    void focusCell(int row, int column);
    // The current row and column taken from the cell the window's focus is in, if it is one.
    void takeFocusedRow();
    int focusedColumn() const;
    // Where the cell is: its row and column; -1 and -1 for a widget that is none of them.
    std::pair<int, int> placeOf(const QObject* cell) const;

    templates::NewCategory m_category;
    QList<Row> m_rows;
    QList<int> m_summed; // the columns whose sums the total line shows
    QLabel* m_totalLine = nullptr;
    int m_current = -1;
};

} // namespace vormid::generation

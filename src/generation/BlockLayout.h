#pragma once

// Where the filling window puts a category block and its field controls. Plain geometry,
// kept apart from the widgets so that the rules can be checked on their own.

#include <QList>
#include <QRect>

#include <optional>

namespace vormid::generation {

struct FieldPlace
{
    QRect edit;
    std::optional<QRect> caption; // a single field is shown without a caption
};

struct BlockPlan
{
    int height = 0;
    QList<FieldPlace> fields; // one per field, in field order
};

// The visible height of the content area; blocks below it are reached by scrolling.
inline constexpr int contentHeight = 385;
inline constexpr int blockWidth = 620;
inline constexpr int blockGap = 1;
inline constexpr int editHeight = 22;
inline constexpr int captionHeight = 17;
inline constexpr int categoryLabelX = 40;
inline constexpr int categoryLabelY = 10;
// The category label ends before the first field edit at X 200.
inline constexpr int categoryLabelWidth = 155;
// The category label's place in a block of blockHeight: its column, down to a little above the
// block's lower edge.
QRect categoryLabelPlace(int blockHeight);

// The block of a category with fieldCount fields: 40 high with no field or one field,
// 60 with two or three. Four or more fields go three to a row, each row 50 higher, in the
// columns of the three-field layout (X 200 to 580).
BlockPlan planBlock(int fieldCount);

// The block of a repeating category: its name in the first line, the buttons that add, remove
// and move rows right of it, and below them the grid: a header line with the field names, a
// line per row (its number, then an edit per field, in field order), and, when a column sums,
// the total line. The block grows with its rows.
struct GridBlockPlan
{
    int height = 0;
    QRect label;
    QRect addRow;
    QRect removeRow;
    QRect rowUp;
    QRect rowDown;
    QRect grid; // the grid's place in the block
};
GridBlockPlan planGridBlock(int rowCount, bool totals);

// Within the grid (its own coordinates), for fieldCount columns.
inline constexpr int gridHeaderHeight = 17;
inline constexpr int gridRowHeight = 26;
QRect gridHeaderPlace(int fieldCount, int column);
QRect gridNumberPlace(int row);
QRect gridCellPlace(int fieldCount, int row, int column);
QRect gridTotalPlace(int rowCount);
int gridHeight(int rowCount, bool totals);

// The scroll bar's maximum once the last block ends at bottom: the part beyond the
// content area, or 0 when everything fits.
int scrollMaximumFor(int bottom);

} // namespace vormid::generation

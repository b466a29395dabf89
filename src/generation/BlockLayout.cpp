/*
 * Computes fixed pixel rectangles for category blocks: planBlock for ordinary fields,
 * planGridBlock for the rows of a repeating category. Field and button places are relative to the
 * block, cell places to the grid inside it. Header cells take their column from gridCellPlace, and
 * the height of a grid with totals comes from gridTotalPlace, so a change there moves both.
 * Nothing is stored, so calls may come in any order.
 */
#include "generation/BlockLayout.h"

namespace vormid::generation {

namespace {

constexpr int rowHeight = 50;
constexpr int captionY = 5;
constexpr int editY = 30;

FieldPlace captioned(int x, int y, int editWidth, int captionWidth)
{
    return {QRect(x, y + editY, editWidth, editHeight), QRect(x, y + captionY, captionWidth, captionHeight)};
}

} // namespace

BlockPlan planBlock(int fieldCount)
{
    BlockPlan plan;
    switch (fieldCount) {
    case 0:
        plan.height = 40;
        return plan;
    case 1:
        plan.height = 40;
        plan.fields.append({QRect(200, 10, 400, editHeight), std::nullopt});
        return plan;
    case 2:
        plan.height = 60;
        plan.fields.append(captioned(200, 0, 200, 100));
        plan.fields.append(captioned(410, 0, 200, 100));
        return plan;
    case 3:
        plan.height = 60;
        for (int x : {200, 330, 460})
            plan.fields.append(captioned(x, 0, 120, 100));
        return plan;
    default:
        break;
    }
    if (fieldCount < 0)
        return planBlock(0);
    constexpr int columns[] = {200, 330, 460};
    // Rounds up to whole rows: 4 fields give (4 + 2) / 3 = 2 rows and a height of 110, 7 give 3
    // rows and 160. The fourth field, index 3, starts the second row at X 200, Y 50.
    const int rows = (fieldCount + 2) / 3;
    plan.height = 60 + (rows - 1) * rowHeight;
    for (int i = 0; i < fieldCount; ++i)
        plan.fields.append(captioned(columns[i % 3], (i / 3) * rowHeight, 120, 120));
    return plan;
}

QRect categoryLabelPlace(int blockHeight)
{
    return QRect(categoryLabelX, categoryLabelY, categoryLabelWidth, blockHeight - categoryLabelY - 2);
}

namespace {

// The grid spans the block from the category label's column to its right edge.
constexpr int gridX = categoryLabelX;
constexpr int gridY = 36;
constexpr int gridWidth = blockWidth - 8 - gridX;
constexpr int gridBottomGap = 6;
constexpr int numberWidth = 24;
constexpr int columnGap = 4;
constexpr int totalGap = 2;
constexpr int buttonsY = 8;

} // namespace

GridBlockPlan planGridBlock(int rowCount, bool totals)
{
    GridBlockPlan plan;
    plan.grid = QRect(gridX, gridY, gridWidth, gridHeight(rowCount, totals));
    // QRect::bottom() is y + height - 1, hence the + 1. With two rows and no totals the grid is 72
    // high from Y 36, so it ends at 108 and the block is 114 high.
    plan.height = plan.grid.bottom() + 1 + gridBottomGap;
    plan.label = QRect(categoryLabelX, categoryLabelY, categoryLabelWidth, captionHeight);
    plan.addRow = QRect(200, buttonsY, 120, editHeight);
    plan.removeRow = QRect(324, buttonsY, 120, editHeight);
    plan.rowUp = QRect(448, buttonsY, 76, editHeight);
    plan.rowDown = QRect(528, buttonsY, 76, editHeight);
    return plan;
}

QRect gridHeaderPlace(int fieldCount, int column)
{
    const QRect cell = gridCellPlace(fieldCount, 0, column);
    return QRect(cell.x(), 0, cell.width(), gridHeaderHeight);
}

QRect gridNumberPlace(int row)
{
    return QRect(0, gridHeaderHeight + 3 + row * gridRowHeight, numberWidth, editHeight);
}

QRect gridCellPlace(int fieldCount, int row, int column)
{
    // Zero fields count as one column, which keeps the division below from dividing by zero.
    const int columns = fieldCount > 0 ? fieldCount : 1;
    const int room = gridWidth - numberWidth - columnGap;
    // Integer division may leave a few pixels at the right: three columns are (544 - 8) / 3 = 178
    // wide, at X 28, 210 and 392, and end at 570 of 572.
    const int width = (room - (columns - 1) * columnGap) / columns;
    return QRect(numberWidth + columnGap + column * (width + columnGap), gridHeaderHeight + 3 + row * gridRowHeight, width,
                 editHeight);
}

QRect gridTotalPlace(int rowCount)
{
    return QRect(numberWidth + columnGap, gridHeaderHeight + 3 + rowCount * gridRowHeight + totalGap,
                 gridWidth - numberWidth - columnGap, captionHeight);
}

int gridHeight(int rowCount, bool totals)
{
    const int rows = gridHeaderHeight + 3 + rowCount * gridRowHeight;
    // The total line adds its gap and its height, 2 + 17: two rows take 72 without it and 91 with
    // it.
    return totals ? gridTotalPlace(rowCount).bottom() + 1 : rows;
}

int scrollMaximumFor(int bottom)
{
    return bottom > contentHeight ? bottom - contentHeight : 0;
}

} // namespace vormid::generation

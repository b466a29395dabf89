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

int scrollMaximumFor(int bottom)
{
    return bottom > contentHeight ? bottom - contentHeight : 0;
}

} // namespace vormid::generation

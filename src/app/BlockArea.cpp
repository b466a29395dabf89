/*
 * Scrolls a column of panels by moving them: a panel's tag keeps its unscrolled Y, and the bar's
 * value is taken off it. The panels are looked up among the area's children on each call, so there
 * is no list to keep in step. The direction of a change is judged against m_seen, which
 * placeBlocks and rememberValue both set.
 */
#include "app/BlockArea.h"

#include "app/Controls.h"
#include "app/Widgets.h"

#include <QScrollBar>

#include <algorithm>

namespace vormid::ui {

BlockArea::BlockArea(QWidget* area, const QRect& barGeometry)
    : QObject(area)
    , m_area(area)
    , m_bar(makeScrollBar(area, barGeometry))
{
}

QList<Panel*> BlockArea::blocks() const
{
    return childrenOfKind<Panel>(m_area);
}

void BlockArea::rememberValue()
{
    m_seen = m_bar->value();
}

void BlockArea::placeBlocks()
{
    const int value = m_bar->value();
    m_rose = value > m_seen;
    m_seen = value;
    const int shift = m_rose ? 0 : 1;
    for (Panel* block : blocks())
        block->move(block->x(), tagOf(block) - value + shift);
}

void BlockArea::showBlockOf(const QWidget* control, int visibleHeight)
{
    const QWidget* block = control;
    while (block && block->parentWidget() != m_area)
        block = block->parentWidget();
    if (!block || !qobject_cast<const Panel*>(block))
        return;
    int top = tagOf(block);
    int height = block->height();
    // A block taller than the area (a grid of many rows): the control itself is what is seen.
    if (height > visibleHeight && control != block) {
        top += control->mapTo(block, QPoint(0, 0)).y();
        height = control->height();
    }
    // Moves the bar no further than needed. With value 100 and 200 visible units, a block at 250
    // of height 80 ends at 330, beyond 300, so the value becomes 130.
    const int value = m_bar->value();
    int wanted = value;
    if (top < value)
        wanted = top;
    else if (top + height > value + visibleHeight)
        wanted = std::min(top, top + height - visibleHeight);
    m_bar->setValue(std::clamp(wanted, 0, m_bar->maximum()));
}

void BlockArea::removeBlocks()
{
    for (Panel* block : blocks())
        detachAndDelete(block);
}

} // namespace vormid::ui

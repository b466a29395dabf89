#pragma once

// The area of a window that holds category blocks: the filling window's content area and the
// registration window's category area. Each block is a panel child of the area whose tag is
// its unscrolled Y; the area's scroll bar moves them.

#include <QList>
#include <QObject>

class QRect;
class QScrollBar;
class QWidget;

namespace vormid::ui {

class Panel;

class BlockArea : public QObject
{
    Q_OBJECT
public:
    // area: the panel that holds the blocks; its scroll bar is made at barGeometry within it.
    BlockArea(QWidget* area, const QRect& barGeometry);

    QScrollBar* bar() const { return m_bar; }
    // The blocks, top to bottom (in the order they were made).
    QList<Panel*> blocks() const;

    // The bar's value now is the one seen last.
    void rememberValue();
    // The blocks placed as the bar says: each at its tag less the value, and one unit lower
    // after a change that did not raise the value (kept as the windows have always shown it).
    void placeBlocks();
    // Scrolls, as far as the bar's range goes, so that the block that holds control is seen
    // whole in the area's first visibleHeight units (or, for a block taller than that, the
    // control). Nothing for a control outside the blocks.
    void showBlockOf(const QWidget* control, int visibleHeight);
    // Every block goes at once from the area's children, and is deleted once the event that
    // runs now is handled: a handler of one of its controls may be running.
    void removeBlocks();

private:
    QWidget* m_area;
    QScrollBar* m_bar;
    int m_seen = 0;     // the value placeBlocks saw last
    bool m_rose = false; // the latest change raised the value
};

} // namespace vormid::ui

#pragma once

// Small building blocks shared by the three windows.

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QVariant>
#include <QWidget>

class QKeyEvent;

namespace vormid::ui {

// The key of a key press as the handlers compare it: Qt::Key_Return for either Return key
// (the main keyboard's and the keypad's Enter), Qt::Key_Tab for Shift+Tab too.
Qt::Key pressedKey(const QKeyEvent& event);

// The tags that mark a control's role where handlers look for it.
inline constexpr int kDescriptionTag = 1000; // a catalogue entry's description label
inline constexpr int kNameTag = 1001;        // a catalogue entry's name label
inline constexpr int kFieldEditTag = 300;    // a registration block's field name edit
inline constexpr int kCategoryNameTag = 400; // a registration block's confirmed category name

// The integer tag of a control (one of the above; a category block's unscrolled Y).
inline int tagOf(const QObject* control)
{
    return control->property("tag").toInt();
}

inline void setTag(QObject* control, int tag)
{
    control->setProperty("tag", tag);
}

// The children of parent that are of kind Control, in child order.
template <class Control>
QList<Control*> childrenOfKind(const QObject* parent)
{
    QList<Control*> found;
    for (QObject* child : parent->children()) {
        if (auto* control = qobject_cast<Control*>(child))
            found.append(control);
    }
    return found;
}

// Removes a control that may be running its own handler: it stops being a child of its
// parent at once, so walks over the parent no longer see it, and is deleted later.
inline void detachAndDelete(QWidget* control)
{
    control->hide();
    control->setParent(nullptr);
    control->deleteLater();
}

// Tab visits controls in this order (the focus chain runs through them one after the other;
// the window's other controls follow).
void chainFocus(const QList<QWidget*>& order);

// Enter (either Return key) on a focused button of window presses it, as Space does; true
// when it did. Buttons of ours are never a dialog's default, so Qt leaves Enter to us.
bool pressFocusedButton(QWidget* window, const QKeyEvent& event);

// A label whose text may not fit: it paints what fits, cut with "…" (on one line, or, when it
// wraps, on the lines its height holds), and shows the whole text as its tool tip. Its text
// stays the whole text, for whoever reads the label.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as painted, lines apart by "\n".
    QString shownText() const;
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// A panel that reports clicks and pointer movement, as the toolkit's panels did. A panel
// given the focus (a menu entry) is clicked by Enter or Space too, and repaints itself as
// the focus comes and goes.
class Panel : public QFrame
{
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();
    void mouseMoved(QPoint position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace vormid::ui

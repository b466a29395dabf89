#pragma once

// Small building blocks shared by the three windows.

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QVariant>
#include <QWidget>

class QKeyEvent;

namespace vormid::ui {

// The virtual key code of a key press, as the handlers compare it: 13 for either Return
// key (main keyboard and keypad), 9 Tab, 27 Escape, 8 Backspace, 46 Delete, the code of
// A-Z and 0-9 for those keys; 0 for any other key.
int virtualKey(const QKeyEvent& event);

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

// A panel that reports clicks and pointer movement, as the toolkit's panels did.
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

private:
    bool m_pressed = false;
};

} // namespace vormid::ui

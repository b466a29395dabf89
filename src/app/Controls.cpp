#include "Controls.h"

#include <QMouseEvent>

namespace vormid::ui {

Panel::Panel(QWidget* parent)
    : QFrame(parent)
{
}

void Panel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void Panel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        if (rect().contains(event->position().toPoint()))
            Q_EMIT clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void Panel::mouseMoveEvent(QMouseEvent* event)
{
    // Accepted here, so a move over an entry never also reaches the page beneath it.
    event->accept();
    Q_EMIT mouseMoved(event->position().toPoint());
}

} // namespace vormid::ui

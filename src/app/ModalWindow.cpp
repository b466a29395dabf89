#include "app/ModalWindow.h"

#include "app/Controls.h"

#include <QKeyEvent>

namespace vormid::ui {

ModalWindow::ModalWindow(QWidget* parent)
    : QDialog(parent)
{
}

void ModalWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (pressFocusedButton(this, *event)) {
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && enterInField(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ModalWindow::focusNextPrevChild(bool next)
{
    // Qt moves the focus on this way also from a control being hidden or disabled; only a
    // move away from a control that is shown and enabled is the user's Tab.
    QWidget* from = focusWidget();
    const bool tabbed = from && from->isVisibleTo(this) && from->isEnabled();
    const bool moved = QDialog::focusNextPrevChild(next);
    if (moved && tabbed && focusWidget())
        focusMovedByKeyboard(focusWidget());
    return moved;
}

bool ModalWindow::enterInField(QWidget*)
{
    return false;
}

void ModalWindow::focusMovedByKeyboard(QWidget*) {}

} // namespace vormid::ui

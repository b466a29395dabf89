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

bool ModalWindow::enterInField(QWidget*)
{
    return false;
}

} // namespace vormid::ui

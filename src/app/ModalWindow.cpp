/*
 * Accepts Escape before QDialog can reject the window on it; all other keys take QDialog's usual
 * course.
 */
#include "app/ModalWindow.h"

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
    QDialog::keyPressEvent(event);
}

} // namespace vormid::ui

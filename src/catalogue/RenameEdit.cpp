/*
 * Reports key presses and focus losses of the rename edit as signals, while QLineEdit still does
 * the editing itself.
 */
#include "RenameEdit.h"

#include "app/Controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

namespace vormid::catalogue {

RenameEdit::RenameEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void RenameEdit::keyPressEvent(QKeyEvent* event)
{
    // A slot of keyDown may delete this edit; the guard keeps the base handler from running on a
    // deleted object.
    QPointer<RenameEdit> self(this);
    Q_EMIT keyDown(ui::virtualKey(*event));
    if (self)
        QLineEdit::keyPressEvent(event);
}

void RenameEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        Q_EMIT focusLeft();
}

} // namespace vormid::catalogue

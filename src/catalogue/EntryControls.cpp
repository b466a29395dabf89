/*
 * Drops deferred repaints of entries lying off the page, and turns a rename edit's key presses and
 * focus losses into signals.
 */
#include "catalogue/EntryControls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

namespace vormid::catalogue {

bool entryOutsidePage(const QWidget* entry)
{
    const QWidget* page = entry ? entry->parentWidget() : nullptr;
    // Both rectangles are in page coordinates, so a partly visible entry counts as inside; without
    // an entry or parent the result is false.
    return page && !entry->geometry().intersects(page->rect());
}

EntryPanel::EntryPanel(QWidget* page)
    : ui::Panel(page)
{
}

bool EntryPanel::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateLater && entryOutsidePage(this))
        return true;
    return ui::Panel::event(event);
}

EntryLabel::EntryLabel(QWidget* entry)
    : QLabel(entry)
{
}

bool EntryLabel::event(QEvent* event)
{
    // The entry's place is tested, since the label's own geometry is relative to the entry.
    if (event->type() == QEvent::UpdateLater && entryOutsidePage(parentWidget()))
        return true;
    return QLabel::event(event);
}

RenameEdit::RenameEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void RenameEdit::keyPressEvent(QKeyEvent* event)
{
    // A keyDown handler may delete this edit, so the base class runs only if it survives.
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

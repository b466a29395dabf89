/*
 * Paints the keyboard frame and answers the tooltip of an entry panel, and turns a rename edit's
 * raw key and focus events into signals. Both classes add to their base class's handling instead
 * of replacing it, so the order of the base call and the extra step matters in each handler.
 */
#include "catalogue/EntryControls.h"

#include "app/Look.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

namespace vormid::catalogue {

EntryPanel::EntryPanel(QWidget* page)
    : ui::Panel(page)
{
}

void EntryPanel::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

void EntryPanel::paintEvent(QPaintEvent* event)
{
    ui::Panel::paintEvent(event);
    if (m_current && parentWidget() && parentWidget()->hasFocus()) {
        QPainter painter(this);
        // Inside the entry's frame, three pixels wide.
        ui::drawFocusRing(painter, rect().adjusted(2, 2, -2, -2), ui::kPanelRingWidth);
    }
}

bool EntryPanel::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return ui::Panel::event(event);
    QStringList whole;
    bool elided = false;
    // Hidden and empty labels are skipped. One shortened label is enough to show them all: a name
    // that fits above a cut description gives two lines.
    for (auto* label : ui::childrenOfKind<ui::ElidedLabel>(this)) {
        if (label->isVisible() && !label->text().isEmpty()) {
            whole << label->text();
            elided = elided || label->isElided();
        }
    }
    if (elided)
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), whole.join(QLatin1Char('\n')), this);
    else
        QToolTip::hideText();
    return true;
}

RenameEdit::RenameEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void RenameEdit::keyPressEvent(QKeyEvent* event)
{
    // A slot of keyDown may delete this edit, so the guard is checked before the base class
    // touches it.
    QPointer<RenameEdit> self(this);
    Q_EMIT keyDown(ui::pressedKey(*event));
    if (!self)
        return;
    QLineEdit::keyPressEvent(event);
    // Enter was the rename's: it goes no further, to the list that has the focus now.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

void RenameEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A click elsewhere or Tab emits focusLeft; an opening context menu does not.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        Q_EMIT focusLeft();
}

} // namespace vormid::catalogue

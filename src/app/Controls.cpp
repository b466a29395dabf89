/*
 * Turns raw Qt key, mouse and paint events into the clicks, focus moves and shortened text that
 * the windows work with. ElidedLabel keeps no cut text: painting, shownText() and the tool tip
 * each run fitText() again on the current text, font and contentsRect(), so they agree after a
 * resize or a new text. Panel carries one bit of state, m_pressed, from a left press to its
 * release, and that pair, like an Enter or Space on the focused panel, ends in clicked().
 */
#include "app/Controls.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace vormid::ui {

Qt::Key pressedKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Enter:
        return Qt::Key_Return;
    case Qt::Key_Backtab:
        return Qt::Key_Tab;
    default:
        return Qt::Key(event.key());
    }
}

void chainFocus(const QList<QWidget*>& order)
{
    // Each pair puts the second widget right after the first, so the pairs must be set from front
    // to back. A list of none or one sets nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

bool pressFocusedButton(QWidget* window, const QKeyEvent& event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(window->focusWidget());
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    // click() runs the button's handlers before it returns. The button is not used after that, as
    // a handler may have removed it.
    button->click();
    return true;
}

namespace {

struct Shown
{
    QString text;
    bool elided = false;
};

// text on lines of at most width, as many as height holds (at least one), the last taking the
// rest and cut with "…" when it does not fit; on one line when wrap is false.
Shown fitText(const QString& text, const QFont& font, int width, int height, bool wrap)
{
    const QFontMetrics metrics(font);
    if (!wrap) {
        QString shown = metrics.elidedText(text, Qt::ElideRight, width);
        const bool elided = shown != text;
        return {std::move(shown), elided};
    }
    // QTextLayout breaks lines at LineSeparator, not at "\n". The swap is one character for one,
    // so positions stay valid.
    QString flowing = text;
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine(), because the next line starts where
        // this one ends.
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    // The end of the text closes the list, so line i runs from starts[i] to starts[i + 1], and the
    // number of lines is one less than the list's size.
    starts << int(flowing.size());
    const int maxLines = std::max(1, height / metrics.lineSpacing());
    const auto lineText = [&flowing](int from, int to) {
        QString piece = flowing.mid(from, to - from);
        piece.replace(QChar::LineSeparator, QLatin1Char(' '));
        return piece.trimmed();
    };
    QStringList lines;
    const int kept = int(starts.size()) - 1 <= maxLines ? int(starts.size()) - 1 : maxLines - 1;
    for (int i = 0; i < kept; ++i)
        lines << lineText(starts.at(i), starts.at(i + 1));
    bool elided = false;
    if (kept < int(starts.size()) - 1) {
        const QString rest = lineText(starts.at(kept), int(flowing.size()));
        const QString cut = metrics.elidedText(rest, Qt::ElideRight, width);
        // Joining can make the rest fit: "a", "b", "c" on separate lines with room for two become
        // "a" and "b c", and nothing counts as elided.
        elided = cut != rest;
        lines << cut;
    }
    return {lines.join(QLatin1Char('\n')), elided};
}

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    // With the default format QLabel may take text that looks like markup for rich text and
    // measure it so, while paintEvent() draws the characters as they are.
    setTextFormat(Qt::PlainText);
}

QString ElidedLabel::shownText() const
{
    const QRect room = contentsRect();
    return fitText(text(), font(), room.width(), room.height(), wordWrap()).text;
}

bool ElidedLabel::isElided() const
{
    const QRect room = contentsRect();
    return fitText(text(), font(), room.width(), room.height(), wordWrap()).elided;
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

bool ElidedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isElided())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

Panel::Panel(QWidget* parent)
    : QFrame(parent)
{
}

void Panel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A double click also arrives here through QWidget's default handler, so it gives two
        // clicks.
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
        // Qt sends the release to the panel that took the press, even when the pointer has left
        // it; letting go outside cancels the click. m_pressed is cleared before the signal, so a
        // handler that runs its own event loop finds the panel at rest.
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

void Panel::keyPressEvent(QKeyEvent* event)
{
    // Only keys typed on the panel itself: those its children pass up are not its own.
    const int key = event->key();
    if (hasFocus() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Panel::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    // Repaints the children too: a GlowPanel inside draws its ring from its parent's focus.
    update();
}

void Panel::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

} // namespace vormid::ui

/*
 * Builds the edits of a block's fields and reads, writes and checks their values through plain
 * QWidget pointers. makeFieldEdit picks the widget by kind and stores name and kind as dynamic
 * properties; the other functions recognise and interpret the edits by these, so no separate table
 * is kept. checkBlock gathers the kinds and values of the whole block before it judges each one,
 * and leaves the result in a property that isMarked and problemOf read. That result is as old as
 * the last checkBlock call.
 */
#include "generation/FieldEdits.h"

#include "app/Controls.h"
#include "app/Ui.h"
#include "app/Widgets.h"
#include "forms/Dates.h"
#include "templates/FieldChecks.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace vormid::generation {

namespace {

// A small calendar page: its ring bar and two rows of days.
QIcon calendarIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2b, 0x57, 0x9a);
    painter.setPen(QPen(ink, 1.2));
    painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 1.5, 1.5);
    painter.fillRect(QRectF(1.5, 2.5, 13, 3), ink);
    for (const qreal y : {8.0, 11.5}) {
        for (const qreal x : {4.0, 7.0, 10.0})
            painter.fillRect(QRectF(x, y, 2, 2), ink);
    }
    return QIcon(pixmap);
}

// How a field's edit is told apart from the block's other controls.
constexpr const char* kFieldEdit = "fieldEdit";

} // namespace

// Without wrapping or scroll bars one line shows at a time. The document's own margin is 0 because
// resizeEvent does the spacing.
MultilineFieldEdit::MultilineFieldEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setPlaceholderText(QStringLiteral("Enter — новая строка"));
    document()->setDocumentMargin(0);
}

void MultilineFieldEdit::resizeEvent(QResizeEvent* event)
{
    // The line the cursor is on, whole, in a line edit's height, as a line edit shows its text.
    const int room = height() - 2 * frameWidth();
    // A 22 high edit with a frame of 1 has 20 of room; at a line spacing of 15 the spare 5 splits
    // into 2 above and 3 below. The height is the widget's, not the event's, because a scroll
    // area's resize events report the viewport, which these margins shrink.
    const int spare = std::max(0, room - fontMetrics().lineSpacing());
    setViewportMargins(3, spare / 2, 3, spare - spare / 2);
    QPlainTextEdit::resizeEvent(event);
}

DateFieldEdit::DateFieldEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    QAction* pick = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("pick_date"));
    pick->setToolTip(QStringLiteral("Выбрать дату в календаре (F4)"));
    connect(pick, &QAction::triggered, this, ui::guardedSlot([this] { showCalendar(); }));
}

void DateFieldEdit::showCalendar()
{
    if (m_calendar)
        return;
    auto* calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setWindowFlags(Qt::Popup);
    // Closing deletes the popup; the destroyed handler below then clears m_calendar, so that
    // calendar() returns null and the next showCalendar builds a new one.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    // Text that does not read as a date leaves the calendar on its default selection, today.
    if (const forms::DateReading typed = forms::readDate(text().toStdString()); typed.ok())
        calendar->setSelectedDate(QDate(typed.date.year, typed.date.month, typed.date.day));
    // close() just schedules the deletion, so calendar stays valid to the end of this slot.
    // setText emits textChanged, so a picked date reaches the same listeners as a typed one.
    const auto take = [this, calendar](QDate date) {
        setText(date.toString(QStringLiteral("dd.MM.yyyy")));
        calendar->close();
        setFocus(Qt::PopupFocusReason);
    };
    connect(calendar, &QCalendarWidget::clicked, this, take);
    connect(calendar, &QCalendarWidget::activated, this, take);
    connect(calendar, &QObject::destroyed, this, [this] { m_calendar = nullptr; });
    m_calendar = calendar;
    calendar->adjustSize();
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

void DateFieldEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The block becomes the parent and so owns the edit. The kind is stored as an int, which fieldKind
// casts back.
QWidget* makeFieldEdit(QWidget* block, const QRect& place, forms::FieldKind kind, const QString& field)
{
    QWidget* edit = nullptr;
    if (kind == forms::FieldKind::MultilineText)
        edit = new MultilineFieldEdit(block);
    else if (kind == forms::FieldKind::Date)
        edit = new DateFieldEdit(block);
    else
        edit = new QLineEdit(block);
    edit->setGeometry(place);
    edit->setProperty(kFieldEdit, true);
    edit->setProperty("field", field);
    edit->setProperty("kind", int(kind));
    edit->setToolTip(field);
    return edit;
}

// Callers pair names, values and edits by index, so repeated calls must give the same order.
QList<QWidget*> fieldEditsOf(const QWidget* block)
{
    QList<QWidget*> edits;
    for (QWidget* child : ui::childrenOfKind<QWidget>(block)) {
        if (child->property(kFieldEdit).toBool())
            edits.append(child);
    }
    return edits;
}

// A DateFieldEdit is a QLineEdit, so the first cast covers it. Null or another sort of widget
// gives an empty string.
QString fieldText(const QWidget* edit)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(edit))
        return line->text();
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(edit))
        return lines->toPlainText();
    return QString();
}

void setFieldText(QWidget* edit, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setText(text);
        // Setting the text puts the cursor at its end, where a long value would show its tail
        // instead of its start.
        line->setCursorPosition(0);
    } else if (auto* lines = qobject_cast<QPlainTextEdit*>(edit)) {
        lines->setPlainText(text);
        lines->moveCursor(QTextCursor::Start);
    }
}

// A widget without the property reads as 0, a value like any other kind, so pass edits from
// makeFieldEdit.
forms::FieldKind fieldKind(const QWidget* edit)
{
    return static_cast<forms::FieldKind>(edit->property("kind").toInt());
}

QString fieldName(const QWidget* edit)
{
    return edit->property("field").toString();
}

void onFieldChanged(QWidget* edit, QObject* receiver, const std::function<void()>& changed)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        QObject::connect(line, &QLineEdit::textChanged, receiver, ui::guardedSlot(changed));
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(edit))
        QObject::connect(lines, &QPlainTextEdit::textChanged, receiver, ui::guardedSlot(changed));
}

void checkBlock(const QWidget* block)
{
    const QList<QWidget*> edits = fieldEditsOf(block);
    QList<forms::FieldKind> kinds;
    QStringList values;
    for (const QWidget* edit : edits) {
        kinds.append(fieldKind(edit));
        values.append(fieldText(edit));
    }
    // An account needs the block's БИК, which may stand in a later field, so all values are
    // collected before the first is checked.
    const std::string bik = templates::bikOf(kinds, values).toStdString();
    for (qsizetype i = 0; i < edits.size(); ++i) {
        const std::optional<std::string> problem = forms::valueProblem(kinds.at(i), values.at(i).toStdString(), bik);
        QWidget* edit = edits.at(i);
        // Holds the bare reason. An empty string clears the result of an earlier check, so a
        // corrected value no longer counts as marked.
        edit->setProperty("problemText", problem ? QString::fromStdString(*problem) : QString());
        ui::markProblem(edit, problem ? fieldName(edit) + QStringLiteral(": ") + QString::fromStdString(*problem) : QString(),
                        fieldName(edit));
    }
}

bool isMarked(const QWidget* edit)
{
    return !problemOf(edit).isEmpty();
}

QString problemOf(const QWidget* edit)
{
    return edit->property("problemText").toString();
}

} // namespace vormid::generation

#pragma once

// The field edits of the filling window's blocks. A field's edit fits its kind
// (forms/FieldKind.h): a multi-line text gets an edit that takes Enter as a new line, a date a
// calendar beside its typed text; any other kind a line edit. All stand where a line edit
// stands and are as wide. Each carries its field's name in the property "field" and its kind
// in "kind"; a value that does not fit the kind is marked, the reason in its tool tip.

#include "forms/FieldKind.h"

#include <QList>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRect>
#include <QString>

#include <functional>

class QCalendarWidget;

namespace vormid::generation {

// A multi-line text: Enter starts a new line, Tab leaves it; as high as a line edit.
class MultilineFieldEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MultilineFieldEdit(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// A date typed as дд.мм.гггг, with a calendar to pick it from (its button at the edit's end,
// or F4 / Alt+Down): the day picked is written into the text as дд.мм.гггг.
class DateFieldEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateFieldEdit(QWidget* parent = nullptr);
    // Shows the calendar below the edit, on the date typed when there is one.
    void showCalendar();
    // The calendar while it is shown, else null.
    QCalendarWidget* calendar() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCalendarWidget* m_calendar = nullptr;
};

// A new edit for a field of kind in block, at place (a line edit's, 22 high).
QWidget* makeFieldEdit(QWidget* block, const QRect& place, forms::FieldKind kind, const QString& field);

// The field edits of a block, in child order (the order of the fields).
QList<QWidget*> fieldEditsOf(const QWidget* block);
QString fieldText(const QWidget* edit);
// Sets the text, shown from its start.
void setFieldText(QWidget* edit, const QString& text);
forms::FieldKind fieldKind(const QWidget* edit);
QString fieldName(const QWidget* edit);
// Calls changed() whenever the edit's text changes.
void onFieldChanged(QWidget* edit, QObject* receiver, const std::function<void()>& changed);

// Checks each field edit of a block against its kind (an account against the block's БИК) and
// marks those whose values do not fit.
void checkBlock(const QWidget* block);
// Whether the edit is marked as not fitting its kind; the reason is then problemOf(edit).
bool isMarked(const QWidget* edit);
QString problemOf(const QWidget* edit);

} // namespace vormid::generation

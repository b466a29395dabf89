/*
 * Creates the windows' controls at given places, and adds the bars' shadows and the mark of a
 * wrong value. The make functions create a control for its parent, name it and then place it.
 * Labels, edits and buttons pass through sized(), which takes missing dimensions from sizeHint(),
 * so whatever affects the hint, such as the text, has to be set before the geometry. Panels and
 * scroll bars take their geometry as it is.
 */
#include "app/Widgets.h"

#include "app/Controls.h"
#include "app/Look.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>
#include <numbers>

namespace vormid::ui {

namespace {

// The natural size stands in for each dimension of 0 or less.
QRect sized(const QRect& geometry, const QSize& natural)
{
    // Each dimension is judged by itself: 100 × 0 with a natural size of 80 × 24 becomes 100 × 24,
    // at the same top left corner.
    return QRect(geometry.topLeft(), QSize(geometry.width() > 0 ? geometry.width() : natural.width(),
                                           geometry.height() > 0 ? geometry.height() : natural.height()));
}

// Returns the pointer with its own type, so it can wrap a new expression. A null name leaves the
// objectName unset.
template <class Control>
Control* named(Control* control, const char* name)
{
    if (name)
        control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

void addDropShadow(QWidget* widget, const DropShadow& shadow, const char* name)
{
    auto* effect = named(new QGraphicsDropShadowEffect, name); // the widget takes it
    const qreal radians = shadow.direction * std::numbers::pi / 180.0;
    // The y axis points down, so 45 degrees is to the lower right: kKindBarShadow, with distance
    // 3, moves by about 2.1 both ways and blurs by 0.3 * 20 = 6.
    effect->setOffset(shadow.distance * std::cos(radians), shadow.distance * std::sin(radians));
    effect->setBlurRadius(shadow.softness * 20.0);
    QColor colour(Qt::black);
    colour.setAlphaF(float(shadow.opacity));
    effect->setColor(colour);
    // A widget holds one effect; setting another deletes the one before.
    widget->setGraphicsEffect(effect);
}

Panel* makePanel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* panel = named(new Panel(parent), name);
    panel->setGeometry(geometry);
    return panel;
}

Panel* makeBackground(QWidget* parent, const char* name, const QRect& geometry)
{
    Panel* panel = makePanel(parent, name, geometry);
    fillLightGray(panel);
    return panel;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(sized(geometry, label->sizeHint()));
    return label;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QPoint& at)
{
    // A default QSize is -1 × -1, so both dimensions become the natural ones.
    return makeLabel(parent, name, text, QRect(at, QSize()));
}

ElidedLabel* makeElidedLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                             bool wrap)
{
    auto* label = named(new ElidedLabel(parent), name);
    label->setText(text);
    if (wrap) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    label->setGeometry(sized(geometry, label->sizeHint()));
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* edit = named(new QLineEdit(parent), name);
    edit->setGeometry(sized(geometry, edit->sizeHint()));
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* button = named(new QPushButton(text, parent), name);
    // In a QDialog push buttons are auto-default unless told otherwise, and Enter could press one.
    // It is set before sizeHint(), as an auto-default button may ask for more room.
    button->setAutoDefault(false);
    button->setGeometry(sized(geometry, button->sizeHint()));
    return button;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QPoint& at)
{
    return makeButton(parent, name, text, QRect(at, QSize()));
}

void markProblem(QWidget* edit, const QString& problem, const QString& tip)
{
    const QString shown = problem.isEmpty() ? tip : problem;
    // An edit never marked has no such property; the invalid value reads as false.
    const bool marked = edit->property("problem").toBool();
    // With the same state and the same tool tip there is nothing to do, so repeated checks of a
    // value do not set the style sheet again.
    if (marked == !problem.isEmpty() && edit->toolTip() == shown)
        return;
    edit->setProperty("problem", !problem.isEmpty());
    edit->setToolTip(shown);
    // The frame of the edit's own kind, so that the sheet reaches nothing inside it.
    const QString kind = qobject_cast<QLineEdit*>(edit)        ? QStringLiteral("QLineEdit")
                         : qobject_cast<QPlainTextEdit*>(edit) ? QStringLiteral("QPlainTextEdit")
                                                               : QStringLiteral("QWidget");
    // The mark uses the edit's whole style sheet: setting or clearing it replaces whatever sheet
    // the edit had.
    edit->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("%1 { border: 1px solid #c0392b; }").arg(kind));
}

QScrollBar* makeScrollBar(QWidget* parent, const QRect& geometry)
{
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    // The name is the same for every bar, so a lookup by name has to start from the bar's own
    // parent.
    bar->setObjectName(QStringLiteral("ScrollBar1"));
    bar->setGeometry(geometry);
    bar->setRange(0, 0);
    bar->setSingleStep(0);
    return bar;
}

} // namespace vormid::ui

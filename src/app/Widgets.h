#pragma once

// The one factory of the windows' controls, and the drop shadows of their bars (the tags that
// mark a control's role are in app/Controls.h). Every control made here carries its name as
// objectName; a text is shown as typed, never as markup.

#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace vormid::ui {

class ElidedLabel;
class Panel;

// A drop shadow as the windows' layouts give it: the offset's distance toward direction
// degrees, its softness (a blur of 20 pixels per unit) and the opacity of its black.
struct DropShadow
{
    qreal distance;
    qreal direction;
    qreal softness;
    qreal opacity;
};

// The bars' shadows: the main window's kind bar, the registration window's header and footer,
// the filling window's header and footer.
inline constexpr DropShadow kKindBarShadow{3, 45, 0.3, 0.6};
inline constexpr DropShadow kRegistrationHeaderShadow{1, 3, 0.2, 0.6};
inline constexpr DropShadow kFooterShadow{3, 45, 0.3, 0.6};
inline constexpr DropShadow kFillingHeaderShadow{3, 45, 0.3, 0.2};

// Gives widget the drop shadow; a name, when given, becomes the effect's objectName.
void addDropShadow(QWidget* widget, const DropShadow& shadow, const char* name = nullptr);

Panel* makePanel(QWidget* parent, const char* name, const QRect& geometry);
// A background panel: light grey (claLightgray).
Panel* makeBackground(QWidget* parent, const char* name, const QRect& geometry);

// A size of 0 or less in the geometries below stands for the control's natural one: the size
// of a label's text, a button's or an edit's size hint.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry);
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QPoint& at);
// A label that may be too narrow (or too low) for its text: it shows what fits, with "…", and
// the whole text as tool tip. Wrapped when wrap is set, from the top left.
ElidedLabel* makeElidedLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                             bool wrap = false);
QLineEdit* makeEdit(QWidget* parent, const char* name, const QRect& geometry);
// Enter in an edit never presses a button of ours: no button is a dialog's default.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QPoint& at);
// Marks an edit whose value does not fit: a red frame, and problem as its tool tip; an empty
// problem takes the mark away and gives the edit tip as its tool tip.
void markProblem(QWidget* edit, const QString& problem, const QString& tip = {});

// The vertical scroll bar "ScrollBar1" of a page or a block area: its range 0 … 0 until its
// owner sets it, no small step.
QScrollBar* makeScrollBar(QWidget* parent, const QRect& geometry);

} // namespace vormid::ui

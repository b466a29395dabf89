#pragma once

// The look of the main window: the named styles of its controls mapped onto Qt. Static
// controls may use style sheets; catalogue entries exist by the ten thousand, so their
// styles are plain palettes and fonts.

#include <QColor>
#include <QPushButton>

class QFrame;
class QPainter;
class QStyle;

namespace vormid::ui {

enum class Style {
    PushPanel,        // "pushpanel": a raised panel
    ToolButtonLeft,   // "toolbuttonleft", "toolbuttonmiddle", "toolbuttonright":
    ToolButtonMiddle, //   one segmented bar of three buttons
    ToolButtonRight,
    AddToolButton,    // "addtoolbutton": shows a plus sign instead of its text
    SearchToolButton, // "searchtoolbutton": shows a magnifier instead of its text
};

void applyStyle(QWidget* control, Style style);

// The program's style: Qt's Fusion, with a clear frame around the control that has the
// keyboard focus (buttons, edits, combo boxes). The frame is focusRingColour(), a dark navy
// with a contrast of at least 3:1 to every colour the windows show around and under their
// controls, including the control's own unfocused edge, and it is kRingWidth pixels wide,
// so that it is at least as large as the control's perimeter two pixels thick.
QStyle* makeProgramStyle();
QColor focusRingColour();
inline constexpr int kRingWidth = 2;
// Panels that take the focus (a catalogue entry, a menu entry) draw it a little inside their
// own edges, where their shading lies, so three pixels wide.
inline constexpr int kPanelRingWidth = 3;
// Draws the frame inside outer, width pixels wide.
void drawFocusRing(QPainter& painter, const QRect& outer, int width = kRingWidth);
// The focus frame as a style sheet's rule for the named widget class ("QPushButton"), for
// the controls whose look is a style sheet.
QString focusRingSheet(const char* widgetClass);

// The catalogue page: white, its entries pale grey (background role AlternateBase), and
// the colours of "donetoolbutton", the entries' action buttons. Set once on the page, so
// that thousands of entries inherit it instead of each holding a palette of its own. The
// page's scroll bar keeps the ordinary colours.
void applyCataloguePageLook(QWidget* page, QWidget* scrollBar);

// An edit that cannot be typed into while disabled, but whose text the user reads (a chosen
// folder, a loaded document): disabled, it draws its text as an enabled edit does.
void keepTextReadable(QWidget* edit);

// The fill effect of the background panels: colour claLightgray.
QColor lightGray();
void fillLightGray(QWidget* panel);

// A tool button whose style draws a glyph in place of its text; the text stays the
// button's text and becomes its tool tip.
class GlyphButton : public QPushButton
{
    Q_OBJECT
public:
    // Card: a card with lines of text (fill from a card); Keep: an arrow into a tray (keep as a
    // card).
    enum class Glyph { Plus, Magnifier, Card, Keep };
    GlyphButton(Glyph glyph, const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph m_glyph;
};

} // namespace vormid::ui

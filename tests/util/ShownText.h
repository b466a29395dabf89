#pragma once

// How the controls of a window show their text: in the program's font, and whole at that
// font (a label within its size, or wrapped within its height; a button's text within the
// room its style leaves for it).

#include <QList>
#include <QRect>
#include <QRgb>
#include <QStringList>

#include <functional>

class QWidget;

namespace vormid::test {

// The visible labels and buttons under window whose text is cut, each as
// "name «text»: needs W×H, has W×H"; empty when every text is whole.
QStringList cutTexts(const QWidget& window);

// Where a visible control under window shows its text, in window coordinates: a label's or a
// push button's text as painted (a glyph button's picture), an edit's, a tool button's or a
// type box's whole place; clipped to what its parents show. Each as "name «text»" with its
// place.
struct TextPlace
{
    QString what;
    QRect place;
};
QList<TextPlace> textPlaces(const QWidget& window);

// The pairs of texts under window that overlap or come closer than gap pixels, each as
// "A and B"; empty when none do.
QStringList overlappingTexts(const QWidget& window, int gap = 1);

// The visible controls under window that show text in another family or
// size than the program's font, each as "name: family size"; except the named ones.
QStringList foreignFonts(const QWidget& window, const QStringList& except = {});

// The contrast between a control's text and its background as drawn (the ratio of their
// relative luminances, 1 to 21; 4.5 reads well): inside its frame, the background is the
// colour most of the control shows, the text the drawn colour farthest from it.
double textContrast(QWidget& control);

// The controls that Tab visits, from start round to it: those shown, enabled and taking the
// focus by Tab, in the order of the focus chain.
QList<QWidget*> tabOrder(QWidget& start);
QStringList objectNames(const QList<QWidget*>& controls);

// The contrast between two colours (1 to 21).
double contrast(QRgb a, QRgb b);

// How the keyboard's focus shows on control, as WCAG 2.2's focus appearance measures it: the
// pixels of control and two pixels around it that differ between the control unfocused and
// focused by a contrast of at least 3:1 must cover at least the area of a two-pixel perimeter
// of the control. giveFocus focuses it (the control itself when empty); before it, the window
// holds the focus itself. Empty when the focus shows so; otherwise what it lacks.
QString focusAppearanceProblem(QWidget& control, const std::function<void()>& giveFocus = {});

} // namespace vormid::test

/*
 * Inspects the widgets of a laid-out window and reports what a user would see wrong: texts that do
 * not fit or come too close, fonts other than the program's, and a focus mark or text that stands
 * out too little. The geometric checks measure with each widget's own font and style; the colour
 * checks render the widgets and compare pixels. The checks that return lists of problems leave
 * them empty when all is well, so a test can print whatever they hold.
 */
#include "util/ShownText.h"

#include "app/Controls.h"
#include "app/Look.h"
#include "app/Startup.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace vormid::test {

namespace {

QString describe(const QWidget& control, const QString& text, QSize needs, QSize has)
{
    return QStringLiteral("%1 «%2»: needs %3×%4, has %5×%6")
        .arg(control.objectName(), text)
        .arg(needs.width())
        .arg(needs.height())
        .arg(has.width())
        .arg(has.height());
}

// The relative luminance of a colour, as contrast ratios measure it.
double luminance(QRgb rgb)
{
    // Undoes the gamma of one 8-bit channel: 0 stays 0 and 255 becomes 1. The three weights below
    // add up to 1, so black has luminance 0 and white 1.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

} // namespace

// Compares the size each visible label's and push button's text needs with the room it has.
// Visibility is asked relative to window, so a hidden page's controls are skipped while window
// itself need not be on screen.
QStringList cutTexts(const QWidget& window)
{
    QStringList cut;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty())
            continue;
        // A label that shows "…" where its text does not fit, and the whole as a tool tip: what
        // it paints must fit.
        if (auto* elided = qobject_cast<const ui::ElidedLabel*>(label)) {
            const QRect room = elided->contentsRect();
            const QRect needs = elided->fontMetrics().boundingRect(room, int(elided->alignment()), elided->shownText());
            if (needs.width() > room.width() || needs.height() > room.height())
                cut << describe(*label, elided->shownText(), needs.size(), room.size());
            continue;
        }
        // One line needs the height of its ink only: a large title fills its place with
        // the capitals, leaving no room for the descent it has no use for.
        QSize needs(label->sizeHint().width(), label->fontMetrics().tightBoundingRect(label->text()).height());
        // A wrapped label takes its present width as given, so only the height can fail: one 200
        // wide and 30 high whose text wraps to 45 needs 200×45 and is reported.
        if (label->wordWrap())
            needs = QSize(label->width(), label->heightForWidth(label->width()));
        if (needs.width() > label->width() || needs.height() > label->height())
            cut << describe(*label, label->text(), needs, label->size());
    }
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        // A glyph button shows a picture; its text is only its tool tip.
        if (!button->isVisibleTo(&window) || button->text().isEmpty() || qobject_cast<const ui::GlyphButton*>(button))
            continue;
        // The style decides how much of the button its frame and margins take, so the text is
        // measured against the contents rectangle rather than the whole button. initFrom fills in
        // only the general state; the text must be set by hand.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize needs(button->fontMetrics().horizontalAdvance(button->text()), button->fontMetrics().height());
        if (needs.width() > room.width() || needs.height() > room.height())
            cut << describe(*button, button->text(), needs, room.size());
    }
    return cut;
}

namespace {

// The part of place (in control's coordinates) that control's parents up to window show, in
// window coordinates.
QRect shownPart(const QWidget& window, const QWidget& control, QRect place)
{
    // Cut to the control first, since a text's bounding rectangle can be larger than the widget
    // that paints it. Each parent below window then cuts it further: a 100 wide text in a parent
    // that shows 60 of it keeps 60. A control scrolled out of its parent ends up with an empty
    // rectangle.
    place = place.intersected(control.rect());
    QRect shown = QRect(control.mapTo(&window, place.topLeft()), place.size());
    for (const QWidget* parent = control.parentWidget(); parent && parent != &window; parent = parent->parentWidget())
        shown = shown.intersected(QRect(parent->mapTo(&window, QPoint(0, 0)), parent->size()));
    return shown;
}

} // namespace

QList<TextPlace> textPlaces(const QWidget& window)
{
    QList<TextPlace> places;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window))
            continue;
        QString text;
        QRect place;
        if (auto* label = qobject_cast<const QLabel*>(control)) {
            // A label with a picture has no text place, even if it is visible.
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            const QRect room = label->contentsRect();
            if (auto* elided = qobject_cast<const ui::ElidedLabel*>(label)) {
                text = elided->shownText();
                place = label->fontMetrics().boundingRect(room, int(label->alignment()), text);
            } else {
                text = label->text();
                // Without the wrap flag a wrapped label would be measured as one long line and
                // seem to reach into its neighbours.
                const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
                place = label->fontMetrics().boundingRect(room, flags, text);
            }
        } else if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
            text = edit->text();
            // The whole field counts, not just its letters, so another text that runs into its
            // frame is found too. An empty field is listed as well.
            place = edit->rect();
        } else if (auto* push = qobject_cast<const QPushButton*>(control)) {
            // Its text within the room its style leaves; a glyph button's picture fills that room.
            text = push->text();
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = text;
            place = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            if (!qobject_cast<const ui::GlyphButton*>(push))
                place = push->fontMetrics().boundingRect(place, Qt::AlignCenter, text);
        } else if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
            text = button->text();
            place = button->rect();
        } else if (auto* box = qobject_cast<const QComboBox*>(control)) {
            text = box->currentText();
            place = box->rect();
        } else if (qobject_cast<const QPlainTextEdit*>(control)) {
            text = static_cast<const QPlainTextEdit*>(control)->toPlainText();
            place = control->rect();
        } else {
            continue;
        }
        const QRect shown = shownPart(window, *control, place);
        // Texts wholly hidden by their parents are left out, so they cannot collide with what is
        // really seen.
        if (!shown.isEmpty())
            places.append({QStringLiteral("%1 «%2»").arg(control->objectName(), text), shown});
    }
    return places;
}

// Takes each pair of places once and widens only the first by gap, so the distance is not counted
// twice. With gap 2, texts with one free pixel between them are reported and those with two are
// not.
QStringList overlappingTexts(const QWidget& window, int gap)
{
    const QList<TextPlace> places = textPlaces(window);
    QStringList overlapping;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QRect near = places.at(i).place.adjusted(-gap, -gap, gap, gap);
        for (qsizetype j = i + 1; j < places.size(); ++j) {
            if (near.intersects(places.at(j).place))
                overlapping << QStringLiteral("%1 and %2").arg(places.at(i).what, places.at(j).what);
        }
    }
    return overlapping;
}

// QFontInfo tells the font really used after matching, not the one asked for, so a substituted
// family shows up too. Controls named in except may differ.
QStringList foreignFonts(const QWidget& window, const QStringList& except)
{
    const QFontInfo program(ui::programFont());
    QStringList foreign;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const bool showsText = qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractButton*>(control)
                               || qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control)
                               || qobject_cast<const QPlainTextEdit*>(control);
        if (!showsText || !control->isVisibleTo(&window) || except.contains(control->objectName()))
            continue;
        const QFontInfo used(control->font());
        if (used.family() != program.family() || used.pixelSize() != program.pixelSize())
            foreign << QStringLiteral("%1: %2 %3").arg(control->objectName(), used.family()).arg(used.pixelSize());
    }
    return foreign;
}

// Follows Qt's focus chain, which is a ring, once round from start until it comes back there.
// Hidden, disabled and click-only widgets are in the ring too and are filtered out; since
// isVisible is asked, the window must be shown.
QList<QWidget*> tabOrder(QWidget& start)
{
    QList<QWidget*> order;
    QWidget* widget = &start;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled())
            order << widget;
        widget = widget->nextInFocusChain();
    } while (widget != &start);
    return order;
}

// Unnamed controls give empty entries, so positions match those in controls.
QStringList objectNames(const QList<QWidget*>& controls)
{
    QStringList names;
    for (const QWidget* control : controls)
        names << control->objectName();
    return names;
}

// The order of the colours does not matter. Equal colours give 1, black and white (1 + 0.05) / (0
// + 0.05) = 21; the added 0.05 also keeps the divisor above zero.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pictures the same area of the window with and without the focus and counts the pixels that
// change clearly between the two. Returns an empty text when enough do. giveFocus replaces the
// plain tab focus for controls that need another way in.
QString focusAppearanceProblem(QWidget& control, const std::function<void()>& giveFocus)
{
    QWidget* window = control.window();
    const auto place = [window, &control] { return QRect(control.mapTo(window, QPoint(0, 0)), control.size()); };
    const auto focus = [&] {
        if (giveFocus)
            giveFocus();
        else
            control.setFocus(Qt::TabFocusReason);
        // Lets pending repaints and layout changes happen before the next picture or measurement.
        QCoreApplication::processEvents();
    };
    const auto unfocus = [window] {
        window->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    };
    // A control may change its size with the focus (the description box grows): both places.
    unfocus();
    // Taken while unfocused, so a control that grows with the focus is not asked for a larger
    // mark.
    const QSize size = control.size();
    QRect area = place();
    focus();
    // Two more pixels on each side take in a mark drawn just outside the control. Both pictures
    // use this one area, so their pixels correspond.
    area = area.united(place()).adjusted(-2, -2, 2, 2);
    const QImage focused = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    unfocus();
    const QImage unfocused = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x)
            changed += contrast(focused.pixel(x, y), unfocused.pixel(x, y)) >= 3.0;
    }
    // The area of a border two pixels thick just inside the control: w·h − (w−4)·(h−4) = 4·(w+h) −
    // 16. A control of 100×20 needs 464 changed pixels.
    const int needed = 4 * (size.width() + size.height()) - 16;
    if (changed >= needed)
        return QString();
    return QStringLiteral("%1: %2 pixels change by 3:1 or more, %3 needed").arg(control.objectName()).arg(changed).arg(needed);
}

// Takes the commonest colour as the background and returns the strongest contrast that another
// colour has with it. Smoothed letter edges lie between the two colours, so the full strokes
// decide. This holds only while the background covers more pixels than any other colour.
double textContrast(QWidget& control)
{
    // Inside the frame, which is drawn in its own colour.
    const QImage image =
        control.grab(control.rect().adjusted(3, 3, -3, -3)).toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    const double lb = luminance(background);
    // The lowest possible ratio, which is what a picture of a single colour returns.
    double ratio = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(it.key());
        ratio = std::max(ratio, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return ratio;
}

} // namespace vormid::test

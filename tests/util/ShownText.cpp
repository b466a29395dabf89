#include "util/ShownText.h"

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
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

} // namespace

QStringList cutTexts(const QWidget& window)
{
    QStringList cut;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty())
            continue;
        // One line needs the height of its ink only: a large title fills its place with
        // the capitals, leaving no room for the descent it has no use for.
        QSize needs(label->sizeHint().width(), label->fontMetrics().tightBoundingRect(label->text()).height());
        if (label->wordWrap())
            needs = QSize(label->width(), label->heightForWidth(label->width()));
        if (needs.width() > label->width() || needs.height() > label->height())
            cut << describe(*label, label->text(), needs, label->size());
    }
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        // A glyph button shows a picture; its text is only its tool tip.
        if (!button->isVisibleTo(&window) || button->text().isEmpty() || qobject_cast<const ui::GlyphButton*>(button))
            continue;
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

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString focusAppearanceProblem(QWidget& control, const std::function<void()>& giveFocus)
{
    QWidget* window = control.window();
    const auto place = [window, &control] { return QRect(control.mapTo(window, QPoint(0, 0)), control.size()); };
    const auto focus = [&] {
        if (giveFocus)
            giveFocus();
        else
            control.setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    };
    const auto unfocus = [window] {
        window->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    };
    // A control may change its size with the focus (the description box grows): both places.
    unfocus();
    const QSize size = control.size();
    QRect area = place();
    focus();
    area = area.united(place()).adjusted(-2, -2, 2, 2);
    const QImage focused = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    unfocus();
    const QImage unfocused = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x)
            changed += contrast(focused.pixel(x, y), unfocused.pixel(x, y)) >= 3.0;
    }
    const int needed = 4 * (size.width() + size.height()) - 16;
    if (changed >= needed)
        return QString();
    return QStringLiteral("%1: %2 pixels change by 3:1 or more, %3 needed").arg(control.objectName()).arg(changed).arg(needed);
}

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
    double ratio = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(it.key());
        ratio = std::max(ratio, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return ratio;
}

} // namespace vormid::test

/*
 * Gives the program's controls their look by three routes: a proxy style over Fusion, style sheets
 * for certain push buttons, and palettes for pages, panels and edits. The keyboard focus frame
 * takes its colour from focusRingColour() on both of its routes: ProgramStyle paints it with
 * drawFocusRing() after Fusion has drawn the control, and buttons with a style sheet get it from
 * the rule of focusRingSheet(). GlyphButton lets the current style or sheet draw an empty button
 * and then paints its glyph on top.
 */
#include "app/Look.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace vormid::ui {

namespace {

// radii fills %1 with the rounded corners of an end segment; empty, it leaves the corners square.
// The pressed rule stands after the hover rule because both match while the mouse holds the button
// down, and the later one wins. The focus rule sets only the border, so hover and pressed
// backgrounds still show under it.
QString segmentSheet(const QString& radii)
{
    return QStringLiteral(
               "QPushButton { border: 1px solid #8a949f; %1"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #e2e6ea);"
               " padding: 0 6px; color: #1d2733; }"
               "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 #ffffff, stop:1 #d5e3f3); }"
               "QPushButton:pressed { background: #c4d2e2; }")
               .arg(radii)
           + focusRingSheet("QPushButton");
}

// Fusion, with the focus frame drawn over what Fusion draws for a focused control.
class ProgramStyle : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the Fusion style it is given.
    ProgramStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Fusion draws first, or its own panel and frame would cover the ring. The same order
        // holds in the two methods below, which catch the controls that Qt draws by other calls.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool framed = element == PE_PanelButtonCommand || element == PE_FrameLineEdit;
        if (framed && (option->state & State_HasFocus) && (option->state & State_Enabled))
            drawFocusRing(*painter, option->rect);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        // A check box is framed whole, its box and its text.
        if (element == CE_CheckBox && (option->state & State_HasFocus) && (option->state & State_Enabled))
            drawFocusRing(*painter, option->rect);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const bool framed = control == CC_ComboBox || control == CC_ToolButton;
        if (framed && (option->state & State_HasFocus) && (option->state & State_Enabled))
            drawFocusRing(*painter, option->rect);
    }
};

} // namespace

QStyle* makeProgramStyle()
{
    // The caller gets ownership; QApplication::setStyle() takes it over when the style is set
    // there.
    return new ProgramStyle;
}

QColor focusRingColour()
{
    return QColor(0x10, 0x2a, 0x5c);
}

void drawFocusRing(QPainter& painter, const QRect& outer, int width)
{
    painter.save();
    // Without antialiasing the bars fill whole pixels and their edges stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(focusRingColour());
    // Four filled bars keep the frame wholly inside outer, where a pen would straddle its edge.
    // QRect's right() and bottom() are the last pixel inside, hence the + 1: for 100 x 30 at 0,0
    // and width 2, bottom() is 29 and the lower bar starts at 28, covering rows 28 and 29. The
    // side bars start at row 2 and are 26 high, between the upper and lower ones.
    const QRect r = outer;
    painter.drawRect(QRect(r.left(), r.top(), r.width(), width));
    painter.drawRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width));
    painter.drawRect(QRect(r.left(), r.top() + width, width, r.height() - 2 * width));
    painter.drawRect(QRect(r.right() - width + 1, r.top() + width, width, r.height() - 2 * width));
    painter.restore();
}

// For "QPushButton" this gives "QPushButton:focus { border: 3px solid #102a5c; border-radius: 0px;
// }". It must follow the control's own rules in the sheet.
QString focusRingSheet(const char* widgetClass)
{
    // Square and a pixel wider than the style's frame: a style sheet's border may be overlapped
    // by a neighbour (the kind bar's buttons share their edges) and rounds its corners away.
    return QStringLiteral("%1:focus { border: %2px solid %3; border-radius: 0px; }")
        .arg(QLatin1String(widgetClass))
        .arg(kPanelRingWidth)
        .arg(focusRingColour().name());
}

void applyStyle(QWidget* control, Style style)
{
    switch (style) {
    case Style::PushPanel:
        // A control that is not a QFrame is left as it was.
        if (auto* frame = qobject_cast<QFrame*>(control)) {
            frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
            frame->setLineWidth(1);
        }
        break;
    case Style::ToolButtonLeft:
        control->setStyleSheet(segmentSheet(QStringLiteral(
            "border-top-left-radius: 4px; border-bottom-left-radius: 4px;")));
        break;
    case Style::ToolButtonMiddle:
        control->setStyleSheet(segmentSheet(QString()));
        break;
    case Style::ToolButtonRight:
        control->setStyleSheet(segmentSheet(QStringLiteral(
            "border-top-right-radius: 4px; border-bottom-right-radius: 4px;")));
        break;
    case Style::AddToolButton:
    case Style::SearchToolButton:
        // The border is there from the start, only transparent, so hovering colours it and does
        // not take room from the inside of the button. The glyph itself comes from GlyphButton,
        // not from the sheet.
        control->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid transparent; border-radius: 4px; background: transparent; }"
            "QPushButton:hover { border-color: #8a949f; background: #eef3f8; }"
            "QPushButton:pressed { background: #c4d2e2; }")
            + focusRingSheet("QPushButton"));
        break;
    }
}

void applyCataloguePageLook(QWidget* page, QWidget* scrollBar)
{
    QPalette p = page->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf3, 0xf6, 0xf9));
    p.setColor(QPalette::Button, QColor(0x4f, 0x86, 0xc6));
    p.setColor(QPalette::ButtonText, Qt::white);
    page->setPalette(p);
    // A child widget does not paint its Window colour by itself; without this the white would be
    // set but not drawn.
    page->setAutoFillBackground(true);
    // Every role the page changes set back explicitly, or the bar would inherit them.
    QPalette ordinary = QApplication::palette(scrollBar);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::AlternateBase, QPalette::Button,
                                           QPalette::ButtonText}) {
        // Setting a colour to its own value still marks it as set in this palette, and only marked
        // colours hold against those of the parent. The mark is kept for each group and role, so
        // all three groups are needed.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            ordinary.setColor(group, role, ordinary.color(group, role));
    }
    scrollBar->setPalette(ordinary);
}

void keepTextReadable(QWidget* edit)
{
    QPalette p = edit->palette();
    // Only the text colour is taken from the active group; the disabled background stays, so the
    // edit still looks disabled.
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    edit->setPalette(p);
}

QColor lightGray()
{
    return QColor(0xd3, 0xd3, 0xd3); // claLightgray
}

void fillLightGray(QWidget* panel)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, lightGray());
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
}

GlyphButton::GlyphButton(Glyph glyph, const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , m_glyph(glyph)
{
    // Taken once, here: a later setText() does not change the tool tip.
    setToolTip(text);
}

void GlyphButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared in the option only, so the style draws the bare button with its
    // hover, pressed and focus states while text() stays whole.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // The glyph's unit is 30% of the shorter side, and every glyph is measured in it from the
    // centre. A button 40 x 30 gives s = 9, so the plus is 18 pixels across.
    const qreal s = std::min(width(), height()) * 0.30;
    painter.setPen(QPen(QColor(0x2b, 0x57, 0x9a), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    if (m_glyph == Glyph::Plus) {
        painter.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
    } else if (m_glyph == Glyph::Card) {
        painter.setPen(QPen(QColor(0x2b, 0x57, 0x9a), 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawRoundedRect(QRectF(c.x() - s * 1.3, c.y() - s, s * 2.6, s * 2), 1.5, 1.5);
        for (const qreal y : {c.y() - s * 0.35, c.y() + s * 0.35})
            painter.drawLine(QPointF(c.x() - s * 0.8, y), QPointF(c.x() + s * 0.8, y));
    } else if (m_glyph == Glyph::Keep) {
        painter.setPen(QPen(QColor(0x2b, 0x57, 0x9a), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The shaft ends at the point where the two strokes of the arrow's head meet, 0.3 s below
        // the centre. The tray's floor lies at s, so the arrow hangs above it with a gap.
        painter.drawLine(QPointF(c.x(), c.y() - s * 1.2), QPointF(c.x(), c.y() + s * 0.3));
        painter.drawPolyline(QPolygonF({QPointF(c.x() - s * 0.6, c.y() - s * 0.3), QPointF(c.x(), c.y() + s * 0.3),
                                        QPointF(c.x() + s * 0.6, c.y() - s * 0.3)}));
        painter.drawPolyline(QPolygonF({QPointF(c.x() - s * 1.2, c.y() + s * 0.2), QPointF(c.x() - s * 1.2, c.y() + s),
                                        QPointF(c.x() + s * 1.2, c.y() + s), QPointF(c.x() + s * 1.2, c.y() + s * 0.2)}));
    } else {
        // The magnifier is the branch for whatever is not named above, so a new Glyph value needs
        // a branch of its own before this one.
        const qreal r = s * 0.7;
        const QPointF lens(c.x() - s * 0.25, c.y() - s * 0.25);
        painter.drawEllipse(lens, r, r);
        // The handle starts 0.72 r right of and below the lens's centre, about 1.02 r away along
        // the diagonal, so it meets the rim without entering the lens. With s = 10, r is 7 and the
        // handle runs from about 2.5 to 10 on both axes, counted from the button's centre.
        painter.drawLine(lens + QPointF(r * 0.72, r * 0.72), QPointF(c.x() + s, c.y() + s));
    }
}

} // namespace vormid::ui

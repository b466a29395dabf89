#include "app/Effects.h"

#include "app/Look.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace vormid::ui {

namespace {

// Fills the four edge strips of rect, each fading from its colour at the edge to nothing
// at depth pixels inside.
void paintEdges(QPainter* painter, const QRectF& rect, qreal depth, const QColor& topLeft,
                const QColor& bottomRight)
{
    auto strip = [&](QPointF from, QPointF to, const QRectF& area, const QColor& colour) {
        QColor clear = colour;
        clear.setAlpha(0);
        QLinearGradient gradient(from, to);
        gradient.setColorAt(0, colour);
        gradient.setColorAt(1, clear);
        painter->fillRect(area, gradient);
    };
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    strip({l, t}, {l, t + depth}, QRectF(l, t, rect.width(), depth), topLeft);
    strip({l, t}, {l + depth, t}, QRectF(l, t, depth, rect.height()), topLeft);
    strip({l, b}, {l, b - depth}, QRectF(l, b - depth, rect.width(), depth), bottomRight);
    strip({r, t}, {r - depth, t}, QRectF(r - depth, t, depth, rect.height()), bottomRight);
}

} // namespace

BevelEffect::BevelEffect(int size, QObject* parent)
    : QGraphicsEffect(parent)
    , m_size(size)
{
    // On a change Qt repaints the entry's parent, the menu column; its opaque background
    // covers it whole, so Qt skips it. The entry is repainted itself.
    connect(this, &QGraphicsEffect::enabledChanged, this, [this] { update(); });
}

void BevelEffect::draw(QPainter* painter)
{
    // The entry is drawn into a picture of its own, its background panel and label
    // included, and the bevel goes over that picture. Drawn straight onto the window, the
    // entry's children would be painted over the bevel, or clip it away.
    QPoint offset;
    const QPixmap entry = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (entry.isNull())
        return;
    painter->drawPixmap(offset, entry);
    const QRectF rect(offset, entry.deviceIndependentSize());
    const qreal depth = std::min<qreal>(m_size * 0.5, std::min(rect.width(), rect.height()) / 2);
    painter->save();
    paintEdges(painter, rect, depth, QColor(255, 255, 255, 235), QColor(0, 0, 0, 110));
    painter->restore();
}

GlowPanel::GlowPanel(QColor fill, qreal softness, QColor colour, qreal opacity, QWidget* parent)
    : Panel(parent)
    , m_fill(fill)
    , m_softness(softness)
    , m_colour(colour)
{
    m_colour.setAlphaF(opacity * 0.35);
}

void GlowPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fill);
    drawFrame(&painter);
    const QRectF area = rect();
    const qreal depth = m_softness * 10; // softness 0.4: a glow four pixels deep
    paintEdges(&painter, area, depth, m_colour, m_colour);
    // The entry it covers has the focus: the frame goes inside the glow.
    if (parentWidget() && parentWidget()->hasFocus()) {
        const int inset = int(depth) + 1;
        drawFocusRing(painter, rect().adjusted(inset, inset, -inset, -inset), kPanelRingWidth);
    }
}

} // namespace vormid::ui

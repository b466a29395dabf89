#pragma once

// The menu column's effects. A bevel marks the entries that are not the current page: the
// current entry's bevel is disabled, so it looks flat. The inner glow darkens an entry's
// edges and is always on; it is painted by the entry's background panel, because Qt cannot
// nest graphics effects and the entry itself carries the bevel.

#include "Controls.h"

#include <QColor>
#include <QGraphicsEffect>

namespace vormid::ui {

class BevelEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    // size: width of the lit and shaded edges; the light falls from the upper left.
    explicit BevelEffect(int size, QObject* parent = nullptr);

protected:
    void draw(QPainter* painter) override;

private:
    int m_size;
};

// A background panel with an inner glow along its edges.
class GlowPanel : public Panel
{
    Q_OBJECT
public:
    // softness: the glow's depth in tens of pixels.
    GlowPanel(qreal softness, QColor colour, qreal opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_softness;
    QColor m_colour;
};

} // namespace vormid::ui

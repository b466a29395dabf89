#pragma once

// The menu column's effects. A bevel marks the entries that are not the current page: the
// current entry's bevel is disabled, so it looks flat. The inner glow darkens an entry's
// edges and is always on; it is painted by the entry's background panel, because Qt cannot
// nest graphics effects and the entry itself carries the bevel.
//
// The background panel covers its entry. Were it opaque to Qt (a widget that fills its
// background automatically), Qt would take the entry as hidden behind it and never repaint
// the entry when its bevel changes: the menu would go on showing the page shown first.

#include "app/Controls.h"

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

// A background panel filled with one colour, with an inner glow along its edges. It paints
// its fill itself, so Qt does not count it as opaque.
class GlowPanel : public Panel
{
    Q_OBJECT
public:
    // softness: the glow's depth in tens of pixels.
    GlowPanel(QColor fill, qreal softness, QColor colour, qreal opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    qreal m_softness;
    QColor m_colour;
};

} // namespace vormid::ui

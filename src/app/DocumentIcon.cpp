/*
 * Paints one fixed picture with QPainter, back to front: page, fold, text bars, badge, letter. The
 * order matters, since each shape covers what was drawn before it where they overlap.
 */
#include "app/DocumentIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace vormid::ui {

QImage drawDocumentIcon()
{
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The page with its upper right corner folded down.
    QPainterPath page;
    page.moveTo(112, 24);
    page.lineTo(336, 24);
    page.lineTo(448, 136);
    page.lineTo(448, 488);
    page.lineTo(112, 488);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x8a, 0x94, 0xa0), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(page);

    QPainterPath fold;
    fold.moveTo(336, 24);
    fold.lineTo(336, 136);
    fold.lineTo(448, 136);
    fold.closeSubpath();
    p.setBrush(QColor(0xd9, 0xe0, 0xe8));
    p.drawPath(fold);

    // Lines of text.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xa9, 0xb4, 0xc2));
    // Seven bars, 40 pixels apart, from y 192 to y 432. The last ends at x 330 instead of 400,
    // like the short last line of a paragraph. The badge drawn next reaches x 272 and y 408, so it
    // hides the left ends of the first six.
    for (int i = 0; i < 7; ++i) {
        const int y = 192 + i * 40;
        const int right = (i == 6) ? 330 : 400;
        p.drawRoundedRect(QRectF(200, y, right - 200, 16), 8, 8);
    }

    // The blue badge with a "W" drawn as a stroke.
    p.setBrush(QColor(0x2b, 0x57, 0x9a));
    p.drawRoundedRect(QRectF(40, 176, 232, 232), 28, 28);
    QPainterPath w;
    w.moveTo(80, 232);
    w.lineTo(118, 356);
    w.lineTo(156, 262);
    w.lineTo(194, 356);
    w.lineTo(232, 232);
    p.setPen(QPen(Qt::white, 26, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(w);
    p.end();
    return image;
}

} // namespace vormid::ui

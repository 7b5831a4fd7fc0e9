/*
 * Paints a 32 by 32 pointer at run time: a white arrow and, to its lower right, either a ruled
 * book or a coin.
 */
#include "shell/RegistrationCursor.h"

#include <QPainter>
#include <QPixmap>

#include <iterator>

namespace vx {

QCursor registrationCursor(bool aLedger)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF arrow[] = {{1, 1}, {1, 17}, {5, 13}, {8, 20}, {11, 19}, {8, 12}, {13, 12}};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow, int(std::size(arrow)));
    if (aLedger) {
        // A bound book with ruled lines.
        p.setBrush(QColor(0x2E, 0x5C, 0x9E));
        p.drawRect(QRectF(14, 14, 16, 16));
        p.setPen(QPen(Qt::white, 1));
        for (int y = 18; y <= 27; y += 3)
            p.drawLine(QPointF(18, y), QPointF(28, y));
        p.drawLine(QPointF(16, 15), QPointF(16, 29));
    } else {
        // A coin.
        p.setBrush(QColor(0xD4, 0xA0, 0x17));
        p.drawEllipse(QRectF(14, 14, 16, 16));
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(22, 17), QPointF(22, 27));
        // Qt counts arc angles in sixteenths of a degree: the arc starts at 30 degrees and spans
        // 300, which leaves the gap on the right.
        p.drawArc(QRectF(18, 18, 8, 8), 30 * 16, 300 * 16);
    }
    p.end();
    // The hot spot is the arrow's tip, the first point of the polygon.
    return QCursor(picture, 1, 1);
}

}  // namespace vx

/*
 * Paints the button pictures in code and caches the style's standard icons. drawAll() fills a list
 * by index, passing a drawing function for each used index to picture(), which supplies a
 * transparent pixmap and a painter. The small shape functions are combined on that one painter, so
 * a later shape covers an earlier one and the pen or brush it sets remains for the next.
 * ImageList1() runs all this on its first call and then hands out the same list. standardIcon()
 * keeps a separate store, emptied when the application's style changes.
 */
#include "shell/ButtonImages.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>

#include <functional>
#include <map>

namespace {

const QColor kInk(0x1F, 0x3A, 0x6E);     // arrows and outlines
const QColor kPaper(0xFF, 0xFF, 0xF4);   // page faces
const QColor kGreen(0x2E, 0x8B, 0x3A);   // adding
const QColor kRed(0xC0, 0x26, 0x26);     // deleting, cancelling, stopping

using Draw = std::function<void(QPainter&)>;

QPixmap picture(const Draw& draw)
{
    // The shapes below use fixed pixel coordinates for a 32-pixel square: another kButtonImageSize
    // would crop them or leave a margin, not scale them.
    QPixmap pixmap(kButtonImageSize, kButtonImageSize);
    // A new pixmap's contents are undefined, so it has to be filled before anything is painted on
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

void pen(QPainter& p, const QColor& colour, qreal width)
{
    // Round caps reach half the width beyond a line's ends: a stroke 4 wide from 7 to 25 covers 5
    // to 27.
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A triangle pointing left (dir -1) or right (dir 1) with its tip at x.
void triangle(QPainter& p, qreal x, int dir)
{
    pen(p, kInk, 1);
    p.setBrush(kInk);
    // The base lies 11 behind the tip: tip 9 with dir -1 puts it at 9 + 11 = 20, where the second
    // triangle of image 0 has its tip.
    p.drawPolygon(QPolygonF{{x, 16}, {x - dir * 11.0, 6}, {x - dir * 11.0, 26}});
}

void bar(QPainter& p, qreal x)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // As high as a triangle and 3 wide from x: in image 0 it fills 6 to 9 and meets the tip at 9.
    p.drawRect(QRectF(x, 6, 3, 20));
}

// A page with a folded corner; the pictures of documents and files stand on it.
void page(QPainter& p, const QRectF& r = QRectF(7, 3, 18, 26))
{
    pen(p, kInk, 1.2);
    p.setBrush(kPaper);
    const qreal fold = 6;
    // The top right corner is cut off. The default page spans 7 to 25 across and starts at y 3, so
    // the cut runs from (19, 3) to (25, 9); the polyline then adds the flap's two inner edges.
    p.drawPolygon(QPolygonF{r.topLeft(), {r.right() - fold, r.top()}, {r.right(), r.top() + fold}, r.bottomRight(),
                            r.bottomLeft()});
    p.drawPolyline(QPolygonF{{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}});
}

// Short text centred in r, bold, in the colour given.
void label(QPainter& p, const QRectF& r, const QString& text, const QColor& colour, int pixelSize)
{
    QFont f;
    f.setBold(true);
    // Pixels rather than points keep the text in proportion to the picture whatever the screen's
    // resolution.
    f.setPixelSize(pixelSize);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

void documentWith(QPainter& p, const QString& text, const QColor& colour)
{
    page(p);
    // Three characters such as "PDF" get 8-pixel letters to fit the 18-pixel width; one or two get
    // 11.
    label(p, QRectF(7, 9, 18, 18), text, colour, text.size() > 2 ? 8 : 11);
}

void plus(QPainter& p, const QPointF& c, qreal half)
{
    pen(p, kGreen, 3.5);
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
}

void cross(QPainter& p, const QPointF& c, qreal half, const QColor& colour = kRed)
{
    pen(p, colour, 4);
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
}

void magnifier(QPainter& p)
{
    pen(p, kInk, 3);
    p.setBrush(QColor(0xD8, 0xE8, 0xFF));
    p.drawEllipse(QPointF(13, 13), 8, 8);
    pen(p, kInk, 4.5);
    // The lens rim, radius 8 about (13, 13), crosses the diagonal near 13 + 5.7 = 18.7, so the
    // handle starts just there.
    p.drawLine(QPointF(19, 19), QPointF(27, 27));
}

void pencil(QPainter& p)
{
    // Drawn flat about the origin, then turned: the tip at (-15, 0) lands near (5.4, 26.6), lower
    // left. Without the restore() at the end, the "2" that image 34 draws afterwards would come
    // out tilted.
    p.save();
    p.translate(16, 16);
    p.rotate(-45);
    pen(p, kInk, 1.2);
    p.setBrush(QColor(0xF2, 0xC1, 0x4E));
    p.drawRect(QRectF(-9, -3.5, 16, 7));
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF{{-9, -3.5}, {-15, 0}, {-9, 3.5}});
    p.setBrush(kRed);
    p.drawRect(QRectF(7, -3.5, 4, 7));
    p.restore();
}

void floppy(QPainter& p)
{
    pen(p, kInk, 1.2);
    p.setBrush(QColor(0x3C, 0x5F, 0xA8));
    p.drawRoundedRect(QRectF(5, 5, 22, 22), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 5, 14, 9));
    p.setBrush(QColor(0xB0, 0xB8, 0xC8));
    p.drawRect(QRectF(10, 19, 12, 8));
}

void printer(QPainter& p, const QColor& body = QColor(0xB8, 0xC0, 0xCC))
{
    pen(p, kInk, 1.2);
    p.setBrush(kPaper);
    // The order gives the depth: the body covers the lower edge of this sheet, and the second
    // sheet lies over the body.
    p.drawRect(QRectF(10, 4, 12, 9));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 19, 14, 9));
    pen(p, kInk, 1);
    p.drawLine(QPointF(12, 23), QPointF(20, 23));
}

void grid(QPainter& p)
{
    page(p);
    pen(p, kInk, 1);
    for (qreal y : {12.0, 17.0, 22.0})
        p.drawLine(QPointF(9, y), QPointF(23, y));
    p.drawLine(QPointF(15, 9), QPointF(15, 27));
}

void door(QPainter& p)
{
    pen(p, kInk, 1.2);
    p.setBrush(QColor(0x9C, 0x6B, 0x3C));
    p.drawRect(QRectF(6, 4, 13, 24));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(16, 16), 1.2, 1.2);
    pen(p, kGreen, 3);
    p.drawLine(QPointF(18, 16), QPointF(28, 16));
    p.drawPolyline(QPolygonF{{24, 12}, {28, 16}, {24, 20}});
}

void upDown(QPainter& p, int dir)
{
    pen(p, kInk, 1);
    p.setBrush(kInk);
    // For dir -1 the tip is at 5, the base at 5 + 11 = 16 and the shaft fills 16 to 27; for dir 1
    // the tip is at 27, the base again at 16 and the shaft fills 5 to 16.
    const qreal tip = dir < 0 ? 5 : 27;
    p.drawPolygon(QPolygonF{{16, tip}, {6, tip - dir * 11.0}, {26, tip - dir * 11.0}});
    p.drawRect(QRectF(13, dir < 0 ? 16 : 5, 6, 11));
}

void envelope(QPainter& p)
{
    pen(p, kInk, 1.2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 8, 24, 16));
    p.drawPolyline(QPolygonF{{4, 8}, {16, 18}, {28, 8}});
}

void globe(QPainter& p)
{
    pen(p, kInk, 1.5);
    p.setBrush(QColor(0xD8, 0xE8, 0xFF));
    p.drawEllipse(QPointF(16, 16), 11, 11);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), 5, 11);
    p.drawLine(QPointF(5, 16), QPointF(27, 16));
}

void chart(QPainter& p)
{
    p.setPen(Qt::NoPen);
    const QColor colours[] = {kInk, kGreen, kRed};
    const qreal heights[] = {12, 20, 8};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        // y grows downwards, so a bar standing on the line at 27 starts at 27 minus its height: 27
        // - 12 = 15 for the first.
        p.drawRect(QRectF(6 + i * 7, 27 - heights[i], 6, heights[i]));
    }
    pen(p, kInk, 1.5);
    p.drawLine(QPointF(4, 27), QPointF(28, 27));
}

void stop(QPainter& p)
{
    pen(p, kRed, 1);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(16, 16), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 14, 14, 4));
}

// The image index each picture stands at.
QList<QPixmap> drawAll()
{
    // Valid indices are 0 to 50; those not assigned below, such as 13 to 15, keep their null
    // pixmap.
    QList<QPixmap> images(kButtonImageCount);
    const auto at = [&](int index, const Draw& draw) { images[index] = picture(draw); };
    at(0, [](QPainter& p) { bar(p, 6); triangle(p, 9, -1); triangle(p, 20, -1); });
    at(1, [](QPainter& p) { triangle(p, 9, -1); });
    at(2, magnifier);
    at(3, [](QPainter& p) { page(p); plus(p, {16, 18}, 6); });
    at(4, [](QPainter& p) { page(p); pencil(p); });
    at(5, floppy);
    at(6, door);
    at(7, [](QPainter& p) { page(p); cross(p, {16, 18}, 6); });
    at(8, [](QPainter& p) { triangle(p, 23, 1); });
    at(9, [](QPainter& p) { triangle(p, 12, 1); triangle(p, 23, 1); bar(p, 23); });
    at(10, [](QPainter& p) { cross(p, {16, 16}, 9); });
    at(11, [](QPainter& p) { page(p, QRectF(4, 3, 16, 22)); page(p, QRectF(12, 9, 16, 20)); plus(p, {20, 20}, 4); });
    at(12, [](QPainter& p) { page(p, QRectF(4, 3, 16, 22)); page(p, QRectF(12, 8, 16, 21)); });
    // Functions with default arguments need a lambda around them: the defaults are not part of the
    // function's type, so Draw could not call them with the painter alone.
    at(16, [](QPainter& p) { printer(p); });
    at(17, [](QPainter& p) { documentWith(p, QStringLiteral("W"), kInk); });
    at(20, [](QPainter& p) { printer(p, QColor(0xE8, 0xC8, 0x80)); });
    at(21, [](QPainter& p) { documentWith(p, QStringLiteral("X"), kGreen); });
    at(22, [](QPainter& p) { upDown(p, 1); });
    at(23, [](QPainter& p) { upDown(p, -1); });
    at(24, envelope);
    at(25, [](QPainter& p) { documentWith(p, QStringLiteral("DK"), kGreen); });
    at(26, [](QPainter& p) { pen(p, kRed, 4); p.drawLine(QPointF(7, 16), QPointF(25, 16)); });
    at(27, [](QPainter& p) { documentWith(p, QStringLiteral("D/K"), kInk); });
    at(28, [](QPainter& p) { envelope(p); pen(p, kGreen, 3); p.drawLine(QPointF(18, 26), QPointF(28, 26)); });
    at(29, [](QPainter& p) { grid(p); label(p, QRectF(15, 16, 12, 12), QStringLiteral("X"), kGreen, 9); });
    at(30, [](QPainter& p) { documentWith(p, QStringLiteral("✓"), kGreen); });
    at(32, [](QPainter& p) { documentWith(p, QStringLiteral("AV"), kInk); });
    at(33, [](QPainter& p) { documentWith(p, QStringLiteral("U"), kInk); });
    at(34, [](QPainter& p) { page(p); pencil(p); label(p, QRectF(4, 18, 12, 12), QStringLiteral("2"), kRed, 10); });
    at(37, [](QPainter& p) { documentWith(p, QStringLiteral("DK"), kRed); cross(p, {24, 24}, 4); });
    at(39, globe);
    at(42, grid);
    at(43, stop);
    at(45, [](QPainter& p) { documentWith(p, QStringLiteral("PDF"), kRed); });
    at(46, [](QPainter& p) { documentWith(p, QStringLiteral("PDF"), kInk); });
    at(49, [](QPainter& p) { envelope(p); label(p, QRectF(4, 8, 24, 16), QStringLiteral("@"), kInk, 10); });
    at(50, chart);
    return images;
}

}  // namespace

const QList<QPixmap>& ImageList1()
{
    // Built inside the function because a QPixmap needs the application object, which does not
    // exist yet when namespace-scope statics are set up.
    static const QList<QPixmap> images = drawAll();
    return images;
}

QIcon vx::standardIcon(QStyle::StandardPixmap aPixmap)
{
    // The QPointer turns null when its style is deleted, so a new style that happens to get the
    // same address is still noticed and the icons are made again.
    static QPointer<QStyle> madeBy;
    static std::map<QStyle::StandardPixmap, QIcon> made;
    QStyle* style = QApplication::style();
    if (madeBy != style) {
        made.clear();
        madeBy = style;
    }
    // Looked up first, because emplace() alone would ask the style for the icon on each call, even
    // when it is already stored.
    auto it = made.find(aPixmap);
    if (it == made.end())
        it = made.emplace(aPixmap, style->standardIcon(aPixmap)).first;
    return it->second;
}

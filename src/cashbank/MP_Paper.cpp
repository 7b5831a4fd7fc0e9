/*
 * Draws an empty order sheet into a pixmap at fixed pixel sizes: a double frame, a band with the
 * caption, dotted row rules and one upright column line. The height follows from the number of
 * rows, and all lines are placed from the frame rectangle.
 */
#include "cashbank/MP_Paper.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

namespace vx {

namespace {

constexpr int kWidth = 640;
constexpr int kTitleHeight = 34;
constexpr int kRowHeight = 28;
constexpr int kMargin = 6;

}  // namespace

QPixmap cashOrderPaper(const QString& aCaption, int aRows)
{
    // Zero or fewer rows still give one. Three rows make a sheet 12 + 34 + 84 = 130 pixels high.
    const int rows = std::max(1, aRows);
    const int height = kMargin * 2 + kTitleHeight + rows * kRowHeight;
    QPixmap sheet(kWidth, height);
    sheet.fill(QColor(0xFD, 0xFC, 0xF6));
    QPainter p(&sheet);
    const QColor ink(0x8A, 0x9B, 0xB5);
    const QRect frame(kMargin, kMargin, kWidth - 2 * kMargin - 1, height - 2 * kMargin - 1);
    p.setPen(QPen(ink, 2));
    p.drawRect(frame);
    p.setPen(QPen(ink, 1));
    p.drawRect(frame.adjusted(3, 3, -3, -3));
    // The caption band, then the ruled rows with the column of the captions on the left.
    const int bandBottom = frame.top() + kTitleHeight;
    p.drawLine(frame.left() + 3, bandBottom, frame.right() - 3, bandBottom);
    QFont caption = p.font();
    caption.setBold(true);
    caption.setPixelSize(15);
    p.setFont(caption);
    p.setPen(ink.darker(140));
    p.drawText(QRect(frame.left(), frame.top(), frame.width(), kTitleHeight), Qt::AlignCenter, aCaption.toUpper());
    p.setPen(QPen(ink.lighter(120), 1, Qt::DotLine));
    const int captionColumn = frame.left() + 150;
    // Starts at 1 because the band's line already closes the first row from above; the frame
    // closes the last.
    for (int r = 1; r < rows; ++r) {
        const int y = bandBottom + r * kRowHeight;
        p.drawLine(frame.left() + 8, y, frame.right() - 8, y);
    }
    p.setPen(QPen(ink.lighter(120), 1));
    p.drawLine(captionColumn, bandBottom + 4, captionColumn, frame.bottom() - 4);
    return sheet;
}

}  // namespace vx

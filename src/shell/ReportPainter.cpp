/*
 * Paints a laid-out page by scaling the painter from page units to the device's dots, then drawing
 * each item clipped to its box. The fonts are built as they were for measuring, so the texts take
 * the widths the layout gave them. The image version only adds a white sheet of the paper's size.
 */
#include "shell/ReportPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

void PaintReportPage(QPainter& painter, const ReportPage& page, const QFont& reportFont, double dotsPerInch)
{
    const double bodyPoints = reportFont.pointSizeF() > 0 ? reportFont.pointSizeF() : 10.0;
    const QFont body = FontReportMeasure::pageFont(reportFont, bodyPoints);
    const QFont small = FontReportMeasure::pageFont(reportFont, 8.0);
    const double bodyAscent = QFontMetricsF(body).ascent();
    const double smallAscent = QFontMetricsF(small).ascent();

    painter.save();
    painter.scale(dotsPerInch / 2540.0, dotsPerInch / 2540.0);
    painter.setPen(Qt::black);
    for (const ReportItem& item : page.items) {
        painter.setFont(item.pageNumber ? small : body);
        painter.setClipRect(item.box);
        // drawText takes the baseline, so the ascent is added to the top of the box.
        painter.drawText(QPointF(item.textX, item.box.top() + (item.pageNumber ? smallAscent : bodyAscent)),
                         item.text);
    }
    // Gives the caller back its own scale, clip, font and pen; printing uses one painter for
    // several pages.
    painter.restore();
}

QImage RenderReportPage(const ReportPage& page, const ReportPaper& paper, const QFont& reportFont,
                        double dotsPerInch)
{
    const auto toDots = [dotsPerInch](int units) { return static_cast<int>(std::lround(units * dotsPerInch / 2540.0)); };
    QImage image(toDots(paper.width), toDots(paper.height), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintReportPage(painter, page, reportFont, dotsPerInch);
    return image;
}

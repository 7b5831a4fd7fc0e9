#pragma once
// Draws laid-out report pages with QPainter: on the preview, on a printer or into an
// image. Page units (hundredths of a millimetre) are scaled to the device here, so
// the layout never knows which device it ends on.
#include "shell/ReportLayout.h"

#include <QImage>

class QPainter;

// Paints one page on a painter whose device is `dotsPerInch` wide per inch.
void PaintReportPage(QPainter& painter, const ReportPage& page, const QFont& reportFont, double dotsPerInch);

// A white page image of the paper's size.
QImage RenderReportPage(const ReportPage& page, const ReportPaper& paper, const QFont& reportFont,
                        double dotsPerInch);

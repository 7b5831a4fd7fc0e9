#pragma once
// A written PDF read as a person reads it: its text (pdftotext, the layout kept), its page
// count (pdfinfo) and a page rendered to a PNG image (pdftoppm) to be looked at. Each answers
// empty, -1 or false when the tool is missing or fails.
#include <QRectF>
#include <QString>

namespace vxtest {

QString pdfText(const QString& aPdf);
int pdfPageCount(const QString& aPdf);
// Page aPage (from 1) of aPdf as the PNG image aPng, at aDpi dots per inch.
// The distances in points of the text of page aPage (from 1) from the page's left, top, right
// and bottom edges (pdftotext's word boxes); null when the tool is missing or the page holds
// no word.
struct PdfTextEdges {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool found = false;
};
PdfTextEdges pdfTextEdges(const QString& aPdf, int aPage);
bool renderPdfPage(const QString& aPdf, int aPage, const QString& aPng, int aDpi = 60);

}  // namespace vxtest

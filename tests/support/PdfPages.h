#pragma once
// A written PDF read as a person reads it: its text (pdftotext, the layout kept), its page
// count (pdfinfo) and a page rendered to a PNG image (pdftoppm) to be looked at. Each answers
// empty, -1 or false when the tool is missing or fails.
#include <QString>

namespace vxtest {

QString pdfText(const QString& aPdf);
int pdfPageCount(const QString& aPdf);
// Page aPage (from 1) of aPdf as the PNG image aPng, at aDpi dots per inch.
bool renderPdfPage(const QString& aPdf, int aPage, const QString& aPng, int aDpi = 60);

}  // namespace vxtest

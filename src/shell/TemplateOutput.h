#pragma once
// Hands a filled template to the user under its document's name (DocumentFileName): saved as a
// workbook, or turned into a PDF file from a workbook kept in a private folder of its own that
// goes when the conversion is done or has failed, so a print leaves only the user's file in the
// spool folder. The file is then opened in the program the desktop registers for it. The
// spreadsheet commands are always offered: whether a spreadsheet program is installed is the
// desktop's question, not ours. User-interface thread only.
#include "platform/workbook/PdfExport.h"

#include <QString>

namespace vx {
class TemplateWorkbook;
}
class TLookupForm;

enum class TemplateOutputKind { Spreadsheet, Pdf };

// The file a print of aDocument ("<kind> <number or period>") writes.
QString TemplateOutputFileName(TemplateOutputKind kind, const QString& aDocument);

// Gives the file written. A failed save or conversion raises EWorkbookError (nothing is
// opened); a file the desktop cannot open is told in an error box that names it.
QString ShowTemplateOutput(const vx::TemplateWorkbook& book, TemplateOutputKind kind, const QString& aDocument,
                           const vx::PdfOptions& options = {});

// As above, and aForm's status line then says where the file went ("PDF failas: …"), since
// a viewer that opens behind the window, or not at all, says nothing.
QString ShowTemplateOutput(TLookupForm& aForm, const vx::TemplateWorkbook& book, TemplateOutputKind kind,
                           const QString& aDocument, const vx::PdfOptions& options = {});
// Writes the file of aDocument without opening it and tells it in aForm's status line.
QString WriteTemplateOutput(TLookupForm& aForm, const vx::TemplateWorkbook& book, TemplateOutputKind kind,
                            const QString& aDocument, const vx::PdfOptions& options = {});
// The words that name a written file of the kind in a window's status line.
QString TemplateOutputWhat(TemplateOutputKind kind);

// The margins of a report by form made PDF: the left one halved, the right, header and footer
// ones 0, top and bottom kept.
void NarrowMarginsForPdf(vx::TemplateWorkbook& book);

#pragma once
// Hands a filled template to the user: saved as the user's scratch workbook
// (TempXlsFileName) or turned into a PDF file (SpoolFolder + "TEMP.PDF" unless the caller
// names one; the scratch workbook is its source), then opened in the program
// the desktop registers for the file. The spreadsheet commands are always offered:
// whether a spreadsheet program is installed is the desktop's question, not ours.
// User-interface thread only.
#include "platform/workbook/PdfExport.h"

#include <QString>

namespace vx {
class TemplateWorkbook;
}
class TLookupForm;

enum class TemplateOutputKind { Spreadsheet, Pdf };

// Gives the file written. A failed save or conversion raises EWorkbookError (nothing is
// opened); a file the desktop cannot open is told in an error box that names it.
QString ShowTemplateOutput(const vx::TemplateWorkbook& book, TemplateOutputKind kind,
                           const vx::PdfOptions& options = {}, const QString& pdfFile = {});

// As above, and aForm's status line then says where the file went ("PDF failas: …"), since
// a viewer that opens behind the window, or not at all, says nothing.
QString ShowTemplateOutput(TLookupForm& aForm, const vx::TemplateWorkbook& book, TemplateOutputKind kind,
                           const vx::PdfOptions& options = {}, const QString& pdfFile = {});
// The words that name a written file of the kind in a window's status line.
QString TemplateOutputWhat(TemplateOutputKind kind);

// The margins of a report by form made PDF: the left one halved, the right, header and footer
// ones 0, top and bottom kept.
void NarrowMarginsForPdf(vx::TemplateWorkbook& book);

// The user's own PDF file beside the scratch workbook (TempXlsFileName with ".pdf"): a
// shared name would be any other user's to read or overwrite. The document's name (its kind
// and number or date) joins it, so that one print-out never overwrites another's file.
QString UserPdfFileName(const QString& aTag = {});

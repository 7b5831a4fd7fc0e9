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

enum class TemplateOutputKind { Spreadsheet, Pdf };

// Gives the file written. A failed save or conversion raises EWorkbookError (nothing is
// opened); a file the desktop cannot open is told in an error box that names it.
QString ShowTemplateOutput(const vx::TemplateWorkbook& book, TemplateOutputKind kind,
                           const vx::PdfOptions& options = {}, const QString& pdfFile = {});

// The margins of a report by form made PDF: the left one halved, the right, header and footer
// ones 0, top and bottom kept.
void NarrowMarginsForPdf(vx::TemplateWorkbook& book);

// The user's own PDF file beside the scratch workbook (TempXlsFileName with ".pdf"): a
// shared name would be any other user's to read or overwrite. The document's name (its kind
// and number or date) joins it, so that one print-out never overwrites another's file.
QString UserPdfFileName(const QString& aTag = {});

#pragma once
// What the report viewer sends out: the plain text with its common blank columns
// squeezed, the word-processor document (text or tables), the spreadsheet with the
// report's cell typing, and the PDF of the laid-out pages. Widget-free: the viewer
// calls these with its grids and layout, and opens the files it gets back.
#include "platform/workbook/Workbook.h"
#include "shell/ReportLayout.h"

#include <functional>

// The squeeze mask: "0" keeps a position, a digit d deletes d positions (runs of the
// positions that are a blank followed by a blank in every line; at most 1024).
QString ReportSqueezeMask(const QStringList& lines);
QString SqueezeReportLine(const QString& line, const QString& mask);

// The document a report is, as its exported files are named (DocumentFileName): the caption made
// a name (cut before its first "(", where the viewer's caption carries the main window's; dots,
// separators and control characters made blanks) and the report's own title rows, which say
// its period and choices, then aChoices, what the run was given that its title does not state
// (TReportGrids::Choices), made words alike. Left out of the title: the company's rows
// (aCompanyRows), row markers, rules and a row that only repeats the caption.
QString ReportDocumentName(const QString& caption, const QList<QStringList>& titleRows,
                           const QStringList& aCompanyRows, const QString& aChoices = {});

// Rewrites a date typed in the company's picture with a four-digit year; returns the
// text unchanged when it is no date.
using ReportDateNormaliser = std::function<QString(const QString&)>;

// The typing of one body cell: a number stays a number, a text that could be taken
// for a formula gets a leading "'", a date gets its century.
vx::CellValue ReportCellValue(const QString& cellText, const QString& columnDeclaration, bool declarationsUsed,
                              const ReportDateNormaliser& normaliseDate);

struct ReportSpreadsheetOptions {
    bool landscape = false;
    double marginLeftMm = 0, marginTopMm = 0, marginRightMm = 0, marginBottomMm = 0;
    double bodyFontSize = 8;            // the viewer's initial report font size, points
    ReportDateNormaliser normaliseDate; // may be empty: no date rewriting
};

void FillReportWorkbook(vx::Workbook& book, const TReportGrids& grids, const ReportSpreadsheetOptions& options);

// PDF of the laid-out pages, one PDF page per report page.
void WriteReportPdf(const ReportLayout& layout, const ReportPaper& paper, const QFont& font, const QString& fileName);

// Word-processor documents (OpenDocument text): the plain-text copy squeezed, or the
// title and body as tables with the dash rules and empty rows dropped.
void WriteReportTextDocument(const ReportLayout& layout, const QFont& font, const QString& fileName);
void WriteReportTableDocument(const TReportGrids& grids, const QFont& font, const QString& fileName,
                              const std::function<void()>& progressStep = {});

// Rows of sgNewPage and sgReportLines that the table document keeps.
bool ReportRowCounts(const TStringGrid& grid, int row);

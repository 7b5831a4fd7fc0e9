#pragma once
// Turns a filled template into PDF with headless LibreOffice, started as a program with
// an argument list (never through a shell). Each conversion runs under a profile folder
// of its own, so it neither touches the user's office settings nor joins an office the
// user has open; that profile never runs macros, never updates external links and
// recalculates every formula on loading, so the PDF shows computed values. A conversion
// that outlives its time-out is killed. Failures raise EWorkbookError.
#include <QString>
#include <functional>

namespace vx {

class TemplateWorkbook;

struct PdfOptions {
    int timeoutSeconds = 120;
    std::function<void()> waiting;  // called about every 100 ms while the office works
};

// The office program found on the search path; empty when there is none.
QString PdfConverterProgram();

// Converts the .xlsx `workbookFile` into `pdfFile`; an existing `pdfFile` is replaced
// only by a complete new one.
void ConvertWorkbookToPdf(const QString& workbookFile, const QString& pdfFile, const PdfOptions& options = {});

// Converts `book` into `pdfFile` through a workbook of a private folder, which goes with the
// conversion, done or failed. Without an office program nothing can be converted: the workbook
// is then the user's, saved beside as `pdfFile` with ".xlsx", and the message says where it is.
void SaveTemplatePdf(const TemplateWorkbook& book, const QString& pdfFile, const PdfOptions& options = {});

}  // namespace vx

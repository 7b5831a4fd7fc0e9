/*
 * Writes a filled template as a PDF or xlsx file named after its document, then, depending on the
 * entry point, opens it, reports it in a form's status line, or both. All of them write through
 * writeOutput, so name and format are chosen in one place and a failed write leaves before
 * anything is opened or reported.
 */
#include "shell/TemplateOutput.h"

#include "data/DocumentFile.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/MyDlgs.h"
#include "shell/ShellOpen.h"
#include "shell/WrittenFile.h"

namespace {

QString writeOutput(const vx::TemplateWorkbook& book, TemplateOutputKind kind, const QString& aDocument,
                    const vx::PdfOptions& options)
{
    const QString file = TemplateOutputFileName(kind, aDocument);
    if (kind == TemplateOutputKind::Pdf)
        vx::SaveTemplatePdf(book, file, options);
    else
        book.save(file);
    return file;
}

}  // namespace

QString TemplateOutputFileName(TemplateOutputKind kind, const QString& aDocument)
{
    return DocumentFileName(aDocument, kind == TemplateOutputKind::Pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
}

QString ShowTemplateOutput(const vx::TemplateWorkbook& book, TemplateOutputKind kind, const QString& aDocument,
                           const vx::PdfOptions& options)
{
    const QString produced = writeOutput(book, kind, aDocument, options);
    try {
        ShellOpenFile(produced);
    } catch (const EShellOpenError& e) {
        ShowError(e.message());
    }
    return produced;
}

QString TemplateOutputWhat(TemplateOutputKind kind)
{
    return kind == TemplateOutputKind::Pdf ? QStringLiteral("PDF failas") : QStringLiteral("Skaičiuoklės failas");
}

QString ShowTemplateOutput(TLookupForm& aForm, const vx::TemplateWorkbook& book, TemplateOutputKind kind,
                           const QString& aDocument, const vx::PdfOptions& options)
{
    const QString written = ShowTemplateOutput(book, kind, aDocument, options);
    // Reached even when the desktop could not open the file, since the call above handles that
    // error itself.
    TellWrittenFile(aForm, TemplateOutputWhat(kind), written);
    return written;
}

QString WriteTemplateOutput(TLookupForm& aForm, const vx::TemplateWorkbook& book, TemplateOutputKind kind,
                            const QString& aDocument, const vx::PdfOptions& options)
{
    const QString written = writeOutput(book, kind, aDocument, options);
    TellWrittenFile(aForm, TemplateOutputWhat(kind), written);
    return written;
}

void NarrowMarginsForPdf(vx::TemplateWorkbook& book)
{
    vx::PageMargins m = book.margins();
    // Halves whatever the workbook holds now, so a second call on the same book would halve it
    // again.
    m.left /= 2;
    m.right = m.header = m.footer = 0;
    book.setMargins(m);
}

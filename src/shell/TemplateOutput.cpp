#include "shell/TemplateOutput.h"

#include "data/Globals.h"
#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/MyDlgs.h"
#include "shell/ShellOpen.h"
#include "shell/WrittenFile.h"

#include <QFileInfo>

QString ShowTemplateOutput(const vx::TemplateWorkbook& book, TemplateOutputKind kind, const vx::PdfOptions& options,
                           const QString& pdfFile)
{
    const QString workbook = TempXlsFileName();
    QString produced = workbook;
    if (kind == TemplateOutputKind::Pdf) {
        produced = pdfFile.isEmpty() ? SpoolFolder + QStringLiteral("TEMP.PDF") : pdfFile;
        vx::SaveTemplatePdf(book, workbook, produced, options);
    } else {
        book.save(workbook);
    }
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
                           const vx::PdfOptions& options, const QString& pdfFile)
{
    const QString written = ShowTemplateOutput(book, kind, options, pdfFile);
    TellWrittenFile(aForm, TemplateOutputWhat(kind), written);
    return written;
}

void NarrowMarginsForPdf(vx::TemplateWorkbook& book)
{
    vx::PageMargins m = book.margins();
    m.left /= 2;
    m.right = m.header = m.footer = 0;
    book.setMargins(m);
}

QString UserPdfFileName(const QString& aTag)
{
    const QFileInfo workbook(TempXlsFileName());
    const QString tag = aTag.isEmpty() ? QString() : u'-' + DocumentFileNamePart(aTag);
    return workbook.path() + u'/' + workbook.completeBaseName() + tag + QStringLiteral(".pdf");
}

/*
 * Converts a workbook file to PDF by running LibreOffice as a child process and copying its result
 * to the target. SaveTemplatePdf() writes the template to a temporary workbook and hands that to
 * ConvertWorkbookToPdf(), which builds a fresh profile, starts the program, polls it until it ends
 * or runs out of time, and checks the output. The target file is written last, after the checks
 * have passed. Temporary folders belong to local QTemporaryDir objects, so they are removed on
 * return and on a throw alike.
 */
#include "platform/workbook/PdfExport.h"

#include "platform/files/WholeFile.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "platform/files/OwnerOnly.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace vx {

namespace {

// The %1 and %2 places are filled with arg() in order, so a changed wording must keep their number
// and meaning: kFailed takes the PDF first and the workbook second.
const QString kNoOffice =
    QStringLiteral("PDF failas nesukurtas: nerasta LibreOffice (programa soffice). Skaičiuoklės failas įrašytas: %1");
const QString kNotStarted = QStringLiteral("PDF failas nesukurtas: nepavyko paleisti LibreOffice (%1).");
const QString kTimedOut = QStringLiteral("PDF failas nesukurtas: LibreOffice neatsakė per %1 s ir buvo sustabdyta.");
const QString kFailed = QStringLiteral("PDF failas %1 nesukurtas: LibreOffice nepavyko paversti failo %2.");
const QString kWriteFailed = QStringLiteral("Nepavyko įrašyti failo %1");

// Settings of the private profile: macros off, links never updated, formulas recalculated,
// and numbers in Lithuanian ("61,50"), as the program shows them, whatever the desktop's
// locale the office would otherwise take.
const char kProfileSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>lt-LT</value></prop></item>
</oor:items>
)";

// LibreOffice reads its user settings from user/registrymodifications.xcu below the profile
// folder, so the file has to be there before the program starts.
bool writeProfile(const QString& profile)
{
    if (!makeFolders(profile + QStringLiteral("/user")))
        return false;
    // The size less one leaves out the closing NUL of the literal, which would not be valid XML.
    return writeWholeFile(profile + QStringLiteral("/user/registrymodifications.xcu"),
                          QByteArray(kProfileSettings, qsizetype(sizeof kProfileSettings) - 1));
}

}  // namespace

// Looks for soffice first and tries the name libreoffice only when that is not on the path.
QString PdfConverterProgram()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return soffice.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("libreoffice")) : soffice;
}

void ConvertWorkbookToPdf(const QString& workbookFile, const QString& pdfFile, const PdfOptions& options)
{
    const QString program = PdfConverterProgram();
    if (program.isEmpty())
        throw EWorkbookError(kNoOffice.arg(workbookFile));
    // Declared before the process, so it is destroyed after it: if options.waiting throws,
    // QProcess kills the office first and the folder goes afterwards.
    QTemporaryDir work;
    const QString profile = work.path() + QStringLiteral("/profile");
    const QString out = work.path() + QStringLiteral("/out");
    if (!work.isValid() || !writeProfile(profile) || !makeFolders(out))
        throw EWorkbookError(kWriteFailed.arg(pdfFile));

    QProcess office;
    office.setProgram(program);
    // The workbook path must be absolute, because the process runs in the temporary folder and
    // would look for a relative path there.
    office.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore"),
                         QStringLiteral("--nologo"), QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                         QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out,
                         QFileInfo(workbookFile).absoluteFilePath()});
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.setWorkingDirectory(work.path());
    office.start();
    if (!office.waitForStarted(30000))
        throw EWorkbookError(kNotStarted.arg(program));
    QElapsedTimer clock;
    clock.start();
    // Waits in steps of 100 ms so that the caller's hook runs in between. waitForFinished() also
    // returns false for a process that has already ended, hence the state test, without which the
    // loop would run on to the time-out.
    while (!office.waitForFinished(100) && office.state() != QProcess::NotRunning) {
        if (options.waiting)
            options.waiting();
        if (clock.elapsed() > qint64(options.timeoutSeconds) * 1000) {
            office.kill();
            // Lets the killed process end before its profile folder is removed.
            office.waitForFinished(10000);
            throw EWorkbookError(kTimedOut.arg(options.timeoutSeconds));
        }
    }
    // The office names its output after the input: "act.1.xlsx" becomes "act.1.pdf", so only the
    // last suffix is cut.
    const QString produced = out + u'/' + QFileInfo(workbookFile).completeBaseName() + QStringLiteral(".pdf");
    QFile pdf(produced);
    // An exit code of 0 alone is not taken as success; the PDF must also exist and open.
    if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0 || !pdf.open(QIODevice::ReadOnly))
        throw EWorkbookError(kFailed.arg(pdfFile, workbookFile));
    const QByteArray bytes = pdf.readAll();
    // An empty or foreign file is refused here, before the existing target is touched.
    if (!bytes.startsWith("%PDF"))
        throw EWorkbookError(kFailed.arg(pdfFile, workbookFile));
    if (!writeWholeFile(pdfFile, bytes))
        throw EWorkbookError(kWriteFailed.arg(pdfFile));
}

void SaveTemplatePdf(const TemplateWorkbook& book, const QString& pdfFile, const PdfOptions& options)
{
    const QFileInfo pdf(pdfFile);
    // Checked before the temporary folder is made. Otherwise ConvertWorkbookToPdf() would report a
    // workbook that is deleted as soon as the exception leaves.
    if (PdfConverterProgram().isEmpty()) {
        const QString workbook = pdf.path() + u'/' + pdf.completeBaseName() + QStringLiteral(".xlsx");
        book.save(workbook);
        throw EWorkbookError(kNoOffice.arg(workbook));
    }
    QTemporaryDir work;
    if (!work.isValid())
        throw EWorkbookError(kWriteFailed.arg(pdfFile));
    const QString workbook = work.path() + u'/' + pdf.completeBaseName() + QStringLiteral(".xlsx");
    book.save(workbook);
    ConvertWorkbookToPdf(workbook, pdfFile, options);
}

}  // namespace vx

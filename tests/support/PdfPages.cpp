#include "support/PdfPages.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vxtest {

namespace {

// The tool's standard output, empty when it is missing or fails.
QByteArray runTool(const char* aTool, const QStringList& aArguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(aTool));
    if (program.isEmpty())
        return {};
    QProcess p;
    p.start(program, aArguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

}  // namespace

QString pdfText(const QString& aPdf)
{
    return QString::fromUtf8(runTool("pdftotext", {QStringLiteral("-layout"), aPdf, QStringLiteral("-")}));
}

int pdfPageCount(const QString& aPdf)
{
    for (const QByteArray& line : runTool("pdfinfo", {aPdf}).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

bool renderPdfPage(const QString& aPdf, int aPage, const QString& aPng, int aDpi)
{
    QFile::remove(aPng);
    const QString page = QString::number(aPage);
    const QFileInfo png(aPng);
    runTool("pdftoppm", {QStringLiteral("-r"), QString::number(aDpi), QStringLiteral("-f"), page, QStringLiteral("-l"),
                         page, QStringLiteral("-singlefile"), QStringLiteral("-png"), aPdf,
                         png.absolutePath() + u'/' + png.completeBaseName()});
    return QFile::exists(aPng);
}

}  // namespace vxtest

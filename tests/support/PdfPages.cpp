/*
 * Runs command-line PDF tools and turns what they print into values a test can compare. The text,
 * page count and text edge functions parse the captured standard output, while rendering discards
 * it and judges by the image file left on disk. Nothing is cached, so each call starts its tool
 * anew and blocks until it ends.
 */
#include "support/PdfPages.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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
    // A tool that cannot start or runs past two minutes fails the wait; one still running is
    // killed when p is destroyed.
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
    // A line such as "Pages:   3" loses its six-character label and is trimmed to give 3.
    for (const QByteArray& line : runTool("pdfinfo", {aPdf}).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

PdfTextEdges pdfTextEdges(const QString& aPdf, int aPage)
{
    const QString page = QString::number(aPage);
    const QString html = QString::fromUtf8(runTool(
        "pdftotext", {QStringLiteral("-bbox"), QStringLiteral("-f"), page, QStringLiteral("-l"), page, aPdf, QStringLiteral("-")}));
    PdfTextEdges edges;
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re")).match(html);
    if (!size.hasMatch())
        return edges;
    const double width = size.captured(1).toDouble(), height = size.captured(2).toDouble();
    QRectF text;
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)")re"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        // Grows one rectangle around all words. Coordinates run from the page's top left, so on a
        // page 595 wide a rightmost word edge at 545 gives a right distance of 50.
        text = text.isNull() ? box : text.united(box);
    }
    if (text.isNull())
        return edges;
    return {text.left(), text.top(), width - text.right(), height - text.bottom(), true};
}

bool renderPdfPage(const QString& aPdf, int aPage, const QString& aPng, int aDpi)
{
    // An image left by an earlier run would make the final existence check succeed after a failed
    // rendering.
    QFile::remove(aPng);
    const QString page = QString::number(aPage);
    const QFileInfo png(aPng);
    // With -singlefile the tool adds only ".png" to the name it is given, so the extension is
    // stripped here and aPng must end in ".png".
    runTool("pdftoppm", {QStringLiteral("-r"), QString::number(aDpi), QStringLiteral("-f"), page, QStringLiteral("-l"),
                         page, QStringLiteral("-singlefile"), QStringLiteral("-png"), aPdf,
                         png.absolutePath() + u'/' + png.completeBaseName()});
    return QFile::exists(aPng);
}

}  // namespace vxtest

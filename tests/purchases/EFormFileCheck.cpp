/*
 * Judges a written e-form file as raw bytes first and as XML afterwards, and reads single values
 * out of it for the tests. The check stops at the first fault and returns it as the assertion's
 * message. The readers work on text lines, not on an XML tree, so they rely on each element
 * starting its own line.
 */
#include "EFormFileCheck.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace vxtest {

namespace {

// A file that cannot be opened gives no bytes, which the check then reports as a missing
// byte-order mark.
QByteArray readAll(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

::testing::AssertionResult eformFileSound(const QString& aPath)
{
    const QByteArray bytes = readAll(aPath);
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return ::testing::AssertionFailure() << "no byte-order mark in " << aPath.toStdString();
    // Equal counts mean that every LF has a CR before it: a\r\nb\n has two LF but one CR LF and
    // fails.
    if (!bytes.endsWith("\r\n") || bytes.count('\n') != bytes.count("\r\n"))
        return ::testing::AssertionFailure() << "a line does not end in CR LF";
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily; making the QString runs it, so hasError means something only after
    // this line.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return ::testing::AssertionFailure() << "not valid UTF-8";

    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), aPath});
    // If xmllint cannot be started, waitForFinished returns false and the file is refused, not
    // passed unchecked.
    if (!lint.waitForFinished(60000) || lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return ::testing::AssertionFailure() << "xmllint: " << lint.readAllStandardError().toStdString();

    QXmlStreamReader xml(bytes);
    int declared = -1, counted = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Fields")) {
            // A missing or non-numeric Count becomes 0, which passes only over an element without
            // fields.
            declared = xml.attributes().value(QLatin1String("Count")).toInt();
            counted = 0;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("Field")) {
            ++counted;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("Fields") && declared != counted) {
            return ::testing::AssertionFailure() << "Fields Count=" << declared << " over " << counted << " fields";
        }
    }
    // atEnd is also true after an error, so the loop's end alone does not prove that the document
    // was read whole.
    if (xml.hasError())
        return ::testing::AssertionFailure() << xml.errorString().toStdString();
    return ::testing::AssertionSuccess();
}

QStringList eformLines(const QString& aPath)
{
    QString text = QString::fromUtf8(readAll(aPath));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The CR LF after the last line leaves one empty piece in the split; only that one is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString eformField(const QStringList& aLines, int aPage, const QString& aName)
{
    int page = 0;
    const QString open = QStringLiteral("<Field Name=\"") + aName + QStringLiteral("\">");
    for (const QString& l : aLines) {
        if (l.startsWith(QStringLiteral("<Page ")))
            ++page;
        // The closing tag is cut by length, so it must end the same line. Entities such as &amp;
        // are returned as written.
        if (page == aPage && l.startsWith(open))
            return l.mid(open.size()).chopped(QStringLiteral("</Field>").size());
    }
    return QStringLiteral("<none>");
}

QString eformAttr(const QStringList& aLines, const QString& aTag, const QString& aAttr, int aNth)
{
    const QRegularExpression re(QStringLiteral("\\b") + aAttr + QStringLiteral("=\"([^\"]*)\""));
    int seen = 0;
    for (const QString& l : aLines)
        if (l.startsWith(QLatin1Char('<') + aTag + QLatin1Char(' ')) && ++seen == aNth) {
            const auto m = re.match(l);
            return m.hasMatch() ? m.captured(1) : QStringLiteral("<no attribute>");
        }
    return QStringLiteral("<none>");
}

}  // namespace vxtest

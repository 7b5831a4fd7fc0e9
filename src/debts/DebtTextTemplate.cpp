/*
 * Turns a text template into the rows of a debt printout. readDebtTemplate splits the file into
 * lines, and debtTemplateOf takes out the width directive and changes named tags into the numbered
 * ones the filling looks for. fillDebtTemplate then overwrites header tags in place, so the
 * columns keep their positions, until a line tag or the words tag takes the line over and writes
 * rows of its own.
 */
#include "debts/DebtTextTemplate.h"

#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "debts/DebtPrintTags.h"
#include "debts/DrCrLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vx {

namespace {

const QString kWidthDirective = QStringLiteral("@WIDTH=");

[[noreturn]] void raiseIo(int aErrno, const QString& aFileName)
{
    throw EVexadorException(ioResultOf(aErrno, aFileName), QDir::toNativeSeparators(aFileName));
}

QByteArray readWhole(const QString& aFileName)
{
    const QByteArray path = QFile::encodeName(aFileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        raiseIo(errno, aFileName);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // An interrupted read took no bytes and is simply repeated.
            if (errno == EINTR)
                continue;
            // Saved first because close may change errno. A directory opens for reading and fails
            // only here, so EISDIR is kept apart; other failures are reported as EIO.
            const int failure = errno;
            ::close(fd);
            raiseIo(failure == EISDIR ? EISDIR : EIO, aFileName);
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

QString rightTrimmed(const QString& aText)
{
    qsizetype n = aText.size();
    while (n > 0 && aText[n - 1] == u' ')
        --n;
    return aText.left(n);
}

QString tagText(int aTag) { return TemplateFieldName(aTag); }

// The field at aPos: "@NN" and the blanks after it.
int fieldWidth(const QString& aLine, qsizetype aPos)
{
    // A tag followed by four blanks is a field of 3 + 4 = 7 characters.
    qsizetype end = aPos + 3;
    while (end < aLine.size() && aLine[end] == u' ')
        ++end;
    return int(end - aPos);
}

// The value written over the field from its first character, the "@NN" blanked first.
// Gives where the line goes on after the field's start.
qsizetype put(QString& aLine, qsizetype aPos, int aWidth, const QString& aValue)
{
    aLine.replace(aPos, 3, QStringLiteral("   "));
    // Cutting to the field's width keeps the line's length and the columns after it. In a field of
    // 7, "12,50" leaves two blanks and the search goes on 5 characters after the start; an empty
    // value still moves it on by 3.
    const QString v = rightTrimmed(aValue).left(aWidth);
    aLine.replace(aPos, v.size(), v);
    return aPos + std::max<qsizetype>(3, v.size());
}

void blankTag(QString& aLine, int aTag)
{
    const QString tag = tagText(aTag);
    for (qsizetype pos = aLine.indexOf(tag); pos >= 0; pos = aLine.indexOf(tag, pos))
        aLine.replace(pos, 3, QStringLiteral("   "));
}

// One row of a block over aLine: each line tag at its first place; a second place of a
// line tag and the header tags the block leaves unfilled are blank.
QString blockRow(QString aRow, int aLowest, DebtTagSource& aValues, const drcr_line_record_type& aLine, int aRowNo,
                 int64_t aRunning)
{
    for (const int tag : debtPrintTags().lineTags()) {
        const qsizetype pos = aRow.indexOf(tagText(tag));
        if (pos < 0)
            continue;
        const int width = fieldWidth(aRow, pos);
        put(aRow, pos, width, aValues.lineValue(tag, width, aLine, aRowNo, aRunning));
        blankTag(aRow, tag);
    }
    // Tags below aLowest were filled before the block began, since fillDebtTemplate goes through
    // the numbers upwards; only the higher ones can still stand here.
    for (int tag = aLowest + 1; tag <= kDebtPrintTagCount; ++tag)
        blankTag(aRow, tag);
    return rightTrimmed(aRow);
}

void writeBlock(const QString& aLine, int aLowest, DebtTagSource& aValues, const TDrCrLineCollection& aLines,
                int32_t aFrom, int32_t aTo, QStringList& aRows)
{
    int rowNo = 0;
    int64_t running = 0;
    for (const drcr_line_class_type* item : aLines) {
        const drcr_line_record_type& l = item->Line;
        // Stopping at the first later date needs the lines in date order.
        if (l.Date > aTo)
            break;
        // Lines before aFrom count in the running sum but get no row or number: with 100 before
        // the period and 50 in it, the first row is number 1 with a running sum of 150.
        running += drcrLineRoundedNet(l);
        if (l.Date < aFrom)
            continue;
        aRows << blockRow(aLine, aLowest, aValues, l, ++rowNo, running);
    }
}

void writeWords(const QString& aLine, qsizetype aPos, int aFieldWidth, int aLineWidth, DebtTagSource& aValues,
                QStringList& aRows)
{
    QString first, rest;
    WrapAtWidth(aValues.words(), aFieldWidth % 256, first, rest);
    // The first row keeps the text before the field and drops what stood after it; further rows
    // start at the left edge and use the line's width.
    aRows << rightTrimmed(aLine.left(aPos) + first);
    const int width = aLineWidth % 256;
    while (!rest.isEmpty()) {
        if (width == 0) {
            aRows << rightTrimmed(rest);
            break;
        }
        const QString text = rest;
        WrapAtWidth(text, width, first, rest);
        // Without this exit the rest would never get shorter and the loop would not end.
        if (first.isEmpty()) {  // nothing fits: the rest as it is
            aRows << rightTrimmed(text);
            break;
        }
        aRows << rightTrimmed(first);
    }
}

}  // namespace

DebtTextTemplate debtTemplateOf(const QStringList& aLines)
{
    DebtTextTemplate t;
    for (const QString& line : aLines) {
        const qsizetype at = line.indexOf(kWidthDirective);
        if (at < 0) {
            t.Lines << line;
            continue;
        }
        bool ok = false;
        const int width = line.mid(at + kWidthDirective.size()).trimmed().toInt(&ok);
        // The directive's line is left out of the template even when its number can't be read; the
        // width then stays as it was. The last readable directive wins.
        if (ok)
            t.Width = width;
    }
    for (QString& line : t.Lines) {
        for (int n = 1; n <= kDebtPrintTagCount; ++n) {
            const QString name = u'@' + debtPrintTags().name(n);
            // Padding to the name's length holds the columns in place and gives the field at least
            // the width of the name.
            if (line.contains(name))
                line.replace(name, tagText(n).leftJustified(name.size()));
        }
    }
    return t;
}

DebtTextTemplate readDebtTemplate(const QString& aFileName)
{
    QByteArray bytes = readWhole(aFileName);
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // A last line without a line break is still taken, while a break at the very end adds no
        // empty line.
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines << Kbl2String(line);
        start = end + 1;
    }
    return debtTemplateOf(lines);
}

QStringList fillDebtTemplate(const DebtTextTemplate& aTemplate, DebtTagSource& aValues,
                             const TDrCrLineCollection& aLines, int32_t aFrom, int32_t aTo)
{
    QStringList rows;
    for (const QString& templateLine : aTemplate.Lines) {
        // The padding also widens a field at the end of the line, up to the template's width; a
        // longer line is not cut.
        QString line = templateLine.leftJustified(aTemplate.Width);
        bool ownRows = false;  // a block or the words wrote this line's rows
        // A block or the words write the line's rows themselves; the tags after them on
        // the line are not filled.
        for (int n = 1; n <= kDebtPrintTagCount && !ownRows; ++n) {
            const QString tag = tagText(n);
            qsizetype pos = line.indexOf(tag);
            while (pos >= 0 && !ownRows) {
                const int width = fieldWidth(line, pos);
                if (debtPrintTags().isLine(n)) {
                    // One call fills all the line tags of this line, so the first one found ends
                    // the search.
                    writeBlock(line, n, aValues, aLines, aFrom, aTo, rows);
                    ownRows = true;
                } else if (n == 40) {
                    writeWords(line, pos, width, aTemplate.Width, aValues, rows);
                    ownRows = true;
                } else {
                    // The search goes on behind the value just written, so a value that holds the
                    // same tag text is not filled again.
                    pos = line.indexOf(tag, put(line, pos, width, aValues.headerValue(n, width)));
                }
            }
        }
        if (!ownRows)
            rows << rightTrimmed(line);
    }
    return rows;
}

}  // namespace vx

/*
 * Composes the note about a written file, with its size on request, and hands it to a form to
 * show.
 */
#include "shell/WrittenFile.h"

#include "shell/Lookup.h"

#include <QDir>
#include <QFileInfo>

QString FileSizeText(qint64 aBytes)
{
    if (aBytes < 1024)
        return QStringLiteral("%1 B").arg(aBytes);
    // 3482 bytes is under 1048576, so it is divided by 1024 and gives "3,4 kB"; number() writes a
    // point whatever the locale, hence the replacement.
    const bool mega = aBytes >= 1024 * 1024;
    const double v = double(aBytes) / (mega ? 1024.0 * 1024.0 : 1024.0);
    return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
           (mega ? QStringLiteral(" MB") : QStringLiteral(" kB"));
}

QString WrittenFileNote(const QString& aWhat, const QString& aPath, bool aWithSize)
{
    QString text = aWhat + QStringLiteral(": ") + QDir::toNativeSeparators(aPath);
    if (aWithSize)
        text += QStringLiteral(" (") + FileSizeText(QFileInfo(aPath).size()) + QLatin1Char(')');
    return text;
}

void TellWrittenFile(TLookupForm& aForm, const QString& aWhat, const QString& aPath, bool aWithSize)
{
    aForm.ShowNote(WrittenFileNote(aWhat, aPath, aWithSize));
}

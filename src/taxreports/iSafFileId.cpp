#include "taxreports/iSafFileId.h"

#include "data/DUtils.h"
#include "taxreports/iSafValues.h"

#include <QDir>

namespace {

const QString kPrefix = QStringLiteral("iSAF_");
const QString kExtension = QStringLiteral(".XML");

// Up to aMost digits at the end of aText, taken off it.
QString takeTrailingDigits(QString& aText, int aMost)
{
    int n = 0;
    while (n < aMost && n < aText.size() && aText.at(aText.size() - 1 - n).isDigit()
           && aText.at(aText.size() - 1 - n).unicode() < 128)
        ++n;
    const QString digits = aText.right(n);
    aText.chop(n);
    return digits;
}

}  // namespace

QString iSafPeriodOf(int32_t aDate)
{
    QString period;
    for (const QChar c : IntDate2Str(aDate).left(5))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            period += c;
    return period;
}

QString iSafRandomPart(int aNumber) { return QString::number(10000 + aNumber).right(4); }

TiSAF_unique_Id SplitTypedFileId(const QString& aText)
{
    QString rest = aText;
    TiSAF_unique_Id id;
    id.Rndm = takeTrailingDigits(rest, 4);
    id.Part = takeTrailingDigits(rest, 2);
    id.Period = takeTrailingDigits(rest, 4);
    id.Company = rest;
    return id;
}

// The schema takes a part number of 1 to 20 characters: an empty one is refused here, not by the file's check.
bool IsValidISafFileId(const QString& aText)
{
    return !aText.isEmpty() && aText.size() <= kiSafFileIdLength && IsTaxFileId(aText);
}

QString iSafPathWithId(const QString& aPath, const QString& aId)
{
    const int at = aPath.indexOf(kPrefix);
    return at < 0 ? aPath : aPath.left(at + kPrefix.size()) + aId + kExtension;
}

QString iSafDefaultPath(const QString& aFolder, const QString& aId)
{
    return aFolder + QDir::separator() + kPrefix + aId + kExtension;
}

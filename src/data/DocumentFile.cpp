#include "data/DocumentFile.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/SysUtils.h"

#include <QCryptographicHash>

namespace {

// Bytes of a file name's stem (UTF-8), well under the 255 of the file systems, the company and
// the extension beside it.
constexpr qsizetype kDocumentBytes = 150;
constexpr qsizetype kCompanyBytes = 60;

// The longest head of aText of at most aBytes bytes in UTF-8, cut between characters.
QString headOfBytes(const QString& aText, qsizetype aBytes)
{
    QString head;
    qsizetype used = 0;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const qsizetype n = aText.at(i).isHighSurrogate() && i + 1 < aText.size() ? 2 : 1;
        const qsizetype bytes = aText.mid(i, n).toUtf8().size();
        if (used + bytes > aBytes)
            break;
        head += aText.mid(i, n);
        used += bytes;
        i += n - 1;
    }
    return head;
}

QString simplified(const QString& aText)
{
    QString text = aText.simplified();
    // A leading dot would hide the file.
    while (text.startsWith(u'.') || text.startsWith(u' '))
        text.remove(0, 1);
    return text;
}

}  // namespace

QString DocumentFileCompany()
{
    const QString code = CurrentCompanyCode.text().trimmed();
    if (!code.isEmpty())
        return code;
    const QStringList title = vx::companyTitleLines();
    return title.isEmpty() ? QString() : title.first().trimmed();
}

QString DocumentFileName(const QString& aDocument, const QString& aExtension)
{
    QString document = simplified(aDocument);
    document = document.isEmpty() ? QStringLiteral("_") : DocumentFileNamePart(document);
    if (document.toUtf8().size() > kDocumentBytes) {
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(document.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
        document = headOfBytes(document, kDocumentBytes - 9).trimmed() + u' ' + digest;
    }
    const QString company = simplified(DocumentFileCompany());
    if (!company.isEmpty())
        document += u' ' + headOfBytes(DocumentFileNamePart(company), kCompanyBytes).trimmed();
    return SpoolFolder + document + u'.' + aExtension;
}

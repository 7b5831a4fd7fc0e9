/*
 * Loads an .xlsx file into a map of part bytes plus a list of names, lets callers change parts in
 * memory, and writes them back in list order. read() goes through ZipReader and applies its own
 * limits on top of the reader's refusals; write() hands the parts to ZipWriter, which creates the
 * archive in close(). parts_ and order_ must hold the same names, since write() looks up each
 * listed name with at(). Zip errors leave both functions as EWorkbookError.
 */
#include "platform/workbook/XlsxPackage.h"

#include "platform/workbook/Workbook.h"
#include "platform/zip/ZipArchive.h"

namespace vx::xlsx {

namespace {

const QString kCannotOpen = QStringLiteral("Nepavyko atidaryti failo %1.");
const QString kNotPackage = QStringLiteral("Failas %1 nėra .xlsx darbaknygė.");
const QString kOutside = QStringLiteral("Failas %1 atmestas: įrašas „%2“ išeina už paketo ribų.");
const QString kLink = QStringLiteral("Failas %1 atmestas: įrašas „%2“ yra nuoroda.");
const QString kEncrypted = QStringLiteral("Failas %1 atmestas: įrašas „%2“ užšifruotas.");
const QString kTooLarge = QStringLiteral("Failas %1 atmestas: dalis „%2“ per didelė.");
const QString kTooMany = QStringLiteral("Failas %1 atmestas: per daug dalių.");
const QString kDtd = QStringLiteral("Failas %1 atmestas: dalyje „%2“ yra DTD.");
const QString kSaveFailed = QStringLiteral("Nepavyko įrašyti failo %1");
// part() returns a reference, so a missing part needs an object that outlives the call.
const QByteArray kEmpty;

bool isXmlPart(const QString& name)
{
    return name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".rels"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".vml"), Qt::CaseInsensitive);
}

// The kit's refusals in the workbook's words.
EWorkbookError workbookError(const zip::EZipError& e, const QString& fileName)
{
    // Faults without a case of their own, such as a damaged entry or a file that is no zip, end in
    // the default branch as "not an .xlsx workbook".
    switch (e.fault()) {
    case zip::ZipFault::CannotOpen: return EWorkbookError(kCannotOpen.arg(fileName));
    case zip::ZipFault::Outside: return EWorkbookError(kOutside.arg(fileName, e.entry()));
    case zip::ZipFault::Link: return EWorkbookError(kLink.arg(fileName, e.entry()));
    case zip::ZipFault::Encrypted: return EWorkbookError(kEncrypted.arg(fileName, e.entry()));
    case zip::ZipFault::TooLarge: return EWorkbookError(kTooLarge.arg(fileName, e.entry()));
    default: return EWorkbookError(kNotPackage.arg(fileName));
    }
}

}  // namespace

XlsxPackage XlsxPackage::read(const QString& fileName)
{
    try {
        const zip::ZipReader zip(fileName);
        const QList<zip::ZipEntry>& entries = zip.entries();
        // Folder entries count towards this limit too, since it is checked on the raw entry list
        // before the loop skips them.
        if (entries.size() > kMaxParts)
            throw EWorkbookError(kTooMany.arg(fileName));
        XlsxPackage package;
        qint64 total = 0;
        for (int i = 0; i < entries.size(); ++i) {
            const zip::ZipEntry& entry = entries[i];
            if (entry.kind == zip::ZipEntryKind::Link)
                throw EWorkbookError(kLink.arg(fileName, entry.name));
            if (entry.kind == zip::ZipEntryKind::Folder)
                continue;  // a folder entry carries nothing
            QByteArray bytes = zip.read(i, kMaxPartBytes);
            total += bytes.size();
            // The sum is checked after each part: eight parts of 64 MiB make exactly 512 MiB and
            // pass, and one more byte is refused.
            if (total > kMaxPackageBytes)
                throw EWorkbookError(kTooLarge.arg(fileName, entry.name));
            if (isXmlPart(entry.name) && (bytes.contains("<!DOCTYPE") || bytes.contains("<!ENTITY")))
                throw EWorkbookError(kDtd.arg(fileName, entry.name));
            // When a name occurs twice, the later bytes replace the earlier ones but the name
            // keeps its first place, so order_ holds no duplicates.
            if (!package.parts_.count(entry.name))
                package.order_ << entry.name;
            package.parts_[entry.name] = std::move(bytes);
        }
        return package;
    } catch (const zip::EZipError& e) {
        throw workbookError(e, fileName);
    }
}

const QByteArray& XlsxPackage::part(const QString& name) const
{
    const auto it = parts_.find(name);
    return it == parts_.end() ? kEmpty : it->second;
}

// A new name goes to the end of the order; an existing part keeps its place and gets new bytes.
void XlsxPackage::setPart(const QString& name, const QByteArray& bytes)
{
    if (!parts_.count(name))
        order_ << name;
    parts_[name] = bytes;
}

void XlsxPackage::removePart(const QString& name)
{
    parts_.erase(name);
    order_.removeAll(name);
}

void XlsxPackage::write(const QString& fileName) const
{
    // addBytes() also refuses names that lead out of the archive, so a bad name given to setPart()
    // shows up here as a failed save.
    try {
        zip::ZipWriter zip(fileName);
        for (const QString& name : order_)
            zip.addBytes(name, parts_.at(name));
        zip.close();
    } catch (const zip::EZipError&) {
        throw EWorkbookError(kSaveFailed.arg(fileName));
    }
}

}  // namespace vx::xlsx

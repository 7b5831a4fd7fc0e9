/*
 * Decides what may be stored in the register of companies and makes the folders its entries name.
 * An edited entry passes through validate, which checks the code, then the folder, then the
 * default flag, and returns the finished record without writing it; createCompanyFolder is a
 * separate step for the caller. All searches and reads share one file and move its current record,
 * so validate reads its own entry last. A refusal leaves as an exception whose text is meant for
 * the user.
 */
#include "ledger/OpfRegister.h"
#include "platform/files/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/NewCompanyMark.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "platform/files/FolderText.h"

namespace vx {


FolderNotCreated::FolderNotCreated(const QString& aFolder, const QString& aFault)
    : Error(QStringLiteral("Nepavyko sukurti katalogo %1: %2").arg(aFolder, aFault))
{
}

FolderOfTheProgram::FolderOfTheProgram(const QString& aFolder)
    : Error(QStringLiteral("Katalogas %1 yra pačios programos katalogas: jame įmonės duomenys nelaikomi. Kiekviena įmonė "
                           "turi turėti savo katalogą: nurodykite kitą (naują arba tuščią) katalogą.")
                .arg(aFolder))
{
}

FolderTooLong::FolderTooLong(const QString& aFolder, qsizetype aLength)
    : Error(QStringLiteral("Katalogo kelias %1 per ilgas (ženklų: %2): įmonių sąraše telpa ne ilgesnis kaip %3 ženklų "
                           "kelias. Nurodykite katalogą trumpesniu keliu.")
                .arg(aFolder, QString::number(aLength), QString::number(PathStr::MaxLength)))
{
}

FolderShared::FolderShared(const QString& aFolder, const QString& aOtherCode)
    : Error(QStringLiteral("Kataloge %1 jau laikomi įmonės \"%2\" duomenys. Kiekviena įmonė turi turėti savo katalogą: "
                           "nurodykite kitą (naują arba tuščią) katalogą.")
                .arg(aFolder, aOtherCode))
{
}

namespace {

// One spelling of a folder: cleaned, with its separator, and through its links when it exists.
QString sameFolderKey(const QString& aFolder)
{
    // canonicalFilePath follows links but is empty for a folder that does not exist yet, so the
    // cleaned path stands in for it then.
    const QString clean = QDir::cleanPath(aFolder);
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return withTrailingSeparator(canonical.isEmpty() ? clean : canonical);
}

}  // namespace

QString offeredCompanyFolder(const QString& aCode)
{
    QString name = aCode.trimmed();
    // A code "A/B:1" gives the folder "A_B_1": a separator in the code must not add a folder
    // level.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    // These two names would mean the program root and its parent; they become "_" and "__".
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.fill(QLatin1Char('_'));
    // An empty code yields HomeFolder itself, a folder that validate refuses.
    return withTrailingSeparator(HomeFolder + name);
}

void createCompanyFolder(const QString& aFolder, bool aNewCompany)
{
    if (aFolder.isEmpty())
        return;
    if (const QString fault = makeFoldersFault(aFolder); !fault.isEmpty())
        throw FolderNotCreated(aFolder, fault);
    // The mark needs the folder to exist, so it comes second. If it cannot be written the folder
    // stays, but the caller still gets the exception.
    if (aNewCompany && !markNewCompany(aFolder))
        throw FolderNotCreated(aFolder, QStringLiteral("į jį įrašyti nepavyko."));
}

bool opfCodeLess(const open_file_record_type& a, const open_file_record_type& b)
{
    return QString::compare(Kbl2String(a.Name.raw()), Kbl2String(b.Name.raw()), Qt::CaseInsensitive) < 0;
}

std::vector<OpfEntry> OpfRegister::entries()
{
    std::vector<OpfEntry> result;
    TKeyBuff key{};
    file_.ldPosition = ldpNONE;
    for (;;) {
        OpfEntry entry;
        file_.xNextRecord(keys::OPF::Name, key, entry.Position, &entry.Record);
        if (!file_.IsamOK)
            break;
        result.push_back(entry);
    }
    // Codes that differ only in case compare as equal and keep the order in which the key gave
    // them.
    std::stable_sort(result.begin(), result.end(),
                     [](const OpfEntry& a, const OpfEntry& b) { return opfCodeLess(a.Record, b.Record); });
    return result;
}

open_file_record_type OpfRegister::read(int32_t aPosition)
{
    file_.GetDirect(aPosition);
    open_file_record_type r;
    std::memcpy(&r, file_.Data(), sizeof r);
    return r;
}

int32_t OpfRegister::defaultPosition()
{
    TKeyBuff key{};
    key[0] = 'T';
    int32_t position = 0;
    open_file_record_type r;
    file_.FindRecord(keys::OPF::Default, key, position, &r);
    // 0 serves as "no default", so callers never take it for a record's position.
    return file_.IsamOK ? position : 0;
}

open_file_record_type OpfRegister::validate(OpfEdit& aEdit, const QByteArray& aOldCode, int32_t aPosition)
{
    const code_type code = String2Code(aEdit.Code);
    if (code.raw().isEmpty())
        throw EVexadorException(1087, QStringLiteral("Kodas"));
    // An entry whose code changed may still find its own record; only a hit at another position is
    // a repeat.
    if (code.raw() != aOldCode || aPosition == 0) {
        TKeyBuff key{};
        std::memcpy(key, code.Chars, sizeof code.Chars);
        int32_t found = 0;
        open_file_record_type other;
        file_.FindRecord(keys::OPF::Name, key, found, &other);
        if (file_.IsamOK && found != aPosition)
            throw EVexadorException(1094, QStringLiteral("Kodas"),
                                    QStringLiteral("\"%1\"").arg(Kbl2String(code.raw())));
    }
    // The separator is added before the length is measured, so it counts towards the limit, which
    // is compared with the stored bytes.
    aEdit.Folder = withTrailingSeparator(aEdit.Folder);
    const QByteArray folder = String2Kbl(aEdit.Folder);
    if (folder.size() > qsizetype(PathStr::MaxLength))
        throw FolderTooLong(aEdit.Folder, folder.size());
    // Only these folders themselves are refused; a folder below the program root, as
    // offeredCompanyFolder proposes, passes.
    for (const QString& own : {HomeFolder, SysFolder, GeneralFolder, ArchiveFolder, SpoolFolder})
        if (sameFolderKey(aEdit.Folder) == sameFolderKey(own))
            throw FolderOfTheProgram(aEdit.Folder);
    if (const QString other = folderUser(aEdit.Folder, aPosition); !other.isEmpty())
        throw FolderShared(aEdit.Folder, other);
    // A second default could come from another station meanwhile; the register keeps one.
    const char isDefault = aEdit.Default && !otherDefault(aPosition) ? 'T' : 'N';
    // The searches moved the file: the entry is read again last.
    open_file_record_type r{};
    if (aPosition != 0)
        r = read(aPosition);
    // Only the edited fields are replaced: whatever else a stored entry holds is kept, and a new
    // entry starts zeroed.
    r.Name = code;
    r.Path.setRaw(folder);
    r.Default = isDefault;
    r.Date = aEdit.Date;
    return r;
}

QString OpfRegister::folderUser(const QString& aFolder, int32_t aPosition)
{
    const QString key = sameFolderKey(aFolder);
    // Both sides go through sameFolderKey, so another spelling of a folder, or a link to it, is
    // still found.
    for (const OpfEntry& e : entries())
        if (e.Position != aPosition && sameFolderKey(Kbl2String(e.Record.Path.raw())) == key)
            return Kbl2String(e.Record.Name.raw());
    return {};
}

}  // namespace vx

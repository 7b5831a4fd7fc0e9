/*
 * Ties each catalogue file to its path, its create buffer and the check of its layout on opening.
 * Open works in a fixed order: the path must exist, a missing file is made from the catalogue and
 * opened again, the field description is attached, and the statistics then serve both the position
 * state and the layout check. That check compares the statistics with the table of old layouts
 * first and with the catalogue afterwards, so an old file is reported by its version rather than
 * as unknown. OpenOrCreateDataFile shares the create buffer but does no layout check.
 */
#include "data/Vexa_DB.h"

#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_Dsc.h"
#include "data/lBtrErr.h"

#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

constexpr int kStatHeader = 16;  // bytes of the statistics answer before its first segment

// A segment of the statistics answer, named by its byte offset there, and what it must hold.
struct SegAt {
    uint16_t At;
    uint16_t Pos;
    uint16_t Len;
};

// One layout the program wrote in an earlier version. Keys -1 accepts any key count;
// DupAt names the segment whose duplicates flag must equal Dup; Version 0 marks a layout
// of no known version.
struct OldLayout {
    // Segs and DupAt tell apart layouts whose record length and key count are equal; left at their
    // defaults they test nothing.
    db_type Db;
    uint16_t RecLen;
    int8_t Keys;
    uint8_t Version;
    std::initializer_list<SegAt> Segs = {};
    uint16_t DupAt = 0;
    bool Dup = false;
};

// Tested in this order; the first match names the version.
const OldLayout kOldLayouts[] = {
    {dbCUST, 282, 2, 206}, {dbCUST, 390, 3, 210}, {dbCUST, 398, 3, 212}, {dbCUST, 410, 3, 213},
    {dbCUST, 420, 3, 247}, {dbCUST, 432, -1, 253}, {dbCUST, 663, -1, 254}, {dbCUST, 556, -1, 255},

    {dbMPTH, 298, -1, 206}, {dbMPTH, 303, -1, 212}, {dbMPTH, 315, 3, 215}, {dbMPTH, 319, -1, 223},
    {dbMPTH, 510, -1, 254}, {dbMPTH, 574, -1, 255},

    {dbBANK, 179, -1, 206}, {dbBANK, 266, -1, 212}, {dbBANK, 269, -1, 240}, {dbBANK, 343, -1, 254},

    {dbPDHD, 326, 4, 204,
     {{32, 1, 10}, {48, 11, 10}, {64, 11, 10}, {80, 21, 54}, {96, 75, 10}, {112, 85, 5}, {128, 90, 5}}},
    {dbPDHD, 326, 4, 206,
     {{32, 1, 10}, {48, 11, 10}, {64, 75, 10}, {80, 11, 10}, {96, 75, 10}, {112, 75, 10}, {128, 11, 10},
      {144, 21, 54}}},
    {dbPDHD, 329, 4, 0},
    {dbPDHD, 330, 4, 213, {}, 32, true}, {dbPDHD, 330, 4, 224, {}, 32, false},
    {dbPDHD, 370, -1, 233}, {dbPDHD, 386, -1, 253}, {dbPDHD, 451, -1, 255},

    {dbPDLN, 111, 3, 204}, {dbPDLN, 121, 3, 210},
    {dbPDLN, 135, 4, 213, {}, 48, true}, {dbPDLN, 135, 4, 224, {}, 48, false},
    {dbPDLN, 155, -1, 240}, {dbPDLN, 198, -1, 255},

    {dbINVC, 1166, 4, 211}, {dbINVC, 1154, 4, 210}, {dbINVC, 146, 4, 212}, {dbINVC, 155, -1, 224},
    {dbINVC, 162, -1, 232}, {dbINVC, 266, -1, 254}, {dbINVC, 298, -1, 255},

    {dbINLN, 112, -1, 224}, {dbINLN, 140, -1, 232}, {dbINLN, 183, -1, 233}, {dbINLN, 184, -1, 253},
    {dbINLN, 248, -1, 255},

    {dbWAYB, 1158, 5, 210}, {dbWAYB, 1170, 5, 212}, {dbWAYB, 1188, -1, 255},

    {dbPERS, 711, 4, 212}, {dbPERS, 717, 4, 222}, {dbPERS, 719, -1, 254}, {dbPERS, 830, -1, 255},

    {dbAVHD, 17, 2, 222}, {dbAVHD, 19, -1, 255},
    {dbAVLN, 102, -1, 255},

    {dbWPHD, 39, 2, 222}, {dbWPHD, 41, 2, 225}, {dbWPHD, 73, -1, 251}, {dbWPHD, 89, -1, 255},
    {dbWPLN, 484, -1, 225}, {dbWPLN, 496, -1, 251}, {dbWPLN, 502, -1, 254}, {dbWPLN, 576, -1, 255},

    {dbJOB, 92, -1, 255},

    {dbFAHD, 230, 3, 213}, {dbFAHD, 246, 3, 213}, {dbFAHD, 252, 3, 222}, {dbFAHD, 290, -1, 252},
    {dbFAHD, 340, -1, 255},
    {dbFALN, 28, 3, 213, {}, 48, true}, {dbFALN, 28, 3, 255, {}, 48, false},

    {dbPCHD, 186, 5, 214, {}, 48, false}, {dbPCHD, 186, 5, 224, {}, 48, true}, {dbPCHD, 190, -1, 255},
    {dbPCLN, 119, -1, 224}, {dbPCLN, 142, -1, 255},

    {dbPRNT, 41, 1, 215},

    {dbDCHD, 41, -1, 250}, {dbDCHD, 112, -1, 255},
    {dbDCLN, 140, -1, 233}, {dbDCLN, 166, -1, 235}, {dbDCLN, 204, -1, 255},
    {dbOAHD, 124, 4, 222}, {dbOAHD, 126, -1, 255},
    {dbOALN, 51, 3, 222}, {dbOALN, 53, -1, 255},

    {dbACCT, 587, -1, 236}, {dbACCT, 502, -1, 255},
    {dbGLJL, 38, -1, 236},
    {dbGLTH, 222, -1, 255},
    {dbGLTD, 87, -1, 236}, {dbGLTD, 31, -1, 255},
    {dbRPLN, 84, -1, 236},
    {dbTRAN, 1030, -1, 255},
    {dbWEXT, 235, -1, 255},
};

// Turns a byte offset into an index: 16 gives segment 0, 48 gives (48 - 16) / 16 = 2. The offset
// must be at least 16, as a smaller one points into the header.
const TKeyDescription& segmentAt(const TBtrieveAlternateFileStat& stat, uint16_t at)
{
    return stat.Keys[(at - kStatHeader) / 16];
}

// Every condition given in the row must hold. A dbPDLN file of 135 bytes and 4 keys is version 213
// when its third segment (offset 48) allows duplicates, and 224 when it does not.
bool matches(const OldLayout& old, const TBtrieveAlternateFileStat& stat)
{
    if (stat.RecordLen != old.RecLen || (old.Keys >= 0 && stat.NumOfIdx != old.Keys))
        return false;
    for (const SegAt& s : old.Segs) {
        const TKeyDescription& k = segmentAt(stat, s.At);
        if (k.KeyPosition != s.Pos || k.KeyLength != s.Len)
            return false;
    }
    // Offset 0 lies in the header and can never name a segment, so it serves as "no duplicates
    // test".
    return old.DupAt == 0 || bool(segmentAt(stat, old.DupAt).KeyFlags & kfDUP) == old.Dup;
}

// None accepts the file as it is, CatalogueOnly compares it with the catalogue alone, and
// OldLayouts goes through the old layouts before that.
enum class LayoutCheck { None, CatalogueOnly, OldLayouts };

LayoutCheck layoutCheckOf(db_type db)
{
    switch (db) {
    case dbCID:
    case dbPAL:
    case dbPDAT:
    case dbMSG:
    case dbPAD10:
        return LayoutCheck::None;
    case dbNONE:
    case dbOPF:
    case dbRATE:
    case dbRPHD:
    case dbWDED:
        return LayoutCheck::CatalogueOnly;
    default:
        // Relies on the order of db_type: dbPPK and every member after it go unchecked, while a
        // new member placed before it gets the full check by default.
        return db >= dbPPK ? LayoutCheck::None : LayoutCheck::OldLayouts;
    }
}

[[noreturn]] void raiseUnknownLayout(const QByteArray& fileName)
{
    throw EVexadorException(1135, QStringLiteral("Nežinoma"), Kbl2String(fileName));
}

QString folderOf(db_type db)
{
    switch (DbFolderKind[db]) {
    case db_folder_kind::Company:
        return CompanyFolder;
    case db_folder_kind::Shared:
        return GeneralFolder;
    default:
        return {};
    }
}

// Low byte first, whatever the machine's byte order: 590 (0x024E) is stored as 4E 02.
void put16(QByteArray& buf, int at, uint16_t v)
{
    buf[at] = char(v & 0xFF);
    buf[at + 1] = char(v >> 8);
}

}  // namespace

namespace vx {

QString dataFileName(db_type aDb) { return QStringLiteral("vexa") + QLatin1String(DbFileCode[aDb]) + QStringLiteral(".DB"); }

QByteArray dataFilePath(db_type aDb)
{
    const QString folder = folderOf(aDb);
    if (DbFileCode[aDb][0] == '\0' || folder.isEmpty())
        return {};
    return String2Kbl(folder + vx::dataFileName(aDb));
}

// The header holds the record length at 0, the page size at 2, the key count at 4 and the file
// flags at 10; the other bytes stay zero. The key count counts keys, not segments: dbGLTH has 6
// keys in 9 segments, so its header and segments take 16 + 9 * 16 = 160 bytes.
QByteArray dataFileCreateBuffer(db_type aDb, bool aVariable)
{
    const IsamDatIndDescrAr segs = DbIndDescr(aDb);
    QByteArray buf(kStatHeader + 16 * int(segs.size()), '\0');
    put16(buf, 0, DbRecordLength[aDb]);
    put16(buf, 2, DbPageSize[aDb]);
    put16(buf, 4, DbKeyCount[aDb]);
    put16(buf, 10, aVariable ? 1 : 0);
    // Only the key specification is copied; the caption beside it in the catalogue entry is not
    // part of the buffer.
    for (std::size_t i = 0; i < segs.size(); ++i)
        std::memcpy(buf.data() + kStatHeader + 16 * i, &segs[i].Specs, sizeof(TKeyDescription));
    if (DbUsesAltColSeq(aDb))
        buf.append(reinterpret_cast<const char*>(&VexaAltColSeq), sizeof VexaAltColSeq);
    return buf;
}

}  // namespace vx

TVexaBtrieve::TVexaBtrieve(db_type aDb)
{
    IsamOK = false;
    ldPosition = ldpNONE;
    ldDb = aDb;
    // The path is built from the folders as they stand now, so the folders must be set before the
    // object is constructed.
    fName = vx::dataFilePath(aDb);
    SetUseChunkOperation(false);
}

TVexaBtrieve::~TVexaBtrieve() = default;

void TVexaBtrieve::Open()
{
    // An open file keeps its description and is not checked again.
    if (Active())
        return;
    if (fName.isEmpty() && DbFileCode[ldDb][0] != '\0')
        // No company (or shared folder) yet: the engine would take the bare name as a
        // file of the current folder.
        throw EVexadorException(1002, vx::dataFileName(ldDb));
    try {
        TBtrieve::Open();
    } catch (const EBtrieveException& e) {
        // Only a missing file may lead to creation; any other status, such as a locked file, must
        // reach the caller with the file untouched.
        if (e.ErrorCode() != vxbtr::kFileNotFound)
            throw;
        CreateFromCatalogue();
        TBtrieve::Open();
    }

    // Must come before CheckLayout, which dereferences DDDPtr for dbWEXT.
    DDDPtr = DataDescrOf(ldDb);
    if (!DDDPtr)
        throw EVexadorException(1036, QStringLiteral("Db Resource"), {}, {}, ldDb);
    DIDPtr = DbIndDescr(ldDb);

    TBtrieveAlternateFileStat stat;
    GetFileStatus(stat);
    ldPosition = stat.NumOfRec > 0 ? ldpNONE : ldpEMPTY;
    CheckLayout(stat);
}

void TVexaBtrieve::Close()
{
    DDDPtr.reset();
    TBtrieve::Close();
}

void TVexaBtrieve::RaiseOldVersion(uint8_t aVersion, const QByteArray& aFileName)
{
    throw EVexadorException(1135, QString::number(aVersion), Kbl2String(aFileName));
}

void TVexaBtrieve::CreateFromCatalogue()
{
    const QByteArray buf = vx::dataFileCreateBuffer(ldDb);
    // The create call passes the wrapper's key number; files are made with key number 0.
    struct RestoreKeyNumber {
        // The destructor puts the key number back even when CreateTable throws.
        int32_t& KeyNumber;
        int32_t Saved;
        ~RestoreKeyNumber() { KeyNumber = Saved; }
    } restore{fKeyNumber, std::exchange(fKeyNumber, 0)};
    CreateTable(buf.constData(), uint32_t(buf.size()));
}

void TVexaBtrieve::CheckLayout(const TBtrieveAlternateFileStat& aStat)
{
    const LayoutCheck check = layoutCheckOf(ldDb);
    if (check == LayoutCheck::None)
        return;
    if (check == LayoutCheck::OldLayouts) {
        for (const OldLayout& old : kOldLayouts) {
            if (old.Db != ldDb || !matches(old, aStat))
                continue;
            // Version 0 rows are recognised layouts without a version number, so they get the
            // unknown-layout message instead of "0".
            if (old.Version == 0)
                raiseUnknownLayout(fName);
            RaiseOldVersion(old.Version, fName);
        }
    }
    // Reached when no old layout matched. Only record length and key count are compared: a dbCUST
    // file passes with 590 bytes and 4 keys, whatever its segments are.
    if (aStat.RecordLen != DbRecordLength[ldDb] || aStat.NumOfIdx != DbKeyCount[ldDb])
        raiseUnknownLayout(fName);
    if (ldDb == dbWEXT)
        ExtendExtraPaymentDescr(*DDDPtr);
}

void OpenOrCreateDataFile(db_type aDb, const QString& aPath, std::unique_ptr<TxBtrieve>& aFile)
{
    aFile = std::make_unique<TxBtrieve>();
    aFile->SetName(String2Kbl(aPath));
    aFile->SetUseChunkOperation(false);
    try {
        aFile->Open();
        return;
    } catch (const EBtrieveException& e) {
        if (e.ErrorCode() != vxbtr::kFileNotFound)
            throw;
    }
    // dbGNRL alone is created with the variable-length flag. Creation stands after the handler, so
    // its own errors go straight to the caller.
    const QByteArray buf = vx::dataFileCreateBuffer(aDb, aDb == dbGNRL);
    aFile->CreateTable(buf.constData(), uint32_t(buf.size()));
    aFile->Open();
}

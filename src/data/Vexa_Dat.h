#pragma once
// The catalogue of the system's data files: for every db_type its file code, folder,
// page size, record length and key segments, and the collating sequence "vexaLIE2".
// Everything here is constant; the segment arrays with their captions are built once,
// on first use, and never change. Any unit may read it; only this unit defines files.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

// File kinds and document-kind tags; stored as one byte wherever a record holds one.
enum db_type : std::uint8_t {
    dbNONE, dbCUST, dbACCT, dbGLJL, dbGLTH, dbGLTD, dbOPF, dbPRNT, dbCID, dbPAL,
    dbPDAT, dbRATE, dbMPTH, dbBANK, dbRPHD, dbRPLN, dbPDHD, dbPDLN, dbFAHD, dbFALN,
    dbTRAN, dbOAHD, dbOALN, dbINVC, dbWAYB, dbPERS, dbJOB, dbWEXT, dbWDED, dbAVHD,
    dbAVLN, dbWPHD, dbWPLN, dbINLN, dbMSG, dbPCHD, dbPCLN, dbPAD10, dbDCHD, dbDCLN,
    dbPPK, dbPPP, dbGNRL, dbPAD14, dbPAD15, dbPAD16, dbCASH, dbRCPT, dbDMND, dbDEHD,
    dbDELN, dbLOHD, dbLOLN, dbDATE, dbBKPS
};
inline constexpr int db_type_count = dbBKPS + 1;
static_assert(sizeof(db_type) == 1 && db_type_count == 55);

// A set of db_type, 7 bytes (bit n of the set is member n), as a dialog passes it to
// open its files.
struct db_set_type {
    std::uint8_t Bits[7] = {};

    constexpr db_set_type() = default;
    constexpr db_set_type(std::initializer_list<db_type> members)
    {
        for (db_type db : members)
            include(db);
    }
    constexpr bool contains(db_type db) const { return (Bits[db / 8] >> (db % 8)) & 1u; }
    constexpr db_set_type& include(db_type db)
    {
        Bits[db / 8] = std::uint8_t(Bits[db / 8] | (1u << (db % 8)));
        return *this;
    }
    constexpr db_set_type& exclude(db_type db)
    {
        Bits[db / 8] = std::uint8_t(Bits[db / 8] & ~(1u << (db % 8)));
        return *this;
    }
    constexpr bool empty() const
    {
        for (std::uint8_t b : Bits)
            if (b)
                return false;
        return true;
    }
    friend constexpr bool operator==(const db_set_type&, const db_set_type&) = default;
};
static_assert(sizeof(db_set_type) == 7);

// Where a catalogue file lives. Kind 1 marks members that have a page size but no file.
enum class db_folder_kind : std::uint8_t {
    None = 0,     // no file (document-kind tags, padding members)
    NoFile = 1,   // "kind 1": reserved members, never built
    Company = 2,  // CompanyFolder, the data folder of the open company
    Shared = 3,   // GeneralFolder, shared by every company
};

#pragma pack(push, 1)
// The engine's key-segment specification, written unchanged into a create buffer and
// returned unchanged by the statistics operation.
struct [[gnu::packed]] TKeyDescription {
    std::uint16_t KeyPosition;  // 1-based byte position of the segment in the record
    std::uint16_t KeyLength;    // segment length in bytes
    std::uint16_t KeyFlags;     // kf* flags below
    std::int32_t UniqueKeys;    // 0
    std::uint8_t ExtendedKey;   // kt* type, meaningful when kfEXTTYPE is set
    std::uint8_t NullValue;     // 0
    std::uint16_t Reserved;     // 0
    std::uint8_t KeyNumber;     // 1 in every catalogue segment
    std::uint8_t ACSNumber;     // 0: the one collating sequence of the file
};
static_assert(sizeof(TKeyDescription) == 16);

// One key segment of the catalogue: its specification and its caption, a counted text
// of at most 31 characters in Windows-1257 ("~" marks the accelerator letter).
struct [[gnu::packed]] IsamDatIndDescr {
    TKeyDescription Specs;
    std::uint8_t Name[32];  // Name[0] = length
};
static_assert(sizeof(IsamDatIndDescr) == 48);

// The 265-byte collating-sequence block of a create buffer.
struct [[gnu::packed]] TAltColSeq {
    std::uint8_t Signature;  // 0xAC
    char Name[8];            // "vexaLIE2"
    std::uint8_t Weights[256];
};
static_assert(sizeof(TAltColSeq) == 265);
#pragma pack(pop)

// Key flags (the engine's values).
inline constexpr std::uint16_t kfDUP = 0x0001;      // duplicates allowed
inline constexpr std::uint16_t kfMOD = 0x0002;      // modifiable
inline constexpr std::uint16_t kfBIN = 0x0004;      // binary (when kfEXTTYPE is off)
inline constexpr std::uint16_t kfNULL = 0x0008;     // null key: all-blank values are not indexed
inline constexpr std::uint16_t kfSEG = 0x0010;      // another segment of the same key follows
inline constexpr std::uint16_t kfACS = 0x0020;      // alternate collating sequence
inline constexpr std::uint16_t kfDESC = 0x0040;     // descending
inline constexpr std::uint16_t kfEXTTYPE = 0x0100;  // ExtendedKey names the type

// Segment types (ExtendedKey, when kfEXTTYPE is set).
inline constexpr std::uint8_t ktSTRING = 0;
inline constexpr std::uint8_t ktINTEGER = 1;
inline constexpr std::uint8_t ktDATE = 3;
inline constexpr std::uint8_t ktLSTRING = 10;   // length-prefixed string
inline constexpr std::uint8_t ktZSTRING = 11;   // NUL-terminated string
inline constexpr std::uint8_t ktUNSIGNED = 14;  // unsigned binary
inline constexpr std::uint8_t ktAUTOINC = 15;   // autoincrement

// A key of a catalogue file, numbered from 1 as the catalogue lists them (key 1 is the
// engine's key 0). Only the named keys below make one, and a number converts only on
// purpose (TKeyNumber{n}, for a key chosen at run time): a bare number does not compile where a
// key is meant, and the 0-based index the engine takes is computed in one place.
class TKeyNumber {
public:
    constexpr explicit TKeyNumber(std::uint8_t number) : number_(number) {}
    constexpr std::uint8_t number() const { return number_; }       // 1-based
    constexpr std::int8_t engineIndex() const { return std::int8_t(number_ - 1); }  // 0-based
    friend constexpr bool operator==(TKeyNumber, TKeyNumber) = default;

private:
    std::uint8_t number_;
};

// The keys of every catalogue file, named by their segments in order (GLTH's key of
// status and date is keys::GLTH::StatusTransDate). Keep them beside the segment tables
// of Vexa_Dat.cpp: a test checks each file's last key against the catalogue.
namespace keys {
// Key 1 of any file: its main order (for walks over files of several kinds).
inline constexpr TKeyNumber First{1};
namespace PRNT {
inline constexpr TKeyNumber PrinterName{1};
}
namespace CUST {
inline constexpr TKeyNumber Code{1}, Name{2}, Register{3}, Proprty{4};
}
namespace ACCT {
inline constexpr TKeyNumber Code{1}, Name{2}, Level{3};
}
namespace GLJL {
inline constexpr TKeyNumber Code{1};
}
namespace GLTH {
inline constexpr TKeyNumber HeaderNo{1}, Journal{2}, TransDate{3}, StatusTransDate{4}, JournalTransDate{5},
    ProprtyTransDate{6};
}
namespace GLTD {
inline constexpr TKeyNumber No{1}, HeaderNo{2}, Account{3}, AccountStatus{4};
}
namespace OPF {
inline constexpr TKeyNumber No{1}, Name{2}, Default{3};
}
namespace RATE {
inline constexpr TKeyNumber Date{1}, TargetDate{2};
}
namespace MPTH {
inline constexpr TKeyNumber CodeOrderType{1}, DateOrderType{2}, TransNo{3}, PayeeCodeOrderType{4}, PersonNameOrderType{5};
}
namespace BANK {
inline constexpr TKeyNumber Code{1}, Name{2};
}
namespace RPHD {
inline constexpr TKeyNumber Code{1}, Title{2};
}
namespace RPLN {
inline constexpr TKeyNumber No{1}, CodeLineNo{2};
}
namespace PDHD {
inline constexpr TKeyNumber CtrlAcctProdCodeStore{1}, ProdCodeStoreCtrlAcct{2}, StoreProdCodeCtrlAcct{3}, Name{4};
}
namespace PDLN {
inline constexpr TKeyNumber No{1}, CtrlAcctProdCodeStoreDateNo{2}, TransNo{3}, CustCode{4};
}
namespace FAHD {
inline constexpr TKeyNumber ControlAccountCode{1}, Code{2}, ItemName{3}, PersonCodeCode{4}, TransNo{5}, PersonName{6};
}
namespace FALN {
inline constexpr TKeyNumber No{1}, CodeYearMonth{2}, TransNo{3};
}
namespace TRAN {
inline constexpr TKeyNumber Code{1}, Name{2};
}
namespace OAHD {
inline constexpr TKeyNumber ControlAcctPersonCode{1}, PersonCode{2}, Balance{3}, Name{4};
}
namespace OALN {
inline constexpr TKeyNumber No{1}, PersonCodeLineNo{2}, TransNo{3};
}
namespace INVC {
inline constexpr TKeyNumber InvCode{1}, Date{2}, TransNo{3}, PayeeCodeStatus{4};
}
namespace WAYB {
inline constexpr TKeyNumber No{1}, Date{2}, TransNo{3}, ReceiverCode{4}, TransporterCode{5};
}
namespace PERS {
inline constexpr TKeyNumber PersonCode{1}, ControlAcctName{2}, Dept{3}, Name{4};
}
namespace JOB {
inline constexpr TKeyNumber Code{1}, Name{2};
}
namespace WEXT {
inline constexpr TKeyNumber GroupCode{1}, Code{2}, Name{3};
}
namespace WDED {
inline constexpr TKeyNumber GroupCode{1}, Code{2}, Name{3};
}
namespace AVHD {
inline constexpr TKeyNumber PeriodDate{1}, TransNo{2};
}
namespace AVLN {
inline constexpr TKeyNumber No{1}, PeriodDate{2}, PeriodDateLineNo{3}, PeriodDatePersonCode{4};
}
namespace WPHD {
inline constexpr TKeyNumber PeriodDate{1}, TransNo{2};
}
namespace WPLN {
inline constexpr TKeyNumber No{1}, PeriodDate{2}, PeriodDateLineNo{3};
}
namespace INLN {
inline constexpr TKeyNumber No{1}, InvCodeLineNo{2};
}
namespace MSG {
inline constexpr TKeyNumber Code{1}, Warning{2};
}
namespace PCHD {
inline constexpr TKeyNumber PrchCode{1}, Group{2}, Date{3}, TransNo{4}, FromCodeStatus{5};
}
namespace PCLN {
inline constexpr TKeyNumber No{1}, PrchCodeLineNo{2};
}
namespace DCHD {
inline constexpr TKeyNumber CtrlAcctCodeType{1}, CodeCtrlAcctType{2}, Balance{3};
}
namespace DCLN {
inline constexpr TKeyNumber No{1}, CodeCtrlAcctTypeLineNoDate{2}, TransNo{3};
}
namespace BKPS {
inline constexpr TKeyNumber EntryKey{1};
}
namespace GNRL {
inline constexpr TKeyNumber KeyWord{1};
}
}  // namespace keys

// The catalogue, indexed by db_type. Members without a file have an empty code, folder
// kind None or NoFile, record length 0 and no keys.
extern const char* const DbFileCode[db_type_count];  // "CUST"; the file is "vexa" + code + ".DB"
extern const db_folder_kind DbFolderKind[db_type_count];
extern const std::uint16_t DbPageSize[db_type_count];
extern const std::uint16_t DbRecordLength[db_type_count];
extern const std::uint8_t DbKeyCount[db_type_count];

// The segments of a file in key order (empty for members without keys). A key is a run
// of consecutive segments, all but its last carrying kfSEG.
using IsamDatIndDescrAr = std::span<const IsamDatIndDescr>;
IsamDatIndDescrAr DbIndDescr(db_type db);

// Segments of a file in the catalogue: number of keys plus the segments that carry kfSEG.
std::size_t DbSegmentCount(db_type db);
// True when a segment of the file uses the alternate collating sequence.
bool DbUsesAltColSeq(db_type db);

// The collating sequence "vexaLIE2": for each byte of the stored code page its weight.
// Letters sort case-blind, the Lithuanian letters in alphabetical order.
extern const TAltColSeq VexaAltColSeq;

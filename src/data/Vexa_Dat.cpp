// Catalogue of the data files. The tables below are the one source of every file's
// shape: the create buffer, the layout check and the key images all read them.
#include "data/Vexa_Dat.h"

#include "data/KBL.h"

#include <QString>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using C = db_folder_kind;

// One segment as written here: the key-segment fields that vary and the caption in
// UTF-8; the 48-byte catalogue entries are built from these on first use.
struct SegmentSource {
    std::uint16_t Pos;
    std::uint16_t Len;
    std::uint16_t Flags;
    std::uint8_t Type;
    const char* Caption;
};

// The printer file is never opened; its one key is kept so that the catalogue is whole.
constexpr SegmentSource SegPRNT[] = {
    {1, 15, 0x0020, 0, "~P~rinteris"},  // K1 printer name
};

constexpr SegmentSource SegCUST[] = {
    {1, 10, 0x0020, 0, "Vardas"},  // K1 Code
    {11, 54, 0x0123, 11, "Pavadinimas"},  // K2 Name
    {65, 12, 0x012A, 11, "~K~odas"},  // K3 _Register
    {77, 10, 0x0023, 0, "Požymis"},  // K4 Proprty
};
constexpr SegmentSource SegACCT[] = {
    {1, 10, 0x0020, 0, "~S~ąskaita"},  // K1 Code
    {11, 54, 0x0123, 11, "Pavadinimas"},  // K2 Name
    {65, 1, 0x0003, 0, "~L~ygis"},  // K3 Level
};
constexpr SegmentSource SegGLJL[] = {
    {1, 10, 0x002A, 0, "Žurnalas"},  // K1 Code
};
constexpr SegmentSource SegGLTH[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 HeaderNo
    {5, 10, 0x0023, 0, "Žurnalas"},  // K2 Journal
    {19, 4, 0x0103, 3, "~D~ata"},  // K3 TransDate
    {23, 1, 0x0113, 0, "Būvis ir data"},  // K4 Status
    {19, 4, 0x0103, 3, ""},  // K4 TransDate
    {5, 10, 0x0033, 0, "Žurnalas"},  // K5 Journal
    {19, 4, 0x0103, 3, ""},  // K5 TransDate
    {24, 10, 0x0033, 0, "~P~ožymis"},  // K6 Proprty
    {19, 4, 0x0103, 3, ""},  // K6 TransDate
};
constexpr SegmentSource SegGLTD[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 No
    {5, 4, 0x0007, 14, "#"},  // K2 HeaderNo
    {9, 10, 0x0023, 0, "Sąskaitos kodas"},  // K3 Account
    {9, 10, 0x0033, 0, "Sąskaita ir būvis"},  // K4 Account
    {19, 1, 0x0103, 0, ""},  // K4 Status
};
constexpr SegmentSource SegOPF[] = {
    {1, 2, 0x0108, 15, "#"},  // K1 No
    {3, 10, 0x0023, 0, "~V~ardas"},  // K2 Name
    {13, 1, 0x0103, 0, "~P~aprastai"},  // K3 Default
};
constexpr SegmentSource SegRATE[] = {
    {1, 4, 0x0140, 3, "~D~ata"},  // K1 Date
    {5, 4, 0x0130, 10, "Valiuta ir Data"},  // K2 _Target
    {1, 4, 0x0140, 3, ""},  // K2 Date
};
constexpr SegmentSource SegMPTH[] = {
    {2, 21, 0x0132, 11, "#"},  // K1 Code
    {1, 1, 0x0102, 0, ""},  // K1 OrderType
    {23, 4, 0x0113, 3, "~D~ata"},  // K2 Date
    {1, 1, 0x0103, 0, ""},  // K2 OrderType
    {27, 4, 0x000E, 14, "Įrašo #"},  // K3 TransNo
    {97, 10, 0x0033, 0, "~G~AVĖJAS"},  // K4 Payee.Code
    {1, 1, 0x0103, 0, ""},  // K4 OrderType
    {43, 54, 0x0133, 11, "Vardas"},  // K5 PersonName
    {1, 1, 0x0103, 0, ""},  // K5 OrderType
};
constexpr SegmentSource SegBANK[] = {
    {1, 10, 0x0020, 0, "Banko ~k~odas"},  // K1 Code
    {11, 54, 0x0123, 11, "~P~avadinimas"},  // K2 Name
};
constexpr SegmentSource SegRPHD[] = {
    {1, 10, 0x0020, 0, "Kodas"},  // K1 Code
    {11, 54, 0x0123, 11, "Report Title"},  // K2 Title
};
constexpr SegmentSource SegRPLN[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 No
    {5, 10, 0x0033, 0, "Kodas"},  // K2 Code
    {15, 2, 0x0103, 14, "#"},  // K2 LineNo
};
constexpr SegmentSource SegPDHD[] = {
    {1, 10, 0x0032, 0, "Kontrolinė ~s~ąskaita "},  // K1 CtrlAcct
    {11, 14, 0x0132, 11, ""},  // K1 ProdCode
    {25, 10, 0x0022, 0, ""},  // K1 Store
    {11, 14, 0x0132, 11, "~K~odas "},  // K2 ProdCode
    {25, 10, 0x0032, 0, ""},  // K2 Store
    {1, 10, 0x0022, 0, ""},  // K2 CtrlAcct
    {25, 10, 0x0032, 0, "San~d~ėlis "},  // K3 Store
    {11, 14, 0x0132, 11, ""},  // K3 ProdCode
    {1, 10, 0x0022, 0, ""},  // K3 CtrlAcct
    {35, 54, 0x0123, 11, "Pa~v~adinimas"},  // K4 Name
};
constexpr SegmentSource SegPDLN[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 No
    {5, 10, 0x0032, 0, "~K~odas "},  // K2 CtrlAcct
    {15, 14, 0x0132, 11, ""},  // K2 ProdCode
    {29, 10, 0x0032, 0, ""},  // K2 Store
    {39, 4, 0x0112, 3, ""},  // K2 Date
    {1, 4, 0x0006, 14, ""},  // K2 No
    {43, 4, 0x000E, 14, "Įrašo #"},  // K3 TransNo
    {47, 10, 0x0023, 0, "~K~lientas"},  // K4 CustCode
};
constexpr SegmentSource SegFAHD[] = {
    {1, 10, 0x0032, 0, "Kontrolinė ~s~ąskaita "},  // K1 ControlAccount
    {11, 10, 0x0022, 0, ""},  // K1 Code
    {11, 10, 0x0020, 0, "Kodas"},  // K2 Code
    {21, 54, 0x0123, 11, "Pa~v~ad."},  // K3 ItemName
    {75, 12, 0x0132, 11, "~A~tsakingas "},  // K4 PersonCode
    {11, 10, 0x0022, 0, ""},  // K4 Code
    {87, 4, 0x000E, 14, "Įrašo #"},  // K5 TransNo
    {91, 54, 0x0123, 11, "~A~tsakingas"},  // K6 PersonName
};
constexpr SegmentSource SegFALN[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 No
    {5, 10, 0x0032, 0, "Kodas"},  // K2 Code
    {15, 2, 0x0112, 14, "~M~etai"},  // K2 Year
    {17, 2, 0x0102, 14, "Mė~n~uo"},  // K2 Month
    {19, 4, 0x000E, 14, "Įrašo #"},  // K3 TransNo
};
constexpr SegmentSource SegTRAN[] = {
    {1, 10, 0x0020, 0, "Kodas"},  // K1 Code
    {11, 54, 0x0123, 11, "Name"},  // K2 Name
};
constexpr SegmentSource SegOAHD[] = {
    {1, 10, 0x0032, 0, "Kontrolinė ~s~ąskaita "},  // K1 ControlAcct
    {11, 12, 0x0122, 11, ""},  // K1 PersonCode
    {11, 12, 0x0120, 11, "Kodas"},  // K2 PersonCode
    {23, 8, 0x0103, 1, "Sko~l~a"},  // K3 Balance
    {31, 54, 0x0123, 11, "Pavardė, ~v~ardas"},  // K4 Name
};
constexpr SegmentSource SegOALN[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 No
    {5, 12, 0x0133, 11, "Kodas"},  // K2 PersonCode
    {17, 2, 0x0103, 14, "#"},  // K2 LineNo
    {19, 4, 0x000E, 14, "Įrašo #"},  // K3 TransNo
};
constexpr SegmentSource SegINVC[] = {
    {1, 21, 0x0122, 11, "~N~r."},  // K1 InvCode
    {22, 4, 0x010B, 3, "~D~ata"},  // K2 Date
    {26, 4, 0x000E, 14, "Įrašo #"},  // K3 TransNo
    {31, 10, 0x0033, 0, "~M~okėtojas "},  // K4 Payee.Code
    {30, 1, 0x0103, 0, "~B~ūvis "},  // K4 Status
};
constexpr SegmentSource SegWAYB[] = {
    {1, 4, 0x0108, 15, "~N~r."},  // K1 No
    {5, 4, 0x010B, 3, "~D~ata"},  // K2 Date
    {9, 4, 0x000E, 14, "Įrašo #"},  // K3 TransNo
    {57, 10, 0x0023, 0, "~G~avėjas "},  // K4 Receiver.Code
    {101, 10, 0x0023, 0, "Ga~b~ena "},  // K5 Transporter.Code
};
constexpr SegmentSource SegPERS[] = {
    {1, 12, 0x0120, 11, "~K~odas"},  // K1 PersonCode
    {13, 10, 0x0033, 0, "Kontrolinė ~s~ąskaita"},  // K2 ControlAcct
    {33, 54, 0x0123, 11, ""},  // K2 Name
    {23, 10, 0x0023, 0, "Padalinys"},  // K3 Dept
    {33, 54, 0x0123, 11, "Pavardė, ~v~ardas"},  // K4 Name
};
constexpr SegmentSource SegJOB[] = {
    {1, 10, 0x0020, 0, "Kodas"},  // K1 Code
    {11, 54, 0x0123, 11, "~P~areigybė"},  // K2 Name
};
constexpr SegmentSource SegWEXT[] = {
    {1, 10, 0x0023, 0, "~G~rupė"},  // K1 GroupCode
    {11, 10, 0x0020, 0, "Kodas"},  // K2 Code
    {21, 54, 0x0123, 11, "Ap~r~ašymas"},  // K3 Name
};
constexpr SegmentSource SegWDED[] = {
    {1, 10, 0x0023, 0, "~G~rupė"},  // K1 GroupCode
    {11, 10, 0x0020, 0, "Kodas"},  // K2 Code
    {21, 54, 0x0123, 11, "~P~avadinimas"},  // K3 Name
};
constexpr SegmentSource SegAVHD[] = {
    {1, 4, 0x0102, 3, "Laikotarpis"},  // K1 PeriodDate
    {5, 4, 0x000E, 14, "#"},  // K2 TransNo
};
constexpr SegmentSource SegAVLN[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 No
    {5, 4, 0x0103, 3, "Laikotarpis"},  // K2 PeriodDate
    {5, 4, 0x0113, 3, "#"},  // K3 PeriodDate
    {9, 2, 0x0103, 14, ""},  // K3 LineNo
    {5, 4, 0x0112, 3, "Laikotarpis ir kodas"},  // K4 PeriodDate
    {11, 12, 0x0022, 11, ""},  // K4 PersonCode
};
constexpr SegmentSource SegWPHD[] = {
    {1, 4, 0x0102, 3, "Laikotarpis"},  // K1 PeriodDate
    {5, 4, 0x000E, 14, "#"},  // K2 TransNo
};
constexpr SegmentSource SegWPLN[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 No
    {5, 4, 0x0103, 3, "Laikotarpis"},  // K2 PeriodDate
    {5, 4, 0x0113, 3, "#"},  // K3 PeriodDate
    {9, 2, 0x0103, 14, ""},  // K3 LineNo
};
constexpr SegmentSource SegINLN[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 No
    {5, 21, 0x0133, 11, "~N~r."},  // K2 InvCode
    {26, 2, 0x0103, 14, ""},  // K2 LineNo
};
constexpr SegmentSource SegMSG[] = {
    {1, 10, 0x0020, 0, "Kodas"},  // K1 Code
    {11, 1, 0x0123, 0, "~P~ranešimas"},  // K2 Warning
};
constexpr SegmentSource SegPCHD[] = {
    {1, 21, 0x0120, 11, "~N~r."},  // K1 PrchCode
    {22, 10, 0x002B, 0, "~G~rupė"},  // K2 Group
    {32, 4, 0x010B, 3, "~D~ata"},  // K3 Date
    {36, 4, 0x000E, 14, "Įrašo #"},  // K4 TransNo
    {41, 10, 0x0033, 0, "~T~iekėjas "},  // K5 From.Code
    {40, 1, 0x0103, 0, "~B~ūvis "},  // K5 Status
};
constexpr SegmentSource SegPCLN[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 No
    {5, 21, 0x013B, 11, "~N~r."},  // K2 PrchCode
    {26, 2, 0x010B, 14, ""},  // K2 LineNo
};
constexpr SegmentSource SegDCHD[] = {
    {2, 10, 0x0032, 0, "K~o~ntrolinės sąskaitos"},  // K1 CtrlAcct
    {12, 10, 0x0032, 0, ""},  // K1 Code
    {1, 1, 0x0102, 0, ""},  // K1 _Type
    {12, 10, 0x0032, 0, "Vardas "},  // K2 Code
    {2, 10, 0x0032, 0, ""},  // K2 CtrlAcct
    {1, 1, 0x0102, 0, ""},  // K2 _Type
    {22, 8, 0x0103, 1, "Skola"},  // K3 Balance
};
constexpr SegmentSource SegDCLN[] = {
    {1, 4, 0x0108, 15, "#"},  // K1 No
    {16, 10, 0x0033, 0, ""},  // K2 Code
    {6, 10, 0x0033, 0, "K~o~ntrolinės sąskaitos"},  // K2 CtrlAcct
    {5, 1, 0x0113, 0, ""},  // K2 _Type
    {26, 2, 0x0113, 14, "#"},  // K2 LineNo
    {28, 4, 0x0103, 3, "Data"},  // K2 Date
    {32, 4, 0x000E, 14, "Įrašo #"},  // K3 TransNo
};
constexpr SegmentSource SegBKPS[] = {
    {1, 128, 0x0000, 0, "Įrašas"},  // K1 EntryKey
};
constexpr SegmentSource SegGNRL[] = {
    {1, 16, 0x0000, 0, "Raktažodis"},  // K1 KeyWord
};


struct FileSegments {
    const SegmentSource* First;
    std::size_t Count;
};

template <std::size_t N>
constexpr FileSegments of(const SegmentSource (&a)[N])
{
    return {a, N};
}

constexpr std::array<FileSegments, db_type_count> segmentSources()
{
    std::array<FileSegments, db_type_count> t{};
    t[dbCUST] = of(SegCUST);
    t[dbACCT] = of(SegACCT);
    t[dbGLJL] = of(SegGLJL);
    t[dbGLTH] = of(SegGLTH);
    t[dbGLTD] = of(SegGLTD);
    t[dbOPF] = of(SegOPF);
    t[dbPRNT] = of(SegPRNT);
    t[dbRATE] = of(SegRATE);
    t[dbMPTH] = of(SegMPTH);
    t[dbBANK] = of(SegBANK);
    t[dbRPHD] = of(SegRPHD);
    t[dbRPLN] = of(SegRPLN);
    t[dbPDHD] = of(SegPDHD);
    t[dbPDLN] = of(SegPDLN);
    t[dbFAHD] = of(SegFAHD);
    t[dbFALN] = of(SegFALN);
    t[dbTRAN] = of(SegTRAN);
    t[dbOAHD] = of(SegOAHD);
    t[dbOALN] = of(SegOALN);
    t[dbINVC] = of(SegINVC);
    t[dbWAYB] = of(SegWAYB);
    t[dbPERS] = of(SegPERS);
    t[dbJOB] = of(SegJOB);
    t[dbWEXT] = of(SegWEXT);
    t[dbWDED] = of(SegWDED);
    t[dbAVHD] = of(SegAVHD);
    t[dbAVLN] = of(SegAVLN);
    t[dbWPHD] = of(SegWPHD);
    t[dbWPLN] = of(SegWPLN);
    t[dbINLN] = of(SegINLN);
    t[dbMSG] = of(SegMSG);
    t[dbPCHD] = of(SegPCHD);
    t[dbPCLN] = of(SegPCLN);
    t[dbDCHD] = of(SegDCHD);
    t[dbDCLN] = of(SegDCLN);
    t[dbGNRL] = of(SegGNRL);
    t[dbBKPS] = of(SegBKPS);
    return t;
}

constexpr std::array<FileSegments, db_type_count> kSegmentSources = segmentSources();

IsamDatIndDescr buildSegment(const SegmentSource& s)
{
    IsamDatIndDescr d{};
    d.Specs.KeyPosition = s.Pos;
    d.Specs.KeyLength = s.Len;
    d.Specs.KeyFlags = s.Flags;
    d.Specs.ExtendedKey = s.Type;
    d.Specs.KeyNumber = 1;
    const QByteArray caption = String2Ansi(QString::fromUtf8(s.Caption)).left(int(sizeof d.Name) - 1);
    d.Name[0] = std::uint8_t(caption.size());
    std::copy(caption.begin(), caption.end(), d.Name + 1);
    return d;
}

struct SegmentTable {
    std::array<std::vector<IsamDatIndDescr>, db_type_count> Files;

    SegmentTable()
    {
        for (int db = 0; db < db_type_count; ++db)
            for (std::size_t i = 0; i < kSegmentSources[db].Count; ++i)
                Files[db].push_back(buildSegment(kSegmentSources[db].First[i]));
    }
};

const SegmentTable& segmentTable()
{
    static const SegmentTable table;
    return table;
}

}  // namespace

const char* const DbFileCode[db_type_count] = {
    "",  // dbNONE
    "CUST",  // dbCUST
    "ACCT",  // dbACCT
    "GLJL",  // dbGLJL
    "GLTH",  // dbGLTH
    "GLTD",  // dbGLTD
    "OPF",  // dbOPF
    "PRNT",  // dbPRNT
    "",  // dbCID
    "",  // dbPAL
    "",  // dbPDAT
    "RATE",  // dbRATE
    "MPTH",  // dbMPTH
    "BANK",  // dbBANK
    "RPHD",  // dbRPHD
    "RPLN",  // dbRPLN
    "PDHD",  // dbPDHD
    "PDLN",  // dbPDLN
    "FAHD",  // dbFAHD
    "FALN",  // dbFALN
    "TRAN",  // dbTRAN
    "OAHD",  // dbOAHD
    "OALN",  // dbOALN
    "INVC",  // dbINVC
    "WAYB",  // dbWAYB
    "PERS",  // dbPERS
    "JOB",  // dbJOB
    "WEXT",  // dbWEXT
    "WDED",  // dbWDED
    "AVHD",  // dbAVHD
    "AVLN",  // dbAVLN
    "WPHD",  // dbWPHD
    "WPLN",  // dbWPLN
    "INLN",  // dbINLN
    "MSG",  // dbMSG
    "PCHD",  // dbPCHD
    "PCLN",  // dbPCLN
    "",  // dbPAD10
    "DCHD",  // dbDCHD
    "DCLN",  // dbDCLN
    "",  // dbPPK
    "",  // dbPPP
    "GNRL",  // dbGNRL
    "",  // dbPAD14
    "",  // dbPAD15
    "",  // dbPAD16
    "",  // dbCASH
    "",  // dbRCPT
    "",  // dbDMND
    "DEHD",  // dbDEHD
    "DELN",  // dbDELN
    "LOHD",  // dbLOHD
    "LOLN",  // dbLOLN
    "",  // dbDATE
    "BKPS",  // dbBKPS
};

const db_folder_kind DbFolderKind[db_type_count] = {
    C::None,  // dbNONE
    C::Company,  // dbCUST
    C::Company,  // dbACCT
    C::Company,  // dbGLJL
    C::Company,  // dbGLTH
    C::Company,  // dbGLTD
    C::Shared,  // dbOPF
    C::Shared,  // dbPRNT
    C::NoFile,  // dbCID
    C::NoFile,  // dbPAL
    C::NoFile,  // dbPDAT
    C::Shared,  // dbRATE
    C::Company,  // dbMPTH
    C::Company,  // dbBANK
    C::Company,  // dbRPHD
    C::Company,  // dbRPLN
    C::Company,  // dbPDHD
    C::Company,  // dbPDLN
    C::Company,  // dbFAHD
    C::Company,  // dbFALN
    C::Company,  // dbTRAN
    C::Company,  // dbOAHD
    C::Company,  // dbOALN
    C::Company,  // dbINVC
    C::Company,  // dbWAYB
    C::Company,  // dbPERS
    C::Company,  // dbJOB
    C::Company,  // dbWEXT
    C::Company,  // dbWDED
    C::Company,  // dbAVHD
    C::Company,  // dbAVLN
    C::Company,  // dbWPHD
    C::Company,  // dbWPLN
    C::Company,  // dbINLN
    C::Company,  // dbMSG
    C::Company,  // dbPCHD
    C::Company,  // dbPCLN
    C::None,  // dbPAD10
    C::Company,  // dbDCHD
    C::Company,  // dbDCLN
    C::None,  // dbPPK
    C::None,  // dbPPP
    C::Company,  // dbGNRL
    C::None,  // dbPAD14
    C::None,  // dbPAD15
    C::None,  // dbPAD16
    C::None,  // dbCASH
    C::None,  // dbRCPT
    C::None,  // dbDMND
    C::Company,  // dbDEHD
    C::Company,  // dbDELN
    C::Company,  // dbLOHD
    C::Company,  // dbLOLN
    C::None,  // dbDATE
    C::Company,  // dbBKPS
};

const std::uint16_t DbPageSize[db_type_count] = {
    0,  // dbNONE
    4096,  // dbCUST
    2048,  // dbACCT
    1024,  // dbGLJL
    2048,  // dbGLTH
    1024,  // dbGLTD
    4096,  // dbOPF
    4096,  // dbPRNT
    4096,  // dbCID
    4096,  // dbPAL
    4096,  // dbPDAT
    4096,  // dbRATE
    4096,  // dbMPTH
    4096,  // dbBANK
    4096,  // dbRPHD
    1024,  // dbRPLN
    2048,  // dbPDHD
    1024,  // dbPDLN
    1024,  // dbFAHD
    512,  // dbFALN
    4096,  // dbTRAN
    1024,  // dbOAHD
    512,  // dbOALN
    2048,  // dbINVC
    2048,  // dbWAYB
    2048,  // dbPERS
    1024,  // dbJOB
    1024,  // dbWEXT
    2048,  // dbWDED
    512,  // dbAVHD
    512,  // dbAVLN
    512,  // dbWPHD
    1536,  // dbWPLN
    512,  // dbINLN
    512,  // dbMSG
    2048,  // dbPCHD
    512,  // dbPCLN
    0,  // dbPAD10
    1024,  // dbDCHD
    512,  // dbDCLN
    0,  // dbPPK
    0,  // dbPPP
    4096,  // dbGNRL
    0,  // dbPAD14
    0,  // dbPAD15
    0,  // dbPAD16
    0,  // dbCASH
    0,  // dbRCPT
    0,  // dbDMND
    1024,  // dbDEHD
    512,  // dbDELN
    1024,  // dbLOHD
    512,  // dbLOLN
    0,  // dbDATE
    4096,  // dbBKPS
};

const std::uint16_t DbRecordLength[db_type_count] = {
    0,  // dbNONE
    590,  // dbCUST
    640,  // dbACCT
    91,  // dbGLJL
    264,  // dbGLTH
    35,  // dbGLTD
    97,  // dbOPF
    203,  // dbPRNT
    0,  // dbCID
    0,  // dbPAL
    0,  // dbPDAT
    424,  // dbRATE
    599,  // dbMPTH
    355,  // dbBANK
    74,  // dbRPHD
    148,  // dbRPLN
    495,  // dbPDHD
    262,  // dbPDLN
    348,  // dbFAHD
    62,  // dbFALN
    1074,  // dbTRAN
    192,  // dbOAHD
    88,  // dbOALN
    323,  // dbINVC
    1272,  // dbWAYB
    858,  // dbPERS
    94,  // dbJOB
    290,  // dbWEXT
    1385,  // dbWDED
    21,  // dbAVHD
    104,  // dbAVLN
    165,  // dbWPHD
    634,  // dbWPLN
    264,  // dbINLN
    209,  // dbMSG
    268,  // dbPCHD
    181,  // dbPCLN
    0,  // dbPAD10
    114,  // dbDCHD
    229,  // dbDCLN
    0,  // dbPPK
    0,  // dbPPP
    18,  // dbGNRL
    0,  // dbPAD14
    0,  // dbPAD15
    0,  // dbPAD16
    0,  // dbCASH
    0,  // dbRCPT
    0,  // dbDMND
    0,  // dbDEHD
    0,  // dbDELN
    0,  // dbLOHD
    0,  // dbLOLN
    0,  // dbDATE
    160,  // dbBKPS
};

const std::uint8_t DbKeyCount[db_type_count] = {
    0,  // dbNONE
    4,  // dbCUST
    3,  // dbACCT
    1,  // dbGLJL
    6,  // dbGLTH
    4,  // dbGLTD
    3,  // dbOPF
    1,  // dbPRNT
    0,  // dbCID
    0,  // dbPAL
    0,  // dbPDAT
    2,  // dbRATE
    5,  // dbMPTH
    2,  // dbBANK
    2,  // dbRPHD
    2,  // dbRPLN
    4,  // dbPDHD
    4,  // dbPDLN
    6,  // dbFAHD
    3,  // dbFALN
    2,  // dbTRAN
    4,  // dbOAHD
    3,  // dbOALN
    4,  // dbINVC
    5,  // dbWAYB
    4,  // dbPERS
    2,  // dbJOB
    3,  // dbWEXT
    3,  // dbWDED
    2,  // dbAVHD
    4,  // dbAVLN
    2,  // dbWPHD
    3,  // dbWPLN
    2,  // dbINLN
    2,  // dbMSG
    5,  // dbPCHD
    2,  // dbPCLN
    0,  // dbPAD10
    3,  // dbDCHD
    3,  // dbDCLN
    0,  // dbPPK
    0,  // dbPPP
    1,  // dbGNRL
    0,  // dbPAD14
    0,  // dbPAD15
    0,  // dbPAD16
    0,  // dbCASH
    0,  // dbRCPT
    0,  // dbDMND
    0,  // dbDEHD
    0,  // dbDELN
    0,  // dbLOHD
    0,  // dbLOLN
    0,  // dbDATE
    1,  // dbBKPS
};

IsamDatIndDescrAr DbIndDescr(db_type db)
{
    return segmentTable().Files[db];
}

std::size_t DbSegmentCount(db_type db)
{
    return kSegmentSources[db].Count;
}

bool DbUsesAltColSeq(db_type db)
{
    const FileSegments& f = kSegmentSources[db];
    for (std::size_t i = 0; i < f.Count; ++i)
        if (f.First[i].Flags & kfACS)
            return true;
    return false;
}

const TAltColSeq VexaAltColSeq = {
    0xAC,
    {'v', 'e', 'x', 'a', 'L', 'I', 'E', '2'},
    {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,  // 00
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,  // 10
        0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,  // 20
        0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,  // 30
        0x40, 0x41, 0x45, 0x47, 0x4B, 0x4D, 0x53, 0x55, 0x57, 0x59, 0x5F, 0x61, 0x63, 0x65, 0x67, 0x69,  // 40
        0x6B, 0x6D, 0x6F, 0x71, 0x75, 0x77, 0x7D, 0x7F, 0x81, 0x5D, 0x83, 0x87, 0x88, 0x89, 0x8A, 0x8B,  // 50
        0x8C, 0x41, 0x45, 0x47, 0x4B, 0x4D, 0x53, 0x55, 0x57, 0x59, 0x5F, 0x61, 0x63, 0x65, 0x67, 0x69,  // 60
        0x6B, 0x6D, 0x6F, 0x71, 0x75, 0x77, 0x7D, 0x7F, 0x81, 0x5D, 0x83, 0x8D, 0x8E, 0x8F, 0x90, 0x91,  // 70
        0x92, 0x94, 0x96, 0x98, 0x9A, 0x9C, 0x9E, 0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xAA, 0xAC, 0xAE, 0xB0,  // 80
        0xB2, 0xB4, 0xB6, 0xB8, 0xBA, 0xBC, 0xBE, 0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE, 0xD0,  // 90
        0x92, 0x94, 0x96, 0x98, 0x9A, 0x9C, 0x9E, 0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xAA, 0xAC, 0xAE, 0xB0,  // A0
        0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1,  // B0
        0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1,  // C0
        0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0x43, 0x43, 0x49, 0x49,  // D0
        0xB2, 0xB4, 0xB6, 0xB8, 0xBA, 0xBC, 0xBE, 0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE, 0xD0,  // E0
        0x4F, 0x4F, 0x51, 0x51, 0x5B, 0x5B, 0x73, 0x73, 0x79, 0x79, 0x7B, 0x7B, 0x85, 0x85, 0xFE, 0xFF,  // F0
    },
};

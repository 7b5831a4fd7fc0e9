#pragma once
// The built-in field descriptions of the catalogue files: for each file a numbered list
// of items (byte range of the record, item type, caption) that the record-text
// conversions read. Item n is the n-th field of the file's record, embedded records and
// short arrays taken field by field. The tables are constant; DataDescrOf hands out a
// copy that the caller owns (a file wrapper may extend its own copy).
#include "data/Fld_Dat.h"
#include "data/Vexa_Dat.h"

#include <cstdint>
#include <memory>

inline constexpr int data_items_max = 69;
using data_items_count_type = std::uint8_t;  // 0 .. data_items_max

#pragma pack(push, 1)
// One field of a record as the text conversions see it.
struct [[gnu::packed]] data_item_type {
    std::uint16_t Pos;       // 1-based byte position of the field in the record
    std::uint16_t Len;       // field length in bytes
    std::uint8_t Type;       // dit* item type below
    std::uint8_t Name[39];   // caption: counted text (legacy code page), "~" marks the accelerator
    std::int32_t Value;      // carried along when items are derived
};
static_assert(sizeof(data_item_type) == 48);

struct [[gnu::packed]] data_descr_type {
    scr_record_type Fixed;                 // Serial 0 for a built-in description
    data_item_type Items[data_items_max];  // Items[0] is item 1
};
static_assert(sizeof(data_descr_type) == 4 + 48 * data_items_max);
#pragma pack(pop)

// Item types.
inline constexpr std::uint8_t ditTEXT = 1;          // NUL-terminated text that may fill the field
inline constexpr std::uint8_t ditZTEXT = 2;         // NUL-terminated text, room kept for the NUL
inline constexpr std::uint8_t ditCOUNTED = 3;       // counted text (length byte first)
inline constexpr std::uint8_t ditDATE = 4;          // integer date yyyymmdd
inline constexpr std::uint8_t ditPHONE = 5;         // packed telephone number
inline constexpr std::uint8_t ditLETTER = 6;        // one-letter code
inline constexpr std::uint8_t ditUINT8 = 7;
inline constexpr std::uint8_t ditUINT16 = 8;
inline constexpr std::uint8_t ditINT32 = 9;
inline constexpr std::uint8_t ditFLOAT32 = 10;
inline constexpr std::uint8_t ditNONE = 11;         // not shown, nothing stored (reserved, opaque)
inline constexpr std::uint8_t ditRAW = 13;          // raw bytes through the Windows code page
inline constexpr std::uint8_t ditLINES3 = 14;       // three counted lines of 66 bytes
inline constexpr std::uint8_t ditLINES5 = 18;       // five counted lines of 66 bytes
inline constexpr std::uint8_t ditPRCH_PRICE = 19;   // float64 purchase price
inline constexpr std::uint8_t ditSALE_PRICE = 20;   // float64 sale price
inline constexpr std::uint8_t ditFLOAT64 = 21;
inline constexpr std::uint8_t ditMONEY = 22;        // int64 amount x 10000
inline constexpr std::uint8_t ditADDRESS5 = 23;     // five address lines of 41 bytes
inline constexpr std::uint8_t ditEXTRA_PAYMENT = 24;  // new_extra_payment_type (9 bytes)
inline constexpr std::uint8_t ditADDRESS3 = 25;     // three address lines of 41 bytes

// Item numbers of the payroll files that the dialogs read and write through the
// descriptions (item n the n-th field, embedded records flattened).
namespace items {
namespace PERS {
inline constexpr std::uint8_t PersonCode = 1, ControlAcct = 2, Dept = 3, Name = 4, Post = 6;
inline constexpr std::uint8_t Address = 8;  // all three lines as one text; 9 and 10 the second and third
inline constexpr std::uint8_t Phone = 11, PersonID = 14, SocialID = 15, DaysWorked = 16, Education = 18,
                              Speciality = 19, Notes = 26, HolidayNotes = 33, Privileges = 34, AlimonyCode = 35,
                              AlimonyReceiver = 37, AlimonyBankCode = 38, AlimonyBankAccount = 39;
}  // namespace PERS
namespace JOB {
inline constexpr std::uint8_t Name = 2;
}
namespace WEXT {
inline constexpr std::uint8_t GroupCode = 1, Code = 2, Name = 3, Account = 4, Amount = 5, Type = 6, Dept = 8;
inline constexpr std::uint8_t Deduction1 = 11;  // the seven deduction codes are items 11 to 17
}  // namespace WEXT
namespace WPHD {
inline constexpr std::uint8_t PeriodDate = 1, PaymentDate = 3;
inline constexpr std::uint8_t AddTaxCode1 = 6;  // the four employer-tax codes are items 6, 8, 10 and 12
}  // namespace WPHD
namespace AVHD {
inline constexpr std::uint8_t PeriodDate = 1, PaymentDate = 3;
}
}  // namespace items

// A copy of the built-in description of a file, or nullptr for a kind without one.
std::unique_ptr<data_descr_type> DataDescrOf(db_type db);

// The pay-code file's description gains two 10-byte deduction items before its last
// item; its current layout carries seven deduction codes where the table has five.
void ExtendExtraPaymentDescr(data_descr_type& descr);

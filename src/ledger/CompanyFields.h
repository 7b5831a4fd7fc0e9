#pragma once
// The byte maps of the company settings pages: for every page one table that ties each
// control to its settings record, byte and kind, and the conversions between a record
// image and the control's value. Reading never changes a record; writing changes only the
// bytes of its own field (and its marker and its copy), so a page shown and read back
// gives the same bytes. Plain data and functions, no widgets; UI thread only.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <span>

namespace vx::company {

// The settings records the form edits.
enum class Rec : uint8_t {
    Company, Manager, Pictures, Start, Accounts, Authorize, MP, MP2, CashOrd, Receipt, Invoice,
    Purchase, Product, FA, FA2, CrMode, Credit, OnAcct, Wages, Wages2, Wages3, Count
};
inline constexpr int RecCount = int(Rec::Count);

const char* keyWordOf(Rec r);
uint16_t sizeOf(Rec r);
// The loaded global of a record.
QByteArray& loadedRecord(Rec r);

// Working copies of the records, one image per Rec.
using RecordSet = std::array<QByteArray, RecCount>;
// Copies of the loaded records, each at its record size.
RecordSet loadedRecords();

// How a field is held in its record and what value its control shows.
enum class Kind : uint8_t {
    Code,        // code_type, 10 bytes up to the first NUL; QString
    Account,     // a code picked from the chart, Groups says which accounts fit; QString
    Counted,     // string[Length]; QString
    Upper,       // string[Length] shown and stored upper case; QString
    Fixed,       // text[Length] with a closing NUL, at most Length - 1 characters; QString
    Template,    // text[14] search template, "''" stands for the empty one; QString
    Phone,       // packed telephone of 10 bytes, shown through the phone picture; QString
    Address3,    // three string[40] lines of 41 bytes, "\n" between lines; QString
    Currency,    // string[3] chosen from the currency list (the stored one, else "LTL"); QString
    Tax,         // a code chosen from the tax list (the empty item included); QString
    FlagNT,      // items "Ne", "Taip": 'T' shows item 1, anything else item 0; stores 'N' / 'T'; int
    FlagNotN,    // items "Ne", "Taip": 'N' shows item 0, anything else item 1; stores 'N' / 'T'; int
    FlagTN,      // items "Taip", "Ne": 'N' shows item 1, anything else item 0; int
    FlagCheck,   // a check box of a flag: 'T' checked; stores 'T' / 'N'; int 0 / 1
    Letters,     // one letter of Letters per item, Fallback item for another letter; int
    ByteChoice,  // the byte is the item (0 .. Length - 1), another value no item; int
    Bit,         // bit mask Length of the byte; int 0 / 1
    AddLineBit,  // bit mask Length of the add-line byte ('T' reads 2, 'N' 0); int 0 / 1
    Number,      // a byte from an integer text (106 when not a number); QString
    PayDay,      // bits 0..6 of a byte shown, the whole byte written (bit 7 set by the next field); QString
    Copies,      // payslip copies from a text, Fallback when it is not a number; QString
    Decimals,    // a decimals byte; a bad text leaves it and the decimals after it; QString
    Pivot,       // 16-bit century pivot, 80 for a text that is not a number; QString
    Date,        // int32 yyyymmdd; QDate
    Money6,      // six-byte whole cents, money text (empty for 0), 1086 for a bad text; QString
};

struct Field {
    const char* Control;   // object name of the control (grid cells share their grid's)
    Rec Record;
    int16_t At;            // byte offset, header included
    Kind Type;
    int16_t Length = 0;    // characters, items or bit mask, by kind
    int16_t MarkerAt = -1; // a marker byte read first and written 7 with the field
    const char* Letters = nullptr;  // Letters: the letter of each item; Account: the groups that fit ("" any)
    int8_t Fallback = -1;  // the item or value when the stored one has no item or is not valid
    int8_t Row = -1;       // grid cell, counted from the first data row and column
    int8_t Col = -1;
    Rec CopyRecord = Rec::Count;  // a second place the field is written to (never read)
    int16_t CopyAt = -1;
    const char* Caption = nullptr;  // the label on screen; names the field in error messages
    const char* Hint = nullptr;     // what the field holds, as its tooltip says
    bool Beside = false;  // a second part on the row of the field before it, its caption between them
};

// The pages and sub-pages in the order of the form (the upper tab control, then the
// thirteen sub-pages of "Pradiniai duomenys").
enum CompanyPage : uint8_t {
    cpName, cpManagers, cpRecord, cpFormat, cpSpecial, cpMP, cpCashOrd, cpReceipt, cpInvoice,
    cpPurchase, cpStock, cpFA, cpDebts, cpOnAcct, cpWages, cpAuthorize, cpCount
};
inline constexpr int SubPageBase = cpFormat;  // sub-page n of page 3 is SubPageBase + n

std::span<const Field> pageFields(CompanyPage p);
// The records Save writes for a page, in writing order (none for cpRecord).
std::span<const Rec> pageRecords(CompanyPage p);
QString pageCaption(CompanyPage p);
// The field of a control on a page, nullptr when the page has none of that name (the first
// cell for a grid).
const Field* findField(CompanyPage p, const QString& aControl);

// The lists the currency and tax fields choose from (FillCurrencyList, FillTaxList).
struct PageLists {
    QStringList Currencies;
    QStringList Taxes;  // the empty item first
};

// A choice (int) holds -1 for no item; writing -1 leaves the stored byte as it is.
QVariant readField(const Field& f, const RecordSet& r, const PageLists& lists);
// Every field of a page, in table order.
QVariantList readPage(CompanyPage p, const RecordSet& r, const PageLists& lists);
// Writes aValues (one per field, table order) into r. A value a field refuses raises its
// error (106, 1017, 1085, 1086, 1087, 1122) and leaves r as it was.
void writePage(CompanyPage p, const QVariantList& aValues, RecordSet& r, const PageLists& lists);

// A packed telephone field (up to its first NUL) as text through a phone picture.
QString phoneText(const QByteArray& aField, const QString& aPicture);

// The text of the century window next to the pivot: pivot 80 "[1980..2079]".
QString centuryWindowText(int aPivot);

// Whether an account of the chart may go into an account field: detail accounts only,
// and of a group the field takes.
bool accountFits(const Field& f, char aAccType, char aGroup);

// The currency codes of a "CURRENCIES" image, from its last entry down to the home
// currency, empty codes left out.
QStringList currencyCodes(const QByteArray& aCurrencies);
// The item a stored currency selects: itself, else "LTL", else for nothing stored the list's
// only item, else none (-1).
int currencyItem(const QStringList& aList, const QString& aStored);

}  // namespace vx::company

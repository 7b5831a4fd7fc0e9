#pragma once
// The company's settings store: named records of the settings file vexaGNRL, read by keyword
// with a built-in default when missing (GetGnrl), written (PutGnrl), and all loaded into the
// settings globals below when a company opens (LoadGnrlSettings); plus the start-up globals
// (password states, today, default currency). In memory a record's VarLen holds its whole
// size (built defaults) or its body length (as read); on disk it is the body length. Every
// global holds a zero-filled image of its record size, so reads by offset stay in bounds
// before a company is loaded. UI thread only: the routines share one settings file.
#include "data/Period_Dat.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

constexpr int kAccessTypeCount = 8;    // one state per access_type
constexpr int kDbAccessTypeCount = 6;  // one state per db_access_type
constexpr uint8_t kAskPasswordOnFirstUse = 2;

extern uint8_t AccessState[kAccessTypeCount];
extern uint8_t DbAccessState[kDbAccessTypeCount];
extern int32_t TodayDate;        // integer date yyyymmdd
extern QString DefaultCurrency;  // "LTL" up to 2014, "EUR" from 2015

// The loaded settings records, byte images of their record size (header included).
extern QByteArray SettingsVersion;    // "VERSION", loaded only
extern QByteArray DefaultPictures;    // "DEFAULT PICTURES"
extern QByteArray CompanyInfo;        // "COMPANY"
extern period_dates_record_type PeriodDates;  // "PERIOD_DATES"
extern QByteArray AccessPasswords;    // "PASSWORDS", with the hash slots of vx::PasswordTable
extern QByteArray DbAccessPasswords;  // "DB PASSWORDS", likewise
extern QByteArray Currencies;         // "CURRENCIES"
extern QByteArray DefaultStart;       // "DEFAULT START"
extern QByteArray DefaultMP;
extern QByteArray DefaultMP2;
extern QByteArray DefaultInvoice;
extern QByteArray DefaultProduct;
extern QByteArray DefaultWaybill;
extern QByteArray DefaultWages;
extern QByteArray DefaultWages2;
extern QByteArray DefaultWages3;
extern QByteArray DefaultPurchase;
extern QByteArray DefaultManager;
extern QByteArray DefaultFA;
extern QByteArray DefaultFA2;
extern QByteArray DefaultBackup;  // holds command texts of earlier versions; never run
extern QByteArray DefaultCredit;
extern QByteArray DefaultCrMode;
extern QByteArray DefaultOnAcct;
extern QByteArray SpecialAccounts;  // "DEFAULT ACCOUNTS"
extern QByteArray DefaultCashOrd;
extern QByteArray DefaultReceipt;
extern QByteArray DefaultAuthorize;

class TxBtrieve;
// The open company's settings file; LoadGnrlSettings points it at the company folder.
extern TxBtrieve* SettingsFile;

// Reads a record, or builds its default when the file has none. False only for a "wReport"
// record that is missing or stored with another size. aRecord gets exactly aSize bytes.
bool GetGnrl(const QByteArray& aKeyWord, uint16_t aSize, void* aRecord);
bool GetGnrl(const QByteArray& aKeyWord, uint16_t aSize, QByteArray& aRecord);
// Stores aRecord (its first 16 bytes are the keyword) with a body of aSize - 18 bytes.
void PutGnrl(uint16_t aSize, const void* aRecord);
void PutGnrl(const QByteArray& aRecord);
// Fills the freshly created settings file of a new company from the SYS template.
void CreateGnrlDefaults();
// Opens (creating the folder and the file when needed) the company's settings file and
// loads every record into the globals.
void LoadGnrlSettings();

// Clears aSize bytes, then sets the keyword and, in VarLen, the whole size.
void EmptyGnrlRecord(const QByteArray& aKeyWord, uint16_t aSize, void* aRecord);

namespace vx {

// Byte offsets of the settings records' fields, header included.
namespace gnrl {
constexpr int HeaderSize = 18;  // keyword, VarLen
constexpr int VarLenAt = 16;
constexpr uint8_t ValidMarker = 7;  // a byte holding it makes the field after it valid

// "DEFAULT PICTURES"
constexpr int PhonePictureAt = 18;        // string[31]
constexpr int DatePictureAt = 50;         // string[8]
constexpr int MoneyPictureAt = 72;        // string[12]
constexpr int NegativePictureAt = 85;     // string[12]
// "COMPANY"
constexpr int CompanyNameAt = 18;         // string[40]
constexpr int CompanyAddressAt = 59;      // three string[40] at 59, 100, 141
constexpr int CompanyTotalsMarkerAt = 228;  // marker of the equivalent-totals flag at 229
// "DEFAULT START"
constexpr int CenturyPivotAt = 18;        // 16-bit
// "DEFAULT PRODUCT"
constexpr int PurchaseDecimalsAt = 18;
constexpr int ProductFlagsAt = 19;
constexpr uint8_t NegativeBalancesBit = 0x10;  // issues may take a card below zero
constexpr int TransferNotesAt = 25;            // 'T': issue lines take their receipt's description
constexpr int SaleDecimalsAt = 26;
// "CURRENCIES": thirteen entries, the first the home currency
constexpr int CurrencyEntryAt = 18;
constexpr int CurrencyEntrySize = 28;
constexpr int CurrencyEntries = 13;
constexpr int CurrencyCodeOffset = 0;     // string[3]
constexpr int CurrencyUnitOffset = 4;     // string[11]
constexpr int CurrencyCentOffset = 16;    // string[11]
// "DEFAULT CREDIT"
constexpr int CurrencyRecurringAt = 100;  // 'T' enables the periodic currency revaluation
// "DEFAULT AUTHORIZE"
constexpr int AnyDateAt = 18;             // 'T': entries on any date of the open years
constexpr int RepeatedAccountAt = 22;     // 'T': one account on several lines of an entry
// "DEFAULT MANAGER"
constexpr int ManagerAt = 18;             // string[63]
constexpr int ChiefAccountantAt = 82;     // string[63]
// "DEFAULT MP2"
constexpr int BankFilePathAt = 18;       // string[79]: the default path of the bank payment file
constexpr int BankFileBankAt = 98;       // string[6]: the default bank of the bank payment file
constexpr int MoneyKeyModeAt = 115;       // 'N': money-document numbers keyed as typed, else right-aligned
// "DEFAULT INVOICE"
constexpr int InvoiceCompanyAt = 18;      // code[10]: the company's own customer code
// "DEFAULT PURCHASE"
constexpr int PurchaseCompanyAt = 18;     // code[10]: the company's own customer code, when the invoices' is blank
constexpr int PurchaseByReceiptAt = 95;   // 'T': purchases are registered by their receipt date
// "DEFAULT RECEIPT": receipt orders and vouchers
constexpr int ReceiptCompanyAt = 18;      // code[10]: the company's own customer code
constexpr int ReceiptJournalAt = 28;      // code[10]
constexpr int ReceiptCashAccountAt = 38;  // code[10]
constexpr int ReceiptAccountantAt = 49;   // string[47]
constexpr int ReceiptCashierAt = 97;      // string[47]
// "DEFAULT CASH ORD": disbursement orders
constexpr int CashOrdCompanyAt = 18;      // code[10]
constexpr int CashOrdJournalAt = 28;      // code[10]
constexpr int CashOrdCashAccountAt = 38;  // code[10]
constexpr int CashOrdCashierAt = 49;      // string[47]
// "DEFAULT FA": fixed assets
constexpr int FaJournalAt = 18;           // code[10]: the journal of depreciation and acquisition entries
constexpr int FaQuarterlyAt = 28;         // non-zero: one depreciation line per quarter, else per month
// "DEFAULT BACKUP": command texts of earlier versions, kept as stored
constexpr int ArchiveCommandAt = 98;
constexpr int RestoreCommandAt = 130;
// "DEFAULT WAGES": payroll
constexpr int WagesAdvanceDayAt = 28;     // the advance's day of the month
constexpr int WagesPayDayAt = 29;         // low 7 bits the pay day; bit 7 the pay sheet's signature column
constexpr uint8_t WagesSignatureBit = 0x80;
constexpr int WagesSlipCopiesMarkerAt = 67;  // marker of the settlement slips' copies at 68
constexpr int WagesSlipCopiesAt = 68;
constexpr int WagesPrintFlagsAt = 69;
constexpr uint8_t WagesExtraRowBit = 0x02;   // an empty row after each person of the pay sheet
constexpr int WagesJournalAt = 70;        // code[10]: the payroll journal
constexpr int WagesAdvanceAccountAt = 80;  // code[10]
constexpr int WagesSalaryAccountAt = 90;   // code[10]: net pay
constexpr int WagesVariablesAt = 121;     // five named formula amounts of 83 bytes
constexpr int WagesVariableSize = 83;
constexpr int WagesVariableNameMax = 10;  // the name: string[10] at the entry's start
constexpr int WagesVariableCentsOffset = 11;  // the amount: 6-byte integer of cents
constexpr int WagesVariables = 5;
constexpr int WagesColumnsAt = 536;       // four older deduction column groups of 36 bytes, the defaults of "DEFAULT WAGES3"
constexpr int WagesExtraColumnAt = 680;   // the older remainder deduction column, 36 bytes
constexpr int WagesCompColumnsAt = 716;   // three compensation column groups of 36 bytes
constexpr int WagesColumnSize = 36;       // code[10], then two caption lines string[12]
constexpr int PaySortModeAt = 824;        // order of the pay lists: 'A'/'d' department, 'K' code, 'S' account, else name
// "DEFAULT WAGES2" and "DEFAULT WAGES3": the pay sheet's columns (groups of WagesColumnSize bytes)
constexpr int Wages2EarningColumnsAt = 18;  // four earning column groups; the first takes the rest
constexpr int Wages2PrintFlagsAt = 212;
constexpr uint8_t Wages2TotalPayBit = 0x01;    // the column "Viso" / "išmokėjimui"
constexpr uint8_t Wages2TotalOwnerBit = 0x02;  // the column "Viso" / "darbdaviui"
constexpr int Wages3ColumnsAt = 18;         // ten deduction column groups; the tenth takes the rest
}  // namespace gnrl

// A settings record known to the load, with its record size and global.
struct GnrlRecordInfo {
    const char* KeyWord;
    uint16_t Size;
};
// In loading order.
std::span<const GnrlRecordInfo> gnrlRecords();
// The record size of a loaded keyword, 0 for another.
uint16_t gnrlRecordSize(const QByteArray& aKeyWord);

// Bytes of a record image; reads outside the image give 0 or empty text.
uint8_t byteAt(const QByteArray& aRecord, int aAt);
uint16_t wordAt(const QByteArray& aRecord, int aAt);
QByteArray countedTextAt(const QByteArray& aRecord, int aAt, int aMaxLength);
// The loaded company's name and first address line, then its second and third address lines
// when they are not empty: the company rows of the reports' titles.
QStringList companyTitleLines();
// Zeroes the field's aMaxLength + 1 bytes, then stores at most aMaxLength bytes of aText.
void setCountedTextAt(QByteArray& aRecord, int aAt, int aMaxLength, QByteArrayView aText);
// A byte guarded by the validity marker just before it: the byte when the marker is 7,
// else aDefault.
uint8_t markedByte(const QByteArray& aRecord, int aMarkerAt, uint8_t aDefault);

// A record as the file holds it: the 18-byte fixed part (VarLen = body length) and the
// variable part.
struct StoredGnrl {
    QByteArray FixedPart;
    QByteArray Body;
};
// The stored record of a keyword, nullopt when there is none.
using GnrlReader = std::function<std::optional<StoredGnrl>(const QByteArray& aKeyWord)>;

// GetGnrl over any reader.
bool getGnrl(const GnrlReader& aRead, const QByteArray& aKeyWord, uint16_t aSize, void* aRecord);
// What PutGnrl writes for a record of aSize bytes.
StoredGnrl storedGnrl(uint16_t aSize, const void* aRecord);
// The built-in default of a keyword (its own record size), nullopt for a keyword without
// one; "DEFAULT MP" gives an empty image (the record stays all zero). aRead serves the
// defaults that look at other stored records.
std::optional<QByteArray> builtInGnrlDefault(const QByteArray& aKeyWord, const GnrlReader& aRead);
// The 1289-byte "PERIOD_DATES" image of a record stored in the two-year layout of earlier
// versions (body of 310 or 292 bytes).
period_dates_record_type convertOldPeriodDates(const StoredGnrl& aStored);
bool isOldPeriodDates(const StoredGnrl& aStored);

// What a new company's copy of the template changes: the period dates moved into aYear,
// the home currency made the euro.
void movePeriodDatesIntoYear(period_dates_record_type& aPeriods, int aYear);
void setHomeCurrencyEuro(QByteArray& aCurrencies);
// MoneyDisplayRate while aHomeCode is the home currency: LtlPerEuro for the euro sign, else 0.
double displayRateOfHome(const QString& aHomeCode);
// The first code of the loaded "CURRENCIES": the home currency ("EUR", "LTL" or "€").
QString homeCurrencyCode();
// The company's own customer code, trimmed: that of "DEFAULT INVOICE", else of "DEFAULT
// PURCHASE"; both blank raise error 1087 naming the setting.
QString ownCompanyCode();
// Whether purchases are registered by their receipt date ("DEFAULT PURCHASE").
bool purchasesByReceipt();

// What the loading does outside this unit; the shell registers it.
struct GnrlLoadHooks {
    std::function<void(const QString& aCaption)> SetMainCaption;
    std::function<void()> PasswordStatesReset;  // every password is asked again
    std::function<void(const QString& aAction, bool aEnabled)> EnableAction;
};
void setGnrlLoadHooks(GnrlLoadHooks aHooks);

// Steps of LoadGnrlSettings after the file is open: every record through aRead into the
// globals, the date format switch of aArguments ("DFMT=OWN"), the hooks.
void loadGnrlRecords(const GnrlReader& aRead, const QStringList& aArguments);
// The date format "DFMT=OWN" makes: "yyyy", "MM", "dd" in the picture's order of the
// separators, empty when no argument asks for it.
QString ownDateFormat(const QStringList& aArguments, const QByteArray& aPictures);
// Whether the loaded "DEFAULT AUTHORIZE" lets entries be made on any date.
bool anyDateAuthorized();

// The stored form of a keyword's record in SettingsFile, nullopt when there is none.
std::optional<StoredGnrl> readStoredGnrl(const QByteArray& aKeyWord);
// Frees SettingsFile (the program's stop).
void freeSettingsFile();
// Creates the settings template <aSysFolder>vexaGNRL.DB from the description that the
// program carries, when the folder has none; records go in through the record manager.
void installGnrlTemplate(const QString& aSysFolder);
// The template's records (keyword, size, fields) from its readable description.
std::vector<QByteArray> gnrlTemplateRecords(const QByteArray& aDescription);

QString defaultCurrencyOn(const QDate& aDay);
// Takes today from the program's clock.
void initGnrlDat();

}  // namespace vx

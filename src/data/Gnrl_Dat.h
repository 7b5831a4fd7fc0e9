#pragma once
// The company's settings store: named records of the settings file vexaGNRL, read by keyword
// with a built-in default when missing (GetGnrl), written (PutGnrl), and all loaded into the
// settings globals below when a company opens (LoadGnrlSettings); plus the start-up globals
// (password states, today, default currency). In memory a record's VarLen holds its whole
// size (built defaults) or its body length (as read); on disk it is the body length. Every
// global holds a zero-filled image of its record size, so reads by offset stay in bounds
// before a company is loaded. UI thread only: the routines share one settings file.
#include "data/GnrlLayout.h"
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
constexpr uint8_t kAccessRefused = 1;  // the area's password prompt failed or was cancelled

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

class TBtrieve;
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
// The same as the purchase side takes it: "DEFAULT PURCHASE" first, then "DEFAULT INVOICE";
// both blank raise error 1087 naming the purchase setting.
QString ownPurchaseCompanyCode();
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
// The same of another settings file, open in aFile (another company's).
std::optional<StoredGnrl> readStoredGnrlOf(TBtrieve& aFile, const QByteArray& aKeyWord);
// Whether a company's settings are loaded: its settings file is open (a failed load closes it).
bool companySettingsLoaded();
// Frees SettingsFile (the program's stop).
void freeSettingsFile();
// Creates the settings template <aSysFolder>vexaGNRL.DB from the description that the
// program carries, when the folder has none; records go in through the record manager.
void installGnrlTemplate(const QString& aSysFolder);
// The template's records (keyword, size, fields) from its readable description.
std::vector<QByteArray> gnrlTemplateRecords(const QByteArray& aDescription);

QString defaultCurrencyOn(const QDate& aDay);
// Takes the working date and the default currency from the program's clock and sets every
// access state to ask on first use; vx::startProgram (src/shell/ProgramStart.h) calls it.
void initGnrlDat();

}  // namespace vx

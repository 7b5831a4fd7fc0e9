/*
 * Loads, defaults, converts and stores the company's settings: keyed records of a fixed header and
 * a variable body in one Btrieve file. LoadGnrlSettings opens that file, creating it from a
 * template where that is allowed, and loadGnrlRecords then runs getGnrl over kRecords to fill the
 * global records. getGnrl takes its lookup as a function, so its rules for old layouts, missing
 * records and settled values hold for whichever source it is given. initGnrlDat must run first,
 * because the defaults use DefaultCurrency and TodayDate. PutGnrl writes to the file and leaves
 * the loaded globals as they were.
 */
#include "data/Gnrl_Dat.h"

#include "data/BtrFiles.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/NewCompanyMark.h"
#include "data/Passwords.h"
#include "data/SystemClock.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "data/lBtrieve.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cstring>

uint8_t AccessState[kAccessTypeCount] = {2, 2, 2, 2, 2, 2, 2, 2};
uint8_t DbAccessState[kDbAccessTypeCount] = {2, 2, 2, 2, 2, 2};
// Today as the number yyyymmdd, filled by initGnrlDat. CreateGnrlDefaults takes the year of the
// new periods from it, so it must be set before a company is created.
int32_t TodayDate = 0;
// Set by initGnrlDat from the current date. While it is empty, the record builders that use it
// write an empty currency text.
QString DefaultCurrency;
// Made by settingsFile() on first use and deleted by freeSettingsFile(), so a reference got from
// settingsFile() must not be kept across that call.
TxBtrieve* SettingsFile = nullptr;

namespace {

using namespace vx::gnrl;

// Keywords and record sizes in loading order.
constexpr std::array<vx::GnrlRecordInfo, 28> kRecords{{
    {"VERSION", 24},           {"DEFAULT PICTURES", 98}, {"COMPANY", 230},
    {"PERIOD_DATES", 1289},    {"PASSWORDS", 154},       {"DB PASSWORDS", 120},
    {"CURRENCIES", 382},       {"DEFAULT START", 20},    {"DEFAULT MP", 49},
    {"DEFAULT MP2", 162},      {"DEFAULT INVOICE", 214}, {"DEFAULT PRODUCT", 50},
    {"DEFAULT WAYBILL", 83},   {"DEFAULT WAGES", 825},   {"DEFAULT WAGES2", 290},
    {"DEFAULT WAGES3", 762},   {"DEFAULT PURCHASE", 146}, {"DEFAULT MANAGER", 274},
    {"DEFAULT FA", 49},        {"DEFAULT FA2", 581},     {"DEFAULT BACKUP", 165},
    {"DEFAULT CREDIT", 248},   {"DEFAULT CR MODE", 36},  {"DEFAULT ONACCT", 89},
    {"DEFAULT ACCOUNTS", 118}, {"DEFAULT CASH ORD", 113}, {"DEFAULT RECEIPT", 177},
    {"DEFAULT AUTHORIZE", 53},
}};

// Gives the globals below their size from the one table. A keyword that is not listed gives 0 and
// so an empty record.
constexpr uint16_t sizeOf(const char* aKeyWord)
{
    for (const auto& r : kRecords)
        if (std::string_view(r.KeyWord) == aKeyWord)
            return r.Size;
    return 0;
}

QByteArray zeroed(const char* aKeyWord) { return QByteArray(sizeOf(aKeyWord), '\0'); }

}  // namespace

// These records start at their table size and all zero, so a reader called before any load finds
// zero bytes and empty texts.
QByteArray SettingsVersion = zeroed("VERSION");
QByteArray DefaultPictures = zeroed("DEFAULT PICTURES");
QByteArray CompanyInfo = zeroed("COMPANY");
// The one listed record that is kept as a struct. globalOf has no entry for it, and loadInto fills
// it directly.
period_dates_record_type PeriodDates{};
// The load replaces this by a record of PasswordTable's size instead of the table's 154 bytes;
// DbAccessPasswords is treated the same way.
QByteArray AccessPasswords = zeroed("PASSWORDS");
QByteArray DbAccessPasswords = zeroed("DB PASSWORDS");
QByteArray Currencies = zeroed("CURRENCIES");
QByteArray DefaultStart = zeroed("DEFAULT START");
QByteArray DefaultMP = zeroed("DEFAULT MP");
QByteArray DefaultMP2 = zeroed("DEFAULT MP2");
QByteArray DefaultInvoice = zeroed("DEFAULT INVOICE");
QByteArray DefaultProduct = zeroed("DEFAULT PRODUCT");
QByteArray DefaultWaybill = zeroed("DEFAULT WAYBILL");
QByteArray DefaultWages = zeroed("DEFAULT WAGES");
QByteArray DefaultWages2 = zeroed("DEFAULT WAGES2");
QByteArray DefaultWages3 = zeroed("DEFAULT WAGES3");
QByteArray DefaultPurchase = zeroed("DEFAULT PURCHASE");
QByteArray DefaultManager = zeroed("DEFAULT MANAGER");
QByteArray DefaultFA = zeroed("DEFAULT FA");
QByteArray DefaultFA2 = zeroed("DEFAULT FA2");
QByteArray DefaultBackup = zeroed("DEFAULT BACKUP");
QByteArray DefaultCredit = zeroed("DEFAULT CREDIT");
QByteArray DefaultCrMode = zeroed("DEFAULT CR MODE");
QByteArray DefaultOnAcct = zeroed("DEFAULT ONACCT");
QByteArray SpecialAccounts = zeroed("DEFAULT ACCOUNTS");
QByteArray DefaultCashOrd = zeroed("DEFAULT CASH ORD");
QByteArray DefaultReceipt = zeroed("DEFAULT RECEIPT");
QByteArray DefaultAuthorize = zeroed("DEFAULT AUTHORIZE");

namespace vx {

namespace {

// Callbacks run during a load. They are empty until setGnrlLoadHooks is called, so loadGnrlRecords
// tests each one before calling it.
GnrlLoadHooks gHooks;

// A record of aSize bytes holding the keyword and, in VarLen, its whole size.
QByteArray newRecord(const QByteArray& aKeyWord, uint16_t aSize)
{
    QByteArray r(aSize, '\0');
    EmptyGnrlRecord(aKeyWord, aSize, r.data());
    return r;
}

void setByte(QByteArray& aRecord, int aAt, uint8_t aValue) { aRecord[aAt] = char(aValue); }

void setBytes(QByteArray& aRecord, std::initializer_list<int> aAt, uint8_t aValue)
{
    for (int at : aAt)
        setByte(aRecord, at, aValue);
}

// Writes the length byte and the characters, but neither cuts the text nor clears what follows it.
// The caller must know that the text fits; setCountedTextAt is the variant that cuts and clears.
void setText(QByteArray& aRecord, int aAt, QByteArrayView aText)
{
    setByte(aRecord, aAt, uint8_t(aText.size()));
    if (!aText.isEmpty())  // an empty view may hold no pointer, which memcpy must not get
        std::memcpy(aRecord.data() + aAt + 1, aText.data(), size_t(aText.size()));
}

// Cut after the conversion, so the limit of 3 counts bytes of the record and not characters of the
// QString.
QByteArray defaultCurrencyText() { return String2Kbl(DefaultCurrency).left(3); }

// ---- the built-in defaults, one builder per record ----

QByteArray defaultPictures()
{
    QByteArray r = newRecord("DEFAULT PICTURES", 98);
    setText(r, PhonePictureAt, "(#-##) ### ###");
    setText(r, DatePictureAt, "YY.MM.DD");
    setText(r, 59, "#########,##");
    setText(r, MoneyPictureAt, "#########,00");
    setText(r, NegativePictureAt, "(#######.##)");
    return r;
}

QByteArray defaultInvoice()
{
    QByteArray r = newRecord("DEFAULT INVOICE", 214);
    setText(r, InvoiceCurrencyAt, defaultCurrencyText());
    // A marker makes markedByte return the byte behind it, even a zero, instead of the default its
    // caller passes.
    setBytes(r, {SalesStoreMarkerAt, SearchTemplateMarkerAt, PriceSourceMarkerAt, InvoiceFlagsMarkerAt, LitreModeAt, 67},
             ValidMarker);
    setBytes(r, {AnyStoreAt, NullQuantitiesAt, InterClearingAt}, 'N');
    setByte(r, 68, 26);
    setByte(r, 69, '2');
    setByte(r, 70, 'T');
    setByte(r, 112, 2);
    setByte(r, StockSortAt, 'K');
    setBytes(r, {MoveDuplicateAt, WarnDebtorsAt, LatestDocumentFirstAt}, 'N');
    return r;
}

QByteArray defaultProduct()
{
    QByteArray r = newRecord("DEFAULT PRODUCT", 50);
    // Only the purchase decimals are given here. Sale decimals left at zero become 2 in
    // settlePriceDecimals, which getGnrl runs on this record too.
    setByte(r, PurchaseDecimalsAt, 2);
    setByte(r, WriteOffMethodAt, 'F');
    setBytes(r, {TransferNotesAt, ShowBarcodesAt, 28, 29}, 'N');
    return r;
}

QByteArray defaultWaybill()
{
    QByteArray r = newRecord("DEFAULT WAYBILL", 83);
    setText(r, 38, defaultCurrencyText());
    setByte(r, 82, 2);
    return r;
}

QByteArray defaultStart()
{
    QByteArray r = newRecord("DEFAULT START", 20);
    // Only the low byte is written. loadedDateSettings reads a word here, and as newRecord left
    // the high byte zero, the pivot comes out as 80.
    setByte(r, CenturyPivotAt, 80);
    return r;
}

QByteArray defaultWages()
{
    QByteArray r = newRecord("DEFAULT WAGES", 825);
    setByte(r, WagesAdvanceDayAt, 15);
    setByte(r, WagesPayDayAt, 1);
    setByte(r, WagesSlipCopiesMarkerAt, ValidMarker);
    setByte(r, WagesSlipCopiesAt, 3);
    // Two caption lines of the pay sheet's remainder deduction and compensation columns.
    constexpr int compensation3 = nthAt(WagesCompColumnsAt, WagesColumnSize, 2);
    setText(r, WagesExtraColumnAt + WagesColumnCaption1Offset, "  Atskai-");
    setText(r, WagesExtraColumnAt + WagesColumnCaption2Offset, "  tymai");
    // nthAt counts from zero, so the index 2 above is the third compensation column.
    setText(r, compensation3 + WagesColumnCaption1Offset, " Kompensa-");
    setText(r, compensation3 + WagesColumnCaption2Offset, " cijos    ");
    setByte(r, PaySortModeAt, 'S');
    return r;
}

QByteArray defaultWages2()
{
    QByteArray r = newRecord("DEFAULT WAGES2", 290);
    setText(r, Wages2EarningColumnsAt + WagesColumnCaption1Offset, "   Darbo  ");
    // Given as raw record bytes, with no conversion by String2Kbl. The length 10 is one byte for
    // the u, one for 0xFE and eight for "mokestis".
    setText(r, Wages2EarningColumnsAt + WagesColumnCaption2Offset, QByteArrayView("u\xFEmokestis", 10));
    return r;
}

// Built from the loaded "DEFAULT WAGES", which the load reads first.
QByteArray defaultWages3()
{
    QByteArray r = newRecord("DEFAULT WAGES3", 762);
    // Padded to the full size first, so that the copies below cannot read past the end of a
    // shorter record.
    const QByteArray wages = DefaultWages.leftJustified(825, '\0');
    std::memcpy(r.data() + Wages3ColumnsAt, wages.constData() + WagesColumnsAt, 4 * WagesColumnSize);
    // The first four columns keep their places, while the extra column of the old record moves to
    // index 9, the tenth column here.
    std::memcpy(r.data() + nthAt(Wages3ColumnsAt, WagesColumnSize, 9), wages.constData() + WagesExtraColumnAt,
                WagesColumnSize);
    return r;
}

QByteArray defaultPurchase()
{
    QByteArray r = newRecord("DEFAULT PURCHASE", 146);
    setText(r, PurchaseCurrencyAt, defaultCurrencyText());
    setByte(r, PurchaseFlagsMarkerAt, ValidMarker);
    setByte(r, ReturnNegativeAt, 'N');
    return r;
}

// Earlier versions kept the two names in "DEFAULT INVOICE"; a record of that layout (no
// validity marker at its bytes 32 and 60) gives them up here.
QByteArray defaultManager(const GnrlReader& aRead)
{
    QByteArray r = newRecord("DEFAULT MANAGER", 274);
    setText(r, ManagerAt, ManagerRoleText);
    setText(r, ChiefAccountantAt, ChiefAccountantRoleText);
    // Asked of the reader and not taken from DefaultInvoice, so names are taken over only from a
    // record that is really stored.
    const std::optional<StoredGnrl> invoice = aRead("DEFAULT INVOICE");
    if (!invoice)
        return r;
    // Header and body are joined again so that the offsets below count from the start of the whole
    // record, as they do in the loaded globals.
    const QByteArray old = invoice->FixedPart.left(HeaderSize) + invoice->Body.left(196);
    // The two names are tested one by one, so one can be taken over without the other. An old name
    // of length zero clears the slot, and the role text is then gone as well.
    if (byteAt(old, 32) != ValidMarker)
        setCountedTextAt(r, ManagerAt, ManagerNameMax, countedTextAt(old, 32, ManagerNameMax));
    if (byteAt(old, 60) != ValidMarker)
        setCountedTextAt(r, ChiefAccountantAt, ManagerNameMax, countedTextAt(old, 52, ManagerNameMax));
    return r;
}

QByteArray defaultFA2()
{
    QByteArray r = newRecord("DEFAULT FA2", 581);
    // The commission's order dated 1980-01-01.
    const int32_t orderDate = 19800101;
    std::memcpy(r.data() + FaOrderDateAt, &orderDate, sizeof orderDate);
    return r;
}

// The texts stay for the records' sake only; backups are made by the program itself.
QByteArray defaultBackup()
{
    QByteArray r = newRecord("DEFAULT BACKUP", 165);
    setText(r, ArchiveCommandAt, "\\VEXADOR\\PKARC a");
    setText(r, RestoreCommandAt, "\\VEXADOR\\PKXARC -r");
    return r;
}

QByteArray defaultCrMode()
{
    QByteArray r = newRecord("DEFAULT CR MODE", 36);
    // "Kartu", the one mode the settings page offers: under "Atskirai" no document would
    // register its debt, and a new company would never learn why.
    setByte(r, gnrl::DrCrModeAt, gnrl::DrCrTogether);
    setByte(r, 19, 'N');
    return r;
}

QByteArray defaultCredit()
{
    QByteArray r = newRecord("DEFAULT CREDIT", 248);
    setByte(r, 18, 'T');
    setByte(r, 19, 'N');
    setByte(r, CurrencyRecurringAt, 'N');
    setText(r, 101, "LTL");
    return r;
}

// Three empty codes (zero bytes) and the count at 48.
QByteArray defaultMoneyOrder(const char* aKeyWord, uint16_t aSize)
{
    QByteArray r = newRecord(aKeyWord, aSize);
    setByte(r, 48, 10);
    return r;
}

QByteArray defaultMP2()
{
    QByteArray r = newRecord("DEFAULT MP2", 162);
    setText(r, 18, "\\VEXADOR\\VILN.TXT");
    setText(r, 98, "VB");
    return r;
}

QByteArray defaultAuthorize()
{
    QByteArray r = newRecord("DEFAULT AUTHORIZE", 53);
    setByte(r, AnyDateAt, 'N');
    setByte(r, 19, 'N');
    setByte(r, 20, 'T');
    setByte(r, 21, 'T');
    setByte(r, RepeatedAccountAt, 'N');
    return r;
}

// Keywords that differ only after their sixteenth character would share one stored record, so a
// new keyword must be unique within the first 16.
QByteArray keyOf(const QByteArray& aKeyWord) { return aKeyWord.left(16); }

// The home currency code at byte 18 is "EUR", the euro sign or, for anything else, "LTL";
// the euro sign means books kept in LTL and shown in euros.
void settleHomeCurrency(uint8_t* aRecord, uint16_t aSize)
{
    QByteArray r(reinterpret_cast<const char*>(aRecord), aSize);
    // Kept from before the replacement, because the display rate follows the stored code. "USD" or
    // an empty code turns into "LTL" with a rate of 0.0; the euro sign stays as it is and gives
    // LtlPerEuro.
    const QString code = Kbl2String(countedTextAt(r, CurrencyEntryAt, 3));
    // The code takes four bytes, its length and three letters; a record cut shorter than that is
    // left unchanged.
    if (code != QLatin1String("EUR") && code != EuroSign && aSize >= CurrencyEntryAt + 4) {
        setCountedTextAt(r, CurrencyEntryAt, 3, "LTL");
        std::memcpy(aRecord, r.constData(), aSize);
    }
    // This sets a global, so reading "CURRENCIES" through getGnrl changes the display rate even
    // when the caller only wants a copy in its own buffer.
    MoneyDisplayRate = vx::displayRateOfHome(code);
}

// Zero price decimals of "DEFAULT PRODUCT" mean 2.
void settlePriceDecimals(uint8_t* aRecord, uint16_t aSize)
{
    // The caller chooses how much of the record it asks for, so each of the two bytes is handled
    // only if the buffer reaches it. Like the currency rule, this also sets globals on every read
    // of the record.
    if (aSize > PurchaseDecimalsAt) {
        if (aRecord[PurchaseDecimalsAt] == 0)
            aRecord[PurchaseDecimalsAt] = 2;
        PurchasePriceDecimals = aRecord[PurchaseDecimalsAt];
    }
    if (aSize > SaleDecimalsAt) {
        if (aRecord[SaleDecimalsAt] == 0)
            aRecord[SaleDecimalsAt] = 2;
        SalePriceDecimals = aRecord[SaleDecimalsAt];
    }
}

// Copies the shorter of the two lengths. getGnrl has zeroed the buffer before, so a short image
// leaves zeros behind it and a long one is cut.
void copyImage(const QByteArray& aImage, uint16_t aSize, uint8_t* aRecord)
{
    std::memcpy(aRecord, aImage.constData(), std::min<size_t>(aSize, size_t(aImage.size())));
}

}  // namespace

std::span<const GnrlRecordInfo> gnrlRecords() { return kRecords; }

// The result 0 tells the caller that the keyword is not one of the listed records.
uint16_t gnrlRecordSize(const QByteArray& aKeyWord)
{
    for (const auto& r : kRecords)
        if (aKeyWord == r.KeyWord)
            return r.Size;
    return 0;
}

// Other readers build on this bounds check: outside the record, or at a negative offset, the
// answer is 0, so records of an older, shorter size can be read without a test first.
uint8_t byteAt(const QByteArray& aRecord, int aAt)
{
    return aAt >= 0 && aAt < aRecord.size() ? uint8_t(aRecord[aAt]) : 0;
}

// Low byte first: the bytes 0x50 and 0x00 give 80. A word that straddles the end of the record
// gets 0 for its missing high byte.
uint16_t wordAt(const QByteArray& aRecord, int aAt) { return uint16_t(byteAt(aRecord, aAt) | byteAt(aRecord, aAt + 1) << 8); }

QByteArray countedTextAt(const QByteArray& aRecord, int aAt, int aMaxLength)
{
    if (aAt < 0 || aAt >= aRecord.size())
        return {};
    // The stored length is not relied on: it is held to the slot's maximum and then to the end of
    // the record. With a length byte of 40, a maximum of 15 and a 20-byte record read at 9, ten
    // bytes come back.
    const int length = std::min<int>(byteAt(aRecord, aAt), aMaxLength);
    return aRecord.mid(aAt + 1, std::min<int>(length, int(aRecord.size()) - aAt - 1));
}

QStringList companyTitleLines()
{
    QStringList lines{Kbl2String(countedTextAt(CompanyInfo, gnrl::CompanyNameAt, gnrl::CompanyNameMax))};
    for (int line = 0; line < 3; ++line) {
        const QByteArray address =
            countedTextAt(CompanyInfo, nthAt(CompanyAddressAt, CompanyAddressLineSize, line), CompanyAddressLineMax);
        // The first address line is kept even when empty, so the result has at least two lines,
        // the name and that line, and at most four.
        if (line == 0 || !address.isEmpty())
            lines << Kbl2String(address);
    }
    return lines;
}

void setCountedTextAt(QByteArray& aRecord, int aAt, int aMaxLength, QByteArrayView aText)
{
    // A slot takes one byte more than its maximum text, for the length. The record must already be
    // long enough, as nothing here resizes it.
    Q_ASSERT(aAt >= 0 && aAt + aMaxLength < aRecord.size());
    // The whole slot is cleared first, so no tail of a longer old text stays in the record. For
    // the same reason aText must not point into the slot being written.
    std::memset(aRecord.data() + aAt, 0, size_t(aMaxLength) + 1);
    setText(aRecord, aAt, aText.first(std::min<qsizetype>(aText.size(), aMaxLength)));
}

// The pair is a marker byte and a value byte right after it. Without the marker the value byte is
// ignored, which lets a caller tell a stored zero from a setting that was never written.
uint8_t markedByte(const QByteArray& aRecord, int aMarkerAt, uint8_t aDefault)
{
    return byteAt(aRecord, aMarkerAt) == ValidMarker ? byteAt(aRecord, aMarkerAt + 1) : aDefault;
}

// An empty array and no value mean different things to getGnrl: an empty array is a valid default
// that leaves the buffer zeroed, while no value says that the record cannot be made up.
std::optional<QByteArray> builtInGnrlDefault(const QByteArray& aKeyWord, const GnrlReader& aRead)
{
    // Tested in this order; "DEFAULT MP" stays all zero, keyword included.
    const QByteArray& k = aKeyWord;
    if (k == "DEFAULT PICTURES") return defaultPictures();
    if (k == "DEFAULT INVOICE") return defaultInvoice();
    if (k == "DEFAULT PRODUCT") return defaultProduct();
    if (k == "DEFAULT WAYBILL") return defaultWaybill();
    if (k == "DEFAULT START") return defaultStart();
    if (k == "DEFAULT WAGES") return defaultWages();
    if (k == "DEFAULT WAGES2") return defaultWages2();
    if (k == "DEFAULT WAGES3") return defaultWages3();
    if (k == "DEFAULT PURCHASE") return defaultPurchase();
    if (k == "DEFAULT MANAGER") return defaultManager(aRead);
    if (k == "DEFAULT FA") return newRecord(k, 49);
    if (k == "DEFAULT FA2") return defaultFA2();
    if (k == "DEFAULT BACKUP") return defaultBackup();
    if (k == "DEFAULT CR MODE") return defaultCrMode();
    if (k == "DEFAULT CREDIT") return defaultCredit();
    if (k == "DEFAULT ONACCT") return newRecord(k, 89);
    if (k == "DB PASSWORDS") return newRecord(k, 120);
    if (k == "DEFAULT ACCOUNTS") return newRecord(k, 118);
    if (k == "DEFAULT CASH ORD") return defaultMoneyOrder("DEFAULT CASH ORD", 113);
    if (k == "DEFAULT RECEIPT") return defaultMoneyOrder("DEFAULT RECEIPT", 177);
    if (k == "DEFAULT MP") return QByteArray();
    if (k == "DEFAULT MP2") return defaultMP2();
    if (k == "DEFAULT AUTHORIZE") return defaultAuthorize();
    // Of the listed records, "VERSION", "COMPANY", "PERIOD_DATES", "PASSWORDS" and "CURRENCIES"
    // end here, so getGnrl raises an error when one of them is not stored.
    return std::nullopt;
}

bool isOldPeriodDates(const StoredGnrl& aStored)
{
    // The old and new layouts share one keyword, so the size of the body is what tells them apart.
    return aStored.Body.size() == 310 || aStored.Body.size() == 292;
}

period_dates_record_type convertOldPeriodDates(const StoredGnrl& aStored)
{
    // Old layout: the header, BegDate, the two years' counts, then the entries of both years.
    const QByteArray old = (aStored.FixedPart.left(HeaderSize).leftJustified(HeaderSize, '\0') + aStored.Body);
    period_dates_record_type p{};
    std::memcpy(&p, old.constData(), HeaderSize);
    // The fixed offsets are read without a check, so isOldPeriodDates must have accepted the
    // record before.
    std::memcpy(&p.BegDate, old.constData() + OldPeriodBegDateAt, sizeof p.BegDate);
    const uint8_t first = byteAt(old, OldPeriodYearCountAt);
    const uint8_t second = byteAt(old, OldPeriodYearCountAt + 1);
    p.NextYears = second != 0 ? 1 : 0;
    // The old layout holds one count for each of its two years, and the total is their sum: 12 and
    // 12 give 24.
    p.NPeriods = uint8_t(first + second);
    p.YearNPeriods[0] = first;
    p.YearNPeriods[1] = second;
    constexpr int kEntries = 5 * 12;
    // The upper limit of 60 entries keeps a damaged count from writing past the five rows of
    // twelve.
    for (int i = 1; i <= std::min<int>(p.NPeriods, kEntries); ++i) {
        // Entries are numbered straight through both years and put in rows of twelve whatever the
        // year counts say: entry 12 goes to row 0, column 11, and entry 13 to row 1, column 0.
        period_dates_record_type::period_entry_type& e = p.YearPeriods[(i - 1) / 12][(i - 1) % 12];
        const int at = nthAt(OldPeriodEntriesAt, OldPeriodEntrySize, i - 1);
        e.Name.setRaw(countedTextAt(old, at, 15));
        // Put together from single bytes, lowest first, because the date lies at an unaligned
        // place in the old entry. byteAt gives 0 for bytes beyond a short record.
        const int32_t end = int32_t(uint32_t(byteAt(old, at + 10)) | uint32_t(byteAt(old, at + 11)) << 8 |
                                    uint32_t(byteAt(old, at + 12)) << 16 | uint32_t(byteAt(old, at + 13)) << 24);
        e.EndDate = end;
        e.Status = char(byteAt(old, at + 14));
    }
    return p;
}

// Fills the caller's buffer in a fixed order: zeroes, then the stored record or its built-in
// default, then the settling of values. False is returned only for report page settings that are
// absent or of another size; a failed lookup of other records either yields a default or throws.
bool getGnrl(const GnrlReader& aRead, const QByteArray& aKeyWord, uint16_t aSize, void* aRecordPtr)
{
    // Every record carries the header, so a smaller buffer could not even take the keyword and the
    // length.
    if (aSize < HeaderSize)
        throw EVexadorException(1036, Kbl2String(aKeyWord));
    auto* aRecord = static_cast<uint8_t*>(aRecordPtr);
    // Zeroing comes first so that a stored body shorter than asked for leaves zeros in the fields
    // it lacks.
    std::memset(aRecord, 0, aSize);
    // The file knows a keyword by its first 16 characters ("DEFAULT AUTHORIZ"); the
    // defaults and the rules below go by the whole keyword.
    const std::optional<StoredGnrl> stored = aRead(keyOf(aKeyWord));
    if (stored) {
        const QByteArray fixed = stored->FixedPart.left(HeaderSize).leftJustified(HeaderSize, '\0');
        std::memcpy(aRecord, fixed.constData(), HeaderSize);
        // A longer stored body is cut to the buffer. The length written into the header is that of
        // the bytes actually copied, without the header itself.
        const auto length = uint16_t(std::min<qsizetype>(aSize - HeaderSize, stored->Body.size()));
        std::memcpy(aRecord + VarLenAt, &length, sizeof length);
        std::memcpy(aRecord + HeaderSize, stored->Body.constData(), length);
        // The raw copy made just above is overwritten by the converted record, since its offsets
        // mean nothing in the new layout.
        if (aKeyWord == "PERIOD_DATES" && isOldPeriodDates(*stored)) {
            const period_dates_record_type p = convertOldPeriodDates(*stored);
            std::memcpy(aRecord, &p, std::min<size_t>(aSize, sizeof p));
        }
    }
    // A report's page settings count only at exactly the size asked for.
    if (aKeyWord.startsWith("wReport"))
        return stored && stored->Body.size() == aSize - HeaderSize;
    // Report page settings have returned by now, so a missing one gives false and does not reach
    // the exception below.
    if (!stored) {
        // Without a built-in default, a keyword that contains "REPORT" is still answered with true
        // and a zeroed record; another keyword raises 1036.
        const std::optional<QByteArray> image = builtInGnrlDefault(aKeyWord, aRead);
        if (image)
            copyImage(*image, aSize, aRecord);
        else if (!aKeyWord.contains("REPORT"))
            throw EVexadorException(1036, Kbl2String(aKeyWord));
    }
    // Placed after both branches, so a stored record and a built-in default are settled alike. The
    // change is made in the buffer; the file keeps its value until someone writes the record back.
    if (aKeyWord == "DEFAULT PRODUCT")
        settlePriceDecimals(aRecord, aSize);
    else if (aKeyWord == "CURRENCIES")
        settleHomeCurrency(aRecord, aSize);
    return true;
}

// Splits a whole record into the parts the file keeps. The length in the header becomes that of
// the body alone, whereas EmptyGnrlRecord writes the whole size there; the caller's own buffer is
// not changed.
StoredGnrl storedGnrl(uint16_t aSize, const void* aRecord)
{
    Q_ASSERT(aSize >= HeaderSize);
    const auto* bytes = static_cast<const char*>(aRecord);
    StoredGnrl s{QByteArray(bytes, HeaderSize), QByteArray(bytes + HeaderSize, aSize - HeaderSize)};
    const auto length = uint16_t(aSize - HeaderSize);
    std::memcpy(s.FixedPart.data() + VarLenAt, &length, sizeof length);
    return s;
}

// Rewrites the year of yyyymmdd dates and keeps month and day where possible. Moved into 2025, an
// end date of 20240229 becomes 20250228; moved into 2024, 20230228 becomes 20240229. Entries in
// every row get the same year.
void movePeriodDatesIntoYear(period_dates_record_type& aPeriods, int aYear)
{
    // By value: the dates are packed fields, no reference may bind to them.
    auto moved = [aYear](int32_t aDate, bool aEndOfFebruary) {
        // Zero marks an entry without a date, and it has to stay zero instead of turning into a
        // date of the new year.
        if (aDate <= 0)
            return aDate;
        const int month = aDate / 100 % 100;
        int day = aDate % 100;
        if (month < 1 || month > 12)
            return aDate;
        // The last day of February stays the last day; no date lands on a day that
        // the month lacks.
        if (aEndOfFebruary && month == 2 && day >= 28)
            day = DaysInMonthOf(2, aYear);
        // Also covers the beginning date, which does not follow the end of February: 20240229
        // moved into 2025 is held to the 28th, but 20230228 moved into 2024 stays on the 28th.
        day = std::min(day, DaysInMonthOf(month, aYear));
        return (aYear * 100 + month) * 100 + day;
    };
    // A period begins on a day and not at a month's end, so the February rule is switched off here
    // and on for the end dates.
    aPeriods.BegDate = moved(aPeriods.BegDate, false);
    for (auto& year : aPeriods.YearPeriods)
        for (auto& entry : year)
            entry.EndDate = moved(entry.EndDate, true);
}

// Changes the code and the two names of the first currency entry and leaves its other fields. The
// record must have its full size, as setCountedTextAt asserts.
void setHomeCurrencyEuro(QByteArray& aCurrencies)
{
    setCountedTextAt(aCurrencies, CurrencyEntryAt + CurrencyCodeOffset, 3, "EUR");
    setCountedTextAt(aCurrencies, CurrencyEntryAt + CurrencyUnitOffset, 11, "euras");
    setCountedTextAt(aCurrencies, CurrencyEntryAt + CurrencyCentOffset, 11, "centas");
}

// Only the euro sign asks for a conversion on display; 0.0 is the answer for "EUR" and "LTL"
// alike.
double displayRateOfHome(const QString& aHomeCode) { return aHomeCode == EuroSign ? LtlPerEuro : 0.0; }

// Reads the loaded record, so it is empty before the first load. After one, settleHomeCurrency has
// left "EUR", the euro sign or "LTL".
QString homeCurrencyCode()
{
    return Kbl2String(countedTextAt(Currencies, gnrl::CurrencyEntryAt + gnrl::CurrencyCodeOffset, 3));
}

namespace {

// The own customer code of the first settings record that holds one; none raises 1087 with aSetting.
QString ownCodeOf(const QByteArray& aFirst, int aFirstAt, const QByteArray& aSecond, int aSecondAt,
                  const QString& aSetting)
{
    const auto codeAt = [](const QByteArray& aRecord, int aAt) {
        code_type code{};
        code.setRaw(aRecord.mid(aAt, int(sizeof code.Chars)));
        return code.text().trimmed();
    };
    // A code of blanks is trimmed to nothing and counts as missing, so the second record is tried
    // for it too.
    QString code = codeAt(aFirst, aFirstAt);
    if (code.isEmpty())
        code = codeAt(aSecond, aSecondAt);
    // The exception names the setting of the first record, the one the caller prefers, although
    // filling either would do.
    if (code.isEmpty())
        throw EVexadorException(1087, aSetting);
    return code;
}

}  // namespace

// Looks in the sales settings first and falls back to the purchase settings;
// ownPurchaseCompanyCode uses the reverse order. The two differ only when both settings hold a
// code and the codes are not the same.
QString ownCompanyCode()
{
    return ownCodeOf(DefaultInvoice, gnrl::InvoiceCompanyAt, DefaultPurchase, gnrl::PurchaseCompanyAt,
                     QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Sąskaita -> Įmonė"));
}

QString ownPurchaseCompanyCode()
{
    return ownCodeOf(DefaultPurchase, gnrl::PurchaseCompanyAt, DefaultInvoice, gnrl::InvoiceCompanyAt,
                     QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Įsigijimai -> Įmonė"));
}

bool purchasesByReceipt() { return byteAt(DefaultPurchase, gnrl::PurchaseByReceiptAt) == 'T'; }

// Replaces all hooks together, so a caller must pass a complete set. They take effect at the next
// load, as nothing is called here.
void setGnrlLoadHooks(GnrlLoadHooks aHooks) { gHooks = std::move(aHooks); }

// With "DFMT=OWN" among the arguments, the picture "YY.MM.DD" gives "yyyy.MM.dd" and "DD/MM/YY"
// gives "yyyy/MM/dd": the picture lends its separators but not its order. An empty result leaves
// the choice of format to the caller.
QString ownDateFormat(const QStringList& aArguments, const QByteArray& aPictures)
{
    for (const QString& arg : aArguments) {
        const qsizetype at = arg.indexOf(QLatin1String("DFMT="));
        if (at < 0)
            continue;
        // The first argument that holds "DFMT=" decides. With another value the search ends here,
        // even if a later argument says "OWN".
        if (!arg.mid(at + 5).startsWith(QLatin1String("OWN")))
            return {};
        // The separators are the picture's characters other than its letters, so a
        // picture of another order or without separators still gives a sound format.
        QString separators;
        for (QChar c : Kbl2String(countedTextAt(aPictures, DatePictureAt, 8)).toUpper())
            if (c != u'Y' && c != u'M' && c != u'D')
                separators += c;
        // mid gives an empty string past the end, so the picture "YYMMDD" leads to "yyyyMMdd".
        return QStringLiteral("yyyy") + separators.mid(0, 1) + QStringLiteral("MM") + separators.mid(1, 1) +
               QStringLiteral("dd");
    }
    return {};
}

bool anyDateAuthorized() { return byteAt(DefaultAuthorize, AnyDateAt) == 'T'; }

namespace {

QByteArray loadRecord(const GnrlReader& aRead, const char* aKeyWord, uint16_t aSize)
{
    // Loaded into a fresh array, so when getGnrl throws, the global that was to receive it still
    // holds its former content.
    QByteArray r(aSize, '\0');
    getGnrl(aRead, aKeyWord, aSize, r.data());
    return r;
}

QByteArray* globalOf(std::string_view aKeyWord)
{
    // One entry fewer than kRecords, as "PERIOD_DATES" is a struct. A record added to kRecords
    // needs an entry here too, because loadInto uses the returned pointer without a test.
    static const std::array<std::pair<const char*, QByteArray*>, 27> globals{{
        {"VERSION", &SettingsVersion},        {"DEFAULT PICTURES", &DefaultPictures},
        {"COMPANY", &CompanyInfo},            {"PASSWORDS", &AccessPasswords},
        {"DB PASSWORDS", &DbAccessPasswords}, {"CURRENCIES", &Currencies},
        {"DEFAULT START", &DefaultStart},     {"DEFAULT MP", &DefaultMP},
        {"DEFAULT MP2", &DefaultMP2},         {"DEFAULT INVOICE", &DefaultInvoice},
        {"DEFAULT PRODUCT", &DefaultProduct}, {"DEFAULT WAYBILL", &DefaultWaybill},
        {"DEFAULT WAGES", &DefaultWages},     {"DEFAULT WAGES2", &DefaultWages2},
        {"DEFAULT WAGES3", &DefaultWages3},   {"DEFAULT PURCHASE", &DefaultPurchase},
        {"DEFAULT MANAGER", &DefaultManager}, {"DEFAULT FA", &DefaultFA},
        {"DEFAULT FA2", &DefaultFA2},         {"DEFAULT BACKUP", &DefaultBackup},
        {"DEFAULT CREDIT", &DefaultCredit},   {"DEFAULT CR MODE", &DefaultCrMode},
        {"DEFAULT ONACCT", &DefaultOnAcct},   {"DEFAULT ACCOUNTS", &SpecialAccounts},
        {"DEFAULT CASH ORD", &DefaultCashOrd}, {"DEFAULT RECEIPT", &DefaultReceipt},
        {"DEFAULT AUTHORIZE", &DefaultAuthorize},
    }};
    for (const auto& [k, g] : globals)
        if (aKeyWord == k)
            return g;
    return nullptr;
}

// The loaded picture and pivot feed the date routines for as long as they stay loaded.
DateSettings loadedDateSettings()
{
    DateSettings s;
    const QByteArray picture = countedTextAt(DefaultPictures, DatePictureAt, 8);
    if (!picture.isEmpty())
        s.datePicture = picture;
    // Read as a word while defaultStart sets one byte; a record too short for it gives 0.
    s.centuryPivot = wordAt(DefaultStart, CenturyPivotAt);
    return s;
}

void takeMoneyPicture()
{
    const QString picture = Kbl2String(countedTextAt(DefaultPictures, MoneyPictureAt, 12));
    // A picture without a single '#' has no place for digits, so an empty or meaningless one is
    // replaced by the default.
    MoneyPicture = picture.contains(u'#') ? picture : DefaultMoneyPicture;
}

void loadInto(const GnrlReader& aRead, const GnrlRecordInfo& aInfo)
{
    const std::string_view k = aInfo.KeyWord;
    if (k == "PERIOD_DATES") {
        // Filled in place, unlike the byte records: getGnrl clears the struct before it reads, so
        // the former periods are gone even if it throws.
        getGnrl(aRead, aInfo.KeyWord, sizeof PeriodDates, &PeriodDates);
        return;
    }
    // The password records are loaded with the hash slots that follow their entries.
    uint16_t size = aInfo.Size;
    // A stored record without those slots is shorter than this size, and getGnrl then leaves the
    // slots zero.
    if (k == "PASSWORDS")
        size = uint16_t(PasswordTable::recordSize(kAccessTypeCount));
    else if (k == "DB PASSWORDS")
        size = uint16_t(PasswordTable::recordSize(kDbAccessTypeCount));
    *globalOf(k) = loadRecord(aRead, aInfo.KeyWord, size);
}

}  // namespace

void loadGnrlRecords(const GnrlReader& aRead, const QStringList& aArguments)
{
    // The order of kRecords matters: "DEFAULT WAGES" has to be in its global before the default of
    // "DEFAULT WAGES3" copies columns from it.
    for (const GnrlRecordInfo& info : kRecords) {
        const std::string_view k = info.KeyWord;
        // The access states go back to asking before the new passwords are read, so access granted
        // in one company does not carry over to the next.
        if (k == "PASSWORDS")
            std::fill(std::begin(AccessState), std::end(AccessState), kAskPasswordOnFirstUse);
        else if (k == "DB PASSWORDS")
            std::fill(std::begin(DbAccessState), std::end(DbAccessState), kAskPasswordOnFirstUse);
        loadInto(aRead, info);
        if (k == "DEFAULT PICTURES") {
            takeMoneyPicture();
            setDateSettingsSource(loadedDateSettings);
            // The date edits follow the company's picture, not the desktop's locale.
            const QString own = ownDateFormat(aArguments, DefaultPictures);
            // Only the picture is used at this point. "DEFAULT START" comes later in the order, so
            // the century pivot is not yet that of the company being loaded.
            LocaleDateFormat = own.isEmpty() ? pictureDateFormat(dateSettings().datePicture) : own;
        } else if (k == "COMPANY") {
            if (gHooks.SetMainCaption)
                gHooks.SetMainCaption(Kbl2String(countedTextAt(CompanyInfo, CompanyNameAt, 40)));
        } else if (k == "DB PASSWORDS") {
            // "PASSWORDS" comes earlier in kRecords, so both state arrays have been reset when
            // this hook runs.
            if (gHooks.PasswordStatesReset)
                gHooks.PasswordStatesReset();
        }
    }
    // Waits for the end of the loop, because "DEFAULT CREDIT" must be loaded before its byte can
    // be asked.
    if (gHooks.EnableAction)
        gHooks.EnableAction(QStringLiteral("DrCrCurrencyRecurring"), byteAt(DefaultCredit, CurrencyRecurringAt) == 'T');
}

QString defaultCurrencyOn(const QDate& aDay)
{
    // The border lies between the years: 31 December 2014 gives "LTL" and 1 January 2015 gives
    // "EUR". An invalid date has the year 0 and so gives "LTL".
    return aDay.year() > 2014 ? QStringLiteral("EUR") : QStringLiteral("LTL");
}

void initGnrlDat()
{
    std::fill(std::begin(AccessState), std::end(AccessState), kAskPasswordOnFirstUse);
    std::fill(std::begin(DbAccessState), std::end(DbAccessState), kAskPasswordOnFirstUse);
    const QDate today = currentDate();
    // For 5 March 2024 this is (2024 * 100 + 3) * 100 + 5 = 20240305, the same form the period
    // dates use.
    TodayDate = (today.year() * 100 + today.month()) * 100 + today.day();
    DefaultCurrency = defaultCurrencyOn(today);
}

}  // namespace vx

// The template description is a resource of this static library; the linker keeps it only
// when something asks for it.
static void initGnrlResources() { Q_INIT_RESOURCE(Gnrl_Dat); }

namespace vx {

namespace {


// Hands out the single settings file object. It may still have no name and be closed;
// LoadGnrlSettings is what names and opens it.
TxBtrieve& settingsFile()
{
    if (SettingsFile == nullptr)
        SettingsFile = new TxBtrieve();
    return *SettingsFile;
}

// Positions aFile on the record of aKeyWord (the first 16 characters).
bool findKeyWord(TBtrieve& aFile, const QByteArray& aKeyWord, QIODevice* aBody)
{
    aFile.SetKeyNumber(keys::GNRL::KeyWord);
    aFile.SetUseChunkOperation(false);
    // The key buffer is cleared because stored keywords are padded with zeros. Leftovers of a
    // longer keyword searched before would make a short one miss.
    std::memset(aFile.Key(), 0, 16);
    const QByteArray key = aKeyWord.left(16);
    std::memcpy(aFile.Key(), key.constData(), size_t(key.size()));
    // A null aBody is passed when only the existence of the record matters. On success the file
    // stands on that record, which a following update relies on.
    return aFile.FindEqualRecord(aBody);
}

// With aUpdate set, the file must already stand on the record to be replaced, as it does after
// findKeyWord succeeds. Otherwise a new record is added without looking for one of the same
// keyword.
void writeStored(TBtrieve& aFile, const StoredGnrl& aStored, bool aUpdate)
{
    std::memcpy(aFile.Data(), aStored.FixedPart.constData(), HeaderSize);
    // A copy, because QBuffer needs a QByteArray it could modify and aStored is const.
    QByteArray body = aStored.Body;
    QBuffer in(&body);
    in.open(QIODevice::ReadOnly);
    if (aUpdate)
        aFile.UpdateRecord(&in);
    else
        aFile.InsertRecord(&in);
}

QByteArray templatePath(const QString& aSysFolder) { return String2Kbl(aSysFolder + QStringLiteral("vexaGNRL.DB")); }

// True when the file opened; false when the record manager has no such file.
bool openExisting(TBtrieve& aFile)
{
    try {
        aFile.Open();
        return true;
    } catch (const EBtrieveException& e) {
        // Only a missing file counts as absent. Any other failure is passed on, so that a file
        // that exists but cannot be opened is not taken for a missing one and created anew.
        if (e.ErrorCode() != vxbtr::kFileNotFound)
            throw;
        return false;
    }
}

// The file must have its name already. It is left open, ready for records to be inserted.
void createGnrlFile(TBtrieve& aFile)
{
    const QByteArray spec = dataFileCreateBuffer(dbGNRL, true);
    aFile.CreateTable(spec.constData(), uint32_t(spec.size()));
    aFile.Open();
}

// Turns each fault of the description into one kind of exception. As it does not return, the
// checks that call it need no further branch.
[[noreturn]] void badTemplate(const QString& aWhat)
{
    throw EVexadorException(1036, QStringLiteral("vexaGNRL.json: ") + aWhat);
}

void putField(QByteArray& aRecord, const QJsonObject& aField)
{
    // A missing place becomes -1, which the check below rejects together with real but impossible
    // places.
    const int at = aField.value(QLatin1String("at")).toInt(-1);
    auto fits = [&](int n) {
        // Places inside the header are refused, so a field cannot overwrite the keyword or the
        // length that EmptyGnrlRecord wrote.
        if (at < HeaderSize || at + n > aRecord.size())
            badTemplate(QStringLiteral("laukas %1").arg(at));
    };
    if (aField.contains(QLatin1String("text"))) {
        const int max = aField.value(QLatin1String("max")).toInt(0);
        // One byte more than the text, for its length: a text at 20 with a maximum of 3 takes the
        // bytes 20 to 23 and needs a record of at least 24.
        fits(max + 1);
        const QByteArray text = String2Kbl(aField.value(QLatin1String("text")).toString());
        // The length is stored in one byte, hence the limit of 255. The text is measured after its
        // conversion, and one that is too long is an error here, where setCountedTextAt would have
        // cut it silently.
        if (max < 1 || max > 255 || text.size() > max)
            badTemplate(QStringLiteral("laukas %1").arg(at));
        setCountedTextAt(aRecord, at, max, text);
    } else if (aField.contains(QLatin1String("byte"))) {
        fits(1);
        aRecord[at] = char(aField.value(QLatin1String("byte")).toInt());
    } else if (aField.contains(QLatin1String("word"))) {
        fits(2);
        const auto v = uint16_t(aField.value(QLatin1String("word")).toInt());
        std::memcpy(aRecord.data() + at, &v, 2);
    } else if (aField.contains(QLatin1String("int"))) {
        fits(4);
        const auto v = int32_t(aField.value(QLatin1String("int")).toInteger());
        std::memcpy(aRecord.data() + at, &v, 4);
    } else {
        badTemplate(QStringLiteral("laukas %1").arg(at));
    }
}

}  // namespace

// Builds whole records in memory and touches no file. One faulty field or record rejects the whole
// description; a description without a list of records gives an empty result.
std::vector<QByteArray> gnrlTemplateRecords(const QByteArray& aDescription)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(aDescription, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        badTemplate(error.errorString());
    std::vector<QByteArray> records;
    for (const QJsonValue& r : doc.object().value(QLatin1String("records")).toArray()) {
        const QJsonObject o = r.toObject();
        const QByteArray keyWord = o.value(QLatin1String("keyword")).toString().toLatin1();
        const int size = o.value(QLatin1String("size")).toInt(0);
        // The size counts the header too, so it cannot be smaller than that, and the upper limit
        // keeps it within what the file's buffer can take.
        if (keyWord.isEmpty() || size < HeaderSize || size > int(TBtrieve::MaxBufferSize))
            badTemplate(QString::fromLatin1(keyWord));
        QByteArray record(size, '\0');
        EmptyGnrlRecord(keyWord, uint16_t(size), record.data());
        for (const QJsonValue& f : o.value(QLatin1String("fields")).toArray())
            putField(record, f.toObject());
        records.push_back(record);
    }
    return records;
}

void installGnrlTemplate(const QString& aSysFolder)
{
    TBtrieve file;
    file.SetName(templatePath(aSysFolder));
    // An existing template is left as it is; it is opened only to learn whether it is there.
    if (openExisting(file)) {
        file.Close();
        return;
    }
    // Must come before the file below is opened, since a path starting with ":/" is found only
    // among registered resources.
    initGnrlResources();
    QFile description(QStringLiteral(":/SYS/vexaGNRL.json"));
    if (!description.open(QIODevice::ReadOnly))
        badTemplate(description.errorString());
    // The description is fully read and checked before the file is created, so a faulty one leaves
    // no template file behind.
    const std::vector<QByteArray> records = gnrlTemplateRecords(description.readAll());
    createGnrlFile(file);
    // All records or none: a template is never left half-filled.
    file.BeginTransaction();
    try {
        for (const QByteArray& r : records)
            writeStored(file, storedGnrl(uint16_t(r.size()), r.constData()), false);
        file.EndTransaction();
    } catch (...) {
        file.AbortTransaction();
        file.Close();
        throw;
    }
    file.Close();
}

std::optional<StoredGnrl> readStoredGnrlOf(TBtrieve& aFile, const QByteArray& aKeyWord)
{
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    if (!findKeyWord(aFile, aKeyWord, &body))
        return std::nullopt;
    // The fixed part is copied out of the file's data buffer, which the next operation on the file
    // may overwrite.
    return StoredGnrl{QByteArray(static_cast<const char*>(aFile.Data()), HeaderSize), body.data()};
}

std::optional<StoredGnrl> readStoredGnrl(const QByteArray& aKeyWord) { return readStoredGnrlOf(settingsFile(), aKeyWord); }

// True as soon as the file is open, so also while its records are still being loaded.
// LoadGnrlSettings closes the file after a failed load, which makes this false again.
bool companySettingsLoaded() { return SettingsFile != nullptr && SettingsFile->Active(); }

// Deleting a null pointer does nothing, so this may be called without a file or twice. The next
// settingsFile() call starts with a new object that has no name.
void freeSettingsFile()
{
    delete SettingsFile;
    SettingsFile = nullptr;
}

}  // namespace vx

bool GetGnrl(const QByteArray& aKeyWord, uint16_t aSize, void* aRecord)
{
    TxBtrieve& f = vx::settingsFile();
    f.IsamOK = false;
    // Joins the general rules of vx::getGnrl to the open settings file; the defaults, conversions
    // and exceptions are described there.
    const bool result = vx::getGnrl(vx::readStoredGnrl, aKeyWord, aSize, aRecord);
    f.IsamOK = true;
    return result;
}

bool GetGnrl(const QByteArray& aKeyWord, uint16_t aSize, QByteArray& aRecord)
{
    // The array ends up with exactly aSize bytes. Its former content does not matter, as the whole
    // buffer is zeroed before it is filled.
    aRecord.resize(aSize);
    return GetGnrl(aKeyWord, aSize, aRecord.data());
}

// The keyword is taken from the first 16 bytes of the record itself, so its header must be filled
// in before the call. A loaded global is not refreshed by this.
void PutGnrl(uint16_t aSize, const void* aRecord)
{
    TxBtrieve& f = vx::settingsFile();
    f.IsamOK = false;
    const vx::StoredGnrl stored = vx::storedGnrl(aSize, aRecord);
    // The search decides between update and insert and also positions the file for the update, so
    // no other operation on it may come between the two lines.
    const bool exists = vx::findKeyWord(f, stored.FixedPart.left(16), nullptr);
    vx::writeStored(f, stored, exists);
    f.IsamOK = true;
}

void PutGnrl(const QByteArray& aRecord) { PutGnrl(uint16_t(aRecord.size()), aRecord.constData()); }

// Fills a settings file that is open and still empty: the template's records are inserted without
// a search for existing ones. Afterwards the periods are moved into the current year and the home
// currency is set to the euro, through the normal read and write.
void CreateGnrlDefaults()
{
    vx::installGnrlTemplate(SysFolder);
    TBtrieve source;
    source.SetName(vx::templatePath(SysFolder));
    source.Open();
    try {
        QBuffer body;
        body.open(QIODevice::ReadWrite);
        for (bool ok = source.StepFirstRecord(&body); ok; ok = source.StepNextRecord(&body)) {
            vx::writeStored(vx::settingsFile(),
                            {QByteArray(static_cast<const char*>(source.Data()), vx::gnrl::HeaderSize), body.data()},
                            false);
            // One buffer serves all records. Without clearing it and going back to the start, a
            // short body would keep the tail of the longer one before it.
            body.buffer().clear();
            body.seek(0);
        }
    } catch (...) {
        source.Close();
        throw;
    }
    source.Close();

    period_dates_record_type periods{};
    // Neither this record nor "CURRENCIES" has a built-in default, so a template that lacks one of
    // them ends the creation with an exception.
    GetGnrl("PERIOD_DATES", sizeof periods, &periods);
    // TodayDate / 10000 drops month and day: 20240305 gives 2024.
    vx::movePeriodDatesIntoYear(periods, TodayDate / 10000);
    PutGnrl(sizeof periods, &periods);
    QByteArray currencies;
    GetGnrl("CURRENCIES", 382, currencies);
    // Reading the record has just set the display rate from the template's currency. The load that
    // follows in LoadGnrlSettings reads it again and sets the rate for the euro.
    vx::setHomeCurrencyEuro(currencies);
    PutGnrl(currencies);
}

void LoadGnrlSettings()
{
    TxBtrieve& f = vx::settingsFile();
    // The former company's file is closed before the name changes, as one object serves whichever
    // company is open.
    f.Close();
    f.SetName(vx::dataFilePath(dbGNRL));
    if (f.Name().isEmpty())
        throw EBtrieveException(String2Kbl(CompanyFolder), vxbtr::kBadFileName);
    // A registered company whose folder is gone (renamed, removed, an unplugged drive) must not
    // come back as a new empty company: its books would look lost and new entries would go
    // into the wrong store. The register makes the folder of a new company; only the settings
    // file of a folder just made is created here.
    if (!QFileInfo(CompanyFolder).isDir())
        throw EVexadorException(3, QDir::toNativeSeparators(CompanyFolder));
    try {
        f.Open();
    } catch (const EBtrieveException& e) {
        // The folder can disappear between the check above and this opening, so the same message
        // is given for it here.
        if (e.ErrorCode() == vxbtr::kDirectoryError)
            throw EVexadorException(3, QDir::toNativeSeparators(CompanyFolder));
        if (e.ErrorCode() != vxbtr::kFileNotFound)
            throw;
        // Books without their settings (an archive that lacked them) get the template's; a folder
        // without any books gets new ones only for a company being created.
        if (!vx::newCompanyMarked(CompanyFolder) && vx::btrListFiles(CompanyFolder).isEmpty())
            throw vx::EBooksMissing(CompanyFolder);
        // Reached only when the file alone is missing. CreateGnrlDefaults relies on it being open
        // and empty, so it has to follow directly.
        vx::createGnrlFile(f);
        CreateGnrlDefaults();
    }
    try {
        TVersionDescriptor version{};
        f.GetClientVersion(version);
        vx::loadGnrlRecords(vx::readStoredGnrl, QCoreApplication::arguments());
    } catch (...) {
        f.Close();  // half-loaded settings are no open company
        throw;
    }
    // Stands last so that a load that failed keeps the mark, and the company still counts as being
    // created at the next attempt.
    vx::unmarkNewCompany(CompanyFolder);  // its books are made
}

// Prepares an empty record in a buffer of at least aSize bytes: all zero apart from the keyword
// and the length.
void EmptyGnrlRecord(const QByteArray& aKeyWord, uint16_t aSize, void* aRecord)
{
    Q_ASSERT(aSize >= vx::gnrl::HeaderSize);
    auto* r = static_cast<uint8_t*>(aRecord);
    std::memset(r, 0, aSize);
    // A longer keyword is cut, so "DEFAULT AUTHORIZE" is stored as "DEFAULT AUTHORIZ". A shorter
    // one is followed by zeros, the form findKeyWord searches for.
    std::memcpy(r, aKeyWord.constData(), std::min<size_t>(16, size_t(aKeyWord.size())));
    // The whole size goes in here, header included; storedGnrl replaces it by the length of the
    // body when the record is written.
    std::memcpy(r + vx::gnrl::VarLenAt, &aSize, sizeof aSize);
}

/*
 * Maps the settings pages of a company to bytes inside stored record images and back. Constant
 * tables say for each control which record it lives in, at what offset, and in what form; one
 * reader and one writer turn those forms into values and back. A caller takes a working set from
 * loadedRecords, shows a page with readPage and hands the edited values to writePage in the same
 * table order. writePage changes the passed set only when the whole page converts, and pageRecords
 * tells which records that page touches. The remaining helpers format phones and the century
 * window, filter accounts and build the currency list.
 */
#include "ledger/CompanyFields.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Utils.h"

#include <QDate>

#include <optional>

#include <cstring>

namespace vx::company {

namespace {

// Ties a record's stored keyword to the global buffer it is loaded into. The position in the
// table, not a member here, says which Rec it belongs to.
struct RecordInfo {
    // Longer than 16 characters is possible: loadedRecords cuts the keyword to 16 before comparing
    // it with the stored bytes, while sizeOf looks the size up by the whole string.
    const char* KeyWord;
    // Points at a global buffer and does not own it. loadedRecord hands it out as a mutable
    // reference, so a change made through that reference is seen by whoever else uses the global.
    QByteArray* Loaded;
};

// Indexed directly by the numeric value of Rec, so the rows must stand in the order of that enum.
// A swapped row would make one record load and save under another's keyword. std::array also
// accepts fewer rows than RecCount and fills the rest with null pointers, so a new Rec value needs
// its row here.
const std::array<RecordInfo, RecCount>& records()
{
    // A function-level static is built once, on the first call, and the reference returned stays
    // valid for the rest of the run.
    static const std::array<RecordInfo, RecCount> table{{
        {"COMPANY", &CompanyInfo},
        {"DEFAULT MANAGER", &DefaultManager},
        {"DEFAULT PICTURES", &DefaultPictures},
        {"DEFAULT START", &DefaultStart},
        {"DEFAULT ACCOUNTS", &SpecialAccounts},
        {"DEFAULT AUTHORIZE", &DefaultAuthorize},
        {"DEFAULT MP", &DefaultMP},
        {"DEFAULT MP2", &DefaultMP2},
        {"DEFAULT CASH ORD", &DefaultCashOrd},
        {"DEFAULT RECEIPT", &DefaultReceipt},
        {"DEFAULT INVOICE", &DefaultInvoice},
        {"DEFAULT PURCHASE", &DefaultPurchase},
        {"DEFAULT PRODUCT", &DefaultProduct},
        {"DEFAULT FA", &DefaultFA},
        {"DEFAULT FA2", &DefaultFA2},
        {"DEFAULT CR MODE", &DefaultCrMode},
        {"DEFAULT CREDIT", &DefaultCredit},
        {"DEFAULT ONACCT", &DefaultOnAcct},
        {"DEFAULT WAGES", &DefaultWages},
        {"DEFAULT WAGES2", &DefaultWages2},
        {"DEFAULT WAGES3", &DefaultWages3},
    }};
    return table;
}

// ---- the byte maps, one table per page ----

constexpr Field kName[] = {
    {.Control = "ts0_eName", .Record = Rec::Company, .At = gnrl::CompanyNameAt, .Type = Kind::Counted, .Length = 40, .Caption = "Pavadinimas"},
    {.Control = "ts0_mLocation", .Record = Rec::Company, .At = gnrl::CompanyAddressAt, .Type = Kind::Address3, .Caption = "Adresas"},
    {.Control = "ts0_ePhone", .Record = Rec::Company, .At = gnrl::CompanyPhoneAt, .Type = Kind::Phone, .Caption = "Tel./Faks."},
    {.Control = "ts0_eFax", .Record = Rec::Company, .At = gnrl::CompanyFaxAt, .Type = Kind::Phone},
    {.Control = "ts0_eCountry", .Record = Rec::Company, .At = gnrl::CompanyCountryAt, .Type = Kind::Fixed, .Length = 14, .Caption = "Šalis"},
    // The insurer code of up to 7 characters (the social-insurance files are named by
    // it), then its prefix of up to 3, whose field ends where the marker of byte 228 begins.
    {.Control = "ts0_eID1", .Record = Rec::Company, .At = gnrl::CompanyInsurerCodeAt, .Type = Kind::Fixed, .Length = 8, .Caption = "Draudėjo kodas",
     .Hint = "Draudėjo kodas, kurį suteikė socialinio draudimo įstaiga"},
    {.Control = "ts0_eID2", .Record = Rec::Company, .At = gnrl::CompanyInsurerCode2At, .Type = Kind::Fixed, .Length = 4, .Caption = "Priešdėlis",
     .Hint = "Draudėjo kodo priešdėlis; ataskaitose rašomas prieš kodą su brūkšneliu", .Beside = true},
};

// Four cells of one list control: the same control name repeats and Row tells the fields apart,
// with the text in column 1. A search by name alone through findField therefore gives the first
// row.
constexpr Field kManagers[] = {
    {.Control = "ts1_vlManagers", .Record = Rec::Manager, .At = gnrl::ManagerAt, .Type = Kind::Counted, .Length = 63, .Row = 0, .Col = 1},
    {.Control = "ts1_vlManagers", .Record = Rec::Manager, .At = gnrl::ChiefAccountantAt, .Type = Kind::Counted, .Length = 63, .Row = 1, .Col = 1},
    {.Control = "ts1_vlManagers", .Record = Rec::Manager, .At = gnrl::ManagerCashierAt, .Type = Kind::Counted, .Length = 63, .Row = 2, .Col = 1},
    {.Control = "ts1_vlManagers", .Record = Rec::Manager, .At = gnrl::InvoiceIssuerAt, .Type = Kind::Counted, .Length = 63, .Row = 3, .Col = 1},
};

// The page spans two records: the pictures and, for the year, the start record. The phone picture
// edited here is the one phonePicture reads when phone numbers of the company page are shown, so
// changing it alters their look without touching their stored digits.
constexpr Field kFormat[] = {
    {.Control = "ts300_ePhone", .Record = Rec::Pictures, .At = gnrl::PhonePictureAt, .Type = Kind::Counted, .Length = 31, .Caption = "Tel./faks."},
    {.Control = "ts300_eDate", .Record = Rec::Pictures, .At = gnrl::DatePictureAt, .Type = Kind::Upper, .Length = 8, .Caption = "Data"},
    {.Control = "ts300_eWhole", .Record = Rec::Pictures, .At = gnrl::MoneyPictureAt, .Type = Kind::Counted, .Length = 12, .Caption = "Sveiki"},
    {.Control = "ts300_eNeg", .Record = Rec::Pictures, .At = gnrl::NegativePictureAt, .Type = Kind::Counted, .Length = 12, .Caption = "Neigiami"},
    {.Control = "ts300_eYear", .Record = Rec::Start, .At = gnrl::CenturyPivotAt, .Type = Kind::Pivot, .Caption = "Metai"},
};

// Ten account codes stored one after another. Control numbers run 1 to 9 and then 0, while the
// index runs 0 to 9, so control 0 is the tenth code and not the first. The empty Letters string
// makes accountFits accept an account of whatever group, as long as its type is 'D'.
constexpr Field kSpecial[] = {
    {.Control = "ts301_elAcct1", .Record = Rec::Accounts, .At = gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, 0), .Type = Kind::Account, .Letters = ""},
    {.Control = "ts301_elAcct2", .Record = Rec::Accounts, .At = gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, 1), .Type = Kind::Account, .Letters = ""},
    {.Control = "ts301_elAcct3", .Record = Rec::Accounts, .At = gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, 2), .Type = Kind::Account, .Letters = ""},
    {.Control = "ts301_elAcct4", .Record = Rec::Accounts, .At = gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, 3), .Type = Kind::Account, .Letters = ""},
    {.Control = "ts301_elAcct5", .Record = Rec::Accounts, .At = gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, 4), .Type = Kind::Account, .Letters = ""},
    {.Control = "ts301_elAcct6", .Record = Rec::Accounts, .At = gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, 5), .Type = Kind::Account, .Letters = ""},
    {.Control = "ts301_elAcct7", .Record = Rec::Accounts, .At = gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, 6), .Type = Kind::Account, .Letters = ""},
    {.Control = "ts301_elAcct8", .Record = Rec::Accounts, .At = gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, 7), .Type = Kind::Account, .Letters = ""},
    {.Control = "ts301_elAcct9", .Record = Rec::Accounts, .At = gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, 8), .Type = Kind::Account, .Letters = ""},
    {.Control = "ts301_elAcct0", .Record = Rec::Accounts, .At = gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, 9), .Type = Kind::Account, .Letters = ""},
};

// Split over two records, which is why wMP lists both. Letters holds the account groups
// accountFits lets through: "T" takes one group, "bd" takes either b or d, and case matters. The
// last flag is of the kind that reads as yes unless the byte is 'N', so a zero byte shows yes.
constexpr Field kMP[] = {
    {.Control = "ts302_elPayer", .Record = Rec::MP, .At = gnrl::MpCompanyAt, .Type = Kind::Code, .Caption = "Mokėtojas"},
    {.Control = "ts302_elJournal", .Record = Rec::MP, .At = gnrl::MpJournalAt, .Type = Kind::Code, .Caption = "Žurnalas"},
    {.Control = "ts302_elCtrlAcct", .Record = Rec::MP, .At = gnrl::MpBankAccountAt, .Type = Kind::Account, .Letters = "T", .Caption = "Kredito sąskaita"},
    {.Control = "ts302_elExpAcct", .Record = Rec::MP2, .At = gnrl::MpExpenseAccountAt, .Type = Kind::Account, .Letters = "bd", .Caption = "Sąnaudų"},
    {.Control = "ts302_cbBank", .Record = Rec::MP2, .At = gnrl::BankFileBankAt, .Type = Kind::Upper, .Length = 6, .Caption = "Į banką"},
    {.Control = "ts302_elPath", .Record = Rec::MP2, .At = gnrl::BankFilePathAt, .Type = Kind::Counted, .Length = 79, .Caption = "e-Banko katalogas"},
    {.Control = "ts302_rgLeftPadBlanks", .Record = Rec::MP2, .At = gnrl::MoneyKeyModeAt, .Type = Kind::FlagNotN, .Caption = "Pridėti kairėje tarpus"},
};

constexpr Field kCashOrd[] = {
    {.Control = "ts303_elPayer", .Record = Rec::CashOrd, .At = gnrl::CashOrdCompanyAt, .Type = Kind::Code, .Caption = "Mokėtojas"},
    {.Control = "ts303_elJournal", .Record = Rec::CashOrd, .At = gnrl::CashOrdJournalAt, .Type = Kind::Code, .Caption = "Žurnalas"},
    {.Control = "ts303_elCtrlAcct", .Record = Rec::CashOrd, .At = gnrl::CashOrdCashAccountAt, .Type = Kind::Account, .Letters = "T", .Caption = "Kredito sąskaita"},
};

// The two names are rows 0 and 1 of one list control, so they share a control name. Their limit of
// 47 characters leaves one more byte for the count, which makes 48 bytes per name.
constexpr Field kReceipt[] = {
    {.Control = "ts304_elPayee", .Record = Rec::Receipt, .At = gnrl::ReceiptCompanyAt, .Type = Kind::Code, .Caption = "Gavėjas"},
    {.Control = "ts304_elJournal", .Record = Rec::Receipt, .At = gnrl::ReceiptJournalAt, .Type = Kind::Code, .Caption = "Žurnalas"},
    {.Control = "ts304_elVoucherJournal", .Record = Rec::Receipt, .At = gnrl::ReceiptVoucherJournalAt, .Type = Kind::Code, .Caption = "Gautų Pinigų priėmimo kv. žurnalas"},
    {.Control = "ts304_elAcct", .Record = Rec::Receipt, .At = gnrl::ReceiptCashAccountAt, .Type = Kind::Account, .Letters = "T", .Caption = "Sąskaita"},
    {.Control = "ts304_vlNames", .Record = Rec::Receipt, .At = gnrl::ReceiptAccountantAt, .Type = Kind::Counted, .Length = 47, .Row = 0, .Col = 1},
    {.Control = "ts304_vlNames", .Record = Rec::Receipt, .At = gnrl::ReceiptCashierAt, .Type = Kind::Counted, .Length = 47, .Row = 1, .Col = 1},
};

// Fields with MarkerAt count as stored only when the marker byte holds ValidMarker; before that
// readField gives the fallback or an empty text. Three flags share InvoiceFlagsMarkerAt, so
// setting the marker for one validates the bytes of the other two as well. That works because
// writePage goes through the whole table and writes the three together. A new flag under the same
// marker must be on this page too.
constexpr Field kInvoice[] = {
    {.Control = "ts305_elCustomer", .Record = Rec::Invoice, .At = gnrl::InvoiceCompanyAt, .Type = Kind::Code, .Caption = "Įmonė"},
    {.Control = "ts305_cbCurrency", .Record = Rec::Invoice, .At = gnrl::InvoiceCurrencyAt, .Type = Kind::Currency, .Caption = "Valiuta"},
    {.Control = "ts305_elStore", .Record = Rec::Invoice, .At = gnrl::SalesStoreAt, .Type = Kind::Code, .MarkerAt = gnrl::SalesStoreMarkerAt, .Caption = "Pardavimų sandėlis"},
    {.Control = "ts305_cbSearch", .Record = Rec::Invoice, .At = gnrl::SearchTemplateAt, .Type = Kind::Template, .Length = 14, .MarkerAt = gnrl::SearchTemplateMarkerAt, .Caption = "Paieškos šablonas"},
    {.Control = "ts305_rgLastPrice", .Record = Rec::Invoice, .At = gnrl::PriceSourceAt, .Type = Kind::ByteChoice, .Length = 2, .MarkerAt = gnrl::PriceSourceMarkerAt, .Fallback = 0, .Caption = "Pardavimo kaina"},
    {.Control = "ts305_rgAnyStore", .Record = Rec::Invoice, .At = gnrl::AnyStoreAt, .Type = Kind::FlagNT, .MarkerAt = gnrl::InvoiceFlagsMarkerAt, .Fallback = 0, .Caption = "Bet koks sandėlis"},
    {.Control = "ts305_rgNullQty", .Record = Rec::Invoice, .At = gnrl::NullQuantitiesAt, .Type = Kind::FlagNT, .MarkerAt = gnrl::InvoiceFlagsMarkerAt, .Fallback = 0, .Caption = "Nuliniai likučiai"},
    {.Control = "ts305_rgInterClearing", .Record = Rec::Invoice, .At = gnrl::InterClearingAt, .Type = Kind::FlagNT, .MarkerAt = gnrl::InvoiceFlagsMarkerAt, .Fallback = 0, .Caption = "Tarpusavio užskaitos"},
    {.Control = "ts305_elJournal", .Record = Rec::Invoice, .At = gnrl::InvoiceJournalAt, .Type = Kind::Code, .Caption = "Žurnalas"},
    {.Control = "ts305_elIncomeAcct", .Record = Rec::Invoice, .At = gnrl::CreditSalesAcctAt, .Type = Kind::Account, .Letters = "T", .Caption = "Pardavimai skolon"},
    {.Control = "ts305_elTaxDBAcct", .Record = Rec::Invoice, .At = gnrl::TaxDebitAcctAt, .Type = Kind::Account, .Letters = "P", .Caption = "Mokesčių debetas"},
    {.Control = "ts305_elTaxCRAcct", .Record = Rec::Invoice, .At = gnrl::TaxCreditAcctAt, .Type = Kind::Account, .Letters = "l", .Caption = "Mokesčių kreditas"},
    {.Control = "ts305_rgSort", .Record = Rec::Invoice, .At = gnrl::StockSortAt, .Type = Kind::Letters, .Letters = "KSP", .Fallback = 0, .Caption = "Atsargos pagal"},
    {.Control = "ts305_rgAsmExpand", .Record = Rec::Invoice, .At = gnrl::AsmExpandAt, .Type = Kind::FlagNT, .Caption = "Išskleisti komplektacijas"},
    {.Control = "ts305_cbTermToPrint", .Record = Rec::Invoice, .At = gnrl::TermToPrintAt, .Type = Kind::FlagCheck, .Caption = "Spausdinti"},
    {.Control = "ts305_cbTermToClose", .Record = Rec::Invoice, .At = gnrl::TermToCloseAt, .Type = Kind::FlagCheck, .Caption = "Išduoti"},
    {.Control = "ts305_rgCodeNotFound", .Record = Rec::Invoice, .At = gnrl::CodeNotFoundAt, .Type = Kind::FlagNT, .Caption = "Nerastos atsargos"},
    {.Control = "ts305_rgMoveDuplicate", .Record = Rec::Invoice, .At = gnrl::MoveDuplicateAt, .Type = Kind::FlagNT, .Caption = "Perkaina+"},
    {.Control = "ts305_rgNotLend", .Record = Rec::Invoice, .At = gnrl::WarnDebtorsAt, .Type = Kind::FlagNT, .Caption = "Perspėti apie skolininkus"},
    {.Control = "ts305_cbTax", .Record = Rec::Invoice, .At = gnrl::InvoiceTaxCodeAt, .Type = Kind::Tax, .Caption = "Mokesčiai"},
    {.Control = "ts305_rgLastCustomer", .Record = Rec::Invoice, .At = gnrl::LatestDocumentFirstAt, .Type = Kind::FlagNT, .Caption = "+Data"},
    {.Control = "ts305_elCashAcct", .Record = Rec::Invoice, .At = gnrl::CashSalesAcctAt, .Type = Kind::Account, .Letters = "T", .Caption = "Pardavimai už grynus"},
    {.Control = "ts305_rgOnOrder", .Record = Rec::Invoice, .At = gnrl::ReservationsAt, .Type = Kind::FlagNT, .Caption = "Užsakymai"},
    {.Control = "ts305_elRevenueAcct", .Record = Rec::Invoice, .At = gnrl::ServiceRevenueAcctAt, .Type = Kind::Account, .Letters = "KP", .Caption = "Paslaugų pajamos"},
    {.Control = "ts305_rgAnonymous", .Record = Rec::Invoice, .At = gnrl::AnonymousBuyersAt, .Type = Kind::FlagNT, .Caption = "Anoniminiai pirkėjai"},
};

// The two minus-sign flags share one marker byte in the same way as the invoice flags, so they
// must be written together. The supplier account accepts four groups, "KTbl", and the tax account
// two, "Tb".
constexpr Field kPurchase[] = {
    {.Control = "ts307_elSoldTo", .Record = Rec::Purchase, .At = gnrl::PurchaseCompanyAt, .Type = Kind::Code, .Caption = "Įmonė"},
    {.Control = "ts307_cbCurrency", .Record = Rec::Purchase, .At = gnrl::PurchaseCurrencyAt, .Type = Kind::Currency, .Caption = "Valiuta"},
    {.Control = "ts307_elJournal", .Record = Rec::Purchase, .At = gnrl::PurchaseJournalAt, .Type = Kind::Code, .Caption = "Žurnalas"},
    {.Control = "ts307_elTradeAcct", .Record = Rec::Purchase, .At = gnrl::SupplierAcctAt, .Type = Kind::Account, .Letters = "KTbl", .Caption = "Pinigai/skola"},
    {.Control = "ts307_elTaxDBAcct", .Record = Rec::Purchase, .At = gnrl::PrchTaxDebitAcctAt, .Type = Kind::Account, .Letters = "Tb", .Caption = "Mokesčių debetas"},
    {.Control = "ts307_rgRetNegQty", .Record = Rec::Purchase, .At = gnrl::ReturnNegativeAt, .Type = Kind::FlagNT, .MarkerAt = gnrl::PurchaseFlagsMarkerAt, .Fallback = 0, .Caption = "Grąžinimai su minusu"},
    {.Control = "ts307_rgPrchNegQty", .Record = Rec::Purchase, .At = gnrl::PurchaseNegativeAt, .Type = Kind::FlagNT, .MarkerAt = gnrl::PurchaseFlagsMarkerAt, .Fallback = 0, .Caption = "Pirkimai su minusu"},
    {.Control = "ts307_cbTax", .Record = Rec::Purchase, .At = gnrl::PurchaseTaxCodeAt, .Type = Kind::Tax, .Caption = "Mokesčiai"},
    {.Control = "ts307_elExpenseAcct", .Record = Rec::Purchase, .At = gnrl::PrchServiceExpenseAcctAt, .Type = Kind::Account, .Letters = "bd", .Caption = "Paslaugų sąnaudos"},
    {.Control = "ts307_rzrgRegDate", .Record = Rec::Purchase, .At = gnrl::PurchaseByReceiptAt, .Type = Kind::FlagNT, .Caption = "Registravimo data"},
};

// The decimals come in the order their conversion runs: quantity, purchase price, sale price.
constexpr Field kStock[] = {
    {.Control = "ts308_rgMethod", .Record = Rec::Product, .At = gnrl::WriteOffMethodAt, .Type = Kind::Letters, .Letters = "FL-", .Fallback = 0, .Caption = "Nurašymo metodas"},
    {.Control = "ts308_RzcbYes", .Record = Rec::Product, .At = gnrl::ProductFlagsAt, .Type = Kind::Bit, .Length = gnrl::MethodChangeBit, .Caption = "Nurašymo metodą keisti galima"},
    {.Control = "ts308_RzcbYes2", .Record = Rec::Product, .At = gnrl::ProductFlagsAt, .Type = Kind::Bit, .Length = gnrl::NegativeBalancesBit, .Caption = "Neigiamus likučius leisti galima"},
    {.Control = "ts308_eMeassure", .Record = Rec::Product, .At = gnrl::QuantityDecimalsAt, .Type = Kind::Decimals, .Caption = "Matas"},
    {.Control = "ts308_ePrchPrice", .Record = Rec::Product, .At = gnrl::PurchaseDecimalsAt, .Type = Kind::Decimals, .Caption = "Įsigijimo kaina"},
    {.Control = "ts308_eSalePrice", .Record = Rec::Product, .At = gnrl::SaleDecimalsAt, .Type = Kind::Decimals, .Caption = "Pardavimo kaina"},
    {.Control = "ts308_rbNotes", .Record = Rec::Product, .At = gnrl::TransferNotesAt, .Type = Kind::FlagNT, .Caption = "Perkelti pastabas"},
    {.Control = "ts308_elJournal", .Record = Rec::Product, .At = gnrl::ProductJournalAt, .Type = Kind::Code, .Caption = "Žurnalas"},
    {.Control = "ts308_elCtrlAcct", .Record = Rec::Product, .At = gnrl::CostOfSalesAcctAt, .Type = Kind::Account, .Letters = "d", .Caption = "Savikainos sąskaita"},
    {.Control = "ts308_rgSet", .Record = Rec::Invoice, .At = gnrl::KitsAt, .Type = Kind::FlagNT, .Caption = "Komplektacijos"},
    {.Control = "ts308_rbPacking", .Record = Rec::Purchase, .At = gnrl::PackagingWeightsAt, .Type = Kind::FlagNT, .Caption = "Pakuotė"},
    {.Control = "ts308_rbViada", .Record = Rec::Invoice, .At = gnrl::ViadaCodesAt, .Type = Kind::FlagNT, .Caption = "Viada"},
};

// Journal and period sit in one record, the order and the board in another. A board member takes
// two grid cells from one stored entry: a text of up to 31 characters at the entry's start in
// column 0, and one of up to 63 at FaBoardNameOffset in column 1.
constexpr Field kFA[] = {
    {.Control = "ts309_elJournal", .Record = Rec::FA, .At = gnrl::FaJournalAt, .Type = Kind::Code, .Caption = "Žurnalas"},
    {.Control = "ts309_trgPeriodic", .Record = Rec::FA, .At = gnrl::FaQuarterlyAt, .Type = Kind::ByteChoice, .Length = 2, .Caption = "Periodiškumas"},
    {.Control = "ts309_imOrderDate", .Record = Rec::FA2, .At = gnrl::FaOrderDateAt, .Type = Kind::Date, .Caption = "Paskirti"},
    {.Control = "ts309_eOrderNo", .Record = Rec::FA2, .At = gnrl::FaOrderNoAt, .Type = Kind::Counted, .Length = 15, .Caption = "Įsakymo Nr."},
    {.Control = "ts309_esgBoard", .Record = Rec::FA2, .At = gnrl::nthAt(gnrl::FaBoardAt, gnrl::FaBoardMemberSize, 0), .Type = Kind::Counted, .Length = 31, .Row = 0, .Col = 0},
    {.Control = "ts309_esgBoard", .Record = Rec::FA2, .At = gnrl::nthAt(gnrl::FaBoardAt, gnrl::FaBoardMemberSize, 0) + gnrl::FaBoardNameOffset, .Type = Kind::Counted, .Length = 63, .Row = 0, .Col = 1},
    {.Control = "ts309_esgBoard", .Record = Rec::FA2, .At = gnrl::nthAt(gnrl::FaBoardAt, gnrl::FaBoardMemberSize, 1), .Type = Kind::Counted, .Length = 31, .Row = 1, .Col = 0},
    {.Control = "ts309_esgBoard", .Record = Rec::FA2, .At = gnrl::nthAt(gnrl::FaBoardAt, gnrl::FaBoardMemberSize, 1) + gnrl::FaBoardNameOffset, .Type = Kind::Counted, .Length = 63, .Row = 1, .Col = 1},
    {.Control = "ts309_esgBoard", .Record = Rec::FA2, .At = gnrl::nthAt(gnrl::FaBoardAt, gnrl::FaBoardMemberSize, 2), .Type = Kind::Counted, .Length = 31, .Row = 2, .Col = 0},
    {.Control = "ts309_esgBoard", .Record = Rec::FA2, .At = gnrl::nthAt(gnrl::FaBoardAt, gnrl::FaBoardMemberSize, 2) + gnrl::FaBoardNameOffset, .Type = Kind::Counted, .Length = 63, .Row = 2, .Col = 1},
};

// Entry k of "DEFAULT CREDIT" (byte 20k): its journal, then its standard transaction.
constexpr Field kDebts[] = {
    {.Control = "ts310_rgDrCr", .Record = Rec::CrMode, .At = gnrl::DrCrModeAt, .Type = Kind::ByteChoice, .Length = 3, .Caption = "Debetai/Kreditai"},
    {.Control = "ts310_rgSeparate", .Record = Rec::Credit, .At = gnrl::CreditSplitAt, .Type = Kind::FlagTN, .Caption = "Skaidyti"},
    {.Control = "ts310_rgDBLeft", .Record = Rec::Credit, .At = gnrl::DebitLeftAt, .Type = Kind::FlagNT, .Caption = "DB kairėje"},
    {.Control = "ts310_rgCurrency", .Record = Rec::Credit, .At = gnrl::CurrencyRecurringAt, .Type = Kind::FlagNT, .Caption = "Valiuta"},
    {.Control = "ts310_elCRJrn1", .Record = Rec::Credit, .At = gnrl::SupplierCreditJournalAt, .Type = Kind::Code, .Caption = "Tiekėjai: CR žurnalas"},
    {.Control = "ts310_elCRtrn1", .Record = Rec::Credit, .At = gnrl::SupplierCreditJournalAt + gnrl::DebtEntryTranOffset, .Type = Kind::Code, .Caption = "Standartinė"},
    {.Control = "ts310_elDBJrn1", .Record = Rec::Credit, .At = gnrl::SupplierDebitJournalAt, .Type = Kind::Code, .Caption = "DB žurnalas"},
    {.Control = "ts310_elDBTrn1", .Record = Rec::Credit, .At = gnrl::SupplierDebitJournalAt + gnrl::DebtEntryTranOffset, .Type = Kind::Code, .Caption = "Standartinė"},
    {.Control = "ts310_elCRJrn2", .Record = Rec::Credit, .At = gnrl::BuyerCreditJournalAt, .Type = Kind::Code, .Caption = "Pirkėjai: CR žurnalas"},
    {.Control = "ts310_elCRTrn2", .Record = Rec::Credit, .At = gnrl::BuyerCreditJournalAt + gnrl::DebtEntryTranOffset, .Type = Kind::Code, .Caption = "Standartinė"},
    {.Control = "ts310_elDBJrn2", .Record = Rec::Credit, .At = gnrl::BuyerDebitJournalAt, .Type = Kind::Code, .Caption = "DB žurnalas"},
    {.Control = "ts310_elDBTrn2", .Record = Rec::Credit, .At = gnrl::BuyerDebitJournalAt + gnrl::DebtEntryTranOffset, .Type = Kind::Code, .Caption = "Standartinė"},
};

// Two pairs of journal and standard transaction codes, all in one record. Captions repeat between
// the pairs, so the control name is what identifies a field.
constexpr Field kOnAcct[] = {
    {.Control = "ts311_elCRJrn", .Record = Rec::OnAcct, .At = gnrl::OnAcctPaidJournalAt, .Type = Kind::Code, .Caption = "CR žurnalas"},
    {.Control = "ts311_elCRTrn", .Record = Rec::OnAcct, .At = gnrl::OnAcctPaidTranAt, .Type = Kind::Code, .Caption = "Standartinė"},
    {.Control = "ts311_elDBJrn", .Record = Rec::OnAcct, .At = gnrl::OnAcctReturnedJournalAt, .Type = Kind::Code, .Caption = "DB žurnalas"},
    {.Control = "ts311_elDBTrn", .Record = Rec::OnAcct, .At = gnrl::OnAcctReturnedTranAt, .Type = Kind::Code, .Caption = "Standartinė"},
};

// Variable Bv at 121 + 83 (v - 1): name, value, note. The pay day shares byte 29 with the
// signatures bit, so the pay day comes first (it replaces the byte) and the bit after it.
// Deduction columns 1 to 4 and 10 are also written to their copies in "DEFAULT WAGES".
constexpr Field kWages[] = {
    {.Control = "ts312_niAdvanceDay", .Record = Rec::Wages, .At = gnrl::WagesAdvanceDayAt, .Type = Kind::Number, .Caption = "Avanso diena"},
    {.Control = "ts312_niPayDay", .Record = Rec::Wages, .At = gnrl::WagesPayDayAt, .Type = Kind::PayDay, .Caption = "Atlyginimo diena"},
    {.Control = "ts312_elJournal", .Record = Rec::Wages, .At = gnrl::WagesJournalAt, .Type = Kind::Code, .Caption = "Žurnalas"},
    {.Control = "ts312_elSalaryAcct", .Record = Rec::Wages, .At = gnrl::WagesSalaryAccountAt, .Type = Kind::Account, .Letters = "l", .Caption = "Mokėtino DU sąskaita"},
    {.Control = "ts312_elAdvanceAcct", .Record = Rec::Wages, .At = gnrl::WagesAdvanceAccountAt, .Type = Kind::Account, .Letters = "T", .Caption = "Išmokėto avanso sąskaita"},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 0), .Type = Kind::Upper, .Length = 10, .Row = 0, .Col = 0},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 0) + gnrl::WagesVariableCentsOffset, .Type = Kind::Money6, .Row = 0, .Col = 1},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 0) + gnrl::WagesVariableNoteOffset, .Type = Kind::Counted, .Length = 65, .Row = 0, .Col = 2},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 1), .Type = Kind::Upper, .Length = 10, .Row = 1, .Col = 0},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 1) + gnrl::WagesVariableCentsOffset, .Type = Kind::Money6, .Row = 1, .Col = 1},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 1) + gnrl::WagesVariableNoteOffset, .Type = Kind::Counted, .Length = 65, .Row = 1, .Col = 2},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 2), .Type = Kind::Upper, .Length = 10, .Row = 2, .Col = 0},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 2) + gnrl::WagesVariableCentsOffset, .Type = Kind::Money6, .Row = 2, .Col = 1},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 2) + gnrl::WagesVariableNoteOffset, .Type = Kind::Counted, .Length = 65, .Row = 2, .Col = 2},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 3), .Type = Kind::Upper, .Length = 10, .Row = 3, .Col = 0},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 3) + gnrl::WagesVariableCentsOffset, .Type = Kind::Money6, .Row = 3, .Col = 1},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 3) + gnrl::WagesVariableNoteOffset, .Type = Kind::Counted, .Length = 65, .Row = 3, .Col = 2},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 4), .Type = Kind::Upper, .Length = 10, .Row = 4, .Col = 0},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 4) + gnrl::WagesVariableCentsOffset, .Type = Kind::Money6, .Row = 4, .Col = 1},
    {.Control = "ts312_sgVariables", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesVariablesAt, gnrl::WagesVariableSize, 4) + gnrl::WagesVariableNoteOffset, .Type = Kind::Counted, .Length = 65, .Row = 4, .Col = 2},
    {.Control = "ts312_rgSortBy", .Record = Rec::Wages, .At = gnrl::PaySortModeAt, .Type = Kind::Letters, .Letters = "PdSKA", .Caption = "Žiniaraščiai pagal"},
    {.Control = "ts312_niPayListTimes", .Record = Rec::Wages, .At = gnrl::WagesSlipCopiesAt, .Type = Kind::Copies, .MarkerAt = gnrl::WagesSlipCopiesMarkerAt, .Fallback = 3, .Caption = "Atsisk.lapeliai"},
    {.Control = "ts312_rgSignatures", .Record = Rec::Wages, .At = gnrl::WagesPayDayAt, .Type = Kind::Bit, .Length = gnrl::WagesSignatureBit, .Caption = "Darbuotojų parašai"},
    {.Control = "ts312_cbAddLineAdvance", .Record = Rec::Wages, .At = gnrl::WagesPrintFlagsAt, .Type = Kind::AddLineBit, .Length = 0x01, .Caption = "Pridėti eilutę: Avansams"},
    {.Control = "ts312_cbAddLinePayRoll", .Record = Rec::Wages, .At = gnrl::WagesPrintFlagsAt, .Type = Kind::AddLineBit, .Length = gnrl::WagesExtraRowBit, .Caption = "Atlyginimams"},
    {.Control = "ts312_cbTotalToPay", .Record = Rec::Wages2, .At = gnrl::Wages2PrintFlagsAt, .Type = Kind::Bit, .Length = gnrl::Wages2TotalPayBit, .Caption = "Išmokėjimui"},
    {.Control = "ts312_cbTotalOwner", .Record = Rec::Wages2, .At = gnrl::Wages2PrintFlagsAt, .Type = Kind::Bit, .Length = gnrl::Wages2TotalOwnerBit, .Caption = "Darbdaviui"},
    {.Control = "ts312_eWage1Name1", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 0) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eWage1Name2", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 0) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_elWage2Group", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 1), .Type = Kind::Code},
    {.Control = "ts312_eWage2Name1", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 1) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eWage2Name2", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 1) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_elWage3Group", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 2), .Type = Kind::Code},
    {.Control = "ts312_eWage3Name1", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 2) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eWage3Name2", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 2) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_elWage4Group", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 3), .Type = Kind::Code},
    {.Control = "ts312_eWage4Name1", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 3) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eWage4Name2", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::Wages2EarningColumnsAt, gnrl::WagesColumnSize, 3) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_elComp1Group", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesCompColumnsAt, gnrl::WagesColumnSize, 0), .Type = Kind::Code},
    {.Control = "ts312_eComp1Name1", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesCompColumnsAt, gnrl::WagesColumnSize, 0) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eComp1Name2", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesCompColumnsAt, gnrl::WagesColumnSize, 0) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_elComp2Group", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesCompColumnsAt, gnrl::WagesColumnSize, 1), .Type = Kind::Code},
    {.Control = "ts312_eComp2Name1", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesCompColumnsAt, gnrl::WagesColumnSize, 1) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eComp2Name2", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesCompColumnsAt, gnrl::WagesColumnSize, 1) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eComp3Name1", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesCompColumnsAt, gnrl::WagesColumnSize, 2) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eComp3Name2", .Record = Rec::Wages, .At = gnrl::nthAt(gnrl::WagesCompColumnsAt, gnrl::WagesColumnSize, 2) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_elDedu1Group", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 0), .Type = Kind::Code, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 0)},
    {.Control = "ts312_eDedu1Name1", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 0) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 0) + gnrl::WagesColumnCaption1Offset},
    {.Control = "ts312_eDedu1Name2", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 0) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 0) + gnrl::WagesColumnCaption2Offset},
    {.Control = "ts312_elDedu2Group", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 1), .Type = Kind::Code, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 1)},
    {.Control = "ts312_eDedu2Name1", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 1) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 1) + gnrl::WagesColumnCaption1Offset},
    {.Control = "ts312_eDedu2Name2", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 1) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 1) + gnrl::WagesColumnCaption2Offset},
    {.Control = "ts312_elDedu3Group", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 2), .Type = Kind::Code, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 2)},
    {.Control = "ts312_eDedu3Name1", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 2) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 2) + gnrl::WagesColumnCaption1Offset},
    {.Control = "ts312_eDedu3Name2", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 2) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 2) + gnrl::WagesColumnCaption2Offset},
    {.Control = "ts312_elDedu4Group", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 3), .Type = Kind::Code, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 3)},
    {.Control = "ts312_eDedu4Name1", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 3) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 3) + gnrl::WagesColumnCaption1Offset},
    {.Control = "ts312_eDedu4Name2", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 3) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesColumnsAt, gnrl::WagesColumnSize, 3) + gnrl::WagesColumnCaption2Offset},
    {.Control = "ts312_elDedu5Group", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 4), .Type = Kind::Code},
    {.Control = "ts312_eDedu5Name1", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 4) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eDedu5Name2", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 4) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_elDedu6Group", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 5), .Type = Kind::Code},
    {.Control = "ts312_eDedu6Name1", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 5) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eDedu6Name2", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 5) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_elDedu7Group", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 6), .Type = Kind::Code},
    {.Control = "ts312_eDedu7Name1", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 6) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_eDedu7Name2", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 6) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12},
    {.Control = "ts312_elDedu10Group", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 9), .Type = Kind::Code, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesExtraColumnAt, gnrl::WagesColumnSize, 0)},
    {.Control = "ts312_eDedu10Name1", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 9) + gnrl::WagesColumnCaption1Offset, .Type = Kind::Counted, .Length = 12, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesExtraColumnAt, gnrl::WagesColumnSize, 0) + gnrl::WagesColumnCaption1Offset},
    {.Control = "ts312_eDedu10Name2", .Record = Rec::Wages3, .At = gnrl::nthAt(gnrl::Wages3ColumnsAt, gnrl::WagesColumnSize, 9) + gnrl::WagesColumnCaption2Offset, .Type = Kind::Counted, .Length = 12, .CopyRecord = Rec::Wages, .CopyAt = gnrl::nthAt(gnrl::WagesExtraColumnAt, gnrl::WagesColumnSize, 0) + gnrl::WagesColumnCaption2Offset},
    {.Control = "ts312_elAddTax1", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::WagesAddTaxAt, gnrl::CodeSize, 0), .Type = Kind::Code},
    {.Control = "ts312_elAddTax2", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::WagesAddTaxAt, gnrl::CodeSize, 1), .Type = Kind::Code},
    {.Control = "ts312_elAddTax3", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::WagesAddTaxAt, gnrl::CodeSize, 2), .Type = Kind::Code},
    {.Control = "ts312_elAddTax4", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::WagesAddTaxAt, gnrl::CodeSize, 3), .Type = Kind::Code},
    {.Control = "ts312_elAddTax5", .Record = Rec::Wages2, .At = gnrl::nthAt(gnrl::WagesAddTaxAt, gnrl::CodeSize, 4), .Type = Kind::Code},
};

constexpr Field kAuthorize[] = {
    {.Control = "ts313_rgRepeatedAcct", .Record = Rec::Authorize, .At = gnrl::RepeatedAccountAt, .Type = Kind::FlagNT, .Caption = "Pasikartojančios sąskaitos"},
};

// One page of settings: its heading, the fields on it and the records it can change. The spans do
// not own their elements, so they must refer to arrays that live as long as the program, as the
// constexpr tables above do.
struct PageInfo {
    // UTF-16 text, unlike Field captions, which writeOne decodes as UTF-8. pageCaption has to use
    // fromUtf16 for it.
    const char16_t* Caption;
    // The order matters twice: readPage and writePage match values to fields by position, and some
    // fields must be written before others that share their byte or depend on their outcome.
    std::span<const Field> Fields;
    // Must name each record that a field of the page targets through Record or CopyRecord.
    // writePage does not consult this list, so a record left out would be changed in the set
    // without being reported by pageRecords.
    std::span<const Rec> Writes;
};

constexpr Rec wName[] = {Rec::Company};
constexpr Rec wManagers[] = {Rec::Manager};
// The start record is here for the century pivot alone; the other format fields are in the
// pictures record.
constexpr Rec wFormat[] = {Rec::Pictures, Rec::Start};
constexpr Rec wSpecial[] = {Rec::Accounts};
constexpr Rec wMP[] = {Rec::MP, Rec::MP2};
constexpr Rec wCashOrd[] = {Rec::CashOrd};
constexpr Rec wReceipt[] = {Rec::Receipt};
constexpr Rec wInvoice[] = {Rec::Invoice};
constexpr Rec wPurchase[] = {Rec::Purchase};
// Product is the main record, but the kits flag and one code flag are kept in the invoice record
// and the packaging flag in the purchase record, so this page shares two records with other pages.
constexpr Rec wStock[] = {Rec::Product, Rec::Invoice, Rec::Purchase};
constexpr Rec wFA[] = {Rec::FA, Rec::FA2};
constexpr Rec wDebts[] = {Rec::CrMode, Rec::Credit};
constexpr Rec wOnAcct[] = {Rec::OnAcct};
// The first record is listed for its own fields and also because several deduction columns of the
// third are copied into it.
constexpr Rec wWages[] = {Rec::Wages, Rec::Wages2, Rec::Wages3};
constexpr Rec wAuthorize[] = {Rec::Authorize};

// Indexed by the page number, so the rows must follow the order of CompanyPage, and a new page
// needs its row at the matching place. The third row has neither fields nor records: readPage
// returns an empty list for it and writePage expects one.
const std::array<PageInfo, cpCount>& pages()
{
    static const std::array<PageInfo, cpCount> table{{
        {u"Įmonės pavadinimas", kName, wName},
        {u"Vadovai", kManagers, wManagers},
        {u"Įrašas duomenų bazėje", {}, {}},
        {u"Formatas", kFormat, wFormat},
        {u"Specialiosios sąskaitos", kSpecial, wSpecial},
        {u"Mokėjimo nurodymas", kMP, wMP},
        {u"Kasos išlaidų orderis", kCashOrd, wCashOrd},
        {u"Kasos pajamų orderis", kReceipt, wReceipt},
        {u"Sąskaita", kInvoice, wInvoice},
        {u"Įsigijimo sąskaita", kPurchase, wPurchase},
        {u"Atsargos", kStock, wStock},
        {u"Ilgalaikis turtas", kFA, wFA},
        {u"Skolos", kDebts, wDebts},
        {u"Atskaitingi asmenys", kOnAcct, wOnAcct},
        {u"Darbo užmokestis", kWages, wWages},
        {u"ORŽ", kAuthorize, wAuthorize},
    }};
    return table;
}

// ---- bytes of a record image ----

QByteArray& image(RecordSet& r, Rec rec) { return r[size_t(rec)]; }
// The const overload lets the readers reach an image without detaching it. Calling the mutable one
// and then data() on a shared QByteArray would make a private copy first.
const QByteArray& image(const RecordSet& r, Rec rec) { return r[size_t(rec)]; }

uint8_t byteOf(const RecordSet& r, Rec rec, int at) { return byteAt(image(r, rec), at); }

// Replaces a whole byte. A caller that owns just some of its bits has to read the byte first and
// pass the rest back, as the Bit case of writeOne does.
void setByteOf(RecordSet& r, Rec rec, int at, uint8_t v)
{
    QByteArray& b = image(r, rec);
    // The offset comes from the constant tables, so a failure here means a table entry does not
    // fit its record size. The test is present in debug builds.
    Q_ASSERT(at >= 0 && at < b.size());
    // Assigning through the mutable operator detaches a shared QByteArray, so other copies of the
    // record set keep their old byte.
    b[at] = char(v);
}

// Reads text that is padded with zero bytes. The text ends at the first zero, and a field filled
// to its last byte has none, in which case the whole field is the text.
QByteArray fixedTextOf(const RecordSet& r, Rec rec, int at, int size)
{
    const QByteArray field = image(r, rec).mid(at, size);
    const qsizetype end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

// Clears the field's size bytes and copies at most aMax bytes of aText.
void setFixedTextOf(RecordSet& r, Rec rec, int at, int size, int aMax, const QByteArray& aText)
{
    QByteArray& b = image(r, rec);
    // Only size is checked against the image; aMax is taken on trust that it is not larger than
    // size. Callers pass size - 1 to keep a closing zero, or the full size, as for phones, where
    // the field may be filled completely.
    Q_ASSERT(at >= 0 && at + size <= b.size());
    // Without clearing first, a shorter new text would leave the tail of the old one: "AB" over
    // "WXYZ" would read back as "ABYZ".
    std::memset(b.data() + at, 0, size_t(size));
    // Copies the converted bytes, so the limit counts bytes of the stored encoding and longer text
    // is cut silently.
    std::memcpy(b.data() + at, aText.constData(), size_t(std::min<qsizetype>(aText.size(), aMax)));
}

// A code takes 10 bytes and may fill them all, so it is read as a fixed field with no room set
// aside for a closing zero.
QString codeOf(const RecordSet& r, Rec rec, int at) { return Kbl2String(fixedTextOf(r, rec, at, 10)); }

// Stores the code exactly as String2Code lays it out. The check allows for 10 bytes, the width
// codeOf reads and fieldSize reports, so code_type::Chars has to keep that size.
void setCodeOf(RecordSet& r, Rec rec, int at, const QString& text)
{
    const code_type code = String2Code(text);
    QByteArray& b = image(r, rec);
    Q_ASSERT(at >= 0 && at + 10 <= b.size());
    std::memcpy(b.data() + at, code.Chars, sizeof code.Chars);
}

// Takes the picture from the set being worked on and not from the loaded global, so reading and
// writing a phone within one set go through the same picture.
QString phonePicture(const RecordSet& r)
{
    return Kbl2String(countedTextAt(image(r, Rec::Pictures), gnrl::PhonePictureAt, gnrl::PhonePictureMax));
}

// ---- three address lines of 41 bytes ----

constexpr int kLineSlot = gnrl::CompanyAddressLineSize;

// Joins the three stored lines with line breaks. Line i starts at kLineSlot * i from the field's
// offset: 0, 41 and 82 with slots of 41 bytes, holding up to 40 characters each.
QString address3Of(const RecordSet& r, Rec rec, int at)
{
    QStringList lines;
    for (int i = 0; i < 3; ++i)
        lines << Kbl2String(countedTextAt(image(r, rec), at + kLineSlot * i, kLineSlot - 1));
    // Blank lines are dropped from the end only. Lines "A", "", "" give "A", while "", "B", ""
    // give a blank first line and then "B", so the lines above keep their place when the text is
    // written back.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

// The reverse of address3Of: each line of the text goes to its own slot, and a line longer than 40
// characters is limited by the maximum passed on.
void setAddress3Of(RecordSet& r, Rec rec, int at, const QString& text)
{
    QString rest = text;
    // Otherwise the split at the line feed would leave a carriage return at the end of a line, and
    // it would be stored as part of the address.
    rest.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = rest.split(u'\n');
    QByteArray& b = image(r, rec);
    // Clears all three slots, 123 bytes, so that a text with fewer lines than before does not keep
    // the old second or third line.
    std::memset(b.data() + at, 0, size_t(3 * kLineSlot));
    // Text after the third line break is dropped.
    for (int i = 0; i < 3 && i < lines.size(); ++i)
        setCountedTextAt(b, at + kLineSlot * i, kLineSlot - 1, String2Kbl(lines[i]));
}

// ---- numbers typed into edits ----

std::optional<int> integerOf(const QString& text)
{
    // toInt reports failure for an empty text, for "3.5" and for a number beyond the range of int.
    // All of these become an empty optional, which lets callers choose between an error and a
    // default; zero stays a real value.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The strict form of integerOf: text that is no integer raises 106, and an integer outside the
// bounds raises 1017 with both bounds in the message. Both bounds are allowed values, so with 1
// and 31 the text "31" passes and "0" does not.
int boundedNumber(const QString& text, int aLow, int aHigh)
{
    const std::optional<int> v = integerOf(text);
    if (!v)
        throw EVexadorException(106, text);
    if (*v < aLow || *v > aHigh)
        throw EVexadorException(1017, text, QString::number(aLow), QString::number(aHigh));
    return *v;
}

// Brings the two ways this byte may be stored, a letter or a pair of bits, to the bit form. The
// letters must be tested before the mask: 'T' is 0x54 and would mask to 0, and 'N' is 0x4E and
// would mask to 2, the opposite of the values returned here.
uint8_t addLineByte(uint8_t b)
{
    if (b == 'T')
        return 2;
    if (b == 'N')
        return 0;
    // Keeps the two bits in use and drops the rest. Results are 0 to 3 and so can't be mistaken
    // for a letter when the byte is read again.
    return b & 0x03;
}

// Yes is exactly 1. A control with nothing chosen, which gives -1, is stored as 'N'.
uint8_t flagByte(int aYes) { return aYes == 1 ? 'T' : 'N'; }

// Converts one edited value to the stored form of its field and puts it into r. It throws on input
// it can't accept, possibly after earlier fields have changed r, so it must run on a copy.
// decimalsStopped carries over between calls for one page, because one decimals field can end the
// conversion of those after it.
void writeOne(const Field& f, const QVariant& value, RecordSet& r, const PageLists& lists, bool& decimalsStopped)
{
    const Rec rec = f.Record;
    const QString text = value.toString();
    switch (f.Type) {
    case Kind::Code:
    case Kind::Account: setCodeOf(r, rec, f.At, text); break;
    case Kind::Counted: setCountedTextAt(image(r, rec), f.At, f.Length, String2Kbl(text)); break;
    // Upper case is applied after conversion to the stored encoding, since KblUpperCase works on
    // those bytes. readField does the same on the way out, so a record holding small letters also
    // shows capitals.
    case Kind::Upper: setCountedTextAt(image(r, rec), f.At, f.Length, KblUpperCase(String2Kbl(text))); break;
    // Length here includes the closing zero: the insurer code with Length 8 keeps at most 7
    // characters. For counted text Length is the number of characters itself.
    case Kind::Fixed: setFixedTextOf(r, rec, f.At, f.Length, f.Length - 1, String2Kbl(text)); break;
    case Kind::Template:
        // Two apostrophes are the visible form of an empty template. They are stored as no text,
        // and readField turns the empty field back into them.
        setFixedTextOf(r, rec, f.At, f.Length, f.Length - 1, text == QLatin1String("''") ? QByteArray() : String2Kbl(text));
        break;
    // The number takes all 10 bytes of its field, so a full one has no closing zero.
    case Kind::Phone:
        // A number left as shown keeps its bytes, however the picture placed its digits.
        if (text != phoneText(fixedTextOf(r, rec, f.At, 10), phonePicture(r)))
            setFixedTextOf(r, rec, f.At, 10, 10, vx::packPhone(text, 10));
        break;
    case Kind::Address3: setAddress3Of(r, rec, f.At, text); break;
    case Kind::Currency:
    case Kind::Tax: {
        const QStringList& list = f.Type == Kind::Currency ? lists.Currencies : lists.Taxes;
        const QString caption = QString::fromUtf8(f.Caption);
        // The text must be one of the offered entries. Empty text is accepted when the list itself
        // has an empty entry; otherwise it raises 1087, and an unknown text raises 1122 with the
        // possible choices.
        if (!list.contains(text)) {
            if (text.isEmpty())
                throw EVexadorException(1087, caption);
            QStringList items = list;
            // An empty entry would show in the message as a stray comma, so the list of choices
            // leaves it out.
            items.removeAll(QString());
            throw EVexadorException(1122, caption + QStringLiteral(" \"") + text + u'"', items.join(QStringLiteral(", ")));
        }
        // The two kinds share the check but not the layout: a currency is a counted text of 3
        // characters in 4 bytes, a tax a 10-byte code.
        if (f.Type == Kind::Currency)
            setCountedTextAt(image(r, rec), f.At, 3, String2Kbl(text));
        else
            setCodeOf(r, rec, f.At, text);
        break;
    }
    // The three kinds are written alike as 'T' or 'N'. FlagNotN differs when read: a byte that is
    // neither letter means yes there and no for the other two.
    case Kind::FlagNT:
    case Kind::FlagNotN:
    case Kind::FlagCheck: setByteOf(r, rec, f.At, flagByte(value.toInt())); break;
    // Here item 1 stands for 'N', the reverse of the flags above, and readField reverses it in the
    // same way.
    case Kind::FlagTN: setByteOf(r, rec, f.At, value.toInt() == 1 ? 'N' : 'T'); break;
    case Kind::Letters: {
        const int item = value.toInt();
        // The item number picks a character: item 1 of "FL-" stores 'L'. A number outside the
        // string, such as -1 for no choice, leaves the stored byte alone. strlen also keeps the
        // closing zero of the string from being stored.
        if (item >= 0 && item < int(std::strlen(f.Letters)))
            setByteOf(r, rec, f.At, uint8_t(f.Letters[item]));
        break;
    }
    // Stores the item number itself. Length is the number of choices, so with 2 the values 0 and 1
    // are written and others leave the byte as it was; readField gives -1 for a stored value out
    // of range, which keeps that byte through a read and a write.
    case Kind::ByteChoice: {
        const int item = value.toInt();
        if (item >= 0 && item < f.Length)
            setByteOf(r, rec, f.At, uint8_t(item));
        break;
    }
    // Length is the bit mask, not a size. The byte is read from r, the set being filled, so two
    // fields on one byte build on each other: with 0x04 stored, setting mask 0x01 gives 0x05 and
    // then clearing mask 0x04 gives 0x01.
    case Kind::Bit: {
        const uint8_t b = byteOf(r, rec, f.At);
        setByteOf(r, rec, f.At, value.toInt() != 0 ? uint8_t(b | f.Length) : uint8_t(b & ~f.Length));
        break;
    }
    case Kind::AddLineBit: {
        // A byte still holding a letter must become bits before one is changed. From 'T' the value
        // is 2; setting mask 0x01 stores 3, and clearing it stores 2. The second field on this
        // byte then finds plain bits.
        const uint8_t b = addLineByte(byteOf(r, rec, f.At));
        setByteOf(r, rec, f.At, value.toInt() != 0 ? uint8_t(b | f.Length) : uint8_t(b & ~f.Length));
        break;
    }
    // A day of the month: text that is no integer, or lies outside 1 to 31, stops the whole page
    // with an exception.
    case Kind::Number: setByteOf(r, rec, f.At, uint8_t(boundedNumber(text, 1, 31))); break;
    case Kind::PayDay: setByteOf(r, rec, f.At, uint8_t(boundedNumber(text, 1, 31))); break;
    case Kind::Copies: {
        const std::optional<int> n = integerOf(text);
        // Text that is no integer falls back to the default, but an integer must lie in 1 to 4.
        // With a fallback of 3, an empty edit stores 3, "2" stores 2 and "5" raises 1017.
        const int copies = n ? boundedNumber(text, 1, 4) : f.Fallback;
        // Written without testing MarkerAt, so a field of this kind must have a marker.
        setByteOf(r, rec, f.MarkerAt, gnrl::ValidMarker);
        setByteOf(r, rec, f.At, uint8_t(copies));
        break;
    }
    case Kind::Decimals: {
        // Once one decimals field holds no integer, the later ones on the page keep their stored
        // bytes without being looked at. Quantity "2", purchase price empty and sale price "4"
        // store 2 and leave both price bytes unchanged. The fields must therefore stay in their
        // conversion order.
        if (decimalsStopped)
            break;
        const std::optional<int> n = integerOf(text);
        if (!n) {
            decimalsStopped = true;
            break;
        }
        // The lower bound is the least value a signed byte can hold. The upper bound of 5 is the
        // most decimals accepted.
        if (*n < -128 || *n > 5)
            throw EVexadorException(1017, text, QStringLiteral("-128"), QStringLiteral("5"));
        // Stored as a signed byte: -1 becomes 0xFF, and readField casts back to int8_t so that it
        // shows -1 and not 255.
        setByteOf(r, rec, f.At, uint8_t(int8_t(*n)));
        break;
    }
    case Kind::Pivot: {
        const std::optional<int> n = integerOf(text);
        // A number outside 0 to 99 is refused, while text that is no integer passes this test and
        // takes the default of 80 below.
        if (n && (*n < 0 || *n > 99))
            throw EVexadorException(1017, text, QStringLiteral("0"), QStringLiteral("99"));
        const auto pivot = uint16_t(n ? *n : 80);
        // Stored as two bytes, low byte first, to be read back as one word. The value is below
        // 100, so the high byte comes out zero, but it still has to be written to clear what was
        // there.
        setByteOf(r, rec, f.At, uint8_t(pivot & 0xFF));
        setByteOf(r, rec, f.At + 1, uint8_t(pivot >> 8));
        break;
    }
    case Kind::Date: {
        const QDate d = value.toDate();
        // Packs the date into one decimal number: 15 March 2024 gives (2024 * 100 + 3) * 100 + 15
        // = 20240315. A missing or invalid date is stored as 0.
        const int32_t v = d.isValid() ? (d.year() * 100 + d.month()) * 100 + d.day() : 0;
        QByteArray& b = image(r, rec);
        // Copied as bytes because the offset in a record need not be aligned for a 32-bit integer.
        // readField copies it back in the same way.
        std::memcpy(b.data() + f.At, &v, sizeof v);
        break;
    }
    case Kind::Money6: {
        QByteArray& b = image(r, rec);
        // A view of the 6 bytes inside the image, not a copy: writing to it changes the record. It
        // stays valid only while the QByteArray is neither resized nor detached.
        auto field = std::span<unsigned char, 6>(reinterpret_cast<unsigned char*>(b.data() + f.At), 6);
        // Shown through a display rate an amount may not come back to the same cents: an
        // unchanged text keeps what is stored.
        if (text == Money2Text(Money62Money(field)))
            break;
        int32_t errorPos = 0;
        const int64_t amount = Str2Money(text, errorPos);
        // A nonzero position means the text could not be read as an amount. The test comes before
        // the store, so the old amount is still in place when this throws.
        if (errorPos != 0)
            throw EVexadorException(1086, text);
        Money2Money6(amount, field);
        break;
    }
    }
    // Marks the bytes as valid after they have been written. A value that was refused with an
    // exception does not get here, but a case left by break does.
    if (f.MarkerAt >= 0)
        setByteOf(r, rec, f.MarkerAt, gnrl::ValidMarker);
}

// The bytes a field covers, for its copy.
int fieldSize(const Field& f)
{
    // Sizes must match what writeOne stores, because writePage uses them to duplicate a field.
    // Kinds not listed give 0, so a CopyAt on one of them would copy nothing; the tables use
    // copies for codes and counted texts.
    switch (f.Type) {
    case Kind::Code:
    case Kind::Account:
    case Kind::Tax:
    case Kind::Phone: return 10;
    case Kind::Counted:
    // A counted text takes one byte besides its characters, so a column caption with Length 12
    // covers 13 bytes. Copying 12 would lose the last character of a full caption.
    case Kind::Upper: return f.Length + 1;
    case Kind::Currency: return 4;
    case Kind::Fixed:
    case Kind::Template: return f.Length;
    default: return 0;
    }
}

}  // namespace

const char* keyWordOf(Rec r) { return records()[size_t(r)].KeyWord; }
// The size is looked up by keyword, so a keyword in the table must be one that gnrlRecordSize
// knows.
uint16_t sizeOf(Rec r) { return gnrlRecordSize(keyWordOf(r)); }
// Gives the live global buffer and not a copy. To edit with the chance to give up, work on the set
// from loadedRecords instead.
QByteArray& loadedRecord(Rec r) { return *records()[size_t(r)].Loaded; }

// Builds the working set for the pages: images of the exact record size, each under its own
// keyword. The globals are read and left as they are, so nothing done to the set shows in them
// until a caller stores it.
RecordSet loadedRecords()
{
    RecordSet set;
    for (int i = 0; i < RecCount; ++i) {
        const auto rec = Rec(i);
        QByteArray& r = set[size_t(i)];
        // The last argument makes leftJustified cut as well as pad: a short or empty record is
        // filled with zeros and a long one trimmed. The field offsets rely on this, since they are
        // used without asking whether the record was loaded in full.
        r = loadedRecord(rec).leftJustified(sizeOf(rec), '\0', true);
        // A record that was never stored may be loaded all zero ("DEFAULT MP"): its copy
        // carries its keyword, so that it is written under it.
        const QByteArray key = QByteArray(keyWordOf(rec)).left(16).leftJustified(16, '\0');
        // Exactly 16 bytes are compared. "DEFAULT MP" has 10 characters and is padded with six
        // zeros, while "DEFAULT AUTHORIZE" has 17 and loses its last letter. Comparing with the
        // uncut keyword would never match for that record.
        if (r.left(16) != key) {
            const uint16_t size = sizeOf(rec);
            r.replace(0, 16, key);
            // A record given a new keyword also needs its length field. It is written as the two
            // bytes of a uint16_t in the machine's own order. A record whose keyword already
            // matched keeps the length it was loaded with.
            r.replace(gnrl::VarLenAt, 2, QByteArray(reinterpret_cast<const char*>(&size), 2));
        }
    }
    return set;
}

// The page number indexes the table without a check, so it must be a real page below cpCount. The
// same holds for pageRecords and pageCaption.
std::span<const Field> pageFields(CompanyPage p) { return pages()[p].Fields; }
// The records to store after writePage succeeds. It names what the page may change, not what did
// change.
std::span<const Rec> pageRecords(CompanyPage p) { return pages()[p].Writes; }
QString pageCaption(CompanyPage p) { return QString::fromUtf16(pages()[p].Caption); }

// Returns a pointer into the constant tables, valid for the whole run and not to be freed, or null
// when the page has no such control. Controls made of several cells share a name, and the first
// entry in table order wins; the other cells have to be found by Row and Col.
const Field* findField(CompanyPage p, const QString& aControl)
{
    for (const Field& f : pageFields(p))
        if (aControl == QLatin1String(f.Control))
            return &f;
    return nullptr;
}

// Gives the value a control shows for one field and undoes what writeOne stores. Choices and flags
// come back as item numbers, dates as dates, and the rest as text, numbers included, because they
// are shown in edits.
QVariant readField(const Field& f, const RecordSet& r, const PageLists& lists)
{
    const Rec rec = f.Record;
    const QByteArray& b = image(r, rec);
    // A negative MarkerAt means the field has no marker and its bytes count as they are.
    const bool valid = f.MarkerAt < 0 || byteAt(b, f.MarkerAt) == gnrl::ValidMarker;
    if (!valid) {
        // An unmarked byte may hold anything, so it is not looked at. Flags and choices show their
        // fallback as a number and copies show it as text; other kinds, such as the sales store
        // and the search template, show empty text.
        switch (f.Type) {
        case Kind::FlagNT:
        case Kind::ByteChoice:
        case Kind::Copies: return f.Type == Kind::Copies ? QVariant(QString::number(f.Fallback)) : QVariant(int(f.Fallback));
        default: return QString();
        }
    }
    // Read ahead for the one-byte kinds. For the longer kinds it is simply the first byte of the
    // field and goes unused.
    const uint8_t byte = byteAt(b, f.At);
    switch (f.Type) {
    case Kind::Code:
    case Kind::Account:
    // A tax code is shown as stored, even if the current list no longer has it. writeOne then
    // refuses it until a listed code is chosen.
    case Kind::Tax: return codeOf(r, rec, f.At);
    case Kind::Counted: return Kbl2String(countedTextAt(b, f.At, f.Length));
    case Kind::Upper: return Kbl2String(KblUpperCase(countedTextAt(b, f.At, f.Length)));
    case Kind::Fixed: return Kbl2String(fixedTextOf(r, rec, f.At, f.Length - 1));
    case Kind::Template: {
        const QString t = Kbl2String(fixedTextOf(r, rec, f.At, f.Length - 1));
        // The apostrophes tell a template stored as empty from one never stored, which shows as
        // empty text through the marker test above.
        return t.isEmpty() ? QStringLiteral("''") : t;
    }
    case Kind::Phone: return phoneText(fixedTextOf(r, rec, f.At, 10), phonePicture(r));
    case Kind::Address3: return address3Of(r, rec, f.At);
    case Kind::Currency: {
        const int item = currencyItem(lists.Currencies, Kbl2String(countedTextAt(b, f.At, 3)));
        // The text comes from the list and not from the record, so it may differ from the stored
        // code when currencyItem falls back to another entry. With no entry it is empty, which
        // writeOne refuses with 1087 unless the list offers an empty text.
        return item < 0 ? QString() : lists.Currencies[item];
    }
    case Kind::FlagNT:
    case Kind::FlagCheck: return byte == 'T' ? 1 : 0;
    // A zero byte in a record never filled in reads as yes here, and as no for the kinds just
    // above.
    case Kind::FlagNotN: return byte == 'N' ? 0 : 1;
    // The item number is the reverse of the letter: 'N' is item 1, and whatever else is stored
    // gives item 0.
    case Kind::FlagTN: return byte == 'N' ? 1 : 0;
    case Kind::Letters: {
        // strchr also finds the closing zero of a string. Without the test a zero byte in "KSP"
        // would give item 3, which does not exist; with it the fallback is returned, as for an
        // unknown letter.
        const char* at = byte != 0 ? std::strchr(f.Letters, char(byte)) : nullptr;
        return at ? int(at - f.Letters) : int(f.Fallback);
    }
    case Kind::ByteChoice: return byte < f.Length ? int(byte) : -1;
    case Kind::Bit: return (byte & f.Length) != 0 ? 1 : 0;
    case Kind::AddLineBit: return (addLineByte(byte) & f.Length) != 0 ? 1 : 0;
    case Kind::Number: return QString::number(byte);
    // Masks off the top bit, which does not belong to the day: a stored 0x8F shows as 15.
    case Kind::PayDay: return QString::number(byte & 0x7F);
    case Kind::Copies: return QString::number(byte);
    // The cast restores the sign before the number becomes text: 0xFE shows as -2 and not as 254.
    case Kind::Decimals: return QString::number(int8_t(byte));
    case Kind::Pivot: return QString::number(wordAt(b, f.At));
    case Kind::Date: {
        int32_t v = 0;
        std::memcpy(&v, b.constData() + f.At, sizeof v);
        // Passes on the packed year, month and day number that writeOne stores, with 0 standing
        // for no date.
        return IntDate2DateRaw(v);
    }
    case Kind::Money6: {
        const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + f.At);
        // This must stay the same conversion that writeOne compares against. If the two differed,
        // an untouched amount would look edited and be converted again.
        return Money2Text(Money62Money(std::span<const unsigned char, 6>(p, 6)));
    }
    }
    return {};
}

// One value for each field in table order, so the list can go back to writePage by position once
// edited.
QVariantList readPage(CompanyPage p, const RecordSet& r, const PageLists& lists)
{
    QVariantList values;
    for (const Field& f : pageFields(p))
        values << readField(f, r, lists);
    return values;
}

// Writes the whole page or nothing. aValues must hold one value per field in the order readPage
// gives them, including those the user did not touch.
void writePage(CompanyPage p, const QVariantList& aValues, RecordSet& r, const PageLists& lists)
{
    const std::span<const Field> fields = pageFields(p);
    Q_ASSERT(aValues.size() == qsizetype(fields.size()));
    // Work goes on in a copy because writeOne may throw halfway through the page. The images are
    // implicitly shared, so this copies no bytes until a record is first changed.
    RecordSet out = r;
    // Reset for each page write, so a decimals field left without a number affects this write and
    // not the next.
    bool decimalsStopped = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        writeOne(f, aValues[qsizetype(i)], out, lists, decimalsStopped);
        // Runs after the field itself is written and copies its stored bytes instead of converting
        // the value again, so both places end up identical.
        if (f.CopyAt >= 0) {
            const int n = fieldSize(f);
            std::memcpy(image(out, f.CopyRecord).data() + f.CopyAt, image(out, f.Record).constData() + f.At, size_t(n));
        }
    }
    // Reached only when no field threw. Until here the caller's set still has its old contents.
    r = std::move(out);
}

// An empty number gives an empty text and not the bare punctuation of the picture.
QString phoneText(const QByteArray& aField, const QString& aPicture)
{
    const QString chars = vx::phoneChars(aField);
    return chars.isEmpty() ? QString() : vx::phoneThroughPicture(chars, aPicture);
}

// Describes the hundred years that two-digit years fall into, starting at the pivot. With 80 it
// gives lastTwo(180) = 80 and lastTwo(279) = 79, so "[1980..2079]". A pivot of 0 keeps the window
// in one century and gives "[1900..1999]", hence the separate test for the second half.
QString centuryWindowText(int aPivot)
{
    // Pads to two digits, so that a pivot of 5 gives "05" and the year reads 1905 and not 195.
    auto lastTwo = [](int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("[19") + lastTwo(aPivot + 100) + (aPivot != 0 ? QStringLiteral("..20") : QStringLiteral("..19")) +
           lastTwo(aPivot + 199) + u']';
}

// Tells whether an account may be offered for a field, by its type and its group letter.
bool accountFits(const Field& f, char aAccType, char aGroup)
{
    // Letters is looked at only for account fields, so other kinds are turned away first. Accounts
    // whose type is not 'D' don't fit, whatever their group.
    if (f.Type != Kind::Account || aAccType != 'D')
        return false;
    // An empty Letters accepts all groups. Otherwise the group must be among them: "KP" takes 'K'
    // or 'P' but not 'k'. The zero test is needed because strchr would find the closing zero and
    // let an account without a group through.
    return f.Letters[0] == '\0' || (aGroup != '\0' && std::strchr(f.Letters, aGroup) != nullptr);
}

// Collects the codes from the last entry to the first, so the list runs opposite to the stored
// order. Entries without a code are skipped, which means that a position in the list is not an
// entry number.
QStringList currencyCodes(const QByteArray& aCurrencies)
{
    QStringList codes;
    for (int i = gnrl::CurrencyEntries - 1; i >= 0; --i) {
        const QByteArray code =
            countedTextAt(aCurrencies, gnrl::CurrencyEntryAt + gnrl::CurrencyEntrySize * i + gnrl::CurrencyCodeOffset, 3);
        if (!code.isEmpty())
            codes << Kbl2String(code);
    }
    return codes;
}

// Finds which list entry to show for a stored code, or -1 for none. The steps run from the exact
// match to the weakest guess, so a stored code present in the list always wins.
int currencyItem(const QStringList& aList, const QString& aStored)
{
    if (const int at = int(aList.indexOf(aStored)); at >= 0)
        return at;
    // Applies to an empty code and to an unknown one alike: with EUR and LTL listed, a stored USD
    // gives 1, the place of LTL. The rule below is reached only when the list has no LTL. With EUR
    // alone, an empty code gives 0 and USD gives -1.
    if (const int litas = int(aList.indexOf(QStringLiteral("LTL"))); litas >= 0)
        return litas;
    // Nothing stored and one currency to choose from: that one, without opening the list to
    // pick it. A stored code the list lacks still shows none.
    return aStored.isEmpty() && aList.size() == 1 ? 0 : -1;
}

}  // namespace vx::company

#pragma once
// Where each field of a settings record lies: byte offsets from the record's start, the
// 18-byte header included. Every reader and the settings form take their offsets from here,
// so a byte has one name. Where two readers give one byte two meanings, its comment says so.
// Field kinds: code is a code_type of 10 bytes; string[n] a counted text (length byte, then at
// most n bytes); flag 'T' or 'N'; marker a byte that holds ValidMarker when the field after
// it is valid.
#include <cstdint>

namespace vx::gnrl {

constexpr int HeaderSize = 18;  // keyword, VarLen
constexpr int VarLenAt = 16;
constexpr uint8_t ValidMarker = 7;  // a byte holding it makes the field after it valid
constexpr int CodeSize = 10;        // a code field

// "COMPANY"
constexpr int CompanyNameAt = 18;           // string[40]
constexpr int CompanyNameMax = 40;
constexpr int CompanyAddressAt = 59;        // three string[40] at 59, 100, 141
constexpr int CompanyAddressLineSize = 41;  // one address line with its length byte
constexpr int CompanyAddressLineMax = 40;
constexpr int CompanyPhoneAt = 182;         // 10 bytes, the packed telephone form
constexpr int CompanyFaxAt = 192;           // 10 bytes, likewise
constexpr int CompanyPhoneSize = 10;
constexpr int CompanyCountryAt = 202;       // text[14]
constexpr int CompanyInsurerCodeAt = 216;   // text[8], the insurer code's first part
constexpr int CompanyInsurerCode2At = 224;  // text[4], its second part
constexpr int CompanyTotalsMarkerAt = 228;  // marker of the equivalent-totals flag at 229
constexpr int CompanyTotalsAt = 229;        // 'N': the journal entry shows no equivalent-currency totals

// "DEFAULT MANAGER": four names of string[63]
constexpr int ManagerAt = 18;
// The finance manager; the invoice, purchase and debt prints give it as the accountant.
constexpr int ChiefAccountantAt = 82;
constexpr int ManagerCashierAt = 146;
constexpr int InvoiceIssuerAt = 210;        // "Sąskaitą išrašė"
constexpr int ManagerNameMax = 63;
// What a company's first two names hold until someone's names are typed: roles, no names.
constexpr char ManagerRoleText[] = "Direktorius";
constexpr char ChiefAccountantRoleText[] = "Vyr. buhalteris";

// "DEFAULT PICTURES"
constexpr int PhonePictureAt = 18;          // string[31]
constexpr int PhonePictureMax = 31;
constexpr int DatePictureAt = 50;           // string[8]
constexpr int DatePictureMax = 8;
constexpr int MoneyPictureAt = 72;          // string[12]
constexpr int NegativePictureAt = 85;       // string[12]
constexpr int MoneyPictureMax = 12;

// "DEFAULT START"
constexpr int CenturyPivotAt = 18;          // 16-bit

// "DEFAULT ACCOUNTS": the ten special accounts, a code each
constexpr int SpecialAccountsAt = 18;
constexpr int SpecialAccountCount = 10;

// "DEFAULT AUTHORIZE"
constexpr int AnyDateAt = 18;               // 'T': entries on any date of the open years
constexpr int RepeatedAccountAt = 22;       // 'T': one account on several lines of an entry

// "DEFAULT MP": payment orders
constexpr int MpCompanyAt = 18;             // code: the company's own customer card, the payer
constexpr int MpJournalAt = 28;             // code
constexpr int MpBankAccountAt = 38;         // code: the bank account credited
// "DEFAULT MP2"
constexpr int BankFilePathAt = 18;          // string[79]: the default path of the bank payment file
constexpr int BankFilePathMax = 79;
constexpr int BankFileBankAt = 98;          // string[6]: the default bank of the bank payment file
constexpr int BankFileBankMax = 6;
constexpr int MpExpenseAccountAt = 105;     // code: bank costs debited
constexpr int MoneyKeyModeAt = 115;         // 'N': money-document numbers keyed as typed, else right-aligned

// "DEFAULT CASH ORD": disbursement orders
constexpr int CashOrdCompanyAt = 18;        // code: the company's own customer code
constexpr int CashOrdJournalAt = 28;        // code
constexpr int CashOrdCashAccountAt = 38;    // code
constexpr int CashOrdCashierAt = 49;        // string[47]
// "DEFAULT RECEIPT": receipt orders and vouchers
constexpr int ReceiptCompanyAt = 18;        // code: the company's own customer code
constexpr int ReceiptJournalAt = 28;        // code
constexpr int ReceiptCashAccountAt = 38;    // code
constexpr int ReceiptAccountantAt = 49;     // string[47]
constexpr int ReceiptCashierAt = 97;        // string[47]
constexpr int ReceiptVoucherJournalAt = 145;  // code: the journal of money vouchers
constexpr int ReceiptVoucherAccountAt = 155;  // code: counted as used by the chart of accounts
constexpr int StaffNameMax = 47;            // the names of the two cash order records

// "DEFAULT INVOICE"
constexpr int InvoiceCompanyAt = 18;        // code: the company's own customer, the seller
constexpr int InvoiceCurrencyAt = 28;       // string[3]
constexpr int SalesStoreMarkerAt = 32;      // marker of the sales store's code at 33
constexpr int SalesStoreAt = 33;            // code
constexpr int SearchTemplateMarkerAt = 43;  // marker of the search template at 44
constexpr int SearchTemplateAt = 44;        // text[14]
constexpr int PriceSourceMarkerAt = 58;     // marker of the price source at 59
constexpr int PriceSourceAt = 59;           // 0 the common price, 1 the buyer's last price
constexpr int InvoiceFlagsMarkerAt = 60;    // marker of the flags at 61 to 63
constexpr int AnyStoreAt = 61;              // 'T': lines from any store
constexpr int NullQuantitiesAt = 62;        // 'T': cards without units on hand are offered
// 'T': inter-clearing of debts, read by the invoice's debt line; the payment orders read the
// same byte as "asset-side debt cards take payments too".
constexpr int InterClearingAt = 63;
// The save's questions: 1 stock unasked, 2 its answer Yes; 4 debt line unasked, 8 its
// answer Yes; 16 journal entry unasked, 32 its answer No.
constexpr int QuestionFlagsAt = 64;
constexpr int LitreModeAt = 65;             // ValidMarker and the high nibble 1 of byte 66: the litre mode
constexpr int LitreFlagsAt = 66;
constexpr int InvoiceJournalAt = 72;        // code
constexpr int CreditSalesAcctAt = 82;       // code: debited for sales on credit
constexpr int TaxDebitAcctAt = 92;          // code
constexpr int TaxCreditAcctAt = 102;        // code: tax payable
constexpr int StockSortAt = 113;            // 'K' code, 'S' store, 'P' name
constexpr int KitsAt = 150;                 // "Komplektacijos": 'T' cards may be kits; the invoice's lookup offers kits unless 'N'
constexpr int AsmExpandAt = 151;            // 'T': a kit's lines are expanded
constexpr int TermToPrintAt = 153;          // 'T': a payment term before printing
// The kits switch: 'T' invoices produce kits from their components, 'N' kits are not in use.
constexpr int ProductionAt = 154;
constexpr int TermToCloseAt = 156;          // 'T': a paid or issued invoice needs its days to pay
constexpr int CodeNotFoundAt = 157;         // 'T': lines with a code of no card pass as free lines
constexpr int MoveDuplicateAt = 159;        // 'T': a repricing leaves the source card as it is
constexpr int WarnDebtorsAt = 160;          // 'T': the buyer's debts are checked
constexpr int InvoiceTaxCodeAt = 161;       // code: the tax code of a new invoice
constexpr int LatestDocumentFirstAt = 171;  // 'T': browsers start at the customer's latest document
constexpr int CashSalesAcctAt = 172;        // code: debited for cash sales
constexpr int ReservationsAt = 182;         // 'T': reserved units count against the stock on hand
constexpr int ServiceRevenueAcctAt = 183;   // code
constexpr int ViadaCodesAt = 195;           // 'T': cards carry the Viada partner's codes
constexpr int AnonymousBuyersAt = 196;      // 'N': no anonymous buyers

// "DEFAULT PURCHASE"
constexpr int PurchaseCompanyAt = 18;       // code: the company's own customer, the buyer
constexpr int PurchaseCurrencyAt = 28;      // string[3]
constexpr int PurchaseJournalAt = 32;       // code
constexpr int SupplierAcctAt = 42;          // code: credited, also the card of a supplier without one
constexpr int PrchTaxDebitAcctAt = 52;      // code
constexpr int PurchaseFlagsMarkerAt = 62;   // marker of the flags at 64 and 69
constexpr int PrchQuestionFlagsAt = 63;     // the purchase save's questions, bits as in QuestionFlagsAt
constexpr int ReturnNegativeAt = 64;        // 'T': returns are entered and printed with a minus sign
constexpr int PurchaseNegativeAt = 69;      // 'T': purchases are entered with a minus sign
constexpr int PurchaseTaxCodeAt = 72;       // code: the tax code of a new purchase
constexpr int PrchServiceExpenseAcctAt = 83;  // code
constexpr int PackagingWeightsAt = 94;      // 'T': cards carry packaging weights
constexpr int PurchaseByReceiptAt = 95;     // 'T': purchases are registered by their receipt date

// "DEFAULT PRODUCT"
constexpr int PurchaseDecimalsAt = 18;
constexpr int ProductFlagsAt = 19;
constexpr uint8_t MethodChangeBit = 0x02;      // a card's write-off method may be changed
constexpr uint8_t NegativeBalancesBit = 0x10;  // issues may take a card below zero
constexpr int WriteOffMethodAt = 23;        // 'F', 'L' or '-': the method of a new card
constexpr int QuantityDecimalsAt = 24;
constexpr int TransferNotesAt = 25;         // 'T': issue lines take their receipt's description
constexpr int SaleDecimalsAt = 26;
constexpr int ShowBarcodesAt = 27;          // 'T': product lists show the bar code
constexpr int ProductJournalAt = 30;        // code
constexpr int CostOfSalesAcctAt = 40;       // code

// "CURRENCIES": thirteen entries, the first the home currency
constexpr int CurrencyEntryAt = 18;
constexpr int CurrencyEntrySize = 28;
constexpr int CurrencyEntries = 13;
constexpr int CurrencyCodeOffset = 0;       // string[3]
constexpr int CurrencyUnitOffset = 4;       // string[11]
constexpr int CurrencyCentOffset = 16;      // string[11]

// "DEFAULT FA": fixed assets
constexpr int FaJournalAt = 18;             // code: the journal of depreciation and acquisition entries
constexpr int FaQuarterlyAt = 28;           // non-zero: one depreciation line per quarter, else per month
constexpr int FaAccount1At = 29;            // codes counted as used by the chart of accounts
constexpr int FaAccount2At = 39;
// "DEFAULT FA2": the commission
constexpr int FaOrderDateAt = 18;           // integer date of the order appointing it
constexpr int FaOrderNoAt = 22;             // string[15]
constexpr int FaBoardAt = 38;               // three members of 96 bytes: position string[31], name string[63]
constexpr int FaBoardMemberSize = 96;
constexpr int FaBoardNameOffset = 32;

// "DEFAULT CR MODE"
constexpr int DrCrModeAt = 18;
constexpr uint8_t DrCrTogether = 0;         // "Kartu": one card
constexpr uint8_t DrCrSeparately = 1;       // "Atskirai": a card per document kind
constexpr uint8_t DrCrMixed = 2;            // "Įvairiai"

// "DEFAULT CREDIT"
// 'N' ("Skaidyti": no): the debt prints net debit and credit in one column, and the money
// documents' debt lines keep no currency amounts.
constexpr int CreditSplitAt = 18;
constexpr int DebitLeftAt = 19;             // 'T': on cards of side 'l' the debit stands left, debit and credit swapped
// Entry k = 1..4 at 20k: its journal, then its standard transaction at 20k + 10. Entries 1 and
// 2 are the suppliers' credit and debit, 3 and 4 the buyers'.
constexpr int DebtEntrySize = 20;
constexpr int DebtEntryTranOffset = 10;
constexpr int SupplierCreditJournalAt = 20;
constexpr int SupplierDebitJournalAt = 40;
constexpr int BuyerCreditJournalAt = 60;
constexpr int BuyerDebitJournalAt = 80;
constexpr int CurrencyRecurringAt = 100;    // 'T' enables the periodic currency revaluation

// "DEFAULT ONACCT": accountable persons
constexpr int OnAcctPaidJournalAt = 18;     // code: the journal of a paid-out amount
constexpr int OnAcctPaidTranAt = 28;        // code: its standard transaction
constexpr int OnAcctReturnedJournalAt = 38; // code: the journal of a returned amount
constexpr int OnAcctReturnedTranAt = 48;    // code

// "DEFAULT BACKUP": the backups' target folder (length byte + 79 characters); the command
// texts of earlier versions, kept as stored and never run
constexpr int BackupFolderAt = 18;
constexpr int ArchiveCommandAt = 98;
constexpr int RestoreCommandAt = 130;

// "DEFAULT WAGES": payroll
constexpr int WagesAdvanceDayAt = 28;       // the advance's day of the month
constexpr int WagesPayDayAt = 29;           // low 7 bits the pay day; bit 7 the pay sheet's signature column
constexpr uint8_t WagesSignatureBit = 0x80;
constexpr int WagesSlipCopiesMarkerAt = 67;  // marker of the settlement slips' copies at 68
constexpr int WagesSlipCopiesAt = 68;
constexpr int WagesPrintFlagsAt = 69;
constexpr uint8_t WagesExtraRowBit = 0x02;  // an empty row after each person of the pay sheet
constexpr int WagesJournalAt = 70;          // code: the payroll journal
constexpr int WagesAdvanceAccountAt = 80;   // code
constexpr int WagesSalaryAccountAt = 90;    // code: net pay
constexpr int WagesAccount3At = 100;        // codes counted as used by the chart of accounts
constexpr int WagesAccount4At = 110;
constexpr int WagesVariablesAt = 121;       // five named formula amounts of 83 bytes
constexpr int WagesVariableSize = 83;
constexpr int WagesVariableNameMax = 10;    // the name: string[10] at the entry's start
constexpr int WagesVariableCentsOffset = 11;  // the amount: 6-byte integer of cents
constexpr int WagesVariableNoteOffset = 17;   // the note: string[65]
constexpr int WagesVariables = 5;
constexpr int WagesColumnsAt = 536;         // four older deduction column groups of 36 bytes, the defaults of "DEFAULT WAGES3"
constexpr int WagesExtraColumnAt = 680;     // the older remainder deduction column, 36 bytes
constexpr int WagesCompColumnsAt = 716;     // three compensation column groups of 36 bytes
constexpr int WagesColumnSize = 36;         // code[10], then two caption lines string[12]
constexpr int WagesColumnCaption1Offset = 10;
constexpr int WagesColumnCaption2Offset = 23;
constexpr int PaySortModeAt = 824;          // order of the pay lists: 'A'/'d' department, 'K' code, 'S' account, else name
// "DEFAULT WAGES2"
constexpr int Wages2EarningColumnsAt = 18;  // four earning column groups of 36 bytes; the first takes the rest
constexpr int WagesAddTaxAt = 162;          // five codes of the employer's social insurance groups
constexpr int WagesAddTaxes = 5;
constexpr int Wages2PrintFlagsAt = 212;
constexpr uint8_t Wages2TotalPayBit = 0x01;    // the column "Viso" / "išmokėjimui"
constexpr uint8_t Wages2TotalOwnerBit = 0x02;  // the column "Viso" / "darbdaviui"
// "DEFAULT WAGES3"
constexpr int Wages3ColumnsAt = 18;         // ten deduction column groups of 36 bytes; the tenth takes the rest

// "PERIOD DATES" as older versions stored it (read only, to convert it)
constexpr int OldPeriodBegDateAt = 18;      // 32-bit date: the first open day
constexpr int OldPeriodYearCountAt = 22;    // two bytes: each year's count of periods
constexpr int OldPeriodEntriesAt = 25;      // then the entries, one after another over both years:
constexpr int OldPeriodEntrySize = 15;      // name string[9], end date at +10 (32-bit), status at +14

// The start of a repeated group's n-th member, counted from 0.
constexpr int nthAt(int aFirstAt, int aSize, int aN) { return aFirstAt + aSize * aN; }

}  // namespace vx::gnrl

#pragma once
// The money conversion's passes over the company's files: every stored amount and price
// multiplied by one factor (the euro changeover at 1 / 3.4528, or a denomination), the debt,
// accountable-person and fixed-asset cards card by card with a rounding line where the sum of
// the converted lines strays from the converted sum. Each pass works inside the transaction its
// caller holds and writes only through the record manager, so a failure leaves the caller an
// abort that undoes it all. UI thread only.
#include "data/Acct_Dat.h"
#include "data/Fld_Dat.h"
#include "data/GL_Dat.h"
#include "data/Vexa_DB.h"
#include "shell/Run.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace vx {

class RateRecords;

// What every pass reads: the factor, the mode and the open files.
struct MoneyConversion {
    double Factor = 1.0;  // never exactly 1
    bool Euro = false;    // the euro changeover: the ledger's amounts end in whole cents
    QString Target;       // upper case; its first three characters are stored; may be empty
    QString Source;       // the home currency when the dialog opened
    std::function<TVexaBtrieve&(db_type)> File;  // the open file of each converted kind
    RunHooks Hooks;
    // Called with each account and each journal line before and after it is converted (the
    // euro changeover's capture of the ledger's rounding); may be empty.
    std::function<void(const account_record_type& aBefore, const account_record_type& aAfter)> AccountConverted;
    std::function<void(const trans_detail_record_type& aBefore, const trans_detail_record_type& aAfter)>
        JournalLineConverted;
    // Called once the whole chart is converted; may be empty.
    std::function<void()> AccountsConverted;
    // Asked once when books in litas hold sales invoices in another currency: true converts
    // them as if written in litas, false first brings each to litas by its day's rate. Empty:
    // as if in litas.
    std::function<bool(const QString& aQuestion)> Confirm;
    // The exchange rates read before the run's transaction; null: read through File(dbRATE).
    RateRecords* Rates = nullptr;
    // After the journal lines: the rebalancing of unposted entries, then (in the euro
    // changeover) the correction entries; either may be empty.
    std::function<void()> RebalanceEntries;
    std::function<void()> CorrectionEntries;
};

// The question of the sales invoices in another currency than litas.
QString foreignInvoicesQuestion();

// The stored integer times the factor's exact value, rounded to the nearest integer, exact
// halves to even. Raises when the result leaves the 64-bit range.
std::int64_t scaleMoney(std::int64_t aAmount, double aFactor);
// Scaled, and in the euro changeover then whole cents with halves upwards.
std::int64_t scaleMoneyToCents(const MoneyConversion& aRun, std::int64_t aAmount);
// Whole cents of a stored amount, halves to even, whatever currency is shown.
std::int64_t storedCents(std::int64_t aAmount);
// Only an amount is scaled; a percentage or a multiple stays.
void scaleExtra(new_extra_payment_type& aExtra, double aFactor);
// The target code into a document's currency; an empty target leaves it.
void convertCurrency(const MoneyConversion& aRun, currency_picture_string_type& aCurrency);
// A formula line that is wholly a decimal number (a point as separator) becomes the product
// with two decimals; anything else stays. True when the line changed. The bytes after the
// line's former text are left as they were (the last line carries an account there).
bool convertFormulaLine(wage_formula_string_type& aLine, double aFactor);

// Each money field of an account (its balances and the sixty period amounts) put through aMap.
void mapAccountAmounts(account_record_type& aAccount, const std::function<std::int64_t(std::int64_t)>& aMap);

// Every pass in the order the conversion takes them, inside the caller's transaction.
void convertCompanyFiles(MoneyConversion& aRun);

// The passes, each over its file from first to last record, with its status title and a
// progress bar over the file's count.
void convertAccounts(MoneyConversion& aRun);         // ACCT
void convertCustomers(MoneyConversion& aRun);        // CUST
void convertDebtCards(MoneyConversion& aRun);        // DCHD, DCLN, then the clean-up of the lines
void convertAccountableCards(MoneyConversion& aRun); // OAHD, OALN, then the clean-up of the lines
void convertAdvanceSheets(MoneyConversion& aRun);    // AVHD, AVLN
void convertFixedAssets(MoneyConversion& aRun);      // FAHD, FALN card by card
void convertJournalLines(MoneyConversion& aRun);     // GLTD
// INVC, INLN; from litas, invoices in another currency first brought to litas when the user
// asks so (error 1107 for one whose currency has no rate on or before its date).
void convertInvoices(MoneyConversion& aRun);
void convertPosts(MoneyConversion& aRun);            // JOB
void convertMoneyDocuments(MoneyConversion& aRun);   // MPTH, only when it holds records
void convertPurchases(MoneyConversion& aRun);        // PCHD, PCLN
void convertProducts(MoneyConversion& aRun);         // PDHD, PDLN
void convertEmployees(MoneyConversion& aRun);        // PERS
void convertStandardTransactions(MoneyConversion& aRun);  // TRAN
void convertWayBills(MoneyConversion& aRun);         // WAYB
// The settings records of the payroll amounts, the currencies and the documents' default
// currency, stepped in physical order through the open settings file, each written back and
// loaded again into its global.
void convertSettings(MoneyConversion& aRun);         // GNRL
void convertPaySheets(MoneyConversion& aRun);        // WPHD, WPLN
void convertDeductionCodes(MoneyConversion& aRun);   // WDED
void convertPayrollExtras(MoneyConversion& aRun);    // WEXT

}  // namespace vx

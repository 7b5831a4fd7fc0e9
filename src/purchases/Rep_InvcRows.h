#pragma once
// The rows of the sales invoice register: what the dialog asks for, the range bounds in
// index order, the scan of the invoices into the ordered row list, the debt test and the
// amounts of a row. No widgets and no writes; the report (Rep_InvcReport) walks the rows.
// The row classes live in this unit's namespace: the purchase register and the invoice's
// line list have classes of the same names. UI thread only.
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "purchases/RegisterBounds.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class TVexaBtrieve;
struct customer_record_type;
struct invoice_header_record_type;

namespace vx {
struct RunHooks;
}

namespace rep_invc {

// "Rūšiuoti pagal", items 0 to 10.
enum InvcSort {
    isDate, isBuyer, isStore, isNumber, isRevenue, isDays, isProperty, isAccount, isPropertyAccount, isJournal,
    isProduct
};
// The boxes of "Įtraukti būvį".
enum InvcStatusBox { sbForward, sbOpen, sbReturned, sbClosed, sbMoved, sbOrdered, sbWrittenOff, sbMovedWithPrice };

struct SalesRegisterRequest {
    QString FrInvoice, ToInvoice;
    QString FrStore, ToStore;
    QString FrCustomer, ToCustomer;  // buyer codes
    QString FrPty, ToPty;            // buyer attributes
    int32_t FrDate = 0, ToDate = 0;
    InvcSort Sort = isDate;
    std::array<bool, 8> Status{false, true, true, true, false, false, false, false};  // by InvcStatusBox
    bool OnlySums = false;  // "Tik sumas" "Taip"
    bool DelNo = true, DelYes = false;  // "Anuliuotas"
    bool OnlyGl = false;    // "Tik užregistruotas ORŽ" "Taip"
    bool OnlyDebts = false; // "Tik skolas" "Taip"
    bool PrintCost = false, PrintProfit = false, PrintPc = false, PrintTransporter = false;
    bool KindTax = true, KindWaybill = true, KindNoTax = true;  // "Įtraukti rūšį"
    bool EForm = false;     // run from the e-form button
};

// The dialog's files the run reads.
struct SalesRegisterFiles {
    TVexaBtrieve* Invoices = nullptr;  // INVC
    TVexaBtrieve* Lines = nullptr;     // INLN
    TVexaBtrieve* Customers = nullptr; // CUST
    TVexaBtrieve* TaxCodes = nullptr;  // WDED
    TVexaBtrieve* Products = nullptr;  // PDHD
    TVexaBtrieve* Accounts = nullptr;  // ACCT
    TVexaBtrieve* Entries = nullptr;   // GLTH
    TVexaBtrieve* EntryLines = nullptr;  // GLTD
    TVexaBtrieve* DebtCards = nullptr;   // DCHD
    TVexaBtrieve* DebtLines = nullptr;   // DCLN
};

struct psta_activity_record_type {
    long_code_type InvCode;
    int32_t Date = 0;
    code_type PayeeCode;
    code_type SortCode;          // the line's account (7, 8), revenue account (4), attribute (6), journal (9)
    product_code_type ProdCode;  // keys 2, 7, 8, 10
    code_type Store;             // keys 2, 7, 8, 10
    int32_t RecPos = 0;          // the invoice's position in INVC; 0 in a product row of "Prekę"
};

class psta_activity_class_type {
public:
    psta_activity_record_type Rec{};
    QByteArray Order;   // the collation text the sort key compares first
    QByteArray Number;  // the number's sort text on INVC key 1
};

// The rows in the order of the sort key w; a row equal to one held is not taken. No item
// cap: a year of line-based rows can pass the collections' usual limit.
class TInvCollection : public TSortedCollection<psta_activity_class_type> {
public:
    TInvCollection(int32_t aLimit, InvcSort aSort);
    int32_t Compare(const psta_activity_class_type* const& a, const psta_activity_class_type* const& b) const override;
    InvcSort w;
};

// The ranges as sort texts that compare like the files' indexes, the number's and the
// party's besides the shared ones.
class SalesBounds : public vx::RegisterBounds {
public:
    explicit SalesBounds(const SalesRegisterRequest& aRequest);

    static QByteArray buyerText(const code_type& aCode);
    bool buyerIn(const code_type& aCode) const { return partyIn(buyerText(aCode)); }
    bool buyerAbove(const code_type& aCode) const { return partyAbove(buyerText(aCode)); }
};

// Reads the invoices of the request into aRows (progress "minutėlę...", a stop request
// honoured between invoices), with the product rows of "Prekę".
void collectSalesRows(const SalesRegisterFiles& aFiles, const SalesRegisterRequest& aRequest,
                      const SalesBounds& aBounds, TInvCollection& aRows, const vx::RunHooks& aHooks);

// "Tik skolas": keeps the rows whose invoice still has an open debt line on the buyer's cards
// as matched first in, first out over the lines dated up to the period's end.
void keepOpenDebts(const SalesRegisterFiles& aFiles, const SalesRegisterRequest& aRequest, TInvCollection& aRows,
                   const vx::RunHooks& aHooks);

// The amounts of a row, floating-point cents; quantity in units (litres where the line
// has a density).
struct SalesAmounts {
    double Sum = 0, Discount = 0, Vat = 0, IncludedVat = 0, Cost = 0, Quantity = 0;
    double Total = 0, Revenue = 0;
    double net() const { return Sum - Discount; }
};

// aNegate: a returned invoice of a one-pass run.
SalesAmounts salesAmounts(const SalesRegisterFiles& aFiles, const SalesRegisterRequest& aRequest,
                          const invoice_header_record_type& aHeader, const psta_activity_record_type& aRow,
                          bool aNegate);

}  // namespace rep_invc

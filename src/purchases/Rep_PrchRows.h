#pragma once
// The rows of the purchase invoice register: what the dialog asks for, the range bounds in
// index order, the scan of the purchases into the ordered row list, and the three amounts
// of a row. No widgets and no writes; the report (Rep_PrchReport) walks the rows. The row
// classes live in this unit's namespace: the sales register has classes of the same names.
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "purchases/RegisterBounds.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>

class TVexaBtrieve;
struct customer_record_type;
struct deduction_record_type;
struct purchase_header_record_type;

namespace vx {
struct RunHooks;
}

namespace rep_prch {

// "Rūšiuoti pagal", items 0 to 4.
enum PrchSort { psDate, psSupplier, psStore, psProduct, psProperty };
// The boxes of "Įtraukti būvį".
enum PrchStatusBox { sbForward, sbOpen, sbReturned, sbClosed, sbMoved, sbNot };

struct PurchaseRegisterRequest {
    QString FrInvoice, ToInvoice;    // purchase numbers
    QString FrStore, ToStore;
    QString FrCustomer, ToCustomer;  // supplier codes
    QString FrPty, ToPty;            // supplier attributes
    int32_t FrDate = 0, ToDate = 0;
    PrchSort Sort = psDate;
    std::array<bool, 6> Status{true, true, true, true, true, true};  // by PrchStatusBox
    bool WithoutVat = false;   // "Be PVM" "Taip": purchases without VAT are listed too
    bool Deductible = false;   // "Forma" "Įskaita"
    bool OnlyGl = false;       // "Tik užreg. ORŽ" "Taip"
    bool WithoutSums = false;  // "Be sumų" "Taip"
    bool EForm = false;        // run from the e-form button
};

// The dialog's files the run reads (PCHD, PCLN, CUST, WDED, PDHD).
struct PurchaseRegisterFiles {
    TVexaBtrieve* Purchases = nullptr;
    TVexaBtrieve* Lines = nullptr;
    TVexaBtrieve* Customers = nullptr;
    TVexaBtrieve* TaxCodes = nullptr;
    TVexaBtrieve* Products = nullptr;
};

struct psta_activity_record_type {
    long_code_type PrchCode;
    int32_t Date = 0;
    code_type FromCode;
    code_type SortCode;  // "Prekę": the line's account; "Požymį": the supplier's attribute
    product_code_type ProdCode;  // "Sandėlį", "Prekę": the line's product
    code_type Store;             // "Sandėlį", "Prekę": the line's store
    int32_t RecPos = 0;          // the purchase's position in PCHD
};

class psta_activity_class_type {
public:
    psta_activity_record_type Rec{};
    QByteArray Order;  // the collation text the sort key compares first (none for "Datą")
};

// The rows in the order of the sort key w; a row equal to one held in every compared value
// is not taken. Grows with the data (the line-based keys give more rows than purchases).
class TInvCollection : public TSortedCollection<psta_activity_class_type> {
public:
    TInvCollection(int32_t aLimit, PrchSort aSort);
    int32_t Compare(const psta_activity_class_type* const& a, const psta_activity_class_type* const& b) const override;
    PrchSort w;
};

// The ranges as sort texts that compare like the files' indexes, the number's and the
// party's besides the shared ones.
class PurchaseBounds : public vx::RegisterBounds {
public:
    explicit PurchaseBounds(const PurchaseRegisterRequest& aRequest);

    // The supplier code's sort text on PCHD key 5.
    static QByteArray supplierText(const code_type& aCode);
    bool supplierIn(const code_type& aCode) const { return partyIn(supplierText(aCode)); }
    bool supplierAbove(const code_type& aCode) const { return partyAbove(supplierText(aCode)); }
};

// The purchase's VAT: the header VAT with its correction applied.
int64_t purchaseVat(const purchase_header_record_type& aHeader);

// Reads the purchases of the request into aRows (progress "minutėlę...", a stop request
// honoured between purchases).
void collectPurchaseRows(const PurchaseRegisterFiles& aFiles, const PurchaseRegisterRequest& aRequest,
                         const PurchaseBounds& aBounds, TInvCollection& aRows, const vx::RunHooks& aHooks);

// The three amounts of a row (money) and, under "Prekę", the product's quantity.
struct PurchaseAmounts {
    int64_t Net = 0;
    int64_t Vat = 0;
    int64_t Total = 0;
    double Quantity = 0;
};

// Tax codes by code (WDED key 2), read once per run.
class TaxCodeCache {
public:
    explicit TaxCodeCache(TVexaBtrieve* aTaxCodes) : file_(aTaxCodes) {}
    // The code's record; nullptr when WDED has no such code.
    const deduction_record_type* find(const code_type& aCode);
    ~TaxCodeCache();

private:
    TVexaBtrieve* file_;
    QHash<QByteArray, deduction_record_type*> codes_;
};

// aNegate: a return under "Tiekėją" (and in the deductible form) carries negative amounts.
PurchaseAmounts purchaseAmounts(const PurchaseRegisterFiles& aFiles, const PurchaseRegisterRequest& aRequest,
                                TaxCodeCache& aTaxCodes, const purchase_header_record_type& aHeader,
                                const psta_activity_record_type& aRow, bool aNegate);

}  // namespace rep_prch

#pragma once
// The sales with their acquisition documents (report 1052): every sale or return that a
// sales invoice made from the stock of the card and customer ranges within a period, with
// its units, proceeds, VAT, cost and profit beside the purchase (or the sales invoice of a
// goods return) that the units came from; per card or per acquisition document, with
// totals per card or document, per control account or store, and a grand total. Nothing is
// written. No window is needed. UI thread only.
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "stock/ProdReport.h"

#include <QString>
#include <cstdint>
#include <functional>

class TVexaBtrieve;
struct TReportGrids;

namespace vx {

struct RunHooks;

// The items of "Rūšiuoti pagal".
enum class SaleDocsSort { CtrlAcct, CodeStore, StoreCode, Acquisition };

struct SaleDocsRequest {
    ProdRanges Ranges;
    QString FrCust, ToCust;  // an empty bound does not limit
    int32_t From = 0, To = 0;
    SaleDocsSort Sort = SaleDocsSort::CodeStore;
    bool ShowCode = false, ShowStore = true, ShowCtrlAcct = false, ShowName = false, ShowMeasure = false,
         ShowPercent = false;
};

struct SaleDocsFiles {
    TVexaBtrieve* Cards = nullptr;         // PDHD
    TVexaBtrieve* Lines = nullptr;         // PDLN
    TVexaBtrieve* Invoices = nullptr;      // INVC
    TVexaBtrieve* InvoiceLines = nullptr;  // INLN
    TVexaBtrieve* Purchases = nullptr;     // PCHD
    TVexaBtrieve* TaxCodes = nullptr;      // WDED
    // An information box that does not stop the run (a sale without its invoice line).
    std::function<void(const QString&)> Info;
};

// A quantity total of aUnits at aDecimal decimals: a decimal comma, the trailing zeros
// dropped, ",00" for a whole number; the minus sign in front.
QString UnitsTotal2String(int64_t aUnits, uint8_t aDecimal);
// An amount of a line priced per litre at aDensity (kg per 1000 litres) in units.
double LitreAmount(double aAmount, double aDensity);

// Appends the title after what the caller put in it, lays out the page header and the body,
// and answers the cards found (0: nothing to show). A stop through the hooks, also while an
// invoice's lines are read, raises RunStopped.
int buildSaleDocs(const SaleDocsFiles& aFiles, const SaleDocsRequest& aRequest, TReportGrids& aGrids,
                  const RunHooks& aHooks);

}  // namespace vx

// The report's own lists (other stock reports have lists of the same names).
namespace ProdPDoc {

// One report row: the lines of one card, sale date, sale document and acquisition document.
struct product_dactivity_class_type {
    code_type CtrlAcct{};
    product_code_type ProdCode{};
    code_type Store{};
    long_doc_type Doc{};      // the sales invoice
    long_doc_type PrchDoc{};  // the purchase or returning sales invoice; zero for none
    int32_t Date = 0;
    int32_t PrchDate = 0;
    code_type CustCode{};
    uint8_t Decimal = 0;
    int64_t Units = 0;
    double Proceeds = 0, Tax = 0, Cost = 0, Profit = 0, PrchTax = 0;
    QString Name, Measure;  // of the row's card
    QByteArray Sort;        // the card key as a sort string of the collection's key
};

class TdactCollection : public TSortedCollection<product_dactivity_class_type> {
public:
    TdactCollection(int32_t aLimit, int32_t aDelta, TKeyNumber aKeyNo);
    int32_t Compare(const product_dactivity_class_type* const& aKey1,
                    const product_dactivity_class_type* const& aKey2) const override;
    const TKeyNumber KeyNo;
};

// A (document, card) pair of the acquisition order's pre-pass.
struct prch_class_type {
    long_doc_type Doc{};
    code_type CtrlAcct{};
    code_type Store{};
    product_code_type ProdCode{};
    int32_t RecPos = 0;
};

class ThdCollection : public TSortedCollection<prch_class_type> {
public:
    ThdCollection(int32_t aLimit, int32_t aDelta);
    int32_t Compare(const prch_class_type* const& aKey1, const prch_class_type* const& aKey2) const override;
};

// The acquisition document that the pre-pass found for one stock line.
struct prch_line_class_type {
    int32_t No = 0;
    long_doc_type Doc{};
    int32_t Date = 0;
};

class TlnCollection : public TSortedCollection<prch_line_class_type> {
public:
    TlnCollection(int32_t aLimit, int32_t aDelta);
    int32_t Compare(const prch_line_class_type* const& aKey1,
                    const prch_line_class_type* const& aKey2) const override;
};

}  // namespace ProdPDoc

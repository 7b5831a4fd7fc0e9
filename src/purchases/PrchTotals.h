#pragma once
// The purchase's totals without widgets: from its lines and the four edit texts of the
// totals box (the header tax code, "+/-", "+Savikainą+" and the VAT correction "Priedas"),
// each line's VAT by its tax code's formulas, its taxable amount and its unit cost after
// the adjustments, and the working totals the save copies into the header; also what the
// totals box shows. Prices, unit costs and sums are doubles in cents; money fields are
// amounts x 10000. Reads the tax codes only. UI thread only.
#include "purchases/Prch_Low.h"

#include <QString>
#include <cstdint>

namespace vx {

class TaxCodes;

// The texts of cbTax, eExtraAmount, eDiscTakenIntoCost and eExtraTax.
struct PurchaseTotalTexts {
    QString Tax;
    QString ExtraAmount;
    QString DiscTakenIntoCost;
    QString ExtraTax;
};

// What the totals box shows.
struct PurchaseTotals {
    double Sume = 0;            // cents: quantity x price over the lines
    double TotalCorrected = 0;  // cents: the sum with "+/-"
    int64_t TaxAmount = 0;      // money: the VAT total with the correction
    int64_t Amount = 0;         // money: the invoice total
    int64_t PayDue = 0;         // money: the total less the VAT not paid to the supplier
};

// Writes every line's iSAF.Tax.Mode, iSAF.Tax.Amnt, iSAF.TaxableAmnt and UnitCost, and
// aTmp's three adjustments, tax code, mode, VAT total and Amount. A code not in the file
// gives its line (or the header) the mode 's' and no VAT.
PurchaseTotals recalcPurchaseTotals(TPrchCollection& aLines, const PurchaseTotalTexts& aTexts, TaxCodes& aCodes,
                                    tmp_prch_record_type& aTmp);

// aAmount less the VAT of every line whose tax code (its own, else aHeaderCode) is of a
// group in NonPayableTaxGroups.
int64_t purchasePayable(int64_t aAmount, const code_type& aHeaderCode, const TPrchCollection& aLines,
                        TaxCodes& aCodes);

}  // namespace vx

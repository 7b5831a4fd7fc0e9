#include "purchases/PrchTotals.h"

#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/TaxMode.h"
#include "data/Wage_Utl.h"
#include "ledger/TaxCodes.h"

#include <cmath>
#include <limits>

namespace vx {

namespace {

new_extra_payment_type readAdjustment(const QString& aText)
{
    new_extra_payment_type spec{};
    int32_t errorPos = 0;  // an unreadable text counts as what the conversion made of it
    String2ExtraPayment(aText, spec, errorPos);
    return spec;
}

// Whole cents, halves to even; a value beyond the 64-bit range stays as it is.
double nearestCents(double aCents)
{
    constexpr double kLimit = double(std::numeric_limits<int64_t>::max());
    return std::fabs(aCents) < kLimit ? std::nearbyint(aCents) : aCents;
}

// Whole cents with halves towards plus infinity, as money.
int64_t centsUpAsMoney(double aCents) { return CentsFloat2Money(RoundMoney(0, 2, aCents)); }

}  // namespace

PurchaseTotals recalcPurchaseTotals(TPrchCollection& aLines, const PurchaseTotalTexts& aTexts, TaxCodes& aCodes,
                                    tmp_prch_record_type& aTmp)
{
    PurchaseTotals t;
    double s = 0;
    for (const purchase_detail_class_type* item : aLines)
        s += purchaseLineQuantity(item->Line) * item->Line.PrchPrice;
    aTmp.ExtraAmnt = readAdjustment(aTexts.ExtraAmount);
    const double c = ApplyExtraPaymentFloat('+', aTmp.ExtraAmnt, s);
    // The sum adjustment spread over the lines pro rata.
    auto spread = [s, c](double aValue) { return s != 0 ? aValue * c / s : aValue; };

    code_type headerCode{};
    headerCode.setText(aTexts.Tax);
    double vt = 0, vp = 0, vr = 0;
    for (purchase_detail_class_type* item : aLines) {
        purchase_detail_record_type& l = item->Line;
        auto& tax = l.iSAF;
        const deduction_record_type* code = aCodes.find(tax.Tax.Code.isEmpty() ? headerCode : tax.Tax.Code);
        if (!code) {
            tax.Tax.Mode = 's';
            tax.Tax.Amnt = 0;
            tax.TaxableAmnt = 0;
            continue;
        }
        tax.Tax.Mode = code->Mode;
        const double d = nearestCents(spread(purchaseLineQuantity(l) * l.PrchPrice));
        const double v = EvalTaxFormulas(code->Formulas, d);
        tax.Tax.Amnt = CentsFloat2Money(v);
        switch (code->Mode) {
        case 'T':
            tax.TaxableAmnt = CentsFloat2Money(nearestCents(d - v));
            vt += v;
            break;
        case 'P':
            tax.TaxableAmnt = CentsFloat2Money(d);
            vp += v;
            break;
        case 'r':
            // Counted in the VAT total, but neither in the line's VAT nor in the invoice total.
            tax.Tax.Amnt = 0;
            tax.TaxableAmnt = 0;
            vr += v;
            break;
        default: break;
        }
    }

    aTmp.Tax.Code = headerCode;
    aTmp.ExtraTax = readAdjustment(aTexts.ExtraTax);
    aTmp.Tax.Amnt = centsUpAsMoney(vt + vp + vr);
    const deduction_record_type* header = aCodes.find(headerCode);
    aTmp.Tax.Mode = header ? header->Mode : 's';
    // The correction reaches the total only where the VAT is added on top of the prices.
    if (taxAdded(aTmp.Tax.Mode))
        vp = ApplyExtraPaymentFloat('+', aTmp.ExtraTax, vp);

    double k = 0, q = 0;
    for (purchase_detail_class_type* item : aLines) {
        purchase_detail_record_type& l = item->Line;
        const double quantity = purchaseLineQuantity(l);
        double cost = spread(l.PrchPrice);
        // The VAT inside a price is no cost.
        if (taxIncluded(l.iSAF.Tax.Mode) && l.Quantity > 0)
            cost -= Money2CentsFloat(l.iSAF.Tax.Amnt) / quantity;
        l.UnitCost = cost;
        k += quantity * cost;
        q += quantity;
    }
    aTmp.DiscTakenIntoCost = readAdjustment(aTexts.DiscTakenIntoCost);
    if (!IsEmptyExtraPayment(aTmp.DiscTakenIntoCost)) {
        const double k1 = ApplyExtraPaymentFloat('+', aTmp.DiscTakenIntoCost, k);
        for (purchase_detail_class_type* item : aLines) {
            const double cost = item->Line.UnitCost;
            item->Line.UnitCost = k != 0 ? k1 * cost / k : q != 0 ? k1 / q : 0;
        }
    }

    // The VAT of 'T' lines is inside C; that of 'r' lines is not in the total.
    aTmp.Amount = CentsFloat2Money(nearestCents(c)) + centsUpAsMoney(vp);

    t.Sume = s;
    t.TotalCorrected = c;
    t.TaxAmount = ApplyPaySpec('+', aTmp.ExtraTax, aTmp.Tax.Amnt);
    t.Amount = aTmp.Amount;
    t.PayDue = purchasePayable(aTmp.Amount, aTmp.Tax.Code, aLines, aCodes);
    return t;
}

int64_t purchasePayable(int64_t aAmount, const code_type& aHeaderCode, const TPrchCollection& aLines,
                        TaxCodes& aCodes)
{
    int64_t p = aAmount;
    for (const purchase_detail_class_type* item : aLines) {
        const code_type& code = item->Line.iSAF.Tax.Code.isEmpty() ? aHeaderCode : item->Line.iSAF.Tax.Code;
        const deduction_record_type* d = aCodes.find(code);
        if (d && IsNonPayableTaxGroup(d->GroupCode))
            p -= item->Line.iSAF.Tax.Amnt;
    }
    return p;
}

}  // namespace vx

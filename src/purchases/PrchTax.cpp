/*
 * Builds the VAT items of a purchase and keeps them in a sorted list, one item per key.
 * collectPurchaseTaxes turns each line that counts into an item through purchaseLineTax and
 * newPurchaseTax, then gives it to Merge, which stores it or adds its amounts to the item already
 * there. The list passed in decides the key by its KeyOf, so the same walk sums per code or per
 * group. The list is not emptied first, so a second call adds to the first.
 */
#include "purchases/PrchTax.h"

#include "data/DcmRound.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "ledger/TaxCodes.h"

int32_t TPurchaseTaxItems::Compare(const code_type& aKey1, const code_type& aKey2) const
{
    const QByteArray a = Code2SortString(aKey1);
    const QByteArray b = Code2SortString(aKey2);
    return a < b ? -1 : b < a ? 1 : 0;
}

purchase_tax_class_type* TPurchaseTaxItems::Find(const code_type& aKey) const
{
    int32_t index = 0;
    return Search(aKey, index) ? At(index) : nullptr;
}

purchase_tax_class_type* TPurchaseTaxItems::Merge(std::unique_ptr<purchase_tax_class_type> aItem)
{
    // Taken before the move, which leaves aItem null. Insert hands an item back when its key is
    // already held, so present is set for a duplicate only. Amounts are x 10000: a kept VAT of
    // 21000 and a further 4200 become 25200, that is 2.52.
    const code_type key = KeyOf(aItem.get());
    std::unique_ptr<purchase_tax_class_type> present = Insert(std::move(aItem));
    purchase_tax_class_type* kept = Find(key);
    if (present) {
        kept->iSAF.Tax.Amnt = vx::roundedToCents(kept->iSAF.Tax.Amnt + present->iSAF.Tax.Amnt);
        kept->iSAF.TaxableAmnt = vx::roundedToCents(kept->iSAF.TaxableAmnt + present->iSAF.TaxableAmnt);
    }
    return kept;
}

namespace vx {

bool purchaseLineTaxed(const purchase_detail_record_type& aLine, const code_type& aHeaderCode)
{
    return !aLine.iSAF.Tax.Code.isEmpty() || aLine.iSAF.Tax.Amnt != 0 || !aHeaderCode.isEmpty();
}

std::unique_ptr<purchase_tax_class_type> newPurchaseTax(const code_type& aCode, char aMode, int64_t aVat,
                                                        int64_t aTaxable, TaxCodes& aCodes)
{
    auto item = std::make_unique<purchase_tax_class_type>();
    item->iSAF.Tax.Code = aCode;
    item->iSAF.Tax.Mode = aMode;
    item->iSAF.Tax.Amnt = aVat;
    item->iSAF.TaxableAmnt = aTaxable;
    if (const deduction_record_type* d = aCodes.find(aCode)) {
        item->iSAFTaxGroup = d->GroupCode;
        item->iSAFTaxNoProc = d->Formulas[0].isEmpty();
        item->Flag96 = IsNonPayableTaxGroup(d->GroupCode);
        item->DbAccount = d->DebitAccount;
        item->CrAccount = d->Account;
    } else {
        // Without this the group key would be empty, and all unknown codes would merge into one
        // item in a list kept by group.
        item->iSAFTaxGroup = aCode;
    }
    return item;
}

std::unique_ptr<purchase_tax_class_type> purchaseLineTax(const purchase_detail_record_type& aLine,
                                                         const new_money_tax_record_type& aHeaderTax,
                                                         TaxCodes& aCodes)
{
    const bool own = !aLine.iSAF.Tax.Code.isEmpty();
    // Mode and code fall back separately: a line with a mode but no code takes the header's code
    // and keeps its own mode.
    const char mode = aLine.iSAF.Tax.Mode != 0 ? aLine.iSAF.Tax.Mode : aHeaderTax.Mode;
    return newPurchaseTax(own ? aLine.iSAF.Tax.Code : aHeaderTax.Code, mode, aLine.iSAF.Tax.Amnt,
                          aLine.iSAF.TaxableAmnt, aCodes);
}

void collectPurchaseTaxes(TPurchaseTaxItems& aList, const TPrchCollection& aLines,
                          const new_money_tax_record_type& aHeaderTax, TaxCodes& aCodes)
{
    for (const purchase_detail_class_type* item : aLines)
        if (purchaseLineTaxed(item->Line, aHeaderTax.Code))
            aList.Merge(purchaseLineTax(item->Line, aHeaderTax, aCodes));
}

}  // namespace vx

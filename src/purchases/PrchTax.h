#pragma once
// The VAT of one purchase summed per tax code (TPurchaseTaxCollection) and per VAT group of
// the classifier (TiSAFTaxCollection): one item per taxed line, items of an equal key merged,
// each with its code's group, its debit and credit accounts and whether its VAT is owed to
// the supplier at all. The journal proposal, the purchase print, the save's one-code-per-
// group check and the tax-report writers build on it; no dialog is needed. Reads the tax
// codes only. UI thread only.
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "purchases/PrchLines.h"

#include <memory>

namespace vx {
class TaxCodes;
}

class purchase_tax_class_type {
public:
    new_iSAF_record_type iSAF{};  // code, mode, VAT, taxable amount (money)
    code_type iSAFTaxGroup{};     // the code's GroupCode; the code itself when not in the file
    bool iSAFTaxNoProc = false;   // the code's first formula line is empty (no percentage)
    code_type DbAccount{};        // the code's debit account, empty when it has none
    code_type CrAccount{};        // the code's credit account, empty when it has none
    bool Flag96 = false;          // the group is one of NonPayableTaxGroups
};

// Sorted by the collation text of a 10-byte code, one item per key, owning its items.
class TPurchaseTaxItems : public TSortedCollection<purchase_tax_class_type, code_type> {
public:
    TPurchaseTaxItems() : TSortedCollection(1, 1) {}
    int32_t Compare(const code_type& aKey1, const code_type& aKey2) const override;
    // The item of aKey, nullptr when there is none.
    purchase_tax_class_type* Find(const code_type& aKey) const;
    // aItem put at its place, or its amounts added (to whole cents) into the item of its key
    // and aItem dropped; returns the item holding them.
    purchase_tax_class_type* Merge(std::unique_ptr<purchase_tax_class_type> aItem);
};

// By tax code (iSAF.Tax.Code).
class TPurchaseTaxCollection : public TPurchaseTaxItems {
public:
    code_type KeyOf(const purchase_tax_class_type* aItem) const override { return aItem->iSAF.Tax.Code; }
};

// By VAT group (iSAFTaxGroup); an item keeps the code that opened its group.
class TiSAFTaxCollection : public TPurchaseTaxItems {
public:
    code_type KeyOf(const purchase_tax_class_type* aItem) const override { return aItem->iSAFTaxGroup; }
};

namespace vx {

// Whether a line counts in the tax totals: a tax code of its own, VAT, or a header code.
bool purchaseLineTaxed(const purchase_detail_record_type& aLine, const code_type& aHeaderCode);

// The item of a code and mode with the given amounts, its group, flags and accounts from
// the tax code file (a code not there is its own group, both flags false, no accounts).
std::unique_ptr<purchase_tax_class_type> newPurchaseTax(const code_type& aCode, char aMode, int64_t aVat,
                                                        int64_t aTaxable, TaxCodes& aCodes);

// The item of one line: its code and mode, else the header's; its VAT and taxable amount.
std::unique_ptr<purchase_tax_class_type> purchaseLineTax(const purchase_detail_record_type& aLine,
                                                         const new_money_tax_record_type& aHeaderTax,
                                                         TaxCodes& aCodes);

// Every taxed line's item merged into aList.
void collectPurchaseTaxes(TPurchaseTaxItems& aList, const TPrchCollection& aLines,
                          const new_money_tax_record_type& aHeaderTax, TaxCodes& aCodes);

}  // namespace vx

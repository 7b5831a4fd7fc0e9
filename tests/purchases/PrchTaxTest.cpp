// The purchase's tax totals per code and per VAT group: merging of equal keys, the order of
// the classifier's collation, the header's code for lines without their own, a code missing
// from the file as its own group, and what each item learns of its code.
#include "purchases/PrchTax.h"

#include "data/Dedu_Dat.h"
#include "ledger/TaxCodes.h"
#include "purchases/PurchaseFixture.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

using vxtest::units;

// Builds the key for Find. The record is zeroed first, so the bytes behind a short code are the
// same as in a stored one.
code_type prchTaxCode(const char* aCode)
{
    code_type c{};
    c.setRaw(aCode);
    return c;
}

// One purchase line reduced to what the tax totals read. Mode counts only together with a code; a
// line without one is stored with mode 0.
struct PrchTaxLine {
    const char* Code;
    int64_t Vat;
    int64_t Taxable;
    char Mode = 'P';
};

// PVM1 and PVM1B share one VAT group and the other codes have a group each, so totals per code and
// per group differ in both number and order.
class PurchaseTaxTotals : public vxtest::PurchaseFixture {
protected:
    void SetUp() override
    {
        customers.addTaxCode("PVM1", 'P', {"A0*21%"}, "PVM1");
        customers.addTaxCode("PVM1B", 'P', {"A0*21%"}, "PVM1");
        customers.addTaxCode("J1", 'P', {"A0*9%"}, "PVM2");
        customers.addTaxCode("Y1", 'P', {"A0*5%"}, "PVM3");
        customers.addTaxCode("ATV", 'r', {""}, "PVM25");
        // The reverse-charge code carries its debit account in the last bytes of line 16.
        for (bool ok = file(dbWDED).StepFirstRecord(); ok; ok = file(dbWDED).StepNextRecord()) {
            // The fields are changed in the file's own buffer, and UpdateRecord writes them back
            // to the record the walk stands on, so it has to come before any further step.
            auto& d = *static_cast<deduction_record_type*>(file(dbWDED).Data());
            if (d.Code.text() == QStringLiteral("ATV")) {
                d.DebitAccount.setRaw("2441");
                d.Account.setRaw("4492");
                file(dbWDED).UpdateRecord();
                break;
            }
        }
    }

    static void lines(TPrchCollection& out, const std::vector<PrchTaxLine>& aLines)
    {
        for (const PrchTaxLine& l : aLines) {
            purchase_detail_record_type r{};
            r.iSAF.Tax.Code.setRaw(l.Code);
            // With the mode left at 0, a mode that appears later for such a line can only have
            // come from the header.
            r.iSAF.Tax.Mode = l.Code[0] ? l.Mode : 0;
            r.iSAF.Tax.Amnt = l.Vat;
            r.iSAF.TaxableAmnt = l.Taxable;
            // The collection takes over the item; the position that Insert returns is of no use
            // here.
            static_cast<void>(out.Insert(std::make_unique<purchase_detail_class_type>(r)));
        }
    }
    // Asks the collection for the key, so the same helper lists codes for the totals per code and
    // VAT groups for the totals per group.
    template <class Collection>
    std::vector<QString> keys(const Collection& aList)
    {
        std::vector<QString> out;
        for (const purchase_tax_class_type* t : aList)
            out.push_back(aList.KeyOf(t).text());
        return out;
    }
};

TEST_F(PurchaseTaxTotals, EqualCodesAndEqualGroupsMergeInCollationOrder)
{
    vx::TaxCodes codes(file(dbWDED));
    // Y sorts before J in the classifier's order, unlike in the code page.
    TPrchCollection l(4, 4);
    // PVM1 appears twice with another code in between, so merging has to search the list and not
    // just compare with the line before.
    lines(l, {{"PVM1", units(21), units(100)},
                                     {"J1", units(9), units(100)},
                                     {"PVM1", units(42), units(200)},
                                     {"PVM1B", units(2), units(10)},
                                     {"Y1", units(5), units(100)}});
    const new_money_tax_record_type none{};

    TPurchaseTaxCollection byCode;
    vx::collectPurchaseTaxes(byCode, l, none, codes);
    // PVM1B stays an item of its own here although it shares the group of PVM1.
    EXPECT_EQ(keys(byCode), (std::vector<QString>{"Y1", "J1", "PVM1", "PVM1B"}));
    const purchase_tax_class_type* pvm1 = byCode.Find(prchTaxCode("PVM1"));
    ASSERT_NE(pvm1, nullptr);
    // 21 + 42 of VAT and 100 + 200 of taxable amount; the 2 and 10 of PVM1B are not in it.
    EXPECT_EQ(pvm1->iSAF.Tax.Amnt, units(63));
    EXPECT_EQ(pvm1->iSAF.TaxableAmnt, units(300));
    EXPECT_EQ(byCode.Find(prchTaxCode("NONE")), nullptr);

    TiSAFTaxCollection byGroup;
    vx::collectPurchaseTaxes(byGroup, l, none, codes);
    // Sorted by group, Y1 comes last under PVM3, while by its own code it came first.
    EXPECT_EQ(keys(byGroup), (std::vector<QString>{"PVM1", "PVM2", "PVM3"}));
    EXPECT_EQ(byGroup.At(2)->iSAF.Tax.Code.text(), QStringLiteral("Y1"));
    // The group keeps the code that opened it and the sums of both codes.
    EXPECT_EQ(byGroup.At(0)->iSAF.Tax.Code.text(), QStringLiteral("PVM1"));
    // The group adds PVM1B to the sums of PVM1: 63 + 2 = 65 of VAT and 300 + 10 = 310 taxable.
    EXPECT_EQ(byGroup.At(0)->iSAF.Tax.Amnt, units(65));
    EXPECT_EQ(byGroup.At(0)->iSAF.TaxableAmnt, units(310));
}

TEST_F(PurchaseTaxTotals, HeaderCodeMissingCodesAndWhatAnItemKnows)
{
    vx::TaxCodes codes(file(dbWDED));
    new_money_tax_record_type header{};
    TPrchCollection untaxed(1, 1);
    lines(untaxed, {{"", 0, units(50)}});
    TPurchaseTaxCollection none;
    vx::collectPurchaseTaxes(none, untaxed, header, codes);
    EXPECT_EQ(none.Count(), 0) << "no code, no VAT and no header code: no item";

    header.Code.setRaw("ATV");
    header.Mode = 'r';
    TPrchCollection l(4, 4);
    // The first line takes ATV from the header and so joins the second in PVM25. NERA is not in
    // the file and has no group to be found, so its own code serves as the key, which sorts before
    // PVM25.
    lines(l, {{"", 0, units(50)}, {"ATV", 0, units(25), 'r'}, {"NERA", units(3), units(30)}});
    TiSAFTaxCollection byGroup;
    vx::collectPurchaseTaxes(byGroup, l, header, codes);
    ASSERT_EQ(keys(byGroup), (std::vector<QString>{"NERA", "PVM25"}));

    // An item whose code is not in the file keeps the line's amounts but gets neither flags nor
    // accounts.
    const purchase_tax_class_type& missing = *byGroup.At(0);
    EXPECT_EQ(missing.iSAF.Tax.Code.text(), QStringLiteral("NERA"));
    EXPECT_FALSE(missing.iSAFTaxNoProc);
    EXPECT_FALSE(missing.Flag96);
    EXPECT_TRUE(missing.DbAccount.isEmpty());
    EXPECT_EQ(missing.iSAF.Tax.Amnt, units(3));

    const purchase_tax_class_type& reverse = *byGroup.At(1);
    EXPECT_EQ(reverse.iSAF.Tax.Mode, 'r') << "the header's mode for the line without a code";
    // 50 from the line without a code and 25 from the line with ATV.
    EXPECT_EQ(reverse.iSAF.TaxableAmnt, units(75));
    EXPECT_TRUE(reverse.iSAFTaxNoProc);
    EXPECT_TRUE(reverse.Flag96);
    // The accounts are those SetUp wrote into the code's record, so the item has read the file and
    // not just the line.
    EXPECT_EQ(reverse.DbAccount.text(), QStringLiteral("2441"));
    EXPECT_EQ(reverse.CrAccount.text(), QStringLiteral("4492"));
}

}  // namespace

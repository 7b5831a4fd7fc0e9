// The standard company's debt cards read from the line file on the card's key and matched,
// as the card and the debt reports will read them.
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "debts/DrCrLines.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using vxtest::units;

// card() finds one card's lines by their key, copies them into a collection and has them matched
// there; the tests then compare what the matching left in each line.
class StandardCards : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        debts.addStandardDebts();
    }

    // The card's lines in key order (line number, date), each loaded at its place.
    std::unique_ptr<TDrCrLineCollection> card(char aType, const char* aAccount, const char* aCustomer, bool aCurrency)
    {
        auto list = std::make_unique<TDrCrLineCollection>(1, aCurrency, 1);
        TVexaBtrieve& f = file(dbDCLN);
        // Line number and date stay 0, so the key built from the probe stands at or before the
        // card's first line and the search lands on it.
        drcr_line_record_type probe{};
        probe._Type = aType;
        probe.CtrlAcct.setRaw(aAccount);
        probe.Code.setRaw(aCustomer);
        TKeyBuff key{};
        Record2Key(dbDCLN, &probe, keys::DCLN::CodeCtrlAcctTypeLineNoDate, key);
        std::memcpy(f.Key(), key, sizeof key);
        f.SetKeyNumber(keys::DCLN::CodeCtrlAcctTypeLineNoDate);
        for (bool ok = f.FindGreaterOrEqualRecord(); ok; ok = f.NextRecord()) {
            const auto& l = *static_cast<const drcr_line_record_type*>(f.Data());
            // Customer, account and type lead the key, so the lines of one card lie together and
            // the first foreign one ends the walk.
            if (l._Type != aType || l.CtrlAcct.raw() != aAccount || l.Code.raw() != aCustomer)
                break;
            auto item = std::make_unique<drcr_line_class_type>(l);
            // The count before the insert is the line's place: 0 for the first, 1 for the next.
            item->Line.tmpNo = list->Count();
            if (list->Insert(std::move(item)))
                ADD_FAILURE() << "two lines of one load position";
        }
        // Called once all lines are in, since a later payment can cover an earlier sale.
        list->SetRange();
        return list;
    }

    vxtest::CustomerFiles debts{*this};
    vx::MoneyDisplayRateScope books{0};
};

TEST_F(StandardCards, EachCardIsMatchedFromItsStoredLines)
{
    // After the matching LineNo no longer holds the stored line number; open is compared with it
    // and covered with tmpPaid. For SKOL the 120 settles SF-2 in full, which then shows 0 in both,
    // and the 20 left over covers part of SF-3, which stays open with 1.
    struct Want {
        const char* doc;
        int64_t db, cr;
        uint16_t open;
        int64_t covered;
    };
    const struct {
        const char* name;
        char type;
        const char* account;
        const char* customer;
        std::vector<Want> lines;
    } cases[] = {
        {"a sale partly paid", 'C', "2410", "PIRK", {{"SF-1", units(500), 0, 1, units(300)}, {"MP-1", -units(300), 0, 0, 0}}},
        {"100 and 50 paid with 120",
         'C',
         "2410",
         "SKOL",
         {{"SF-2", units(100), 0, 0, 0}, {"SF-3", units(50), 0, 1, units(20)}, {"MP-2", -units(120), 0, 0, 0}}},
        {"a purchase of 200 less 4 paid with 150: the supplier is still owed 46",
         'C',
         "4430",
         "TIEK",
         {{"P-1", 0, units(200), 0, 0}, {"MP-3", 0, -units(150), 0, 0}}},
        {"another kind of the same customer is a card of its own", 'D', "2410", "PIRK", {{"", units(20), 0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = card(c.type, c.account, c.customer, false);
        // Must stop the case on a mismatch, because the loop below indexes the expected lines by
        // the collection's count.
        ASSERT_EQ(list->Count(), int32_t(c.lines.size()));
        for (int32_t i = 0; i < list->Count(); ++i) {
            SCOPED_TRACE(i);
            const drcr_line_record_type& got = list->At(i)->Line;
            const Want& want = c.lines[std::size_t(i)];
            EXPECT_EQ(got.Doc.Code.raw(), QByteArray(want.doc));
            EXPECT_EQ(vxtest::fieldCopy(got.DB), want.db);
            EXPECT_EQ(vxtest::fieldCopy(got.CR), want.cr);
            EXPECT_EQ(vxtest::fieldCopy(got.LineNo), want.open);
            EXPECT_EQ(vxtest::fieldCopy(got.tmpPaid), want.covered);
        }
    }
}

TEST_F(StandardCards, CurrencyModeDerivesTheCurrencyAmountsFromTheHomeOnes)
{
    // 92,59 euros at 1,08 dollars for a euro: 99,9972 dollars, where the invoice wrote 100;
    // the amounts in the currency always follow the home amounts and the line's rate.
    const auto usd = card('C', "2410", "JAV", true);
    ASSERT_EQ(usd->Count(), 1);
    const drcr_line_record_type& l = usd->At(0)->Line;
    EXPECT_EQ(l.Cash.Currency.Curr.raw(), QByteArray("USD"));
    // The rate is compared as a float; a double 1.08 would not equal the stored value.
    EXPECT_EQ(vxtest::fieldCopy(l.Cash.Currency.Rate2015), 1.08f);
    // In ten-thousandths: 925900 times 1.08 is 999972, and not the 1000000 of the invoice.
    EXPECT_EQ(vxtest::fieldCopy(l.Cash.DB), 999972);
    EXPECT_EQ(vxtest::fieldCopy(l.LineNo), 1);

    // Lines in the home currency take a rate of 1, so in currency mode both pairs of amounts must
    // be equal.
    const auto home = card('C', "2410", "SKOL", true);
    for (const drcr_line_class_type* item : *home) {
        SCOPED_TRACE(item->Line.Doc.Code.raw().toStdString());
        EXPECT_EQ(vxtest::fieldCopy(item->Line.Cash.Currency.Rate2015), 1.0f);
        EXPECT_EQ(vxtest::fieldCopy(item->Line.Cash.DB), vxtest::fieldCopy(item->Line.DB));
        EXPECT_EQ(vxtest::fieldCopy(item->Line.Cash.CR), vxtest::fieldCopy(item->Line.CR));
    }
}

}  // namespace

// Random runs of the invoice-wide routines against what must hold whatever the history:
// an issue, a write-off or a receipt undone by the reversal of its date, buyer and document
// leaves the stored lines (their numbers aside) and the totals as they were; a move lowers
// the source by N and raises the target by N x 10^(target - source decimals) at the same
// costs and value; a repricing in place changes the value by N x (new - old cost).
#include "InvoiceStock.h"
#include "stock/ProdMove.h"
#include "stock/ProdPrce.h"
#include "stock/Prod_Off.h"
#include "stock/prod_del.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

namespace {

using vxtest::code;
using vxtest::doc;
using vxtest::FakeInvoice;

// Counts from 1 January 2024 as day 0, so day 5 gives 20240106. Going through QDate keeps the
// number a real date when the days pass the end of a month.
int32_t dayDate(int aDay)
{
    const QDate d = QDate(2024, 1, 1).addDays(aDay);
    return d.year() * 10000 + d.month() * 100 + d.day();
}

class InvoiceStockModel : public ::testing::Test, public vxtest::InvoiceStockCompany {
protected:
    InvoiceStockModel()
    {
        // Setting the variable to the seed shown in a failure's trace repeats that test. All runs
        // of a test draw from one sequence, so adding, removing or reordering a pick changes what
        // a known seed produces.
        const char* env = std::getenv("VX_PROPERTY_SEED");
        seed = env ? uint32_t(std::strtoul(env, nullptr, 10)) : std::random_device{}();
        rng.seed(seed);
    }
    // Both ends are included, and lo must not exceed hi.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // A history of receipts at three costs and issues of other documents over aDays days;
    // the card's totals then stand as its lines give them.
    void history(const product_header_record_type& aCard, int aDays, int32_t aScale)
    {
        const double costs[] = {100, 125, 150.5};
        for (int day = 1; day <= aDays; ++day) {
            products.addLine(aCard, {'+', dayDate(day), pick(1, 10) * aScale, costs[pick(0, 2)], "TIEK1", "P-1", 0, dbPCHD});
            if (pick(0, 2) == 0) {
                // take() is given no card, so the card it works on has to be set first.
                card = aCard;
                const int32_t units = pick(1, 3) * aScale;  // refused beyond the stock, as it may be
                // An issue beyond the stock raises; raised() absorbs that and the history goes on
                // without the issue.
                vxtest::raised([&] { take(dayDate(day), units, doc(("H-" + std::to_string(day)).c_str())); });
            }
        }
        card = aCard;
        // No line of the history carries this document; the call is made for the totals, which
        // later checks read through stored().
        release(1, doc("none"));
    }
    // The card's final layers by cost.
    std::map<double, int64_t> layers(const product_header_record_type& aCard)
    {
        std::unique_ptr<TProdCollection> list = products.load(aCard);
        list->SetOnHandData();
        std::map<double, int64_t> out;
        // After SetOnHandData the layers stand at the end of the list, so the walk goes backwards
        // and stops at the first line that is not a layer. Layers of equal cost are added up: 3
        // and 4 units at 100 become 7.
        for (int32_t i = list->Count() - 1; i >= 0 && vx::isLayerLine(list->Line(i)); --i)
            out[list->Line(i).Cost] += list->Line(i).Units;
        return out;
    }
    QStringList storedLines(const product_header_record_type& aCard)
    {
        QStringList out;
        for (product_line_record_type l : products.lines(aCard)) {
            // Undoing and storing lines again may give them new numbers, so the number is blanked
            // and all other bytes are compared, in the order the lines are read.
            l.No = 0;
            out << QByteArray(reinterpret_cast<const char*>(&l), sizeof l).toHex();
        }
        return out;
    }
    void commit(FakeInvoice& f, const std::function<void()>& aCall)
    {
        // When aCall raises, Commit is not reached and the transaction ends without keeping its
        // writes, so a refused call leaves the files as they were.
        vx::DialogTransaction tx(f);
        aCall();
        tx.Commit();
    }

    uint32_t seed = 0;
    std::mt19937 rng;
};

TEST_F(InvoiceStockModel, TheReversalUndoesAnIssueAWriteOffOrAReceipt)
{
    SCOPED_TRACE("VX_PROPERTY_SEED=" + std::to_string(seed));
    for (int run = 0; run < 12; ++run) {
        // 0 is an issue, 1 a write-off and 2 a receipt, four runs of each.
        const int kind = run % 3;
        SCOPED_TRACE("run " + std::to_string(run) + " kind " + std::to_string(kind));
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        // Picks one of the three method characters; an index of 3 would give the string's
        // terminator.
        const char method = "FL-"[pick(0, 2)];
        addCard(method);
        const product_header_record_type c = card;
        const int days = pick(2, 8);
        history(c, days, 1);
        const QStringList before = storedLines(c);
        const product_header_record_type totals = stored();
        // The last day of the history, so the new lines can share their date with existing ones
        // and the reversal must tell them apart.
        const int32_t date = dayDate(days);
        const int32_t units = pick(1, 3);
        FakeInvoice f;
        f.addLine(c, units);
        if (kind == 0) {
            if (vxtest::raised([&] { take(date, units, doc("S-T")); }))
                continue;  // more than there is
        } else if (kind == 1) {
            if (vxtest::raised([&] { commit(f, [&] { WriteOffInvoiceProducts(f, date, code("PIRK1"), doc("S-T"), true); }); }))
                continue;
        } else {
            position();
            int32_t d = date;
            ReceiveProduct(pdhd(), pdln(), d, code("PIRK1"), units, 175, doc("S-T"), {}, true);
        }
        // Without this a call that did nothing would pass, as the reversal would have nothing to
        // undo.
        ASSERT_NE(storedLines(c), before);
        // A fresh invoice with the same card and units: the reversal has to find the lines by
        // date, buyer and document, not by anything left in the first form.
        FakeInvoice r;
        r.addLine(c, units);
        commit(r, [&] { DeleteInvoiceProducts(r, date, code("PIRK1"), doc("S-T"), true); });
        EXPECT_TRUE(r.warnings.Empty());
        EXPECT_EQ(storedLines(c), before);
        const product_header_record_type after = stored();
        // Packed fields cannot be bound to the references EXPECT_EQ takes, hence the copies.
        EXPECT_EQ(vxtest::fieldCopy(after.OnHandUnits), vxtest::fieldCopy(totals.OnHandUnits));
        EXPECT_NEAR(after.OnHand, totals.OnHand, 1e-6);
        EXPECT_EQ(vxtest::fieldCopy(after.OnOrderUnits), vxtest::fieldCopy(totals.OnOrderUnits));
    }
}

TEST_F(InvoiceStockModel, AMoveCarriesUnitsCostsAndValue)
{
    SCOPED_TRACE("VX_PROPERTY_SEED=" + std::to_string(seed));
    // Source and target decimals: equal, finer and coarser targets, each pair used twice in the
    // ten runs.
    const std::pair<uint8_t, uint8_t> decimals[] = {{0, 0}, {0, 2}, {2, 3}, {3, 2}, {2, 0}};
    for (int run = 0; run < 10; ++run) {
        const auto [from, to] = decimals[run % 5];
        SCOPED_TRACE("run " + std::to_string(run) + " decimals " + std::to_string(from) + "->" + std::to_string(to));
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard("FL-"[pick(0, 2)], from);
        const product_header_record_type source = card;
        // Units are stored in the card's smallest step: at 2 decimals one whole unit is 100.
        const int32_t scale = int32_t(std::pow(10, from));
        const int days = pick(2, 8);
        history(source, days, scale);
        const product_header_record_type target = addStoreCard("S2", 'F', to);
        const std::map<double, int64_t> sourceBefore = layers(source);
        int64_t onHand = 0;
        for (const auto& [cost, u] : sourceBefore)
            onHand += u;
        // Less than one whole unit leaves nothing to move, and pick() would get an empty range.
        if (onHand < scale)
            continue;
        // From 3 to 2 decimals, for example, 2000 becomes 200 with nothing lost to rounding.
        const int32_t units = pick(1, int(onHand / scale)) * scale;  // whole units carry to any decimals
        const double valueBefore = stored().OnHand;
        FakeInvoice f;
        f.addLine(source, units);
        commit(f, [&] { MoveInvoiceProducts(f, dayDate(days), code("S2"), code(""), doc("S-M"), false, true); });

        const double factor = std::pow(10.0, int(to) - int(from));
        // What left the source at each cost is the layers before less those after: 7 units at 100
        // before and 4 after make 3 moved. Costs with no difference are dropped, since the target
        // gets no layer for them.
        std::map<double, int64_t> moved = sourceBefore;
        for (const auto& [cost, u] : layers(source))
            moved[cost] -= u;
        std::erase_if(moved, [](const auto& e) { return e.second == 0; });
        std::map<double, int64_t> expected;
        for (const auto& [cost, u] : moved)
            expected[cost] = std::llround(double(u) * factor);
        // The target card was empty before the move, so its layers must be exactly the moved ones
        // in its own decimals.
        EXPECT_EQ(layers(target), expected);
        const product_header_record_type s = stored(), t = storedCard(target);
        EXPECT_EQ(int64_t(vxtest::fieldCopy(s.OnHandUnits)), onHand - units);
        EXPECT_EQ(int64_t(vxtest::fieldCopy(t.OnHandUnits)), std::llround(units * factor));
        // The value that left the source must all be on the target; the tolerance covers
        // floating-point sums only.
        EXPECT_NEAR(valueBefore, s.OnHand + t.OnHand, 1e-6);
    }
}

TEST_F(InvoiceStockModel, ARepricingChangesTheValueByTheNewCost)
{
    SCOPED_TRACE("VX_PROPERTY_SEED=" + std::to_string(seed));
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        const uint8_t dec = run % 2 ? 2 : 0;
        addCard("FL-"[pick(0, 2)], dec);
        const int32_t scale = dec ? 100 : 1;
        const int days = pick(2, 8);
        history(card, days, scale);
        const product_header_record_type before = stored();
        // With nothing on hand there is nothing to reprice, and the pick from 1 below needs at
        // least one unit.
        if (before.OnHandUnits < 1)
            continue;
        const int32_t units = pick(1, before.OnHandUnits);
        // From 90 to 290 against costs of 100 to 150.5, so the value may fall as well as rise.
        const double price = 90 + pick(0, 200);
        FakeInvoice f;
        f.addLine(card, units, price);
        new_money_tax_record_type tax{};
        commit(f, [&] { RepriceInvoiceProducts(f, dayDate(days), card.Store, code(""), doc("S-R"), pmtpCOST, tax, true); });
        const product_header_record_type after = stored();
        EXPECT_EQ(vxtest::fieldCopy(after.OnHandUnits), vxtest::fieldCopy(before.OnHandUnits));
        // UnitCost is zero after addLine and holds the units' old cost once they are repriced. At
        // 2 decimals, 250 units going from 100 to 120 add 2.5 * 20 = 50 to the value.
        EXPECT_NEAR(after.OnHand - before.OnHand, units / double(scale) * (price - f.line(0).Prch.UnitCost), 1e-6);
    }
}

}  // namespace

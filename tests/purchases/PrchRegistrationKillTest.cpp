// Received purchases registered on their supplier's debt card by a second program that is
// killed outright at seeded moments of a run of fifteen: whatever moment, every debt line of
// a purchase is on the card its purchase links, every link has its line, and the card holds
// the sum of its lines. A kill just after the card was saved, the moment the purchase used
// to store its link in a transaction of its own, is among them.
#include "PrchLinkFixture.h"

#include "data/DrCr_Dat.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/LedgerRun.h"
#include "support/KillRun.h"
#include "support/MessageBoxRecorder.h"
#include "support/PackedField.h"

#include <map>
#include <thread>

namespace {

using vxtest::units;

constexpr int kKillPurchases = 15;

class PurchaseBooks : public vxtest::PrchLinkFixture {
public:
    PurchaseBooks()
    {
        for (int i = 0; i < kKillPurchases; ++i) {
            purchase_header_record_type h = prchHeader(units(121 + i), "P21", units(21));
            h.PrchCode.setRaw("PS-" + QByteArray::number(i + 1));
            h.DueDays = 30;
            storePurchase(h, {{"P1", 1, double(10000 + 100 * i), "P21", units(21), units(100 + i)}});
        }
    }
    void TestBody() override {}

    void expectWhole()
    {
        std::map<QByteArray, purchase_header_record_type> purchases;
        for (const auto& h : customers.all<purchase_header_record_type>(dbPCHD))
            purchases[h.PrchCode.raw()] = h;
        ASSERT_EQ(purchases.size(), std::size_t(kKillPurchases));
        std::map<QByteArray, int> linesOf;
        int64_t balance = 0;
        for (const drcr_line_record_type& l : customers.all<drcr_line_record_type>(dbDCLN)) {
            balance += vx::drcrLineRoundedNet(l);
            const auto it = purchases.find(l.Doc.Code.raw());
            ASSERT_NE(it, purchases.end()) << "a debt line of no purchase: " << l.Doc.Code.raw().constData();
            ++linesOf[it->first];
            EXPECT_EQ(it->second.DebtLinkNo, supplierCard)
                << "a debt line its purchase does not link: " << it->first.constData();
        }
        for (const auto& [code, h] : purchases) {
            EXPECT_LE(linesOf[code], 1) << code.constData();
            if (h.DebtLinkNo != 0) {
                EXPECT_EQ(linesOf[code], 1) << "a link without its line: " << code.constData();
            }
        }
        file(dbDCHD).GetDirect(supplierCard);
        EXPECT_EQ(vxtest::fieldCopy(vx::rec<drcr_header_record_type>(file(dbDCHD)).Balance), balance)
            << "the card's total is not its lines'";
    }
    int linked()
    {
        int n = 0;
        for (const auto& h : customers.all<purchase_header_record_type>(dbPCHD))
            n += h.DebtLinkNo != 0;
        return n;
    }
};

// The second program's run: each purchase shown and registered (Ctrl+F9), its line and the
// card saved as a user would.
TEST(DISABLED_PurchaseRegistrationKill, Child)
{
    if (!vxtest::KillChild::active())
        GTEST_SKIP() << "run by PurchaseRegistrationKill";
    vxtest::KillChild child;
    vxtest::MessageBoxRecorder boxes;
    QPointer<TPrchForm> current;
    int index = 0;
    vxtest::answerForms<TDrCrForm>(child.main, [&current] { return current.data(); }, [&index](TDrCrForm& card) {
        card.EditSave();  // the line
        card.EditSave();  // the card
        vxtest::KillChild::say("registered " + std::to_string(index));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    std::vector<int32_t> positions;
    {
        TVexaBtrieve purchases(dbPCHD);
        purchases.Open();
        for (bool ok = purchases.StepFirstRecord(); ok; ok = purchases.StepNextRecord())
            positions.push_back(purchases.Position());
    }
    vxtest::KillChild::say("begin");
    for (const int32_t at : positions) {
        auto* f = new TPrchForm(&child.main);
        current = f;
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        ASSERT_TRUE(f->ShowRecordAt(at));
        vxtest::KillChild::say("doc " + std::to_string(index));
        f->LinkedDrCr();
        ASSERT_TRUE(f->opDone) << boxes.texts().join(u'|').toStdString();
        delete f;
        ++index;
    }
    vxtest::KillChild::say("end");
}

TEST(PurchaseRegistrationKill, AKilledRunLeavesEveryDebtLineLinked)
{
    vxtest::killTrials<PurchaseBooks>(
        {.Child = "PurchaseRegistrationKill.Child", .Seed = 20240611, .Documents = kKillPurchases},
        [](PurchaseBooks& aBooks) { EXPECT_EQ(aBooks.linked(), kKillPurchases); });
}

}  // namespace

// Receipt orders registered in the journal (Ctrl+F10) by a second program that is killed
// outright at seeded moments of a run of fifteen: whatever moment, every journal entry is
// linked by one order, every order's link reaches its entry, each entry has its two lines
// and balances, and the journal's counter counts the entries. A kill just after the entry
// was saved, the moment the order used to store its link in a transaction of its own, is
// among them.
#include "cashbank/KPO_Dlg.h"
#include "MoneyLinksFixture.h"

#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "ledger/TGL_Dlg.h"
#include "support/KillRun.h"
#include "support/MessageBoxRecorder.h"

#include <QToolButton>

#include <map>
#include <set>

namespace {

constexpr int kKillOrders = 15;

class CashOrderBooks : public vxtest::MoneyLinksCompany {
public:
    explicit CashOrderBooks(bool aOnServer = false) : MoneyLinksCompany({.OnServer = aOnServer})
    {
        addStandardLedger();
        docs.addCustomer({.Code = "UAB1", .Name = "UAB Alfa"});
        changeSettings("DEFAULT RECEIPT", [](QByteArray& r) {
            code_type c{};
            c.setRaw("KASA");
            std::memcpy(r.data() + vx::gnrl::ReceiptJournalAt, c.Chars, sizeof c.Chars);
            c.setRaw("2711");
            std::memcpy(r.data() + vx::gnrl::ReceiptCashAccountAt, c.Chars, sizeof c.Chars);
        });
        for (int i = 0; i < kKillOrders; ++i) {
            codes_.push_back("KPO-" + QByteArray::number(i + 1));
            order({.OrderType = 'R', .Code = codes_.back().constData(), .Date = 20240610, .Payee = "UAB1",
                   .PersonName = "Petras", .Amount = vxtest::units(100 + i), .Description = "Už prekes"},
                  [](mp_trans_header_record_type& mp) { mp.DBAccount.setRaw("2410"); });
        }
        for (const QByteArray& r : records(dbGLTH))
            before_.insert(reinterpret_cast<const gl_trans_header_record_type*>(r.constData())->HeaderNo);
        counter_ = kasaCounter();
    }
    void TestBody() override {}

    int32_t kasaCounter()
    {
        for (const QByteArray& r : records(dbGLJL)) {
            const auto* j = reinterpret_cast<const gl_journal_record_type*>(r.constData());
            if (j->Code.raw() == "KASA")
                return j->LastTrans[0];
        }
        return 0;
    }

    void expectWhole()
    {
        std::map<int32_t, int> linkedBy;
        for (const QByteArray& r : records(dbMPTH)) {
            const auto* mp = reinterpret_cast<const mp_trans_header_record_type*>(r.constData());
            if (mp->TransNo != 0)
                ++linkedBy[mp->TransNo];
        }
        std::map<int32_t, std::pair<int64_t, int64_t>> sums;
        std::map<int32_t, int> lines;
        for (const QByteArray& r : records(dbGLTD)) {
            const auto* td = reinterpret_cast<const trans_detail_record_type*>(r.constData());
            sums[td->HeaderNo].first += td->Bal.Debit;
            sums[td->HeaderNo].second += td->Bal.Credit;
            ++lines[td->HeaderNo];
        }
        std::set<int32_t> made;
        for (const QByteArray& r : records(dbGLTH)) {
            const int32_t no = reinterpret_cast<const gl_trans_header_record_type*>(r.constData())->HeaderNo;
            if (before_.count(no))
                continue;
            made.insert(no);
            EXPECT_EQ(linkedBy[no], 1) << "an entry no order links (or two do): #" << no;
            EXPECT_EQ(lines[no], 2) << "#" << no;
            EXPECT_EQ(sums[no].first, sums[no].second) << "#" << no;
        }
        for (const auto& [no, count] : linkedBy)
            EXPECT_TRUE(made.count(no)) << "a link to no entry: #" << no;
        for (const auto& [no, count] : lines)
            EXPECT_TRUE(made.count(no) || before_.count(no)) << "lines of no entry: #" << no;
        EXPECT_EQ(kasaCounter(), counter_ + int32_t(made.size())) << "the journal's counter is not its entries'";
    }
    int linked()
    {
        int n = 0;
        for (const QByteArray& r : records(dbMPTH))
            n += reinterpret_cast<const mp_trans_header_record_type*>(r.constData())->TransNo != 0;
        return n;
    }

private:
    std::vector<QByteArray> codes_;
    std::set<int32_t> before_;
    int32_t counter_ = 0;
};

// The second program's run: each order shown and registered, the proposed entry saved as a
// user would.
TEST(DISABLED_CashOrderRegistrationKill, Child)
{
    if (!vxtest::KillChild::active())
        GTEST_SKIP() << "run by CashOrderRegistrationKill";
    vxtest::DocumentKillChild<TKPOForm> run;
    run.registerEachRecord<TGLForm>(
        dbMPTH, [](TGLForm& entry) { entry.Button(bbiSAVE)->click(); },
        [&run](TKPOForm& f) {
            f.CtrlF10Click();
            f.RereadPosition();
            ASSERT_NE(f.CurMpTh().TransNo, 0) << run.boxes.texts().join(u'|').toStdString();
        });
}

TEST(CashOrderRegistrationKill, AKilledRunLeavesEveryEntryLinkedByItsOrder)
{
    vxtest::killTrials<CashOrderBooks>(
        {.Child = "CashOrderRegistrationKill.Child", .Seed = 20240612, .Documents = kKillOrders},
        [](CashOrderBooks& aBooks) { EXPECT_EQ(aBooks.linked(), kKillOrders); });
}

TEST(CashOrderRegistrationKill, AKilledRunOnAServerLeavesEveryEntryLinkedByItsOrder)
{
    vxtest::killTrials<vxtest::OnServer<CashOrderBooks>>(
        {.Child = "CashOrderRegistrationKill.Child", .Seed = 20240613, .Documents = kKillOrders},
        [](CashOrderBooks& aBooks) { EXPECT_EQ(aBooks.linked(), kKillOrders); });
}

}  // namespace

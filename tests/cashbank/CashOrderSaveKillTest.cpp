// Receipt orders made, saved and registered on the payer's debt card (Ctrl+F9) as a user
// does it, by a second program that is killed outright at seeded moments of a run of fifteen,
// on a store file and on a server folder. Whatever the moment, after the company is opened
// again: every debt line of an order is the one its order links, every link reaches its line,
// no saved order is left with neither its debt line nor the mark that it is still to be made
// (and a marked one offers to finish it when it is shown again), the card holds the sum of its
// lines, and every file the run does not write is as it was. Every fourth card is left
// unsaved; kills while a card waits, as an order's save began and just after a registration
// are among the moments.
#include "cashbank/KPO_Dlg.h"
#include "MoneyLinksFixture.h"

#include "data/DrCr_Dat.h"
#include "data/Opf_Dat.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "support/KillRun.h"
#include "support/MessageBoxRecorder.h"
#include "support/PackedField.h"

#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

constexpr int kSavedOrders = 15;
bool cardLeftUnsaved(int aForm) { return aForm % 4 == 3; }
constexpr int kCardsUnsaved = 3;
const std::set<std::string> kOrderRunWrites = {"vexampth.db", "vexadchd.db", "vexadcln.db"};

QString savedOrderNumber(int aIndex) { return QStringLiteral("KPO-") + QString::number(aIndex + 1); }

// A trial's company: the standard ledger, the payer UAB1 with its receivable card on 2410, and
// no order yet.
class CashOrderSaveBooks : public vxtest::MoneyLinksCompany {
public:
    explicit CashOrderSaveBooks(bool aOnServer = false) : MoneyLinksCompany({.OnServer = aOnServer})
    {
        addStandardLedger();
        docs.addCustomer({.Code = "UAB1", .Name = "UAB Alfa"});
        changeSettings("DEFAULT CR MODE", [](QByteArray& r) { r[18] = 0; });
        card_ = docs.addCard('C', "2410", "UAB1", "5000");
        closeFiles();
        untouched_ = std::make_unique<vxtest::UntouchedFiles>(CompanyFolder, kOrderRunWrites);
    }
    void TestBody() override {}

    // What a killed run must never leave, each as a failure naming the order.
    void expectWhole()
    {
        closeFiles();
        vxtest::openCompanyAfterKill();

        std::map<QByteArray, mp_trans_header_record_type> orders;
        for (const auto& mp : docs.all<mp_trans_header_record_type>(dbMPTH))
            orders[mp.Code.raw()] = mp;
        std::map<int32_t, drcr_line_record_type> lines;
        int64_t balance = 0;
        for (const drcr_line_record_type& l : docs.all<drcr_line_record_type>(dbDCLN)) {
            lines[l.No] = l;
            balance += vx::drcrLineRoundedNet(l);
            const auto it = orders.find(l.Doc.Code.raw());
            ASSERT_NE(it, orders.end()) << "a debt line of no order: " << l.Doc.Code.raw().constData();
            EXPECT_EQ(it->second.DebtLinkNo, l.No) << "a debt line its order does not link: " << it->first.constData();
        }
        for (const auto& [code, mp] : orders) {
            if (mp.DebtLinkNo != 0) {
                EXPECT_TRUE(lines.count(mp.DebtLinkNo)) << "a link to nothing: " << code.constData();
                EXPECT_EQ(mp.DebtPending, 0) << "a linked order still marked: " << code.constData();
            } else {
                EXPECT_TRUE(debtLinePending(mp))
                    << "a saved order with neither its debt line nor the mark of it: " << code.constData();
            }
        }
        file(dbDCHD).GetDirect(card_);
        EXPECT_EQ(vxtest::fieldCopy(vx::rec<drcr_header_record_type>(file(dbDCHD)).Balance), balance)
            << "the card's total is not its lines'";
        untouched_->expectAsBefore();
        pending_ = count([](const mp_trans_header_record_type& mp) { return debtLinePending(mp); });
        expectPendingOffered();
    }
    // The orders marked when the books were checked (the offer's No lets each mark go).
    int pending() const { return pending_; }

    // Each marked order, shown again as its user would show it, offers to finish it; the offer
    // is declined.
    void expectPendingOffered()
    {
        std::vector<int32_t> marked;
        TVexaBtrieve& f = file(dbMPTH);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
            if (debtLinePending(vx::rec<mp_trans_header_record_type>(f)))
                marked.push_back(f.Position());
        for (const int32_t at : marked) {
            vxtest::MessageBoxRecorder boxes;
            boxes.queueAnswer(vx::mrNo);
            std::unique_ptr<TKPOForm> form(open<TKPOForm>());
            ASSERT_TRUE(form->ShowRecordAt(at));
            QCoreApplication::processEvents();
            EXPECT_TRUE(boxes.texts().join(u'|').contains(QStringLiteral("Ar užregistruoti dabar?")))
                << "a pending order shown without the offer: " << boxes.texts().join(u'|').toStdString();
        }
    }

    int count(const std::function<bool(const mp_trans_header_record_type&)>& aWhich)
    {
        int n = 0;
        for (const auto& mp : docs.all<mp_trans_header_record_type>(dbMPTH))
            n += aWhich(mp);
        return n;
    }

private:
    int32_t card_ = 0;
    int pending_ = 0;
    std::unique_ptr<vxtest::UntouchedFiles> untouched_;
};

// The second program's run: each order added, filled and saved, then registered (Ctrl+F9)
// and its card saved on its line page, or every fourth card left unsaved.
TEST(DISABLED_CashOrderSaveKill, Child)
{
    if (!vxtest::KillChild::active())
        GTEST_SKIP() << "run by CashOrderSaveKill";
    vxtest::DocumentKillChild<TKPOForm> run;
    run.answerCards<TDrCrForm>(cardLeftUnsaved);
    vxtest::KillChild::say("begin");
    for (int index = 0; index < kSavedOrders; ++index) {
        auto* f = new TKPOForm(&run.child.main);
        run.current = f;
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        f->AddStart();
        f->elNo->setText(savedOrderNumber(index));
        f->elPayeeCode->setText(QStringLiteral("UAB1"));
        f->elAmount->setText(QString::number(100 + index) + QStringLiteral(",00"));
        f->mDescription->setPlainText(QStringLiteral("Už prekes"));
        f->ChangesPending = true;
        vxtest::KillChild::say("doc " + std::to_string(index));
        f->EditSave();
        ASSERT_EQ(f->ldMode, ldLOOKUP) << run.boxes.texts().join(u'|').toStdString();
        f->CtrlF9Click();
        vxtest::KillChild::say("registered " + std::to_string(index));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        delete f;
    }
    vxtest::KillChild::say("end");
}

void expectWholeSaveRun(CashOrderSaveBooks& aBooks)
{
    EXPECT_EQ(aBooks.count([](const mp_trans_header_record_type&) { return true; }), kSavedOrders);
    EXPECT_EQ(aBooks.count([](const mp_trans_header_record_type& mp) { return mp.DebtLinkNo != 0; }),
              kSavedOrders - kCardsUnsaved);
    EXPECT_EQ(aBooks.pending(), kCardsUnsaved)
        << "a card left unsaved leaves its order marked";
}

TEST(CashOrderSaveKill, AKilledRunLeavesEverySavedOrderWithItsDebtLineOrItsMark)
{
    vxtest::killTrials<CashOrderSaveBooks>({.Child = "CashOrderSaveKill.Child", .Seed = 20240616,
                                            .Documents = kSavedOrders, .AtDocument = true, .Waits = kSavedOrders},
                                           expectWholeSaveRun);
}

TEST(CashOrderSaveKill, AKilledRunOnAServerLeavesEverySavedOrderWithItsDebtLineOrItsMark)
{
    vxtest::killTrials<vxtest::OnServer<CashOrderSaveBooks>>(
        {.Child = "CashOrderSaveKill.Child", .Seed = 20240617, .Documents = kSavedOrders, .AtDocument = true,
         .Waits = kSavedOrders},
        [](CashOrderSaveBooks& aBooks) { expectWholeSaveRun(aBooks); });
}

}  // namespace

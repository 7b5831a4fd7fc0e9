// Received purchases registered on their supplier's debt card by a second program that is
// killed outright at seeded moments of a run of fifteen: whatever moment, every debt line of
// a purchase is on the card its purchase links, every link has its line, and the card holds
// the sum of its lines. A kill just after the card was saved, the moment the purchase used
// to store its link in a transaction of its own, is among them. The same when the purchases
// are received by their save, on a store file and on a server folder: every other one's line
// made without a question inside its save, the rest waiting on the card (two left unsaved),
// and no received purchase is left with neither its debt line nor the mark of it.
#include "PrchLinkFixture.h"

#include "data/DrCr_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/LedgerRun.h"
#include "purchases/Prch_Dlg.h"
#include "support/KillRun.h"
#include "support/MessageBoxRecorder.h"
#include "support/PackedField.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <functional>
#include <map>

namespace {

using vxtest::units;

constexpr int kKillPurchases = 15;

struct PurchaseBooksSetup {
    bool Prepared = false;  // prepared, to be received by their save; else received already
    bool OnServer = false;
};

class PurchaseBooks : public vxtest::PrchLinkFixture {
public:
    explicit PurchaseBooks(const PurchaseBooksSetup& aSetup = {})
        : PrchLinkFixture({.OnServer = aSetup.OnServer}), prepared_(aSetup.Prepared)
    {
        for (int i = 0; i < kKillPurchases; ++i) {
            purchase_header_record_type h = prchHeader(units(121 + i), "P21", units(21));
            h.PrchCode.setRaw("PS-" + QByteArray::number(i + 1));
            h.DueDays = 30;
            if (prepared_) {
                h.Status = 'P';
                h.Mode = 'P';
                h.RcptDate = h.Date;
                h.SoldTo.Code.setRaw("SAVAS");
            }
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
            // Received by its save: its debt line, or the mark that it is still to be made.
            if (prepared_ && h.Status == 'G') {
                EXPECT_TRUE(h.DebtLinkNo != 0 || debtLinePending(h))
                    << "a received purchase with neither its debt line nor the mark of it: " << code.constData();
            }
        }
        file(dbDCHD).GetDirect(supplierCard);
        EXPECT_EQ(vxtest::fieldCopy(vx::rec<drcr_header_record_type>(file(dbDCHD)).Balance), balance)
            << "the card's total is not its lines'";
    }
    int linked()
    {
        return count([](const purchase_header_record_type& h) { return h.DebtLinkNo != 0; });
    }
    int count(const std::function<bool(const purchase_header_record_type&)>& aWhich)
    {
        int n = 0;
        for (const auto& h : customers.all<purchase_header_record_type>(dbPCHD))
            n += aWhich(h);
        return n;
    }

private:
    bool prepared_;
};

// The second program's run: each purchase shown and registered (Ctrl+F9), its line and the
// card saved as a user would.
TEST(DISABLED_PurchaseRegistrationKill, Child)
{
    if (!vxtest::KillChild::active())
        GTEST_SKIP() << "run by PurchaseRegistrationKill";
    vxtest::DocumentKillChild<TPrchForm> run;
    run.registerEachRecord<TDrCrForm>(
        dbPCHD,
        [](TDrCrForm& card) {
            card.EditSave();  // the line
            card.EditSave();  // the card
        },
        [&run](TPrchForm& f) {
            f.LinkedDrCr();
            ASSERT_TRUE(f.opDone) << run.boxes.texts().join(u'|').toStdString();
        });
}

TEST(PurchaseRegistrationKill, AKilledRunLeavesEveryDebtLineLinked)
{
    vxtest::killTrials<PurchaseBooks>(
        {.Child = "PurchaseRegistrationKill.Child", .Seed = 20240611, .Documents = kKillPurchases},
        [](PurchaseBooks& aBooks) { EXPECT_EQ(aBooks.linked(), kKillPurchases); });
}

// ---- received by the save ---------------------------------------------------------------

constexpr int kSaveQuestionsAt = vx::gnrl::PrchQuestionFlagsAt;
// Stock and debt without a question, both Yes; the journal entry not asked, No.
constexpr uint8_t kSaveUnasked = 1 | 2 | 4 | 8 | 16 | 32;
// The same with the debt question asked.
constexpr uint8_t kSaveAsked = 1 | 2 | 16 | 32;
constexpr int kSaveForms = kKillPurchases / 2;
bool saveAsked(int aPurchase) { return aPurchase % 2 == 1; }
bool saveLeftUnsaved(int aForm) { return aForm % 3 == 2; }
constexpr int kSaveUnsaved = 2;

// The same purchases prepared, each to be received by its save.
class PurchaseSaveBooks : public PurchaseBooks {
public:
    explicit PurchaseSaveBooks(bool aOnServer = false) : PurchaseBooks({.Prepared = true, .OnServer = aOnServer}) {}
};

// The second program's run: every purchase shown, set received and saved; an odd one's debt
// question answered Yes and the card it opens saved on its line page, or every third such
// card closed unsaved; an even one's line made without a question.
TEST(DISABLED_PurchaseSaveKill, Child)
{
    if (!vxtest::KillChild::active())
        GTEST_SKIP() << "run by PurchaseSaveKill";
    vxtest::DocumentKillChild<TPrchForm> run;
    run.answerCards<TDrCrForm>(saveLeftUnsaved);
    run.saveEachRecord(dbPCHD, [&run](TPrchForm& f, int aIndex) {
        DefaultPurchase[kSaveQuestionsAt] = char(saveAsked(aIndex) ? kSaveAsked : kSaveUnasked);
        f.rgStatus->button(1)->setChecked(true);  // "PGANK": received
        if (saveAsked(aIndex))
            run.boxes.queueAnswer(vx::mrYes);  // "Ar atlikti įrašą skolų …?"
    });
}

void expectWholeSaveRun(PurchaseSaveBooks& aBooks)
{
    EXPECT_EQ(aBooks.count([](const purchase_header_record_type& h) { return h.Status == 'G'; }), kKillPurchases);
    EXPECT_EQ(aBooks.linked(), kKillPurchases - kSaveUnsaved);
    EXPECT_EQ(aBooks.count([](const purchase_header_record_type& h) { return debtLinePending(h); }), kSaveUnsaved)
        << "a card left unsaved leaves its purchase marked";
}

TEST(PurchaseSaveKill, AKilledRunLeavesEveryReceivedPurchaseWithItsDebtLineOrItsMark)
{
    vxtest::killTrials<PurchaseSaveBooks>({.Child = "PurchaseSaveKill.Child", .Seed = 20240614,
                                           .Documents = kKillPurchases, .AtDocument = true, .Waits = kSaveForms},
                                          expectWholeSaveRun);
}

TEST(PurchaseSaveKill, AKilledRunOnAServerLeavesEveryReceivedPurchaseWithItsDebtLineOrItsMark)
{
    vxtest::killTrials<vxtest::OnServer<PurchaseSaveBooks>>(
        {.Child = "PurchaseSaveKill.Child", .Seed = 20240615, .Documents = kKillPurchases, .AtDocument = true,
         .Waits = kSaveForms},
        [](PurchaseSaveBooks& aBooks) { expectWholeSaveRun(aBooks); });
}

}  // namespace

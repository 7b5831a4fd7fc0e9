// The purchase dialog's debt link (Ctrl+F9) driven as the user would: what is left to pay
// as a new debt with its due date, an overpayment as a repayment, the card chosen among
// several (Cancel changes nothing), the purchase's own line reopened, a new card for a
// supplier without one, and the debt display mode that keeps purchases off the cards.
#include "purchases/PrchLinkFixture.h"

#include "data/DUtils.h"
#include "data/lBtrErr.h"
#include "debts/DrCr_Dlg.h"
#include "data/GnrlSettings.h"
#include "support/FaultLoop.h"
#include "support/MessageBoxRecorder.h"
#include "support/WhenWaiting.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QToolButton>

namespace {

using vxtest::units;
using vxtest::whenWaiting;

class PrchDebtLink : public vxtest::PrchLinkFixture {
protected:
    // PS-1 received for 121,00 (VAT 21,00), aPaid paid, to pay in 30 days.
    int32_t received(int64_t aPaid, const char* aSupplier = "TIEK", int32_t aDebtLink = 0, const char* aCode = "PS-1")
    {
        purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
        h.PrchCode.setRaw(aCode);
        h.From.Code.setRaw(aSupplier);
        h.AmountPayed = aPaid;
        h.DueDays = 30;
        h.DebtLinkNo = aDebtLink;
        return storePurchase(h, {{"P1", 1, 10000, "P21", units(21), units(100)}});
    }
    std::vector<drcr_line_record_type> debtLines()
    {
        return customers.all<drcr_line_record_type>(dbDCLN);
    }

    vxtest::MessageBoxRecorder boxes;
};

TEST_F(PrchDebtLink, WhatIsLeftToPayIsANewDebtDueInItsDays)
{
    const int32_t at = received(units(21));
    TPrchForm* f = showPurchase(at);
    ASSERT_TRUE(f->Button(bbiDR_CR)->isEnabled());
    whenWaiting<TDrCrForm>(main_, *f, [f](TDrCrForm& card) {
        EXPECT_FALSE(f->isEnabled());
        EXPECT_FALSE(f->dcForm.isNull());
        EXPECT_EQ(card.ldMode, ldEDIT);
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("4430"));
        EXPECT_EQ(card.lnMode, crlnTAKEN);
        EXPECT_EQ(card.ts1_elDebit->text(), QStringLiteral("100,00"));
        EXPECT_EQ(card.ts1_eDocNo->text(), QStringLiteral("PS-1"));
        EXPECT_EQ(card.ts1_eNotes->text(), QStringLiteral("Apmokėti iki ") + IntDate2Str(20240710));
        card.EditSave();  // the line
        card.EditSave();  // the card
    });
    f->LinkedDrCr();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->dcForm.isNull());
    EXPECT_TRUE(f->opDone);
    EXPECT_EQ(storedPurchase(at).DebtLinkNo, supplierCard);
    const std::vector<drcr_line_record_type> lines = debtLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].DB, units(100));
    EXPECT_EQ(lines[0].CR, 0);
    EXPECT_EQ(lines[0].Date, 20240610);
    EXPECT_EQ(lines[0].Doc.Db, uint8_t(dbPCHD));

    // Registered again: the card's line of the same document and date is edited.
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.ldMode, ldEDIT);
        EXPECT_EQ(card.lnMode, crlnEDIT);
        card.EditCancel();
        card.EditCancel();
    });
    f->LinkedDrCr();
    EXPECT_EQ(storedPurchase(at).DebtLinkNo, supplierCard);
    EXPECT_EQ(debtLines().size(), 1u);
}

TEST_F(PrchDebtLink, AnOverpaymentIsARepayment)
{
    TPrchForm* f = showPurchase(received(units(150)));
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.lnMode, crlnRETURNED);
        EXPECT_EQ(card.ts1_elCredit->text(), QStringLiteral("29,00"));
        EXPECT_EQ(card.ts1_elDebit->text(), QString());
        card.EditCancel();
        card.EditCancel();
    });
    f->LinkedDrCr();
    EXPECT_TRUE(debtLines().empty());
}

TEST_F(PrchDebtLink, TwoCardsAreOfferedAndCancelLeavesTheLink)
{
    customers.addCard('C', "4480", "TIEK", "90");
    const int32_t at = received(0);
    TPrchForm* f = showPurchase(at);
    boxes.queueAnswer(vx::mrCancel);
    f->LinkedDrCr();
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().back().caption, QStringLiteral("Pasirinkite"));
    QCoreApplication::processEvents();
    EXPECT_EQ(vxtest::newestForm<TDrCrForm>(main_), nullptr);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->Button(bbiDR_CR)->isEnabled());
    EXPECT_EQ(storedPurchase(at).DebtLinkNo, 0);
    EXPECT_TRUE(debtLines().empty());

    // A purchase linked to one of them is registered there without a question.
    const int32_t linked = received(0, "TIEK", supplierCard, "PS-2");
    f = showPurchase(linked);
    boxes.clear();
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("4430"));
        card.EditCancel();
        card.EditCancel();
    });
    f->LinkedDrCr();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(storedPurchase(linked).DebtLinkNo, supplierCard);
}

// A card that cannot be read is a failure to report, not a card that went: the link stays.
TEST_F(PrchDebtLink, AFailedReadOfTheLinkedCardKeepsTheLink)
{
    const int32_t at = received(0, "TIEK", supplierCard);
    TPrchForm* f = showPurchase(at);
    whenWaiting<TDrCrForm>(main_, *f, [f](TDrCrForm& card) {
        card.EditCancel();
        card.EditCancel();
        f->Btr(dbDCHD)->Close();  // the dialog's next read of a card fails
    });
    EXPECT_THROW(f->LinkedDrCr(), EBtrieveException);
    EXPECT_TRUE(f->Button(bbiDR_CR)->isEnabled());
    f->Btr(dbDCHD)->Open();
    EXPECT_EQ(storedPurchase(at).DebtLinkNo, supplierCard);
}

TEST_F(PrchDebtLink, ASupplierWithoutACardGetsOneOnThePurchaseSetting)
{
    putPurchaseCode(42, "4480");
    const int32_t at = received(0, "SAVAS");
    TPrchForm* f = showPurchase(at);
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.ldMode, ldADD);
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("4480"));
        EXPECT_EQ(card.elCode->text(), QStringLiteral("SAVAS"));
        EXPECT_EQ(card.ts1_elDebit->text(), QStringLiteral("121,00"));
        card.EditSave();
        card.elAccount->setText(QStringLiteral("90"));
        card.EditSave();
    });
    f->LinkedDrCr();
    const int32_t link = storedPurchase(at).DebtLinkNo;
    ASSERT_NE(link, 0);
    ASSERT_TRUE(file(dbDCHD).GetDirect(link));
    const auto& card = *static_cast<const drcr_header_record_type*>(file(dbDCHD).Data());
    EXPECT_EQ(card.Code.text(), QStringLiteral("SAVAS"));
    EXPECT_EQ(card.CtrlAcct.text(), QStringLiteral("4480"));
}

TEST_F(PrchDebtLink, SeparateDebtDisplayKeepsPurchasesOffTheCards)
{
    changeSettings("DEFAULT CR MODE", [](QByteArray& r) { r[vx::gnrl::DrCrModeAt] = char(1); });
    TPrchForm* f = showPurchase(received(0));
    f->LinkedDrCr();
    EXPECT_EQ(vxtest::newestForm<TDrCrForm>(main_), nullptr);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(f->isEnabled());
}

}  // namespace

namespace {

TEST_F(PrchDebtLink, AReturnLowersTheDebtAndAReceivableCardSetsItOff)
{
    // Returned unpaid: the whole amount comes off what the company owes the supplier.
    purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
    h.Status = 'N';
    TPrchForm* f = showPurchase(storePurchase(h, {{"P1", 1, 10000, "P21", units(21), units(100)}}));
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("4430"));
        EXPECT_EQ(card.lnMode, crlnRETURNED);
        EXPECT_EQ(card.ts1_elCredit->text(), QStringLiteral("121,00"));
        card.EditCancel();
        card.EditCancel();
    });
    f->LinkedDrCr();

    // Linked to the supplier's receivable card: the purchase is set off against his debt.
    const int32_t receivable = customers.addCard('C', "2410", "TIEK", "90");
    const int32_t at = received(0, "TIEK", receivable, "PS-2");
    f = showPurchase(at);
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("2410"));
        EXPECT_EQ(card.lnMode, crlnRETURNED);
        EXPECT_EQ(card.ts1_elCredit->text(), QStringLiteral("121,00"));
        EXPECT_EQ(card.ts1_eNotes->text(), QStringLiteral("Tarpusavio užskaita"));
        card.EditSave();
        card.EditSave();
    });
    f->LinkedDrCr();
    EXPECT_EQ(f->debtType, drcrCROSS);
    EXPECT_EQ(storedPurchase(at).DebtLinkNo, receivable);
    ASSERT_EQ(debtLines().size(), 1u);
    EXPECT_EQ(debtLines()[0].CR, units(121));
}

TEST_F(PrchDebtLink, EachFailedWriteOfTheCardsSaveLeavesTheLineAndTheLinkAsBefore)
{
    const auto store = [this] { return std::vector{records(dbPCHD), records(dbDCHD), records(dbDCLN)}; };
    int purchases = 0;
    std::string number;
    int32_t at = 0;
    TPrchForm* f = nullptr;
    std::vector<std::vector<QByteArray>> before;
    // Each kind on a purchase of its own.
    const auto next = [&] {
        number = "PS-" + std::to_string(++purchases);
        at = received(units(21), "TIEK", 0, number.c_str());
        f = showPurchase(at);
        before = store();
    };
    next();
    vxtest::FaultLoopOptions options;
    options.Completed = [&] {
        EXPECT_EQ(storedPurchase(at).DebtLinkNo, supplierCard);
        bool line = false;
        for (const drcr_line_record_type& l : debtLines())
            line = line || l.Doc.Code.raw() == number.c_str();
        EXPECT_TRUE(line);
        next();
    };
    // Over the whole registration, so that a write after the card's save fails too.
    const int failures = vxtest::faultLoop(
        {"insert", "update", "delete", "commit"},
        [&] {
            // The page's Save saves the card with its line, in one step.
            return vxtest::registrationRun<TDrCrForm>(main_, *f, boxes, nullptr, [&] { f->LinkedDrCr(); });
        },
        [&] {
            EXPECT_EQ(store(), before);
            EXPECT_EQ(f->CurPcHd().DebtLinkNo, 0) << "the shown purchase as stored";
        },
        options);
    EXPECT_GE(failures, 4) << "the line, the card's total, the purchase's link and the commit can each fail";
}

}  // namespace

// Made without a question, the purchase's debt line is written by its save itself, with no
// card shown; each write of that save failing leaves every file it writes as before and the
// dialog editing, and the save done again makes both.
TEST_F(PrchDebtLink, ALineMadeWithoutAQuestionIsSavedWithThePurchaseOrNotAtAll)
{
    changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { r[vx::gnrl::PrchQuestionFlagsAt] = char(1 | 2 | 4 | 8 | 16 | 32); });
    for (db_type db : {dbGLJL, dbTRAN, dbRATE, dbPDLN})
        file(db);
    const auto store = [this] {
        return std::vector{records(dbPCHD), records(dbPCLN), records(dbDCHD), records(dbDCLN), records(dbPDHD), records(dbPDLN)};
    };
    int32_t at = 0;
    TPrchForm* f = nullptr;
    std::vector<std::vector<QByteArray>> before;
    bool staged = false;
    // Anew for each kind of write; a failed save is saved again from the dialog it left.
    const auto stage = [&] {
        if (staged)
            return;
        for (db_type db : {dbPCHD, dbPCLN, dbDCHD, dbDCLN, dbPDLN})
            clearFile(db);
        supplierCard = customers.addCard('C', "4430", "TIEK", "90");
        purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
        h.Status = 'P';
        h.Mode = 'P';
        h.RcptDate = h.Date;
        h.SoldTo.Code.setRaw("SAVAS");
        at = storePurchase(h, {{"P1", 1, 10000, "P21", units(21), units(100)}});
        f = showPurchase(at);
        before = store();
        staged = true;
    };
    const int failures = vxtest::faultLoop(
        {"insert", "update", "commit"},
        [&] {
            return vxtest::faultedSave(*f, [&] {
                f->EditStart();
                f->rgStatus->button(1)->setChecked(true);  // "PGANK": received
                f->ChangesPending = true;
                f->EditSave();
            });
        },
        [&] { vxtest::expectUnsaved(store(), before, *f); },
        {.Prepare = stage,
         .Completed =
             [&] {
                 staged = false;
                 const purchase_header_record_type h = storedPurchase(at);
                 EXPECT_EQ(h.Status, 'G');
                 EXPECT_EQ(h.DebtLinkNo, supplierCard);
                 EXPECT_EQ(h.DebtPending, 0);
                 const std::vector<drcr_line_record_type> lines = debtLines();
                 ASSERT_EQ(lines.size(), 1u);
                 EXPECT_EQ(lines[0].Doc.Code.raw(), QByteArray("PS-1"));
                 QCoreApplication::processEvents();
                 for (TDrCrForm* card : main_.findChildren<TDrCrForm*>())
                     EXPECT_FALSE(card->isVisible()) << "no card is shown for a line no one is asked about";
             },
         .Limit = 59});
    EXPECT_GE(failures, 4) << "the header, the lines, the stock, the card's line and total, the link and the commit";
}

// The cash orders on debt cards and accountable persons' cards (Ctrl+F9, the voucher's
// Alt+F9): which card each order type takes in each debt-card mode, the refusals, the line
// or row proposed, the saved line kept as the link and reopened next time, a link whose line
// moved away cleared, and two orders waiting at once.
#include "cashbank/KIO_Dlg.h"
#include "cashbank/KPO_Dlg.h"
#include "cashbank/MoneyLinks.h"
#include "cashbank/PPK_Dlg.h"
#include "MoneyLinksFixture.h"

#include "data/DrCr_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Dlg.h"
#include "debts/OnAccDlg.h"
#include "ledger/TGL_Dlg.h"
#include "shell/Comps.h"
#include "sales/Inv_Low.h"
#include "shell/Messages.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/WhenWaiting.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using vxtest::units;
using vxtest::whenWaiting;

// Fixture for the Ctrl+F9 and Alt+F9 tests. SetUp prepares a ledger, accountable persons and two
// customers, but no debt card of UAB1, so a test that needs one adds it before it presses the key.
// UAB1 is the counterparty the helper orders name; KITAS is there for a line to be moved to.
class CashOrderDebts : public vxtest::MoneyLinksCompany {
protected:
    void SetUp() override
    {
        addStandardLedger();
        docs.addStandardOnAccount();
        docs.addCustomer({.Code = "UAB1", .Name = "UAB Alfa"});
        docs.addCustomer({.Code = "KITAS", .Name = "UAB Kitas"});
        mode(0);  // one card for all ("Kartu"), as the settings form offers
        // Cleared last, so that a message raised while the company is built is not counted among a
        // test's own.
        boxes.clear();
    }
    // Byte 18 of the settings record holds the debt-card mode; the other bytes stay as they are.
    // The tests use 0, 1 and 2.
    void mode(uint8_t aMode)
    {
        changeSettings("DEFAULT CR MODE", [aMode](QByteArray& r) { r[18] = char(aMode); });
    }
    // Stores an order with fixed values, 100,00 on 10 June 2024 for UAB1, and lets aMore change
    // fields such as the links or the person. The base's order is named in full because this one
    // hides it. The result is the position that showing and stored take.
    int32_t order(char aType, const char* aCode, const std::function<void(mp_trans_header_record_type&)>& aMore = {})
    {
        return MoneyLinksCompany::order(
            {.OrderType = aType, .Code = aCode, .Date = 20240610, .Payee = "UAB1", .PersonName = "Petras",
             .Amount = units(100)},
            aMore);
    }
    // Opens the dialog and brings the stored order into it; the caller owns the form. The check is
    // an EXPECT because an ASSERT cannot be used in a function that returns a value.
    template <class F>
    std::unique_ptr<F> showing(int32_t aAt)
    {
        std::unique_ptr<F> f(open<F>());
        EXPECT_TRUE(f->ShowRecordAt(aAt));
        return f;
    }
    // Reads the whole file at each call. A vector kept from before a registration does not show
    // its effect, so the tests call this again after each press.
    std::vector<drcr_line_record_type> debtLines() { return docs.all<drcr_line_record_type>(dbDCLN); }
    // The debt card's line and the card saved, as a user presses Save twice.
    static void saveCard(TDrCrForm& aCard)
    {
        aCard.EditSave();
        aCard.EditSave();
    }
    // Gives up at the same two levels saveCard saves at, the line first and then the card, so
    // nothing proposed is kept.
    static void cancelCard(TDrCrForm& aCard)
    {
        aCard.EditCancel();
        aCard.EditCancel();
    }
    // Builds the expected text from message 1052 and its parameters instead of repeating the
    // wording. The customer is fixed, so it fits refusals for UAB1 only.
    QString refusal() const
    {
        return vx::numberedErrorMessage(1052, QStringLiteral("Kreditoriaus"), QStringLiteral("UAB1"), {}, 0);
    }

};

// Checks the choice by itself, on card sets built by hand: no dialog is opened and no order is
// stored. The forms' behaviour after the choice is left to the tests below.
TEST_F(CashOrderDebts, CardChoiceByOrderTypeModeAndCards)
{
    using S = vx::CashDebtStep;
    // Each kind of card has a position of its own, 11 to 14, so the expected position tells which
    // card was taken. In loanAndAsset, for instance, an answer of 13 means the CreditL card won
    // over the loan card.
    CustomerDebtCards none, loan, payable, asset, other, loanAndAsset, assetAndOther;
    loan.Loan = 11;
    payable.Debit = 12;
    asset.CreditL = 13;
    other.CreditD = 14;
    loanAndAsset.Loan = 11, loanAndAsset.CreditL = 13;
    assetAndOther.CreditL = 13, assetAndOther.CreditD = 14;
    // The same cards can lead to different steps. CreditL alone under mode 0 gives 13 for all
    // three order types, but under mode 1 it is refused for 'R' and 'P'. With both CreditL and
    // CreditD, 'C' takes 14, the CreditD card.
    struct Case {
        char Type;
        uint8_t Mode;
        const CustomerDebtCards* Cards;
        S Step;
        // Non-zero only with OnCard; the steps that name no existing card are expected to give 0.
        int32_t Position;
    } cases[] = {
        {'R', 0, &asset, S::OnCard, 13},       {'R', 0, &payable, S::NewCard, 0},
        {'R', 0, &none, S::NewCard, 0},        {'R', 1, &loan, S::CheckLink, 0},
        {'R', 1, &asset, S::Refused, 0},       {'R', 2, &none, S::Refused, 0},
        {'R', 2, &loanAndAsset, S::OnCard, 13}, {'R', 2, &loan, S::NewCard, 0},
        {'C', 0, &payable, S::Refused, 0},     {'C', 1, &other, S::Refused, 0},
        {'C', 0, &assetAndOther, S::OnCard, 14}, {'C', 0, &asset, S::OnCard, 13},
        {'C', 0, &none, S::CheckLink, 0},      {'C', 2, &payable, S::CheckLink, 0},
        {'P', 0, &loanAndAsset, S::Refused, 0}, {'P', 0, &none, S::Refused, 0},
        {'P', 0, &asset, S::OnCard, 13},       {'P', 1, &asset, S::Refused, 0},
        {'P', 1, &loan, S::CheckLink, 0},      {'P', 2, &loan, S::CheckLink, 0},
    };
    for (const Case& c : cases) {
        // The distance from the array's start is the case's index, which works because the loop
        // holds a reference into the array and not a copy.
        SCOPED_TRACE(testing::Message() << c.Type << " mode " << int(c.Mode) << " case " << (&c - cases));
        const vx::CashDebtChoice choice = vx::cashOrderDebtCard(c.Type, c.Mode, *c.Cards);
        EXPECT_EQ(choice.Step, c.Step);
        EXPECT_EQ(choice.Position, c.Position);
    }
}

// Takes three combinations through the real dialogs, where the choice ends either in a message or
// in a silent look at the link. In none of them may a card form open.
TEST_F(CashOrderDebts, RefusedCombinationsOpenNothing)
{
    struct Case {
        char Type;
        uint8_t Mode;
        std::vector<std::pair<char, const char*>> Cards;
        // True: one message and the stale link left alone. False: no message, and the stale link
        // set to 0.
        bool Refused;
    } cases[] = {
        {'C', 0, {{'D', "4430"}}, true},
        {'P', 0, {{'L', "4480"}, {'C', "2410"}}, true},
        {'R', 1, {{'L', "4480"}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        // The cards of the case before would otherwise still belong to UAB1 and change the choice.
        clearFile(dbDCHD);
        for (const auto& [type, account] : c.Cards)
            docs.addCard(type, account, "UAB1", "5000");
        mode(c.Mode);
        // A link to a line that is gone: only the link check clears it.
        const QByteArray code = QByteArray("K-") + QByteArray::number(++n);
        const int32_t at = order(c.Type, code.constData(), [](auto& mp) { mp.DebtLinkNo = 999999; });
        // The three dialogs are different types, so each branch is converted to a pointer to their
        // common base; without that the conditional expression would have no single type.
        auto f = c.Type == 'C'   ? std::unique_ptr<TCashOrderForm>(showing<TKIOForm>(at))
                 : c.Type == 'P' ? std::unique_ptr<TCashOrderForm>(showing<TPPKForm>(at))
                                 : std::unique_ptr<TCashOrderForm>(showing<TKPOForm>(at));
        // Whatever opening the order may have shown is dropped, so the lists below hold the answer
        // to Ctrl+F9 alone.
        boxes.clear();
        f->CtrlF9Click();
        EXPECT_EQ(vxtest::newestForm<TDrCrForm>(main_), nullptr);
        // The order must be usable again even though no card form came up to give control back.
        EXPECT_TRUE(f->isEnabled());
        if (c.Refused) {
            EXPECT_EQ(boxes.texts(), QStringList{refusal()});
            EXPECT_EQ(stored(at).DebtLinkNo, 999999) << "a refusal looks at no link";
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
            EXPECT_EQ(stored(at).DebtLinkNo, 0);
        }
    }
}

// Follows one order through three presses of Ctrl+F9: a new line saved, the same line edited, and
// a new line proposed once the old one belongs to somebody else.
TEST_F(CashOrderDebts, AReceiptOrderReopensItsSavedLineAndLosesALineMovedAway)
{
    // With mode 0 and this one card, a receipt order goes on the existing card, so the form opens
    // with ldEDIT while the line in it is new.
    docs.addCard('C', "2410", "UAB1", "5000");
    const int32_t at = order('R', "KPO-1");
    auto f = showing<TKPOForm>(at);
    ASSERT_TRUE(f->Button(bbiDR_CR)->isEnabled());
    // Set up before the key is pressed, because CtrlF9Click comes back only when the card form is
    // done with. The callback plays the user during that wait, while the order's dialog is
    // disabled.
    whenWaiting<TDrCrForm>(main_, *f, [&f](TDrCrForm& card) {
        EXPECT_FALSE(f->isEnabled());
        EXPECT_EQ(card.ldMode, ldEDIT);
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("2410"));
        EXPECT_EQ(card.lnMode, crlnRETURNED);
        // Money received stands on the credit side of the line; a disbursement order has it on the
        // debit side.
        EXPECT_EQ(card.ts1_elCredit->text(), QStringLiteral("100,00"));
        EXPECT_EQ(card.ts1_eDocNo->text(), QStringLiteral("KPO-1"));
        saveCard(card);
    });
    f->CtrlF9Click();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->dcForm.isNull());
    std::vector<drcr_line_record_type> lines = debtLines();
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_EQ(lines.size(), 1u);
    // The document kind together with the number ties the line to its order: dbRCPT for a receipt
    // order, dbCASH for a disbursement order.
    EXPECT_EQ(lines[0].Doc.Db, uint8_t(dbRCPT));
    EXPECT_EQ(lines[0].CR, units(100));
    // The link is the line's own number, not its position in the file.
    EXPECT_EQ(stored(at).DebtLinkNo, lines[0].No);
    EXPECT_EQ(f->sOrderLinks->text(), QStringLiteral("Užregistruota skolose"));

    // Again: the saved line is opened for editing, nothing new proposed.
    const int32_t no = lines[0].No;
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.lnMode, crlnEDIT) << "the stored line, not a new one";
        EXPECT_EQ(card.ts1_eDocNo->text(), QStringLiteral("KPO-1"));
        // A change the test can find afterwards; it proves that the second save reached the stored
        // line and did not merely leave the count at one.
        card.ts1_eNotes->setText(QStringLiteral("patikslinta"));
        saveCard(card);
    });
    f->CtrlF9Click();
    ASSERT_EQ(debtLines().size(), 1u);
    EXPECT_EQ(debtLines()[0].Notes.text(), QStringLiteral("patikslinta"));
    EXPECT_EQ(stored(at).DebtLinkNo, no);

    // The user moved the line to another customer: the next Ctrl+F9 lets the link go.
    for (bool ok = file(dbDCLN).StepFirstRecord(); ok; ok = file(dbDCLN).StepNextRecord()) {
        // Data() is the file's own buffer with the current record in it. The customer is changed
        // there and UpdateRecord writes it back, without the order or its dialog being told.
        auto& l = *static_cast<drcr_line_record_type*>(file(dbDCLN).Data());
        l.Code.setRaw("KITAS");
        file(dbDCLN).UpdateRecord();
    }
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.lnMode, crlnRETURNED) << "a new line, the old one is not on this card";
        cancelCard(card);
    });
    f->CtrlF9Click();
    // The card was cancelled, yet the link stays cleared: letting go of the old line does not
    // depend on a new one being saved.
    EXPECT_EQ(stored(at).DebtLinkNo, 0);
    EXPECT_EQ(f->sOrderLinks->text(), QString());
}

// A type 'D' card does not serve a receipt order under mode 0, so a new card is begun, already
// filled with the customer and the proposed line.
TEST_F(CashOrderDebts, AReceiptOrderWithOnlyAPayableCardStartsANewCard)
{
    docs.addCard('D', "4430", "UAB1", "6000");
    auto f = showing<TKPOForm>(order('R', "KPO-1"));
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.ldMode, ldADD);
        EXPECT_EQ(card.elCode->text(), QStringLiteral("UAB1"));
        EXPECT_EQ(card.lnMode, crlnRETURNED);
        card.close();
    });
    // The answer must be waiting before the key is pressed, since the card is closed, and its
    // question asked, inside the call.
    boxes.queueAnswer(vx::mrYes);  // the typed line is given up
    f->CtrlF9Click();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(debtLines().size(), 0u);
}

// Both cards are of type 'C' and differ by account. The 2410 card is added first, so the test
// would fail if the first card found were simply taken.
TEST_F(CashOrderDebts, ADisbursementOrderTakesTheDebtOnTheOtherCard)
{
    docs.addCard('C', "2410", "UAB1", "5000");
    docs.addCard('C', "4430", "UAB1", "6000");
    const int32_t at = order('C', "KIO-1");
    auto f = showing<TKIOForm>(at);
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("4430"));
        // A disbursement opens the line as crlnTAKEN with its amount in the debit field, the
        // mirror of the receipt order's crlnRETURNED and credit.
        EXPECT_EQ(card.lnMode, crlnTAKEN);
        EXPECT_EQ(card.ts1_elDebit->text(), QStringLiteral("100,00"));
        saveCard(card);
    });
    f->CtrlF9Click();
    const std::vector<drcr_line_record_type> lines = debtLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Doc.Db, uint8_t(dbCASH));
    EXPECT_EQ(lines[0].DB, units(100));
    EXPECT_EQ(stored(at).DebtLinkNo, lines[0].No);
}

// A person's code on the order sends Ctrl+F9 to the accountable person's card instead of the
// customer's debt card, and the button's hint changes with it. The link is then kept in oaLinkNo,
// not in DebtLinkNo.
TEST_F(CashOrderDebts, ANamedPersonGoesOnTheAccountablePersonsCard)
{
    // LAISVAS has no card: a new one with the order in row 0 under "returned".
    const int32_t receipt = order('R', "KPO-1", [](auto& mp) { mp.PersonCode.setRaw("LAISVAS"); });
    auto kpo = showing<TKPOForm>(receipt);
    EXPECT_EQ(kpo->Button(bbiDR_CR)->toolTip(), QStringLiteral("Užregistruoti Atskaitingo asmens kortelėje"));
    whenWaiting<TOnAccForm>(main_, *kpo, [](TOnAccForm& card) {
        EXPECT_EQ(card.ldMode, ldADD);
        // Asserted before the cells are read, because the checks below rely on row 0 being there.
        ASSERT_EQ(card.sgLines->rowCount(), 1);
        EXPECT_EQ(card.sgLines->Cells(TOnAccForm::colReturned, 0), QStringLiteral("100,00"));
        EXPECT_EQ(card.sgLines->Cells(TOnAccForm::colPaid, 0), QString());
        // The cell's tag carries the document kind behind the shown text.
        EXPECT_EQ(card.cellTag(TOnAccForm::colDoc, 0).toInt(), int(dbRCPT));
        card.EditCancel();
    });
    kpo->CtrlF9Click();
    EXPECT_EQ(stored(receipt).oaLinkNo, 0);

    // JONAS has three lines: the order is a fourth row, paid out; saved, it is the link.
    const int32_t expense = order('C', "KIO-1", [](auto& mp) { mp.PersonCode.setRaw("JONAS"); });
    auto kio = showing<TKIOForm>(expense);
    whenWaiting<TOnAccForm>(main_, *kio, [](TOnAccForm& card) {
        EXPECT_EQ(card.ldMode, ldEDIT);
        // Rows count from 0, so the order's proposed line is row 3. A disbursement fills the paid
        // column and leaves the returned one empty.
        ASSERT_EQ(card.sgLines->rowCount(), 4);
        EXPECT_EQ(card.sgLines->Cells(TOnAccForm::colPaid, 3), QStringLiteral("100,00"));
        EXPECT_EQ(card.sgLines->Cells(TOnAccForm::colReturned, 3), QString());
        card.EditSave();
    });
    kio->CtrlF9Click();
    const int32_t link = stored(expense).oaLinkNo;
    ASSERT_NE(link, 0);
    bool found = false;
    // The link holds a line number, so the line is looked for among the lines of all persons.
    for (const auto& l : docs.all<on_account_line_record_type>(dbOALN))
        if (l.No == link) {
            found = true;
            EXPECT_EQ(l.Doc.Code.text(), QStringLiteral("KIO-1"));
            EXPECT_EQ(l.Amount, units(100));
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(kio->sOrderLinks->text(), QStringLiteral("Užregistruota atsiskaitymų kortelėje"));

    // Again: its row is selected, no fifth one.
    whenWaiting<TOnAccForm>(main_, *kio, [link](TOnAccForm& card) {
        EXPECT_EQ(card.sgLines->rowCount(), 4);
        // The selected row carries the linked line's number in its colNo tag; this is how the test
        // knows that the old row was found again.
        EXPECT_EQ(card.cellTag(TOnAccForm::colNo, card.rSel).toInt(), link);
        card.EditCancel();
    });
    kio->CtrlF9Click();
    EXPECT_EQ(stored(expense).oaLinkNo, link);
}

// The voucher uses a command of its own, Alt+F9, and takes the person from OnAcc.PersonCode, not
// from the PersonCode the cash orders use.
TEST_F(CashOrderDebts, TheVouchersSecondAltF9ReopensItsLine)
{
    const int32_t at = order('P', "PPK-1", [](auto& mp) { mp.OnAcc.PersonCode.setRaw("ONA"); });
    auto f = showing<TPPKForm>(at);
    ASSERT_TRUE(f->Button(bbiON_ACC)->isEnabled());
    whenWaiting<TOnAccForm>(main_, *f, [&f](TOnAccForm& card) {
        EXPECT_FALSE(f->Button(bbiON_ACC)->isEnabled());
        ASSERT_EQ(card.sgLines->rowCount(), 1);
        EXPECT_EQ(card.sgLines->Cells(TOnAccForm::colPaid, 0), QStringLiteral("100,00"));
        EXPECT_EQ(card.cellTag(TOnAccForm::colDoc, 0).toInt(), int(dbMPTH));
        card.EditSave();
    });
    // Other persons have lines in the same file, so the test compares with the count before and
    // not with a fixed number.
    const std::size_t before = docs.all<on_account_line_record_type>(dbOALN).size();
    f->AltF9Click();
    EXPECT_TRUE(f->Button(bbiON_ACC)->isEnabled());
    EXPECT_EQ(docs.all<on_account_line_record_type>(dbOALN).size(), before + 1);
    const int32_t link = stored(at).oaLinkNo;
    ASSERT_NE(link, 0);
    EXPECT_EQ(f->sOrderLinks->text(), QStringLiteral("Užregistruota atsiskaitymų kortelėje"));

    whenWaiting<TOnAccForm>(main_, *f, [link](TOnAccForm& card) {
        EXPECT_EQ(card.sgLines->rowCount(), 1) << "no second row for one voucher";
        EXPECT_EQ(card.cellTag(TOnAccForm::colNo, card.rSel).toInt(), link);
        // Written into the selected row, which has just been shown to be the linked one; the note
        // is then looked for under that line's number.
        card.sgLines->setCells(TOnAccForm::colNotes, card.rSel, QStringLiteral("patikslinta"));
        card.EditSave();
    });
    f->AltF9Click();
    EXPECT_EQ(stored(at).oaLinkNo, link);
    bool noted = false;
    for (const auto& l : docs.all<on_account_line_record_type>(dbOALN))
        noted = noted || (l.No == link && l.Notes.text() == QStringLiteral("patikslinta"));
    EXPECT_TRUE(noted) << "the card was saved with the voucher's line";
    EXPECT_EQ(docs.all<on_account_line_record_type>(dbOALN).size(), before + 1);
}

// With no card, a disbursement order under mode 0 comes to the link check. The one thing to write
// is the cleared link, so the first update is the write that must fail.
TEST_F(CashOrderDebts, AFailedStoreOfTheLinkLeavesTheOrderAndTheDialogAsTheyWere)
{
    // No card takes the disbursement order: only its stale link is cleared, and that write fails.
    const int32_t at = order('C', "KIO-1", [](auto& mp) { mp.DebtLinkNo = 999999; });
    auto f = showing<TKIOForm>(at);
    // Reads the order from the file at each call and gives all its bytes, so a change in a field
    // the test does not name is noticed too.
    const auto image = [this, at] {
        const mp_trans_header_record_type mp = stored(at);
        return QByteArray(reinterpret_cast<const char*>(&mp), sizeof mp);
    };
    const QByteArray before = image();
    {
        // The first update fails with an I/O error. The fault lives to the end of this block, so
        // the second press below runs without it.
        vxtest::BtrieveFault fault("update:1:ioerr");
        // The error leaves the key's handler as an exception; on its way the dialog must still be
        // enabled again and its card pointer cleared.
        EXPECT_ANY_THROW(f->CtrlF9Click());
    }
    EXPECT_EQ(image(), before);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->dcForm.isNull());
    EXPECT_TRUE(f->Button(bbiDR_CR)->isEnabled());
    EXPECT_EQ(f->CurMpTh().DebtLinkNo, 999999) << "the shown order as stored";

    // The same press on the same dialog now succeeds, so the failure left nothing behind that
    // blocks a second try.
    f->CtrlF9Click();
    EXPECT_EQ(stored(at).DebtLinkNo, 0);
}

// Nests one wait in another: the first order waits on its journal form while the second opens and
// finishes a debt card. Each must wake for its own form and store its own link.
TEST_F(CashOrderDebts, TwoWaitingOrdersEachResumeOnTheirOwnForm)
{
    docs.addCard('C', "2410", "UAB1", "5000");
    changeSettings("DEFAULT RECEIPT", [](QByteArray& r) {
        for (const auto& [at, code] : {std::pair{vx::gnrl::ReceiptJournalAt, "KASA"}, std::pair{vx::gnrl::ReceiptCashAccountAt, "2711"}}) {
            // The text goes through code_type to get its stored form, and the whole field is
            // copied, so nothing of an earlier, longer code stays behind.
            code_type c{};
            c.setRaw(code);
            std::memcpy(r.data() + at, c.Chars, sizeof c.Chars);
        }
    });
    const int32_t first = order('R', "KPO-1", [](auto& mp) { mp.DBAccount.setRaw("2410"); });
    const int32_t second = order('R', "KPO-2");
    auto a = showing<TKPOForm>(first);
    auto b = showing<TKPOForm>(second);
    // A QPointer becomes null if the form is deleted, so it does not dangle when the form ends
    // before the test does.
    QPointer<TGLForm> firstForm;
    // While the first order waits on its journal form, the second registers its debt.
    whenWaiting<TGLForm>(main_, *a, [&](TGLForm& g) {
        // Kept before the second order's key is pressed, because the inner callback uses it during
        // that press.
        firstForm = &g;
        EXPECT_TRUE(b->isEnabled()) << "the other order stays usable";
        whenWaiting<TDrCrForm>(main_, *b, [&](TDrCrForm& card) {
            // The first order's form saved meanwhile ends neither wait too early.
            firstForm->Button(bbiSAVE)->click();
            // The other order's form has just been saved, yet this dialog is still disabled: its
            // wait goes on until its own card is finished.
            EXPECT_FALSE(b->isEnabled());
            saveCard(card);
        });
        b->CtrlF9Click();
        // The inner wait ends first. The second order is free while the first one's Ctrl+F10 has
        // not returned yet.
        EXPECT_TRUE(b->isEnabled());
    });
    a->CtrlF10Click();
    EXPECT_TRUE(a->isEnabled());
    EXPECT_NE(stored(first).TransNo, 0);
    // The links must not cross: the first order has an entry and no debt line, the second a debt
    // line and no entry.
    EXPECT_EQ(stored(first).DebtLinkNo, 0);
    EXPECT_EQ(stored(second).TransNo, 0);
    ASSERT_EQ(debtLines().size(), 1u);
    EXPECT_EQ(stored(second).DebtLinkNo, debtLines()[0].No);
}

// Lets the writes of one registration fail in turn and compares the files afterwards. The order,
// the person's card and its lines must change together or not at all.
TEST_F(CashOrderDebts, EachFailedWriteOfThePersonsCardLeavesTheLineAndTheLinkAsBefore)
{
    // All records of the three files as bytes: the orders, the persons' cards and their lines.
    const auto store = [this] { return std::vector{records(dbMPTH), records(dbOAHD), records(dbOALN)}; };
    int orders = 0;
    std::string number;
    int32_t at = 0;
    std::unique_ptr<TKIOForm> f;
    std::vector<std::vector<QByteArray>> before;
    // Each kind on an order of its own.
    const auto next = [&] {
        // Makes a fresh order for JONAS, shows it and only then takes the picture of the files, so
        // the order itself is not counted as a difference.
        number = "KIO-" + std::to_string(++orders);
        at = order('C', number.c_str(), [](auto& mp) { mp.PersonCode.setRaw("JONAS"); });
        f = showing<TKIOForm>(at);
        before = store();
    };
    next();
    vxtest::FaultLoopOptions options;
    // Checks the run that went through and then prepares the next order. Without a new one, the
    // next kind would meet an order that is linked already and insert no line.
    options.Completed = [&] {
        const int32_t link = stored(at).oaLinkNo;
        bool found = false;
        for (const auto& l : docs.all<on_account_line_record_type>(dbOALN))
            found = found || (l.No == link && l.Doc.Code.raw() == number.c_str());
        EXPECT_TRUE(found) << "the order links its line";
        next();
    };
    // Over the whole registration, so that a write after the card's save fails too.
    const int failures = vxtest::faultLoop(
        {"insert", "update", "delete", "commit"},
        [&] {
            return vxtest::registrationRun<TOnAccForm>(main_, *f, boxes, {}, [&] { f->CtrlF9Click(); });
        },
        [&] {
            EXPECT_EQ(store(), before);
            EXPECT_EQ(f->CurMpTh().oaLinkNo, 0) << "the shown order as stored";
        },
        options);
    // A lower bound, so a registration that comes to write more records still passes.
    EXPECT_GE(failures, 4) << "the line, the card's balance, the order's link and the commit can each fail";
}

}  // namespace

// ---- a debt line still to be made ------------------------------------------------------

class CashOrderPending : public CashOrderDebts {
protected:
    // The order at aAt saved again from its dialog, as its user saves it.
    template <class F>
    bool saved(int32_t aAt)
    {
        // Edits and saves without typing anything, so ChangesPending is set by hand to give the
        // save something to store. The events are run afterwards to let an offer put off until
        // then appear while the test can still see it. The result is true if the dialog is back in
        // browsing.
        auto f = showing<F>(aAt);
        f->EditStart();
        f->ChangesPending = true;
        f->EditSave();
        QCoreApplication::processEvents();
        return f->ldMode == ldLOOKUP;
    }
    // Opens the dialog that belongs to the order type; whatever is neither 'R' nor 'C' is taken as
    // a voucher.
    bool savedOf(char aType, int32_t aAt)
    {
        switch (aType) {
        case 'R': return saved<TKPOForm>(aAt);
        case 'C': return saved<TKIOForm>(aAt);
        default: return saved<TPPKForm>(aAt);
        }
    }
};

// The mark must agree with what Ctrl+F9 would do under mode 0. It is set where a debt line would
// be proposed, and not where a person's card takes the order, a line is linked, the choice is
// refused or there is nothing to propose.
TEST_F(CashOrderPending, ASaveMarksTheDebtLineItsCtrlF9WouldPropose)
{
    struct Case {
        char Type;
        std::vector<std::pair<char, const char*>> Cards;
        const char* Person;
        const char* Payee;
        int32_t Link;
        bool Marked;
    } cases[] = {
        {'R', {{'C', "2410"}}, "", "UAB1", 0, true},       // on the receivable card
        {'R', {}, "", "UAB1", 0, true},                    // a new card of the payer
        {'R', {{'C', "2410"}}, "JONAS", "UAB1", 0, false},  // the person's card takes it
        {'R', {{'C', "2410"}}, "", "", 0, false},           // no counterparty
        {'R', {{'C', "2410"}}, "", "UAB1", 77, false},      // linked already
        {'C', {{'C', "4430"}}, "", "UAB1", 0, true},
        {'C', {{'D', "4430"}}, "", "UAB1", 0, false},       // refused
        {'C', {}, "", "UAB1", 0, false},                    // no card, none proposed
        {'P', {{'C', "2410"}}, "", "UAB1", 0, true},
        {'P', {{'L', "4480"}, {'C', "2410"}}, "", "UAB1", 0, false},  // refused
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Type << " case " << n);
        clearFile(dbDCHD);
        for (const auto& [type, account] : c.Cards)
            docs.addCard(type, account, "UAB1", "5000");
        const std::string number = "N-" + std::to_string(n++);
        const int32_t at = MoneyLinksCompany::order(
            {.OrderType = c.Type, .Code = number.c_str(), .Date = 20240610, .Payee = c.Payee, .Amount = units(100)},
            [&c](mp_trans_header_record_type& mp) {
                mp.PersonCode.setRaw(c.Person);
                mp.DebtLinkNo = c.Link;
                // Starts from the opposite of the expected value. A case that expects the mark
                // begins with 0, so a save that leaves the field alone fails either way.
                mp.DebtPending = c.Marked ? 0 : kDebtPending;  // each save decides anew
            });
        ASSERT_TRUE(savedOf(c.Type, at)) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(stored(at).DebtPending == kDebtPending, c.Marked);
        EXPECT_FALSE(boxes.texts().join(u'|').contains(QStringLiteral("Ar užregistruoti dabar?")))
            << "its user has just saved it";
        boxes.clear();
    }
}

// Shows the two ways a mark ends, by No to the offer or by a saved line, and that Yes followed by
// a cancelled card is neither.
TEST_F(CashOrderPending, TheMarkGoesWithTheSavedLineOrTheDeclinedOffer)
{
    docs.addCard('C', "2410", "UAB1", "5000");
    const int32_t first = order('R', "KPO-1");
    const int32_t second = order('R', "KPO-2");
    ASSERT_TRUE(saved<TKPOForm>(first));
    ASSERT_TRUE(saved<TKPOForm>(second));
    ASSERT_TRUE(debtLinePending(stored(first)));
    const QString offer = QStringLiteral("Dokumentas dar neužregistruotas \"UAB1\" skolų kortelėje. Ar užregistruoti dabar?");

    // Shown again, the order offers to finish it; No lets the mark go.
    auto f = showing<TKPOForm>(first);
    // Read before the events are run: the status already tells of the missing line while the offer
    // is still to come.
    EXPECT_EQ(f->sOrderLinks->text(), QStringLiteral("Neužregistruota skolose"));
    boxes.queueAnswer(vx::mrNo);
    // The offer comes from the event loop and not from the showing itself, so its answer has to be
    // queued before this call.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts(), QStringList{offer});
    EXPECT_EQ(stored(first).DebtPending, 0);
    EXPECT_EQ(f->sOrderLinks->text(), QString());

    // Yes opens the card; a card left unsaved keeps the mark, and the showing asks no more.
    boxes.clear();
    auto g = showing<TKPOForm>(second);
    // Must be in place before the events are run, since the answer Yes opens the card inside that
    // call.
    vxtest::whenWaiting<TDrCrForm>(main_, *g, [](TDrCrForm& card) { cancelCard(card); });
    boxes.queueAnswer(vx::mrYes);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts().value(0), offer);
    EXPECT_TRUE(debtLinePending(stored(second)));
    EXPECT_EQ(g->sOrderLinks->text(), QStringLiteral("Neužregistruota skolose"));
    boxes.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.texts().isEmpty()) << "asked once a showing";

    // The saved line and the mark's end are written together.
    vxtest::whenWaiting<TDrCrForm>(main_, *g, [](TDrCrForm& card) { saveCard(card); });
    g->CtrlF9Click();
    // One reading of the order, so the link and the mark are compared as they stand in the same
    // record.
    const mp_trans_header_record_type done = stored(second);
    ASSERT_EQ(debtLines().size(), 1u);
    EXPECT_EQ(done.DebtLinkNo, debtLines()[0].No);
    EXPECT_EQ(done.DebtPending, 0);
    EXPECT_EQ(g->sOrderLinks->text(), QStringLiteral("Užregistruota skolose"));
}

// The payment order's registrations: the journal proposal and its variants by the matching
// debt line, the linked entry reopened, the repayment on the payee's card reopened and the
// debt modes that open no card, the line on an accountable person's card, the range handed
// to the bank-file export, and the status line.
#include "cashbank/MP_Dlg.h"
#include "cashbank/MoneyLinks.h"
#include "cashbank/mp_send.h"
#include "MoneyLinksFixture.h"

#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Dlg.h"
#include "debts/OnAccDlg.h"
#include "ledger/TGL_Dlg.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "support/FaultLoop.h"
#include "support/WhenWaiting.h"

#include <QCoreApplication>
#include <QKeyEvent>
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

// Drives the payment order window's links to the ledger, the debt cards and the accountable
// persons' cards, and checks the results in the stored records. A typical test stores an order,
// shows it with showing(), gives whenWaiting a step for the dialog and only then calls the
// command, because the step must be in place when the dialog waits. The order keeps its links in
// TransNo, DebtLinkNo and oaLinkNo, and the status line is built from them. SetUp lays down the
// journal, bank account and card mode, which some tests change for their own case.
class PaymentOrderLinks : public vxtest::MoneyLinksCompany {
protected:
    void SetUp() override
    {
        addStandardLedger();
        docs.addStandardOnAccount();
        docs.addCustomer({.Code = "TIEK", .Name = "UAB Tiekėjas"});
        docs.addCustomer({.Code = "JONAS", .Name = "Jonas Jonaitis"});
        settings("BENDR", "2710");
        changeSettings("DEFAULT CR MODE", [](QByteArray& r) { r[18] = 0; });  // one card for all ("Kartu")
        // Leaves no boxes recorded from the setup, since some tests compare the complete list of
        // texts.
        boxes.clear();
    }
    void settings(const char* aJournal, const char* aBank)
    {
        changeSettings("DEFAULT MP", [aJournal, aBank](QByteArray& r) {
            EmptyGnrlRecord("DEFAULT MP", uint16_t(r.size()), r.data());  // its default is all zero
            // The journal's code goes to byte 28 and the bank account to byte 38, each copied as
            // the whole character field. An empty text therefore gives a blank account, which the
            // proposal test uses.
            for (const auto& [at, text] : {std::pair{28, aJournal}, std::pair{38, aBank}}) {
                code_type c{};
                c.setRaw(text);
                std::memcpy(r.data() + at, c.Chars, sizeof c.Chars);
            }
        });
    }
    std::unique_ptr<TMpThForm> showing(int32_t aAt)
    {
        std::unique_ptr<TMpThForm> f(open<TMpThForm>());
        EXPECT_TRUE(f->ShowRecordAt(aAt));
        return f;
    }
    int32_t order(const char* aCode, const char* aPayee = "TIEK",
                  const std::function<void(mp_trans_header_record_type&)>& aMore = {})
    {
        // The qualified name is needed: this function hides the base class's order(), and a bare
        // call would find only this one.
        return MoneyLinksCompany::order({.OrderType = 'B', .Code = aCode, .Date = 20240610, .Payee = aPayee,
                                         .Amount = units(100), .Description = "Už prekes"},
                                        aMore);
    }
    // Adds a line of 100 on account 4430 of TIEK for the document aDoc; lineNo_ gives each such
    // line its own number. A non-zero aTransNo links the line to a ledger entry.
    int32_t debtLine(const char* aDoc, int32_t aTransNo = 0)
    {
        docs.addLine('C', "4430", "TIEK", ++lineNo_, 20240610, 0, units(100),
                     {.DocKind = dbMPTH, .Doc = aDoc, .TransNo = aTransNo});
        // The number is read from the buffer the insert has just filled, so nothing may move
        // dbDCLN in between.
        return static_cast<const drcr_line_record_type*>(file(dbDCLN).Data())->No;
    }
    int32_t entry() { return addEntry({"BENDR", 20240610, {{"4430", 100, 0}, {"2710", 0, 100}}}); }
    // Builds the text the status line shows for an entry: journal, the entry's TransNo, then its
    // header number. The TransNo of an order is something else: it holds the header number.
    QString reference(int32_t aHeaderNo)
    {
        const gl_trans_header_record_type h = header(aHeaderNo);
        return h.Journal.text().trimmed() + QStringLiteral(" #") + QString::number(h.TransNo) + QStringLiteral("/#") +
               QString::number(aHeaderNo);
    }
    uint16_t lineNo_ = 0;
};

// An order that exists only in memory, for the functions that take a record. The blanks around its
// number and first description line are there to be trimmed by the proposal, and the status line
// test relies on the exact code "   7".
mp_trans_header_record_type paymentOrder()
{
    mp_trans_header_record_type mp{};
    mp.OrderType = 'B';
    mp.Code.setRaw("   7");
    mp.Date = 20240610;
    mp.Payee.Code.setRaw("TIEK");
    mp.Payer.Amount = units(100);
    mp.Description[0].setText(QStringLiteral(" Už prekes "));
    mp.Description[1].setText(QStringLiteral("pagal sąskaitą"));
    return mp;
}

TEST_F(PaymentOrderLinks, TheProposalAndItsDebtLineVariants)
{
    // The null pointer stands for an order without a debt line, the plain form of the proposal.
    vx::GlProposal p = vx::paymentOrderProposal(paymentOrder(), QStringLiteral("UAB Tiekėjas"), nullptr);
    EXPECT_EQ(p.Journal, QStringLiteral("BENDR"));
    // The number and the purpose lose their outer blanks, and the two description lines are joined
    // by a single blank.
    EXPECT_EQ(p.DescriptionLines, (QStringList{QStringLiteral("MP 7: UAB Tiekėjas"),
                                              QStringLiteral("Už prekes pagal sąskaitą")}));
    ASSERT_EQ(p.Lines.size(), 2u);
    EXPECT_EQ(p.Lines[0].Account, QStringLiteral("2710"));
    EXPECT_EQ(p.Lines[0].Credit, units(100));
    EXPECT_EQ(p.Lines[1].Account, QStringLiteral("D"));
    EXPECT_EQ(p.Lines[1].Debit, units(100));

    // A long purpose fills lines 2 and 3 and the rest is lost.
    mp_trans_header_record_type mp = paymentOrder();
    for (auto& line : mp.Description)
        line.setText(QString(65, QLatin1Char('x')));
    p = vx::paymentOrderProposal(mp, {}, nullptr);
    ASSERT_EQ(p.DescriptionLines.size(), 3);
    EXPECT_EQ(p.DescriptionLines[0], QStringLiteral("MP 7: "));
    EXPECT_EQ(p.DescriptionLines[1], QString(65, QLatin1Char('x')));
    // Joined, the purpose reads 65 x, a blank, 65 x and so on. Cut into pieces of 65, the second
    // piece starts with that blank and has room for 64 x.
    EXPECT_EQ(p.DescriptionLines[2], QLatin1Char(' ') + QString(64, QLatin1Char('x')));

    settings("BENDR", "");
    // Without a bank account in the settings the first line falls back to D. The setting stays
    // blank for the cases below, which is why they all start with D.
    EXPECT_EQ(vx::paymentOrderProposal(paymentOrder(), {}, nullptr).Lines[0].Account, QStringLiteral("D"));

    struct Case {
        const char* Name;
        // One of the two is set in each case: CR for a repayment, DB for a debt. The debt of 40
        // against an order of 100 shows where an amount comes from: with currency the debit is
        // -40, the line's own amount with its sign turned; without currency it is the order's 100.
        int64_t DB, CR;
        bool NoCurrency;
        std::vector<vx::GlProposalLine> Lines;
    } cases[] = {
        {"repayment", 0, units(100), false, {{"D", 0, units(100)}, {"6000", units(100), 0}}},
        {"repayment, no currency", 0, units(100), true, {{"D", 0, units(100)}, {"D", 0, 0}}},
        {"debt", units(40), 0, false, {{"D", 0, units(100)}, {"4430", -units(40), 0}, {"", 0, 0}}},
        {"debt, no currency", units(40), 0, true, {{"D", 0, units(100)}, {"4430", units(100), 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Written in each round, since the choice of the previous case would otherwise stay in
        // force.
        changeSettings("DEFAULT CREDIT", [&c](QByteArray& r) { r[18] = c.NoCurrency ? 'N' : 'T'; });
        const vx::PaymentDebtLine line{c.DB, c.CR, QStringLiteral("4430"), QStringLiteral("6000")};
        const vx::GlProposal got = vx::paymentOrderProposal(paymentOrder(), {}, &line);
        // Asserted because the loop below indexes the expected lines by the size of the result.
        ASSERT_EQ(got.Lines.size(), c.Lines.size());
        for (std::size_t i = 0; i < got.Lines.size(); ++i) {
            EXPECT_EQ(got.Lines[i].Account, c.Lines[i].Account) << i;
            EXPECT_EQ(got.Lines[i].Debit, c.Lines[i].Debit) << i;
            EXPECT_EQ(got.Lines[i].Credit, c.Lines[i].Credit) << i;
        }
    }
}

TEST_F(PaymentOrderLinks, ALinkedEntryReopensUnchangedAndANewOneIsLinked)
{
    const int32_t at = order("MP-1", "TIEK");
    auto f = showing(at);
    ASSERT_TRUE(f->Button(bbiREG_GL)->isEnabled());
    whenWaiting<TGLForm>(main_, *f, [](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldADD);
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 0), QStringLiteral("2710"));
        EXPECT_EQ(g.CurGlTh().Description[0].text(), QStringLiteral("MP MP-1: UAB Tiekėjas"));
        // The proposal has D in this row; a ledger account takes its place before the save.
        g.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("4430"));
        g.Button(bbiSAVE)->click();
    });
    f->CtrlF10Click();
    const int32_t saved = stored(at).TransNo;
    ASSERT_NE(saved, 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(saved, newestHeaderNo());
    EXPECT_EQ(f->sOrderLinks->text(), QStringLiteral("UŽREGISTRUOTAS ") + reference(saved));

    // The order now has a TransNo, so the same command opens that entry for editing instead of
    // proposing a new one.
    whenWaiting<TGLForm>(main_, *f, [saved](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldEDIT);
        EXPECT_EQ(g.CurGlTh().HeaderNo, saved);
        g.Button(bbiCANCEL)->click();
    });
    f->CtrlF10Click();
    EXPECT_EQ(stored(at).TransNo, saved);
    // The highest header number has not moved, so the second run added no entry.
    EXPECT_EQ(newestHeaderNo(), saved);
}

TEST_F(PaymentOrderLinks, EachFailedWriteOfTheEntrysSaveLeavesTheEntryAndTheLinkAsBefore)
{
    // Takes the records of all four files that the save touches, so that a partial write in any of
    // them shows up as a difference.
    const auto store = [this] {
        return std::vector{records(dbMPTH), records(dbGLTH), records(dbGLTD), records(dbGLJL)};
    };
    int orders = 0;
    int32_t at = 0;
    std::unique_ptr<TMpThForm> f;
    std::vector<std::vector<QByteArray>> before;
    // Each kind on an order of its own.
    const auto next = [&] {
        // A completed save leaves its order linked, and a linked order would open its entry
        // instead of proposing one, so a fresh order and a window showing it are needed.
        at = order(("MP-" + std::to_string(++orders)).c_str());
        f = showing(at);
        // Taken last, because the new order itself belongs to the state a failed save has to leave
        // behind.
        before = store();
    };
    next();
    vxtest::FaultLoopOptions options;
    options.Completed = [&] {
        // The order must link the entry just saved, which has the highest header number; next()
        // then prepares the following round.
        EXPECT_EQ(stored(at).TransNo, newestHeaderNo());
        next();
    };
    const int failures = vxtest::faultLoop(
        {"insert", "update", "commit"},
        [&] {
            const auto step = [](TGLForm& g) {
                g.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("4430"));
            };
            return vxtest::registrationRun<TGLForm>(main_, *f, boxes, step, [&] { f->CtrlF10Click(); });
        },
        [&] {
            EXPECT_EQ(store(), before);
            // The window's own record has to stay unlinked too; otherwise it would point to an
            // entry that was never stored.
            EXPECT_EQ(f->CurMpTh().TransNo, 0) << "the shown order as stored";
        },
        options);
    EXPECT_GE(failures, 5) << "the header, its lines, the journal's counter, the order's link and the commit";
}

TEST_F(PaymentOrderLinks, EachFailedWriteOfTheCardsSaveLeavesTheLineAndTheLinkAsBefore)
{
    // The command needs an existing card of the payee to open; the setup adds none.
    docs.addCard('C', "4430", "TIEK", "6000");
    // The entry's files are left out here: this save touches the order, the card and the card's
    // lines.
    const auto store = [this] { return std::vector{records(dbMPTH), records(dbDCHD), records(dbDCLN)}; };
    int orders = 0;
    int32_t at = 0;
    std::string code;
    std::unique_ptr<TMpThForm> f;
    std::vector<std::vector<QByteArray>> before;
    const auto next = [&] {
        code = "MP-" + std::to_string(++orders);
        at = order(code.c_str());
        f = showing(at);
        before = store();
    };
    next();
    vxtest::FaultLoopOptions options;
    options.Completed = [&] {
        const int32_t link = stored(at).DebtLinkNo;
        bool own = false;
        // The linked line has to carry this order's number. All the orders go to the same card, so
        // the mere existence of the line would also accept one that belongs to an earlier order.
        for (const drcr_line_record_type& l : docs.all<drcr_line_record_type>(dbDCLN))
            own = own || (l.No == link && l.Doc.Code.raw() == code.c_str());
        EXPECT_TRUE(own) << "the order links its own line";
        next();
    };
    const int failures = vxtest::faultLoop(
        {"insert", "update", "commit"},
        [&] {
            // The page's Save saves the card with its line, in one step.
            return vxtest::registrationRun<TDrCrForm>(main_, *f, boxes, nullptr, [&] { f->CtrlF9Click(); });
        },
        [&] {
            EXPECT_EQ(store(), before);
            EXPECT_EQ(f->CurMpTh().DebtLinkNo, 0) << "the shown order as stored";
        },
        options);
    EXPECT_GE(failures, 4) << "the line, the card's total, the order's link and the commit";
}

TEST_F(PaymentOrderLinks, TheDebtLinesEntryIsOpenedAndNotLinked)
{
    const int32_t linked = entry();
    const int32_t no = debtLine("MP-1", linked);
    // The order has no entry of its own; its only way to one is through the debt line.
    const int32_t at = order("MP-1", "TIEK", [no](auto& mp) { mp.DebtLinkNo = no; });
    auto f = showing(at);
    EXPECT_EQ(f->sOrderLinks->text(), QStringLiteral("Užreg.skolose & ") + reference(linked));
    whenWaiting<TGLForm>(main_, *f, [linked](TGLForm& g) {
        EXPECT_EQ(g.CurGlTh().HeaderNo, linked);
        g.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("2711"));
        g.Button(bbiSAVE)->click();
    });
    f->CtrlF10Click();
    EXPECT_EQ(lines(linked).back().Account.text(), QStringLiteral("2711")) << "the entry was saved";
    // The entry belongs to the debt line, and saving it from the order's window must not make it
    // the order's own.
    EXPECT_EQ(stored(at).TransNo, 0);
}

TEST_F(PaymentOrderLinks, CtrlF9ReopensTheOrdersLineAlsoWithASingleCard)
{
    docs.addCard('C', "4430", "TIEK", "6000");
    const int32_t at = order("MP-1");
    auto f = showing(at);
    ASSERT_TRUE(f->Button(bbiDR_CR)->isEnabled());
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.ldMode, ldEDIT);
        // With no link yet the card opens on a new repayment line, already filled with the order's
        // amount and number.
        EXPECT_EQ(card.lnMode, crlnRETURNED);
        EXPECT_EQ(card.ts1_elCredit->text(), QStringLiteral("100,00"));
        EXPECT_EQ(card.ts1_eDocNo->text(), QStringLiteral("MP-1"));
        card.EditSave();
        card.EditSave();
    });
    f->CtrlF9Click();
    const auto lines = docs.all<drcr_line_record_type>(dbDCLN);
    ASSERT_EQ(lines.size(), 1u);
    // The line names its document by file as well as by number, so the same number in another file
    // is a different document.
    EXPECT_EQ(lines[0].Doc.Db, uint8_t(dbMPTH));
    EXPECT_EQ(stored(at).DebtLinkNo, lines[0].No);
    EXPECT_EQ(f->sOrderLinks->text(), QStringLiteral("Užregistruota skolose"));

    // DebtLinkNo now names a stored line, so the command goes to that line. The count of one at
    // the end shows that no second repayment was added.
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.lnMode, crlnEDIT) << "the stored line, not a new one";
        EXPECT_EQ(card.ts1_eDocNo->text(), QStringLiteral("MP-1"));
        card.EditCancel();
        card.EditCancel();
    });
    f->CtrlF9Click();
    EXPECT_EQ(stored(at).DebtLinkNo, lines[0].No);
    EXPECT_EQ(docs.all<drcr_line_record_type>(dbDCLN).size(), 1u);
}

TEST_F(PaymentOrderLinks, TwoPayableCardsAreOfferedAndACancelEndsTheCommand)
{
    docs.addCard('C', "4430", "TIEK", "6000");
    docs.addCard('C', "4480", "TIEK", "6000");
    const int32_t at = order("MP-1");
    auto f = showing(at);
    // Queued before the command, because the choice is asked for while the command is still
    // running.
    boxes.queueAnswer(vx::mrCancel);
    f->CtrlF9Click();
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().back().caption, QStringLiteral("Pasirinkite"));
    // Lets pending events run first, so that a card whose opening was only posted would be found
    // by the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(vxtest::newestForm<TDrCrForm>(main_), nullptr);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(docs.all<drcr_line_record_type>(dbDCLN).empty());

    // The second account chosen: its card takes the repayment.
    boxes.queueAnswer(vx::mrOk);
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("4480")) << "the last card is offered first";
        card.EditCancel();
        card.EditCancel();
    });
    f->CtrlF9Click();
    // The card was opened but cancelled, so choosing an account alone does not link the order.
    EXPECT_EQ(stored(at).DebtLinkNo, 0);
}

TEST_F(PaymentOrderLinks, DebtModesThatOpenNoCard)
{
    docs.addCard('C', "4430", "TIEK", "6000");
    // Separately: refused without a payable card, and with one only the link is checked.
    changeSettings("DEFAULT CR MODE", [](QByteArray& r) { r[18] = 1; });
    // The number belongs to no line in the file, so the test can see when the link is checked and
    // when it is left alone.
    const int32_t at = order("MP-1", "TIEK", [](auto& mp) { mp.DebtLinkNo = 999999; });
    auto f = showing(at);
    EXPECT_FALSE(f->Button(bbiDR_CR)->isEnabled());
    // Called directly, since a click on the disabled button would do nothing.
    f->CtrlF9Click();
    EXPECT_EQ(boxes.texts(), QStringList{vx::numberedErrorMessage(1052, QStringLiteral("Kreditoriaus"),
                                                                  QStringLiteral("TIEK"), {}, 0)});
    EXPECT_EQ(vxtest::newestForm<TDrCrForm>(main_), nullptr);
    // The refusal comes before the link is checked, so even a dead number stays as it was.
    EXPECT_EQ(stored(at).DebtLinkNo, 999999);

    // In this mode the C card on 4430 did not count; the D card is what lets the command get as
    // far as checking the link.
    docs.addCard('D', "4480", "TIEK", "6000");
    boxes.clear();
    f->CtrlF9Click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(vxtest::newestForm<TDrCrForm>(main_), nullptr);
    EXPECT_EQ(stored(at).DebtLinkNo, 0) << "the line it named is gone";
    EXPECT_TRUE(f->isEnabled());
}

TEST_F(PaymentOrderLinks, AltF9PutsTheOrderOnThePayeesAccountablePersonCard)
{
    const int32_t at = order("MP-5", "JONAS");
    auto f = showing(at);
    ASSERT_TRUE(f->Button(bbiON_ACC)->isEnabled());
    whenWaiting<TOnAccForm>(main_, *f, [](TOnAccForm& card) {
        EXPECT_EQ(card.ldMode, ldEDIT);
        ASSERT_EQ(card.sgLines->rowCount(), 4);
        // The order's line comes last, at index 3 of the four rows, with the 100 in the paid
        // column and the cell tagged with the order's file.
        EXPECT_EQ(card.sgLines->Cells(TOnAccForm::colPaid, 3), QStringLiteral("100,00"));
        EXPECT_EQ(card.cellTag(TOnAccForm::colDoc, 3).toInt(), int(dbMPTH));
        card.EditSave();
    });
    f->AltF9Click();
    EXPECT_TRUE(f->Button(bbiON_ACC)->isEnabled());
    const int32_t link = stored(at).oaLinkNo;
    ASSERT_NE(link, 0);
    // There is no entry and no debt line, so only the person's part remains, with the blank that
    // otherwise separates it from the text before it.
    EXPECT_EQ(f->sOrderLinks->text(), QStringLiteral(" (Jonas Jonaitis)"));
}

TEST_F(PaymentOrderLinks, StatusLines)
{
    const int32_t own = entry();
    const int32_t other = entry();
    // A linked line counts only if it names the order's own document. The code "   7" matches the
    // order from paymentOrder(); the lines for 8 and 9 are there to be passed over.
    const int32_t line = debtLine("   7", other);
    const int32_t foreign = debtLine("8");
    const int32_t person = docs.addOnAccLine({"JONAS", 5, 20240610, units(100), dbMPTH, "   7"});
    // NIEKAS has no card to take a name from, so the status line shows the bare code.
    const int32_t nobody = docs.addOnAccLine({"NIEKAS", 0, 20240610, units(100), dbMPTH, "   7"});
    const int32_t otherDoc = docs.addOnAccLine({"JONAS", 6, 20240610, units(100), dbMPTH, "9"});
    // The cases combine the links: a foreign debt line alone shows nothing, yet together with the
    // order's own entry it still gives the wording for debts. The person's part is added at the
    // end, and the lock's word goes in front.
    struct Case {
        const char* Name;
        std::function<void(mp_trans_header_record_type&)> Set;
        QString Text;
    } cases[] = {
        {"own entry", [&](auto& mp) { mp.TransNo = own; }, QStringLiteral("UŽREGISTRUOTAS ") + reference(own)},
        {"debt line's entry", [&](auto& mp) { mp.DebtLinkNo = line; },
         QStringLiteral("Užreg.skolose & ") + reference(other)},
        {"foreign line", [&](auto& mp) { mp.DebtLinkNo = foreign; }, QString()},
        {"foreign line, own entry", [&](auto& mp) { mp.DebtLinkNo = foreign, mp.TransNo = own; },
         QStringLiteral("Užreg.skolose & ") + reference(own)},
        {"person", [&](auto& mp) { mp.oaLinkNo = person, mp.TransNo = own; },
         QStringLiteral("UŽREGISTRUOTAS ") + reference(own) + QStringLiteral(" (Jonas Jonaitis)")},
        {"person without a card", [&](auto& mp) { mp.oaLinkNo = nobody; }, QStringLiteral(" (NIEKAS)")},
        {"another document's line", [&](auto& mp) { mp.oaLinkNo = otherDoc; }, QString()},
        {"locked", [&](auto& mp) { mp.TransNo = own, mp.Status = 'A'; },
         QStringLiteral("UŽFIKSUOTAS: UŽREGISTRUOTAS ") + reference(own)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh order for each case, so that the links set by one do not reach the next.
        mp_trans_header_record_type mp = paymentOrder();
        c.Set(mp);
        EXPECT_EQ(vx::paymentOrderLinksText(mp, {file(dbGLTH), file(dbDCLN), &file(dbOALN), &file(dbOAHD)}), c.Text);
    }
}

TEST_F(PaymentOrderLinks, AltF2HandsTheRangeToTheExport)
{
    order("MP-1");
    // The middle one of three, so a range that reached to the first or the last order would be
    // noticed.
    const int32_t second = order("MP-2");
    order("MP-3");
    std::unique_ptr<TMpThForm> f(open<TMpThForm>());
    // Brings the window to the state without a current order, which the zero ldDataRef confirms.
    f->Clear();
    f->SetData();
    ASSERT_EQ(f->ldDataRef, 0);
    ASSERT_TRUE(f->Button(bbiSEND)->isEnabled());
    QString from, to;
    char type = 0;
    // The hook receives the prepared export dialog, so its fields can be read without anyone
    // answering it. It stays set for both the click and the key press.
    f->RunSendForm = [&](TMPSendForm& s) {
        from = s.elFrMP->text();
        to = s.elToMP->text();
        type = s.mpType;
    };
    f->Button(bbiSEND)->click();
    EXPECT_EQ(from, QStringLiteral("MP-1")) << "no current order: the first";
    EXPECT_EQ(to, QStringLiteral("MP-1")) << "the order in view alone, not every later one";
    EXPECT_EQ(type, 'B');

    // Alt+F2 from the keyboard, on the order shown.
    ASSERT_TRUE(f->ShowRecordAt(second));
    // The key goes to the widget that has the focus, as from a real keyboard, or to the window
    // itself when none has it.
    QWidget* target = f->focusWidget() ? f->focusWidget() : f.get();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &press);
    EXPECT_EQ(from, QStringLiteral("MP-2"));
    EXPECT_EQ(to, QStringLiteral("MP-2"));
    EXPECT_EQ(f->ldDataRef, second) << "the order is shown again";
    EXPECT_EQ(f->elNo->text().trimmed(), QStringLiteral("MP-2"));
    // The dialogs are gone after use; otherwise one more would hang on the window after each
    // export.
    EXPECT_TRUE(f->findChildren<TMPSendForm*>().isEmpty());
}

// A numbered order is stored right-aligned; the export's range shows its number bare.
TEST_F(PaymentOrderLinks, RegressAltF2HandsANumberedOrderWithoutItsLeadingBlanks)
{
    // Eight blanks and a 2; both ends of the range have to come out as the bare digit.
    const int32_t at = order("        2");
    std::unique_ptr<TMpThForm> f(open<TMpThForm>());
    ASSERT_TRUE(f->ShowRecordAt(at));
    QString from, to;
    f->RunSendForm = [&](TMPSendForm& s) {
        from = s.elFrMP->text();
        to = s.elToMP->text();
    };
    f->Button(bbiSEND)->click();
    EXPECT_EQ(from, QStringLiteral("2"));
    EXPECT_EQ(to, QStringLiteral("2"));
}

}  // namespace

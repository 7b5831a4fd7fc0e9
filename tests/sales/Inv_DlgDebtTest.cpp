// The invoice dialog's debt link (Ctrl+F9): the invoice's line on the buyer's card, the
// card chosen among several, the set-off on a card the company owes, the link stored after
// a save and cleared once its card is gone.
#include "InvoiceFormFixture.h"

#include "data/DUtils.h"
#include "data/DrCr_Dat.h"
#include "data/lBtrErr.h"
#include "debts/DrCr_Dlg.h"
#include "data/GnrlSettings.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/MessageBoxRecorder.h"
#include "support/WhenWaiting.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace {

using vxtest::InvoiceForm;
using vxtest::units;
using vxtest::whenWaiting;

class InvoiceDebtLink : public InvoiceForm {
protected:
    InvoiceDebtLink()
    {
        addAccount({.Code = "2410", .Group = 'T'});
        addAccount({.Code = "2411", .Group = 'T'});
        addAccount({.Code = "4430", .Group = 'K'});
        addAccount({.Code = "90", .Group = 'K'});
        changeSettings("DEFAULT INVOICE", [](QByteArray& r) {
            code_type c{};
            c.setRaw("2410");
            std::memcpy(r.data() + vx::gnrl::CreditSalesAcctAt, c.Chars, sizeof c.Chars);
        });
    }
    // An issued sale of 121,00 on 31 January 2024, to pay in 30 days.
    int32_t sale(char aStatus = invsISSUED, invoice_linked_credit_record_type aLink = {}, const char* aCode = "SF-1")
    {
        const int32_t at = addInvoice(
            {.Code = aCode, .Date = 20240131, .Status = aStatus, .Mode = invmISSUED, .Amount = units(121)},
            {{"", 1, 12100}});
        file(dbINVC).GetDirect(at);
        auto& h = *static_cast<invoice_header_record_type*>(file(dbINVC).Data());
        h.DueDays = 30;
        h.LinkedCredit = aLink;
        file(dbINVC).UpdateRecord();
        return at;
    }
    invoice_linked_credit_record_type storedLink(int32_t aAt)
    {
        file(dbINVC).GetDirect(aAt);
        return static_cast<const invoice_header_record_type*>(file(dbINVC).Data())->LinkedCredit;
    }
    std::vector<QByteArray> records(db_type aDb)
    {
        std::vector<QByteArray> out;
        TVexaBtrieve& f = file(aDb);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
            out.emplace_back(static_cast<const char*>(f.Data()), f.RecSize());
        return out;
    }
    void setDrCrMode(uint8_t aMode, char aInterClearing)
    {
        changeSettings("DEFAULT CR MODE", [aMode](QByteArray& r) { r[vx::gnrl::DrCrModeAt] = char(aMode); });
        changeSettings("DEFAULT INVOICE", [aInterClearing](QByteArray& r) { r[vx::gnrl::InterClearingAt] = aInterClearing; });
    }

    vxtest::MessageBoxRecorder boxes;
};

TEST_F(InvoiceDebtLink, ABuyerWithoutACardGetsOneWithTheInvoicesLine)
{
    const int32_t at = sale();
    TInvcForm* f = showing(at);
    ASSERT_TRUE(enabled(f, bbiDR_CR));
    whenWaiting<TDrCrForm>(main_, *f, [f](TDrCrForm& card) {
        EXPECT_FALSE(f->isEnabled());
        EXPECT_FALSE(f->dcForm.isNull());
        EXPECT_EQ(card.ldMode, ldADD);
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("2410"));
        EXPECT_EQ(card.elCode->text(), QStringLiteral("PIRK"));
        EXPECT_EQ(card.lnMode, crlnTAKEN);
        EXPECT_EQ(card.ts1_elDebit->text(), QStringLiteral("121,00"));
        EXPECT_EQ(card.ts1_eDocNo->text(), QStringLiteral("SF-1"));
        EXPECT_EQ(card.ts1_eNotes->text(), QStringLiteral("Apmokėti iki ") + IntDate2Str(20240301));
        card.EditSave();  // the line
        card.elAccount->setText(QStringLiteral("90"));
        card.EditSave();  // the card
    });
    f->LinkedDrCr();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->dcForm.isNull());
    const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    const auto* l = reinterpret_cast<const drcr_line_record_type*>(lines[0].constData());
    const invoice_linked_credit_record_type link = storedLink(at);
    EXPECT_NE(link.HdRecNo, 0);
    EXPECT_EQ(link.LnRecNo, l->No);
    EXPECT_EQ(l->DB, units(121));
    EXPECT_EQ(l->Doc.Db, uint8_t(dbINVC));

    // Again: the card and its line are the linked ones; a cancel keeps the link.
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.ldMode, ldEDIT);
        EXPECT_EQ(card.lnMode, crlnEDIT);
        card.EditCancel();
        card.EditCancel();
    });
    f->LinkedDrCr();
    const invoice_linked_credit_record_type again = storedLink(at);
    EXPECT_EQ(again.HdRecNo, link.HdRecNo);
    EXPECT_EQ(again.LnRecNo, link.LnRecNo);
    EXPECT_EQ(records(dbDCLN), lines);
}

TEST_F(InvoiceDebtLink, TwoReceivableCardsAreOfferedAndCancelChangesNothing)
{
    customers.addCard('C', "2410", "PIRK", "90");
    customers.addCard('C', "2411", "PIRK", "90");
    const int32_t at = sale();
    const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN), invoices = records(dbINVC);
    TInvcForm* f = showing(at);
    boxes.queueAnswer(vx::mrCancel);
    f->LinkedDrCr();
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().back().caption, QStringLiteral("Pasirinkite"));
    QCoreApplication::processEvents();
    EXPECT_EQ(vxtest::newestForm<TDrCrForm>(main_), nullptr);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->dcForm.isNull());
    EXPECT_TRUE(enabled(f, bbiDR_CR));
    EXPECT_EQ(records(dbDCHD), cards);
    EXPECT_EQ(records(dbDCLN), lines);
    EXPECT_EQ(records(dbINVC), invoices);
}

TEST_F(InvoiceDebtLink, WithSetOffTheSaleIsARepaymentOnThePayableCard)
{
    setDrCrMode(0, 'T');
    customers.addCard('C', "4430", "PIRK", "90");
    TInvcForm* f = showing(sale());
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.ldMode, ldEDIT);
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("4430"));
        EXPECT_EQ(card.lnMode, crlnRETURNED);
        EXPECT_EQ(card.ts1_elCredit->text(), QStringLiteral("121,00"));
        EXPECT_EQ(card.ts1_elDebit->text(), QString());
        card.EditCancel();
        card.EditCancel();
    });
    f->LinkedDrCr();

    // Without the set-off the buyer gets a card of its own.
    setDrCrMode(0, 'N');
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.ldMode, ldADD);
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("2410"));
        card.EditCancel();
        card.EditCancel();
    });
    f->LinkedDrCr();
}

TEST_F(InvoiceDebtLink, AVanishedCardClearsTheLink)
{
    const int32_t gone = customers.addCard('C', "2411", "KITAS", "90");
    ASSERT_TRUE(file(dbDCHD).GetDirect(gone));
    file(dbDCHD).DeleteRecord();
    const int32_t at = sale(invsISSUED, {gone, 4242});
    TInvcForm* f = showing(at);
    boxes.queueAnswer(vx::mrYes);  // the line typed is given up
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) {
        EXPECT_EQ(card.ldMode, ldADD) << "a card of the buyer's own";
        card.close();
    });
    f->LinkedDrCr();
    const invoice_linked_credit_record_type link = storedLink(at);
    EXPECT_EQ(link.HdRecNo, 0);
    EXPECT_EQ(link.LnRecNo, 0);
}

TEST_F(InvoiceDebtLink, AFailedStoreOfTheLinkLeavesTheInvoiceAndTheDialogAsTheyWere)
{
    const int32_t gone = customers.addCard('C', "2411", "KITAS", "90");
    ASSERT_TRUE(file(dbDCHD).GetDirect(gone));
    file(dbDCHD).DeleteRecord();
    const int32_t at = sale(invsISSUED, {gone, 4242});
    const std::vector<QByteArray> invoices = records(dbINVC);
    TInvcForm* f = showing(at);
    boxes.queueAnswer(vx::mrYes);
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) { card.close(); });
    {
        vxtest::BtrieveFault fault("update:1:ioerr");
        EXPECT_ANY_THROW(f->LinkedDrCr());
    }
    EXPECT_EQ(records(dbINVC), invoices);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->dcForm.isNull());
    EXPECT_TRUE(enabled(f, bbiDR_CR));
    EXPECT_EQ(f->CurInvc().LinkedCredit.HdRecNo, gone) << "the shown record as stored";
}

TEST_F(InvoiceDebtLink, StatusesWithoutADebtOpenNoCard)
{
    const char* codes[] = {"SF-1", "SF-2", "SF-3", "SF-4"};
    int i = 0;
    for (const char s : {invsPREPARED, invsWRITTEN_OFF, invsORDERED, invsMOVED}) {
        SCOPED_TRACE(s);
        TInvcForm* f = showing(sale(s, {}, codes[i++]));
        EXPECT_FALSE(enabled(f, bbiDR_CR));
        f->LinkedDrCr();
        EXPECT_EQ(vxtest::newestForm<TDrCrForm>(main_), nullptr);
        EXPECT_TRUE(f->isEnabled());
    }
}

TEST_F(InvoiceDebtLink, ALineDeletedOnTheCardGoesWithTheInvoicesLinkOrNotAtAll)
{
    const int32_t card = customers.addCard('C', "2410", "PIRK", "90");
    const auto store = [this] { return std::vector{records(dbINVC), records(dbDCHD), records(dbDCLN)}; };
    const int32_t at = sale(invsISSUED, {}, "SF-1");
    TInvcForm* f = showing(at);
    std::vector<std::vector<QByteArray>> before;
    // The invoice registered as a user would: its line on the card, linked.
    const auto registered = [&] {
        whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& form) {
            form.EditSave();
            form.EditSave();
        });
        f->LinkedDrCr();
        ASSERT_NE(storedLink(at).LnRecNo, 0);
        before = store();
    };
    registered();
    vxtest::FaultLoopOptions options;
    options.Completed = [&] {
        EXPECT_EQ(storedLink(at).LnRecNo, 0) << "the link went with its line";
        EXPECT_EQ(storedLink(at).HdRecNo, card);
        EXPECT_TRUE(records(dbDCLN).empty());
        registered();
    };
    const int failures = vxtest::faultLoop(
        {"insert", "update", "delete", "commit"},
        [&] {
            const auto step = [](TDrCrForm& form) {
                form.LineCancel();  // the invoice's line back from the page as shown
                form.LineDelete();
            };
            return vxtest::registrationRun<TDrCrForm>(main_, *f, boxes, step, [&] { f->LinkedDrCr(); });
        },
        [&] {
            EXPECT_EQ(store(), before);
            EXPECT_NE(f->CurInvc().LinkedCredit.LnRecNo, 0) << "the shown invoice as stored";
        },
        options);
    EXPECT_GE(failures, 3) << "the line's delete, the card's total, the invoice's link and the commit can each fail";
}

TEST_F(InvoiceDebtLink, EachFailedWriteOfTheCardsSaveLeavesTheLineAndTheLinkAsBefore)
{
    const int32_t card = customers.addCard('C', "2410", "PIRK", "90");
    const auto store = [this] { return std::vector{records(dbINVC), records(dbDCHD), records(dbDCLN)}; };
    int invoices = 0;
    std::string number;
    int32_t at = 0;
    TInvcForm* f = nullptr;
    std::vector<std::vector<QByteArray>> before;
    // Each kind on an invoice of its own.
    const auto next = [&] {
        number = "SF-" + std::to_string(++invoices);
        at = sale(invsISSUED, {}, number.c_str());
        f = showing(at);
        before = store();
    };
    next();
    vxtest::FaultLoopOptions options;
    options.Completed = [&] {
        const invoice_linked_credit_record_type link = storedLink(at);
        EXPECT_EQ(link.HdRecNo, card);
        bool linked = false;
        for (const QByteArray& r : records(dbDCLN)) {
            const auto* l = reinterpret_cast<const drcr_line_record_type*>(r.constData());
            linked = linked || (l->No == link.LnRecNo && l->Doc.Code.raw() == number.c_str());
        }
        EXPECT_TRUE(linked) << "the invoice links its own line";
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
            EXPECT_EQ(f->CurInvc().LinkedCredit.LnRecNo, 0) << "the shown invoice as stored";
        },
        options);
    EXPECT_GE(failures, 4) << "the line, the card's total, the invoice's link and the commit can each fail";
}

}  // namespace

// The debt line made with the save, its card waited on, or its registration left pending.
class InvoiceSaveDebt : public InvoiceDebtLink {
protected:
    static constexpr uint8_t kUnasked = 1 | 2 | 4 | 8 | 16 | 32;  // the debt line made without a question
    static constexpr uint8_t kAsked = 1 | 2 | 16 | 32;            // the debt question asked
    void setQuestions(uint8_t aFlags)
    {
        changeSettings("DEFAULT INVOICE", [aFlags](QByteArray& r) { r[vx::gnrl::QuestionFlagsAt] = char(aFlags); });
    }
    // A prepared sale of 121,00, shown.
    int32_t prepared(const char* aCode = "SF-1")
    {
        return addInvoice({.Code = aCode, .Date = 20240131, .Status = invsPREPARED, .Mode = invmNONE, .Amount = units(121)},
                          {{"", 1, 12100}});
    }
    // The shown invoice saved as issued, as a user would save it.
    void issue(TInvcForm* f)
    {
        f->EditStart();
        f->rgStatus->button(InvoiceLetterIndex(InvoiceStatuses, invsISSUED))->setChecked(true);
        f->ChangesPending = true;
        f->EditSave();
    }
    invoice_header_record_type stored(int32_t aAt)
    {
        file(dbINVC).GetDirect(aAt);
        return *static_cast<const invoice_header_record_type*>(file(dbINVC).Data());
    }
    // The invoice's own line on the buyer's card, as the file holds it; nullopt when none.
    std::optional<drcr_line_record_type> lineOf(const char* aCode)
    {
        for (const QByteArray& r : records(dbDCLN)) {
            const auto* l = reinterpret_cast<const drcr_line_record_type*>(r.constData());
            if (l->Doc.Db == dbINVC && l->Doc.Code.raw() == aCode)
                return *l;
        }
        return std::nullopt;
    }
};

// Made without a question, the line is written by the save itself, with no card shown, on
// the buyer's card or on a new one; each write of that save failing leaves every file it
// writes as before and the dialog editing, and the save done again makes both.
TEST_F(InvoiceSaveDebt, ALineMadeWithoutAQuestionIsSavedWithTheInvoiceOrNotAtAll)
{
    setQuestions(kUnasked);
    // The files the card opens are there, so that the writes failed are the save's.
    for (db_type db : {dbGLJL, dbTRAN, dbCUST, dbRATE, dbOAHD, dbOALN})
        file(db);
    struct Case {
        const char* Name;
        bool SetOff;  // the company owes the buyer on a card of its own, and sales are set off
    };
    for (const Case c : {Case{"on the buyer's card", false}, Case{"set off on the card the company owes", true}}) {
        SCOPED_TRACE(c.Name);
        const auto store = [this] { return std::vector{records(dbINVC), records(dbINLN), records(dbDCHD), records(dbDCLN), records(dbCUST)}; };
        int32_t at = 0;
        TInvcForm* f = nullptr;
        std::vector<std::vector<QByteArray>> before;
        // Anew for each kind of write; a failed save is saved again from the dialog it left.
        bool staged = false;
        const auto stage = [&] {
            if (staged)
                return;
            for (db_type db : {dbINVC, dbINLN, dbDCHD, dbDCLN})
                clearFile(db);
            setDrCrMode(0, c.SetOff ? 'T' : 'N');
            customers.addCard('C', c.SetOff ? "4430" : "2410", "PIRK", "90");
            at = prepared();
            f = showing(at);
            before = store();
            staged = true;
        };
        const int failures = vxtest::faultLoop(
            {"insert", "update", "commit"},
            [&] { return vxtest::faultedSave(*f, [&] { issue(f); }); },
            [&] { vxtest::expectUnsaved(store(), before, *f); },
            {.Prepare = stage,
             .Completed =
                 [&] {
                     staged = false;
                     const invoice_header_record_type h = stored(at);
                     EXPECT_EQ(h.Status, invsISSUED);
                     const std::optional<drcr_line_record_type> l = lineOf("SF-1");
                     ASSERT_TRUE(l.has_value()) << "the invoice's line on the card";
                     EXPECT_EQ(c.SetOff ? l->CR : l->DB, units(121));
                     EXPECT_EQ(h.LinkedCredit.LnRecNo, l->No);
                     EXPECT_NE(h.LinkedCredit.HdRecNo, 0);
                     EXPECT_EQ(h.DebtPending, 0);
                     EXPECT_EQ(records(dbDCHD).size(), 1u);
                     EXPECT_FALSE(TInvcForm::DebtLinePending(h));
                     QCoreApplication::processEvents();
                     for (TDrCrForm* card : main_.findChildren<TDrCrForm*>())
                         EXPECT_FALSE(card->isVisible()) << "no card is shown for a line no one is asked about";
                 },
             .Limit = 59});
        EXPECT_GE(failures, 4) << "the header, the lines, the card's line and total, the link and the commit";
    }
}

// Asked and answered Yes, the card waits for its user; left unsaved, the invoice keeps the
// mark that its line is still to be made, says so in its status line and offers to finish it
// when shown anew; the line saved from that offer ends the mark. Answered No, no mark stays.
TEST_F(InvoiceSaveDebt, ACardLeftUnsavedLeavesTheInvoiceWaitingForItsLine)
{
    setQuestions(kAsked);
    customers.addCard('C', "2410", "PIRK", "90");
    const int32_t at = prepared();
    TInvcForm* f = showing(at);
    boxes.queueAnswer(vx::mrYes);  // "Ar atlikti įrašą skolų įmonei …?"
    whenWaiting<TDrCrForm>(main_, *f, [this](TDrCrForm& card) {
        EXPECT_TRUE(card.emp) << "the invoice's line on the page";
        boxes.queueAnswer(vx::mrYes);  // the changes given up
        card.close();
    });
    issue(f);
    ASSERT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_FALSE(lineOf("SF-1").has_value());
    EXPECT_TRUE(TInvcForm::DebtLinePending(stored(at))) << "an issued invoice waiting for its line is marked";
    EXPECT_TRUE(f->statusText->text().contains(QStringLiteral("Neužregistruota skolose"))) << f->statusText->text().toStdString();

    // Shown anew: the offer, and its Yes opens the card; the line's Save saves the card.
    boxes.clear();
    boxes.queueAnswer(vx::mrYes);
    f = showing(at);  // the offer is asked once the showing is over
    whenWaiting<TDrCrForm>(main_, *f, [](TDrCrForm& card) { card.EditSave(); });
    for (int i = 0; i < 5 && !lineOf("SF-1"); ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("Ar užregistruoti dabar?"))) << boxes.texts().join(u'|').toStdString();
    const std::optional<drcr_line_record_type> l = lineOf("SF-1");
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(stored(at).LinkedCredit.LnRecNo, l->No);
    EXPECT_EQ(stored(at).DebtPending, 0) << "the stored line ends the mark";

    // Made without a question but needing its user (a new card wants its counter account):
    // the card waits, and the invoice is marked while it does.
    setQuestions(kUnasked);
    const int32_t third = addInvoice({.Code = "SF-3", .Buyer = "KITAS", .Date = 20240131, .Status = invsPREPARED,
                                      .Mode = invmNONE, .Amount = units(121)},
                                     {{"", 1, 12100}});
    customers.addCustomer({.Code = "KITAS"});
    f = showing(third);
    bool markedWhileWaiting = false;
    whenWaiting<TDrCrForm>(main_, *f, [&](TDrCrForm& card) {
        markedWhileWaiting = TInvcForm::DebtLinePending(stored(third));
        EXPECT_EQ(card.ldMode, ldADD);
        card.elAccount->setText(QStringLiteral("90"));
        card.EditSave();  // the line page's Save: the new card with its line
    });
    issue(f);
    EXPECT_TRUE(markedWhileWaiting);
    ASSERT_TRUE(lineOf("SF-3").has_value());
    EXPECT_EQ(stored(third).LinkedCredit.LnRecNo, lineOf("SF-3")->No);
    EXPECT_EQ(stored(third).DebtPending, 0);
    setQuestions(kAsked);

    // A second invoice whose debt question is answered No is not marked.
    const int32_t second = prepared("SF-2");
    f = showing(second);
    boxes.queueAnswer(vx::mrNo);
    issue(f);
    ASSERT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_EQ(stored(second).DebtPending, 0);
    EXPECT_FALSE(lineOf("SF-2").has_value());
}

// Tried as a user would: the invoice saved issued with clicks, the debt question answered, the
// card's line page's Save clicked once, the card closed (nothing to lose, no question), and the
// card opened again with Ctrl+F9 from the invoice: the line is there. A card opened by itself,
// whose line page's Save keeps the line on the card only, says in its status line that the card
// is not yet saved, and leaving it asks.
TEST_F(InvoiceSaveDebt, TheCardsLinePageSaveKeepsTheLineThroughCloseAndReopen)
{
    setQuestions(kAsked);
    customers.addCard('C', "2410", "PIRK", "90");
    const int32_t at = prepared();
    TInvcForm* f = showing(at);
    f->resize(1000, 700);
    f->show();
    f->Button(bbiEDIT)->click();
    ASSERT_EQ(f->ldMode, ldEDIT);
    f->rgStatus->button(InvoiceLetterIndex(InvoiceStatuses, invsISSUED))->click();
    boxes.queueAnswer(vx::mrYes);  // "Ar atlikti įrašą skolų įmonei …?"
    bool savedAtOnce = false;
    QString note;
    whenWaiting<TDrCrForm>(main_, *f, [&](TDrCrForm& card) {
        EXPECT_TRUE(card.isVisible());
        ASSERT_TRUE(card.emp) << "the invoice's line on the page";
        card.Button(bbiSAVE)->click();  // the line page's Save
        savedAtOnce = card.ldMode == ldLOOKUP;
        note = card.lLinesNote->isVisible() ? card.lLinesNote->text() : QString();
        const int asked = boxes.shown().size();
        card.close();
        EXPECT_EQ(boxes.shown().size(), asked) << "a saved card closes without a question";
    });
    f->Button(bbiSAVE)->click();
    ASSERT_EQ(f->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(savedAtOnce) << "the line page's Save saved the card with its line";
    EXPECT_NE(note, TDrCrForm::UnsavedLinesNote());
    ASSERT_TRUE(lineOf("SF-1").has_value());
    EXPECT_FALSE(TInvcForm::DebtLinePending(stored(at)));

    // Opened again from the invoice: its saved line is on the card, opened on the line page.
    int32_t shownNo = 0;
    QString shownDoc, shownDebit;
    whenWaiting<TDrCrForm>(main_, *f, [&](TDrCrForm& card) {
        if (card.emp) {
            shownNo = card.emp->Line.No;
            shownDoc = card.ts1_eDocNo->text();
            shownDebit = card.ts1_elDebit->text();
        }
        card.EditCancel();  // the line page
        card.EditCancel();  // the card
    });
    ASSERT_TRUE(enabled(f, bbiDR_CR));
    // The key goes where a user's would: to the control that has the focus.
    QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(shownNo, lineOf("SF-1")->No);
    EXPECT_EQ(shownDoc, QStringLiteral("SF-1"));
    EXPECT_EQ(shownDebit, QStringLiteral("121,00"));
    EXPECT_EQ(records(dbDCLN).size(), 1u);

    // The buyer's card opened by itself: a new line saved on its page is not yet the card's.
    auto* card = new TDrCrForm(&main_);
    card->resize(900, 600);
    card->ShowBuilt();
    ASSERT_TRUE(card->ShowRecordAt(stored(at).LinkedCredit.HdRecNo));
    card->Button(bbiEDIT)->click();
    ASSERT_EQ(card->ldMode, ldEDIT);
    card->Button(bbiUP)->click();  // a new debt line
    ASSERT_TRUE(card->emp);
    card->ts1_elDebit->setText(QStringLiteral("5,00"));
    card->Button(bbiSAVE)->click();
    EXPECT_EQ(card->ldMode, ldEDIT) << "a card of its own keeps its two steps";
    EXPECT_EQ(card->lLinesNote->text(), TDrCrForm::UnsavedLinesNote());
    EXPECT_TRUE(card->lLinesNote->isVisible()) << "the note is on the screen";
    boxes.clear();
    boxes.queueAnswer(vx::mrYes);
    card->close();
    EXPECT_TRUE(boxes.texts().join(u'|').contains(QStringLiteral("Pakeitimai bus neišsaugoti")))
        << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(records(dbDCLN).size(), 1u) << "the line left unsaved is not on the card";
    delete card;
}

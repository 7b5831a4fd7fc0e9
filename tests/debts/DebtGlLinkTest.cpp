// The journal link of debt lines: the proposal a line makes by its amounts, the card's side
// and the entries of "DEFAULT CREDIT" (with and without a standard transaction), and the
// card's Ctrl+F10 and Ctrl+F8 with the journal-entry form: a document's entry opened but
// not linked, a proposal saved and linked, a link removed and its entry deleted with the save.
#include "debts/DebtGlProposal.h"

#include "data/MyErrors.h"
#include "debts/DebtCardFixture.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/TGL_Dlg.h"
#include "support/GlPostings.h"
#include "support/PackedField.h"
#include "support/StdTransFiles.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vxtest::units;

using vxtest::Posting;
using vxtest::postings;

// Follows a debt line from its amounts to a journal entry and back. The first tests call the
// proposal code directly and compare postings, journal and texts. The later ones drive the card
// form: they start an edit, choose a line, and press Ctrl+F10 or the button that removes a link,
// then look at the line's TransNo, the card's list of inserted entries and the journal itself.
// Ctrl+F10 returns only when the journal-entry form is done, so the steps inside that form must be
// scheduled before the key is sent.
drcr_line_record_type lineOf(int64_t aDb, int64_t aCr)
{
    drcr_line_record_type l{};
    l.Date = 20240610;
    l.DB = aDb;
    l.CR = aCr;
    l.Doc.Db = dbINVC;
    l.Doc.Code.setRaw("SF-9");
    l.Notes.setText(QStringLiteral("Prekės"));
    return l;
}

class DebtGlLink : public vxtest::DebtCardFixture {
protected:
    // The counter account is 90 on whatever card is asked for; only the side and the control
    // account vary. Errors from the proposal pass through to the caller, which the test of bad
    // standard transactions relies on.
    vx::GlProposal proposalOf(const drcr_line_record_type& aLine, char aSide, const char* aCtrl = "2410")
    {
        vx::DebtGlCard card;
        card.Side = aSide;
        card.CtrlAcct.setRaw(aCtrl);
        card.Account.setRaw("90");
        card.Code.setRaw("PIRK");
        return vx::debtLineProposal(aLine, card, {file(dbGLJL), file(dbTRAN), file(dbACCT), file(dbCUST)});
    }
    // Only the fourth entry differs, in its journal KASA and the optional standard transaction. A
    // test that wants to see either needs a line that picks entry 4, such as a credit on side T.
    void useEntries(const char* aTran4 = "")
    {
        vxtest::CreditSettings credit;
        credit.Entries = {{{"BENDR", ""}, {"BENDR", ""}, {"BENDR", ""}, {"KASA", aTran4}}};
        putCredit(credit);
    }
    // Only direct children of the main window are looked at, and the last one is taken, which is
    // the one added latest.
    TGLForm* openGlForm() const
    {
        const auto forms = main_.findChildren<TGLForm*>(Qt::FindDirectChildrenOnly);
        return forms.isEmpty() ? nullptr : forms.back();
    }
    // Runs aStep once the card waits for its journal-entry form (the card is disabled then).
    void whenWaiting(TDrCrForm* aCard, std::function<void(TGLForm&)> aStep)
    {
        // Call this before the action that opens the form. The action blocks while it runs its own
        // event loop, and the timer fires inside that loop.
        auto* poll = new QTimer(&main_);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, aCard, step = std::move(aStep)] {
            // The card is still enabled until it starts to wait, so these ticks do nothing and the
            // next one looks again 5 ms later.
            if (aCard->isEnabled())
                return;
            // Stopping first keeps the step from running twice if it processes events itself. The
            // timer is deleted later because this code is running inside its own signal.
            poll->stop();
            poll->deleteLater();
            if (TGLForm* form = openGlForm())
                step(*form);
            else
                ADD_FAILURE() << "no journal-entry form";
        });
        poll->start();
        // If the step leaves the form open, for instance after a refused save, the form is deleted
        // after 20 seconds, so that the test fails instead of hanging.
        QTimer::singleShot(20000, &main_, [this] { qDeleteAll(main_.findChildren<TGLForm*>(Qt::FindDirectChildrenOnly)); });
    }
    // Selecting a row from code is not a click, so the click handler is called by hand. The
    // assertion leaves only this helper, not the test that called it.
    void choose(TDrCrForm* f, const char* aDoc)
    {
        const int32_t at = indexOfDoc(f, aDoc);
        ASSERT_GE(at, 0) << aDoc;
        f->lbLines->setCurrentRow(at);
        f->lbLinesClick();
    }
};

TEST_F(DebtGlLink, EntryFollowsTheAmountsSignAndTheCardsSide)
{
    // A debit takes the odd entry and a credit the even one: 3 and 4 on sides T and K, 1 and 2 on
    // side l.
    const struct {
        int64_t db, cr;
        char side;
        int entry;
    } cases[] = {{units(100), 0, 'T', 3}, {0, units(100), 'T', 4}, {units(100), 0, 'K', 3},
                 {0, units(100), 'K', 4}, {units(100), 0, 'l', 1}, {0, units(100), 'l', 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.side) + std::to_string(c.db));
        EXPECT_EQ(vx::debtGlEntry(lineOf(c.db, c.cr), c.side, false), c.entry);
    }
}

TEST_F(DebtGlLink, LineAmountsGoToTheCardsAccountsAndTheRestToThePlaceholder)
{
    useEntries();
    // DB goes to the control account and CR to the counter account, and D takes whatever balances
    // them. For the payment, DB of -100 credits 2410 with 100, CR of 50 credits 90 with 50, and D
    // is debited with 150. On sides K and l a positive DB is a credit instead.
    const struct {
        const char* name;
        int64_t db, cr;
        char side;
        std::vector<Posting> expected;
    } cases[] = {
        {"an invoice on a debtor's card", units(100), 0, 'T',
         {{"2410", units(100), 0}, {"D", 0, units(100)}}},
        {"a payment beyond the debt", -units(100), units(50), 'T',
         {{"2410", 0, units(100)}, {"90", 0, units(50)}, {"D", units(150), 0}}},
        {"an invoice on a creditor's card", units(100), 0, 'K',
         {{"90", 0, units(100)}, {"D", units(100), 0}}},
        {"a supplier's invoice", units(100), 0, 'l', {{"4430", 0, units(100)}, {"D", units(100), 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vx::GlProposal p = proposalOf(lineOf(c.db, c.cr), c.side, c.side == 'l' ? "4430" : c.side == 'K' ? "90" : "2410");
        EXPECT_EQ(postings(p), c.expected);
    }
}

TEST_F(DebtGlLink, StandardTransactionSpreadsThePaymentAndNamesTheJournal)
{
    vxtest::addStdTrans(*this, "APM", {{"2710", 'D', "A0"}});
    useEntries("APM");
    // DB of -100 and CR of 50 net to -150, which on side T picks entry 4 and with it the
    // transaction APM. Its one line replaces the placeholder: 2710 is debited with the full 150.
    const vx::GlProposal p = proposalOf(lineOf(-units(100), units(50)), 'T');
    EXPECT_EQ(postings(p), (std::vector<Posting>{{"2410", 0, units(100)}, {"90", 0, units(50)}, {"2710", units(150), 0}}))
        << "A0 is 15000 cents";
    EXPECT_EQ(p.Journal, QStringLiteral("KASA"));
    EXPECT_EQ(p.TransDate, 20240610);
    EXPECT_EQ(p.Proprty, QStringLiteral("PIRK"));
    const QStringList description = p.Description.split(u'\n');
    ASSERT_EQ(description.size(), 2);
    EXPECT_EQ(description[0], QStringLiteral("Klientas Klientas PIRK (LT111111111)"));
    // Only the end is compared, which is the note of the line itself; what comes before it is left
    // open.
    EXPECT_TRUE(description[1].endsWith(QStringLiteral(". Prekės"))) << qPrintable(description[1]);
}

TEST_F(DebtGlLink, StandardTransactionThatCannotBeAppliedProposesNothing)
{
    // BLOGA names an account that the chart lacks, and KLAIDA has a formula with an unclosed
    // bracket, so the two fail at different stages with different error numbers.
    vxtest::addStdTrans(*this, "BLOGA", {{"9999", 'D', "A0"}});
    vxtest::addStdTrans(*this, "KLAIDA", {{"2710", 'D', "A0*("}});
    for (const char* tran : {"BLOGA", "KLAIDA"}) {
        SCOPED_TRACE(tran);
        useEntries(tran);
        try {
            proposalOf(lineOf(0, units(100)), 'T');
            // Without this a proposal that raised nothing would pass unnoticed.
            ADD_FAILURE() << "proposed";
        } catch (const EVexadorException& e) {
            if (std::string(tran) == "BLOGA")
                EXPECT_EQ(e.message(), EVexadorException(1052, QStringLiteral("sąskaitos"), QStringLiteral("9999")).message());
            else
                EXPECT_TRUE(e.ErrorCode() == 1033 || e.ErrorCode() == 1034) << e.ErrorCode();
        }
    }
}

TEST_F(DebtGlLink, DocumentsEntryIsOpenedButNotLinked)
{
    const int32_t entry = ownEntry(20240610);
    debts.addInvoice("SF-7", "SAVAS", 20240610, 0, entry);
    debts.addCard('C', "2410", "SAVAS", "90");
    debts.addLine('C', "2410", "SAVAS", 1, 20240610, units(10), 0, {.DocKind = dbINVC, .Doc = "SF-7"});
    TDrCrForm* f = open();
    show(f, "2410", "SAVAS");
    f->EditStart();
    choose(f, "SF-7");
    // The entry reaches the line through its invoice: SF-7 was stored with this number, and the
    // line carries it in docTransNo while its own TransNo stays 0.
    ASSERT_EQ(vxtest::fieldCopy(f->lnList->At(0)->Line.docTransNo), entry);
    whenWaiting(f, [entry](TGLForm& form) {
        EXPECT_EQ(form.ldMode, ldEDIT);
        EXPECT_EQ(form.CurGlTh().HeaderNo, entry);
        // The entry is really changed and saved here, so the checks below show that even a save
        // does not turn the document's entry into the line's link.
        form.sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("2710"));
        form.Button(bbiSAVE)->click();
    });
    f->CtrlF10Click();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(openGlForm(), nullptr);
    EXPECT_EQ(vxtest::fieldCopy(f->lnList->At(0)->Line.TransNo), 0);
    EXPECT_TRUE(f->trnList->Of(dctrINSERTED).empty());
    delete f;
}

TEST_F(DebtGlLink, SavedProposalBecomesTheLinesLinkAndGoesWithACancel)
{
    useEntries();
    // The cancelled round comes first. It drops both the edit and the entry, so the second round
    // finds SF-3 unlinked again and can make a new one.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        TDrCrForm* f = open();
        show(f, "2410", "SKOL");
        f->EditStart();
        choose(f, "SF-3");
        // Filled in by the step while Ctrl+F10 is still waiting, so it can be read as soon as the
        // click returns. It stays 0 if no form came up.
        int32_t made = 0;
        whenWaiting(f, [&made](TGLForm& form) {
            EXPECT_EQ(form.ldMode, ldADD);
            EXPECT_EQ(form.Cell(TGLForm::colAccount, 1), QString()) << "the account to choose is left empty";
            // Row 1 is the placeholder's posting, and it needs a real account before the save.
            form.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("5000"));
            form.Button(bbiSAVE)->click();
            made = form.CurGlTh().HeaderNo;
        });
        f->CtrlF10Click();
        ASSERT_NE(made, 0) << qPrintable(boxes.texts().join(u'|'));
        const int32_t at = indexOfDoc(f, "SF-3");
        EXPECT_EQ(vxtest::fieldCopy(f->lnList->At(at)->Line.TransNo), made);
        // The card remembers the entries made during this edit, and this is how a cancel knows
        // which ones to delete.
        EXPECT_EQ(f->trnList->Of(dctrINSERTED), std::vector<int32_t>{made});
        EXPECT_TRUE(f->ChangesPending);
        if (keep) {
            ASSERT_TRUE(saveOf(f)) << qPrintable(boxes.texts().join(u'|'));
            bool linked = false;
            // Read back from the file and not from the form's list, so the link is shown to have
            // been stored. Document and number must match on the same line.
            for (const drcr_line_record_type& l : stored("2410", "SKOL"))
                linked = linked || (l.Doc.Code.raw() == "SF-3" && l.TransNo == made);
            EXPECT_TRUE(linked);
            EXPECT_TRUE(headerExists(made));
        } else {
            boxes.queueAnswer(1);  // "&Ne": the edit goes, and the entry it made with it
            boxes.queueAnswer(vx::mrYes);
            f->EditCancel();
            EXPECT_EQ(f->ldMode, ldLOOKUP);
            EXPECT_FALSE(headerExists(made));
        }
        delete f;
    }
}

TEST_F(DebtGlLink, RemovedLinkDeletesTheEntryWithTheSave)
{
    const int32_t entry = ownEntry(20240610);
    debts.addLine('C', "2410", "SKOL", 3, 20240610, 0, units(10), {.Doc = "MP-9", .TransNo = entry});
    TDrCrForm* f = open();
    show(f, "2410", "SKOL");
    f->EditStart();
    choose(f, "MP-9");
    EXPECT_TRUE(f->Button(bbiDEL_REG_GL)->isEnabled());
    // The button only clears the number on the line in memory. The entry stays in the journal
    // until EditSave, so a cancel would still find it.
    f->Button(bbiDEL_REG_GL)->click();
    EXPECT_EQ(vxtest::fieldCopy(f->lnList->At(f->iSel)->Line.TransNo), 0);
    EXPECT_TRUE(headerExists(entry)) << "not before the card is saved";
    ASSERT_TRUE(saveOf(f)) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_FALSE(headerExists(entry));
    for (const drcr_line_record_type& l : stored("2410", "SKOL"))
        EXPECT_EQ(vxtest::fieldCopy(l.TransNo), 0) << l.Doc.Code.raw().toStdString();
    delete f;
}

}  // namespace

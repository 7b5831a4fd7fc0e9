// The purchase dialog's journal link (Ctrl+F10) driven as the user would: the proposal
// saved and linked, the linked entry reopened for editing, the entry of the debt line
// opened and made the purchase's own, cancel and close storing nothing, a prepared purchase
// without any, and the waits of several purchases at once.
#include "purchases/PrchLinkFixture.h"

#include "data/GL_Dat.h"
#include "ledger/GlLink.h"
#include "ledger/TGL_Dlg.h"
#include "support/FaultLoop.h"
#include "support/MessageBoxRecorder.h"
#include "support/WhenWaiting.h"

#include <QToolButton>

namespace {

using vxtest::units;
using vxtest::whenWaiting;

// Each test stores a purchase, shows it in the dialog and calls LinkedGlTrans, which comes back
// only once the journal form it opened has been answered. The answer is therefore registered with
// whenWaiting beforehand and runs inside that call. Afterwards the purchase is read back from its
// file, and its TransNo is compared with the header number of the entry that should have been
// saved, or with 0 where nothing should be linked.
class PrchJournalLink : public vxtest::PrchLinkFixture {
protected:
    // PS-1 received: stock 100,00 and VAT 21,00.
    int32_t received(char aStatus = 'G', int32_t aTransNo = 0)
    {
        // aTransNo is stored as given, so a test can plant a number that no entry has; 0 means the
        // purchase has no entry yet.
        purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
        h.Status = aStatus;
        h.TransNo = aTransNo;
        return storePurchase(h, {{"P1", 1, 10000, "P21", units(21), units(100)}});
    }
    int32_t newestHeaderNo()
    {
        // The scan goes through the headers in file order, which need not be number order, so the
        // highest number is kept rather than the last one read. An empty file gives 0.
        int32_t no = 0;
        TVexaBtrieve& f = file(dbGLTH);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
            no = std::max(no, static_cast<const gl_trans_header_record_type*>(f.Data())->HeaderNo);
        return no;
    }

    vxtest::MessageBoxRecorder boxes;
};

TEST_F(PrchJournalLink, TheSavedProposalBecomesTheLinkAndIsReopenedForEditing)
{
    const int32_t at = received();
    const int32_t before = newestHeaderNo();
    TPrchForm* f = showPurchase(at);
    ASSERT_TRUE(f->Button(bbiREG_GL)->isEnabled());
    // This has to come before LinkedGlTrans: the checks in it see the dialog while it waits,
    // disabled and with glForm set, a state that is over when the call returns.
    whenWaiting<TGLForm>(main_, *f, [f](TGLForm& g) {
        EXPECT_FALSE(f->isEnabled());
        EXPECT_FALSE(f->glForm.isNull());
        EXPECT_EQ(g.ldMode, ldADD);
        EXPECT_EQ(g.eJournal->text(), QStringLiteral("BENDR"));
        EXPECT_EQ(g.CurGlTh().Description[0].text(), QStringLiteral("Sąskaita Nr. PS-1"));
        // Only the accounts of the first three rows are compared here; that there is no fourth is
        // checked on the saved lines below.
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 0), QStringLiteral("2010"));
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 1), QStringLiteral("4430"));
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 2), QStringLiteral("2441"));
        g.Button(bbiSAVE)->click();
    });
    f->LinkedGlTrans();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->glForm.isNull());
    EXPECT_EQ(vxtest::newestForm<TGLForm>(main_), nullptr);
    // The highest number stands for the new entry, and the comparison with the number noted at the
    // start proves that an entry was really added.
    const int32_t saved = newestHeaderNo();
    ASSERT_GT(saved, before);
    EXPECT_EQ(storedPurchase(at).TransNo, saved);
    const std::vector<trans_detail_record_type> lines = this->lines(saved);
    ASSERT_EQ(lines.size(), 3u);

    // TransNo is now set, so the same call opens that entry in edit mode; cancelling must neither
    // drop the link nor add a second entry.
    whenWaiting<TGLForm>(main_, *f, [saved](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldEDIT);
        EXPECT_EQ(g.CurGlTh().HeaderNo, saved);
        g.Button(bbiCANCEL)->click();
    });
    f->LinkedGlTrans();
    EXPECT_EQ(storedPurchase(at).TransNo, saved);
    EXPECT_EQ(newestHeaderNo(), saved);
}

TEST_F(PrchJournalLink, EachFailedWriteOfTheEntrysSaveLeavesTheEntryAndTheLinkAsBefore)
{
    const int32_t at = received();
    TPrchForm* f = showPurchase(at);
    // Whole records of all four files are compared, so a partly undone save shows even in a field
    // that no test names.
    const auto store = [this] {
        return std::vector{records(dbPCHD), records(dbGLTH), records(dbGLTD), records(dbGLJL)};
    };
    auto before = store();
    vxtest::FaultLoopOptions options;
    // The next kind starts again from a purchase without its entry.
    options.Completed = [&] {
        EXPECT_EQ(storedPurchase(at).TransNo, newestHeaderNo());
        // The record buffer is changed in place, so the file must still stand on this purchase,
        // where storedPurchase has just read it. RereadPosition then gives the dialog the cleared
        // link, without which it would reopen the entry instead of proposing one.
        static_cast<purchase_header_record_type*>(file(dbPCHD).Data())->TransNo = 0;
        file(dbPCHD).UpdateRecord();
        f->RereadPosition();
        // The entry just saved stays in the files, so the next kind of failure must be measured
        // against a new snapshot.
        before = store();
    };
    const int failures = vxtest::faultLoop(
        {"insert", "update", "commit"},
        [&] {
            return vxtest::registrationRun<TGLForm>(main_, *f, boxes, {}, [&] { f->LinkedGlTrans(); });
        },
        [&] {
            EXPECT_EQ(store(), before);
            // The dialog's own copy is checked too, since a number left there after a failed save
            // would point to an entry that was not stored.
            EXPECT_EQ(f->CurPcHd().TransNo, 0) << "the shown purchase as stored";
        },
        options);
    EXPECT_GE(failures, 5) << "the header, its lines, the journal's counter, the purchase's link and the commit";
}

TEST_F(PrchJournalLink, CancelOrCloseLeavesTransNo)
{
    const int32_t at = received();
    const int32_t before = newestHeaderNo();
    TPrchForm* f = showPurchase(at);
    // Cancelling sets opCanceled, while closing the form, further down, sets opDestroyed; both
    // leave TransNo at 0.
    whenWaiting<TGLForm>(main_, *f, [](TGLForm& g) { g.Button(bbiCANCEL)->click(); });
    f->LinkedGlTrans();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(storedPurchase(at).TransNo, 0);
    EXPECT_TRUE(f->opCanceled);
    EXPECT_FALSE(f->opDone);

    // The answer is queued first because the question comes up while close() is running.
    boxes.queueAnswer(vx::mrYes);  // the proposal is given up
    whenWaiting<TGLForm>(main_, *f, [](TGLForm& g) { g.close(); });
    f->LinkedGlTrans();
    EXPECT_TRUE(f->opDestroyed);
    EXPECT_FALSE(f->opCanceled) << "each wait starts afresh";
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(storedPurchase(at).TransNo, 0);
    EXPECT_EQ(newestHeaderNo(), before);
    EXPECT_TRUE(f->Button(bbiREG_GL)->isEnabled());
}

TEST_F(PrchJournalLink, TheDebtLinesEntryIsOpenedAndLinkedWhenSaved)
{
    vx::GlProposal p;
    p.Journal = QStringLiteral("BENDR");
    p.TransDate = 20240610;
    p.Description = QStringLiteral("Skola");
    p.Lines = {{QStringLiteral("2010"), units(121), 0}, {QStringLiteral("4430"), 0, units(121)}};
    const int32_t entry = vx::SaveProposal(&main_, p);
    ASSERT_NE(entry, 0);
    // The purchase itself is stored with TransNo 0. The way to the entry leads through DebtLinkNo
    // to the supplier's card, and from there to the line with the same document, which carries the
    // entry's number.
    customers.addLine('C', "4430", "TIEK", 1, 20240610, units(121), 0,
                      {.DocKind = dbPCHD, .Doc = "PS-1", .TransNo = entry});
    purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
    h.DebtLinkNo = supplierCard;
    const int32_t at = storePurchase(h, {{"P1", 1, 10000, "P21", units(21), units(100)}});

    TPrchForm* f = showPurchase(at);
    whenWaiting<TGLForm>(main_, *f, [entry](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldEDIT);
        EXPECT_EQ(g.CurGlTh().HeaderNo, entry);
        // The account of the first row is changed from 2010 to 6110 so that there is something to
        // save; the newest number staying the same shows that the entry was edited and not copied.
        g.sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("6110"));
        g.Button(bbiSAVE)->click();
    });
    f->LinkedGlTrans();
    EXPECT_EQ(storedPurchase(at).TransNo, entry);
    EXPECT_EQ(newestHeaderNo(), entry);
}

TEST_F(PrchJournalLink, AStaleLinkGoesAndAPreparedPurchaseHasNoEntry)
{
    const int32_t stale = received('G', 987654);
    TPrchForm* f = showPurchase(stale);
    // The purchase is read while the form is still open, which proves that the stale number was
    // cleared in the file first and not by the answer to the form.
    whenWaiting<TGLForm>(main_, *f, [this, stale](TGLForm& g) {
        EXPECT_EQ(storedPurchase(stale).TransNo, 0) << "cleared before the proposal";
        EXPECT_EQ(g.ldMode, ldADD);
        g.Button(bbiCANCEL)->click();
    });
    f->LinkedGlTrans();
    EXPECT_EQ(storedPurchase(stale).TransNo, 0);

    purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
    h.PrchCode.setRaw("PS-2");
    h.Status = 'P';
    const int32_t prepared = storePurchase(h, {{"P1", 1, 10000, "P21", units(21), units(100)}});
    f = showPurchase(prepared);
    EXPECT_FALSE(f->Button(bbiREG_GL)->isEnabled());
    // The call goes past the disabled button, so the method itself must refuse a prepared
    // purchase. No answer is registered, as no form may open.
    f->LinkedGlTrans();
    EXPECT_EQ(vxtest::newestForm<TGLForm>(main_), nullptr);
    EXPECT_TRUE(f->isEnabled());
}

TEST_F(PrchJournalLink, TwoWaitingPurchasesResumeOnTheirOwnFormsWhileOthersStayUsable)
{
    const int32_t first = received();
    purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
    h.PrchCode.setRaw("PS-2");
    const int32_t second = storePurchase(h, {{"P1", 1, 10000, "P21", units(21), units(100)}});
    auto* a = new TPrchForm(&main_);
    // The setup event is delivered at once instead of waiting for the event loop, so that the form
    // is ready before a record is shown in it.
    QCoreApplication::sendPostedEvents(a, WM_AFTERCREATE);
    ASSERT_TRUE(a->ShowRecordAt(first));
    TPrchForm* b = showPurchase(second);
    int32_t firstEntry = 0;
    // The waits are nested: b's call runs inside the answer to a's form, so a's call can return
    // only after b's has. That is why the first purchase's link is checked at the end, although
    // its entry is saved in the innermost step.
    whenWaiting<TGLForm>(main_, *a, [&](TGLForm& ga) {
        // The other purchase is still usable: it opens a form of its own and waits on it.
        EXPECT_TRUE(b->isEnabled());
        whenWaiting<TGLForm>(main_, *b, [&](TGLForm& gb) {
            EXPECT_NE(&ga, &gb);
            ga.Button(bbiSAVE)->click();  // the first one's save does not end the second wait
            EXPECT_FALSE(b->isEnabled());
            firstEntry = newestHeaderNo();
            gb.Button(bbiCANCEL)->click();
        });
        b->LinkedGlTrans();
        EXPECT_EQ(storedPurchase(second).TransNo, 0);
    });
    a->LinkedGlTrans();
    // This also proves that the innermost answer ran, since firstEntry would otherwise still be 0
    // and match an unlinked purchase.
    EXPECT_NE(firstEntry, 0);
    EXPECT_EQ(storedPurchase(first).TransNo, firstEntry);
    EXPECT_EQ(storedPurchase(second).TransNo, 0);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(b->isEnabled());
    delete a;
}

}  // namespace

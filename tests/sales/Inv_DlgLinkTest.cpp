// The invoice dialog's journal link (Ctrl+F10): the proposal or the linked entry in the
// journal-entry form, the dialog locked while it waits, the link stored on save only.
#include "InvoiceFormFixture.h"

#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/GlLink.h"
#include "ledger/TGL_Dlg.h"
#include "data/GnrlSettings.h"
#include "support/FaultLoop.h"
#include "support/MessageBoxRecorder.h"
#include "support/WhenWaiting.h"

#include <QToolButton>

namespace {

using vxtest::InvoiceForm;
using vxtest::units;
using vxtest::whenWaiting;

// Runs LinkedGlTrans against stored invoices and checks what it leaves in the files and in the
// dialog. The call returns once the journal form is finished with, so whenWaiting has to be given
// its callback beforehand; that callback plays the person at the journal form. Afterwards the link
// is compared in two places, the stored invoice header and the form's own copy, and the journal
// headers are read to see whether an entry was made. The reading helpers move the current record
// of the file they read, so a record meant for update is fetched again just before it is changed.
class InvoiceJournalLink : public InvoiceForm {
protected:
    InvoiceJournalLink()
    {
        addStandardLedger();
        // The proposal is built from three sources: the journal and the first line's account come
        // from these settings, the second line's account from the RevenueAcct of the product card.
        // The first test expects them as BENDR, 2410 and 5000.
        setCode(vx::gnrl::InvoiceJournalAt, "BENDR");
        setCode(vx::gnrl::CreditSalesAcctAt, "2410");
        product_header_record_type c = vxtest::productCard("2010", "P1", "S");
        c.RevenueAcct.setRaw("5000");
        insert(dbPDHD, c);
    }
    // Overwrites one code inside the settings record at a byte offset. The whole Chars field is
    // copied, not just the letters of aCode, so the tail of a longer earlier code cannot remain.
    void setCode(int aAt, const char* aCode)
    {
        changeSettings("DEFAULT INVOICE", [aAt, aCode](QByteArray& r) {
            code_type c{};
            c.setRaw(aCode);
            std::memcpy(r.data() + aAt, c.Chars, sizeof c.Chars);
        });
    }
    // An issued sale of 100,00 on 10 June 2024.
    int32_t sale(char aStatus = invsISSUED, int32_t aTransNo = 0)
    {
        // The mode follows the status, so a prepared sale has moved no stock while the others
        // count as issued. The line agrees with the amount: 1 unit at 10000 hundredths is 100,00.
        const int32_t at = addInvoice({.Code = "SF-1", .Date = 20240610, .Status = aStatus,
                                       .Mode = aStatus == invsPREPARED ? invmNONE : invmISSUED,
                                       .Amount = units(100)},
                                      {{"P1", 1, 10000}});
        if (aTransNo != 0) {
            // UpdateRecord rewrites the current record from the buffer, so the invoice is fetched
            // by its position first and then patched in place.
            file(dbINVC).GetDirect(at);
            static_cast<invoice_header_record_type*>(file(dbINVC).Data())->TransNo = aTransNo;
            file(dbINVC).UpdateRecord();
        }
        return at;
    }
    // Reads the link from the file, not from the dialog, so a number that was merely shown and not
    // stored is noticed.
    int32_t storedLink(int32_t aAt)
    {
        file(dbINVC).GetDirect(aAt);
        return static_cast<const invoice_header_record_type*>(file(dbINVC).Data())->TransNo;
    }
    // Steps through the file in physical order, which says nothing about entry numbers. Each
    // record is copied out because the next step reuses the buffer.
    std::vector<gl_trans_header_record_type> headers()
    {
        std::vector<gl_trans_header_record_type> out;
        for (bool ok = file(dbGLTH).StepFirstRecord(); ok; ok = file(dbGLTH).StepNextRecord())
            out.push_back(*static_cast<const gl_trans_header_record_type*>(file(dbGLTH).Data()));
        return out;
    }
    // Takes the largest number instead of the last record read, and gives 0 for an empty journal.
    int32_t newestHeaderNo()
    {
        int32_t no = 0;
        for (const auto& h : headers())
            no = std::max(no, h.HeaderNo);
        return no;
    }

    vxtest::MessageBoxRecorder boxes;
};

TEST_F(InvoiceJournalLink, TheProposalSavedBecomesTheInvoicesLink)
{
    const int32_t at = sale();
    // Taken before the dialog runs, so that the saved entry can be told from those the ledger
    // already had.
    const int32_t before = newestHeaderNo();
    TInvcForm* f = showing(at);
    ASSERT_TRUE(enabled(f, bbiREG_GL));
    whenWaiting<TGLForm>(main_, *f, [f](TGLForm& g) {
        EXPECT_FALSE(f->isEnabled());
        EXPECT_EQ(g.ldMode, ldADD);
        EXPECT_EQ(g.eJournal->text(), QStringLiteral("BENDR"));
        EXPECT_EQ(g.CurGlTh().Description[0].text(), QStringLiteral("Sąskaita Nr. SF-1"));
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 0), QStringLiteral("2410"));
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 1), QStringLiteral("5000"));
        g.Button(bbiSAVE)->click();
    });
    f->LinkedGlTrans();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->glForm.isNull());
    EXPECT_EQ(vxtest::newestForm<TGLForm>(main_), nullptr);
    const int32_t saved = newestHeaderNo();
    ASSERT_GT(saved, before);
    EXPECT_EQ(storedLink(at), saved);
    // The dialog's copy has to take the new number as well as the file; the second call below then
    // opens that entry instead of proposing another.
    EXPECT_EQ(f->CurInvc().TransNo, saved);

    // Opened again, the entry is edited; a cancel keeps the link and makes no entry.
    whenWaiting<TGLForm>(main_, *f, [saved](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldEDIT);
        EXPECT_EQ(g.CurGlTh().HeaderNo, saved);
        g.Button(bbiCANCEL)->click();
    });
    f->LinkedGlTrans();
    EXPECT_EQ(storedLink(at), saved);
    EXPECT_EQ(newestHeaderNo(), saved);
}

TEST_F(InvoiceJournalLink, EachFailedWriteOfTheEntrysSaveLeavesTheEntryAndTheLinkAsBefore)
{
    const int32_t at = sale();
    TInvcForm* f = showing(at);
    // Covers the four files an entry's save writes: the invoice, the entry's header, its lines and
    // the journal records.
    const auto store = [this] {
        return std::vector{records(dbINVC), records(dbGLTH), records(dbGLTD), records(dbGLJL)};
    };
    // Not const, because the completed save of one kind changes the files and the next kind needs
    // a new state to compare with.
    auto before = store();
    vxtest::FaultLoopOptions options;
    // The next kind starts again from an invoice without its entry.
    options.Completed = [&] {
        EXPECT_EQ(storedLink(at), newestHeaderNo());
        file(dbINVC).GetDirect(at);
        static_cast<invoice_header_record_type*>(file(dbINVC).Data())->TransNo = 0;
        file(dbINVC).UpdateRecord();
        // The link was cleared behind the dialog's back; without this reread the dialog would
        // still hold the number of the entry just saved.
        f->RereadPosition();
        before = store();
    };
    const int failures = vxtest::faultLoop(
        {"insert", "update", "commit"},
        [&] {
            return vxtest::registrationRun<TGLForm>(main_, *f, boxes, {}, [&] { f->LinkedGlTrans(); });
        },
        [&] {
            EXPECT_EQ(store(), before);
            EXPECT_EQ(f->CurInvc().TransNo, 0) << "the shown invoice as stored";
        },
        options);
    // The count covers the three kinds together, and the lower bound shows that faults really
    // reached the separate writes.
    EXPECT_GE(failures, 5) << "the header, its lines, the journal's counter, the invoice's link and the commit";
}

TEST_F(InvoiceJournalLink, CancelOrCloseStoresNothing)
{
    const int32_t at = sale();
    const size_t before = headers().size();
    TInvcForm* f = showing(at);
    // Leaving by the cancel button needs no queued answer, while closing the window further down
    // asks first.
    whenWaiting<TGLForm>(main_, *f, [](TGLForm& g) { g.Button(bbiCANCEL)->click(); });
    f->LinkedGlTrans();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(storedLink(at), 0);

    boxes.queueAnswer(vx::mrYes);  // the proposal is given up
    whenWaiting<TGLForm>(main_, *f, [](TGLForm& g) { g.close(); });
    f->LinkedGlTrans();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(storedLink(at), 0);
    EXPECT_EQ(headers().size(), before);
    EXPECT_TRUE(enabled(f, bbiREG_GL));
}

// A read that fails once the journal form is gone is reported, and the dialog is given back.
TEST_F(InvoiceJournalLink, AFailedReadAfterTheWaitIsReportedAndTheDialogGivenBack)
{
    const int32_t at = sale();
    TInvcForm* f = showing(at);
    whenWaiting<TGLForm>(main_, *f, [f](TGLForm& g) {
        g.Button(bbiCANCEL)->click();
        // Closed after the cancel click, so the form's own work is over and the failure falls into
        // what LinkedGlTrans does after its wait.
        f->Btr(dbDCHD)->Close();  // the status bar's next read of the debt cards fails
    });
    EXPECT_THROW(f->LinkedGlTrans(), EBtrieveException);
    // The lock has to be released on the way out through an exception too, or the dialog would
    // stay disabled.
    EXPECT_TRUE(f->isEnabled());
    f->Btr(dbDCHD)->Open();
    EXPECT_EQ(storedLink(at), 0);
}

TEST_F(InvoiceJournalLink, AVanishedEntryIsReplacedByANewProposal)
{
    // 987654 stands for an entry that is not in the journal.
    const int32_t at = sale(invsISSUED, 987654);
    TInvcForm* f = showing(at);
    whenWaiting<TGLForm>(main_, *f, [this, at](TGLForm& g) {
        // Checked while the form still waits: the dead number is cleared before the new proposal
        // is saved, so giving up the proposal would not bring it back.
        EXPECT_EQ(storedLink(at), 0) << "the stale link goes first";
        EXPECT_EQ(g.ldMode, ldADD);
        g.Button(bbiSAVE)->click();
    });
    f->LinkedGlTrans();
    EXPECT_EQ(storedLink(at), newestHeaderNo());
}

TEST_F(InvoiceJournalLink, TheDebtLinesEntryIsOpenedAndBecomesTheInvoicesOwn)
{
    vx::GlProposal p;
    p.Journal = QStringLiteral("BENDR");
    p.TransDate = 20240610;
    p.Description = QStringLiteral("Skola");
    p.Lines = {{QStringLiteral("2410"), units(100), 0}, {QStringLiteral("5000"), 0, units(100)}};
    // A zero result means that no entry was saved. The proposal balances, with 100 on the debit
    // side of one line and 100 on the credit side of the other.
    const int32_t entry = vx::SaveProposal(&main_, p);
    ASSERT_NE(entry, 0);
    addAccount({.Code = "2411", .Group = 'T'});
    const int32_t card = customers.addCard('C', "2411", "PIRK", "90");
    customers.addLine('C', "2411", "PIRK", 1, 20240610, units(100), 0,
                      {.DocKind = dbINVC, .Doc = "SF-1", .TransNo = entry});
    // Read straight after addLine, while the buffer of the debt lines still holds the new line;
    // another read of that file would replace it.
    const int32_t lineNo = static_cast<const drcr_line_record_type*>(file(dbDCLN).Data())->No;
    const int32_t at = sale();
    file(dbINVC).GetDirect(at);
    // The invoice has no entry number of its own here. The way to the entry leads through this
    // card and line, whose TransNo names it.
    static_cast<invoice_header_record_type*>(file(dbINVC).Data())->LinkedCredit = {card, lineNo};
    file(dbINVC).UpdateRecord();

    const size_t before = headers().size();
    TInvcForm* f = showing(at);
    whenWaiting<TGLForm>(main_, *f, [entry](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldEDIT);
        EXPECT_EQ(g.CurGlTh().HeaderNo, entry);
        g.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("6000"));
        g.Button(bbiSAVE)->click();
    });
    f->LinkedGlTrans();
    EXPECT_EQ(storedLink(at), entry);
    // The changed account was saved into the existing entry, so the number of headers stays the
    // same.
    EXPECT_EQ(headers().size(), before);
}

TEST_F(InvoiceJournalLink, APreparedInvoiceWithoutALinkHasNone)
{
    const int32_t at = sale(invsPREPARED);
    TInvcForm* f = showing(at);
    EXPECT_FALSE(enabled(f, bbiREG_GL));
    // Called directly although the button is disabled: the method itself has to do nothing,
    // without opening a form or locking the dialog.
    f->LinkedGlTrans();
    EXPECT_EQ(vxtest::newestForm<TGLForm>(main_), nullptr);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(storedLink(at), 0);
}

TEST_F(InvoiceJournalLink, TheDialogStaysWhileTheJournalFormIsOpen)
{
    TInvcForm* f = showing(sale());
    whenWaiting<TGLForm>(main_, *f, [f](TGLForm& g) {
        // A close during the wait is refused, because LinkedGlTrans is still running on this
        // dialog; once it has returned the same close succeeds.
        EXPECT_FALSE(f->close());
        EXPECT_FALSE(f->glForm.isNull());
        g.Button(bbiCANCEL)->click();
    });
    f->LinkedGlTrans();
    EXPECT_TRUE(f->close());
}

}  // namespace

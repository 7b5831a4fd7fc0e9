// The asset card's journal links: a month posted from its cell and linked when the card is
// saved, a link whose entry went offered as a new entry, leaving an edit with an unsaved
// link, the acquisition posted and linked in browse mode with the status text, Register
// while the ledger is refused, and the card's print-out.
#include "assets/FAssCardFixture.h"

#include "assets/FAssGlProposal.h"
#include "assets/FAssPrint.h"
#include "data/DcmRound.h"
#include "data/GL_Dat.h"
#include "ledger/TGL_Dlg.h"
#include "shell/MessageHook.h"
#include "shell/Report.h"
#include "support/GlPostings.h"
#include "support/ReportDump.h"
#include "support/WhenWaiting.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace vx::fa;
using vxtest::Posting;
using vxtest::RunCompany;

// Drives the card and the ledger form it opens together. The tests compare three places: the link
// in the grid, the link in the stored line and the ledger entry itself.
class FAssGl : public vxtest::FAssCardFixture {
protected:
    // Registers what to do with the ledger form once the card waits on it. Call it before
    // CtrlF10Click, which returns after the step has run; each step here ends by clicking save or
    // cancel in the ledger form.
    void whenWaiting(TFixedAssetsForm* aCard, std::function<void(TGLForm&)> aStep)
    {
        vxtest::whenWaiting<TGLForm>(main_, *aCard, std::move(aStep));
    }
    // Reduces an entry to account, debit and credit in stored money, so a whole posting can be
    // compared in one expectation.
    std::vector<Posting> linesOf(int32_t aHeaderNo)
    {
        std::vector<Posting> out;
        for (const trans_detail_record_type& td : lines(aHeaderNo))
            out.push_back({td.Account.text().trimmed(), td.Bal.Debit, td.Bal.Credit});
        return out;
    }
    // The card in edit mode with May 2024's cell selected.
    TFixedAssetsForm* onMay()
    {
        TFixedAssetsForm* f = openOn("IT-1", true);
        // A row holds three months, and row 0 starts with January 2024 for this card, so the
        // second amount of row 1 is May. SelectCell takes the row first, while Cells takes the
        // column first.
        EXPECT_TRUE(f->SelectCell(1, colAmount2));
        return f;
    }
    // Index 4 is May because the card's lines start in January 2024. It reads the file and not the
    // grid, which is how the tests tell a stored link from a pending one.
    int32_t mayLink() { return assets.lines("IT-1")[4].TransNo; }
};

TEST_F(FAssGl, AMonthPostedFromItsCellIsLinkedWhenTheCardIsSaved)
{
    TFixedAssetsForm* f = onMay();
    int32_t made = 0;
    whenWaiting(f, [&made](TGLForm& form) {
        EXPECT_EQ(form.ldMode, ldADD);
        EXPECT_EQ(form.CurGlTh().Journal.text().trimmed(), "BENDR");
        // A month is posted on its last day, here 31 May 2024.
        EXPECT_EQ(form.CurGlTh().TransDate, 20240531);
        EXPECT_EQ(form.CurGlTh().Description[0].text(), QStringLiteral("Nusidėvėjimas IT-1"));
        EXPECT_EQ(form.CurGlTh().Description[1].text(), QStringLiteral("Turtas IT-1"));
        EXPECT_EQ(form.Cell(TGLForm::colAccount, 0), "1209");
        EXPECT_EQ(form.Cell(TGLForm::colAccount, 1), "6120");
        form.Button(bbiSAVE)->click();
        // Read after the save click, when the entry has its number; a zero left in the variable
        // means that nothing was posted.
        made = form.CurGlTh().HeaderNo;
    });
    f->CtrlF10Click();
    ASSERT_NE(made, 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(linesOf(made), (std::vector<Posting>{{"1209", 0, RunCompany::money(100)}, {"6120", RunCompany::money(100), 0}}));
    EXPECT_EQ(f->sgLines->Cells(colLink2, 1), QString::number(made));
    // The flag is up while the grid holds a link change that the file does not have yet, and the
    // save takes it down again.
    EXPECT_TRUE(f->glFlag);
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_EQ(mayLink(), 0) << "stored with the card";
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(mayLink(), made);
    EXPECT_FALSE(f->glFlag);

    // A linked month opens its entry for editing.
    f->EditStart();
    ASSERT_TRUE(f->SelectCell(1, colAmount2));
    whenWaiting(f, [made](TGLForm& form) {
        EXPECT_EQ(form.ldMode, ldEDIT);
        EXPECT_EQ(form.CurGlTh().HeaderNo, made);
        form.Button(bbiCANCEL)->click();
    });
    f->CtrlF10Click();
    // Opening and cancelling an existing entry changes no link, so the flag must stay down.
    EXPECT_FALSE(f->glFlag);
    EXPECT_EQ(f->sgLines->Cells(colLink2, 1), QString::number(made));
    delete f;
}

TEST_F(FAssGl, AMonthWhoseEntryWentIsOfferedAsANewEntryWithoutItsLink)
{
    TVexaBtrieve& faln = file(dbFALN);
    for (bool ok = faln.StepFirstRecord(); ok; ok = faln.StepNextRecord()) {
        auto* l = static_cast<fixed_assets_line_record_type*>(faln.Data());
        if (l->Year == 2024 && l->Month == 5) {
            // Points May at a header number that has no entry. The change is made in the file's
            // own record buffer, which UpdateRecord then writes back.
            l->TransNo = 999999;
            faln.UpdateRecord();
            break;
        }
    }
    TFixedAssetsForm* f = onMay();
    EXPECT_EQ(f->sgLines->Cells(colLink2, 1), QStringLiteral("999999"));
    // Starts as a question mark so that a step that did not run cannot pass for an empty link
    // cell.
    QString linkWhileOffered = QStringLiteral("?");
    whenWaiting(f, [&](TGLForm& form) {
        EXPECT_EQ(form.ldMode, ldADD) << "a new entry";
        linkWhileOffered = f->sgLines->Cells(colLink2, 1);
        form.Button(bbiCANCEL)->click();
    });
    f->CtrlF10Click();
    EXPECT_EQ(linkWhileOffered, QString()) << "the stale link went first";
    EXPECT_EQ(f->sgLines->Cells(colLink2, 1), QString());
    // The new entry was cancelled, but clearing the stale link is itself an unsaved change. The
    // save below then writes 0 over 999999.
    EXPECT_TRUE(f->glFlag);
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(mayLink(), 0);
    delete f;
}

TEST_F(FAssGl, LeavingAnEditWithAnUnsavedLinkAsksFirst)
{
    const QString question = QStringLiteral("Bus prarastas ryšys su Operacijų Registravimo Žurnalu");
    TFixedAssetsForm* f = onMay();
    int32_t made = 0;
    whenWaiting(f, [&made](TGLForm& form) {
        form.Button(bbiSAVE)->click();
        made = form.CurGlTh().HeaderNo;
    });
    f->CtrlF10Click();
    ASSERT_NE(made, 0);
    f->show();
    boxes.clear();
    // Answers are queued before the call that asks, because the box is shown and answered inside
    // it.
    boxes.queueAnswer(vx::mrNo);
    EXPECT_FALSE(f->close());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().front().text, question);
    EXPECT_EQ(f->ldMode, ldEDIT) << "\"Ne\" keeps the card open in edit mode";
    // Cancelling the edit goes through the same question as closing the window, and "Ne" stops it
    // too.
    boxes.queueAnswer(vx::mrNo);
    f->EditCancel();
    EXPECT_EQ(f->ldMode, ldEDIT);

    boxes.clear();
    boxes.queueAnswer(vx::mrYes);  // the link is lost
    boxes.queueAnswer(vx::mrYes);  // and the other changes with it
    EXPECT_TRUE(f->close());
    EXPECT_EQ(boxes.shown().front().text, question);
    EXPECT_EQ(mayLink(), 0);
    // The ledger form stored the entry by itself, so giving up the card's edit drops the link and
    // not the entry.
    EXPECT_TRUE(headerExists(made)) << "the entry stays, unlinked";
    delete f;
}

// With the card in lookup mode the same command posts the acquisition instead of a month. It is
// dated with the purchase date, 10 January 2024, not the start date of 15 January, and debits the
// card's control account.
TEST_F(FAssGl, TheAcquisitionIsPostedAndLinkedFromTheShownCard)
{
    TFixedAssetsForm* f = openOn("IT-1");
    EXPECT_EQ(f->sTrans->text(), QString());
    int32_t made = 0;
    whenWaiting(f, [&made](TGLForm& form) {
        EXPECT_EQ(form.ldMode, ldADD);
        EXPECT_EQ(form.CurGlTh().TransDate, 20240110);
        EXPECT_EQ(form.CurGlTh().Description[1].text(), QStringLiteral("Turtas IT-1"));
        EXPECT_EQ(form.Cell(TGLForm::colAccount, 0), "120");
        EXPECT_EQ(form.Cell(TGLForm::colAccount, 1), QString()) << "the account to choose is left empty";
        // The second account has to be filled in before the save; the 2400 on its credit side is
        // already proposed.
        form.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("4430"));
        form.Button(bbiSAVE)->click();
        made = form.CurGlTh().HeaderNo;
    });
    f->CtrlF10Click();
    ASSERT_NE(made, 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(linesOf(made), (std::vector<Posting>{{"120", RunCompany::money(2400), 0}, {"4430", 0, RunCompany::money(2400)}}));
    // Unlike a month's link, this one needs no save of the card.
    EXPECT_EQ(card("IT-1").TransNo, made) << "stored at once";
    TVexaBtrieve& glth = file(dbGLTH);
    int32_t transNo = 0;
    for (bool ok = glth.StepFirstRecord(); ok; ok = glth.StepNextRecord())
        if (static_cast<const gl_trans_header_record_type*>(glth.Data())->HeaderNo == made)
            transNo = static_cast<const gl_trans_header_record_type*>(glth.Data())->TransNo;
    // The text shows the transaction number and adds the header number when the two differ:
    // transaction 3 under header 7 would read "#3/7".
    QString expected = QStringLiteral("UŽREGISTRUOTA BENDR #") + QString::number(transNo);
    if (transNo != made)
        expected += u'/' + QString::number(made);
    EXPECT_EQ(f->sTrans->text(), expected);
    delete f;
}

TEST_F(FAssGl, RegisterStaysOffWhileTheLedgerIsRefused)
{
    // Set before the card is opened, so the form is refused the ledger from the start, in lookup
    // as well as in edit mode.
    DbAccessState[dbpwGENERAL_LEDGER] = 1;
    TFixedAssetsForm* f = openOn("IT-1");
    EXPECT_FALSE(f->Button(bbiREG_GL)->isEnabled());
    f->EditStart();
    ASSERT_TRUE(f->SelectCell(1, colAmount2));
    EXPECT_FALSE(f->Button(bbiREG_GL)->isEnabled());
    // With no change pending, the cancel has nothing to ask about.
    f->ChangesPending = false;
    f->EditCancel();
    delete f;
    DbAccessState[dbpwGENERAL_LEDGER] = 2;
}

TEST_F(FAssGl, PrintOutHoldsTheFieldsAndTheRowsUpToTheLastAmount)
{
    TFixedAssetsForm* f = openOn("IT-2");
    f->EditStart();
    // This card has no stored lines, so the cell may have no item yet and one is created. Row 0
    // holds the quarter of the May 2024 start, which makes the first amount of row 2 October.
    f->sgLines->item(2, colAmount1) ? f->sgLines->item(2, colAmount1)->setText(QStringLiteral("25"))
                                    : f->sgLines->setItem(2, colAmount1, new QTableWidgetItem(QStringLiteral("25")));
    ASSERT_TRUE(saveOf(f));
    // Cleared so that the check below can be met just by a report opened by this F2Click.
    ReportForm = nullptr;
    f->F2Click();
    ASSERT_TRUE(ReportForm);
    EXPECT_EQ(ReportForm->windowTitle(), QStringLiteral("IT-2 ()"));
    const QString dump = vxtest::dumpReport(ReportForm->Grids);
    const QString title = dump.section(QStringLiteral("[page header]"), 0, 0);
    EXPECT_TRUE(title.contains(QString(80, u'-')));
    EXPECT_TRUE(title.contains(QStringLiteral("Kodas:   IT-2, Pavadinimas: Turtas IT-2"))) << qPrintable(title);
    EXPECT_TRUE(title.contains(QStringLiteral("Pradinė vertė: 1000,00; Likvidacinė vertė: 0,00"))) << qPrintable(title);
    // The remainder is the start value less the typed amount: 1000 - 25 = 975.
    EXPECT_TRUE(title.contains(QStringLiteral("Likutis    : 975,00"))) << qPrintable(title);
    const QString body = dump.section(QStringLiteral("[body]"), 1);
    EXPECT_EQ(body.split(u'\n', Qt::SkipEmptyParts).size(), 4)
        << "three rows up to the last amount and the closing rule:\n" << qPrintable(body);
    // Month 10 with its amount, followed by month 11 of the same row, confirms which month the
    // typed cell belongs to.
    EXPECT_TRUE(body.contains(QStringLiteral("| 10 | 25,00 | 11 |"))) << qPrintable(body);
    delete ReportForm.data();
    delete f;
}

}  // namespace

// The accountable-person picker "Atskaitingas" and the purchase's registration on the card
// of the person who paid (Alt+F9): a picked person's stored code and name, a typed code as
// typed, "Grįžti" registering nothing, a new person's card with the purchase as its first
// row, and the linked row found again.
#include "purchases/PrchLinkFixture.h"

#include "data/OnAcc_Dat.h"
#include "debts/OnAccDlg.h"
#include "purchases/OnAccnt.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "support/FaultLoop.h"
#include "support/MessageBoxRecorder.h"
#include "support/WhenWaiting.h"

#include <QApplication>
#include <QToolButton>

namespace {

using vxtest::units;
using vxtest::whenWaiting;

// The first test works the picker alone; the others go through LinkedOA, which asks for a person
// when the purchase has no usable link and then waits on that person's card. Both answers are set
// up before the call, the picker's with answerPicker and the card's with whenWaiting. What was
// stored is then read back: the purchase's oaLinkNo must hold the number of its line on the card,
// or 0 when nothing was registered. pickerRuns tells whether the person was asked for at all.
class PrchOnAccLink : public vxtest::PrchLinkFixture {
protected:
    // The tests rely on these cards: ONA has one, under the name Ona Onaitė, and LAISVAS has none.
    PrchOnAccLink() { customers.addStandardOnAccount(); }

    // PS-1 received for 121,00 and paid by an employee.
    int32_t paidByEmployee(int32_t aLink = 0)
    {
        purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
        // The whole 121,00 is paid, and it appears on the person's card as -121,00.
        h.AmountPayed = units(121);
        h.oaLinkNo = aLink;
        return storePurchase(h, {{"P1", 1, 10000, "P21", units(21), units(100)}});
    }
    // The picker answered with a typed code and name, or cancelled.
    void answerPicker(TPrchForm& aForm, const QString& aCode, const QString& aName, bool aConfirm = true)
    {
        // The code and name are captured by value because the picker runs later, inside LinkedOA,
        // when the arguments of this call may be gone. The click settles the form's result, which
        // is handed back as if the user had closed it.
        aForm.runPersonPicker = [this, aCode, aName, aConfirm](TOnAccountForm& p) {
            ++pickerRuns;
            EXPECT_EQ(p.windowTitle(), QStringLiteral("Atskaitingas"));
            p.elCode->setText(aCode);
            p.elName->setText(aName);
            (aConfirm ? p.Button(bbiCOPY) : p.Button(bbiCANCEL))->click();
            return p.result();
        };
    }
    std::vector<on_account_header_record_type> cards() { return customers.all<on_account_header_record_type>(dbOAHD); }
    std::vector<on_account_line_record_type> oaLines() { return customers.all<on_account_line_record_type>(dbOALN); }

    int pickerRuns = 0;
    vxtest::MessageBoxRecorder boxes;
};

TEST_F(PrchOnAccLink, PickerReturnsThePickedPersonOrWhatWasTyped)
{
    TOnAccountForm picker(&main_);
    EXPECT_TRUE(picker.Button(bbiCOPY)->isEnabled());
    // The picker is confirmed with the copy button, and its save button stays disabled.
    EXPECT_FALSE(picker.Button(bbiSAVE)->isEnabled());
    EXPECT_EQ(picker.Button(bbiCOPY)->toolTip(), QStringLiteral("Vykdyti"));
    EXPECT_EQ(picker.Button(bbiCANCEL)->toolTip(), QStringLiteral("Grįžti"));

    // The name's browser on K4 from the typed text; the pick fills both edits as stored.
    picker.elName->setText(QStringLiteral("Ona"));
    // The edit passed in decides which browser opens: given the name edit it lists by name, as the
    // column heading shows.
    picker.sbCodeClick(picker.elName);
    ASSERT_TRUE(picker.LookupFromPerson);
    EXPECT_EQ(picker.LookupFromPerson->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Vardas"));
    EXPECT_EQ(picker.height(), 300);
    QApplication::processEvents();
    // The pick replaces the typed "Ona" with the stored full name, fills in the code as well and
    // closes the browser.
    picker.LookupFromPersonDblClick();
    EXPECT_FALSE(picker.LookupFromPerson);
    EXPECT_EQ(picker.elCode->text(), QStringLiteral("ONA"));
    EXPECT_EQ(picker.elName->text(), QStringLiteral("Ona Onaitė"));
    picker.Button(bbiCOPY)->click();
    EXPECT_EQ(picker.result(), vx::mrOk);
    EXPECT_EQ(picker.PersCode.text(), QStringLiteral("ONA"));
    EXPECT_EQ(picker.PersName.text(), QStringLiteral("Ona Onaitė"));

    // A code nobody has comes back as typed, cut to eleven characters; the name may be empty.
    TOnAccountForm typed(&main_);
    // The edit's own limit is raised so that all 14 characters of NAUJASASMUO123 get in; the cut
    // to NAUJASASMUO, which is 11, is then made when the picker is confirmed.
    typed.elCode->setMaxLength(40);
    typed.elCode->setText(QStringLiteral("NAUJASASMUO123"));
    typed.F10Click();
    EXPECT_EQ(typed.result(), vx::mrOk);
    EXPECT_EQ(typed.PersCode.text(), QStringLiteral("NAUJASASMUO"));
    EXPECT_EQ(typed.PersName.text(), QString());

    TOnAccountForm back(&main_);
    back.elCode->setText(QStringLiteral("ONA"));
    back.Button(bbiCANCEL)->click();
    EXPECT_EQ(back.result(), vx::mrCancel);
}

TEST_F(PrchOnAccLink, ANewPersonGetsACardAndTheSavedLineBecomesTheLink)
{
    const int32_t at = paidByEmployee();
    const size_t before = cards().size();
    TPrchForm* f = showPurchase(at);
    ASSERT_TRUE(f->Button(bbiON_ACC)->isEnabled());
    answerPicker(*f, QStringLiteral("LAISVAS"), QStringLiteral("Laisvas Laisvūnas"));
    whenWaiting<TOnAccForm>(main_, *f, [f](TOnAccForm& card) {
        EXPECT_FALSE(f->isEnabled());
        EXPECT_FALSE(f->oaForm.isNull());
        EXPECT_EQ(card.ldMode, ldADD);
        EXPECT_EQ(card.elCode->text(), QStringLiteral("LAISVAS"));
        // The balance counts the purchase's row before anything is saved: 0 less 121,00.
        EXPECT_EQ(card.CurOaHd().Balance, -units(121));
        ASSERT_EQ(card.sgLines->rowCount(), 1);
        // The tag of the date cell marks the row that belongs to the document being registered,
        // here and when the card is reopened.
        EXPECT_EQ(card.cellTag(TOnAccForm::colDate, 0).toInt(), TOnAccForm::kDocumentRowMark);
        card.EditSave();
    });
    f->LinkedOA();
    EXPECT_EQ(pickerRuns, 1);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->oaForm.isNull());
    EXPECT_TRUE(f->opDone);
    ASSERT_EQ(cards().size(), before + 1);
    // The record starts zeroed, so if no card of this person was stored the balance check below
    // fails; the line further down is guarded likewise by its number.
    on_account_header_record_type made{};
    for (const on_account_header_record_type& c : cards())
        if (c.PersonCode.text() == QStringLiteral("LAISVAS"))
            made = c;
    EXPECT_EQ(made.Balance, -units(121));
    EXPECT_EQ(made.LastDate, 20240610);
    on_account_line_record_type line{};
    for (const on_account_line_record_type& l : oaLines())
        if (l.PersonCode.text() == QStringLiteral("LAISVAS"))
            line = l;
    ASSERT_NE(line.No, 0);
    EXPECT_EQ(line.Doc.Db, uint8_t(dbPCHD));
    EXPECT_EQ(line.Doc.Code.text(), QStringLiteral("PS-1"));
    EXPECT_EQ(line.Amount, -units(121));
    // The link is the number of the line, not of the card; the person is found again through the
    // line.
    EXPECT_EQ(storedPurchase(at).oaLinkNo, line.No);

    // Registered again: the linked person's card is opened on the purchase's row, no picker.
    const size_t linesBefore = oaLines().size();
    // The number in the row's tag must be that of the stored line, which proves that the old row
    // was found and not a new one proposed.
    whenWaiting<TOnAccForm>(main_, *f, [&line](TOnAccForm& card) {
        EXPECT_EQ(card.ldMode, ldEDIT);
        EXPECT_EQ(card.elCode->text(), QStringLiteral("LAISVAS"));
        ASSERT_EQ(card.sgLines->rowCount(), 1);
        EXPECT_EQ(card.cellTag(TOnAccForm::colNo, 0).toInt(), line.No);
        EXPECT_EQ(card.cellTag(TOnAccForm::colDate, 0).toInt(), TOnAccForm::kDocumentRowMark);
        card.EditCancel();
    });
    f->LinkedOA();
    EXPECT_EQ(pickerRuns, 1);
    EXPECT_EQ(storedPurchase(at).oaLinkNo, line.No);
    EXPECT_EQ(oaLines().size(), linesBefore);
}

TEST_F(PrchOnAccLink, GoingBackInThePickerRegistersNothing)
{
    const int32_t at = paidByEmployee();
    const auto before = oaLines().size();
    TPrchForm* f = showPurchase(at);
    // No answer for a card is registered, because going back must end the registration before a
    // card opens.
    answerPicker(*f, QStringLiteral("ONA"), QString(), false);
    f->LinkedOA();
    EXPECT_EQ(pickerRuns, 1);
    // Posted events are run first, so that a card opened late would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(vxtest::newestForm<TOnAccForm>(main_), nullptr);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->Button(bbiON_ACC)->isEnabled());
    EXPECT_EQ(storedPurchase(at).oaLinkNo, 0);
    EXPECT_EQ(oaLines().size(), before);
}

TEST_F(PrchOnAccLink, AnExistingPersonsCardGetsThePurchaseAsANewRow)
{
    const int32_t at = paidByEmployee();
    TPrchForm* f = showPurchase(at);
    // Just the code is given; the full name checked below comes from the stored card.
    answerPicker(*f, QStringLiteral("ONA"), QString());
    whenWaiting<TOnAccForm>(main_, *f, [](TOnAccForm& card) {
        EXPECT_EQ(card.ldMode, ldEDIT);
        EXPECT_EQ(card.elName->text(), QStringLiteral("Ona Onaitė"));
        ASSERT_EQ(card.sgLines->rowCount(), 1);
        card.EditSave();
    });
    f->LinkedOA();
    // If no line of ONA was stored this stays 0, and the assertion stops the test before 0 could
    // match the link of an unregistered purchase.
    int32_t no = 0;
    for (const on_account_line_record_type& l : oaLines())
        if (l.PersonCode.text() == QStringLiteral("ONA"))
            no = l.No;
    ASSERT_NE(no, 0);
    EXPECT_EQ(storedPurchase(at).oaLinkNo, no);
}

TEST_F(PrchOnAccLink, EachFailedWriteOfTheCardsSaveLeavesTheLineAndTheLinkAsBefore)
{
    const int32_t at = paidByEmployee();
    TPrchForm* f = showPurchase(at);
    const auto store = [this] { return std::vector{records(dbPCHD), records(dbOAHD), records(dbOALN)}; };
    auto before = store();
    vxtest::FaultLoopOptions options;
    // The next kind starts again from a purchase without its line.
    options.Completed = [&] {
        const int32_t link = storedPurchase(at).oaLinkNo;
        bool own = false;
        // The number and the document must match on the same line: a line of PS-1 alone is not
        // enough, as those saved for earlier kinds of failure stay in the file.
        for (const on_account_line_record_type& l : oaLines())
            own = own || (l.No == link && l.Doc.Code.text() == QStringLiteral("PS-1"));
        EXPECT_TRUE(own) << "the purchase links its own line";
        // Only the link is cleared, in the buffer that storedPurchase filled, so the file must not
        // be moved in between. The dialog then rereads the purchase, or it would go on with the
        // old link and not ask for the person.
        static_cast<purchase_header_record_type*>(file(dbPCHD).Data())->oaLinkNo = 0;
        file(dbPCHD).UpdateRecord();
        f->RereadPosition();
        before = store();
    };
    const int failures = vxtest::faultLoop(
        {"insert", "update", "commit"},
        [&] {
            // The picker's answer is set again for each attempt, since a purchase left without a
            // link asks for the person every time.
            answerPicker(*f, QStringLiteral("ONA"), QString());
            return vxtest::registrationRun<TOnAccForm>(main_, *f, boxes, {}, [&] { f->LinkedOA(); });
        },
        [&] {
            EXPECT_EQ(store(), before);
            EXPECT_EQ(f->CurPcHd().oaLinkNo, 0) << "the shown purchase as stored";
        },
        options);
    // This is a lower bound: further writes may be added to the save, but fewer than four failures
    // would mean that one of these steps was not tried.
    EXPECT_GE(failures, 4) << "the line, the card's total, the purchase's link and the commit";
}

}  // namespace

namespace {

TEST_F(PrchOnAccLink, ALinkToALineThatWentAsksForThePersonAndIsCleared)
{
    // No line has this number, so the link leads to no person.
    const int32_t at = paidByEmployee(987654);
    TPrchForm* f = showPurchase(at);
    answerPicker(*f, QStringLiteral("ONA"), QString());
    // The card is cancelled on purpose: a save would put a new number in oaLinkNo and hide whether
    // the dead one had been cleared.
    whenWaiting<TOnAccForm>(main_, *f, [](TOnAccForm& card) {
        EXPECT_EQ(card.elCode->text(), QStringLiteral("ONA"));
        card.EditCancel();
    });
    f->LinkedOA();
    EXPECT_EQ(pickerRuns, 1) << "no line to name the person: the picker asks";
    EXPECT_EQ(storedPurchase(at).oaLinkNo, 0) << "a cancelled card still clears a link to nothing";
}

}  // namespace

// Debt registration by documents with a small invoice dialog: the card prepared for a buyer
// without one, the invoice's own line edited when it is registered again, the outcomes of a
// cancel, a close and a refused password, two documents waiting at once, the save of a new
// card and its line as one transaction, and the bank import's repayment.
#include "debts/DebtRegistration.h"

#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "debts/DebtCardFixture.h"
#include "debts/DrCr_Dlg.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "support/BtrieveFault.h"
#include "support/PackedField.h"
#include "support/WhenWaiting.h"

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vxtest::units;

// An invoice dialog that registers its debt on the buyer's card and keeps the line's No.
class TTestInvoiceForm : public QWidget {
public:
    // aNumber is kept as a pointer, not copied, so it must outlive the form; the tests pass string
    // literals. Qt::Window makes the form a window of its own although it has a parent.
    TTestInvoiceForm(QWidget* aMain, const char* aNumber, int32_t aDate, int64_t aAmount)
        : QWidget(aMain, Qt::Window), number(aNumber), date(aDate), amount(aAmount)
    {
    }

    // aCard: the buyer's card (its DCHD position), 0 for a new one on 2410.
    vx::FormOutcome registerDebt(int32_t aCard, const char* aBuyer)
    {
        vx::DebtRegistration registration(this);
        if (aCard != 0)
            registration.chooseCard(aCard);
        else
            registration.newCard(QStringLiteral("2410"), QString::fromLatin1(aBuyer));
        // The link kept from an earlier registration goes along, so that a document registered
        // again opens its line for editing instead of adding a second one.
        registration.putLine({dbINVC, QString::fromLatin1(number), date, amount, false, QStringLiteral("Prekės")},
                             link);
        // The wait returns when the card has been saved, cancelled or closed, or when access was
        // refused. Events go on running until then, which is how the tests' steps reach the card.
        const vx::FormOutcome outcome = registration.wait(QCursor(Qt::BusyCursor), [](int32_t, int32_t) {});
        // The link changes just when the card was saved and a line number came back. After a
        // cancel, a close or a refusal the document keeps the number it had.
        if (outcome == vx::FormOutcome::Done && registration.savedLineNo() != 0)
            link = registration.savedLineNo();
        return outcome;
    }

    const char* number;
    int32_t date;
    int64_t amount;
    int32_t link = 0;
};

class DebtRegistrationTest : public vxtest::DebtCardFixture {
protected:
    TDrCrForm* openCard() const { return vxtest::newestForm<TDrCrForm>(main_); }
    void whenWaiting(QWidget& aDocument, std::function<void(TDrCrForm&)> aStep)
    {
        // The step must be handed over before registerDebt is called, since that call does not
        // return until the step has saved, cancelled or closed the card.
        vxtest::whenWaiting<TDrCrForm>(main_, aDocument, std::move(aStep));
    }
    const drcr_line_record_type* storedLine(const char* aAccount, const char* aCode, const char* aDoc)
    {
        // The lines are copied into lines_ and the result points into it, so the next call
        // invalidates an earlier pointer. Tests also read lines_.size() afterwards as the number
        // of lines stored for the card.
        lines_ = stored(aAccount, aCode);
        for (const drcr_line_record_type& l : lines_)
            if (l.Doc.Code.raw() == aDoc)
                return &l;
        return nullptr;
    }

    std::vector<drcr_line_record_type> lines_;
};

TEST_F(DebtRegistrationTest, BuyerWithoutACardGetsOneWithTheInvoiceAsItsFirstLine)
{
    ASSERT_EQ(cardAt("2410", "SAVAS"), 0);
    TTestInvoiceForm invoice(&main_, "SF-9", 20240610, units(242));
    whenWaiting(invoice, [](TDrCrForm& card) {
        EXPECT_EQ(card.ldMode, ldADD);
        ASSERT_NE(card.emp, nullptr);
        EXPECT_EQ(card.lnMode, crlnTAKEN);
        EXPECT_EQ(card.elCode->text(), QStringLiteral("SAVAS"));
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("2410"));
        EXPECT_EQ(card.ts1_elDebit->text(), QStringLiteral("242,00"));
        EXPECT_EQ(card.ts1_eDocNo->text(), QStringLiteral("SF-9"));
        // EditSave acts on what is open: with a line in edit the first call saves the line, and
        // the second saves the card, so a step needs both.
        card.EditSave();  // the line
        card.elAccount->setText(QStringLiteral("90"));
        card.EditSave();  // the card
    });
    EXPECT_EQ(invoice.registerDebt(0, "SAVAS"), vx::FormOutcome::Done);
    EXPECT_TRUE(invoice.isEnabled());
    EXPECT_EQ(openCard(), nullptr) << "freed by the document";
    const drcr_header_record_type h = card("2410", "SAVAS");
    EXPECT_EQ(vxtest::fieldCopy(h.Balance), units(242));
    EXPECT_EQ(h.Account.raw(), QByteArray("90"));
    const drcr_line_record_type* l = storedLine("2410", "SAVAS", "SF-9");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(lines_.size(), 1u);
    EXPECT_EQ(invoice.link, vxtest::fieldCopy(l->No));
    EXPECT_EQ(l->Doc.Db, uint8_t(dbINVC));
    EXPECT_EQ(vxtest::fieldCopy(l->Date), 20240610);
    EXPECT_EQ(l->Notes.text(), QStringLiteral("Prekės"));
}

TEST_F(DebtRegistrationTest, NewCardAndItsLineAreSavedTogetherOrNotAtAll)
{
    bool completed = false;
    int failures = 0;
    // Insert n fails in round n. Round 1 stops at the header, round 2 at the line, and round 3 has
    // no third insert to fail and completes, so failures ends at 2. The bound ends the loop if the
    // save does not complete.
    for (int n = 1; n < 8 && !completed; ++n) {
        SCOPED_TRACE(n);
        TTestInvoiceForm invoice(&main_, "SF-9", 20240610, units(242));
        // The registration is driven by hand, without wait, so that an exception from EditSave
        // reaches the catch below directly and not through an event loop.
        vx::DebtRegistration registration(&invoice);
        ASSERT_TRUE(registration.newCard(QStringLiteral("2410"), QStringLiteral("SAVAS")));
        registration.putLine({dbINVC, QStringLiteral("SF-9"), 20240610, units(242), false, {}}, 0);
        TDrCrForm& card = *registration.card();
        card.LineSave();
        card.elAccount->setText(QStringLiteral("90"));
        // The copies are taken after LineSave, so the comparison covers the work of EditSave,
        // which inserts both records.
        const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
        try {
            // The fault lives inside the try block, so it is gone before the catch reads the files
            // back.
            vxtest::BtrieveFault fault(("insert:" + std::to_string(n) + ":ioerr").c_str());
            card.EditSave();
            completed = card.ldMode == ldLOOKUP;
        } catch (const std::exception&) {
            ++failures;
            EXPECT_EQ(records(dbDCHD), cards);
            EXPECT_EQ(records(dbDCLN), lines);
        }
    }
    EXPECT_TRUE(completed);
    EXPECT_EQ(failures, 2) << "the header and the line";
    EXPECT_EQ(stored("2410", "SAVAS").size(), 1u);
}

TEST_F(DebtRegistrationTest, InvoiceRegisteredAgainEditsItsOwnLine)
{
    // SF-2 of 100,00 is on the card already, first found by kind, number and date, then by its No.
    TTestInvoiceForm invoice(&main_, "SF-2", 20240115, units(110));
    // In the first round the link is 0 and the document itself identifies the line; in the second
    // the date no longer matches and the link from the first round must do it. The sum goes from
    // 100,00 to 110,00 and then to 120,00.
    for (const int64_t amount : {units(110), units(120)}) {
        SCOPED_TRACE(amount);
        invoice.amount = amount;
        whenWaiting(invoice, [amount](TDrCrForm& card) {
            EXPECT_EQ(card.ldMode, ldEDIT);
            ASSERT_NE(card.emp, nullptr);
            EXPECT_EQ(card.lnMode, crlnEDIT);
            EXPECT_EQ(card.lnList->Count(), 2);
            card.ts1_elDebit->setText(Money2Text(amount));
            card.EditSave();
            card.EditSave();
        });
        EXPECT_EQ(invoice.registerDebt(cardAt("2410", "SKOL"), "SKOL"), vx::FormOutcome::Done);
        const drcr_line_record_type* l = storedLine("2410", "SKOL", "SF-2");
        ASSERT_NE(l, nullptr);
        // The card had three lines before, so three now means that the sum was changed in place.
        EXPECT_EQ(lines_.size(), 3u);
        EXPECT_EQ(vxtest::fieldCopy(l->DB), amount);
        EXPECT_EQ(invoice.link, vxtest::fieldCopy(l->No));
        invoice.date = 20240116;  // the stored link finds it now
    }
}

TEST_F(DebtRegistrationTest, CancelledLineAndCardKeepTheOldLink)
{
    TTestInvoiceForm invoice(&main_, "SF-8", 20240610, units(10));
    // Any number but 0 will do: a link reset to 0 could otherwise not be told from one left alone.
    invoice.link = 4242;
    const std::vector<QByteArray> lines = records(dbDCLN);
    whenWaiting(invoice, [](TDrCrForm& card) {
        // The first cancel gives up the line and leaves the card in edit; the second ends the card
        // and with it the wait.
        card.EditCancel();  // the line page
        EXPECT_EQ(card.emp, nullptr);
        EXPECT_EQ(card.ldMode, ldEDIT);
        card.EditCancel();  // the card
    });
    EXPECT_EQ(invoice.registerDebt(cardAt("2410", "SKOL"), "SKOL"), vx::FormOutcome::Cancelled);
    EXPECT_EQ(invoice.link, 4242);
    EXPECT_EQ(records(dbDCLN), lines);
}

TEST_F(DebtRegistrationTest, ClosedCardEndsTheWaitUntouched)
{
    TTestInvoiceForm invoice(&main_, "SF-8", 20240610, units(10));
    const std::vector<QByteArray> lines = records(dbDCLN);
    // The answer has to be queued before the close, which asks about the unsaved line while it
    // runs.
    boxes.queueAnswer(vx::mrYes);  // the line typed is given up
    whenWaiting(invoice, [](TDrCrForm& card) { card.close(); });
    EXPECT_EQ(invoice.registerDebt(cardAt("2410", "SKOL"), "SKOL"), vx::FormOutcome::Closed);
    EXPECT_EQ(invoice.link, 0);
    EXPECT_EQ(records(dbDCLN), lines);
    QApplication::processEvents();
    EXPECT_EQ(openCard(), nullptr);
}

TEST_F(DebtRegistrationTest, TwoWaitingDocumentsResumeOnTheirOwnTags)
{
    TTestInvoiceForm first(&main_, "SF-8", 20240610, units(10));
    TTestInvoiceForm second(&main_, "SF-9", 20240611, units(20));
    vx::FormOutcome secondOutcome{};
    // The waits are nested: the second document starts waiting inside the step of the first. The
    // inner step may capture firstCard by reference because it ends before the outer step returns.
    whenWaiting(first, [&](TDrCrForm& firstCard) {
        whenWaiting(second, [&](TDrCrForm& secondCard) {
            ASSERT_NE(&secondCard, &firstCard);
            // The tag ties a card to the document waiting for it; with equal tags, saving the
            // first card could wake the second document.
            EXPECT_NE(vx::controlTag(&secondCard), vx::controlTag(&firstCard));
            firstCard.EditSave();
            firstCard.EditSave();  // the first card saves while the second document still waits
            // The first document's registerDebt lies below the second's wait on the stack. It can
            // set the link only after the second document is done, although its card is already
            // saved.
            EXPECT_EQ(first.link, 0);
            secondCard.EditCancel();
            secondCard.EditCancel();
        });
        secondOutcome = second.registerDebt(cardAt("4430", "TIEK"), "TIEK");
    });
    EXPECT_EQ(first.registerDebt(cardAt("2410", "SKOL"), "SKOL"), vx::FormOutcome::Done);
    EXPECT_EQ(secondOutcome, vx::FormOutcome::Cancelled);
    const drcr_line_record_type* l = storedLine("2410", "SKOL", "SF-8");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(first.link, vxtest::fieldCopy(l->No));
    EXPECT_EQ(second.link, 0);
    EXPECT_EQ(storedLine("4430", "TIEK", "SF-9"), nullptr);
}

TEST_F(DebtRegistrationTest, RefusedDebtsPasswordStoresNothing)
{
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwCREDITS, QStringLiteral("SKOL"));
    // The state is put back to asking, so that an access granted earlier in the process does not
    // skip the prompt.
    DbAccessState[dbpwCREDITS] = kAskPasswordOnFirstUse;
    // An empty optional is a prompt dismissed without a password; the registration then ends as
    // Closed and leaves no card.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
    TTestInvoiceForm invoice(&main_, "SF-8", 20240610, units(10));
    EXPECT_EQ(invoice.registerDebt(cardAt("2410", "SKOL"), "SKOL"), vx::FormOutcome::Closed);
    EXPECT_TRUE(invoice.isEnabled());
    EXPECT_EQ(invoice.link, 0);
    EXPECT_EQ(records(dbDCHD), cards);
    EXPECT_EQ(records(dbDCLN), lines);
    EXPECT_EQ(openCard(), nullptr);
    // The prompt and the access state are globals that outlive the test, so both are reset for the
    // tests that follow.
    vx::setPasswordPrompt({});
    DbAccessState[dbpwCREDITS] = kAskPasswordOnFirstUse;
}

TEST_F(DebtRegistrationTest, BankImportSavesTheRepaymentWithItsEntry)
{
    const int32_t entry = addEntry({"KASA", 20240620, {{"2710", 30, 0}, {"2410", 0, 30}}});
    // The batch saves with no document waiting: saveRepayment returns the No of the line it wrote,
    // or 0 when the card is not there.
    vx::DebtBatch batch(&main_);
    const int32_t no = batch.saveRepayment(cardAt("2410", "SKOL"),
                                           {20240620, entry, QStringLiteral("BANKAS-7"), units(30), QStringLiteral("Išrašas")});
    const drcr_line_record_type* l = storedLine("2410", "SKOL", "BANKAS-7");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(no, vxtest::fieldCopy(l->No));
    EXPECT_EQ(vxtest::fieldCopy(l->TransNo), entry);
    EXPECT_EQ(vxtest::fieldCopy(l->CR), units(30));
    EXPECT_EQ(l->Doc.Db, 0);
    // Three lines were there and the repayment makes four; its 30,00 on the credit side takes the
    // balance to 0.
    EXPECT_EQ(lines_.size(), 4u);
    EXPECT_EQ(vxtest::fieldCopy(card("2410", "SKOL").Balance), 0);

    // A repayment without an entry is found among the card's lines, by date and reference.
    const int32_t unlinked = batch.saveRepayment(cardAt("2410", "SKOL"),
                                                 {20240620, 0, QStringLiteral("BANKAS-9"), units(4), {}});
    const drcr_line_record_type* u = storedLine("2410", "SKOL", "BANKAS-9");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(unlinked, vxtest::fieldCopy(u->No));
    EXPECT_NE(unlinked, no);

    // A card gone meanwhile takes nothing, and the run goes on.
    const int32_t gone = cardAt("4430", "TIEK");
    // DeleteRecord removes the current record, so the card is first read by its position. The
    // number kept in gone then points to no card.
    ASSERT_TRUE(file(dbDCHD).GetDirect(gone));
    file(dbDCHD).DeleteRecord();
    const std::vector<QByteArray> lines = records(dbDCLN);
    EXPECT_EQ(batch.saveRepayment(gone, {20240621, 0, QStringLiteral("BANKAS-8"), units(5), {}}), 0);
    EXPECT_EQ(records(dbDCLN), lines);
}

}  // namespace

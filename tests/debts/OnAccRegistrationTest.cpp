// Documents on the accountable-person card: a small document dialog registers its row and
// keeps the saved line's No (by the row's kind or by its place in the saved order), a new
// card made by a document keeps the document's date, a cancel and a refused password leave
// nothing, and the bank import's line with the recomputed balance. A screenshot of a card.
#include "debts/OnAccRegistration.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Passwords.h"
#include "debts/OnAccFixture.h"
#include "shell/AccessGate.h"
#include "support/BtrieveFault.h"
#include "support/PackedField.h"
#include "support/Screenshots.h"
#include "support/WhenWaiting.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vxtest::fieldCopy;
using vxtest::units;
using C = TOnAccForm;

// A document that pays or settles an advance and keeps the link to its line.
class TTestDocumentForm : public QWidget {
public:
    // Qt::Window makes the document a top-level window although it has a parent, so it stands
    // beside the main form the way a real document dialog does.
    TTestDocumentForm(QWidget* aMain, vx::OnAccDocumentLine aLine) : QWidget(aMain, Qt::Window), line(std::move(aLine)) {}

    // One registration from the choice of the person to the saved line. A refusal by choosePerson
    // ends it as Closed before any row is put on a card; after that the outcome is whatever the
    // wait on the card returns.
    vx::FormOutcome registerLine(const char* aPerson)
    {
        // The registration lives for one call. A second call on the same document starts afresh,
        // with the line and link left by the first.
        vx::OnAccRegistration registration(this);
        if (!registration.choosePerson(QString::fromLatin1(aPerson), line.Date))
            return vx::FormOutcome::Closed;
        // The link tells the card which row belongs to the document: 0 for a document without a
        // line yet, otherwise the No of the line saved earlier.
        registration.putLine(line, link);
        const vx::FormOutcome outcome = registration.wait([](int32_t) {});
        // Both conditions are needed: a cancelled card must not touch the link, and a save that
        // reports no line must not overwrite a good No with 0.
        if (outcome == vx::FormOutcome::Done && registration.savedLineNo() != 0)
            link = registration.savedLineNo();
        return outcome;
    }

    // Public so that a test can change the document between two registrations, for instance its
    // DocNo.
    vx::OnAccDocumentLine line;
    // No of the document's saved line on the card; 0 while the document has none.
    int32_t link = 0;
};

class OnAccRegistrationTest : public vxtest::OnAccFixture {
protected:
    // Call this before registerLine: that call returns only with the outcome, so the step that
    // saves or cancels the card must already be in place.
    void whenWaiting(QWidget& aDocument, std::function<void(TOnAccForm&)> aStep)
    {
        vxtest::whenWaiting<TOnAccForm>(main_, aDocument, std::move(aStep));
    }
    // Finds a stored line of the person by its No, or returns null when the card has no such line.
    const on_account_line_record_type* lineNo(const char* aPerson, int32_t aNo)
    {
        // The match is copied here so that the pointer outlives the loop. The next call that finds
        // a line overwrites the record, so read one result before asking for another.
        static on_account_line_record_type found;
        for (const on_account_line_record_type& l : stored(aPerson))
            if (l.No == aNo)
                return &(found = l);
        return nullptr;
    }
};

TEST_F(OnAccRegistrationTest, NewRowsOfPurchasesAndPaymentOrdersAreReportedByTheirNo)
{
    struct Case {
        uint8_t Kind;
        bool Returned;
        int Column;
    };
    // A purchase lands in the returned column and a payment order in the paid column. The order of
    // the two cases matters, as the second runs on a card that already holds the first one's line.
    for (const Case& c : {Case{dbPCHD, true, C::colReturned}, Case{dbMPTH, false, C::colPaid}}) {
        SCOPED_TRACE(int(c.Kind));
        TTestDocumentForm doc(&main_, {c.Kind, QStringLiteral("DOK-%1").arg(int(c.Kind)), 20240415, units(12), c.Returned});
        whenWaiting(doc, [c](TOnAccForm& card) {
            EXPECT_EQ(card.ldMode, ldEDIT);
            // JONAS starts with three lines, so the purchase makes row four; its line stays saved,
            // and the payment order makes row five.
            ASSERT_EQ(card.sgLines->rowCount(), 4 + (c.Kind == dbMPTH ? 1 : 0));
            const int row = card.sgLines->rowCount() - 1;
            // The grid shows the amount without a sign in both columns; which column it stands in
            // decides the sign of the stored line, checked below.
            EXPECT_EQ(card.sgLines->Cells(c.Column, row), QStringLiteral("12,00"));
            EXPECT_EQ(card.cellTag(C::colDoc, row).toInt(), int(c.Kind));
            EXPECT_EQ(card.selRect.top(), row);
            // Saving ends the wait, and registerLine returns Done.
            card.EditSave();
        });
        EXPECT_EQ(doc.registerLine("JONAS"), vx::FormOutcome::Done);
        ASSERT_NE(doc.link, 0);
        const on_account_line_record_type* l = lineNo("JONAS", doc.link);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Doc.Code.text(), QStringLiteral("DOK-%1").arg(int(c.Kind)));
        // A returned amount is stored as negative: the purchase's 12,00 becomes -12, the payment
        // order's stays 12.
        EXPECT_EQ(fieldCopy(l->Amount), c.Returned ? -units(12) : units(12));
        EXPECT_EQ(fieldCopy(l->Date), 20240415);
        EXPECT_TRUE(doc.isEnabled());
    }
    // The two registrations cancel out, -12 + 12 = 0, so the balance is again the 120 the card
    // began with.
    EXPECT_EQ(fieldCopy(card("JONAS").Balance), units(120));
}

TEST_F(OnAccRegistrationTest, CashOrdersFindTheirLineByItsPlaceInTheSavedOrder)
{
    struct Case {
        uint8_t Kind;
        bool Returned;
    };
    for (const Case& c : {Case{dbCASH, false}, Case{dbRCPT, true}}) {
        SCOPED_TRACE(int(c.Kind));
        TTestDocumentForm doc(&main_, {c.Kind, QStringLiteral("KO-%1").arg(int(c.Kind)), 20240430, units(7), c.Returned});
        whenWaiting(doc, [](TOnAccForm& card) {
            // The user adds an earlier row below the document's: the document's line moves in the saved order.
            const int row = card.sgLines->rowCount();
            // The old row count is the index of the new last row, directly below the document's.
            card.sgLines->setRowCount(row + 1);
            // 1 April is earlier than the document's 30 April, so the row that is last on the
            // screen is saved ahead of the document's. A link taken from the grid position would
            // point to the wrong line.
            card.sgLines->setCells(C::colDate, row, IntDate2Str4(20240401));
            card.sgLines->setCells(C::colPaid, row, QStringLiteral("1,00"));
            // The cells were written straight to the grid, so the step marks the card as changed
            // itself.
            card.ChangesPending = true;
            card.EditSave();
        });
        EXPECT_EQ(doc.registerLine("PETRAS"), vx::FormOutcome::Done);
        ASSERT_NE(doc.link, 0);
        const on_account_line_record_type* l = lineNo("PETRAS", doc.link);
        ASSERT_NE(l, nullptr);
        // The extra row carries no document code, so a link that had gone to it fails here.
        EXPECT_EQ(l->Doc.Code.text(), QStringLiteral("KO-%1").arg(int(c.Kind)));
        EXPECT_EQ(fieldCopy(l->Amount), c.Returned ? -units(7) : units(7));
    }

    // Registered again, the document's own row is selected and its link kept.
    TTestDocumentForm doc(&main_, {dbRCPT, QStringLiteral("KO-X"), 20240430, units(7), true});
    // Links the document to a line that is already stored, the second in the saved order.
    doc.link = stored("PETRAS")[1].No;
    whenWaiting(doc, [&doc](TOnAccForm& card) {
        EXPECT_EQ(card.selRect.top(), card.rSel);
        EXPECT_EQ(card.cellTag(C::colNo, card.rSel).toInt(), doc.link);
        card.sgLines->setCells(C::colNotes, card.rSel, QStringLiteral("patikslinta"));
        card.EditSave();
    });
    const int32_t before = doc.link;
    EXPECT_EQ(doc.registerLine("PETRAS"), vx::FormOutcome::Done);
    EXPECT_EQ(doc.link, before);
    // The note is found under the old No, so the row was saved in place and its line kept its
    // identity.
    EXPECT_EQ(lineNo("PETRAS", before)->Notes.text(), QStringLiteral("patikslinta"));
}

TEST_F(OnAccRegistrationTest, DocumentsNewCardKeepsItsDateAndACancelStoresNothing)
{
    TTestDocumentForm doc(&main_, {dbPCHD, QStringLiteral("P-20"), 20240611, units(40), true});
    whenWaiting(doc, [](TOnAccForm& card) {
        // LAISVAS has no card yet, so the form opens in add mode, with the name and the control
        // account already filled in.
        EXPECT_EQ(card.ldMode, ldADD);
        EXPECT_EQ(card.elName->text(), QStringLiteral("Laisvas Laisvūnas"));
        EXPECT_EQ(card.elCtrlAcct->text(), QStringLiteral("2440"));
        card.EditSave();
    });
    EXPECT_EQ(doc.registerLine("LAISVAS"), vx::FormOutcome::Done);
    on_account_header_record_type h = card("LAISVAS");
    EXPECT_EQ(fieldCopy(h.LastDate), 20240611);
    // The single returned amount of 40 on an empty card gives a balance of -40.
    EXPECT_EQ(fieldCopy(h.Balance), -units(40));
    ASSERT_EQ(stored("LAISVAS").size(), 1u);
    EXPECT_EQ(doc.link, stored("LAISVAS")[0].No);

    // A later save of the card by the user leaves the date as it is.
    TOnAccForm* f = openOn("LAISVAS", true);
    type(f, C::colNotes, 0, QStringLiteral("kvitas"));
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(fieldCopy(card("LAISVAS").LastDate), 20240611);
    delete f;

    // A cancelled registration writes nothing and keeps the document's old link.
    const std::vector<QByteArray> cards = records(dbOAHD), lines = records(dbOALN);
    const int32_t kept = doc.link;
    doc.line.DocNo = QStringLiteral("P-21");
    // Starting from 0 shows that a cancel does not hand a No to a document that never had one.
    doc.link = 0;
    whenWaiting(doc, [](TOnAccForm& card) {
        vxtest::OnAccFixture::type(&card, C::colNotes, 0, QStringLiteral("x"));
        card.ChangesPending = false;  // nothing to ask about
        card.EditCancel();
    });
    EXPECT_EQ(doc.registerLine("LAISVAS"), vx::FormOutcome::Cancelled);
    EXPECT_EQ(doc.link, 0);
    EXPECT_EQ(records(dbOAHD), cards);
    EXPECT_EQ(records(dbOALN), lines);
    EXPECT_NE(kept, 0);
}

TEST_F(OnAccRegistrationTest, RefusedPersonnelPasswordLeavesTheDocumentUnlinked)
{
    // A password together with the ask-on-first-use state makes the next access to personnel data
    // call the prompt.
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwPERSONNEL, QStringLiteral("DARB"));
    DbAccessState[dbpwPERSONNEL] = kAskPasswordOnFirstUse;
    // An empty optional is the answer of a user who gives no password at all.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    const std::vector<QByteArray> lines = records(dbOALN);
    TTestDocumentForm doc(&main_, {dbMPTH, QStringLiteral("MP-9"), 20240611, units(3), false});
    // Closed comes from choosePerson, before a card exists, so no step is set up for this call.
    EXPECT_EQ(doc.registerLine("JONAS"), vx::FormOutcome::Closed);
    EXPECT_TRUE(doc.isEnabled());
    EXPECT_EQ(doc.link, 0);
    EXPECT_EQ(records(dbOALN), lines);
    // The prompt and the access state are global, so both are set back for the tests that run
    // later in the same process.
    vx::setPasswordPrompt({});
    DbAccessState[dbpwPERSONNEL] = kAskPasswordOnFirstUse;
}

TEST_F(OnAccRegistrationTest, BankImportLineStoresTheRecomputedBalanceOrNothing)
{
    const int32_t entry = addEntry({"KASA", 20240620, {{"2440", 30, 0}, {"2711", 0, 30}}});
    vx::OnAccBatch batch(&main_);
    // A code without a card is answered with 0, not with an exception.
    EXPECT_EQ(batch.saveLine(QStringLiteral("NIEKAS"), {20240620, entry, QStringLiteral("B-1"), units(30), {}}), 0);

    // A failure anywhere leaves card and lines as they were.
    bool completed = false;
    int failures = 0;
    int32_t no = 0;
    // The fault moves on until a save gets through. In round 1 the first insert fails, then the
    // first update. In round 2 there is no second insert to fail, so the save completes and the
    // loop ends with two failures.
    for (int n = 1; n < 4 && !completed; ++n) {
        for (const char* kind : {"insert", "update"}) {
            if (completed)
                break;
            SCOPED_TRACE(std::string(kind) + std::to_string(n));
            const std::vector<QByteArray> cards = records(dbOAHD), lines = records(dbOALN);
            try {
                // The fault is scoped to the try block and is gone before the handler runs, so the
                // comparisons there read the files undisturbed.
                vxtest::BtrieveFault fault((std::string(kind) + ":" + std::to_string(n) + ":ioerr").c_str());
                no = batch.saveLine(QStringLiteral("ONA"), {20240620, entry, QStringLiteral("BANKAS-7"), units(30), QStringLiteral("Grynieji Onai")});
                completed = true;
            } catch (const std::exception&) {
                // The failed update is the telling case: the line was already inserted by then,
                // and it must be gone again.
                ++failures;
                EXPECT_EQ(records(dbOAHD), cards);
                EXPECT_EQ(records(dbOALN), lines);
            }
        }
    }
    ASSERT_TRUE(completed);
    EXPECT_EQ(failures, 2) << "the line's insert and the header's update";
    const on_account_line_record_type* l = lineNo("ONA", no);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(fieldCopy(l->TransNo), entry);
    EXPECT_EQ(l->Notes.text(), QStringLiteral("Grynieji Onai"));
    // Line number 0 makes this the card's first line: the two failed attempts left nothing before
    // it.
    EXPECT_EQ(fieldCopy(l->LineNo), 0);
    EXPECT_EQ(l->Doc.Code.text(), QStringLiteral("BANKAS-7"));
    EXPECT_EQ(fieldCopy(card("ONA").Balance), units(30));

    // A second line on a card with lines: the balance over all of them.
    batch.saveLine(QStringLiteral("JONAS"), {20240621, 0, QStringLiteral("B-2"), -units(20), {}});
    EXPECT_EQ(fieldCopy(card("JONAS").Balance), units(100));
    EXPECT_EQ(stored("JONAS").size(), 4u);
}

TEST_F(OnAccRegistrationTest, ScreenshotOfACardWithBothAmountColumns)
{
    TOnAccForm* f = openOn("JONAS");
    f->resize(900, 360);
    f->show();
    // Lets the window lay itself out and paint before the shot is taken.
    QApplication::processEvents();
    // One row with a paid amount and one with a returned amount, otherwise the picture would not
    // show both columns in use.
    EXPECT_FALSE(f->sgLines->Cells(C::colPaid, 0).isEmpty());
    EXPECT_FALSE(f->sgLines->Cells(C::colReturned, 1).isEmpty());
    vxtest::saveShot(*f, QStringLiteral("OnAccCard"));
    delete f;
}

}  // namespace

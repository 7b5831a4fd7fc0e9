// The accountable-person card's journal link: the proposal a row makes by its amount's sign
// and "DEFAULT ONACCT" (journal, standard transaction, "D" without one, no lines for 0), and
// the card's registration through the journal-entry form: a saved proposal linked and noted,
// a gone entry replaced, a cancelled form leaving the row alone, a missing account refused.
#include "debts/OnAccFixture.h"
#include "debts/OnAccGlProposal.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "ledger/TGL_Dlg.h"
#include "support/GlPostings.h"
#include "support/PackedField.h"
#include "support/StdTransFiles.h"
#include "support/WhenWaiting.h"

#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using vxtest::units;
using C = TOnAccForm;

using vxtest::Posting;
using vxtest::postings;

// Tests reach the link by two routes: proposalOf calls onAccLineProposal directly with a hand-made
// row, while onRow and whenWaiting drive the card's own LinkedTrans. Both read the settings
// putOnAcct has written, so putOnAcct comes before either of them.
class OnAccGl : public vxtest::OnAccFixture {
protected:
    // "DEFAULT ONACCT": the paid-out journal and standard transaction, then the returned pair.
    void putOnAcct(const char* aCrJournal, const char* aCrTran, const char* aDbJournal, const char* aDbTran)
    {
        // The settings record is edited as raw bytes, so the offsets below have to match the
        // layout that the proposal reads.
        changeSettings("DEFAULT ONACCT", [&](QByteArray& r) {
            if (r.size() < 89)
                r.resize(89, '\0');
            // Four slots ten bytes apart: 18 and 28 for paid-out journal and transaction, 38 and
            // 48 for the returned pair. Each call overwrites all four, so a later case does not
            // inherit the codes of an earlier one.
            int at = 18;
            for (const char* code : {aCrJournal, aCrTran, aDbJournal, aDbTran}) {
                code_type c{};
                c.setRaw(code);
                std::memcpy(r.data() + at, c.Chars, sizeof c.Chars);
                at += 10;
            }
        });
    }
    vx::GlProposal proposalOf(int64_t aAmount)
    {
        vx::OnAccGlRow row;
        row.Amount = aAmount;
        row.Date = 20240612;
        row.PersonCode = QStringLiteral("JONAS");
        row.Name = QStringLiteral("Jonas Jonaitis");
        row.CtrlAcct = QStringLiteral("2440");
        // Document and Notes both end in a space, yet the expected description is "KIO-5 Kelionė":
        // one space between the parts and none at the end.
        row.Document = QStringLiteral("KIO-5 ");
        row.Notes = QStringLiteral("Kelionė ");
        return vx::onAccLineProposal(row, {file(dbGLJL), file(dbTRAN), file(dbACCT)});
    }
    TGLForm* openGlForm() const { return vxtest::newestForm<TGLForm>(main_); }
    void whenWaiting(TOnAccForm* aCard, std::function<void(TGLForm&)> aStep)
    {
        // The step has to be queued before LinkedTrans is called: it runs during that call, which
        // is why the tests can check its results on the next line.
        vxtest::whenWaiting<TGLForm>(main_, *aCard, std::move(aStep));
    }
    // The card of JONAS in edit mode with its amount cell of aRow selected.
    TOnAccForm* onRow(int aRow, int aCol = C::colPaid)
    {
        TOnAccForm* f = openOn("JONAS", true);
        // The current cell decides which row LinkedTrans works on. setCurrentCell takes the row
        // first, while Cells, setCells and cellTag take the column first.
        f->sgLines->setCurrentCell(aRow, aCol);
        return f;
    }
    std::vector<Posting> linesOf(int32_t aHeaderNo)
    {
        std::vector<Posting> out;
        // Reads the lines as stored in the ledger, not as shown in the form, with account codes
        // trimmed so that they compare equal to the expected postings.
        for (const trans_detail_record_type& td : lines(aHeaderNo))
            out.push_back({td.Account.text().trimmed(), td.Bal.Debit, td.Bal.Credit});
        return out;
    }
};

// The control account 2440 takes the side given by the sign, debit when paid out and credit when
// returned, always as a positive figure. A standard transaction's lines keep their own side: with
// GRAZ a paid-out amount yields two debits.
TEST_F(OnAccGl, ProposalFollowsTheAmountsSignAndTheSettings)
{
    vxtest::addStdTrans(*this, "GRAZ", {{"2711", 'D', "A0"}});
    // In these formulas A0 is the row's amount and A1 the result of the first line. For 10,00 the
    // lines come to 5,00, then 10,00 - 5,00 = 5,00, then 0.
    vxtest::addStdTrans(*this, "PUSE", {{"6110", 'D', "A0/2"}, {"2711", 'D', "A0-A1"}, {"", 'K', "0"}});
    const struct {
        const char* name;
        const char* crJournal;
        const char* crTran;
        int64_t amount;
        const char* journal;
        std::vector<Posting> expected;
    } cases[] = {
        {"paid out, no standard transaction", "KASA", "", units(100), "KASA",
         {{"2440", units(100), 0}, {"D", 0, units(100)}}},
        {"returned: the DB pair", "KASA", "", -units(40), "BENDR",
         {{"2440", 0, units(40)}, {"2711", units(40), 0}}},
        {"A0 is the amount in cents", "KASA", "GRAZ", 123400, "KASA", {{"2440", 123400, 0}, {"2711", 123400, 0}}},
        {"each line's result is its cell for the lines below; an empty account is D", "KASA", "PUSE", units(10),
         "KASA", {{"2440", units(10), 0}, {"6110", units(5), 0}, {"2711", units(5), 0}, {"D", 0, 0}}},
        {"an unknown standard transaction leaves D", "KASA", "NERA", units(7), "KASA",
         {{"2440", units(7), 0}, {"D", 0, units(7)}}},
        {"no journal set: the first general journal", "", "", units(1), "AP", {{"2440", units(1), 0}, {"D", 0, units(1)}}},
        {"amount 0: the header alone", "KASA", "GRAZ", 0, "KASA", {}},
    };
    // Only the paid-out pair varies. The returned pair stays BENDR with GRAZ, so a negative amount
    // that wrongly took the first pair would show KASA.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putOnAcct(c.crJournal, c.crTran, "BENDR", "GRAZ");
        const vx::GlProposal p = proposalOf(c.amount);
        EXPECT_EQ(p.Journal, c.journal);
        EXPECT_EQ(postings(p), c.expected);
        EXPECT_EQ(p.TransDate, 20240612);
        // Journal, date and description are checked for the zero amount as well, since it drops
        // the lines but keeps the header.
        EXPECT_EQ(p.DescriptionLines, (QStringList{"Atsiskaitymų su atskaitingais asmenimis kortelė JONAS",
                                                   "Jonas Jonaitis", "KIO-5 Kelionė"}));
    }
}

// Account 9999 comes from the standard transaction, not from the row, so the chart is checked for
// the generated lines too. The message has to name the account for the user to find it.
TEST_F(OnAccGl, AccountMissingFromTheChartRefusesTheProposal)
{
    vxtest::addStdTrans(*this, "BLOGA", {{"9999", 'K', "A0"}});
    putOnAcct("KASA", "BLOGA", "", "");
    try {
        proposalOf(units(5));
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1052);
        EXPECT_TRUE(e.message().contains(QStringLiteral("9999")));
    }
}

TEST_F(OnAccGl, ButtonOnlyOnAFilledAmountCell)
{
    TOnAccForm* f = openOn("JONAS");
    EXPECT_FALSE(f->Button(bbiREG_GL)->isEnabled()) << "browsing";
    f->EditStart();
    // Rows 0 and 2 hold a paid-out amount and row 1 a returned one. The last case shows that an
    // amount somewhere in the row is not enough: the selected cell itself must be the filled
    // amount.
    const struct {
        int col, row;
        bool on;
    } cases[] = {{C::colPaid, 0, true}, {C::colReturned, 1, true}, {C::colReturned, 0, false},
                 {C::colNotes, 0, false}, {C::colDate, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "/" + std::to_string(c.row));
        f->sgLines->setCurrentCell(c.row, c.col);
        EXPECT_EQ(f->Button(bbiREG_GL)->isEnabled(), c.on);
    }
    delete f;
}

// The new link is held in three places that must agree: the tag of the colTrans cell, its text and
// the card's trnList. It reaches the stored line only when the card is saved.
TEST_F(OnAccGl, SavedProposalBecomesTheRowsLinkAndGoesWithTheCard)
{
    putOnAcct("KASA", "", "BENDR", "");
    TOnAccForm* f = onRow(2);  // 50,00 paid out on 2024-04-20, no link
    int32_t made = 0;
    whenWaiting(f, [&made](TGLForm& form) {
        EXPECT_EQ(form.ldMode, ldADD);
        EXPECT_EQ(form.CurGlTh().Journal.text().trimmed(), "KASA");
        EXPECT_EQ(form.CurGlTh().TransDate, 20240420);
        EXPECT_EQ(form.Cell(TGLForm::colAccount, 0), "2440");
        EXPECT_EQ(form.Cell(TGLForm::colAccount, 1), QString()) << "the account to choose is left empty";
        // With no standard transaction the proposal's second account is "D", which the form shows
        // as an empty cell. Filling in 2711 gives the balanced entry checked below: 50,00 debit on
        // 2440, 50,00 credit on 2711.
        form.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("2711"));
        form.Button(bbiSAVE)->click();
        made = form.CurGlTh().HeaderNo;
    });
    f->LinkedTrans();
    // A zero means the step never ran or no entry was made; the collected message boxes then tell
    // why.
    ASSERT_NE(made, 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(f->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(openGlForm(), nullptr);
    EXPECT_EQ(f->cellTag(C::colTrans, 2).toInt(), made);
    EXPECT_EQ(f->sgLines->Cells(C::colTrans, 2), QString::number(made));
    EXPECT_EQ(f->trnList->Entries(), std::vector<int32_t>{made});
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_EQ(linesOf(made), (std::vector<Posting>{{"2440", units(50), 0}, {"2711", 0, units(50)}}));
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(vxtest::fieldCopy(stored("JONAS")[2].TransNo), made);
    delete f;
}

// A link whose entry exists opens that entry for editing, and cancelling keeps the link. A link to
// a missing entry opens a new proposal instead, and the saved result takes its place.
TEST_F(OnAccGl, LinkedRowOpensItsEntryAndAGoneOneIsReplaced)
{
    putOnAcct("KASA", "", "BENDR", "");
    const int32_t first = entries().back().HeaderNo;  // JONAS's first line holds it
    {
        TOnAccForm* f = onRow(0);
        whenWaiting(f, [first](TGLForm& form) {
            EXPECT_EQ(form.ldMode, ldEDIT);
            EXPECT_EQ(form.CurGlTh().HeaderNo, first);
            form.Button(bbiCANCEL)->click();
        });
        f->LinkedTrans();
        EXPECT_EQ(f->cellTag(C::colTrans, 0).toInt(), first);
        EXPECT_TRUE(f->trnList->Entries().empty());
        delete f;
    }
    TOnAccForm* f = onRow(1, C::colReturned);  // 30,00 returned
    // Both the tag and the text are set, as the card keeps the number in both. No entry has this
    // number.
    f->setCellTag(C::colTrans, 1, 999999);
    f->sgLines->setCells(C::colTrans, 1, QStringLiteral("999999"));
    int32_t made = 0;
    whenWaiting(f, [&made](TGLForm& form) {
        EXPECT_EQ(form.ldMode, ldADD);
        EXPECT_EQ(form.CurGlTh().Journal.text().trimmed(), "BENDR");
        form.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("6110"));
        form.Button(bbiSAVE)->click();
        made = form.CurGlTh().HeaderNo;
    });
    f->LinkedTrans();
    ASSERT_NE(made, 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(f->cellTag(C::colTrans, 1).toInt(), made);
    // Count includes dropped links, Entries only the live ones, so one replacement gives a count
    // of 2 and a single entry.
    EXPECT_EQ(f->trnList->Count(), 2) << "the dropped link and the new entry";
    EXPECT_EQ(f->trnList->Entries(), std::vector<int32_t>{made});
    // A returned amount turns the sides round: 2440 is credited and the chosen account debited.
    EXPECT_EQ(linesOf(made), (std::vector<Posting>{{"2440", 0, units(30)}, {"6110", units(30), 0}}));
    delete f;
}

TEST_F(OnAccGl, CancelledOrRefusedRegistrationLeavesTheRowAsItWas)
{
    // Taken before both halves, so the final comparison covers the cancelled form and the refused
    // proposal together.
    const size_t headers = records(dbGLTH).size();
    {
        putOnAcct("KASA", "", "BENDR", "");
        TOnAccForm* f = onRow(2);
        whenWaiting(f, [](TGLForm& form) { form.Button(bbiCANCEL)->click(); });
        f->LinkedTrans();
        EXPECT_TRUE(f->isEnabled());
        EXPECT_FALSE(f->cellTag(C::colTrans, 2).isValid());
        EXPECT_TRUE(f->sgLines->Cells(C::colTrans, 2).isEmpty());
        EXPECT_EQ(f->trnList->Count(), 0);
        EXPECT_FALSE(f->ChangesPending);
        delete f;
    }
    vxtest::addStdTrans(*this, "BLOGA", {{"9999", 'K', "A0"}});
    putOnAcct("KASA", "BLOGA", "BENDR", "");
    TOnAccForm* f = onRow(2);
    // Cleared so that the single box counted below can only come from this registration. No step
    // is queued, because the error comes before a form opens.
    boxes.clear();
    f->LinkedTrans();
    EXPECT_EQ(openGlForm(), nullptr);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("sąskaitos 9999")));
    EXPECT_FALSE(f->cellTag(C::colTrans, 2).isValid());
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(records(dbGLTH).size(), headers);
    delete f;
}

TEST_F(OnAccGl, JournalFormRefusedByItsPasswordChangesNothing)
{
    putOnAcct("KASA", "", "BENDR", "");
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwGENERAL_LEDGER, QStringLiteral("ZURN"));
    DbAccessState[dbpwGENERAL_LEDGER] = kAskPasswordOnFirstUse;
    // An empty optional stands for a prompt the user cancelled, so access to the ledger is
    // refused.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    TOnAccForm* f = onRow(1, C::colReturned);
    f->setCellTag(C::colTrans, 1, 999999);  // a link to an entry that is gone
    boxes.clear();
    f->LinkedTrans();
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(openGlForm(), nullptr);
    EXPECT_EQ(f->cellTag(C::colTrans, 1).toInt(), 999999) << "the link is dropped only for a proposal shown";
    EXPECT_EQ(f->trnList->Count(), 0);
    EXPECT_TRUE(f->isEnabled());
    delete f;
    // The prompt and DbAccessState are globals that outlive the fixture, so both are set again for
    // the tests that follow.
    vx::setPasswordPrompt({});
    DbAccessState[dbpwGENERAL_LEDGER] = kAskPasswordOnFirstUse;
}

}  // namespace

// The product card's journal link: the proposal a movement line makes (the whole movement's
// value from any of its lines, the sides by the kind, "D" for an unknown account, the three
// description lines) and the card's registration through the journal-entry form: a saved
// proposal linked and noted, a linked entry opened and kept, a gone entry replaced, a
// cancelled or closed form storing nothing.
#include "ProductCardForm.h"

#include "data/Gnrl_Dat.h"
#include "ledger/TGL_Dlg.h"
#include "stock/ProdGlProposal.h"
#include "support/CustomerFiles.h"
#include "support/GlPostings.h"
#include "support/WhenWaiting.h"

#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using vxtest::d1;
using vxtest::d2;
using vxtest::units;

using vxtest::Posting;
using vxtest::postings;

// The link tests run two forms at once: the card waits, disabled, while the journal-entry form is
// open. A step is therefore queued with whenWaiting before the button is clicked, and the click
// returns only when the entry form is finished. The set-up supplies what a proposal draws on: the
// default journal and the customers' names.
class ProductCardLink : public vxtest::ProductCardFormTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since everything after it writes into the test's files.
        ProductCardFormTest::SetUp();
        addJournal({"PREK"});
        changeSettings("DEFAULT PRODUCT", [](QByteArray& r) {
            // A shorter record is filled up with zeros, so that the ten bytes written from offset
            // 30 stay inside it.
            if (r.size() < 50)
                r.resize(50, '\0');
            // The whole ten-byte field is cleared before the four letters go in, or the end of a
            // longer code would remain behind them.
            std::memset(r.data() + 30, 0, 10);
            std::memcpy(r.data() + 30, "PREK", 4);
        });
        // The names differ from the codes, so a description that showed the code instead of the
        // name would be noticed.
        customers.addCustomer({.Code = "PIRK", .Name = "UAB Pirkėjas"});
        customers.addCustomer({.Code = "TIEK1", .Name = "UAB Tiekėjas"});
    }
    // A FIFO issue of 15 on day 2 taken as 10 at 2.00 and 5 at 3.00, after the receipts.
    product_header_record_type addIssuedCard(const char* aExpense = "6000")
    {
        product_header_record_type c = vxtest::productCard("2010", "P1", "S1");
        c.Name.setText(QStringLiteral("Varžtai"));
        c.ExpenseAcct.setRaw(aExpense);
        // The 15 received are all issued again, so the header agrees with the lines.
        c.OnHandUnits = 0;
        products.addCard(c);
        // The value issued is 10 x 2.00 + 5 x 3.00 = 35.00, the amount the proposals are checked
        // against. Both issue lines share date, customer and document, which makes them one
        // movement.
        products.addLines(c, {{'+', d1, 10, 200, "TIEK1", "PVZ-7"},
                              {'+', d1, 5, 300, "TIEK1", "PVZ-8"},
                              {'F', d2, 10, 200, "PIRK", "S-12", d1},
                              {'F', d2, 5, 300, "PIRK", "S-12", d1}});
        return c;
    }
    TGLForm* openGlForm() const { return vxtest::newestForm<TGLForm>(main_); }
    void whenWaiting(TProductForm* aCard, std::function<void(TGLForm&)> aStep)
    {
        vxtest::whenWaiting<TGLForm>(main_, *aCard, std::move(aStep));
    }
    // The card P1 edited with its line of that kind and date (the n-th) selected.
    TProductForm* onLine(char aKind, int32_t aDate, int aNth = 0)
    {
        TProductForm* f = edit("P1");
        int32_t at = -1;
        // The counter is reached only when kind and date both match, so it counts matching lines
        // and not rows. With aNth at 1 the first match is passed over and the second is taken.
        for (int32_t i = 0, seen = 0; i < f->lnList->Count(); ++i)
            if (f->lnList->Line(i)._type == aKind && f->lnList->Line(i).Date == aDate && seen++ == aNth) {
                at = i;
                break;
            }
        // Thrown rather than asserted, because a fatal gtest assertion needs a function that
        // returns nothing.
        if (at < 0)
            throw std::logic_error("no such line");
        selectRow(f, at);
        return f;
    }
    std::vector<Posting> linesOf(int32_t aHeaderNo)
    {
        // Account fields are padded, so they are trimmed to compare equal with the plain codes of
        // the expected postings.
        std::vector<Posting> out;
        for (const trans_detail_record_type& td : lines(aHeaderNo))
            out.push_back({td.Account.text().trimmed(), td.Bal.Debit, td.Bal.Credit});
        return out;
    }
    std::vector<int32_t> noted(const TProductForm* f) const
    {
        // The order of the notes is kept, and a note with the number 0 stays visible. The test of
        // a gone entry depends on both.
        std::vector<int32_t> out;
        for (const drcr_trans_class_type* t : *f->trnList)
            out.push_back(t->TransNo);
        return out;
    }
    vxtest::CustomerFiles customers{*this};
};

TEST_F(ProductCardLink, ProposalValuesTheWholeMovementAndPicksTheSides)
{
    const product_header_record_type c = vxtest::productCard("2010", "P1", "S1");
    // The list is built in memory and no card is stored, so a proposal is tested without the form.
    // Row 4 is a reservation at cost 0.
    const std::unique_ptr<TProdCollection> list =
        vxtest::cardList(c, {{'+', d1, 10, 250, "TIEK1", "PVZ-7"},
                             {'F', d2, 10, 200, "PIRK", "S-12"},
                             {'F', d2, 5, 300, "PIRK", "S-12"},
                             {'F', d2, 1, 300, "PIRK", "S-13"},
                             {'U', d2, 3, 0, "PIRK", "S-14"}});
    // Rows 1 and 2 are parts of one issue, 20 + 15 = 35, so either must propose the full amount.
    // Row 3 differs only by its document and stands alone at 1 x 3.00. Stock is debited by a
    // receipt and credited by an issue, with the other account on the opposite side.
    const struct {
        const char* name;
        int32_t index;
        const char* expense;
        std::vector<Posting> expected;
    } cases[] = {
        {"a receipt: debit stock, credit D", 0, "6000", {{"2010", units(25), 0}, {"D", 0, units(25)}}},
        {"an issue over two layers from its first line", 1, "6000", {{"2010", 0, units(35)}, {"6000", units(35), 0}}},
        {"the same from its second line", 2, "6000", {{"2010", 0, units(35)}, {"6000", units(35), 0}}},
        {"another document is another movement", 3, "6000", {{"2010", 0, units(3)}, {"6000", units(3), 0}}},
        {"no expense account: D", 1, "", {{"2010", 0, units(35)}, {"D", units(35), 0}}},
        {"a value of 0: the header alone", 4, "6000", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const vx::GlProposal p = vx::productLineProposal(
            *list, k.index, {QStringLiteral("Varžtai"), QStringLiteral("2010"), QString::fromUtf8(k.expense)},
            file(dbCUST));
        EXPECT_EQ(postings(p), k.expected);
        EXPECT_EQ(p.Journal, "PREK");
        EXPECT_EQ(p.Status, 'N');
        EXPECT_EQ(p.Mode, 'N');
        EXPECT_EQ(p.TransDate, list->Line(k.index).Date);
    }
    const auto describe = [&](int32_t aIndex, const char* aName = "Varžtai") {
        return vx::productLineProposal(*list, aIndex, {QString::fromUtf8(aName), "2010", "6000"}, file(dbCUST))
            .DescriptionLines;
    };
    EXPECT_EQ(describe(0), (QStringList{"Gauta: Varžtai", "Tiekėjas: UAB Tiekėjas", "Dokumentas: PVZ-7"}));
    EXPECT_EQ(describe(1), (QStringList{"Išduota: Varžtai", "Klientas: UAB Pirkėjas", "Dokumentas: S-12"}));
    const QStringList longName = describe(0, "Labai ilgas prekės pavadinimas, kuris netelpa į vieną žurnalo eilutę");
    // With "Gauta: " in front the text has 75 characters; it must be cut to 65 to fit one
    // description line.
    EXPECT_EQ(longName[0].size(), 65);
}

// A customer code that is not on file gives an empty second line rather than none, so the document
// stays on the third. The line's own text is joined to the document there.
TEST_F(ProductCardLink, DescriptionNamesAKnownCustomerAndTheLinesText)
{
    product_header_record_type c = vxtest::productCard("2010", "P1", "S1");
    std::unique_ptr<TProdCollection> list =
        vxtest::cardList(c, {{'+', d1, 1, 100, "NERA", "PVZ-1"}, {'-', d1, 1, 100, "", "A-1"}});
    list->At(1)->Line.Descr.setText(QStringLiteral("Sugadinta"));
    const auto describe = [&](int32_t aIndex) {
        return vx::productLineProposal(*list, aIndex, {"Varžtai", "2010", "6000"}, file(dbCUST)).DescriptionLines;
    };
    EXPECT_EQ(describe(0), (QStringList{"Gauta: Varžtai", "", "Dokumentas: PVZ-1"})) << "an unknown customer";
    EXPECT_EQ(describe(1), (QStringList{"Išduota: Varžtai", "", "Dokumentas: A-1. Aprašymas: Sugadinta"}));
}

// The second of the two issue lines is selected on purpose: the entry must cover the whole 35.00,
// while the link goes to that one line alone.
TEST_F(ProductCardLink, SavedProposalBecomesTheLinesLinkAndGoesWithTheCard)
{
    addIssuedCard();
    TProductForm* f = onLine('F', d2, 1);
    ASSERT_TRUE(f->Button(bbiREG_GL)->isEnabled());
    int32_t made = 0;
    whenWaiting(f, [&made](TGLForm& form) {
        EXPECT_EQ(form.ldMode, ldADD);
        EXPECT_EQ(form.CurGlTh().Journal.text().trimmed(), "PREK");
        EXPECT_EQ(form.CurGlTh().TransDate, d2);
        EXPECT_EQ(form.CurGlTh().Description[0].text().trimmed(), QStringLiteral("Išduota: Varžtai"));
        form.Button(bbiSAVE)->click();
        // Read after the save and while the form still exists, since the entry's number is known
        // only then and the form is gone once the click below returns.
        made = form.CurGlTh().HeaderNo;
    });
    f->Button(bbiREG_GL)->click();
    // Still 0 if the step never ran or the save was refused; the texts of the boxes then tell why.
    ASSERT_NE(made, 0) << qPrintable(infoTexts().join(u'|'));
    EXPECT_TRUE(f->isEnabled());
    // Pending events are run first, so that a form still being closed is not taken for an open
    // one.
    QApplication::processEvents();
    EXPECT_EQ(openGlForm(), nullptr);
    EXPECT_EQ(linesOf(made), (std::vector<Posting>{{"2010", 0, units(35)}, {"6000", units(35), 0}}));
    // lineAt gives the first issue line of day 2, and the selected one follows it directly.
    const int32_t at = lineAt(f, 'F', d2) + 1;
    EXPECT_EQ(f->lnList->Line(at).TransNo, made);
    EXPECT_EQ(f->lnList->Line(at - 1).TransNo, 0) << "only the selected line is linked";
    EXPECT_EQ(noted(f), std::vector<int32_t>{made});
    EXPECT_TRUE(f->ChangesPending);
    f->EditSave();
    ASSERT_EQ(f->ldMode, ldLOOKUP);
    // The lines are read from the file after the save, so this shows that the link was stored and
    // not just held in the form.
    bool linked = false;
    for (const product_line_record_type& l : products.lines(vxtest::productCard("2010", "P1", "S1")))
        linked = linked || l.TransNo == made;
    EXPECT_TRUE(linked);
}

// A link is followed when its entry exists and replaced when it does not. In the first case the
// number stays and nothing is noted; in the second the old link is dropped and a new entry is
// proposed.
TEST_F(ProductCardLink, LinkedLineOpensItsEntryAndAGoneOneIsReplaced)
{
    addIssuedCard();
    const int32_t existing = addTransaction("PREK", d2, {{"6000", 35, 0}, {"2010", 0, 35}});
    {
        TProductForm* f = onLine('F', d2);
        // The link is set only in the form's list. The button must go by the line as it is on
        // screen, not as stored.
        f->lnList->At(f->iSel)->Line.TransNo = existing;
        whenWaiting(f, [existing](TGLForm& form) {
            EXPECT_EQ(form.ldMode, ldEDIT);
            EXPECT_EQ(form.CurGlTh().HeaderNo, existing);
            // The description is changed so that the save has a visible effect, which is then
            // looked up in the stored header.
            form.mDescription->setPlainText(QStringLiteral("Varžtai išduoti"));
            form.Button(bbiSAVE)->click();
        });
        f->Button(bbiREG_GL)->click();
        EXPECT_TRUE(f->ChangesPending) << "the save was heard";
        EXPECT_EQ(header(existing).Description[0].text().trimmed(), QStringLiteral("Varžtai išduoti"));
        EXPECT_EQ(f->lnList->Line(lineAt(f, 'F', d2)).TransNo, existing);
        EXPECT_TRUE(noted(f).empty()) << "the link stands as it was";
        EXPECT_EQ(linesOf(existing).size(), 2u);

    }
    TProductForm* f = onLine('+', d1);
    // A number no entry has, which stands for a journal entry deleted since the line was linked.
    f->lnList->At(f->iSel)->Line.TransNo = 999999;
    int32_t made = 0;
    whenWaiting(f, [&made](TGLForm& form) {
        EXPECT_EQ(form.ldMode, ldADD);
        // Rows count from 0, so this is the proposal's second line, the credit side whose account
        // stands as "D". A real account is typed in before saving. The amount is 10 x 2.00 =
        // 20.00.
        form.sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("5000"));
        form.Button(bbiSAVE)->click();
        made = form.CurGlTh().HeaderNo;
    });
    f->Button(bbiREG_GL)->click();
    ASSERT_NE(made, 0) << qPrintable(infoTexts().join(u'|'));
    EXPECT_EQ(f->lnList->Line(lineAt(f, '+', d1)).TransNo, made);
    EXPECT_EQ(noted(f), (std::vector<int32_t>{0, made})) << "the dropped link and the new entry";
    EXPECT_EQ(linesOf(made), (std::vector<Posting>{{"2010", units(20), 0}, {"5000", 0, units(20)}}));
}

TEST_F(ProductCardLink, CancelledOrClosedFormStoresNothing)
{
    addIssuedCard();
    // Counted before the forms are opened, so an entry stored by mistake shows up as a difference.
    const std::size_t headers = records(dbGLTH).size();
    // The Cancel button and the closing of the window are separate ways out, and both must release
    // the waiting card and leave the line without a link.
    const std::function<void(TGLForm&)> steps[] = {
        [](TGLForm& form) { form.Button(bbiCANCEL)->click(); },
        [](TGLForm& form) { form.close(); },
    };
    for (const auto& step : steps) {
        TProductForm* f = onLine('F', d2);
        whenWaiting(f, step);
        f->Button(bbiREG_GL)->click();
        QApplication::processEvents();
        // The card is disabled while it waits, so a way out that forgot to wake it would leave it
        // unusable.
        EXPECT_TRUE(f->isEnabled());
        EXPECT_EQ(f->lnList->Line(lineAt(f, 'F', d2)).TransNo, 0);
        EXPECT_TRUE(noted(f).empty());
        EXPECT_FALSE(f->ChangesPending);
        EXPECT_EQ(records(dbGLTH).size(), headers);

    }
}

}  // namespace

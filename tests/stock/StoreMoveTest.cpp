// Moves between stores and repricing of a whole invoice: the source issues, the target
// receipts, the target card made as a copy, the carried decimals, the move kinds and the
// refusals, and a failed write changing nothing.
#include "InvoiceStock.h"
#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "stock/ProdMove.h"
#include "stock/ProdPrce.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "support/StockDays.h"

#include <gtest/gtest.h>

namespace {

using vxtest::code;
using vxtest::doc;
using vxtest::FakeInvoice;
using vxtest::raised;

using vxtest::d1;
using vxtest::d2;
using vxtest::d3;
using vxtest::d4;

// Moves or reprices the goods of an invoice and checks the lines, cards and invoice that result.
// SetUp leaves one card in S1 with two lots, 10 at 100 and 10 at 200, so that the usual 15 units
// take the whole first lot and half of the second. A test passes move() or reprice() to run(),
// which wraps the call in a transaction and commits it. Refusals open a transaction themselves and
// leave it uncommitted, then compare a dump of the data with one taken before.
class StoreMoveTest : public ::testing::Test, public vxtest::InvoiceStockCompany {
protected:
    void SetUp() override
    {
        addCard('F');
        products.addLines(card, {{'+', d1, 10, 100, "TIEK1", "P-1", 0, dbPCHD}, {'+', d2, 10, 200, "TIEK2", "P-2", 0, dbPCHD}});
    }
    // Works on day d3 under document S-1. An empty aCtrlAcct keeps the account of the source card;
    // aCreate allows a missing target card to be made. The last argument asks for the writes,
    // which need an open transaction.
    void move(FakeInvoice& f, const char* aStore, bool aCreate = true, const char* aCtrlAcct = "")
    {
        MoveInvoiceProducts(f, d3, code(aStore), code(aCtrlAcct), doc("S-1"), aCreate, true);
    }
    // Only the code of the tax is filled in; its mode and formula come from the deduction of that
    // code, which a test adds with addTaxCode().
    void reprice(FakeInvoice& f, const char* aStore, product_move_type aType, const char* aTax = "PVM21")
    {
        new_money_tax_record_type tax{};
        tax.Code.setRaw(aTax);
        RepriceInvoiceProducts(f, d3, code(aStore), code(""), doc("S-1"), aType, tax, true);
    }
    // Runs aCall on an invoice of one line of aUnits at aPrice in a transaction it commits.
    FakeInvoice& run(const std::function<void(FakeInvoice&)>& aCall, int32_t aUnits = 15, double aPrice = 250)
    {
        // The fixture owns the invoice so that the returned reference outlives the call. The next
        // run replaces it, which ends references from earlier runs.
        invoice_ = std::make_unique<FakeInvoice>();
        invoice_->addLine(card, aUnits, aPrice);
        vx::DialogTransaction tx(*invoice_);
        // If this throws, Commit is not reached and the transaction ends without its writes being
        // kept.
        aCall(*invoice_);
        tx.Commit();
        return *invoice_;
    }
    // In the formula A0 takes the line's price: at 250, A0*21/100 gives 52.5. Mode 'P' puts the
    // tax on top of the price, 'T' marks it as already contained in it.
    void addTaxCode(const char* aCode, char aMode, const char* aFormula)
    {
        deduction_record_type d{};
        d.Code.setRaw(aCode);
        d.Mode = aMode;
        d.Formulas[0].setRaw(aFormula);
        insert(dbWDED, d);
    }
    void setMoveDuplicate(bool aOn)
    {
        changeSettings("DEFAULT INVOICE", [&](QByteArray& r) { r[159] = aOn ? 'T' : 'N'; });
    }

    std::unique_ptr<FakeInvoice> invoice_;
};

// The lots are taken oldest first, and each keeps its cost in the target: 10 at 100 and 5 at 200.
// The invoice line splits the same way, one line per lot.
TEST_F(StoreMoveTest, AMoveToANewStoreMakesTheCardAndSplitsTheLine)
{
    {
        // Gives the source fields that the new card must not take over, the two codes and Cost[0],
        // and a sale price that it must.
        product_header_record_type& c = position();
        c.StandCode[0] = 'A';
        c.SectionCode[0] = 'B';
        c.Cost[0] = 111;
        c.UnitSalePrice = 990;
        pdhd().UpdateRecord();
    }
    FakeInvoice& f = run([&](FakeInvoice& i) { move(i, "S2"); });
    // An issue shows the date of the lot it took, a receipt the day of the move. Each side names
    // the other's store.
    EXPECT_EQ(linesOfCard(card, "F"), (QStringList{"F 10@100 20240102 S2 Perkelta į sandėlį S2",
                                                  "F 5@200 20240103 S2 Perkelta į sandėlį S2"}));
    const product_header_record_type target = storedCard(vxtest::productCard("2010", "P1", "S2"));
    EXPECT_EQ(linesOfCard(target, "+-FLU"), (QStringList{"+ 10@100 20240104 S1 Perkelta iš sandėlio S1",
                                                        "+ 5@200 20240104 S1 Perkelta iš sandėlio S1"}));
    // Value on hand: 10 * 100 + 5 * 200 = 2000. The purchase date is the day of the move, and no
    // sale has happened on the new card yet.
    EXPECT_EQ(vxtest::fieldCopy(target.OnHandUnits), 15);
    EXPECT_NEAR(target.OnHand, 2000, 1e-9);
    EXPECT_EQ(vxtest::fieldCopy(target.LstPrchDate), d3);
    EXPECT_EQ(vxtest::fieldCopy(target.LstSaleDate), 0);
    EXPECT_EQ(target.StandCode[0], 0);
    EXPECT_EQ(target.SectionCode[0], 0);
    EXPECT_EQ(vxtest::fieldCopy(target.Cost[0]), 0);
    EXPECT_EQ(vxtest::fieldCopy(target.UnitSalePrice), 990);  // the rest is the source's
    EXPECT_EQ(target.Name.text(), QStringLiteral("Prekė P1"));
    // The lots' purchases travel with the units.
    for (const product_line_record_type& l : products.lines(target))
        EXPECT_EQ(l.Purchase.Doc.Db, dbPCHD);
    // The source keeps 20 - 15 = 5 units.
    EXPECT_EQ(vxtest::fieldCopy(stored().OnHandUnits), 5);
    EXPECT_EQ(f.lineTexts(), (QStringList{"10@100 100 P 25", "5@200 200 P 25"}));
    EXPECT_EQ(f.line(0).Prch.Doc.Code.text(), QStringLiteral("S-1"));
    EXPECT_EQ(f.line(1).UnitSale.Tax.Code.text(), QStringLiteral("PVM21"));  // nothing else changes
}

// Four units fit in the first lot, so one receipt at 100 joins the 1 at 300 already there.
// Creation is off and no card appears in S2 under 2010, so the given account decides the target.
TEST_F(StoreMoveTest, AMoveIntoAnotherAccountAndIntoAnExistingCard)
{
    const product_header_record_type other = addStoreCard("S2", 'F', 0, "2011");
    products.addLine(other, {'+', d1, 1, 300});
    run([&](FakeInvoice& i) { move(i, "S2", false, "2011"); }, 4);
    EXPECT_EQ(linesOfCard(other, "+"), (QStringList{"+ 1@300 20240102  ", "+ 4@100 20240104 S1 Perkelta iš sandėlio S1"}));
    EXPECT_EQ(vxtest::fieldCopy(storedCard(other).OnHandUnits), 5);
    EXPECT_FALSE(hasCard("2010", "S2"));
}

// Units are integers counted in the card's smallest fraction, so 1500 at two decimals is 15,00 and
// becomes 15000 at three. Going down, 10010 divides by ten, while 10005 leaves 0,005, which two
// decimals cannot hold, and the move is refused.
TEST_F(StoreMoveTest, UnitsAreCarriedToTheTargetsDecimals)
{
    struct Case {
        const char* Name;
        uint8_t From, To;
        int32_t Units;
        QStringList Receipts;
        QString Refusal;
    } cases[] = {
        {"two to three decimals", 2, 3, 1500, {"+ 10000@100 20240104 S1 Perkelta iš sandėlio S1", "+ 5000@200 20240104 S1 Perkelta iš sandėlio S1"}, {}},
        {"three to two, whole", 3, 2, 10010, {"+ 1000@100 20240104 S1 Perkelta iš sandėlio S1", "+ 1@200 20240104 S1 Perkelta iš sandėlio S1"}, {}},
        {"three to two with a remainder", 3, 2, 10005, {},
         "Kiekio 0,005 negalima perkelti: kortelėje \"2010:P1:S2\" mažiau skaitmenų po kablelio."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases use the same card codes, so both files are emptied before the cards are added
        // with other decimals.
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard('F', c.From);
        // Keeps each lot at 10 whole units whatever the decimals: 1000 or 10000.
        const int32_t scale = c.From == 2 ? 100 : 1000;
        products.addLines(card, {{'+', d1, 10 * scale, 100}, {'+', d2, 10 * scale, 200}});
        const product_header_record_type target = addStoreCard("S2", 'F', c.To);
        const std::string before = dump();
        auto f = std::make_unique<FakeInvoice>();
        f->addLine(card, c.Units);
        QString text;
        {
            // The transaction must end before the dump below is compared; on a refusal it closes
            // without a commit.
            vx::DialogTransaction tx(*f);
            EXPECT_EQ(raised([&] { move(*f, "S2", false); }, &text).has_value(), !c.Refusal.isEmpty());
            if (c.Refusal.isEmpty())
                tx.Commit();
        }
        EXPECT_EQ(text, c.Refusal);
        if (!c.Refusal.isEmpty()) {
            EXPECT_EQ(dump(), before);
            continue;
        }
        EXPECT_EQ(linesOfCard(target, "+"), c.Receipts);
    }
}

// With the tax on top, the cost is 250 + 52.5 = 302.5; with it included, the cost stays 250.
// Repricing for the sale price leaves the costs at 100 and 200 and writes 250 to the target card
// instead.
TEST_F(StoreMoveTest, RepricingSetsTheCostByItsKind)
{
    addTaxCode("PVM21", 'P', "A0*21/100");
    addTaxCode("PVMT", 'T', "A0*21/121");
    struct Case {
        const char* Name;
        const char* Store;
        product_move_type Type;
        const char* Tax;
        QStringList Receipts;
        double SalePrice;
    } cases[] = {
        {"the price as cost, in place", "S1", pmtpCOST, "PVM21",
         {"+ 10@250 20240104 S1 Perkainota iš sandėlio S1", "+ 5@250 20240104 S1 Perkainota iš sandėlio S1"}, 0},
        {"the tax into the cost", "S2", pmtpTAX_INTO_COST, "PVM21",
         {"+ 10@302.5 20240104 S1 Perkainota iš sandėlio S1", "+ 5@302.5 20240104 S1 Perkainota iš sandėlio S1"}, 0},
        {"a tax included in the price", "S2", pmtpTAX_INTO_COST, "PVMT",
         {"+ 10@250 20240104 S1 Perkainota iš sandėlio S1", "+ 5@250 20240104 S1 Perkainota iš sandėlio S1"}, 0},
        {"the price as the card's sale price", "S2", pmtpPRICE, "",
         {"+ 10@100 20240104 S1 Perkainota iš sandėlio S1", "+ 5@200 20240104 S1 Perkainota iš sandėlio S1"}, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        // Puts the card and its two lots back after the clearing. The deductions are in another
        // file and stay.
        SetUp();
        FakeInvoice& f = run([&](FakeInvoice& i) { reprice(i, c.Store, c.Type, c.Tax); });
        EXPECT_EQ(linesOfCard(card, "F"), (QStringList{QStringLiteral("F 10@100 20240102 %1 Perkainota į sandėlį %1").arg(c.Store),
                                                      QStringLiteral("F 5@200 20240103 %1 Perkainota į sandėlį %1").arg(c.Store)}));
        const product_header_record_type target = storedCard(vxtest::productCard("2010", "P1", c.Store));
        // In place, source and target are the same card, so its two original lots come first and
        // are skipped.
        EXPECT_EQ(linesOfCard(target, "+").mid(target.Store.raw() == "S1" ? 2 : 0), c.Receipts);
        // The invoice line stays whole and so carries one mean cost, (10 * 100 + 5 * 200) / 15,
        // about 133.33, with the document of the second lot.
        EXPECT_NEAR(f.line(0).Prch.UnitCost, 2000.0 / 15, 1e-9);  // the average old cost
        EXPECT_EQ(f.line(0).Prch.Doc.Code.text(), QStringLiteral("P-2"));
        EXPECT_EQ(f.lnList.Count(), 1);  // a repricing does not split
        // Zero in the table means that the case makes no claim about the sale price.
        if (c.SalePrice != 0) {
            EXPECT_EQ(vxtest::fieldCopy(target.UnitSalePrice), c.SalePrice);
        }
    }
    FakeInvoice f;
    f.addLine(card, 1);
    QString text;
    vx::DialogTransaction tx(f);
    EXPECT_EQ(raised([&] { reprice(f, "S3", pmtpTAX_INTO_COST, "NERA"); }, &text), 1052);
    EXPECT_EQ(text, "Atskaitymo NERA nėra duomenų bazėje.");
}

// With the setting on, the target receives its 15 units at the invoice price, 3750 in value, but
// nothing is issued from the source: its line count and units stay the same.
TEST_F(StoreMoveTest, RepricingWithTheDuplicateSettingLeavesTheSourceAsItIs)
{
    setMoveDuplicate(true);
    release(1, doc("none"));  // the card's totals as its lines give them
    const std::vector<product_line_record_type> source = products.lines(card);
    const product_header_record_type before = stored();
    run([&](FakeInvoice& i) { reprice(i, "S2", pmtpCOST); });
    setMoveDuplicate(false);
    EXPECT_EQ(products.lines(card).size(), source.size());
    EXPECT_EQ(vxtest::fieldCopy(stored().OnHandUnits), vxtest::fieldCopy(before.OnHandUnits));
    const product_header_record_type target = storedCard(vxtest::productCard("2010", "P1", "S2"));
    EXPECT_EQ(vxtest::fieldCopy(target.OnHandUnits), 15);
    EXPECT_NEAR(target.OnHand, 15 * 250, 1e-9);
}

// The source counts whole units and the target hundredths, so 3 becomes 300.
TEST_F(StoreMoveTest, RepricingIntoOtherDecimalsCarriesTheUnits)
{
    addStoreCard("S2", 'F', 2);
    run([&](FakeInvoice& i) { reprice(i, "S2", pmtpPRICE); }, 3);
    EXPECT_EQ(vxtest::fieldCopy(storedCard(vxtest::productCard("2010", "P1", "S2")).OnHandUnits), 300);
}

TEST_F(StoreMoveTest, Refusals)
{
    // The receipt on d1 makes the card valid as a target, but its issue on d4 is later than the
    // day of the move, d3, and entries must go in by date.
    const product_header_record_type late = addStoreCard("S3");
    products.addLines(late, {{'+', d1, 5, 100}, {'F', d4, 1, 100, "X", "S-0", d1}});
    // LeftUnits is what the invoice line holds after the refusal. Asking for 25 of 20 cuts the
    // line to 20 although the call fails; the other refusals leave it as it was.
    struct Case {
        const char* Name;
        std::function<void(FakeInvoice&)> Call;
        int32_t Units;
        int32_t Error;
        QString Text;
        int32_t LeftUnits;
    } cases[] = {
        {"no target card and none to be made", [&](FakeInvoice& f) { move(f, "S2", false); }, 15, 1052,
         "Atsargų kortelės \"2010:P1:S2\" nėra duomenų bazėje.", 15},
        {"more than there is", [&](FakeInvoice& f) { move(f, "S2"); }, 25, 1125,
         IntDate2Str4(d3) + " dienai \"2010:P1:S1\" likutis lygus 20.", 20},
        {"a move into a card issued later names the source",
         [&](FakeInvoice& f) { move(f, "S3"); }, 2, 1128,
         "\"2010:P1:S1\": įrašai gali būti atliekami tik eilės tvarka. Paskutinė " + IntDate2Str4(d4), 2},
        {"a repricing into a card issued later names the target",
         [&](FakeInvoice& f) { reprice(f, "S3", pmtpPRICE); }, 2, 1128,
         "\"2010:P1:S3\": įrašai gali būti atliekami tik eilės tvarka. Paskutinė " + IntDate2Str4(d4), 2},
    };
    // One dump serves the whole table, as no case may leave a trace for the next.
    const std::string before = dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeInvoice f;
        f.addLine(card, c.Units);
        QString text;
        {
            vx::DialogTransaction tx(f);
            EXPECT_EQ(raised([&] { c.Call(f); }, &text), c.Error);
        }
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(f.line(0).Item.Units, c.LeftUnits);
        EXPECT_EQ(dump(), before);
    }
}

// Asked to write without a transaction, both calls raise an error of code -1 before anything
// changes in the files.
TEST_F(StoreMoveTest, OutsideATransactionTheCommitIsAnAssertion)
{
    const std::string before = dump();
    struct Case {
        std::function<void(FakeInvoice&)> Call;
        QString Text;
    } cases[] = {
        {[&](FakeInvoice& f) { move(f, "S2"); }, "ERROR -> ProdMove: not in transaction"},
        {[&](FakeInvoice& f) { reprice(f, "S2", pmtpPRICE); }, "ERROR -> ProdPrCe: not in transaction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        FakeInvoice f;
        f.addLine(card, 3);
        QString text;
        EXPECT_EQ(raised([&] { c.Call(f); }, &text), -1);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(dump(), before);
    }
    FakeInvoice f;
    f.addLine(card, 3);
    MoveInvoiceProducts(f, d3, code("S2"), code(""), doc("S-1"), true, false);  // a check pass writes nothing
    EXPECT_EQ(dump(), before);
}

// Fifteen units touch both lots, so the move makes six writes to fail: a changed number of inserts
// or updates shows up in this count.
TEST_F(StoreMoveTest, AFailedWriteChangesNothing)
{
    const int failures = failEachWrite(
        {"insert", "update"}, [&](FakeInvoice& f) { f.addLine(card, 15); }, [&](FakeInvoice& f) { move(f, "S2"); });
    EXPECT_EQ(failures, 2 + 1 + 2 + 1);  // two issues, the target card, two receipts; the source card
}

}  // namespace

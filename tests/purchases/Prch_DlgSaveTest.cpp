// The purchase save: the stock question under each prompt setting and its repeat warnings,
// the receipt (negative lines issued back, a debit note at its adjusted costs) and return,
// the line rewrite, the buyer's last payment, a changed number carried into the records of
// the purchase date, the registrations the save offers, the deletes, and a failed save
// leaving every file and the user's entries as they were.
#include "PurchaseSaveFixture.h"

#include "data/Cust_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "data/lBtrErr.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "purchases/prod_mov.h"
#include "shell/MessageHook.h"
#include "support/FaultLoop.h"
#include "support/BtrieveWrites.h"
#include "support/RecordImage.h"

#include <QLineEdit>

namespace {

using vxtest::PurchaseLineSpec;
using vxtest::RecordingPurchaseForm;

// Drives a purchase dialog through saves and deletes, then checks the records left in the
// purchase, stock, debt, journal and customer files and the state the dialog is in. A test lays
// down product cards and their lines, adds a purchase, shows it in a form, and passes the answers
// for the message boxes in the order the questions will come. The questions asked, the stock lines
// and the stored header are then compared with what that path should leave. Tests that loop over
// cases share one set of files, so they clear the ones they count before building the next case.
class PrchSave : public vxtest::PurchaseSaveFixture {
protected:
    // Card A in S1 holding 10 at 1.00 since January, and P1 buying 3 of it at 2.00.
    int32_t withGoods(char aStatus = 'P', char aMode = 'P')
    {
        // The opening layer goes in before the purchase, so card A starts with one line. The tests
        // count from there: a receipt of the purchase's 3 units makes two lines, a refused one
        // leaves one.
        products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
        return addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Name = "Prekė", .Quantity = 3, .Price = 200,
                               .ProdCode = "A", .Store = "S1"}},
                             aStatus, aMode);
    }
    // Reduces a card to its line types and unit counts in the order linesOf gives them, so a test
    // can compare the whole stock history of a card in one expectation. Costs, dates and documents
    // are left out and need their own checks.
    std::vector<std::pair<char, int32_t>> moves(const char* aCode, const char* aStore = "S1")
    {
        std::vector<std::pair<char, int32_t>> out;
        for (const product_line_record_type& l : linesOf(aCode, aStore))
            out.emplace_back(l._type, l.Units);
        return out;
    }
};

using Moves = std::vector<std::pair<char, int32_t>>;

TEST_F(PrchSave, ThePromptBitsDecideWhetherTheStockIsAskedFor)
{
    // Answers are used up in the order the questions appear, so a row with an empty list also
    // states that no question is expected. Asked and Received are separate because a purchase can
    // be received without being asked about.
    struct Case {
        uint8_t Bits;
        std::initializer_list<int> Answers;
        bool Asked;
        bool Received;
    };
    const Case cases[] = {
        {0, {vx::mrYes}, true, true},
        {0, {vx::mrNo}, true, false},
        {1, {vx::mrYes}, true, true},    // bit 0 alone still asks
        {2, {vx::mrNo}, true, false},    // bit 1 alone still asks
        {3, {}, false, true},            // both: received without a question
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Bits));
        // Without this the lines and purchases of the previous row would stay, and the line counts
        // below would include them: the second row would start with two lines on card A or more,
        // not one.
        for (db_type db : {dbPCHD, dbPCLN, dbPDHD, dbPDLN})
            clearFile(db);
        // The follow-up offers are switched off together with the bits under test, so the queued
        // answers can only go to the stock question.
        setPromptBits(uint8_t(c.Bits | kNoFollowUps));
        const int32_t at = withGoods();
        RecordingPurchaseForm* f = showing(at);
        ASSERT_TRUE(save(f, 'G', c.Answers));
        EXPECT_EQ(boxes.texts().contains(QStringLiteral("Ar užregistruoti atsargas ?")), c.Asked)
            << boxes.texts().join('|').toStdString();
        // Two lines are the opening 10 units and the 3 received; one line is the opening alone.
        // The row with bits 2 and answer No gives 1, the row with bits 3 and no answers gives 2.
        EXPECT_EQ(moves("A").size(), c.Received ? 2u : 1u);
        EXPECT_EQ(stored(at).Mode, 'G') << "a received or paid purchase is in the received state either way";
    }
}

TEST_F(PrchSave, ARepeatedStockActionNeedsASecondYes)
{
    // Each row stores the purchase with its stock state already equal to the status being saved,
    // which is what makes the second, repeat question appear. Question and Repeat are compared as
    // the complete list of boxes, so an extra question would fail too.
    struct Case {
        char Status;
        char Mode;
        const char* Question;
        const char* Repeat;
        Moves After;  // the lines of card A in S1 after the Yes
    };
    const Case cases[] = {
        {'G', 'G', "Ar užregistruoti atsargas ?", "Atsargos jau buvo kartą užregistruotos. Ar jūs įsitikinęs ?",
         {{'+', 10}, {'+', 3}}},
        {'N', 'N', "Ar nurašyti (grąžinti) atsargas ?", "Atsargos jau buvo nurašytos. Ar jūs įsitikinęs ?",
         {{'+', 10}, {'F', 3}}},
        {'K', 'K', "Ar įkelti atsargas ?", "Atsargos jau buvo kartą įkeltos. Ar jūs įsitikinęs ?",
         {{'+', 10}, {'+', 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Status);
        for (db_type db : {dbPCHD, dbPCLN, dbPDHD, dbPDLN})
            clearFile(db);
        // Status 'K' moves goods out of the buyer's store SAVAS into S1, so it needs stock there
        // to take. The other two statuses work on S1 alone. The 20 units cover the 3 moved.
        if (c.Status == 'K')
            products.addLine(card("A", "SAVAS"), {.Kind = '+', .Date = 20240101, .Units = 20, .Cost = 100});
        const int32_t at = withGoods(c.Status, c.Mode);
        RecordingPurchaseForm* f = showing(at);
        const std::vector<QByteArray> before = store();

        // Yes to the action and No to the repeat warning still completes the save; only the stock
        // part is dropped. So the save must return true while card A keeps just its opening line.
        ASSERT_TRUE(save(f, c.Status, {vx::mrYes, vx::mrNo}));
        EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8(c.Question), QString::fromUtf8(c.Repeat)}));
        EXPECT_EQ(moves("A"), (Moves{{'+', 10}})) << "No leaves the stock as it was";
        EXPECT_EQ(stored(at).Mode, c.Mode);

        // The same purchase is saved again, this time with both answers Yes. For 'G' that adds a
        // second receipt line, {'+', 3}, and for 'N' an issue line, {'F', 3}; nothing already on
        // the card is replaced.
        ASSERT_TRUE(save(f, c.Status, {vx::mrYes, vx::mrYes}));
        EXPECT_EQ(moves("A"), c.After) << "a repeated action writes new lines beside the old ones";
        EXPECT_EQ(stored(at).Mode, c.Mode);
        Q_UNUSED(before);
    }
}

TEST_F(PrchSave, AReturnAnsweredNoLeavesTheStockStateUnchanged)
{
    const int32_t at = withGoods('P', 'P');
    RecordingPurchaseForm* f = showing(at);
    // Status and stock state part here: the header takes the new status 'N', but its Mode stays
    // 'P' because nothing was issued. This differs from a receipt, where answering No still sets
    // Mode to 'G'.
    ASSERT_TRUE(save(f, 'N', {vx::mrNo}));
    EXPECT_EQ(stored(at).Mode, 'P');
    EXPECT_EQ(stored(at).Status, 'N');
    EXPECT_EQ(moves("A"), (Moves{{'+', 10}}));
}

TEST_F(PrchSave, TheReceiptRecordsTheCostsAndIssuesNegativeLinesBackAtTheirAverageCost)
{
    // Card B gets two single-unit layers at 100 and 300. Issuing 2 units back uses both, so the
    // line's cost becomes (100 + 300) / 2 = 200 and replaces the 999 it was entered with. The
    // third line names no product and so has no card to check.
    card("B");
    products.addLines(cardOf("B"), {{.Kind = '+', .Date = 20240101, .Units = 1, .Cost = 100},
                                    {.Kind = '+', .Date = 20240102, .Units = 1, .Cost = 300}});
    products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
    const int32_t at = addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Quantity = 3, .Price = 250, .ProdCode = "A",
                                       .Store = "S1"},
                                      {.PrchCode = "P1", .LineNo = 1, .Quantity = -2, .Price = 999, .ProdCode = "B",
                                       .Store = "S1"},
                                      {.PrchCode = "P1", .LineNo = 2, .Name = "Paslauga", .Quantity = 1, .Price = 500}});
    RecordingPurchaseForm* f = showing(at);
    ASSERT_TRUE(save(f, 'G', {vx::mrYes}));
    const std::vector<product_line_record_type> a = linesOf("A");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1]._type, '+');
    EXPECT_EQ(a[1].Units, 3);
    EXPECT_DOUBLE_EQ(a[1].Cost, 250);
    EXPECT_EQ(a[1].Date, 20240310);
    EXPECT_EQ(a[1].Doc.Db, dbPCHD);
    EXPECT_EQ(a[1].Doc.Code.text(), QStringLiteral("P1"));
    EXPECT_EQ(a[1].CustCode.text(), QStringLiteral("TIEK"));
    EXPECT_EQ(moves("B"), (Moves{{'+', 1}, {'+', 1}, {'F', 1}, {'F', 1}})) << "one issue per layer";
    const std::vector<purchase_detail_record_type> lines = storedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[1].PrchPrice, 200) << "the average cost of the two units issued back";
    EXPECT_DOUBLE_EQ(lines[1].UnitCost, 200);
    // The new cost must also reach the grid, not just the file. Cells takes the column first and
    // then the row, so this is the price column of the second line, showing 200 as 2,00.
    EXPECT_EQ(f->sgLines->Cells(5, 1), QStringLiteral("2,00"));
    EXPECT_EQ(stored(at).Mode, 'G');
}

TEST_F(PrchSave, ADebitNoteIsReceivedAtItsCostsLessTheExtraAmount)
{
    // The factor is the share of the total cost left after the extra amount. Costs are in
    // hundredths and Amount in ten-thousandths, so 10 * 10000 is 10.00, or 1000 in the units of
    // the costs. The lines total 6000 + 4000 = 10000, giving (10000 - 1000) / 10000 = 0.9. A
    // percentage is taken off directly, 1 - 0.25 = 0.75, and an empty list gives 1, which avoids
    // dividing by a zero total.
    TPrchCollection lines(4, 4);
    for (double cost : {6000.0, 4000.0}) {
        purchase_detail_record_type l{};
        l.Quantity = 1;
        l.UnitCost = cost;
        lines.Insert(std::make_unique<purchase_detail_class_type>(l));
    }
    new_extra_payment_type extra{};
    extra._Type = wpAMOUNT;
    extra.Amount = 10 * 10000;
    EXPECT_DOUBLE_EQ(vx::debitNoteCostFactor(lines, extra), 0.9);
    new_extra_payment_type percent{};
    percent._Type = wpPERCENT;
    percent.Percent = 0.25f;
    EXPECT_DOUBLE_EQ(vx::debitNoteCostFactor(lines, percent), 0.75);
    EXPECT_DOUBLE_EQ(vx::debitNoteCostFactor(TPrchCollection(1, 1), extra), 1) << "no cost, no share";

    // Through the dialog: the line costs carry the extra amount spread over them, and the
    // receipt takes it off again.
    card("A");
    card("B");
    const int32_t at = addPurchaseOf({{.PrchCode = "D1", .LineNo = 0, .Quantity = 1, .Price = 6000,
                                       .ProdCode = "A", .Store = "S1"},
                                      {.PrchCode = "D1", .LineNo = 1, .Quantity = 1, .Price = 4000,
                                       .ProdCode = "B", .Store = "S1"}},
                                     'P', 'P', 'i', "D1");
    RecordingPurchaseForm* f = showing(at);
    f->EditStart();
    // With 10.00 spread over lines of 60.00 and 40.00, the costs become 66.00 and 44.00, 110.00 in
    // all. The receipt's factor is then 100 / 110, which brings them back to 60.00 and 40.00. The
    // comparison allows a tiny difference because the factor is not exact in binary.
    f->eExtraAmount->setText(QStringLiteral("10"));
    ASSERT_TRUE(save(f, 'G', {vx::mrYes}));
    ASSERT_EQ(linesOf("A").size(), 1u);
    EXPECT_NEAR(linesOf("A")[0].Cost, 6000, 1e-6);
    EXPECT_NEAR(linesOf("B")[0].Cost, 4000, 1e-6);
}

TEST_F(PrchSave, AReturnTakesTheLayerOfThePurchasePrice)
{
    card("A");
    // The older layer, 5 units at 100, is large enough to supply the whole return, so first-in
    // order would give a cost of 100. Only a match on the purchase price of 250 reaches the second
    // layer, whose 3 units are exactly the quantity returned.
    products.addLines(cardOf("A"), {{.Kind = '+', .Date = 20240101, .Units = 5, .Cost = 100},
                                    {.Kind = '+', .Date = 20240102, .Units = 3, .Cost = 250}});
    const int32_t at = addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Quantity = 3, .Price = 250, .ProdCode = "A",
                                       .Store = "S1"}});
    RecordingPurchaseForm* f = showing(at);
    ASSERT_TRUE(save(f, 'N', {vx::mrYes}));
    const std::vector<product_line_record_type> a = linesOf("A");
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[2]._type, 'F');
    EXPECT_EQ(a[2].Units, 3);
    EXPECT_DOUBLE_EQ(a[2].Cost, 250) << "the bought layer, not the first in";
    EXPECT_EQ(stored(at).Mode, 'N');
    EXPECT_DOUBLE_EQ(storedLines()[0].PrchPrice, 250);
}

TEST_F(PrchSave, TheLinesAreRewrittenWithTheFewestWrites)
{
    const int32_t at = addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Name = "Kava", .Quantity = 1, .Price = 100},
                                      {.PrchCode = "P1", .LineNo = 1, .Name = "Arbata", .Quantity = 1, .Price = 100},
                                      {.PrchCode = "P1", .LineNo = 2, .Name = "Cukrus", .Quantity = 1,
                                       .Price = 100}});
    RecordingPurchaseForm* f = showing(at);
    // This save exists only to settle the records. Without it the next save would also write the
    // computed fields of the unchanged first line, and the count of one update would not hold.
    ASSERT_TRUE(save(f, 'P')) << lastRefusal.toStdString();  // the computed fields stored once
    const std::vector<purchase_detail_record_type> first = storedLines();
    f->EditStart();
    // The first line unchanged, the second renamed, the third deleted, a fourth added.
    type(f, 2, 1, QStringLiteral("Žalia arbata"));
    // setCurrentCell takes the row first, while type and Cells take the column first. This selects
    // the third row; once it is deleted, typing into row 2 starts a new line there.
    f->sgLines->setCurrentCell(2, 0);
    f->Delete();
    type(f, 2, 2, QStringLiteral("Pienas"));
    type(f, 4, 2, QStringLiteral("2"));
    type(f, 5, 2, QStringLiteral("1,50"));
    // The counter is created after the first save and the edits, so it sees only the writes of the
    // save that follows: an update for the renamed line, a delete for the removed one and an
    // insert for the new one. Writing all lines afresh would give three deletes and three inserts.
    vxtest::BtrieveWrites writes;
    ASSERT_TRUE(save(f, 'P')) << lastRefusal.toStdString();
    EXPECT_EQ(writes.updates(dbPCLN), 1);
    EXPECT_EQ(writes.deletes(dbPCLN), 1);
    EXPECT_EQ(writes.inserts(dbPCLN), 1);
    const std::vector<purchase_detail_record_type> lines = storedLines();
    ASSERT_EQ(lines.size(), 3u);
    // Kept lines must keep their record numbers, which shows that they were updated in place
    // rather than deleted and inserted again.
    EXPECT_EQ(lines[0].No, first[0].No);
    EXPECT_EQ(lines[1].No, first[1].No);
    EXPECT_EQ(lines[1].ItemName.text(), QStringLiteral("Žalia arbata"));
    EXPECT_NE(lines[2].No, 0) << "numbered by the file";
    EXPECT_EQ(lines[2].ItemName.text(), QStringLiteral("Pienas"));
    EXPECT_EQ(lines[2].LineNo, 2);
    ASSERT_EQ(f->lnList->Count(), 3);
    // The number given on insert has to come back into the dialog's own list. A line left at
    // number 0 there would not match its stored record at the next save.
    EXPECT_EQ(f->lnList->At(2)->Line.No, lines[2].No) << "the dialog holds the lines as stored";
}

TEST_F(PrchSave, TheBuyerNotesAPaymentOfALaterDate)
{
    const int32_t at = addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Quantity = 1, .Price = 12100}});
    RecordingPurchaseForm* f = showing(at);
    f->EditStart();
    // The payment is entered on the purchase but noted on the buyer SAVAS, not on the supplier
    // TIEK. The customer record takes the purchase date and the amount in ten-thousandths, so
    // 50,00 is stored as 50 * 10000.
    f->aePayed->setText(QStringLiteral("50,00"));
    ASSERT_TRUE(save(f, 'P')) << lastRefusal.toStdString();
    TVexaBtrieve& c = file(dbCUST);
    ASSERT_TRUE(vx::findByCode(c, keys::CUST::Code, QByteArray("SAVAS")));
    EXPECT_EQ(vx::rec<customer_record_type>(c).LstPymtDate, 20240310);
    EXPECT_EQ(vx::rec<customer_record_type>(c).LastPayment, 50 * 10000);
}

TEST_F(PrchSave, ARenumberingRewritesTheRecordsOfThePurchaseDateOnly)
{
    card("A");
    // The stock lines, and the debts and journal entries below, come in pairs: same document
    // number 12, one dated as the purchase and one a day later. A number may be used again on
    // another day, so the date decides which records belong to this purchase.
    products.addLines(cardOf("A"), {{.Kind = '+', .Date = 20240310, .Units = 3, .Cost = 200, .Doc = "12",
                                     .DocDb = dbPCHD},
                                    {.Kind = '+', .Date = 20240311, .Units = 1, .Cost = 200, .Doc = "12",
                                     .DocDb = dbPCHD}});
    const int32_t at = addPurchaseOf({{.PrchCode = "12", .LineNo = 0, .Quantity = 3, .Price = 200, .ProdCode = "A",
                                       .Store = "S1"}},
                                     'G', 'G', 'P', "12");
    for (int32_t date : {20240310, 20240311}) {
        drcr_line_record_type debt{};
        debt.Code.setRaw("TIEK");
        debt.Date = date;
        debt.Doc.Db = dbPCHD;
        debt.Doc.Code.setRaw("12");
        insert(dbDCLN, debt);
    }
    auto entry = [this](int32_t aDate, const char* aLine1, const char* aLine2) {
        gl_trans_header_record_type g{};
        g.HeaderNo = int32_t(records(dbGLTH).size()) + 1;
        g.TransDate = aDate;
        g.Description[0].setText(QString::fromUtf8(aLine1));
        g.Description[1].setText(QString::fromUtf8(aLine2));
        insert(dbGLTH, g);
    };
    // The texts test how the number is found within a description. In the first entry 12 stands
    // alone on the second line and changes, while 123 on the first line only begins with it and
    // must stay. The second entry has the number in mid-text, and the third has the wrong date.
    entry(20240310, "Pirkimas 123", "Sąskaita 12");
    entry(20240310, "Sąskaita 12 iš TIEK", "");
    entry(20240311, "Sąskaita 12", "");

    RecordingPurchaseForm* f = showing(at);
    f->EditStart();
    f->cbNO->setEditText(QStringLiteral("12A"));
    // The purchase is already received, so saving it as 'G' asks about the stock again. No keeps a
    // further receipt out of card A, leaving only the renumbering to change its lines.
    ASSERT_TRUE(save(f, 'G', {vx::mrNo})) << lastRefusal.toStdString();

    std::vector<std::pair<int32_t, QString>> stock;
    for (const product_line_record_type& l : linesOf("A"))
        stock.emplace_back(l.Date, l.Doc.Code.text());
    EXPECT_EQ(stock, (std::vector<std::pair<int32_t, QString>>{{20240310, "12A"}, {20240311, "12"}}));
    std::vector<std::pair<int32_t, QString>> debts;
    for (const QByteArray& r : records(dbDCLN)) {
        const auto* l = reinterpret_cast<const drcr_line_record_type*>(r.constData());
        debts.emplace_back(l->Date, l->Doc.Code.text());
    }
    // Pairs sort by date first, so the expected list does not depend on the order in which the
    // file returns the debts.
    std::sort(debts.begin(), debts.end());
    EXPECT_EQ(debts, (std::vector<std::pair<int32_t, QString>>{{20240310, "12A"}, {20240311, "12"}}));
    std::vector<QStringList> journal;
    for (const QByteArray& r : records(dbGLTH)) {
        const auto* g = reinterpret_cast<const gl_trans_header_record_type*>(r.constData());
        journal.push_back({g->Description[0].text(), g->Description[1].text()});
    }
    EXPECT_EQ(journal, (std::vector<QStringList>{{"Pirkimas 123", "Sąskaita 12A"},
                                                 {"Sąskaita 12A iš TIEK", ""},
                                                 {"Sąskaita 12", ""}}));
    for (const purchase_detail_record_type& l : storedLines())
        EXPECT_EQ(l.PrchCode.text(), QStringLiteral("12A"));
    EXPECT_EQ(records(dbPCHD).size(), 1u) << "the header moved to its new number, not copied";
    EXPECT_EQ(f->oldCode.text(), QStringLiteral("12A"));
}

TEST_F(PrchSave, TheSaveOffersTheDebtOrThePersonAndTheJournal)
{
    customers.addOnAccCard("2440", "JONAS", "Jonas");
    struct Case {
        uint8_t Bits;
        const char* Paid;
        std::initializer_list<int> Answers;
        std::vector<std::string> Linked;
        int Questions;
    };
    // Read together, the rows show the bits in use: 4 leaves the debt question unasked and
    // answered No, and 8 beside it turns that into Yes; 16 leaves the journal question unasked and
    // answered Yes, and 32 beside it turns that into No. The person is offered whenever no debt is
    // registered, whether refused, unasked or already paid.
    const Case cases[] = {
        {0, "0", {vx::mrYes, vx::mrYes}, {"debt", "journal"}, 2},
        {0, "0", {vx::mrNo, vx::mrYes, vx::mrNo}, {"person"}, 3},   // no debt: the person is offered
        {0, "121,00", {vx::mrNo, vx::mrNo}, {}, 2},                  // paid in full: no debt question
        {4 | 8 | 16, "0", {}, {"debt", "journal"}, 0},                 // neither asked, debt Yes, journal Yes
        {4 | 16 | 32, "0", {vx::mrNo}, {}, 1},                         // debt No unasked, the person asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Bits));
        SCOPED_TRACE(c.Paid);
        for (db_type db : {dbPCHD, dbPCLN})
            clearFile(db);
        setPromptBits(c.Bits);
        // The line names no product, so no stock question takes one of the queued answers. Its
        // price of 100.00 with the PVM tax comes to the 121,00 that one row pays in full.
        const int32_t at = addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Quantity = 1, .Price = 10000,
                                           .TaxCode = "PVM"}});
        RecordingPurchaseForm* f = showing(at);
        f->EditStart();
        f->aePayed->setText(QString::fromUtf8(c.Paid));
        ASSERT_TRUE(save(f, 'G', c.Answers));
        EXPECT_EQ(f->linked, c.Linked) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(boxes.texts().size(), c.Questions) << boxes.texts().join('|').toStdString();
        if (c.Questions >= 2 && c.Bits == 0 && QByteArray(c.Paid) == "0") {
            EXPECT_EQ(boxes.texts()[0], QStringLiteral("Ar atlikti įrašą skolų \"TIEK\" įmonei kortelėje?"));
        }
    }
}

TEST_F(PrchSave, NoJournalQuestionWhenTheDebtLineCarriesAnEntry)
{
    setPromptBits(4);  // debt question not asked, answered No
    const int32_t card = customers.addCard('K', "4430", "TIEK");
    gl_trans_header_record_type entry{};
    entry.HeaderNo = 7;
    entry.TransDate = 20240310;
    insert(dbGLTH, entry);
    // The debt line names the purchase as its document and carries TransNo 7, the number of the
    // entry inserted above. The purchase points to the card through DebtLinkNo, and by that route
    // the save learns that a journal entry exists already. The journal question is not switched
    // off by the bits, so its absence comes from this link.
    customers.addLine('K', "4430", "TIEK", 1, 20240310, 0, 121 * 10000, {.DocKind = dbPCHD, .Doc = "P1", .TransNo = 7});
    customers.addPurchaseLine({.PrchCode = "P1", .LineNo = 0, .Quantity = 1, .Price = 10000});
    const int32_t at = customers.addPurchase({.Code = "P1", .Supplier = "TIEK", .Date = 20240310, .Status = 'G',
                                              .Mode = 'G', .DebtLinkNo = card, .RcptDate = 20240310, .Buyer = "SAVAS"});
    RecordingPurchaseForm* f = showing(at);
    ASSERT_TRUE(save(f, 'G'));
    EXPECT_FALSE(boxes.texts().contains(QStringLiteral("Ar atlikti susietą įrašą Operacijų registravimo žurnale?")))
        << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(std::find(f->linked.begin(), f->linked.end(), "journal") == f->linked.end());
}

TEST_F(PrchSave, DeletesTouchOnlyThePurchaseItself)
{
    const int32_t at = withGoods('G', 'G');
    customers.addPurchaseLine({.PrchCode = "P2", .LineNo = 0, .Quantity = 1, .Price = 100});
    customers.addPurchase({.Code = "P2", .Supplier = "TIEK", .Date = 20240311, .Buyer = "SAVAS"});
    RecordingPurchaseForm* f = showing(at);
    f->EditStart();
    type(f, 2, 1, QStringLiteral("Antra"));
    type(f, 4, 1, QStringLiteral("1"));
    ASSERT_EQ(f->lnList->Count(), 2);
    f->sgLines->setCurrentCell(0, 0);
    // In edit mode Delete removes the current grid row from the dialog's list. The purchase itself
    // is deleted by the same method further down, once the edit has been cancelled and the record
    // shown again.
    f->Delete();
    ASSERT_EQ(f->lnList->Count(), 1);
    EXPECT_EQ(f->sgLines->Cells(2, 0), QStringLiteral("Antra")) << "the rows below moved up";
    EXPECT_EQ(f->sgLines->Cells(2, 1), QString());
    EXPECT_TRUE(f->ChangesPending);
    f->ChangesPending = false;
    f->EditCancel();

    // The purchase has been received, so its stock would be the first thing a reversal touched.
    // The whole file is kept for comparison, since even a changed byte in an existing line would
    // count.
    const std::vector<QByteArray> stock = records(dbPDLN);
    f->ShowRecordAt(at);
    boxes.queueAnswer(vx::mrYes);
    f->Delete();
    EXPECT_EQ(records(dbPCHD).size(), 1u);
    ASSERT_EQ(storedLines().size(), 1u);
    EXPECT_EQ(storedLines()[0].PrchCode.text(), QStringLiteral("P2"));
    EXPECT_EQ(records(dbPDLN), stock) << "a delete reverses no stock";
}

TEST_F(PrchSave, AFailedSaveLeavesEveryFileAndTheEntriesAsTheyWere)
{
    // A renumbered purchase with a changed, a new and a kept line, received ('G') or moved
    // from the buyer's store ('K', the new line split over two layers).
    for (const char statusToSave : {'G', 'K'})
        for (const char* kind : {"insert", "update", "delete", "commit"}) {
            SCOPED_TRACE(statusToSave);
            SCOPED_TRACE(kind);
            for (db_type db : {dbPCHD, dbPCLN, dbPDHD, dbPDLN, dbDCLN, dbGLTH})
                clearFile(db);
            products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
            products.addLine(card("A", "SAVAS"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
            card("B");
            products.addLines(card("B", "SAVAS"), {{.Kind = '+', .Date = 20240101, .Units = 4, .Cost = 200},
                                                   {.Kind = '+', .Date = 20240102, .Units = 8, .Cost = 300}});
            customers.addPurchaseLine({.PrchCode = "P1", .LineNo = 0, .Quantity = 3, .Price = 200, .ProdCode = "A",
                                       .Store = "S1"});
            customers.addPurchaseLine({.PrchCode = "P1", .LineNo = 1, .Name = "Sena", .Quantity = 0, .Price = 100});
            const int32_t at = customers.addPurchase({.Code = "P1", .Supplier = "TIEK", .Date = 20240310,
                                                      .RcptDate = 20240310, .Buyer = "SAVAS"});
            // A debt and a journal entry with the purchase's number and date are added so that
            // renumbering P1 to P2 writes to those files too. A failure at any of the writes must
            // then undo changes across several files.
            drcr_line_record_type debt{};
            debt.Code.setRaw("TIEK");
            debt.Date = 20240310;
            debt.Doc.Db = dbPCHD;
            debt.Doc.Code.setRaw("P1");
            insert(dbDCLN, debt);
            gl_trans_header_record_type entry{};
            entry.HeaderNo = 1;
            entry.TransDate = 20240310;
            entry.Description[0].setText(QStringLiteral("Sąskaita P1"));
            insert(dbGLTH, entry);
            RecordingPurchaseForm* f = showing(at);
            f->EditStart();
            f->cbNO->setEditText(QStringLiteral("P2"));
            type(f, 2, 1, QStringLiteral("Nauja"));
            type(f, 0, 2, QStringLiteral("B"));
            type(f, 1, 2, QStringLiteral("S1"));
            type(f, 4, 2, QStringLiteral("10"));
            // The snapshot is taken once, with the edits already in the dialog but not yet saved.
            // The passes reuse the same form, so each retry also relies on the failure before it
            // having put back both the files and the entries.
            const std::vector<QByteArray> before = store();
            const int failures = vxtest::faultLoop(
                {kind},
                [&] {
                    try {
                        save(f, statusToSave, {vx::mrYes});
                    } catch (const EBtrieveException&) {
                        return false;
                    }
                    return true;
                },
                [&] {
                    ASSERT_EQ(store(), before);
                    ASSERT_EQ(f->ldMode, ldEDIT);
                    EXPECT_EQ(f->oldCode.text(), QStringLiteral("P1"));
                    // A 'K' save splits the 10 units of card B into lines of 4 and 6, so a failure
                    // after the split could leave four lines in the dialog. Three lines, with 10
                    // still on the last, show that the user's list was restored.
                    ASSERT_EQ(f->lnList->Count(), 3);
                    EXPECT_EQ(f->lnList->At(1)->Line.ItemName.text(), QStringLiteral("Nauja"));
                    EXPECT_EQ(f->lnList->At(2)->Line.Quantity, 10) << "the lines as the user entered them";
                },
                {.Completed =
                     [&] {
                         ASSERT_EQ(f->ldMode, ldLOOKUP) << lastRefusal.toStdString();
                         const std::vector<purchase_detail_record_type> lines = storedLines();
                         // SAVAS holds card B in layers of 4 at 200 and 8 at 300. Moving 10 takes
                         // all of the first and 6 of the second, giving two receipts in S1 and two
                         // purchase lines, hence four lines in all. A plain receipt has no source
                         // layers to follow and stays at three.
                         if (statusToSave == 'K') {
                             ASSERT_EQ(lines.size(), 4u) << "the moved line split in two, nothing orphaned or doubled";
                             EXPECT_EQ(moves("B"), (Moves{{'+', 4}, {'+', 6}}));
                         } else {
                             ASSERT_EQ(lines.size(), 3u);
                             EXPECT_EQ(moves("B"), (Moves{{'+', 10}}));
                         }
                         for (const purchase_detail_record_type& l : lines)
                             EXPECT_EQ(l.PrchCode.text(), QStringLiteral("P2"));
                         EXPECT_EQ(records(dbPCHD).size(), 1u);
                         EXPECT_EQ(f->oldCode.text(), QStringLiteral("P2"));
                         const auto g = vx::test::recordOf<gl_trans_header_record_type>(records(dbGLTH).at(0));
                         EXPECT_EQ(g.Description[0].text(), QStringLiteral("Sąskaita P2"));
                     },
                 .Limit = 79});
            // The lower bound proves that the injected failures really happened. If none did, the
            // save would complete at once and the checks after a failure would never run.
            EXPECT_GE(failures, std::string(kind) == "update" || std::string(kind) == "insert" ? 2 : 1);
        }
}

TEST_F(PrchSave, AFailedBrowseDeleteLeavesEveryFileAsItWas)
{
    for (const char* kind : {"delete", "commit"}) {
        SCOPED_TRACE(kind);
        for (db_type db : {dbPCHD, dbPCLN})
            clearFile(db);
        const int32_t at = addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Quantity = 1, .Price = 100},
                                          {.PrchCode = "P1", .LineNo = 1, .Quantity = 2, .Price = 100}});
        RecordingPurchaseForm* f = showing(at);
        const std::vector<QByteArray> before = store();
        const int failures = vxtest::faultLoop(
            {kind},
            [&] {
                // The answer is queued inside the step because each pass asks for confirmation
                // again; an answer queued once outside would serve only the first pass.
                boxes.queueAnswer(vx::mrYes);
                try {
                    f->Delete();
                } catch (const EBtrieveException&) {
                    return false;
                }
                return true;
            },
            [&] { ASSERT_EQ(store(), before); },
            {.Completed =
                 [&] {
                     EXPECT_TRUE(records(dbPCHD).empty());
                     EXPECT_TRUE(records(dbPCLN).empty());
                 },
             .Limit = 9});
        EXPECT_GE(failures, std::string(kind) == "commit" ? 1 : 2);
    }
}

TEST_F(PrchSave, AnEngineRefusalInTheTransactionChangesNoCardOrLine)
{
    // An issue on 20 March: a receipt dated 10 March on a first-in card is out of order.
    card("A");
    products.addLines(cardOf("A"), {{.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100},
                                    {.Kind = 'F', .Date = 20240320, .Units = 1, .Cost = 100}});
    const int32_t at = addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Quantity = 3, .Price = 200, .ProdCode = "A",
                                       .Store = "S1"}});
    RecordingPurchaseForm* f = showing(at);
    const std::vector<QByteArray> before = store();
    // This refusal leaves save as an exception, not as a false result, so returning normally is
    // itself a failure. After it the files must match the snapshot and the dialog must still be in
    // edit mode, with the user able to correct the purchase.
    try {
        save(f, 'G', {vx::mrYes});
        ADD_FAILURE() << "saved";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1128);
    }
    EXPECT_EQ(store(), before);
    EXPECT_EQ(f->ldMode, ldEDIT);
}

}  // namespace

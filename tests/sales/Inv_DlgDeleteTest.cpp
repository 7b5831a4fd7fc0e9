// The two-step delete of an invoice: the first annuls it (reversing its stock when the user
// asks), the second removes the header with its lines; a write failing anywhere in the
// annulment leaves the invoice, its stock lines and its cards as they were.
#include "InvoiceFormFixture.h"

#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/LedgerRun.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "support/FaultLoop.h"

#include <QLabel>

namespace {

using vxtest::InvoiceForm;

// Every test queues its answers before calling Delete, then compares the texts asked, the shown
// invoice and the stored records, so a question added or dropped shows as well as a wrong write.
class InvoiceDelete : public InvoiceForm {
protected:
    // An invoice of PIRK dated 10 March with a line of each card given, 3 units each, and
    // the issue lines it left on them (each card received 10 on 1 January).
    int32_t issued(char aMode, std::initializer_list<const char*> aCards = {"A"})
    {
        // Each card ends up with two stock lines, a receipt of 10 and an issue of 3, so one card
        // gives a stockLines() of 2 and two cards give 4. The issue line's date, units and
        // document code repeat those of the invoice added at the end; keep them in step.
        std::vector<vxtest::InvoiceLineRow> rows;
        for (const char* code : aCards) {
            const product_header_record_type c = products.addCard("2010", code, "");
            products.addLine(c, {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
            products.addLine(c, {.Kind = 'F', .Date = 20240310, .Units = -3, .Cost = 100, .Customer = "PIRK",
                                 .Doc = "S1"});
            rows.push_back({.ProdCode = code, .Units = 3, .Price = 1000, .UnitCost = 100, .Store = ""});
        }
        return addInvoice({.Code = "S1", .Date = 20240310, .Status = invsISSUED, .Mode = aMode}, rows);
    }
    invoice_header_record_type stored(int32_t aAt)
    {
        // Read from the file, not from the form, so a test can tell what was written from what is
        // shown. The read moves the file's current record, and its result is not checked: aAt has
        // to be the position of an existing record.
        TVexaBtrieve& f = file(dbINVC);
        f.GetDirect(aAt);
        return vx::rec<invoice_header_record_type>(f);
    }
    std::vector<QByteArray> store()
    {
        // The four files are joined in a fixed order, so two snapshots are equal only when the
        // records match byte for byte, in number and in order.
        std::vector<QByteArray> all;
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
            for (QByteArray& r : records(db))
                all.push_back(r);
        return all;
    }
    size_t stockLines() { return records(dbPDLN).size(); }
    void answers(std::initializer_list<int> aAnswers)
    {
        // Clearing first leaves in boxes.texts() just the questions of the next step. The answers
        // are given in the order the questions come.
        boxes.clear();
        for (int a : aAnswers)
            boxes.queueAnswer(a);
    }
};

TEST_F(InvoiceDelete, TheFirstDeleteAnnulsAndTheSecondRemoves)
{
    // Neither line has a stock card behind it, so the first delete asks a single question.
    const int32_t at = addInvoice({.Code = "P1", .Date = 20240310}, {{"", 2, 1000, 0, "Paslauga"}, {"", 1, 50}});
    addInvoice({.Code = "P2", .Date = 20240311}, {{"", 1, 10}});
    TInvcForm* f = showing(at);
    EXPECT_TRUE(enabled(f, bbiDELETE));
    answers({vx::mrYes});
    f->Delete();
    EXPECT_EQ(boxes.texts(), QStringList{"Įrašas bus ištrintas. Ar Jūs įsitikinęs?"}) << "nothing to reverse";
    EXPECT_EQ(stored(at).Mode, invFINAL);
    EXPECT_EQ(f->CurInvc().Mode, invFINAL);
    EXPECT_TRUE(f->statusText->text().contains(QStringLiteral("ANULIUOTA"))) << f->statusText->text().toStdString();
    // Two lines of P1 and one of P2.
    EXPECT_EQ(records(dbINLN).size(), 3u) << "the lines stay";

    answers({vx::mrYes, vx::mrYes});
    f->Delete();
    EXPECT_EQ(boxes.texts(), (QStringList{"Įrašas jau pažymėtas kaip ištrintas. Ar Jūs įsitikinęs?",
                                          "Įrašas bus ištrintas. Ar Jūs įsitikinęs?"}));
    ASSERT_EQ(records(dbINVC).size(), 1u);
    EXPECT_EQ(records(dbINLN).size(), 1u) << "only the other invoice's line is left";
    // With its record gone, the form moves on to the invoice that remains.
    EXPECT_EQ(f->CurInvc().InvCode.text(), QStringLiteral("P2"));
}

TEST_F(InvoiceDelete, ANoAnnulsNothing)
{
    const int32_t at = addInvoice({.Code = "P1", .Date = 20240310});
    TInvcForm* f = showing(at);
    answers({vx::mrNo});
    f->Delete();
    EXPECT_EQ(stored(at).Mode, invmNONE);
    answers({vx::mrNo});
    {
        // The mode is written straight to the file, which brings the invoice to the second step
        // without going through the first.
        TVexaBtrieve& inv = file(dbINVC);
        inv.GetDirect(at);
        vx::rec<invoice_header_record_type>(inv).Mode = invFINAL;
        inv.UpdateRecord();
    }
    // The form still holds the record as it was before that write, so it is shown again before the
    // delete.
    f->ShowRecordAt(at);
    f->Delete();
    EXPECT_EQ(records(dbINVC).size(), 1u) << "the removal refused at its first question";
}

TEST_F(InvoiceDelete, TheAnnulmentOffersToReverseTheStock)
{
    for (int answer : {vx::mrYes, vx::mrNo}) {
        SCOPED_TRACE(answer);
        // Each round adds the same invoice code and card again, so it starts from empty files.
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
            clearFile(db);
        const int32_t at = issued(invmISSUED);
        ASSERT_EQ(stockLines(), 2u);
        TInvcForm* f = showing(at);
        answers({vx::mrYes, answer});
        f->Delete();
        EXPECT_EQ(boxes.texts(), (QStringList{"Įrašas bus ištrintas. Ar Jūs įsitikinęs?",
                                              "Ar grąžinti susietas atsargas?"}));
        EXPECT_EQ(stored(at).Mode, invFINAL);
        // Yes takes away the issue line and leaves the receipt, 1 line; No leaves both, 2 lines.
        EXPECT_EQ(stockLines(), answer == vx::mrYes ? 1u : 2u);
        // The removal that follows moves no stock.
        answers({vx::mrYes, vx::mrYes});
        f->Delete();
        EXPECT_TRUE(records(dbINVC).empty());
        EXPECT_EQ(stockLines(), answer == vx::mrYes ? 1u : 2u);
    }
}

TEST_F(InvoiceDelete, AMovedInvoiceIsNotReversedYet)
{
    // For these modes a Yes to the reversal raises error 1006 with nothing written, while a No
    // still annuls the invoice and keeps its two stock lines.
    for (char mode : {invmMOVED, invmREPRICED, invmPRODUCED}) {
        SCOPED_TRACE(mode);
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
            clearFile(db);
        const int32_t at = issued(mode);
        const std::vector<QByteArray> before = store();
        TInvcForm* f = showing(at);
        answers({vx::mrYes, vx::mrYes});
        try {
            f->Delete();
            // Reached only when Delete returns without throwing.
            ADD_FAILURE() << "annulled";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1006);
        }
        EXPECT_EQ(store(), before);
        answers({vx::mrYes, vx::mrNo});
        f->Delete();
        EXPECT_EQ(stored(at).Mode, invFINAL) << "annulled as it stands";
        EXPECT_EQ(stockLines(), 2u);
    }
}

TEST_F(InvoiceDelete, AFailedWriteLeavesTheInvoiceAndItsStockAsTheyWere)
{
    // Kept outside the lambdas because Prepare fills them anew and the other steps read them.
    int32_t at = 0;
    std::vector<QByteArray> before;
    TInvcForm* f = nullptr;
    const int failures = vxtest::faultLoop(
        {"delete", "update", "insert"},
        [&] {
            try {
                f->Delete();
            } catch (const EBtrieveException&) {
                // Only a file error counts as the failed write; another exception leaves the
                // lambda and is not taken for one.
                return false;
            }
            return true;
        },
        [&] {
            EXPECT_EQ(store(), before);
            EXPECT_EQ(f->CurInvc().Mode, invmISSUED) << "the stored invoice shown";
            EXPECT_EQ(f->ldMode, ldLOOKUP);
        },
        {.Prepare =
             [&] {
                 for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
                     clearFile(db);
                 // With two cards the reversal has two issue lines to delete, so a failure at the
                 // second comes after the first delete and shows whether that one is undone too.
                 at = issued(invmISSUED, {"A", "B"});
                 before = store();
                 f = showing(at);
                 // Queued with each preparation, as one Delete uses up both: the annulment and the
                 // stock reversal.
                 answers({vx::mrYes, vx::mrYes});
             },
         .Completed =
             [&] {
                 EXPECT_EQ(stored(at).Mode, invFINAL);
                 // Of the four stock lines the two issues are gone and the two receipts stay.
                 EXPECT_EQ(stockLines(), 2u);
             },
         .Limit = 20});
    // Two stock-line deletes and the header update at the least.
    EXPECT_GE(failures, 3);
}

}  // namespace

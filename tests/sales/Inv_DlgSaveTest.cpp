// The invoice save: the stock work each status asks for, with its questions; the line
// rewrite; the buyer's last payment; a changed number carried into what names the invoice;
// a failure anywhere leaves every file as it was and the dialog editing the user's lines.
#include "InvoiceFormFixture.h"

#include "data/Cust_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "data/DocStatus.h"
#include "data/Prod_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "ledger/TGL_Dlg.h"
#include "debts/DrCr_Dlg.h"
#include "data/GnrlSettings.h"
#include "sales/InvNumberCarry.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "stock/CardLines.h"
#include "stock/PrMovDlg.h"
#include "stock/Prod_Off.h"
#include "stock/StockWarnings.h"
#include "support/AnotherUser.h"
#include "support/FaultLoop.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using vxtest::InvoiceForm;

// Saves invoices through the real dialog and judges the outcome by what is then in the files. A
// test stores cards and an invoice, shows it, and calls save, which picks the status, queues the
// answers to the questions in the order they will come, and runs EditSave. Tests of refusals and
// failures take a snapshot first and compare it afterwards, byte for byte. The basic fixture
// switches the debt and journal follow-ups off; the follow-up fixture switches them on and needs
// LinkedForms to cancel the forms that would otherwise keep the save waiting.
constexpr int kQuestionFlagsAt = 64;
// Bits 4 and 16 silence the debt and the journal question. Bits 8 and 32 then supply the answer,
// with opposite senses: 8 set means Yes for the debt, 32 set means No for the journal. So 4 + 16 +
// 32 = 52 opens neither form, while 4 + 8 + 16 = 28 opens both.
constexpr uint8_t kNoFollowUps = 4 | 16 | 32;  // no debt or journal question, both answered No

// Fixture for saves whose questions concern the stock alone. Its helpers build the goods and
// invoices, read records back from the files, and run one save with prepared answers.
class InvoiceSave : public InvoiceForm {
protected:
    void SetUp() override
    {
        InvoiceForm::SetUp();
        // Set after the base set-up; a test that wants the follow-ups writes this byte again
        // before it saves.
        setInvoiceByte(kQuestionFlagsAt, kNoFollowUps);
    }
    // Adds a card on account 2010 with an empty store. Passing 'T' for aAssembly makes it a kit,
    // whose components are then added with addKitLine.
    product_header_record_type card(const char* aCode, char aAssembly = 'N')
    {
        return products.addCard("2010", aCode, "", 0, 'F', aAssembly);
    }
    // The stored card of a code (store "", account 2010).
    product_header_record_type cardOf(const char* aCode)
    {
        // The probe just supplies the three key parts; the record returned is the one findCard
        // leaves in the file's buffer. A missing card is reported with EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        product_header_record_type probe = vxtest::productCard("2010", aCode, "");
        TVexaBtrieve& f = file(dbPDHD);
        EXPECT_TRUE(vx::findCard(f, probe.CtrlAcct, probe.ProdCode, probe.Store));
        return vx::rec<product_header_record_type>(f);
    }
    // The kinds and units of a card's stock lines, in key order.
    std::vector<std::pair<char, int32_t>> moves(const char* aCode)
    {
        std::vector<std::pair<char, int32_t>> out;
        // Costs, dates and documents are left out, so two equal lists mean the same kinds and
        // quantities, not identical lines.
        for (const product_line_record_type& l : products.lines(vxtest::productCard("2010", aCode, "")))
            out.emplace_back(l._type, l.Units);
        return out;
    }
    // Fetches by position, which still finds the invoice after its number has been changed. It
    // also makes that invoice the file's current record.
    invoice_header_record_type stored(int32_t aAt)
    {
        TVexaBtrieve& f = file(dbINVC);
        f.GetDirect(aAt);
        return vx::rec<invoice_header_record_type>(f);
    }
    std::vector<invoice_detail_record_type> storedLines()
    {
        std::vector<invoice_detail_record_type> out;
        for (const QByteArray& r : records(dbINLN)) {
            // Starts from zeros and copies no more than the shorter of record and structure, so a
            // short record leaves the remaining fields zero and a long one cannot overrun.
            invoice_detail_record_type l{};
            std::memcpy(&l, r.constData(), std::min<std::size_t>(sizeof l, std::size_t(r.size())));
            out.push_back(l);
        }
        // The order in which the records come back is not relied on; tests index the result by the
        // line's place on the invoice.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.LineNo < b.LineNo; });
        return out;
    }
    // Snapshot of the files a save may change, joined in a fixed order so that two snapshots
    // compare directly. The customer file is among them because a payment is written to the
    // buyer's record.
    std::vector<QByteArray> store()
    {
        std::vector<QByteArray> all;
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN, dbDCLN, dbGLTH, dbCUST})
            for (QByteArray& r : records(db))
                all.push_back(r);
        return all;
    }
    // The cards and the stock lines.
    std::vector<QByteArray> stock()
    {
        std::vector<QByteArray> all = records(dbPDHD);
        for (QByteArray& r : records(dbPDLN))
            all.push_back(r);
        return all;
    }
    // The reference result that a save by the dialog is measured against: the stock as it would be
    // left, and one text per row in the format savedIssues also uses.
    struct IssuedAlone {
        std::vector<QByteArray> Stock;
        QStringList Lines;  // each row's units taken, cost and layer document
    };
    // Each row of invoice S1 of PIRK issued on 10 March alone, its card loaded afresh for it,
    // in a transaction rolled back.
    IssuedAlone issuedAlone(const std::vector<vxtest::InvoiceLineRow>& aRows)
    {
        TVexaBtrieve& cards = file(dbPDHD);
        TVexaBtrieve& lines = file(dbPDLN);
        // The stock lines name this document, so it has to carry the same number as the invoice
        // saved by the dialog, or the records would differ.
        long_doc_type doc{};
        doc.Db = dbINVC;
        doc.Code.setRaw("S1");
        code_type buyer{};
        buyer.setRaw("PIRK");
        IssuedAlone out;
        // The reference issue happens inside a transaction so that the real save afterwards starts
        // from the same books.
        cards.BeginTransaction();
        for (const vxtest::InvoiceLineRow& r : aRows) {
            const product_header_record_type probe = vxtest::productCard("2010", r.ProdCode, "");
            // Looked up again for each row, even when the previous row used the same card. That
            // plain way of working is what a save with cards kept loaded has to match.
            EXPECT_TRUE(vx::findCard(cards, probe.CtrlAcct, probe.ProdCode, probe.Store));
            int32_t taken = 0;
            double cost = 0;
            long_doc_type layerDoc{};
            vx::StockWarnings warnings;
            // Fills taken, cost and layerDoc for one row; they are declared inside the loop so
            // nothing carries over from the row before.
            TakeProduct(cards, lines, 20240310, buyer, r.Units, doc, uint8_t(invmNONE), true, true, taken, cost,
                        layerDoc, &warnings);
            // Seventeen significant digits tell any two different doubles apart, so a cost that
            // differs in its last bit shows up in the text.
            out.Lines << QStringLiteral("%1 %2 %3").arg(taken).arg(cost, 0, 'g', 17).arg(layerDoc.Code.text().trimmed());
        }
        // Has to be read before the abort, while the issues are still in the files.
        out.Stock = stock();
        cards.AbortTransaction();
        // The stock after the abort must differ from the snapshot. This shows both that the rows
        // moved something and that the move was undone.
        EXPECT_NE(stock(), out.Stock);
        return out;
    }
    // The stored invoice lines as issuedAlone gives them.
    QStringList savedIssues()
    {
        QStringList saved;
        // Uses the same pattern as issuedAlone: units, cost with 17 digits, layer document. A
        // change of format in one place has to be made in the other too.
        for (const invoice_detail_record_type& l : storedLines())
            saved << QStringLiteral("%1 %2 %3").arg(l.Item.Units).arg(l.Prch.UnitCost, 0, 'g', 17).arg(l.Prch.Doc.Code.text().trimmed());
        return saved;
    }
    static void status(TInvcForm* f, char aStatus)
    {
        // The button's id is the position of the status letter in InvoiceStatuses.
        f->rgStatus->button(InvoiceLetterIndex(InvoiceStatuses, aStatus))->setChecked(true);
    }
    // Edits the invoice shown to aStatus and saves it with these answers; true when saved.
    bool save(TInvcForm* f, char aStatus, std::initializer_list<int> aAnswers = {})
    {
        // An edit already under way is left alone. This keeps what a test typed after its own
        // EditStart, and lets a failed save be tried again with the same entries.
        if (f->ldMode == ldLOOKUP)
            f->EditStart();
        EXPECT_EQ(f->ldMode, ldEDIT);
        status(f, aStatus);
        // Set by hand so that a save with nothing typed, such as from issued to issued, still
        // counts as a change.
        f->ChangesPending = true;
        // Cleared here so that boxes.texts() afterwards holds what this save asked and nothing
        // from an earlier one.
        boxes.clear();
        for (int a : aAnswers)
            boxes.queueAnswer(a);
        f->EditSave();
        // A refused save stays in edit mode and gives false. An exception from EditSave is not
        // caught here and reaches the caller.
        return f->ldMode == ldLOOKUP;
    }
    // An invoice S1 of PIRK on 10 March: 3 units of card A at 10.00, its entered cost 0.55;
    // the card received 10 at 1.00 on 1 January.
    int32_t prepared(double aCost = 55)
    {
        // Adds card A along with its receipt, so a test that calls this in a loop clears the files
        // first. Amounts are in hundredths: cost 100 is 1.00, price 1000 is 10.00, and the default
        // cost 55 is 0.55.
        products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
        return addInvoice({.Code = "S1", .Date = 20240310}, {{.ProdCode = "A", .Units = 3, .Price = 1000,
                                                               .UnitCost = aCost, .Store = ""}});
    }
};

// A payroll tax of a VAT mode typed into the tax field, which the list leaves out, is refused
// by the save as a code of no tax, the files as they were; a VAT code typed there saves.
TEST_F(InvoiceSave, ATypedPayrollTaxCodeIsRefusedAndAVatCodeSaves)
{
    customers.addPayrollTaxCodes();
    const int32_t at = prepared();
    TInvcForm* f = showing(at);
    // One snapshot serves the three refusals, since none of them may write anything.
    const std::vector<QByteArray> headers = records(dbINVC), lines = records(dbINLN);
    for (const char* code : {"SODRAD", "GPMP", "KITAS"}) {
        SCOPED_TRACE(code);
        f->EditStart();
        // Set as typed text and not picked from the list, so the check has to be made by the save
        // itself.
        f->cbTax->setEditText(QString::fromLatin1(code));
        EXPECT_FALSE(save(f, invsPREPARED));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Mokesčio %1 nėra duomenų bazėje.").arg(code)});
        EXPECT_EQ(records(dbINVC), headers);
        EXPECT_EQ(records(dbINLN), lines);
        // The refused save leaves the dialog editing; cancelling returns it to lookup, so the next
        // code starts from the stored invoice.
        cancel(f);
    }
    f->EditStart();
    f->cbTax->setEditText(QStringLiteral("PVM21"));
    ASSERT_TRUE(save(f, invsPREPARED)) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(stored(at).Tax.Code.text(), QStringLiteral("PVM21"));
}

TEST_F(InvoiceSave, TheStatusesMoveTheStockInTurn)
{
    // Walks one invoice through its statuses. Units on hand go 10, 10 when ordered, 7 when issued,
    // 7 when the repeat is declined, 10 when returned, 10 when prepared, then 7 and 10 once more.
    const int32_t at = prepared();
    TInvcForm* f = showing(at);
    using Moves = std::vector<std::pair<char, int32_t>>;

    ASSERT_TRUE(save(f, invsPREPARED));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(stored(at).Mode, invmNONE);
    ASSERT_EQ(storedLines().size(), 1u);
    EXPECT_EQ(storedLines()[0].Prch.UnitCost, 55) << "a prepared invoice with goods keeps its costs";

    // An order reserves the goods without taking them: the 3 units appear in OnOrderUnits.
    ASSERT_TRUE(save(f, invsORDERED, {vx::mrYes}));
    EXPECT_EQ(boxes.texts(), QStringList{"Ar užsakyti atsargas?"});
    EXPECT_EQ(stored(at).Mode, invmRESERVED);
    EXPECT_EQ(cardOf("A").OnOrderUnits, 3);

    ASSERT_TRUE(save(f, invsISSUED, {vx::mrYes}));
    EXPECT_EQ(boxes.texts(), QStringList{"Ar nurašyti atsargas?"});
    EXPECT_EQ(stored(at).Mode, invmISSUED);
    EXPECT_EQ(cardOf("A").OnOrderUnits, 0) << "the reservation released first";
    EXPECT_EQ(cardOf("A").OnHandUnits, 7);
    // The entered cost of 55 gives way to 100, the cost of the receipt the units came from.
    EXPECT_EQ(storedLines()[0].Prch.UnitCost, 100) << "the issue's cost";
    const Moves issued = moves("A");

    // The invoice is already in the issued mode, so a Yes to the usual question brings a second
    // one, and the No to that leaves the stock lines alone.
    ASSERT_TRUE(save(f, invsISSUED, {vx::mrYes, vx::mrNo}));
    EXPECT_EQ(boxes.texts(), (QStringList{"Ar nurašyti atsargas?",
                                          "Atsargos jau buvo kartą nurašytos. Ar jūs įsitikinęs?"}));
    EXPECT_EQ(moves("A"), issued) << "No to the repeat moves nothing";

    ASSERT_TRUE(save(f, invsRETURNED, {vx::mrYes}));
    EXPECT_EQ(boxes.texts(), QStringList{"Ar grąžinti atsargas ?"});
    EXPECT_EQ(stored(at).Mode, invmRETURNED);
    EXPECT_EQ(cardOf("A").OnHandUnits, 10);
    const std::vector<product_line_record_type> lines = products.lines(cardOf("A"));
    ASSERT_FALSE(lines.empty());
    // The return is a new receipt at the end of the card; the earlier issue line is not taken away
    // at this point.
    EXPECT_EQ(lines.back()._type, '+');
    EXPECT_EQ(lines.back().Cost, 100) << "returned at the line's cost";

    // The way back needs no answer. It removes both the issue and the return, so the card is left
    // with its opening receipt and not with lines that merely cancel out.
    ASSERT_TRUE(save(f, invsPREPARED));
    EXPECT_EQ(stored(at).Mode, invmNONE);
    EXPECT_EQ(moves("A"), (Moves{{'+', 10}})) << "going back to prepared reverses what the invoice moved";
    EXPECT_EQ(cardOf("A").OnHandUnits, 10);

    // Goes from issued straight back to prepared, without a return between, and has to end at the
    // same opening state.
    ASSERT_TRUE(save(f, invsISSUED, {vx::mrYes}));
    EXPECT_EQ(cardOf("A").OnHandUnits, 7);
    ASSERT_TRUE(save(f, invsPREPARED));
    EXPECT_EQ(moves("A"), (Moves{{'+', 10}}));
    EXPECT_EQ(cardOf("A").OnHandUnits, 10) << "the card as before the issue";
}

TEST_F(InvoiceSave, AReturnWithoutACostTakesTheAverageReceiptCost)
{
    // A cost of zero counts as no cost, which sends the return to the average of the receipts. A
    // line with a cost is returned at that cost, as the test before shows.
    const int32_t at = prepared(0);
    // A second receipt with another quantity and cost makes the weighted average, 7000 / 40 = 175,
    // differ from both lots and from the plain average of 150.
    products.addLine(cardOf("A"), {.Kind = '+', .Date = 20240102, .Units = 30, .Cost = 200});
    TInvcForm* f = showing(at);
    ASSERT_TRUE(save(f, invsRETURNED, {vx::mrYes}));
    const std::vector<product_line_record_type> lines = products.lines(cardOf("A"));
    // Two receipts and the return itself; the return comes last in key order.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.back().Units, 3);
    EXPECT_DOUBLE_EQ(lines.back().Cost, 175) << "(10 x 1.00 + 30 x 2.00) / 40";
}

TEST_F(InvoiceSave, TheNoBranchesOfTheQuestions)
{
    // StoredStatus is kept apart from Status because declining can change the status: a declined
    // order goes back to prepared, while a declined issue keeps its status and leaves just the
    // mode unset.
    struct Case {
        char Status;
        std::initializer_list<int> Answers;
        char StoredStatus;
        char Mode;
    } cases[] = {
        {invsISSUED, {vx::mrNo}, invsISSUED, invmNONE},             // the state stays as it was
        {invsORDERED, {vx::mrNo}, invsPREPARED, invmNONE},          // back to prepared
        {invsWRITTEN_OFF, {vx::mrNo, vx::mrYes}, invsWRITTEN_OFF, invmWRITTEN_OFF},  // kept "Nurašyta"
        {invsWRITTEN_OFF, {vx::mrNo, vx::mrNo}, invsPREPARED, invmNONE},
    };
    for (const Case& c : cases) {
        // Names the case by status, number of answers and last answer, which separates the two
        // write-off rows. The last answer is read through end() - 1, so a row needs at least one.
        SCOPED_TRACE(std::string(1, c.Status) + std::to_string(c.Answers.size()) + std::to_string(*(c.Answers.end() - 1)));
        // prepared() adds card A and invoice S1 again for each case, so the ones from the case
        // before have to go.
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
            clearFile(db);
        const int32_t at = prepared();
        TInvcForm* f = showing(at);
        ASSERT_TRUE(save(f, c.Status, c.Answers));
        EXPECT_EQ(stored(at).Status, c.StoredStatus);
        EXPECT_EQ(stored(at).Mode, c.Mode);
        // The one line is the opening receipt that prepared() added.
        EXPECT_EQ(moves("A").size(), 1u) << "no stock moved";
    }
    // save clears the recorder each time, so these are the questions of the last case, the
    // write-off declined twice.
    EXPECT_EQ(boxes.texts(), (QStringList{"Ar nurašyti sunaudotas atsargas?",
                                          "Atsargos nebuvo nurašytos, ar palikti būvį \"Nurašyta\"?"}));
}

TEST_F(InvoiceSave, AMovedInvoiceCannotGoBackToPrepared)
{
    card("A");
    // Stored directly in the moved state, without any stock lines: the refusal has to follow from
    // the invoice's mode.
    const int32_t at = addInvoice({.Code = "S1", .Status = invsMOVED, .Mode = invmMOVED},
                                  {{.ProdCode = "A", .Units = 3, .Price = 1000, .UnitCost = 100, .Store = ""}});
    const std::vector<QByteArray> before = store();
    TInvcForm* f = showing(at);
    EXPECT_FALSE(save(f, invsPREPARED));
    // The single box is the refusal itself; no stock question comes before it.
    EXPECT_EQ(boxes.texts(), QStringList{
                                 "Negalima keisti būvio: perkeltų, perkainotų ar pagamintų atsargų grąžinti negalima."});
    EXPECT_EQ(store(), before);
    EXPECT_EQ(f->ldMode, ldEDIT);
    cancel(f);
}

TEST_F(InvoiceSave, APaymentOnlyChangeMovesNoStock)
{
    const int32_t at = prepared();
    TInvcForm* f = showing(at);
    // The goods are issued first, so that the later change to paid starts from an invoice whose
    // stock work is done.
    ASSERT_TRUE(save(f, invsISSUED, {vx::mrYes}));
    const std::vector<QByteArray> stock = records(dbPDLN);
    f->EditStart();
    f->cbPayed->setEditText(QStringLiteral("12,00"));
    // No answers are queued because none should be needed: paid after issued asks for no stock
    // work, and the mode stays issued.
    ASSERT_TRUE(save(f, invsPAID));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(records(dbPDLN), stock);
    EXPECT_EQ(stored(at).Mode, invmISSUED);
    EXPECT_EQ(stored(at).Status, invsPAID);
    EXPECT_EQ(storedLines()[0].Prch.UnitCost, 100);
    TVexaBtrieve& customers = file(dbCUST);
    // Positions the customer file on the buyer, whose record the next lines read from the buffer.
    ASSERT_TRUE(vx::findByCode(customers, keys::CUST::Code, QByteArray("PIRK")));
    // The payment is dated by the invoice, 10 March 2024, and not by the day the save runs.
    EXPECT_EQ(vx::rec<customer_record_type>(customers).LstPymtDate, 20240310);
    EXPECT_EQ(vx::rec<customer_record_type>(customers).LastPayment, stored(at).AmountPayed);
    // Without this the equality above would also hold if both amounts had stayed zero.
    EXPECT_NE(stored(at).AmountPayed, 0);
}

TEST_F(InvoiceSave, AnIssuedKitTakesItsComponentsCost)
{
    for (char expand : {'N', 'T'}) {
        SCOPED_TRACE(expand);
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
            clearFile(db);
        // This settings byte decides whether the components are written to the invoice as lines of
        // their own. With 'T' the two lines become four: the kit, A, B and the service.
        setInvoiceByte(151, uint8_t(expand));
        products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
        products.addLine(card("B"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 300});
        const product_header_record_type kit = card("K", 'T');
        // One kit needs 2 of A and 1 of B. Two kits therefore take 4 of A and 2 of B, leaving 6
        // and 8 of the 10 received.
        products.addKitLine(kit, 20240101, {.CtrlAcct = "2010", .ProdCode = "A", .Store = "", .Units = 2});
        products.addKitLine(kit, 20240101, {.CtrlAcct = "2010", .ProdCode = "B", .Store = "", .Units = 1});
        const int32_t at = addInvoice({.Code = "S1", .Date = 20240310},
                                      {{.ProdCode = "K", .Units = 2, .Price = 1000, .Store = ""},
                                       {.ProdCode = "", .Units = 1, .Price = 50, .Name = "Paslauga"}});
        TInvcForm* f = showing(at);
        ASSERT_TRUE(save(f, invsISSUED, {vx::mrYes}));
        EXPECT_EQ(cardOf("A").OnHandUnits, 6);
        EXPECT_EQ(cardOf("B").OnHandUnits, 8);
        const std::vector<invoice_detail_record_type> lines = storedLines();
        ASSERT_EQ(lines.size(), expand == 'T' ? 4u : 2u);
        EXPECT_EQ(lines[0].Item.ProdCode.text(), QStringLiteral("K"));
        // The components' cost is spread over the kits: (4 x 100 + 2 x 300) / 2 = 500. It is the
        // same whether or not the components are listed.
        EXPECT_DOUBLE_EQ(lines[0].Prch.UnitCost, 500) << "(4 x 1.00 + 2 x 3.00) per kit";
        if (expand == 'T') {
            EXPECT_EQ(lines[1].Item.ProdCode.text(), QStringLiteral("A"));
            EXPECT_EQ(lines[1].Item.Units, 4);
            EXPECT_EQ(lines[2].Item.Units, 2);
        }
        // The service has no product code and takes no stock, but it has to stay last, behind any
        // component lines put in after the kit.
        EXPECT_EQ(lines.back().Item.Name.text(), QStringLiteral("Paslauga"));
    }
}

TEST_F(InvoiceSave, AKitOfKitsIsRefused)
{
    products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
    const product_header_record_type inner = card("I", 'T');
    products.addKitLine(inner, 20240101, {.CtrlAcct = "2010", .ProdCode = "A", .Store = "", .Units = 1});
    const product_header_record_type kit = card("K", 'T');
    products.addKitLine(kit, 20240101, {.CtrlAcct = "2010", .ProdCode = "I", .Store = "", .Units = 1});
    const int32_t at = addInvoice({.Code = "S1", .Date = 20240310}, {{.ProdCode = "K", .Units = 1, .Price = 1000, .Store = ""}});
    const std::vector<QByteArray> before = store();
    TInvcForm* f = showing(at);
    // Here the refusal is an exception that passes through save, unlike the refusals that show a
    // box and return false.
    EXPECT_THROW(save(f, invsISSUED, {vx::mrYes}), EVexadorException);
    EXPECT_EQ(store(), before);
    EXPECT_EQ(f->ldMode, ldEDIT);
    // The save may already have put component lines into the dialog's list, so a refusal has to
    // restore the list as well as the files.
    EXPECT_EQ(f->lnList.Count(), 1) << "the components put back out";
    cancel(f);
}

TEST_F(InvoiceSave, AWriteOffTakesTheKitsComponentsAndAsksAboutRepeatedGoods)
{
    for (char produce : {'N', 'T'}) {
        SCOPED_TRACE(produce);
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
            clearFile(db);
        // This settings byte decides whether a write-off also takes the finished kits into stock.
        // It changes the question, the stored mode and the stock of K.
        setInvoiceByte(154, uint8_t(produce));
        products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
        const product_header_record_type kit = card("K", 'T');
        // Two kits of 3 units take 6 of A, so 4 of 10 remain in both variants. With 'T' the kit's
        // own card also gains 2.
        products.addKitLine(kit, 20240101, {.CtrlAcct = "2010", .ProdCode = "A", .Store = "", .Units = 3});
        const int32_t at = addInvoice({.Code = "S1", .Date = 20240310},
                                      {{.ProdCode = "K", .Units = 2, .Price = 1000, .Store = ""}});
        TInvcForm* f = showing(at);
        ASSERT_TRUE(save(f, invsWRITTEN_OFF, {vx::mrYes}));
        EXPECT_EQ(boxes.texts(), QStringList{produce == 'T'
                                                 ? "Ar nurašyti sunaudotas atsargas ir užpajamuoti gaminius?"
                                                 : "Ar nurašyti sunaudotas atsargas?"});
        EXPECT_EQ(stored(at).Mode, produce == 'T' ? invmPRODUCED : invmWRITTEN_OFF);
        EXPECT_EQ(cardOf("A").OnHandUnits, 4);
        const std::vector<invoice_detail_record_type> lines = storedLines();
        // The components are taken from stock without being added to the invoice, which keeps its
        // one line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_DOUBLE_EQ(lines[0].Prch.UnitCost, 300) << "3 x 1.00 per kit";
        EXPECT_EQ(cardOf("K").OnHandUnits, produce == 'T' ? 2 : 0) << "the kits made";
    }

    for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
        clearFile(db);
    products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
    // Separate from the loop above: the same product stands on two lines, which a write-off asks
    // about before going on.
    const int32_t at = addInvoice({.Code = "S1", .Date = 20240310},
                                  {{.ProdCode = "A", .Units = 1, .Price = 1000, .Store = ""},
                                   {.ProdCode = "A", .Units = 2, .Price = 1000, .Store = ""}});
    const std::vector<QByteArray> before = store();
    TInvcForm* f = showing(at);
    // The first answer agrees to the write-off, the second declines the repeated goods, and that
    // gives up the whole save.
    EXPECT_FALSE(save(f, invsWRITTEN_OFF, {vx::mrYes, vx::mrNo}));
    // Three boxes appear for the two queued answers; the wording is checked for the second, the
    // one about the repeated product.
    ASSERT_EQ(boxes.texts().size(), 3);
    EXPECT_EQ(boxes.texts()[1], QStringLiteral("2'oje ir 1'oje eilutėse kartojasi prekė \"\"2010:A:\"Ar Jūs įsitikinęs?"));
    EXPECT_EQ(store(), before);
    cancel(f);
}

TEST_F(InvoiceSave, AMoveGoesWhereTheTargetDialogSays)
{
    const int32_t at = prepared();
    TInvcForm* f = showing(at);
    QString title;
    // Stands in for running the target dialog: it fills in the store, presses OK and hands back
    // the result, so the test does not wait for a person.
    f->runTargetDialog = [&title](TProdTargetForm& d) {
        title = d.windowTitle();
        d.eStore->setText(QStringLiteral("S2"));
        d.bbOK->click();
        return d.result();
    };
    ASSERT_TRUE(save(f, invsMOVED, {vx::mrYes}));
    EXPECT_EQ(title, QStringLiteral("Perkelti atsargas"));
    EXPECT_EQ(boxes.texts(), QStringList{"Ar perkelti atsargas į kitą sandėlį?"});
    EXPECT_EQ(stored(at).Mode, invmMOVED);
    EXPECT_EQ(cardOf("A").OnHandUnits, 7);
    // The same product under store S2. No test code adds this card, so finding it shows that the
    // move created it, with the 3 units that left the first store.
    product_header_record_type target = vxtest::productCard("2010", "A", "S2");
    TVexaBtrieve& cards = file(dbPDHD);
    ASSERT_TRUE(vx::findCard(cards, target.CtrlAcct, target.ProdCode, target.Store)) << "made by the move";
    EXPECT_EQ(vx::rec<product_header_record_type>(cards).OnHandUnits, 3);

    // The stored mode is now moved, so the way back to prepared is refused and the dialog is left
    // editing, which is why a cancel follows.
    ASSERT_FALSE(save(f, invsPREPARED)) << "a move is not taken back";
    cancel(f);
}

TEST_F(InvoiceSave, ARepricingOfServicesIsRefused)
{
    products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
    const int32_t at = addInvoice({.Code = "S1", .Date = 20240310},
                                  {{.ProdCode = "A", .Units = 3, .Price = 1000, .Store = ""},
                                   {.ProdCode = "", .Units = 1, .Price = 50, .Name = "Paslauga"}});
    const std::vector<QByteArray> before = store();
    TInvcForm* f = showing(at);
    bool asked = false;
    f->runTargetDialog = [&asked](TProdTargetForm&) {
        asked = true;
        return int(vx::mrOk);
    };
    EXPECT_FALSE(save(f, invsREPRICED, {vx::mrYes}));
    // The first box is the question answered with Yes, the second the refusal.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("Paslaugų perkėlimas"))) << boxes.texts()[1].toStdString();
    EXPECT_FALSE(asked) << "refused before the target is asked";
    EXPECT_EQ(store(), before);
    cancel(f);
}

TEST_F(InvoiceSave, TheLineRewriteKeepsEqualLinesAndNumbersNewOnes)
{
    card("A");
    // Lines without a product code, so the test concerns the rewriting of lines and no stock
    // question arises.
    const int32_t at = addInvoice({.Code = "S1"}, {{.ProdCode = "", .Units = 1, .Price = 100, .Name = "Pirma"},
                                                   {.ProdCode = "", .Units = 2, .Price = 200, .Name = "Antra"},
                                                   {.ProdCode = "", .Units = 3, .Price = 300, .Name = "Trečia"}});
    const std::vector<invoice_detail_record_type> before = storedLines();
    TInvcForm* f = showing(at);
    f->EditStart();
    // DeleteInvoiceLine works on the current row, so the cursor is put on the second line first.
    f->sgLines->setCurrentCell(1, 0);
    f->DeleteInvoiceLine();  // "Antra" goes
    // The arguments are column, then row. After the deletion \"Trečia\" is in row 1, so row 2 is
    // the empty one where the new line is typed: column 2 holds the name, column 4 the units.
    type(f, 4, 0, QStringLiteral("5"));
    type(f, 2, 2, QStringLiteral("Ketvirta"));
    type(f, 4, 2, QStringLiteral("1"));
    ASSERT_TRUE(save(f, invsPREPARED));
    const std::vector<invoice_detail_record_type> after = storedLines();
    ASSERT_EQ(after.size(), 3u);
    // No identifies the record and LineNo its place on the invoice. A kept line keeps its No,
    // while \"Trečia\" moves from place 2 to place 1.
    EXPECT_EQ(after[0].No, before[0].No) << "updated in place";
    EXPECT_EQ(after[0].Item.Units, 5);
    EXPECT_EQ(after[0].LineNo, 0);
    EXPECT_EQ(after[1].Item.Name.text(), QStringLiteral("Trečia"));
    EXPECT_EQ(after[1].LineNo, 1);
    // The new line gets a number above the existing ones; the number of the deleted line is not
    // used again.
    EXPECT_GT(after[2].No, before[2].No) << "a new line numbered by the file";
    EXPECT_EQ(after[2].Item.Name.text(), QStringLiteral("Ketvirta"));
    ASSERT_EQ(f->lnList.Count(), 3);
    // The dialog's list has to hold the number the file gave, so that a later save can recognise
    // the line as a stored one.
    EXPECT_EQ(f->lnList.Line(2).No, after[2].No) << "the lines read back";
}

TEST_F(InvoiceSave, TheNumberWordIsReplacedWhole)
{
    // The cases mark the edges of a word: a further digit or a leading letter makes it another
    // number, while a full stop ends it. In \"A12, A1.\" just the second word changes.
    struct Case {
        const char* Text;
        bool Replaced;
        const char* After;
    } cases[] = {
        {"Sąskaita A1", true, "Sąskaita A2"},
        {"Sąskaita A12", false, "Sąskaita A12"},
        {"A12, A1.", true, "A12, A2."},
        {"XA1", false, "XA1"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.Text);
        // The text is changed in place and the result tells whether anything was replaced; without
        // a match it stays as it was.
        EXPECT_EQ(vx::replaceNumberWord(text, QStringLiteral("A1"), QStringLiteral("A2")), c.Replaced) << c.Text;
        EXPECT_EQ(text, QString::fromUtf8(c.After));
    }
}

TEST_F(InvoiceSave, AChangedNumberIsCarried)
{
    products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
    const int32_t at = addInvoice({.Code = "A1", .Date = 20240310},
                                  {{.ProdCode = "A", .Units = 3, .Price = 1000, .UnitCost = 0, .Store = ""}});
    drcr_line_record_type debt{};
    debt._Type = 'D';
    debt.Code.setRaw("PIRK");
    debt.Date = 20240310;
    debt.Doc = {dbINVC, {}};
    debt.Doc.Code.setRaw("A1");
    // Two debt lines name the same buyer and invoice and differ in their date. The one dated like
    // the invoice is to be renamed, the one a day later is not.
    insert(dbDCLN, debt);
    debt.Date = 20240311;
    insert(dbDCLN, debt);
    // The first entry names A1 in two description fields and the second names A12. The expected
    // result changes field 1 of the first entry, leaves its field 2 although A1 stands there too,
    // and leaves the second entry as it was.
    gl_trans_header_record_type entry{};
    entry.TransDate = 20240310;
    entry.Description[0].setText(QStringLiteral("Pardavimas"));
    entry.Description[1].setText(QStringLiteral("Sąskaita A1"));
    entry.Description[2].setText(QStringLiteral("A1 kartą"));
    insert(dbGLTH, entry);
    entry.Description[1].setText(QStringLiteral("Sąskaita A12"));
    entry.Description[2].clear();
    insert(dbGLTH, entry);

    TInvcForm* f = showing(at);
    // Issued under the old number first, so that there are stock lines naming A1 for the change to
    // reach.
    ASSERT_TRUE(save(f, invsISSUED, {vx::mrYes}));
    f->EditStart();
    f->cbNO->setEditText(QStringLiteral("A2"));
    // The No declines issuing again, yet the new number still has to be carried: renaming does not
    // depend on new stock work.
    ASSERT_TRUE(save(f, invsISSUED, {vx::mrNo}));
    EXPECT_EQ(stored(at).InvCode.text().trimmed(), QStringLiteral("A2"));
    // The receipt is skipped because it was not made by the invoice; the remaining lines are the
    // invoice's own.
    for (const product_line_record_type& l : products.lines(cardOf("A")))
        if (l._type != '+') {
            EXPECT_EQ(l.Doc.Code.text().trimmed(), QStringLiteral("A2"));
        }
    std::vector<QString> debts;
    for (const QByteArray& r : records(dbDCLN))
        debts.push_back(reinterpret_cast<const drcr_line_record_type*>(r.constData())->Doc.Code.text().trimmed());
    EXPECT_EQ(debts, (std::vector<QString>{"A2", "A1"})) << "only the invoice date's line";
    std::vector<QStringList> descriptions;
    for (const QByteArray& r : records(dbGLTH)) {
        const auto* h = reinterpret_cast<const gl_trans_header_record_type*>(r.constData());
        descriptions.push_back({h->Description[1].text(), h->Description[2].text()});
    }
    EXPECT_EQ(descriptions, (std::vector<QStringList>{{"Sąskaita A2", "A1 kartą"}, {"Sąskaita A12", ""}}));
    for (const invoice_detail_record_type& l : storedLines())
        EXPECT_EQ(l.InvCode.text().trimmed(), QStringLiteral("A2"));
    // oldCode is what the next change of number starts from, so after a completed save it has to
    // move on to A2.
    EXPECT_EQ(f->oldCode.text().trimmed(), QStringLiteral("A2"));
}

TEST_F(InvoiceSave, AFailedSaveLeavesEveryFileAndTheEntriesAsTheyWere)
{
    // Each kind of fault gets its own books and its own dialog, so the completed save of one kind
    // does not affect the next.
    for (const char* kind : {"insert", "update", "commit"}) {
        SCOPED_TRACE(kind);
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN, dbDCLN, dbGLTH})
            clearFile(db);
        products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
        products.addLine(card("B"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
        const int32_t at = addInvoice(
            {.Code = "A1", .Date = 20240310, .Status = invsPREPARED},
            {{.ProdCode = "A", .Units = 3, .Price = 1000, .Store = ""}, {.ProdCode = "B", .Units = 2, .Price = 500, .Store = ""}});
        drcr_line_record_type debt{};
        debt.Code.setRaw("PIRK");
        debt.Date = 20240310;
        debt.Doc.Db = dbINVC;
        debt.Doc.Code.setRaw("A1");
        insert(dbDCLN, debt);
        TInvcForm* f = showing(at);
        // The entries are typed once, before the loop. Each failed save has to leave the dialog
        // editing with them, because the next attempt saves again without typing.
        f->EditStart();
        f->cbNO->setEditText(QStringLiteral("A2"));
        type(f, 2, 2, QStringLiteral("Paslauga"));
        type(f, 4, 2, QStringLiteral("1"));
        const std::vector<QByteArray> before = store();
        const int failures = vxtest::faultLoop(
            {kind},
            [&] {
                try {
                    // A database error means that the injected fault struck, and false tells the
                    // loop so. Another exception is not caught here and would fail the test.
                    save(f, invsISSUED, {vx::mrYes});
                } catch (const EBtrieveException&) {
                    return false;
                }
                return true;
            },
            [&] {
                ASSERT_EQ(store(), before);
                ASSERT_EQ(f->ldMode, ldEDIT);
                // The remembered number and mode must fall back with the files. Had oldMode stayed
                // at issued, the next attempt would take the goods for already issued.
                EXPECT_EQ(f->oldCode.text().trimmed(), QStringLiteral("A1"));
                EXPECT_EQ(f->oldMode, invmNONE);
                ASSERT_EQ(f->lnList.Count(), 3);
                // The issue fills in costs while the save runs; after a rollback those costs
                // belong to stock lines that no longer exist, so they have to be taken out again.
                EXPECT_EQ(f->lnList.Line(0).Prch.UnitCost, 0) << "the lines as the user entered them";
                // Zero marks the typed line as not yet stored. A number kept from an insert that
                // was rolled back would name a record the file does not have.
                EXPECT_EQ(f->lnList.Line(2).No, 0);
            },
            {.Completed =
                 [&] {
                     EXPECT_EQ(f->ldMode, ldLOOKUP);
                     EXPECT_EQ(stored(at).Mode, invmISSUED);
                     EXPECT_EQ(storedLines().size(), 3u);
                 },
             .Limit = 59});
        // A lower bound on the faults that struck, since a loop that injected none would pass the
        // checks without testing anything.
        EXPECT_GE(failures, std::string(kind) == "commit" ? 1 : 2);
    }
}

// An invoice of several lines per card, the cards holding lots at several costs and dates and
// a reservation: the save issues through each card kept loaded, and stores the cards and stock
// lines, and the lines' costs and layer documents, that issuing each line alone gives with its
// card loaded afresh. A save failing at any write leaves every file as it was.
TEST_F(InvoiceSave, LinesOfOneCardIssueAsEachLoadingItsCardAloneWould)
{
    // The rows of the two cards are interleaved, so a kept card is used again after another one
    // has been worked on. Together they take 12 units of A and 7 of B.
    const std::vector<vxtest::InvoiceLineRow> rows = {
        {.ProdCode = "A", .Units = 3, .Price = 1000, .Store = ""}, {.ProdCode = "B", .Units = 4, .Price = 500, .Store = ""},
        {.ProdCode = "A", .Units = 2, .Price = 1000, .Store = ""}, {.ProdCode = "A", .Units = 6, .Price = 1000, .Store = ""},
        {.ProdCode = "B", .Units = 3, .Price = 500, .Store = ""},  {.ProdCode = "A", .Units = 1, .Price = 1000, .Store = ""}};
    // Rebuilds the same books from nothing and returns the invoice's position, so the reference
    // run and each kind of fault start alike.
    const auto books = [&] {
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
            clearFile(db);
        const product_header_record_type a = card("A"), b = card("B");
        products.addLines(a, {{.Kind = '+', .Date = 20240101, .Units = 4, .Cost = 100, .Customer = "TIEK1", .Doc = "P-1", .DocDb = dbPCHD},
                              {.Kind = '+', .Date = 20240102, .Units = 3, .Cost = 120, .Customer = "TIEK1", .Doc = "P-2", .DocDb = dbPCHD},
                              {.Kind = 'F', .Date = 20240103, .Units = 2, .Cost = 100},
                              {.Kind = '+', .Date = 20240105, .Units = 10, .Cost = 150, .Customer = "TIEK2", .Doc = "P-3", .DocDb = dbPCHD},
                              {.Kind = '+', .Date = 20240106, .Units = 5, .Cost = 100, .Customer = "TIEK1", .Doc = "P-4", .DocDb = dbPCHD},
                              {.Kind = 'U', .Date = 20240104, .Units = 2, .Customer = "PIRK", .Doc = "S-9"}});
        // The 7 units of B are more than either lot of 5 holds, so the rows have to draw on both
        // lots, at costs 200 and 210.
        products.addLines(b, {{.Kind = '+', .Date = 20240101, .Units = 5, .Cost = 200},
                              {.Kind = '+', .Date = 20240201, .Units = 5, .Cost = 210}});
        return addInvoice({.Code = "S1", .Date = 20240310}, rows);
    };

    const int32_t at = books();
    // Runs before the dialog's save and is rolled back, so both issue from identical lots.
    const IssuedAlone alone = issuedAlone(rows);
    // From here on the name means this snapshot and hides the fixture's method of the same name.
    const std::vector<QByteArray>& issuedAlone = alone.Stock;

    TInvcForm* f = showing(at);
    ASSERT_TRUE(save(f, invsISSUED, {vx::mrYes}));
    // Compares whole records, so a difference in a field of a card or a stock line that no other
    // check looks at still fails.
    EXPECT_EQ(stock(), issuedAlone);
    EXPECT_EQ(savedIssues(), alone.Lines);

    for (const char* kind : {"insert", "update", "commit"}) {
        SCOPED_TRACE(kind);
        TInvcForm* g = showing(books());
        const std::vector<QByteArray> before = store();
        const int failures = vxtest::faultLoop(
            {kind},
            [&] {
                try {
                    save(g, invsISSUED, {vx::mrYes});
                } catch (const EBtrieveException&) {
                    return false;
                }
                return true;
            },
            [&] {
                ASSERT_EQ(store(), before);
                // Editing has to continue after a failure, since the next attempt calls save again
                // on the same dialog.
                ASSERT_EQ(g->ldMode, ldEDIT);
            },
            {.Completed = [&] { EXPECT_EQ(stock(), issuedAlone); }, .Limit = 80});
        EXPECT_GE(failures, 1);
    }
}

// The cards the line checks loaded before the questions serve the save only while the stock
// lines are as the checks read them: a lot issued meanwhile by another user or by this client,
// its card record left as it was, is not issued again; a write to another file changes nothing.
TEST_F(InvoiceSave, WhatIsWrittenWhileTheQuestionsAreAskedIsSeenByTheSave)
{
    const std::vector<vxtest::InvoiceLineRow> rows = {{.ProdCode = "A", .Units = 3, .Price = 1000, .Store = ""},
                                                      {.ProdCode = "B", .Units = 1, .Price = 500, .Store = ""},
                                                      {.ProdCode = "A", .Units = 2, .Price = 1000, .Store = ""}};
    // Filled by books() and captured by reference in the cases below, so a case's write may run
    // only after the books are built.
    product_header_record_type a{};
    const auto books = [&] {
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
            clearFile(db);
        a = card("A");
        products.addLines(a, {{.Kind = '+', .Date = 20240101, .Units = 4, .Cost = 100, .Doc = "P-1", .DocDb = dbPCHD},
                              {.Kind = '+', .Date = 20240102, .Units = 5, .Cost = 120, .Doc = "P-2", .DocDb = dbPCHD}});
        products.addLines(card("B"), {{.Kind = '+', .Date = 20240101, .Units = 5, .Cost = 200}});
        return addInvoice({.Code = "S1", .Date = 20240310}, rows);
    };
    // The first lot of A issued by another invoice, the card's record not touched.
    const vxtest::StockMove firstLotTaken{.Kind = 'F', .Date = 20240301, .Units = 4, .Cost = 100, .Customer = "KITAS",
                                          .Doc = "S-7", .LayerDate = 20240101};
    // Each case writes twice, once for the reference and once during the question, and the
    // customer file is not cleared between. The counter gives each added customer a code of its
    // own.
    int otherBuyers = 0;
    // TakesOtherLots states whether the write should change which lots the invoice draws on; it is
    // checked against the reference run before the dialog is tried.
    struct Case {
        const char* What;
        std::function<void()> Meanwhile;
        bool TakesOtherLots;
    };
    const Case cases[] = {
        {"nobody writes", [] {}, false},
        {"another user issues a lot",
         [&] {
             vxtest::asAnotherUser([&] {
                 // Opens the file separately instead of using the client's own handle, so the
                 // insert comes from outside the dialog's session.
                 TVexaBtrieve lines(dbPDLN);
                 lines.Open();
                 const product_line_record_type l = vxtest::stockLine(a, firstLotTaken);
                 std::memcpy(lines.Data(), &l, sizeof l);
                 lines.InsertRecord();
             });
         },
         true},
        {"this client issues a lot", [&] { products.addLine(a, firstLotTaken); }, true},
        {"another user adds a customer",
         [&] {
             vxtest::asAnotherUser([&] {
                 TVexaBtrieve buyers(dbCUST);
                 buyers.Open();
                 const QByteArray code = "KITAS" + QByteArray::number(++otherBuyers);
                 customer_record_type c{};
                 c.Code.setRaw(code);
                 c.Name.setRaw(code);
                 std::memcpy(buyers.Data(), &c, sizeof c);
                 buyers.InsertRecord();
             });
         },
         false},
    };
    QStringList whenNobodyWrites;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        books();
        // In the reference run the write comes before the issue. This gives the result the dialog
        // must reach although the write comes after its line checks.
        c.Meanwhile();
        const IssuedAlone alone = issuedAlone(rows);
        // Filled by the first case, so \"nobody writes\" has to stay at the head of the table.
        if (whenNobodyWrites.isEmpty())
            whenNobodyWrites = alone.Lines;
        // Tests the case itself: a write said to matter must change the lots or costs, and one
        // said not to matter must leave them alike.
        EXPECT_EQ(alone.Lines != whenNobodyWrites, c.TakesOtherLots) << alone.Lines.join(u'|').toStdString();

        // The books are rebuilt because the case's write was made outside the reference
        // transaction and is still in the files.
        TInvcForm* f = showing(books());
        bool done = false;
        // Runs while a box is on screen, which is after the lines were checked and before the
        // stock is issued.
        boxes.whileShown = [&] {
            // Lets the write happen at the first box alone; a second one would repeat it and take
            // the lot twice.
            if (!std::exchange(done, true))
                c.Meanwhile();
        };
        const bool saved = save(f, invsISSUED, {vx::mrYes});
        // The callback refers to locals of this loop round, so it is removed before the assertion
        // below can leave the test.
        boxes.whileShown = {};
        ASSERT_TRUE(saved);
        // Shows that a question was really asked and the write made, without which the comparison
        // would prove nothing.
        EXPECT_TRUE(done);
        EXPECT_EQ(stock(), alone.Stock);
        EXPECT_EQ(savedIssues(), alone.Lines);
    }
}

// The journal and debt forms a save opens afterwards, each cancelled as it waits, in the
// order they came.
class LinkedForms {
public:
    // Create it before the save: the save waits inside an event loop while a linked form is open,
    // and this timer, firing every 5 ms there, is what ends the wait.
    explicit LinkedForms(TInvcForm& aForm) : form_(aForm)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            // The invoice dialog is disabled for as long as it waits on a linked form, so an
            // enabled one means there is nothing to cancel.
            if (form_.isEnabled())
                return;
            if (auto* d = dynamic_cast<TDrCrForm*>(form_.dcForm.data()); d && d != last_.data()) {
                // Noted before the cancel, so a timer tick that arrives while the form is closing
                // does not count it a second time.
                last_ = d;
                opened.push_back("debt");
                d->EditCancel();
                d->EditCancel();
            } else if (auto* g = dynamic_cast<TGLForm*>(form_.glForm.data()); g && g != last_.data()) {
                last_ = g;
                opened.push_back("journal");
                g->Button(bbiCANCEL)->click();
            }
        });
        poll_.start(5);
    }

    std::vector<std::string> opened;

private:
    TInvcForm& form_;
    QTimer poll_;
    // A QPointer turns null when its form is destroyed, so a later form that happens to get the
    // same address is still taken as new.
    QPointer<QWidget> last_;
};

// Adds the ledger and the default journal and account, so that the journal follow-up has something
// to propose. Each test sets the question flags itself, because the inherited set-up leaves both
// follow-ups off.
class InvoiceSaveFollowUp : public InvoiceSave {
protected:
    void SetUp() override
    {
        InvoiceSave::SetUp();
        addStandardLedger();
        setCode(vx::gnrl::InvoiceJournalAt, "BENDR");
        setCode(vx::gnrl::CreditSalesAcctAt, "2410");
    }
    // Writes a code into the default invoice settings at a byte offset, replacing the full width
    // of the field.
    void setCode(int aAt, const char* aCode)
    {
        changeSettings("DEFAULT INVOICE", [aAt, aCode](QByteArray& r) {
            code_type c{};
            c.setRaw(aCode);
            std::memcpy(r.data() + aAt, c.Chars, sizeof c.Chars);
        });
    }
};

// PIRK is the buyer of the invoices these tests store; the question quotes the buyer's code.
const QString kDebtQuestion = QStringLiteral("Ar atlikti įrašą skolų įmonei \"PIRK\" kortelėje?");
const QString kJournalQuestion = QStringLiteral("Ar atlikti susietą įrašą Operacijų registravimo žurnale?");

TEST_F(InvoiceSaveFollowUp, TheQuestionFlagsDecideWhatIsAskedAndOpened)
{
    using Opened = std::vector<std::string>;
    const QString issue = QStringLiteral("Ar nurašyti atsargas?");
    // The answers go to the questions actually asked: stock first, then debt, then journal. A
    // silenced question uses up no answer, so with flags 4 + 8 the second answer belongs to the
    // journal, and the debt form opens unasked.
    struct Case {
        uint8_t Flags;
        char Status;
        std::initializer_list<int> Answers;  // the stock question's first
        QStringList Asked;
        Opened Forms;
    } cases[] = {
        {0, invsISSUED, {vx::mrYes, vx::mrYes, vx::mrYes}, {issue, kDebtQuestion, kJournalQuestion}, {"debt", "journal"}},
        {0, invsISSUED, {vx::mrYes, vx::mrNo, vx::mrNo}, {issue, kDebtQuestion, kJournalQuestion}, {}},
        {0, invsISSUED, {vx::mrYes, vx::mrNo, vx::mrYes}, {issue, kDebtQuestion, kJournalQuestion}, {"journal"}},
        // Nothing issued: no journal question.
        {0, invsISSUED, {vx::mrNo, vx::mrYes}, {issue, kDebtQuestion}, {"debt"}},
        {4, invsISSUED, {vx::mrYes, vx::mrYes}, {issue, kJournalQuestion}, {"journal"}},
        {4 | 8, invsISSUED, {vx::mrYes, vx::mrNo}, {issue, kJournalQuestion}, {"debt"}},
        {16, invsISSUED, {vx::mrYes, vx::mrNo}, {issue, kDebtQuestion}, {"journal"}},
        {16 | 32, invsISSUED, {vx::mrYes, vx::mrYes}, {issue, kDebtQuestion}, {"debt"}},
        {4 | 8 | 16, invsISSUED, {vx::mrYes}, {issue}, {"debt", "journal"}},
        {4 | 8 | 16 | 32, invsISSUED, {vx::mrYes}, {issue}, {"debt"}},
        {4 | 16 | 32, invsISSUED, {vx::mrYes}, {issue}, {}},
        {8, invsRETURNED, {vx::mrYes, vx::mrYes, vx::mrNo}, {"Ar grąžinti atsargas ?", kDebtQuestion, kJournalQuestion},
         {"debt"}},
        // A reservation owes nothing and posts nothing.
        {0, invsORDERED, {vx::mrYes}, {"Ar užsakyti atsargas?"}, {}},
        {0, invsPREPARED, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases) << ": " << c.Status << " flags " << int(c.Flags));
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
            clearFile(db);
        // Written before the dialog is shown, so that the save works with the flags of this case.
        setInvoiceByte(kQuestionFlagsAt, c.Flags);
        const int32_t at = prepared();
        TInvcForm* f = showing(at);
        // One for each case, so the list of opened forms starts empty.
        LinkedForms forms(*f);
        ASSERT_TRUE(save(f, c.Status, c.Answers));
        // A copy, because boxes raised by cancelling the linked forms are taken out before the
        // comparison; they are not questions of the save.
        QStringList asked = boxes.texts();
        asked.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("Ūkinių operacijų")); });  // the cancel's
        // The test company names no cost account: the stock proposal says so in a box of its own.
        asked.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("Nežinoma, kurias sąskaitas ar žurnalą naudoti")); });
        EXPECT_EQ(asked.join('|').toStdString(), c.Asked.join('|').toStdString());
        EXPECT_EQ(forms.opened, c.Forms);
        EXPECT_TRUE(f->isEnabled());
        // The status is stored although the linked forms were cancelled: they open after the save
        // and giving them up does not undo it.
        EXPECT_EQ(stored(at).Status, c.Status);
    }
}

TEST_F(InvoiceSaveFollowUp, AnAnnulledInvoiceIsSavedWithoutStockAndStaysAnnulled)
{
    // Issued, prepared and returned would normally each lead to stock work or its reversal; on an
    // annulled invoice just the status letter changes.
    for (char status : {invsISSUED, invsPREPARED, invsRETURNED}) {
        SCOPED_TRACE(status);
        for (db_type db : {dbINVC, dbINLN, dbPDHD, dbPDLN})
            clearFile(db);
        // With both questions enabled, an empty list of boxes shows that the annulled state itself
        // holds them back, not the flags.
        setInvoiceByte(kQuestionFlagsAt, 0);  // every question asked
        products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
        const int32_t at = addInvoice({.Code = "S1", .Date = 20240310, .Status = invsISSUED, .Mode = invFINAL},
                                      {{.ProdCode = "A", .Units = 3, .Price = 1000, .UnitCost = 55, .Store = ""}});
        const std::vector<QByteArray> stock = records(dbPDLN);
        const std::vector<QByteArray> cards = records(dbPDHD);
        TInvcForm* f = showing(at);
        LinkedForms forms(*f);
        ASSERT_TRUE(save(f, status));
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_TRUE(forms.opened.empty()) << "not linked to a debt: bit 8 off answers No";
        EXPECT_EQ(stored(at).Mode, invFINAL);
        EXPECT_EQ(stored(at).Status, status);
        EXPECT_EQ(records(dbPDLN), stock);
        EXPECT_EQ(records(dbPDHD), cards);
        ASSERT_EQ(storedLines().size(), 1u);
        // An ordinary issue would have replaced the 55 by the lot's cost of 100.
        EXPECT_EQ(storedLines()[0].Prch.UnitCost, 55) << "the costs as annulled";
    }

    // Linked to a debt line, its correction is asked about.
    clearFile(dbINVC);
    clearFile(dbINLN);
    const int32_t at = addInvoice({.Code = "S1", .Date = 20240310, .Status = invsISSUED, .Mode = invFINAL},
                                  {{.ProdCode = "A", .Units = 3, .Price = 1000, .UnitCost = 55, .Store = ""}});
    file(dbINVC).GetDirect(at);
    // A link that is not zero is enough to bring the question; no debt card or line with these
    // numbers is added, and the No means none is opened.
    vx::rec<invoice_header_record_type>(file(dbINVC)).LinkedCredit = {7, 9};
    file(dbINVC).UpdateRecord();
    TInvcForm* f = showing(at);
    ASSERT_TRUE(save(f, invsISSUED, {vx::mrNo}));
    // The wording differs from the usual debt question: it asks about correcting an entry, not
    // making one.
    EXPECT_EQ(boxes.texts(), QStringList{"Ar koreguoti įrašą skolų įmonei \"PIRK\" kortelėje?"});
    EXPECT_EQ(stored(at).Mode, invFINAL);
}

TEST_F(InvoiceSave, AChangedNumberReachesTheMovesTargetReceipts)
{
    const int32_t at = addInvoice({.Code = "A1", .Date = 20240310},
                                  {{.ProdCode = "A", .Units = 3, .Price = 1000, .UnitCost = 0, .Store = ""}});
    products.addLine(card("A"), {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
    TInvcForm* f = showing(at);
    // Fills in store S2 and confirms, so the move's receipt lands on a card other than the one the
    // invoice line names.
    f->runTargetDialog = [](TProdTargetForm& d) {
        d.eStore->setText(QStringLiteral("S2"));
        d.bbOK->click();
        return d.result();
    };
    ASSERT_TRUE(save(f, invsMOVED, {vx::mrYes}));
    const product_header_record_type target = vxtest::productCard("2010", "A", "S2");
    // Gives each stock line's kind with its invoice number, or an empty text when the line belongs
    // to another sort of document, so the purchase can be told from the invoice's own lines.
    auto docsOf = [this](const product_header_record_type& aCard) {
        std::vector<std::pair<char, QString>> out;
        for (const product_line_record_type& l : products.lines(aCard))
            out.emplace_back(l._type, l.Doc.Db == dbINVC ? l.Doc.Code.text().trimmed() : QString());
        return out;
    };
    using Docs = std::vector<std::pair<char, QString>>;
    ASSERT_EQ(docsOf(target), (Docs{{'+', "A1"}})) << "the move's receipt names the invoice";

    f->EditStart();
    f->cbNO->setEditText(QStringLiteral("A2"));
    // The No keeps the goods from being moved again; the invoice stays in the moved mode and just
    // the number is carried.
    ASSERT_TRUE(save(f, invsMOVED, {vx::mrNo}));
    EXPECT_EQ(stored(at).InvCode.text().trimmed(), QStringLiteral("A2"));
    EXPECT_EQ(stored(at).Mode, invmMOVED);
    // The receipt is on the S2 card, which no invoice line names. Going through the lines' own
    // cards alone would leave it under A1.
    EXPECT_EQ(docsOf(target), (Docs{{'+', "A2"}}));
    const Docs source = docsOf(cardOf("A"));
    // The purchase and the move's issue. A third line would mean that the second save had moved
    // the goods again.
    ASSERT_EQ(source.size(), 2u);
    EXPECT_EQ(source[0], (std::pair<char, QString>{'+', QString()})) << "the purchase is not the invoice's";
    EXPECT_EQ(source[1].second, QStringLiteral("A2"));
}

}  // namespace

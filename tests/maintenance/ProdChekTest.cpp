// The stock check against the documents: each case of a small company (cards of account 2010
// in store S1, purchases and sales invoices with their lines) and the rows the check writes
// for it; the expense-card test's refusals; the dialog's defaults, its refusals to open, its
// run button, the report it shows (company rows, page header, new pages), the run without
// findings, the stop rules, and the store left as it was on a folder and on a server company.
#include "maintenance/ProdChek.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "shell/ActionTable.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "support/ProductFiles.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace prodchektest {

using vxtest::StockMove;

// One line of a test document. Units counts in steps of the last decimal place, so {"P1", 15, 1}
// is 1,5 of P1.
struct DocLine {
    const char* Code;
    int32_t Units;
    uint8_t Decimal = 0;
    const char* Acct = "2010";
    const char* Store = "S1";
};

// Serves purchases and invoices alike. The trailing defaults let a case name only what it changes:
// number, date and lines are usually enough, and a status, mode or partner follows when the case
// is about it.
struct Doc {
    const char* Number;
    int32_t Date;
    std::vector<DocLine> Lines;
    char Status = 'A';
    char Mode = 0;  // 0: the stock action done ('G' on a purchase, 'I' on an invoice)
    const char* Partner = "UAB1";
};

// The new page marker as run() joins it: eight cells, the marker in the first and seven empty ones
// after it, hence seven separators.
QString newPageRow() { return QStringLiteral("mNewPage") + QStringLiteral(" | ").repeated(7); }

class Books {
public:
    // Account 2010 is where ordinary cards go. Group 'd' makes 6000 the account of the expense
    // cards, and type 'S' makes 20 a summary account, which the check refuses as a control
    // account. 2999 is left out on purpose, since a test needs an account that is not found.
    explicit Books(const vxtest::CompanySetup& aSetup = {}) : company(aSetup)
    {
        company.addAccount({.Code = "2010", .Name = "Prekės"});
        company.addAccount({.Code = "6000", .Group = 'd', .Name = "Sąnaudos"});
        company.addAccount({.Code = "20", .AccType = 'S', .Name = "Atsargos"});
    }

    // A card that held stock in the period (the card check looks at it).
    product_header_record_type card(const char* aCode, uint8_t aDecimal = 0, const char* aAcct = "2010",
                                    char aAssembly = 'N')
    {
        // The card is stored at once and also returned, so a test can hand the same record to
        // addLines to put movements on it.
        product_header_record_type c = vxtest::productCard(aAcct, aCode, "S1", aDecimal, 'F', aAssembly);
        c.OnHandUnits = 1;
        products.addCard(c);
        return c;
    }
    // Writes the document alone and puts no movement on a card. A test adds the movements through
    // products.addLines, which is how document and card can be made to disagree.
    void purchase(const Doc& aDoc)
    {
        purchase_header_record_type h{};
        h.PrchCode.setRaw(aDoc.Number);
        h.Date = aDoc.Date;
        h.Status = aDoc.Status;
        // Zero stands for "not given", so a Doc cannot ask for a mode of zero itself; the same
        // holds for invoices.
        h.Mode = aDoc.Mode ? aDoc.Mode : 'G';
        h.From.Code.setRaw(aDoc.Partner);
        company.insert(dbPCHD, h);
        uint16_t no = 0;
        for (const DocLine& l : aDoc.Lines) {
            purchase_detail_record_type d{};
            // Lines find their header by its number and are numbered from 1. Two lines of the same
            // card stay two records, which the summing case depends on.
            d.PrchCode = h.PrchCode;
            d.LineNo = ++no;
            d.ItemCtrlAcct.setRaw(l.Acct);
            d.ItemProdCode.setRaw(l.Code);
            d.ItemStore.setRaw(l.Store);
            d.ItemName.setText(QStringLiteral("Prekė ") + QLatin1String(l.Code));
            d.Quantity = l.Units;
            d.Decimal = l.Decimal;
            company.insert(dbPCLN, d);
        }
    }
    // The counterpart of purchase(): header first, then its lines numbered from 1, with no
    // movement written to a card.
    void invoice(const Doc& aDoc)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aDoc.Number);
        h.Date = aDoc.Date;
        h.Status = aDoc.Status;
        h.Mode = aDoc.Mode ? aDoc.Mode : 'I';
        h.Payee.Code.setRaw(aDoc.Partner);
        company.insert(dbINVC, h);
        uint16_t no = 0;
        for (const DocLine& l : aDoc.Lines) {
            invoice_detail_record_type d{};
            d.InvCode = h.InvCode;
            d.LineNo = ++no;
            d.Item.CtrlAcct.setRaw(l.Acct);
            d.Item.ProdCode.setRaw(l.Code);
            d.Item.Store.setRaw(l.Store);
            d.Item.Units = l.Units;
            d.Item.Decimal = l.Decimal;
            company.insert(dbINLN, d);
        }
    }
    // Sets one byte of the company's invoice settings, which decides whether an invoice line
    // without a card counts as a finding. Call it before run(), as the check reads the setting
    // from the company.
    void missingCardsAllowed(bool aAllowed)
    {
        company.changeSettings("DEFAULT INVOICE",
                               [&](QByteArray& r) { r[vx::gnrl::CodeNotFoundAt] = aAllowed ? 'T' : 'N'; });
    }

    prodchek::ProdCheckFiles files()
    {
        // The list is positional, so it must keep the order of the struct's fields. The pointers
        // lead into the company's files and must not outlive this Books.
        return {&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT), &company.file(dbPCHD),
                &company.file(dbPCLN), &company.file(dbINVC), &company.file(dbINLN)};
    }
    static prodchek::ProdCheckRequest everything()
    {
        // The period is 2024.01.01 to 2024.06.15, so 20231231 and 20240616 are the nearest dates
        // outside it. The lower limits keep the request's own defaults, and the upper ones lie
        // above the codes used here. Tests narrow a copy of this request.
        prodchek::ProdCheckRequest r;
        r.FrDate = 20240101;
        r.ToDate = 20240615;
        r.ToProduct = r.ToPurchase = r.ToVendor = r.ToInvoice = r.ToCustomer = QStringLiteral("ZZZZZZZZZZ");
        r.Purchases = r.Invoices = true;
        return r;
    }
    // The body rows of a run over everything.
    QStringList run(const prodchek::ProdCheckRequest& aRequest = everything())
    {
        // The headings go in first, as the dialog's report has them too; the check then adds its
        // rows to the same grids. The empty hooks mean a run without status texts or progress.
        TReportGrids grids;
        prodchek::prodCheckHeads(grids, aRequest.FrDate, aRequest.ToDate);
        const int found = prodchek::runProdCheck(files(), aRequest, grids, {});
        QStringList rows;
        // The grid keeps one spare row after the last finding, so the loop stops one short: three
        // findings give a RowCount of 4.
        for (int r = 0; r + 1 < grids.sgReportLines.RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grids.sgReportLines.ColCount(); ++c)
                cells << grids.sgReportLines.Cells(c, r);
            rows << cells.join(QStringLiteral(" | "));
        }
        // The check returns its number of findings, without the new page markers. Five rows with
        // two markers must give 3.
        EXPECT_EQ(found, int(rows.size() - rows.count(newPageRow())));
        return rows;
    }

    vxtest::RunCompany company;
    vxtest::ProductFiles products{company};
};

// An expected finding in the form run() gives it: eight cells, the first left empty because that
// column holds the new page marker. The store is fixed as S1, so a finding in another store cannot
// be written with it.
QString row(const char* aDate, const char* aNumber, const char* aCode, const char* aDoc, const char* aStock,
            const char* aAcct = "2010")
{
    return QStringLiteral(" | ") + QLatin1String(aDate) + QStringLiteral(" | ") + QLatin1String(aNumber) +
           QStringLiteral(" | ") + QLatin1String(aAcct) + QStringLiteral(" | S1 | ") + QLatin1String(aCode) +
           QStringLiteral(" | ") + QString::fromUtf8(aDoc) + QStringLiteral(" | ") + QLatin1String(aStock);
}


// make fills a new company, and rows is what run() must then give, in order. An empty list means
// that none of the three checks finds anything.
struct Case {
    const char* name;
    std::function<void(Books&)> make;
    QStringList rows;
};

// Every case runs all three checks, so its rows also prove that the other checks stay silent about
// the same data.
TEST(StockCheck, EachCaseGivesItsRows)
{
    // A '+' movement tied to a purchase by its last field. The date defaults to that of most
    // purchases below.
    const auto receipt = [](const char* aDoc, int32_t aUnits, int32_t aDate = 20240301) {
        return StockMove{'+', aDate, aUnits, 100, "UAB1", aDoc, 0, dbPCHD};
    };
    // The kind is left to the caller: 'F' for goods sent out on an invoice, '-' for goods returned
    // to a supplier, which also needs dbPCHD in place of the default.
    const auto issue = [](char aKind, const char* aDoc, int32_t aUnits, int32_t aDate, uint8_t aDb = dbINVC) {
        return StockMove{aKind, aDate, aUnits, 100, "UAB2", aDoc, 0, aDb};
    };
    const std::vector<Case> cases = {
        {"a purchase matching its receipt",
         [&](Books& b) {
             b.products.addLines(b.card("P1"), {receipt("PVZ-1", 10)});
             b.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
         },
         {}},
        {"a purchase received short on the card",
         [&](Books& b) {
             // The document says 10 and the card took in 8, so the row shows 10 against 8.
             b.products.addLines(b.card("P1"), {receipt("PVZ-1", 8)});
             b.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
         },
         {row("2024.03.01", "PVZ-1", "P1", "10", "8")}},
        {"a purchase of a card that is not there",
         [&](Books& b) {
             // A missing card counts as a stock of 0. P1 has no movements and gives no row of its
             // own.
             b.card("P1");
             b.purchase({"PVZ-1", 20240301, {{"P9", 10}}});
         },
         {row("2024.03.01", "PVZ-1", "P9", "10", "0")}},
        {"a purchase's lines of one card summed",
         [&](Books& b) {
             // Totals are compared, not single lines: 3 + 7 on the document equals 4 + 6 on the
             // card, though no line matches another.
             b.products.addLines(b.card("P1"), {receipt("PVZ-1", 4), receipt("PVZ-1", 6)});
             b.purchase({"PVZ-1", 20240301, {{"P1", 3}, {"P1", 7}}});
         },
         {}},
        {"a returned purchase (status N) against its issue",
         [&](Books& b) {
             // A return counts as a negative quantity on both sides, so 5 on the document and an
             // issue of 5 meet at -5.
             b.products.addLines(b.card("P1"), {issue('-', "GRZ-1", 5, 20240301, dbPCHD)});
             b.purchase({"GRZ-1", 20240301, {{"P1", 5}}, 'N'});
         },
         {}},
        {"a returned purchase (mode N) issued short",
         [&](Books& b) {
             // Mode 'N' makes a return even when the status is 'A'. The issue of 4 gives -5
             // against -4.
             b.products.addLines(b.card("P1"), {issue('-', "GRZ-1", 4, 20240301, dbPCHD)});
             b.purchase({"GRZ-1", 20240301, {{"P1", 5}}, 'A', 'N'});
         },
         {row("2024.03.01", "GRZ-1", "P1", "-5", "-4")}},
        {"an invoice issued on its date",
         [&](Books& b) {
             b.products.addLines(b.card("P1"), {issue('F', "SF-1", 3, 20240310)});
             b.invoice({"SF-1", 20240310, {{"P1", 3}}});
         },
         {}},
        {"an invoice issued a day later",
         [&](Books& b) {
             // For an invoice the card is read on the invoice's own date. The issue of the 11th is
             // not counted for the 10th, which leaves 0. The card check adds no row, because SF-1
             // exists and has a line of P1.
             b.products.addLines(b.card("P1"), {issue('F', "SF-1", 3, 20240311)});
             b.invoice({"SF-1", 20240310, {{"P1", 3}}});
         },
         {row("2024.03.10", "SF-1", "P1", "3", "0")}},
        {"a returned invoice (status G) taken back on the card",
         [&](Books& b) {
             // A returned invoice brings goods in, so its movement is a '+' that still belongs to
             // an invoice.
             b.products.addLines(b.card("P1"), {StockMove{'+', 20240310, 2, 100, "UAB2", "SF-2", 0, dbINVC}});
             b.invoice({"SF-2", 20240310, {{"P1", 2}}, 'G'});
         },
         {}},
        {"an invoice of a product without a card while such lines are not allowed",
         [&](Books& b) {
             // With the setting at 'N' the line of P9 is reported against a stock of 0; the next
             // case has the same invoice with 'T' and expects nothing.
             b.missingCardsAllowed(false);
             b.card("P1");
             b.invoice({"SF-1", 20240310, {{"P9", 3}}});
         },
         {row("2024.03.10", "SF-1", "P9", "3", "0")}},
        {"an invoice of a product without a card while such lines are allowed",
         [&](Books& b) {
             b.missingCardsAllowed(true);
             b.card("P1");
             b.invoice({"SF-1", 20240310, {{"P9", 3}}});
         },
         {}},
        {"documents the checks pass over, and a kit on an invoice",
         [&](Books& b) {
             const product_header_record_type c = b.card("P1");
             // The movements are collected first and put on the card in one call. Each differs
             // from its document, 1 against 3 on the invoices and 7 against 10 on the purchases,
             // so a document that was not passed over would show up as a row.
             std::vector<StockMove> moves;
             int n = 0;
             for (const auto& [status, mode] : std::vector<std::pair<char, char>>{
                      {'P', 0}, {'U', 0}, {'k', 0}, {'e', 0}, {'A', 'n'}}) {
                 // The names are matched to the statuses by position, so a new pair above needs a
                 // new name here, or the index runs past the end. The purchase loop below works
                 // the same way.
                 static const char* numbers[] = {"SF-P", "SF-U", "SF-k", "SF-e", "SF-n"};
                 b.invoice({numbers[n], 20240310, {{"P1", 3}}, status, mode});
                 moves.push_back(issue('F', numbers[n], 1, 20240310));
                 ++n;
             }
             n = 0;
             for (const auto& [status, mode] : std::vector<std::pair<char, char>>{
                      {'P', 0}, {'K', 0}, {'A', 'P'}, {'A', 'K'}}) {
                 static const char* numbers[] = {"PVZ-P", "PVZ-K", "PVZ-mP", "PVZ-mK"};
                 b.purchase({numbers[n], 20240301, {{"P1", 10}}, status, mode});
                 moves.push_back(receipt(numbers[n], 7));
                 ++n;
             }
             b.products.addLines(c, moves);
             // The kit has an invoice of 1 and no movement at all, which for an ordinary card
             // would be a finding.
             b.card("KIT", 0, "2010", 'T');
             b.invoice({"SF-KIT", 20240310, {{"KIT", 1}}});
         },
         {}},
        {"card lines of an unknown number and of a document without the card's line",
         [&](Books& b) {
             b.products.addLines(b.card("P1"), {receipt("NERA-1", 4), receipt("PVZ-7", 2, 20240302)});
             b.products.addLines(b.card("P2"), {receipt("PVZ-7", 10)});
             b.purchase({"PVZ-7", 20240301, {{"P2", 10}}});
         },
         {row("2024.03.01", "NERA-1", "P1", "??", "4"), row("2024.03.02", "PVZ-7", "P1", "0,0", "2")}},
        {"card lines outside the period and lines that are no movement",
         [&](Books& b) {
             // The two receipts lie one day before and one day after the period. The 'R' line lies
             // inside it and names an unknown number, yet is passed over for its kind.
             b.products.addLines(b.card("P1"), {receipt("NERA-1", 4, 20231231), receipt("NERA-2", 4, 20240616),
                                                StockMove{'R', 20240301, 1, 0, "UAB2", "NERA-3"}});
         },
         {}},
        {"an expense card is never reported",
         [&](Books& b) {
             // S1 is the product code here, the same letters as the store. All three checks have
             // something to find, 10 against 8, an unknown NERA-1 and an invoice never issued, and
             // account 6000 silences them all.
             b.products.addLines(b.card("S1", 0, "6000"), {receipt("PVZ-1", 8), receipt("NERA-1", 1)});
             b.purchase({"PVZ-1", 20240301, {{"S1", 10, 0, "6000"}}});
             b.invoice({"SF-1", 20240310, {{"S1", 3, 0, "6000"}}});
         },
         {}},
        {"a purchase number differing in case only",
         [&](Books& b) {
             b.products.addLines(b.card("P1"), {receipt("PVZ-A", 10)});
             b.purchase({"pvz-a", 20240301, {{"P1", 10}}});
         },
         {row("2024.03.01", "pvz-a", "P1", "10", "0")}},
        {"an invoice number differing in case only",
         [&](Books& b) {
             // Unlike the purchase check, the invoice check matches numbers without regard to
             // case.
             b.products.addLines(b.card("P1"), {issue('F', "SF-A", 3, 20240310)});
             b.invoice({"sf-a", 20240310, {{"P1", 3}}});
         },
         {}},
        {"quantities of other decimals",
         [&](Books& b) {
             // Quantities are compared by value, not by units. P1 has 150 with two decimals, 1.50,
             // which equals 15 with one decimal. P2 has 140, which is 1.40, and prints as "1,4"
             // without the closing zero.
             b.products.addLines(b.card("P1", 2), {receipt("PVZ-1", 150)});
             b.products.addLines(b.card("P2", 2), {receipt("PVZ-1", 140)});
             b.purchase({"PVZ-1", 20240301, {{"P1", 15, 1}, {"P2", 15, 1}}});
         },
         {row("2024.03.01", "PVZ-1", "P2", "1,5", "1,4")}},
        {"findings of all three checks, each check on a new page",
         [&](Books& b) {
             // Gives one finding to each check: 8 against 10 on the purchase, an issue a day late
             // on the invoice, and an unknown number on the card. They come out in that order,
             // with a marker between checks.
             b.products.addLines(b.card("P1"), {receipt("PVZ-1", 8), issue('F', "SF-1", 3, 20240311),
                                                receipt("NERA-1", 1, 20240312)});
             b.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
             b.invoice({"SF-1", 20240310, {{"P1", 3}}});
         },
         {row("2024.03.01", "PVZ-1", "P1", "10", "8"), newPageRow(), row("2024.03.10", "SF-1", "P1", "3", "0"), newPageRow(),
          row("2024.03.12", "NERA-1", "P1", "??", "1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new company for each case, so documents and cards of one case cannot reach the next,
        // where the same numbers are used again.
        Books b;
        c.make(b);
        EXPECT_EQ(b.run(), c.rows);
    }
}

// Two purchases, each short by 2, and a request that narrows one limit at a time. The purchase
// left out must not come back through the card check either.
TEST(StockCheck, RangesAndUncheckedSourcesLeaveDocumentsOut)
{
    Books b;
    b.products.addLines(b.card("P1"), {StockMove{'+', 20240301, 8, 100, "UAB1", "PVZ-1", 0, dbPCHD}});
    // The movement names UAB1 while its purchase below is from UAB2. The supplier range still
    // selects PVZ-2 for UAB2, so it goes by the document's partner.
    b.products.addLines(b.card("R1"), {StockMove{'+', 20240301, 8, 100, "UAB1", "PVZ-2", 0, dbPCHD}});
    b.purchase({"PVZ-1", 20240301, {{"P1", 10}}, 'A', 0, "UAB1"});
    b.purchase({"PVZ-2", 20240301, {{"R1", 10}}, 'A', 0, "UAB2"});
    const QString p1 = row("2024.03.01", "PVZ-1", "P1", "10", "8"), r1 = row("2024.03.01", "PVZ-2", "R1", "10", "8");

    // set changes one thing in a fresh copy of the full request; rows is what must remain.
    struct Range {
        const char* name;
        std::function<void(prodchek::ProdCheckRequest&)> set;
        QStringList rows;
    };
    const std::vector<Range> ranges = {
        {"everything", [](auto&) {}, {p1, r1}},
        {"purchases unticked", [](auto& r) { r.Purchases = false; }, {}},
        {"purchase numbers", [](auto& r) { r.ToPurchase = QStringLiteral("PVZ-1"); }, {p1}},
        {"suppliers", [](auto& r) { r.FrVendor = QStringLiteral("UAB2"); }, {r1}},
        {"products", [](auto& r) { r.ToProduct = QStringLiteral("P1"); }, {p1}},
        {"dates", [](auto& r) { r.FrDate = 20240302; }, {}},
        {"dates after every purchase", [](auto& r) { r.FrDate = 20240601; }, {}},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.name);
        prodchek::ProdCheckRequest request = Books::everything();
        r.set(request);
        EXPECT_EQ(b.run(request), r.rows);
    }
}

// Fixes what the user sees during a run: the status texts in order, and a progress bar for each
// check whose steps add up to the records it goes through.
TEST(StockCheck, TellsWhatItExaminesAndSizesItsProgress)
{
    Books b;
    b.products.addLines(b.card("P1"), {StockMove{'+', 20240301, 10, 100, "UAB1", "PVZ-1", 0, dbPCHD}});
    b.card("P2", 0, "2010", 'T');  // a kit: the card check passes it over unseen
    b.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
    b.purchase({"PVZ-0", 20231231, {{"P1", 10}}});  // before the period
    b.invoice({"SF-1", 20240310, {{"P1", 0}}, 'P'});  // passed over, yet counted by the progress
    QStringList texts;
    QList<QPair<int, QString>> starts;
    int steps = 0;
    // The hooks hold references to the locals above, which therefore have to live until the run
    // has returned.
    vx::RunHooks hooks;
    hooks.status = [&](const QString& aText) { texts << aText; };
    hooks.progressStart = [&](int aMaximum, const QString& aTitle) { starts << qMakePair(aMaximum, aTitle); };
    hooks.progressStep = [&] { ++steps; };
    TReportGrids grids;
    EXPECT_EQ(prodchek::runProdCheck(b.files(), Books::everything(), grids, hooks), 0);
    // Each check ends by clearing the status: the purchase check after PVZ-1, the invoice check
    // without having shown a text, and the card check after P1.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Tikrinam PVZ-1: 24.03.01"), QString(), QString(),
                                  QStringLiteral("Tikrinam P1 : S1 : 2010"), QString()}));
    ASSERT_EQ(starts.size(), 3);
    for (const auto& start : starts)
        EXPECT_EQ(start.second, QStringLiteral("minutėlę..."));
    EXPECT_EQ(steps, 1 + 1 + 2) << "a step a purchase and an invoice of the period, and a card";
}

// A card alone is enough to end the run, as there are no documents here. 2999 does not exist and
// gives 1052; 20 exists but is a summary account and gives 1093.
TEST(StockCheck, ControlAccountsThatAreNoDetailAccountEndTheRun)
{
    struct Refusal {
        const char* account;
        int code;
        const char* text;
    } refusals[] = {
        {"2999", 1052, "Nerasta sąskaita \"2999"},
        {"20", 1093, "Sąskaita Atsargos \"P1\" kontrolinė sąskaita \"20\" ne Detalinė."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.account);
        Books b;
        b.card("P1", 0, r.account);
        try {
            b.run();
            ADD_FAILURE() << "the run went on";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), r.code);
            // Only the start of the message is compared, so its remaining words are not fixed by
            // this test.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(r.text))) << e.message().toStdString();
        }
    }
}

// itemFor gives the item of an account, product and store, and makes it when it is not there yet.
// The fourth call meets the first one's item, so four calls leave three items.
TEST(StockCheck, WorkListKeepsOneItemPerCardInCardOrder)
{
    prodchek::TInvCollection list(0);
    code_type acct{}, store{}, store2{};
    acct.setRaw("2010");
    store.setRaw("SANDELIS01");
    store2.setRaw("SANDELIS02");
    product_code_type a{}, b{};
    a.setRaw("B");
    b.setRaw("a");
    list.itemFor(acct, a, store).Line.Qty.add(1, 0);
    list.itemFor(acct, b, store).Line.Qty.add(2, 0);
    list.itemFor(acct, a, store2).Line.Qty.add(3, 0);
    list.itemFor(acct, a, store).Line.Qty.add(15, 1);
    ASSERT_EQ(list.Count(), 3) << "stores differing in their tenth letter are two cards";
    // By character codes "B" would come before "a"; the list puts "a" first.
    EXPECT_EQ(list.At(0)->Line.ProdCode.text(), QStringLiteral("a")) << "letters sort case-blind";
    // 1 with no decimals plus 15 with one decimal, that is 1 + 1.5.
    EXPECT_EQ(list.At(1)->Line.Qty.text(), QStringLiteral("2,5"));
    EXPECT_EQ(list.At(2)->Line.Store.text(), QStringLiteral("SANDELIS02"));
}

// ---- The dialog --------------------------------------------------------------------------------

class StockCheckDialog : public ::testing::Test {
protected:
    // The report's window title ends with the main window's title in brackets, so the tests need a
    // known one.
    void SetUp() override { main.setWindowTitle(QStringLiteral("Vexador")); }
    // The pointer is empty if the dialog has already gone, and deleting null does nothing.
    // viewers() returns a list of its own, so deleting the windows does not disturb the loop.
    void TearDown() override
    {
        delete form.data();
        for (TReportForm* v : viewers())
            delete v;
    }
    TProdCheckForm* open()
    {
        form = new TProdCheckForm(&main);
        // Delivers what the constructor posted to the dialog, so that a test sees it as it stands
        // after opening. If the constructor throws, form stays empty.
        QCoreApplication::sendPostedEvents(form);
        return form;
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    // Needs an open dialog, as it reads through form.
    QToolButton* print() const { return form->Button(bbiPRINT); }

    // Declared first and so destroyed last: the main window and whatever it still owns go while
    // the company is still there.
    Books books;
    QWidget main;
    QPointer<TProdCheckForm> form;
};

TEST_F(StockCheckDialog, RefusesToOpenWithoutCardsOrDocuments)
{
    // The order matters, because the company is kept between the passes. The first has no card;
    // the second adds one and then lacks documents.
    for (const char* missing : {"Atsargų kortelės", "Sąskaitos"}) {
        SCOPED_TRACE(missing);
        if (QLatin1String(missing) == QLatin1String("Sąskaitos"))
            books.card("P1");
        try {
            open();
            ADD_FAILURE() << "the dialog opened";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1020);
            EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno %1 įrašo.").arg(QString::fromUtf8(missing)));
        }
        // A refused dialog must not stay behind under the main window.
        EXPECT_TRUE(main.findChildren<TProdCheckForm*>().isEmpty());
    }
}

// The limits start at the lowest and highest values in the files, whatever the order of entry;
// PVZ-2 is entered first here.
TEST_F(StockCheckDialog, DefaultsAndTheRunButton)
{
    books.card("AB-PREKE-0001");
    books.card("ZZ-PREKE-0002");
    books.purchase({"PVZ-2", 20240302, {}, 'A', 0, "UAB9"});
    books.purchase({"PVZ-1", 20240301, {}, 'A', 0, "UAB1"});
    TProdCheckForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Atsargų patikrinimas"));
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 1, 1));
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 6, 15));
    // The product limits hold ten characters, so AB-PREKE-0001 is cut to AB-PREKE-0.
    EXPECT_EQ(f->elFrProduct->text(), QStringLiteral("AB-PREKE-0"));
    EXPECT_EQ(f->elToProduct->text(), QStringLiteral("ZZ-PREKE-0"));
    EXPECT_EQ(f->elFrPurchase->text(), QStringLiteral("PVZ-1"));
    EXPECT_EQ(f->elToPurchase->text(), QStringLiteral("PVZ-2"));
    EXPECT_EQ(f->elFrVendor->text(), QStringLiteral("UAB1"));
    EXPECT_EQ(f->elToVendor->text(), QStringLiteral("UAB9"));
    EXPECT_TRUE(f->cbPurchases->isChecked());
    EXPECT_FALSE(f->cbInvoices->isChecked()) << "no invoice";
    EXPECT_EQ(print()->toolTip(), QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    EXPECT_TRUE(print()->isEnabled());
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    EXPECT_FALSE(f->Button(bbiCANCEL)->isEnabled());

    f->cbPurchases->setChecked(false);
    EXPECT_FALSE(print()->isEnabled()) << "nothing to check";
    // The dialog is not shown in this test, so isVisible would be false for any widget on it;
    // isHidden reads the widget's own state.
    EXPECT_TRUE(f->imPurchasesYes->isHidden());
    f->cbInvoices->setChecked(true);
    EXPECT_TRUE(print()->isEnabled());
    EXPECT_FALSE(f->imInvoiceYes->isHidden());
}

TEST_F(StockCheckDialog, ShowsTheFindingsInTheReport)
{
    books.company.putCompanyName(QStringLiteral("UAB Bandymas"));
    books.products.addLines(books.card("P1"), {StockMove{'+', 20240301, 8, 100, "UAB1", "PVZ-1", 0, dbPCHD},
                                               StockMove{'F', 20240311, 3, 100, "UAB2", "SF-1", 0, dbINVC}});
    books.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
    books.invoice({"SF-1", 20240310, {{"P1", 3}}});
    TProdCheckForm* f = open();
    f->show();
    // The run takes place inside the click, so the report can be looked for right after it.
    print()->click();
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->ReportNo, 1081);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Atsargų patikrinimas (Vexador)"));
    EXPECT_TRUE(v->Used[0] && v->Used[2] && v->Used[3]);
    // This text form writes the new page marker without the empty cells after it, unlike
    // newPageRow().
    EXPECT_TRUE(vxtest::reportMatches(v->Grids, vxtest::rawText(R"(
[title]
UAB Bandymas

Atsargų atitikimas dokumentams 2024.01.01 : 2024.06.15
[columns]
[page header]
 | ---------- | ---------- | -------- | -------- | ------------- | -------- | --------
 | Data | Dokumento Nr. | Kontr.sąsk | Sandėlis | Prekės kodas | Kiekis | Sandėlyje
 | ---------- | ---------- | -------- | -------- | ------------- | -------- | --------
[body]
 | 2024.03.01 | PVZ-1 | 2010 | S1 | P1 | 10 | 8
mNewPage
 | 2024.03.10 | SF-1 | 2010 | S1 | P1 | 3 | 0
)")));
    // After the run the dialog is ready for another one: open, enabled, not in progress and with
    // an empty status.
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    EXPECT_FALSE(f->inProgress);
    EXPECT_TRUE(f->StatusPanel->text().isEmpty());
}

TEST_F(StockCheckDialog, WithoutFindingsTellsSoAndShowsNoReport)
{
    books.products.addLines(books.card("P1"), {StockMove{'+', 20240301, 10, 100, "UAB1", "PVZ-1", 0, dbPCHD}});
    books.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
    open()->show();
    print()->click();
    EXPECT_TRUE(viewers().isEmpty());
    // The company's boxes record the messages shown, so the text can be compared without a user to
    // close it.
    EXPECT_EQ(books.company.boxes.texts(),
              QStringList{QStringLiteral("Nerasta nei vieno neatitikimo įrašo, tenkinančio sąlygą.")});
}

TEST_F(StockCheckDialog, SummaryControlAccountEndsTheRunWithItsError)
{
    // The card lies under 20 and the purchase line under 2010, so that line has no card and would
    // be a finding. The error still ends the run without a report.
    books.card("P1", 0, "20");
    books.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
    TProdCheckForm* f = open();
    f->show();
    // Called directly and not by a click, because Qt does not support exceptions that leave a slot
    // through a signal.
    EXPECT_THROW(f->F10Click(), EVexadorException);
    EXPECT_EQ(f->ldError, 1093);
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    EXPECT_FALSE(f->inProgress);
    EXPECT_TRUE(print()->isEnabled());
}

TEST_F(StockCheckDialog, CloseDuringADocumentCheckEndsRunAndDialog)
{
    books.card("P1");
    books.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
    books.purchase({"PVZ-2", 20240302, {{"P1", 10}}});
    QPointer<TProdCheckForm> f = open();
    f->show();
    // F10Click does not return until the run is over, so the close is queued beforehand and comes
    // when the run lets events through. With f as its context the call is dropped if the dialog
    // goes first.
    QTimer::singleShot(0, f, [f] { f->close(); });
    f->F10Click();
    // Carries out a pending deleteLater. The test accepts a dialog that is deleted as well as one
    // that is merely hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Neither purchase has a receipt, so a run that went to its end would have shown a report.
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(!f || !f->isVisible());
}

TEST_F(StockCheckDialog, CloseDuringTheCardCheckIsRefusedAndTheCheckEnds)
{
    for (const char* code : {"P1", "P2", "P3"})
        books.products.addLines(books.card(code), {StockMove{'+', 20240301, 1, 100, "UAB1", "NERA", 0, dbPCHD}});
    // Lets the dialog open, as there has to be a document, but lies before the period, so the
    // three rows come from the card check alone.
    books.purchase({"PVZ-1", 20231201, {{"P1", 10}}});
    TProdCheckForm* f = open();
    f->show();
    // Asked once the card check shows its first card.
    QTimer asker;
    int asked = 0;
    QObject::connect(&asker, &QTimer::timeout, f, [&] {
        // Only the card check's text has a colon with spaces on both sides, "P1 : S1 : 2010"; a
        // purchase shows "PVZ-1: 24.03.01". The counter keeps the close from being asked again at
        // the next tick.
        if (asked == 0 && f->StatusPanel->text().contains(QStringLiteral(" : "))) {
            ++asked;
            f->close();
        }
    });
    // An interval of 0 fires whenever events are processed, so the text is looked at throughout
    // the run.
    asker.start(0);
    f->F10Click();
    asker.stop();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(viewers().size(), 1);
    TReportGrids& g = viewers().front()->Grids;
    // Three findings and the grid's spare row. A check cut short by the close would have fewer.
    EXPECT_EQ(g.sgReportLines.RowCount(), 4) << "every card checked";
    EXPECT_TRUE(f->isVisible());
}

TEST_F(StockCheckDialog, PickersWriteTheChosenNumberOrPartner)
{
    books.card("P1");
    books.purchase({"PVZ-1", 20240301, {{"P1", 10}}, 'A', 0, "UAB1"});
    books.purchase({"PVZ-2", 20240302, {{"P1", 10}}, 'A', 0, "UAB2"});
    books.invoice({"SF-1", 20240310, {{"P1", 3}}, 'A', 0, "PIRK1"});
    TProdCheckForm* f = open();
    // Twice the 458 that the column widths are scaled by, so the column of 200 must become 400.
    f->resize(916, 500);
    f->show();
    // The edit passed in decides which field is filled and by which key the list is ordered.
    f->sbPurchaseClick(f->elFrPurchase);
    ASSERT_TRUE(f->LookupPurchase->browsing());
    f->LookupPurchase->selectRow(1);
    EXPECT_EQ(f->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    EXPECT_EQ(f->LookupPurchase->columnWidth(3), 200 * f->width() / 458);
    f->LookupPurchaseDblClick();
    EXPECT_FALSE(f->LookupPurchase->browsing());
    EXPECT_EQ(f->elFrPurchase->text(), QStringLiteral("PVZ-2"));

    // A partial code places the list at the first supplier that fits. The default was UAB2, so
    // UAB1 can only have come from the list.
    f->elToVendor->setText(QStringLiteral("UAB"));
    f->sbPurchaseClick(f->elToVendor);
    ASSERT_TRUE(f->LookupPurchase->browsing());
    EXPECT_EQ(f->rKeyNo, 5);
    f->LookupPurchaseDblClick();
    EXPECT_EQ(f->elToVendor->text(), QStringLiteral("UAB1"));

    f->sbInvoiceClick(f->elFrCustomer);
    ASSERT_TRUE(f->LookupInvoice->browsing());
    EXPECT_EQ(f->iKeyNo, 4);
    // Cancelling leaves the edit as it was, here with its default.
    f->LookupInvoiceCancelClick();
    EXPECT_FALSE(f->LookupInvoice->browsing());
    EXPECT_EQ(f->elFrCustomer->text(), QStringLiteral("PIRK1"));

    f->sbInvoiceClick(f->elFrPurchase);
    EXPECT_FALSE(f->LookupInvoice->browsing()) << "only the invoice group's edits";
}

// The dialog is made under another widget, yet its report must belong to the main window.
// viewers() also searches deeper levels, so the parent is checked separately.
TEST_F(StockCheckDialog, MadeByItsActionUnderAnyOwnerItsReportGoesToTheMainWindow)
{
    books.products.addLines(books.card("P1"), {StockMove{'+', 20240301, 1, 100, "UAB1", "NERA", 0, dbPCHD}});
    books.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
    const TDialogRegistration* registration = RegisteredDialog(QStringLiteral("TProdCheckForm"));
    ASSERT_NE(registration, nullptr);
    auto* other = new QWidget(&main);  // another dialog, such as the audit file's
    QWidget* made = registration->create(other, TActionEntry{});
    // Kept in the fixture's pointer so that TearDown deletes it; a widget of another class would
    // give null.
    form = qobject_cast<TProdCheckForm*>(made);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parent(), other);
    QCoreApplication::sendPostedEvents(form);
    form->show();
    print()->click();
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->parent(), &main);
    EXPECT_EQ(viewers().front()->windowTitle(), QStringLiteral("Atsargų patikrinimas (Vexador)"));
}

// ---- Nothing is written -------------------------------------------------------------------------

class StockCheckStore : public ::testing::TestWithParam<bool> {};

// Runs once on a folder company and once on a server company. Both ways out of a run are covered,
// one ending in a report with findings of all three checks and one ending in an error.
TEST_P(StockCheckStore, EveryRunLeavesTheStoreAsItWas)
{
    Books books(vxtest::CompanySetup{.OnServer = GetParam()});
    books.products.addLines(books.card("P1"), {StockMove{'+', 20240301, 8, 100, "UAB1", "PVZ-1", 0, dbPCHD},
                                               StockMove{'F', 20240311, 3, 100, "UAB2", "SF-1", 0, dbINVC},
                                               StockMove{'+', 20240312, 1, 100, "UAB1", "NERA", 0, dbPCHD}});
    books.purchase({"PVZ-1", 20240301, {{"P1", 10}}});
    books.invoice({"SF-1", 20240310, {{"P1", 3}}});
    // Stops the second run. The first avoids it by ending its product range at P1.
    books.card("P2", 0, "20");
    books.company.records(dbCUST);  // the dialog's files, all there before
    // Taken after the last change to the company and before the dialog is made, so that opening it
    // is covered as well.
    const std::string before = vxtest::storeDump(CompanyFolder.toStdString());
    QWidget main;
    auto* f = new TProdCheckForm(&main);
    QCoreApplication::sendPostedEvents(f);
    f->show();
    f->elToProduct->setText(QStringLiteral("P1"));
    f->F10Click();
    EXPECT_EQ(main.findChildren<TReportForm*>().size(), 1);
    EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), before);
    // Widens the range to take in P2, whose control account 20 ends the run with an error.
    f->elToProduct->setText(QStringLiteral("P2"));
    EXPECT_THROW(f->F10Click(), EVexadorException) << "the summary account of P2";
    EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), before);
    delete f;
}

// Bool() gives false and true; the names show in the test list as Folder and Server.
INSTANTIATE_TEST_SUITE_P(Stores, StockCheckStore, ::testing::Bool(),
                         [](const auto& aInfo) { return aInfo.param ? "Server" : "Folder"; });

}  // namespace prodchektest

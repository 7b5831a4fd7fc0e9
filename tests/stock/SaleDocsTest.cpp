// The sales with their acquisition documents: the valuing of a sale (proceeds with VAT,
// profit), a return of a returned invoice, a written-off invoice at cost, a litre line, the
// mended mean of a line taken back and sold, the acquisition from the line's layer (a
// purchase, the sales invoice of a goods return, none), the card and customer ranges, the
// account subtotals, the acquisition order's blocks, the quantity totals and a stop. The
// grids are compared as text.
#include "stock/SaleDocs.h"

#include "IssueInvoices.h"
#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/Globals.h"
#include "data/Prch_Dat.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"
#include "support/ReportDump.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using vx::SaleDocsSort;

// SetUp builds one company in which each card from P1 to P7 stands for one way of valuing a sale
// or finding its acquisition. The tests then vary the request over the same data, so a change to a
// card here shifts the expected totals of several tests at once.
class SaleDocsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These globals scale the integer prices: 500 is 5.00 and 1000 is 10.00. TearDown puts the
        // earlier values back.
        PurchasePriceDecimals = 2;
        SalePriceDecimals = 2;
        // ZZZ sorts after the upper customer bound of request(), so its sale is left out unless a
        // test asks for it.
        for (const char* c : {"PIRK", "TIEK", "ZZZ"}) {
            customer_record_type r{};
            r.Code.setRaw(c);
            company.insert(dbCUST, r);
        }
        deduction_record_type t{};
        t.Code.setRaw("PVM21");
        company.insert(dbWDED, t);
        // The purchase dates differ from the dates of the card lines that name them: PR-1 is of 8
        // January, its layer on P1 of 10 January. That shows which of the two a report row prints.
        purchase("PR-1", prchsRECEIVED, 20240108);
        purchase("PR-2", prchsPAID, 20240104);
        purchase("PR-3", prchsRETURNED, 20240103);  // never an acquisition

        // P1: a sale of a purchased layer; an invoice issued and taken back (only the return
        // counts); a sale to a customer outside the range.
        p1 = card("2010", "P1", "Arbata");
        // An issue names its layer by the date in the last field, here the receipt of 10 January.
        // SF-1 gives 4 x 12.10 = 48.40 with VAT 8.40 and profit 40.00 - 20.00 = 20.00. SF-2 went
        // out and came back, and just the return is printed, as -2 units. The line of kind 'U'
        // lies within the period and customer range but gives no row.
        products.addLines(p1, {{'+', 20240110, 10, 500, "TIEK", "PR-1", 0, dbPCHD},
                               {'F', 20240305, 4, 500, "PIRK", "SF-1", 20240110},
                               {'F', 20240310, 2, 500, "PIRK", "SF-2", 20240110},
                               {'+', 20240312, 2, 500, "PIRK", "SF-2", 20240110},
                               {'F', 20240314, 1, 500, "ZZZ", "SF-1", 20240110},
                               {'U', 20240315, 1, 0, "PIRK", "SF-1"}});
        vxtest::addIssueInvoice(company, "SF-1", invsISSUED, invmISSUED, 20240305);
        // The invoice line has 5 units because two card lines draw on it: 4 sold to PIRK and 1 to
        // ZZZ. The braces give units, two price fields and VAT per unit, then optionally tax mode,
        // unit cost and density.
        vxtest::addIssueInvoiceLine(company, "SF-1", 1, p1, {5, 1000, 1000, 210});
        vxtest::addIssueInvoice(company, "SF-2", invsRETURNED, invmRETURNED, 20240311);
        vxtest::addIssueInvoiceLine(company, "SF-2", 1, p1, {2, 1000, 1000, 210});
        // P2: written off at the line's cost; its layer's purchase was returned.
        const auto p2 = card("2010", "P2", "Bananai");
        // PR-3 was returned, so although the layer is found the acquisition cells stay blank.
        products.addLines(p2, {{'+', 20240105, 5, 300, "TIEK", "PR-3", 0, dbPCHD},
                               {'F', 20240315, 2, 300, "PIRK", "SF-3", 20240105}});
        vxtest::addIssueInvoice(company, "SF-3", invsWRITTEN_OFF, invmWRITTEN_OFF, 20240315);
        // The written-off proceeds come from the invoice line's cost, 2 x 3.20 = 6.40, and not
        // from its price of 9.00. The cost column takes the card's 2 x 3.00 = 6.00, which leaves a
        // profit of 0.40.
        vxtest::addIssueInvoiceLine(company, "SF-3", 1, p2, {2, 900, 900, 189, 'P', 320});
        // P3: a litre line of density 250 as the single match; the layer of PR-2.
        const auto p3 = card("2010", "P3", "Cukrus");
        products.addLines(p3, {{'+', 20240106, 100, 50, "TIEK", "PR-2", 0, dbPCHD},
                               {'F', 20240325, 10, 50, "PIRK", "SF-4", 20240106}});
        vxtest::addIssueInvoice(company, "SF-4", invsPAID, invmISSUED, 20240325);
        // A density of 250 turns the price per litre into an amount: 10 x 1.21 = 12.10, times 1000
        // / 250, is 48.40. The VAT grows the same way from 2.10 to 8.40 and the revenue to 40.00,
        // so the profit is 40.00 - 5.00 = 35.00.
        vxtest::addIssueInvoiceLine(company, "SF-4", 1, p3, {10, 100, 100, 21, 'P', 0, 250});
        // P4: goods returned by a buyer and sold again: the return invoice is the acquisition.
        const auto p4 = card("2010", "P4", "Druska");
        // The receipt is of 2 March while its invoice is dated 1 March; both rows print the
        // invoice's date as the acquisition. The units and costs of the two rows cancel, so the
        // card's total shows 0,00 units, a blank cost and a profit of 1.00.
        products.addLines(p4, {{'+', 20240302, 1, 400, "PIRK", "SF-9"},
                               {'F', 20240320, 1, 400, "PIRK", "SF-10", 20240302}});
        vxtest::addIssueInvoice(company, "SF-9", invsRETURNED, invmRETURNED, 20240301);
        vxtest::addIssueInvoiceLine(company, "SF-9", 1, p4, {1, 800});
        vxtest::addIssueInvoice(company, "SF-10", invsISSUED, invmISSUED, 20240320);
        vxtest::addIssueInvoiceLine(company, "SF-10", 1, p4, {1, 900});
        // P5: a sale with no receipt on the card; P6: one line taken back and one sold.
        const auto p5 = card("2010", "P5", "Kava");
        // The issue names no layer date and the card has no receipt, so the row is printed with
        // empty acquisition cells.
        products.addLines(p5, {{'F', 20240318, 1, 100, "PIRK", "SF-5"}});
        vxtest::addIssueInvoice(company, "SF-5", invsISSUED, invmISSUED, 20240318);
        vxtest::addIssueInvoiceLine(company, "SF-5", 1, p5, {1, 250});
        const auto p6 = card("2010", "P6", "Miltai");
        products.addLines(p6, {{'F', 20240322, 5, 100, "PIRK", "SF-6"}});
        vxtest::addIssueInvoice(company, "SF-6", invsISSUED, invmISSUED, 20240322);
        vxtest::addIssueInvoiceLine(company, "SF-6", 1, p6, {5, 300});
        // The units of the two lines cancel, so a plain mean would divide by zero. The expected
        // row takes 0.50 a unit, the net 15.00 - 10.00 spread over 10 units: 5 x 0.50 = 2.50, and
        // less the cost of 5.00 a loss of 2.50.
        vxtest::addIssueInvoiceLine(company, "SF-6", 2, p6, {-5, 200});
        // P7 of account 2040: returns above sales; bought on PR-1 too.
        const auto p7 = card("2040", "P7", "Ryžiai");
        // Three units come back and one is sold, so the card's total is -2 units with negative
        // amounts. The card is in account 2040, which gives the account order its second group,
        // and its layer is from PR-1 like that of P1, so one document covers two cards.
        products.addLines(p7, {{'+', 20240111, 1, 100, "TIEK", "PR-1", 0, dbPCHD},
                               {'+', 20240305, 3, 100, "PIRK", "SF-7", 20240111},
                               {'F', 20240306, 1, 100, "PIRK", "SF-8", 20240111}});
        vxtest::addIssueInvoice(company, "SF-7", invsRETURNED, invmRETURNED, 20240305);
        vxtest::addIssueInvoiceLine(company, "SF-7", 1, p7, {3, 200});
        vxtest::addIssueInvoice(company, "SF-8", invsISSUED, invmISSUED, 20240306);
        vxtest::addIssueInvoiceLine(company, "SF-8", 1, p7, {1, 200});
    }
    void TearDown() override
    {
        // The globals are shared by the whole test process and must not keep this fixture's scale.
        PurchasePriceDecimals = savedPurchase_;
        SalePriceDecimals = savedSale_;
    }

    // Inserts a card of store S1 and returns the same record, which addLines and
    // addIssueInvoiceLine need for its key. A card of another store has to be built by hand.
    product_header_record_type card(const char* aAcct, const char* aCode, const char* aName)
    {
        product_header_record_type p = vxtest::productCard(aAcct, aCode, "S1");
        p.Name.setText(QString::fromUtf8(aName));
        products.addCard(p);
        return p;
    }
    void purchase(const char* aCode, char aStatus, int32_t aDate)
    {
        // A header without lines is enough: this report is given the purchase headers but no file
        // of purchase lines, and takes the document's code, date and status from here.
        purchase_header_record_type h{};
        h.PrchCode.setRaw(aCode);
        h.Status = aStatus;
        h.Mode = 'P';
        h.Date = aDate;
        h.Tax.Code.setRaw("PVM21");
        company.insert(dbPCHD, h);
    }

    vx::SaleDocsRequest request(SaleDocsSort aSort = SaleDocsSort::CodeStore)
    {
        vx::SaleDocsRequest r;
        r.Ranges = vx::prodRangeDefaults(company.file(dbPDHD));
        // The lower customer bound is empty, so the range runs from the first code up to TIEK and
        // takes in PIRK.
        r.FrCust = QString();
        r.ToCust = QStringLiteral("TIEK");
        r.From = 20240301;
        r.To = 20240331;
        r.Sort = aSort;
        // The store column is off, which matters in the store order, where the subtotals for a
        // store are expected because no column shows it.
        r.ShowStore = false;
        return r;
    }
    vx::SaleDocsFiles files()
    {
        // Positional initialisation: the pointers must keep the order of the members. Messages are
        // gathered in infos, which the row test expects to stay empty.
        return {&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbINVC), &company.file(dbINLN),
                &company.file(dbPCHD), &company.file(dbWDED), [this](const QString& aText) { infos << aText; }};
    }
    // Keeps the "[body]" marker, so a run without rows gives "[body]" and a line break and not an
    // empty string. The builder's result goes to aFound when the caller passes it, as the number
    // of cards and the printed text are separate matters.
    QString body(const vx::SaleDocsRequest& aRequest, int* aFound = nullptr)
    {
        TReportGrids g;
        const int found = vx::buildSaleDocs(files(), aRequest, g, {});
        if (aFound)
            *aFound = found;
        const QString all = vxtest::dumpReport(g);
        return all.mid(all.indexOf(QStringLiteral("[body]")));
    }

    // The company comes before products because products is built from it and must be destroyed
    // first.
    vxtest::LoadedCompany company;
    vxtest::ProductFiles products{company};
    product_header_record_type p1{};
    QStringList infos;

private:
    // Set during construction, before SetUp overwrites the globals.
    uint8_t savedPurchase_ = PurchasePriceDecimals, savedSale_ = SalePriceDecimals;
};

TEST_F(SaleDocsTest, RowsAndTotalsPerCardInCodeOrder)
{
    TReportGrids g;
    // The result counts cards, not rows: seven cards here give ten rows. The order is by card
    // code, and within P1 by date.
    EXPECT_EQ(vx::buildSaleDocs(files(), request(), g, {}), 7);
    EXPECT_TRUE(vxtest::reportMatches(g, vxtest::rawText(R"(
[title]
PREKIŲ PARDAVIMO (SU ĮSIG.DOKUMENTAIS) ATASKAITA

[columns]
[page header]
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | Parduota/ | Nurašyta |          |           |           |  Įsigyta  |          |            |         
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 |    Data   | Sąskaita |  Kiekis  |  Įplaukos | Mokesčiai | Savikaina |   Data   |  Sąskaita  |  Pelnas 
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
[body]
 | 2024.03.05 | SF-1 | 4 | 48,40 | 8,40 | 20,00 | 2024.01.08 | PR-1 | 20,00
 | 2024.03.12 | SF-2 | -2 | -24,20 | -4,20 | -10,00 | 2024.01.08 | PR-1 | -10,00
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | P1 | IŠ VISO | 2,00 | 24,20 | 4,20 | 10,00 |  |  | 10,00
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | 2024.03.15 | SF-3 | 2 | 6,40 |  | 6,00 |  |  | 0,40
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | P2 | IŠ VISO | 2,00 | 6,40 |  | 6,00 |  |  | 0,40
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | 2024.03.25 | SF-4 | 10 | 48,40 | 8,40 | 5,00 | 2024.01.04 | PR-2 | 35,00
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | P3 | IŠ VISO | 10,00 | 48,40 | 8,40 | 5,00 |  |  | 35,00
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | 2024.03.02 | SF-9 | -1 | -8,00 |  | -4,00 | 2024.03.01 | SF-9 | -4,00
 | 2024.03.20 | SF-10 | 1 | 9,00 |  | 4,00 | 2024.03.01 | SF-9 | 5,00
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | P4 | IŠ VISO | 0,00 | 1,00 |  |  |  |  | 1,00
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | 2024.03.18 | SF-5 | 1 | 2,50 |  | 1,00 |  |  | 1,50
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | P5 | IŠ VISO | 1,00 | 2,50 |  | 1,00 |  |  | 1,50
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | 2024.03.22 | SF-6 | 5 | 2,50 |  | 5,00 |  |  | -2,50
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | P6 | IŠ VISO | 5,00 | 2,50 |  | 5,00 |  |  | -2,50
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | 2024.03.05 | SF-7 | -3 | -6,00 |  | -3,00 | 2024.01.08 | PR-1 | -3,00
 | 2024.03.06 | SF-8 | 1 | 2,00 |  | 1,00 | 2024.01.08 | PR-1 | 1,00
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | P7 | IŠ VISO | -2,00 | -4,00 |  | -2,00 |  |  | -2,00
 | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 |  | IŠ VISO |  | 81,00 | 12,60 | 25,00 |  |  | 43,40
)")));
    // A message would mean that a card line did not find its invoice line, so the data must keep
    // the two in step.
    EXPECT_TRUE(infos.isEmpty()) << infos.join(u'\n').toStdString();
}

// A sale's date and its acquisition's print with four-digit years: a layer bought in the last
// century is told from one of this, and a sale without an acquisition prints no date at all.
TEST_F(SaleDocsTest, RegressTheSaleAndAcquisitionDatesPrintFourDigitYears)
{
    // The purchase is one day older than its layer, 30 and 31 December 1999, so the expected text
    // also proves that the printed date is the document's and not the layer's.
    purchase("PR-9", prchsRECEIVED, 19991230);
    const auto p8 = card("2010", "P8", "Vynas");
    products.addLines(p8, {{'+', 19991231, 1, 100, "TIEK", "PR-9", 0, dbPCHD},
                           {'F', 20240308, 1, 100, "PIRK", "SF-11", 19991231}});
    vxtest::addIssueInvoice(company, "SF-11", invsISSUED, invmISSUED, 20240308);
    vxtest::addIssueInvoiceLine(company, "SF-11", 1, p8, {1, 200});
    const QString b = body(request());
    const struct {
        const char* name;
        const char* sale;  // date and number
        const char* acquisition;
    } cases[] = {
        {"a purchase of the last century", "2024.03.08 | SF-11", "1999.12.30 | PR-9"},
        {"a purchase of this one", "2024.03.25 | SF-4", "2024.01.04 | PR-2"},
        {"a buyer's return", "2024.03.20 | SF-10", "2024.03.01 | SF-9"},
        {"no acquisition", "2024.03.18 | SF-5", " | "},
    };
    for (const auto& c : cases) {
        // The pattern starts at a line break and the middle part cannot cross one, so the sale and
        // the acquisition must stand in the same row. The texts are escaped because a bare dot
        // would match any character. For the sale without an acquisition the expected text is two
        // empty cells.
        const QString row = QStringLiteral("\n \\| %1 \\| [^\n]* \\| %2 \\| ")
                                .arg(QRegularExpression::escape(QString::fromLatin1(c.sale)),
                                     QRegularExpression::escape(QString::fromLatin1(c.acquisition)));
        EXPECT_TRUE(b.contains(QRegularExpression(row))) << c.name << "\n" << b.toStdString();
    }
}

TEST_F(SaleDocsTest, TheAcquisitionOrderPrintsOneBlockPerDocument)
{
    // In this order a row in a document's own block prints the layer's date, 2024.01.10 for SF-1,
    // while the return SF-2 in the first block prints the purchase's date, 2024.01.08, for the
    // same PR-1. The buyer's return SF-9 is no purchase, so the rows that stem from it stay in the
    // first block too.
    vx::SaleDocsRequest r = request(SaleDocsSort::Acquisition);
    r.ShowCode = true;
    // Lines without a recorded document come first; a return finds its layer's purchase itself.
    EXPECT_EQ(body(r).toStdString(), vxtest::rawText(R"(
[body]
 | P1 | 2024.03.12 | SF-2 | -2 | -24,20 | -4,20 | -10,00 | 2024.01.08 | PR-1 | -10,00
 | P2 | 2024.03.15 | SF-3 | 2 | 6,40 |  | 6,00 |  |  | 0,40
 | P4 | 2024.03.02 | SF-9 | -1 | -8,00 |  | -4,00 | 2024.03.01 | SF-9 | -4,00
 | P4 | 2024.03.20 | SF-10 | 1 | 9,00 |  | 4,00 | 2024.03.01 | SF-9 | 5,00
 | P5 | 2024.03.18 | SF-5 | 1 | 2,50 |  | 1,00 |  |  | 1,50
 | P6 | 2024.03.22 | SF-6 | 5 | 2,50 |  | 5,00 |  |  | -2,50
 | P7 | 2024.03.05 | SF-7 | -3 | -6,00 |  | -3,00 | 2024.01.08 | PR-1 | -3,00
 | ------- | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 |  |  | IŠ VISO | 3,00 | -17,80 | -4,20 | -1,00 |  |  | -12,60
 | ------- | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | P1 | 2024.03.05 | SF-1 | 4 | 48,40 | 8,40 | 20,00 | 2024.01.10 | PR-1 | 20,00
 | P7 | 2024.03.06 | SF-8 | 1 | 2,00 |  | 1,00 | 2024.01.11 | PR-1 | 1,00
 | ------- | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 |  |  | IŠ VISO | 5,00 | 50,40 | 8,40 | 21,00 |  |  | 21,00
 | ------- | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 | P3 | 2024.03.25 | SF-4 | 10 | 48,40 | 8,40 | 5,00 | 2024.01.06 | PR-2 | 35,00
 | ------- | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 |  |  | IŠ VISO | 10,00 | 48,40 | 8,40 | 5,00 |  |  | 35,00
 | ------- | --------- | -------- | -------- | --------- | --------- | --------- | -------- | ---------- | --------
 |  |  | IŠ VISO |  | 81,00 | 12,60 | 25,00 |  |  | 43,40
)").toStdString());
    // Without the code column a document's total names the card of its last row.
    r.ShowCode = false;
    // P7 is the last row of the PR-1 block, so its code stands before a total that includes P1 as
    // well: 4 + 1 = 5 units and 48.40 + 2.00 = 50.40.
    EXPECT_TRUE(body(r).contains(QStringLiteral("\n | P7 | IŠ VISO | 5,00 | 50,40 |")));
}

TEST_F(SaleDocsTest, AccountSubtotalsUnlessTheyRepeatTheCardTotal)
{
    vx::SaleDocsRequest r = request(SaleDocsSort::CtrlAcct);
    // The group of 2010 is the report without P7: 81.00 - (-4.00) = 85.00. Subtotals leave the
    // quantity blank and print a zero VAT as 0,00, whereas a card's total leaves that cell empty.
    const QString sub2010 = QStringLiteral(" | 2010 | KONTR.SĄSK. VISO: |  | 85,00 | 12,60 | 27,00 |  |  | 45,40\n");
    const QString sub2040 = QStringLiteral(" | 2040 | KONTR.SĄSK. VISO: |  | -4,00 | 0,00 | -2,00 |  |  | -2,00\n");
    const QString grand = QStringLiteral(" |  | IŠ VISO |  | 81,00 | 12,60 | 25,00 |  |  | 43,40\n");
    QString b = body(r);
    EXPECT_TRUE(b.contains(sub2010)) << b.toStdString();
    EXPECT_TRUE(b.contains(sub2040)) << b.toStdString();
    // Checking the end of the text fixes the order as well: the last account's subtotal comes
    // directly before the grand total.
    EXPECT_TRUE(b.endsWith(sub2040 + grand)) << b.toStdString();

    // With the name column a group of one card is its card's total: no subtotal then; the
    // last group still gets one before the grand total.
    r.ShowName = true;
    // The range leaves P6 as the single card of 2010 and P7 as the single card of 2040, so both
    // groups have one card. The grand total is 2.50 - 4.00 = -1.50.
    r.Ranges[vx::prCode] = {QStringLiteral("P6"), QStringLiteral("P7")};
    b = body(r);
    EXPECT_FALSE(b.contains(QStringLiteral("2010 | KONTR.SĄSK. VISO:"))) << b.toStdString();
    EXPECT_TRUE(b.contains(QStringLiteral(" |  | 2040 | KONTR.SĄSK. VISO: |  | -4,00 | 0,00 | -2,00 |"))) << b.toStdString();
    EXPECT_TRUE(b.endsWith(QStringLiteral(" |  |  | IŠ VISO |  | -1,50 | 0,00 | 3,00 |  |  | -4,50\n"))) << b.toStdString();
}

TEST_F(SaleDocsTest, StoreSubtotalsInTheStoreOrder)
{
    // Built by hand because card() always uses store S1. The sale adds 2 x 1.50 = 3.00 at a cost
    // of 2.00, so S2 has a profit of 1.00.
    const auto p9 = vxtest::productCard("2010", "P9", "S2");
    products.addCard(p9);
    products.addLines(p9, {{'F', 20240321, 2, 100, "PIRK", "SF-11"}});
    vxtest::addIssueInvoice(company, "SF-11", invsISSUED, invmISSUED, 20240321);
    vxtest::addIssueInvoiceLine(company, "SF-11", 1, p9, {2, 150});
    vx::SaleDocsRequest r = request(SaleDocsSort::StoreCode);
    // P8 is not in this company, so the range covers P6, P7 and P9. P6 and P7 are in different
    // accounts but share S1 and must fall into one subtotal: 2.50 - 4.00 = -1.50.
    r.Ranges[vx::prCode] = {QStringLiteral("P6"), QStringLiteral("P9")};
    const QString b = body(r);
    // S1 holds P6 and P7, S2 only P9: both subtotals, as the store column is off.
    EXPECT_TRUE(b.contains(QStringLiteral(" | S1 | SANDĖLIS VISO: |  | -1,50 | 0,00 | 3,00 |  |  | -4,50\n"))) << b.toStdString();
    EXPECT_TRUE(b.endsWith(QStringLiteral(" | S2 | SANDĖLIS VISO: |  | 3,00 | 0,00 | 2,00 |  |  | 1,00\n"
                                          " |  | IŠ VISO |  | 1,50 | 0,00 | 5,00 |  |  | -3,50\n")))
        << b.toStdString();
}

TEST_F(SaleDocsTest, CardAndCustomerRangesAndThePerCent)
{
    vx::SaleDocsRequest r = request();
    r.Ranges[vx::prCode] = {QStringLiteral("P1"), QStringLiteral("P6")};
    int found = -1;
    QString b = body(r, &found);
    EXPECT_EQ(found, 6);
    EXPECT_FALSE(b.contains(QStringLiteral("SF-7"))) << b.toStdString();  // P7 lies inside the name range only

    r = request();
    // With both bounds on one customer just the sale to ZZZ remains. Its cost and profit are both
    // 5.00, hence 100,00 per cent.
    r.FrCust = r.ToCust = QStringLiteral("ZZZ");
    r.ShowPercent = true;
    b = body(r, &found);
    // Still 7, although a single card has rows: the count is of cards within the card ranges,
    // whether or not the customer range leaves them a sale. It is therefore no sign of how much
    // was printed.
    EXPECT_EQ(found, 7);
    EXPECT_TRUE(b.startsWith(QStringLiteral("[body]\n | 2024.03.14 | SF-1 | 1 | 12,10 | 2,10 | 5,00 | 2024.01.08 | PR-1 | 5,00 | 100,00\n")))
        << b.toStdString();
    EXPECT_EQ(b.count(QStringLiteral("IŠ VISO")), 1);  // the card's total is the report's

    // No card lies in this range, so the count is 0 and there is not even a grand total.
    r.Ranges[vx::prCode] = {QStringLiteral("X"), QStringLiteral("Y")};
    EXPECT_EQ(body(r, &found), QStringLiteral("[body]\n"));
    EXPECT_EQ(found, 0);
}

TEST_F(SaleDocsTest, AStopEndsTheRunInEveryOrder)
{
    for (SaleDocsSort s : {SaleDocsSort::CodeStore, SaleDocsSort::Acquisition}) {
        // The hooks and the counter are made anew for each order, so both runs start counting from
        // zero.
        vx::RunHooks hooks;
        int asked = 0;
        // The first nine questions are answered no and the tenth stops the run, so the stop comes
        // after work has begun. The data must be large enough for each order to ask ten times;
        // with fewer questions the run would finish and nothing would be thrown.
        hooks.stopRequested = [&] { return ++asked > 9; };
        TReportGrids g;
        EXPECT_THROW(vx::buildSaleDocs(files(), request(s), g, hooks), vx::RunStopped);
    }
}

// The units are an integer scaled by the card's decimals: 150 with 2 is 1.50 and prints as "1,5".
// Trailing zeros are dropped, but a whole number gets two, so 100 with 2 is "1,00" and 5 with 0 is
// "5,00". The sign must survive a whole part of zero, as in "-0,005". No fixture is needed, as
// nothing here reads the company.
TEST(SaleDocsUnits, TheQuantityTotalText)
{
    struct Case {
        int64_t Units;
        uint8_t Decimal;
        const char* Text;
    } cases[] = {
        {5, 0, "5,00"},     {-2, 0, "-2,00"},  {150, 0, "150,00"}, {150, 2, "1,5"},  {100, 2, "1,00"},
        {5, 3, "0,005"},    {-5, 3, "-0,005"}, {0, 2, "0,00"},     {1234, 1, "123,4"}, {-1230, 2, "-12,3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx::UnitsTotal2String(c.Units, c.Decimal), QString::fromUtf8(c.Text)) << c.Units << "/" << int(c.Decimal);
    // The amount is scaled by 1000 / density: 121 x 1000 / 250 = 484, the factor of four that the
    // litre line of P3 shows in the report.
    EXPECT_DOUBLE_EQ(vx::LitreAmount(121, 250), 484);
}

}  // namespace

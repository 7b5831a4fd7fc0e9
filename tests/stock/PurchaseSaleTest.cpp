// The acquisition and issue report over a small company with purchases and invoices: the
// valuing of acquisitions (paid and VAT shares, a tax code that holds the VAT apart, a cost
// of zero), of issues (proceeds with and without VAT, profit, returns, written-off and
// annulled invoices), the others, the sort modes and their groups, the weights and the
// price split. The grids are compared as text.
#include "stock/PurchaseSale.h"

#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"
#include "support/ReportDump.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A new fixture object is built for each test, so records inserted by one test do not reach
// another. The helpers write raw records into the company's files, request() and files() give the
// builder its input, and body() turns the printed grid into text to compare.
class PurchaseSaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The decimals are globals that give the integer prices their scale. With 2, a unit cost
        // of 5000 is 50.00 and a sale price of 1000 is 10.00; the expected texts below rest on
        // this.
        PurchasePriceDecimals = 2;
        SalePriceDecimals = 2;
        company.addAccount({.Code = "2010", .Name = "Prekės"});
        // The card is kept in a member because invoice() copies its key into the invoice line. It
        // has no movements yet; a test adds its own lines.
        a = products.addCard("2010", "P1", "S1");
        taxCode("PVM21", 'P');
        customer("TIEK", "Tiekėjas", "GAM");
        customer("PIRK", "Pirkėjas", "MAZ");
    }
    void TearDown() override
    {
        // The decimals outlive the fixture, so the values found before SetUp are put back. Without
        // this, later tests in the same process would run with the scale set here.
        PurchasePriceDecimals = savedPurchase_;
        SalePriceDecimals = savedSale_;
    }

    // The mode of the tax code decides whether the paid amount of a purchase includes VAT: with
    // 'P' the paid share comes to 121.00, with 'r' to 100.00, while the VAT share is 21.00 in both
    // cases.
    void taxCode(const char* aCode, char aMode)
    {
        deduction_record_type t{};
        t.Code.setRaw(aCode);
        t.Mode = aMode;
        company.insert(dbWDED, t);
    }
    // The property is what sort item 5 groups by. TIEK has GAM and PIRK has MAZ, so the order of
    // the properties is the reverse of the order of the customer codes.
    void customer(const char* aCode, const char* aName, const char* aProperty)
    {
        customer_record_type c{};
        c.Code.setRaw(aCode);
        c.Name.setText(QString::fromUtf8(aName));
        c.Proprty.setRaw(aProperty);
        company.insert(dbCUST, c);
    }
    // A purchase of 242.00 with VAT 42.00 and its lines: 2 x 50.00 of P1 and 1 x 100.00 of P2.
    void purchase(const char* aCode, char aStatus, char aMode, const char* aTax = "PVM21", double aUnitCost = 5000,
                  const char* aProd = "P1")
    {
        // Header amounts carry four decimals, so 2420000 is 242.00. At the default cost the lines
        // sum to 2 x 50.00 + 1 x 100.00 = 200.00, which is the header less its VAT. The first line
        // is half of that, hence the expected shares of 121.00 and 21.00. A cost of zero makes the
        // line sum zero and leaves nothing to share by.
        purchase_header_record_type h{};
        h.PrchCode.setRaw(aCode);
        h.Status = aStatus;
        h.Mode = aMode;
        h.Amount = 2420000;
        h.Tax.Code.setRaw(aTax);
        h.Tax.Amnt = 420000;
        company.insert(dbPCHD, h);
        purchaseLine(aCode, 1, aProd, 2, aUnitCost);
        purchaseLine(aCode, 2, "P2", 1, aUnitCost * 2);
    }
    // Account 2010 and store S1 are fixed here, so a purchase meant for a card must use a card
    // with that account and store. The cost given here serves the sharing of the header; the
    // report's cost column comes from the card's own line.
    void purchaseLine(const char* aCode, uint16_t aNo, const char* aProd, int32_t aQty, double aUnitCost)
    {
        purchase_detail_record_type l{};
        l.PrchCode.setRaw(aCode);
        l.LineNo = aNo;
        l.ItemCtrlAcct.setRaw("2010");
        l.ItemProdCode.setRaw(aProd);
        l.ItemStore.setRaw("S1");
        l.Quantity = aQty;
        l.UnitCost = aUnitCost;
        company.insert(dbPCLN, l);
    }
    // An invoice with one line of P1: price 10.00, VAT 2.10 per unit in mode 'P', revenue 10.00.
    void invoice(const char* aCode, char aStatus, char aMode, int32_t aUnits = 2)
    {
        // The header and its line share the invoice code. A test that needs an invoice without a
        // matching line has to insert the header itself, as this helper writes both.
        invoice_header_record_type h{};
        h.InvCode.setRaw(aCode);
        h.Status = aStatus;
        h.Mode = aMode;
        company.insert(dbINVC, h);
        invoice_detail_record_type l{};
        l.InvCode.setRaw(aCode);
        l.LineNo = 1;
        // The key is taken from the member card, so a test that sells another card must assign it
        // to that member before calling this.
        l.Item.CtrlAcct = a.CtrlAcct;
        l.Item.ProdCode = a.ProdCode;
        l.Item.Store = a.Store;
        l.Item.Units = aUnits;
        // Price and VAT are per unit: 2 units give proceeds of 2 x (10.00 + 2.10) = 24.20 with VAT
        // 4.20. Revenue is a separate field from which the profit is reckoned, so a change of the
        // price alone leaves the profit as it was.
        l.UnitSale.Price = 1000;
        l.UnitSale.Tax.Code.setRaw("PVM21");
        l.UnitSale.Tax.Mode = 'P';
        l.UnitSale.Tax.Amnt = 210;
        l.UnitSale.Revenue = 1000;
        l.Prch.UnitCost = 600;
        company.insert(dbINLN, l);
    }

    // The ranges start from the defaults of the card file and the period is the whole of 2024, so
    // a test narrows just what it is about. The blocks and switches not set here keep the defaults
    // of the request type.
    vx::PurchaseSaleRequest request()
    {
        vx::PurchaseSaleRequest r;
        r.Ranges = vx::prodRangeDefaults(company.file(dbPDHD));
        r.FrDate = 20240101;
        r.ToDate = 20241231;
        return r;
    }
    vx::PurchaseSaleFiles files()
    {
        // The order of the pointers must follow the members of the files type, as this is plain
        // positional initialisation. The last member receives the report's messages, which land in
        // infos so that a test can count and read them.
        return {&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbCUST),
                &company.file(dbACCT), &company.file(dbINVC), &company.file(dbINLN),
                &company.file(dbPCHD), &company.file(dbPCLN), &company.file(dbWDED),
                [this](const QString& aText) { infos << aText; }};
    }
    // The body alone, or "(none)" when nothing was printed.
    QString body(const vx::PurchaseSaleRequest& aRequest)
    {
        // The grids are local, so repeated calls within a test do not add to one another. A result
        // of 0 from the builder means that nothing was printed and is turned into a fixed word,
        // which keeps an empty report apart from one with unexpected text.
        TReportGrids g;
        if (vx::buildPurchaseSale(files(), aRequest, g, {}) == 0)
            return QStringLiteral("(none)");
        const QString all = vxtest::dumpReport(g);
        // The marker "[body]" has six characters and is followed by a line break, so 7 skips both
        // and the text starts at the first row.
        return all.mid(all.indexOf(QStringLiteral("[body]")) + 7);
    }

    static QString text(const char* aRaw)
    {
        // The raw literals open with a line break to keep their first row at the left margin; that
        // one break is removed, further ones stay.
        QString s = QString::fromUtf8(aRaw);
        if (s.startsWith(QLatin1Char('\n')))
            s.remove(0, 1);
        return s;
    }

    // The company must be declared before products, which is built from it: members are
    // initialised in the order of declaration and destroyed in the reverse order.
    vxtest::LoadedCompany company;
    vxtest::ProductFiles products{company};
    product_header_record_type a{};
    QStringList infos;

private:
    // These initialisers run when the fixture is constructed, before SetUp changes the globals, so
    // they hold the outer values.
    uint8_t savedPurchase_ = PurchasePriceDecimals, savedSale_ = SalePriceDecimals;
};

TEST_F(PurchaseSaleTest, TitleAndFiveHeaderRowsLeaveNoGapForABlockNotCounted)
{
    // The line gives kind, date, units, unit cost, partner, document, layer date and the file of
    // the document. The document code and dbPCHD lead the report to the purchase, so purchase()
    // must use the same code.
    products.addLines(a, {{'+', 20240110, 2, 5000, "TIEK", "PR-1", 0, dbPCHD}});
    purchase("PR-1", prchsRECEIVED, 'P');
    vx::PurchaseSaleRequest r = request();
    // With the sales and the others off, the issue columns must vanish without leaving blank
    // columns, and the profit column moves up next to the acquisition's cost. The profit shows on
    // the detail row but is missing from the totals.
    r.Sales = r.Others = false;
    TReportGrids g;
    ASSERT_EQ(vx::buildPurchaseSale(files(), r, g, {}), 1);
    EXPECT_TRUE(vxtest::reportMatches(g, text(R"(
[title]
ATSARGŲ ĮSIGIJIMO (IŠDAVIMO) ATASKAITA
NUO 2024.01.01 IKI 2024.12.31
[columns]
TEXT | NUMBER |  |  |  | NUMBER
[page header]
 | ------- | -------- | -------- | --------- | --------- | --------
 |         |          | Įsigyta  |           |           |         
 |  Kodas  | -------- | -------- | --------- | --------- | --------
 |         |  Kiekis  | Sumokėta | Mokesčiai | Savikaina |  Pelnas 
 | ------- | -------- | -------- | --------- | --------- | --------
[body]
mBeg | TIEK | 2 | 121,00 | 21,00 | 100,00 | 0,00
 | ------- | -------- | -------- | --------- | --------- | --------
mEnd | P1:S1 | 2 | 121,00 | 21,00 | 100,00
 | ------- | -------- | -------- | --------- | --------- | --------
 | IŠ VISO |  | 121,00 | 21,00 | 100,00
)")));
}

// The first row of the body ("mBeg" ...), cells joined as the dump joins them.
QString firstRow(const QString& aBody)
{
    // The detail rows start with "mBeg" and totals with "mEnd" or an empty cell, so this finds the
    // first detail row. A body that has totals but no detail rows gives the same "(none)" as an
    // empty report.
    for (const QString& line : aBody.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("mBeg")))
            return line;
    return QStringLiteral("(none)");
}

// The same movement of 2 x 50.00 is valued against purchases that differ in status, mode, tax mode
// and line cost. The first case pays 100.00 / 200.00 of 242.00 = 121.00; mode 'r' takes the VAT
// share off, 121.00 - 21.00 = 100.00. Where the purchase gives no shares the row remains with its
// cost of 100.00, provided the others are counted.
TEST_F(PurchaseSaleTest, AcquisitionSharesOfThePurchase)
{
    // Columns: partner | units | paid | VAT | cost | units | proceeds | VAT | cost | profit.
    struct Case {
        const char* Name;
        char Status, Mode, TaxMode;
        double LineCost;
        bool Others;
        const char* Row;
    } cases[] = {
        {"paid share and VAT share", 'G', 'P', 'P', 5000, true,
         "mBeg | TIEK | 2 | 121,00 | 21,00 | 100,00 | 0 | 0,00 | 0,00 | 0,00 | 0,00"},
        {"tax mode r holds the VAT apart", 'A', 'P', 'r', 5000, true,
         "mBeg | TIEK | 2 | 100,00 | 21,00 | 100,00 | 0 | 0,00 | 0,00 | 0,00 | 0,00"},
        {"lines at no cost: no shares", 'G', 'P', 'P', 0, true,
         "mBeg | TIEK | 2 | 0,00 | 0,00 | 100,00 | 0 | 0,00 | 0,00 | 0,00 | 0,00"},
        {"mode a is another receipt", 'G', prchFINAL, 'P', 5000, true,
         "mBeg | TIEK | 2 | 0,00 | 0,00 | 100,00 | 0 | 0,00 | 0,00 | 0,00 | 0,00"},
        {"mode a without others", 'G', prchFINAL, 'P', 5000, false, "(none)"},
        {"a status that is no acquisition", 'P', 'P', 'P', 5000, false, "(none)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A card, a tax code and a purchase of each case's own.
        const QByteArray code = "C" + QByteArray::number(n), doc = "PR-" + QByteArray::number(n),
                         tax = "T" + QByteArray::number(n);
        ++n;
        const product_header_record_type card = products.addCard("2010", code.constData(), "S1");
        taxCode(tax.constData(), c.TaxMode);
        products.addLines(card, {{'+', 20240110, 2, 5000, "TIEK", doc.constData(), 0, dbPCHD}});
        purchase(doc.constData(), c.Status, c.Mode, tax.constData(), c.LineCost, code.constData());
        vx::PurchaseSaleRequest r = request();
        // The range holds one card code, so the first detail row is this case's row even though
        // the earlier cases' cards are still in the file.
        r.Ranges[vx::prCode] = {QString::fromLatin1(code), QString::fromLatin1(code)};
        r.Others = c.Others;
        EXPECT_EQ(firstRow(body(r)), QString::fromUtf8(c.Row));
    }
}

// The profit leaves VAT out: 2 x 10.00 - 2 x 6.00 = 8.00, and the percentage is taken of the cost,
// 8.00 / 12.00 = 66,67.
TEST_F(PurchaseSaleTest, IssueProceedsVatCostProfitAndPercentage)
{
    products.addLines(a, {{'F', 20240301, 2, 600, "PIRK", "S-1"}});
    invoice("S-1", invsPAID, invmISSUED);
    vx::PurchaseSaleRequest r = request();
    r.Purchases = r.Others = false;
    r.ShowPercent = true;
    // Columns: partner | units | proceeds | VAT | cost | profit | %.
    EXPECT_EQ(firstRow(body(r)), QStringLiteral("mBeg | PIRK | 2 | 24,20 | 4,20 | 12,00 | 8,00 | 66,67"));
    // Switching the sale tax off changes the proceeds from 24.20 to 20.00 and nothing else: the
    // VAT column is still filled, and profit and percentage stay the same.
    r.SaleTax = false;
    EXPECT_EQ(firstRow(body(r)), QStringLiteral("mBeg | PIRK | 2 | 20,00 | 4,20 | 12,00 | 8,00 | 66,67"));
    EXPECT_TRUE(infos.isEmpty());
}

// The invoice's status and mode, together with the line's kind, decide the block and the sign. A
// write-off takes its cost of 12.00 as proceeds and so has no profit. An annulled invoice keeps
// units and cost but has no proceeds, and it needs the others to be switched on. An ordinary
// invoice line is not moved to the others when the issues are off.
TEST_F(PurchaseSaleTest, InvoiceStatesClassTheLine)
{
    struct Case {
        const char* Name;
        char Status, Mode, Kind;
        bool Sales, Others;
        const char* Row;  // partner, the acquisition block (the others), units | proceeds | VAT | cost | profit
    } cases[] = {
        {"an issue", invsISSUED, invmISSUED, 'F', true, true, "mBeg | PIRK | 0 | 0,00 | 0,00 | 0,00 | 2 | 24,20 | 4,20 | 12,00 | 8,00"},
        {"a return of a returned invoice lowers the issue", invsRETURNED, invmRETURNED, '+', true, true,
         "mBeg | PIRK | 0 | 0,00 | 0,00 | 0,00 | -2 | -24,20 | -4,20 | -12,00 | -8,00"},
        {"written off at cost", invsWRITTEN_OFF, invmWRITTEN_OFF, 'F', true, true,
         "mBeg | PIRK | 0 | 0,00 | 0,00 | 0,00 | 2 | 12,00 | 0,00 | 12,00 | 0,00"},
        {"an annulled invoice is another movement", invsISSUED, invFINAL, 'F', true, true,
         "mBeg | PIRK | 0 | 0,00 | 0,00 | 0,00 | 2 | 0,00 | 0,00 | 12,00 | 0,00"},
        {"an annulled invoice without others", invsISSUED, invFINAL, 'F', true, false, "(none)"},
        {"issues not counted leave invoice lines out", invsISSUED, invmISSUED, 'F', false, true, "(none)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray code = "C" + QByteArray::number(n), doc = "S-" + QByteArray::number(n);
        ++n;
        // The member card is replaced on purpose: invoice() reads it, so the invoice line lands on
        // the card whose movement was just added.
        a = products.addCard("2010", code.constData(), "S1");
        products.addLines(a, {{c.Kind, 20240301, 2, 600, "PIRK", doc.constData()}});
        invoice(doc.constData(), c.Status, c.Mode);
        vx::PurchaseSaleRequest r = request();
        r.Ranges[vx::prCode] = {QString::fromLatin1(code), QString::fromLatin1(code)};
        r.Purchases = false;
        r.Sales = c.Sales;
        r.Others = c.Others;
        EXPECT_EQ(firstRow(body(r)), QString::fromUtf8(c.Row));
    }
}

TEST_F(PurchaseSaleTest, AnInvoiceWithoutTheCardsLineIsToldAndCountedAtCost)
{
    products.addLines(a, {{'F', 20240301, 2, 600, "PIRK", "S-9"}});
    // The header goes in directly because invoice() would add the line whose absence is being
    // tested. The report then has units and cost from the card's line but no price, so proceeds,
    // VAT and profit are zero.
    invoice_header_record_type h{};
    h.InvCode.setRaw("S-9");
    h.Status = invsISSUED;
    h.Mode = invmISSUED;
    company.insert(dbINVC, h);
    vx::PurchaseSaleRequest r = request();
    r.Purchases = r.Others = false;
    EXPECT_EQ(firstRow(body(r)), QStringLiteral("mBeg | PIRK | 2 | 0,00 | 0,00 | 12,00 | 0,00"));
    // The size is asserted, not merely expected, because the next checks index the first message.
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos[0].contains(QStringLiteral("\"2010:P1:S1\", kiekis=2"))) << infos[0].toStdString();
    EXPECT_TRUE(infos[0].contains(QStringLiteral("Sąskaita S-9"))) << infos[0].toStdString();
}

TEST_F(PurchaseSaleTest, NothingSelectedPrintsNothing)
{
    products.addLines(a, {{'+', 20230110, 2, 5000, "TIEK", ""}});  // before the period
    EXPECT_EQ(body(request()), QStringLiteral("(none)"));
    // The older line stays on the card; this one falls into the period, so from here on an empty
    // result can only come from the customer filters.
    products.addLines(a, {{'+', 20240110, 2, 5000, "TIEK", ""}});
    vx::PurchaseSaleRequest r = request();
    // The code is written in lower case to show that the excluded customer is matched without
    // regard to case.
    r.WithoutCust = QStringLiteral("tiek");
    EXPECT_EQ(body(r), QStringLiteral("(none)"));
    r.WithoutCust.clear();
    // TIEK sorts before UAB, so this lower bound leaves the partner out. The last check lifts both
    // filters and must print, which proves that they caused the empty results.
    r.FrCust = QStringLiteral("UAB");
    EXPECT_EQ(body(r), QStringLiteral("(none)"));
    r.FrCust.clear();
    EXPECT_NE(body(r), QStringLiteral("(none)"));
}

TEST_F(PurchaseSaleTest, SortItemsMapToTheirModes)
{
    // The index is the sort item and the pair holds the mode without and with the second argument.
    // Items 2, 8 and 10 have no mode and give -1. Item 9 gives mode 4 both times, the mode item 4
    // has without the flag.
    const int expected[][2] = {{0, 2}, {1, 1}, {-1, -1}, {3, 10}, {4, 8}, {5, 5}, {6, 6}, {7, 7}, {-1, -1}, {4, 4}, {-1, -1}};
    for (int item = 0; item <= 10; ++item) {
        EXPECT_EQ(vx::purchaseSaleMode(item, false), expected[item][0]) << item;
        EXPECT_EQ(vx::purchaseSaleMode(item, true), expected[item][1]) << item;
    }
    EXPECT_FALSE(vx::purchaseSaleSumsAllowed(7));
    EXPECT_FALSE(vx::purchaseSaleSumsAllowed(9));
    EXPECT_TRUE(vx::purchaseSaleSumsAllowed(0));
}

// Sorting and summing may move rows between groups but must not change the sums. The second
// receipt has no document, so it adds 30.00 to the cost alone: 100.00 + 30.00 = 130.00, while the
// paid amount stays 121.00.
TEST_F(PurchaseSaleTest, EverySortModeGroupsTheSameTotals)
{
    // A receipt of a purchase and an issue of an invoice on P1, another receipt on a card of
    // another store and account.
    company.addAccount({.Code = "2040", .Name = "Medžiagos"});
    const product_header_record_type b = products.addCard("2040", "P2", "S2");
    products.addLines(a, {{'+', 20240110, 2, 5000, "TIEK", "PR-1", 0, dbPCHD}, {'F', 20240301, 2, 600, "PIRK", "S-1"}});
    products.addLines(b, {{'+', 20240115, 1, 3000, "TIEK", ""}});
    purchase("PR-1", prchsRECEIVED, 'P');
    invoice("S-1", invsPAID, invmISSUED);
    // The items without a mode are left out of this list. An item added to the report has to be
    // added here to be covered.
    for (int item : {0, 1, 3, 4, 5, 6, 7, 9}) {
        for (bool sums : {false, true}) {
            SCOPED_TRACE(testing::Message() << "item " << item << (sums ? " sums" : ""));
            vx::PurchaseSaleRequest r = request();
            r.SortItem = item;
            r.Sums = sums;
            const QString out = body(r);
            ASSERT_NE(out, QStringLiteral("(none)"));
            const QStringList lines = out.trimmed().split(u'\n');
            // The grand total: paid 121.00, VAT 21.00, cost 130.00; proceeds 24.20, VAT 4.20, cost 12.00, profit 8.00.
            EXPECT_TRUE(lines.last().startsWith(QStringLiteral(" | IŠ VISO |"))) << out.toStdString();
            EXPECT_TRUE(lines.last().contains(QStringLiteral("| 121,00 | 21,00 | 130,00 |"))) << out.toStdString();
            EXPECT_TRUE(lines.last().endsWith(QStringLiteral("| 24,20 | 4,20 | 12,00 | 8,00"))) << out.toStdString();
            // Detail rows vanish only when sums are asked for and the item allows them. Items 7
            // and 9 do not, so they print their rows in both rounds.
            const bool rows = !(sums && vx::purchaseSaleSumsAllowed(item));
            EXPECT_EQ(out.contains(QStringLiteral("mBeg")), rows) << out.toStdString();
        }
    }
}

// An account's total over a card of whole units and a card of two decimals adds units, not
// their integer images: 2 and 1,50 make 3,50.
TEST_F(PurchaseSaleTest, ATotalOverCardsOfOtherDecimalsAddsTheirUnits)
{
    // The last argument gives the card two decimals, so its 150 below means 1.50 units. Adding the
    // raw integers would give 152 instead of 3.50.
    const product_header_record_type b = products.addCard("2010", "P2", "S1", 2);
    products.addLines(a, {{'+', 20240110, 2, 5000, "TIEK", ""}});
    products.addLines(b, {{'+', 20240115, 150, 3000, "TIEK", ""}});
    vx::PurchaseSaleRequest r = request();
    // Item 4 groups by account. Both cards are in 2010, which brings the two scales together in a
    // single total.
    r.SortItem = 4;
    QStringList totals;
    for (const QString& line : body(r).split(u'\n'))
        if (line.startsWith(QStringLiteral("mEnd")))
            totals << line;
    ASSERT_EQ(totals.size(), 1) << body(r).toStdString();
    EXPECT_TRUE(totals[0].contains(QStringLiteral("| 3,50 |"))) << totals[0].toStdString();
}

TEST_F(PurchaseSaleTest, GroupsOfEachModeCloseWhereTheirKeyChanges)
{
    company.addAccount({.Code = "2040", .Name = "Medžiagos"});
    const product_header_record_type b = products.addCard("2040", "P2", "S2");
    // The lines carry no document codes, so no purchase or invoice is needed: this test is about
    // the group keys alone.
    products.addLines(a, {{'+', 20240110, 2, 5000, "TIEK", ""}, {'F', 20240301, 1, 5000, "PIRK", ""}});
    products.addLines(b, {{'+', 20240115, 1, 3000, "TIEK", ""}});
    // Collects the label of each group's total, the second cell of the "mEnd" rows, in the order
    // printed. The grand total starts with an empty cell and is not picked up.
    const auto totals = [&](int aItem, bool aSums) {
        vx::PurchaseSaleRequest r = request();
        r.SortItem = aItem;
        r.Sums = aSums;
        QStringList out;
        for (const QString& line : body(r).split(u'\n'))
            if (line.startsWith(QStringLiteral("mEnd")))
                out << line.section(QStringLiteral(" | "), 1, 1);
        return out;
    };
    EXPECT_EQ(totals(0, false), (QStringList{"P1:S1", "P2:S2"}));
    // TIEK has receipts on both cards yet gets one total, so in this mode the rows are ordered by
    // customer before they are grouped, across cards.
    EXPECT_EQ(totals(1, false), (QStringList{"VISO: PIRK", "VISO: TIEK"}));
    EXPECT_EQ(totals(3, true), (QStringList{"VISO SANDĖLYJE:S1", "VISO SANDĖLYJE:S2"}));
    EXPECT_EQ(totals(4, false), (QStringList{"2010", "2040"}));
    EXPECT_EQ(totals(4, true), (QStringList{"IŠ VISO"}));
    // The groups follow the property and not the customer: GAM belongs to TIEK and MAZ to PIRK, so
    // TIEK's group comes first here although it came last by customer.
    EXPECT_EQ(totals(5, false), (QStringList{"GAM", "MAZ"}));
}

TEST_F(PurchaseSaleTest, NonZeroWeightsDropAGroupWithoutWeights)
{
    product_header_record_type heavy = vxtest::productCard("2010", "P0", "S1");
    // The weight is set before the card is inserted, as the report reads the card from the file.
    // Two units of 1.5 make the 3,00 looked for below.
    heavy.Weight = 1.5;
    products.addCard(heavy);
    products.addLines(heavy, {{'+', 20240110, 2, 100, "TIEK", ""}});
    products.addLines(a, {{'+', 20240110, 2, 100, "TIEK", ""}});
    vx::PurchaseSaleRequest r = request();
    r.Sums = true;
    r.Weights = vx::WeightRows::All;
    QString out = body(r);
    EXPECT_TRUE(out.contains(QStringLiteral("mEnd | P0:S1 |"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("mEnd | P1:S1 |"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("| 3,00"))) << out.toStdString();
    // The filter works on the group: P1 has movements but no weight, so its total goes as well,
    // not just a weight cell.
    r.Weights = vx::WeightRows::NonZero;
    out = body(r);
    EXPECT_TRUE(out.contains(QStringLiteral("mEnd | P0:S1 |"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("P1:S1"))) << out.toStdString();
}

TEST_F(PurchaseSaleTest, PriceSplitGivesARowPerAverageSalePriceHighestFirst)
{
    products.addLines(a, {{'F', 20240301, 2, 600, "PIRK", "S-1"}, {'F', 20240302, 1, 600, "PIRK", "S-2"},
                          {'F', 20240303, 1, 600, "PIRK", "S-3"}});
    invoice("S-1", invsPAID, invmISSUED);
    invoice("S-2", invsPAID, invmISSUED, 1);
    invoice("S-3", invsPAID, invmISSUED, 1);
    // The second invoice sells dearer.
    company.file(dbINLN).SetKeyNumber(keys::INLN::InvCodeLineNo);
    // The records come back as raw bytes and are copied into a local struct, which avoids reading
    // a struct through a pointer into the byte array.
    for (const QByteArray& raw : company.records(dbINLN)) {
        invoice_detail_record_type l{};
        std::memcpy(&l, raw.constData(), sizeof l);
        if (l.InvCode.raw() != "S-2")
            continue;
        // Revenue is left at 10.00, so the dearer invoice shows proceeds of 20,00 but still a
        // profit of 10.00 - 6.00 = 4,00.
        l.UnitSale.Price = 2000;
        l.UnitSale.Tax.Amnt = 0;
        TKeyBuff k{};
        int32_t ref = 0;
        invoice_detail_record_type found{};
        // The key gets the invoice code, and the bytes after it stay zero. The search must come
        // first because the update writes to the record the file is positioned on; the changed
        // bytes go into the file's own buffer just before that.
        std::memcpy(k, l.InvCode.Chars, sizeof l.InvCode.Chars);
        company.file(dbINLN).SearchRecord(keys::INLN::InvCodeLineNo, k, ref, &found);
        std::memcpy(company.file(dbINLN).Data(), &l, sizeof l);
        company.file(dbINLN).UpdateRecord();
    }
    vx::PurchaseSaleRequest r = request();
    r.SortItem = 9;
    r.Purchases = r.Others = false;
    QStringList rows;
    // Takes the detail rows and drops their first two cells, so the comparison starts at the
    // units. The merged row is 3 units: 3 x 12.10 = 36,30 with VAT 6,30, cost 18,00 and profit
    // 30.00 - 18.00 = 12,00.
    for (const QString& line : body(r).split(u'\n'))
        if (line.contains(QStringLiteral(" | P1 | ")) && !line.startsWith(QStringLiteral("mEnd")))
            rows << line.section(QStringLiteral(" | "), 2);
    // 20.00 a unit first, then the 12.10 of the other two invoices merged.
    EXPECT_EQ(rows, (QStringList{"1 | 20,00 | 0,00 | 6,00 | 4,00", "3 | 36,30 | 6,30 | 18,00 | 12,00"}));
}

}  // namespace

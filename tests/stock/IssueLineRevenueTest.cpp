// The invoice lines behind a stock line: which invoices count, the match on account and store
// as bytes and on the product code as text, one match as it stands, several as their
// unit-weighted mean (also when their units add up to nothing), the message of a line
// without its invoice line, and one read of an invoice for consecutive lines.
#include "stock/IssueLineRevenue.h"

#include "IssueInvoices.h"
#include "data/DocStatus.h"
#include "data/MyErrors.h"
#include "shell/Run.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class IssueLineRevenueTest : public ::testing::Test {
protected:
    product_line_record_type issue(const char* aDoc, int32_t aUnits = 2)
    {
        return vxtest::stockLine(card, {'F', 20240305, aUnits, 100, "PIRK", aDoc});
    }
    vx::IssueLineRevenue matcher() { return {company.file(dbINVC), company.file(dbINLN), hooks, info}; }

    vxtest::LoadedCompany company;
    product_header_record_type card = vxtest::productCard("2010", "P1", "S1", 1);
    vx::RunHooks hooks;
    QStringList infos;
    std::function<void(const QString&)> info = [this](const QString& aText) { infos << aText; };
};

TEST_F(IssueLineRevenueTest, OnlyIssuedPaidReturnedAndWrittenOffInvoicesCount)
{
    struct Case {
        char Status, Mode;
        bool Counts;    // invoice() gives the invoice
        double Margin;  // revenue() of two units (0,2 at one decimal)
    } cases[] = {
        {invsISSUED, invmISSUED, true, 0.2 * 300},  {invsPAID, invmISSUED, true, 0.2 * 300},
        {invsWRITTEN_OFF, invmWRITTEN_OFF, true, 0.2 * 300}, {invsRETURNED, invmRETURNED, true, 0},
        {invsPAID, invFINAL, false, 0},             {invsPREPARED, invmNONE, false, 0},
        {invsORDERED, invmRESERVED, false, 0},      {invsMOVED, invmMOVED, false, 0},
        {invsREPRICED, invmREPRICED, false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QByteArray code = "SF-" + QByteArray::number(++n);
        vxtest::addIssueInvoice(company, code.constData(), c.Status, c.Mode);
        vxtest::addIssueInvoiceLine(company, code.constData(), 1, card, {10, 300});
        vx::IssueLineRevenue m = matcher();
        EXPECT_EQ(m.invoice(issue(code.constData())) != nullptr, c.Counts) << c.Status << c.Mode;
        EXPECT_DOUBLE_EQ(m.revenue(issue(code.constData()), card.Decimal), c.Margin) << c.Status << c.Mode;
    }
    // Not an invoice, or no such invoice: nothing, without a word.
    product_line_record_type purchase = issue("SF-1");
    purchase.Doc.Db = dbPCHD;
    vx::IssueLineRevenue m = matcher();
    EXPECT_EQ(m.invoice(purchase), nullptr);
    EXPECT_EQ(m.revenue(issue("SF-99"), card.Decimal), 0);
    EXPECT_TRUE(infos.isEmpty());
}

TEST_F(IssueLineRevenueTest, AccountAndStoreMatchAsBytesTheCodeAsText)
{
    vxtest::addIssueInvoice(company, "SF-1", invsISSUED, invmISSUED);
    product_header_record_type other = card;
    other.CtrlAcct.Chars[6] = 'X';  // after the account's end: still another account
    vxtest::addIssueInvoiceLine(company, "SF-1", 1, other, {10, 900});
    other = card;
    other.Store.Chars[8] = 'X';
    vxtest::addIssueInvoiceLine(company, "SF-1", 2, other, {10, 800});
    other = card;
    other.ProdCode.Chars[5] = 'X';  // after the code's end: the same code
    vxtest::addIssueInvoiceLine(company, "SF-1", 3, other, {10, 300});
    vx::IssueLineRevenue m = matcher();
    ASSERT_NE(m.invoice(issue("SF-1")), nullptr);
    vx::InvoiceLineAmounts a;
    ASSERT_TRUE(m.amounts(issue("SF-1"), card.Decimal, a));
    EXPECT_EQ(a.Matches, 1);
    EXPECT_EQ(a.Revenue, 300);
}

TEST_F(IssueLineRevenueTest, SeveralLinesGiveTheUnitWeightedMean)
{
    vxtest::addIssueInvoice(company, "SF-1", invsISSUED, invmISSUED);
    vxtest::addIssueInvoiceLine(company, "SF-1", 1, card, {10, 300, 400, 63, 'P', 100, 250});
    vxtest::addIssueInvoiceLine(company, "SF-1", 2, card, {30, 200, 240, 42, 'T', 140});
    vx::IssueLineRevenue m = matcher();
    ASSERT_NE(m.invoice(issue("SF-1")), nullptr);
    vx::InvoiceLineAmounts a;
    ASSERT_TRUE(m.amounts(issue("SF-1"), card.Decimal, a));
    EXPECT_EQ(a.Matches, 2);
    EXPECT_DOUBLE_EQ(a.Revenue, 225);
    EXPECT_DOUBLE_EQ(a.Price, 280);
    EXPECT_DOUBLE_EQ(a.TaxAmnt, 47.25);
    EXPECT_DOUBLE_EQ(a.UnitCost, 130);
    EXPECT_EQ(a.TaxMode, 'T');  // the last match's
    EXPECT_EQ(a.Ltr.Density, 0);  // no litres with several matches
}

TEST(IssueLineRevenueMean, UnitsThatAddUpToNothingDivideByTheirAbsoluteSum)
{
    // +5 at 3.00 and -5 at 2.00: 15.00 - 10.00 over the ten units moved.
    EXPECT_DOUBLE_EQ(vx::unitWeightedMean(5 * 300 - 5 * 200, 0, 10), 50);
    EXPECT_DOUBLE_EQ(vx::unitWeightedMean(2 * 300 + 1 * 600, 3, 3), 400);
    EXPECT_DOUBLE_EQ(vx::unitWeightedMean(-2 * 300 - 1 * 600, -3, 3), -400);
    EXPECT_EQ(vx::unitWeightedMean(0, 0, 0), 0);
}

TEST_F(IssueLineRevenueTest, ALineWithoutItsInvoiceLineIsToldOnceAndAnInvoiceIsReadOnce)
{
    vxtest::addIssueInvoice(company, "SF-1", invsISSUED, invmISSUED);
    vxtest::addIssueInvoiceLine(company, "SF-1", 1, vxtest::productCard("2010", "P2", "S1", 1), {10, 300});
    int asked = 0;
    hooks.stopRequested = [&] { return ++asked, false; };
    vx::IssueLineRevenue m = matcher();
    EXPECT_EQ(m.revenue(issue("SF-1", 25), card.Decimal), 0);
    EXPECT_EQ(m.revenue(issue("SF-1", 5), card.Decimal), 0);
    EXPECT_EQ(asked, 1);  // one line read, once for both stock lines
    const auto message = [](const char* aUnits) {
        return EVexadorException(1122,
                                 QStringLiteral("Kontr.Sąskaita:Kodas:Sandėlis \"2010:P1:S1\", kiekis=") +
                                     QLatin1String(aUnits),
                                 QStringLiteral("Sąskaita SF-1"))
            .message();
    };
    EXPECT_EQ(infos, (QStringList{message("2,5"), message("0,5")}));
}

}  // namespace

// The sales register's rows and report over the fixture ledger: the sort keys with and
// without "Tik sumas" as report dumps, the passes with the returns apart, the group, side
// and total rows, the debt test, litres, VAT included and corrected, annulled invoices and
// the optional columns, empty upper bounds, and the FR0672 row entries and file.
#include "purchases/Rep_InvcReport.h"

#include "EFormFileCheck.h"
#include "Rep_InvcFixture.h"
#include "data/Globals.h"
#include "ledger/LedgerRun.h"
#include "purchases/Rep_InPcFile.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/CustomerFiles.h"
#include "support/ReportDump.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using rep_invc::InvcSort;
using rep_invc::SalesRegisterRequest;
using vxtest::rawText;

// The tests run the register over one standard ledger and compare the dumped report with a literal
// text, so a changed amount, row or rule line shows as a text difference. run() makes and dumps
// the report, body() cuts off what stands before the rows, and numbers() reduces the rows to
// invoice numbers. Requests start from january(), and allStatuses() sets each status flag on top
// of it. The ledger is built on the company, so the company must stay declared before it. A test
// that adds or changes a record has to do so before its run.
class InvcRegisterTest : public ::testing::Test {
protected:
    void SetUp() override { ledger.addStandard(); }

    // The report's dump ("" when nothing was found), and the count of invoices found.
    QString run(const SalesRegisterRequest& aRequest, int* aCount = nullptr, vx::EFormValues* aEForm = nullptr)
    {
        TReportGrids grids;
        const int count = rep_invc::runSalesRegister(ledger.files(), aRequest, grids, aEForm, {});
        // The count is handed out even when it is 0; callers set theirs to -1 first, so a 0 they
        // read back was written by this run.
        if (aCount)
            *aCount = count;
        return count == 0 ? QString() : vxtest::dumpReport(grids);
    }
    // The body rows alone.
    QString body(const SalesRegisterRequest& aRequest)
    {
        const QString dump = run(aRequest);
        const qsizetype at = dump.indexOf(QStringLiteral("[body]\n"));
        // The marker is 7 characters long with its line break, so at + 7 is the start of the first
        // row. The empty string of a run that found nothing has no marker and goes back unchanged.
        return at < 0 ? dump : dump.mid(at + 7);
    }
    // The invoice numbers listed (column 2 of the dated rows).
    QStringList numbers(const SalesRegisterRequest& aRequest)
    {
        QStringList out;
        for (const QString& line : body(aRequest).split(QLatin1Char('\n'))) {
            const QStringList cells = line.split(QStringLiteral(" | "));
            // A row starts with an empty cell, so the split gives "", "2024.01.05", "SF-001" and
            // so on. The dot in cell 1 tells a dated row from a rule line, which has dashes there,
            // and from a total, which has a label or nothing.
            if (cells.size() > 2 && cells[1].contains(QLatin1Char('.')))
                out << cells[2];
        }
        return out;
    }
    static SalesRegisterRequest january(InvcSort aSort) { return vxtest::SalesLedger::january(aSort); }
    static SalesRegisterRequest allStatuses(InvcSort aSort)
    {
        SalesRegisterRequest r = january(aSort);
        // This lets the returns in but not the annulled invoices: SF-005 stays out of the lists by
        // buyer and by number, since DelYes is a separate choice.
        r.Status.fill(true);
        return r;
    }

    vxtest::RunCompany company;
    vxtest::SalesLedger ledger{company};
};

TEST_F(InvcRegisterTest, ByDateTheReturnsComeOnANewPageWithTheirOwnTotal)
{
    // SF-003 has no VAT and no card (the code in place of the name), SF-007 counts 1,5 l,
    // SF-008 has its VAT in the price and a correction of 0,05; the annulled SF-005 and
    // the February SF-009 are left out.
    EXPECT_TRUE(vxtest::reportMatches(
        [&] {
            // The lambda is called on the spot, so the comparison gets filled grids and covers the
            // title, column formats and page header that body() would cut off.
            TReportGrids g;
            rep_invc::runSalesRegister(ledger.files(), january(rep_invc::isDate), g, nullptr, {});
            return g;
        }(),
        rawText(R"(
[title]
Sąskaitų ataskaita 2024.01.01 : 2024.01.31
[columns]
 |  |  |  |  | NUMBER0.00 | NUMBER0.00 | NUMBER0.00
[page header]
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 | Data | Sąskaitos Nr. | PVM kodas | Pirkėjas | Kaina | PVM | Viso
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
[body]
 | 2024.01.05 | SF-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.05 | SF-002 | 222222 | Beta, UAB | 120,00 | 25,20 | 145,20
 | 2024.01.10 | SF-003 |  | NEZIN | 30,00 | 0,00 | 30,00
 | 2024.01.15 | VT-006 | LT111111111 | Alfa UAB | 30,00 | 6,30 | 36,30
 | 2024.01.20 | SF-007 | 333333 | Gama & Co | 15,00 | 3,15 | 18,15
 | 2024.01.25 | SF-008 | 333333 | Gama & Co | 100,00 | 21,05 | 121,05
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: | 395,00 | 76,70 | 471,70
mNewPage
 |  |  |  | GRĄŽINIMAI
 | 2024.01.12 | GR-004 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 60,50
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: | 50,00 | 10,50 | 60,50
)")));
}

// The returns share the pass with the sales here, so GR-004 stands among Alfa's invoices by date
// and is subtracted: 100,00 - 50,00 + 30,00 = 80,00, with VAT 21,00 - 10,50 + 6,30 = 16,80. The
// grand total is the by-date total less the return, 395,00 - 50,00 = 345,00.
TEST_F(InvcRegisterTest, ByBuyerEveryBuyerHasASubtotalAndAReturnIsNegative)
{
    EXPECT_EQ(body(allStatuses(rep_invc::isBuyer)), rawText(R"(
 | 2024.01.05 | SF-001 |  |  | 100,00 | 21,00 | 121,00
 | 2024.01.12 | GR-004 |  |  | -50,00 | -10,50 | -60,50
 | 2024.01.15 | VT-006 |  |  | 30,00 | 6,30 | 36,30
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  | Viso:  | LT111111111 | Alfa UAB | 80,00 | 16,80 | 96,80
 | 2024.01.05 | SF-002 |  |  | 120,00 | 25,20 | 145,20
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  | Viso:  | 222222 | Beta, UAB | 120,00 | 25,20 | 145,20
 | 2024.01.20 | SF-007 |  |  | 15,00 | 3,15 | 18,15
 | 2024.01.25 | SF-008 |  |  | 100,00 | 21,05 | 121,05
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  | Viso:  | 333333 | Gama & Co | 115,00 | 24,20 | 139,20
 | 2024.01.10 | SF-003 |  |  | 30,00 | 0,00 | 30,00
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  | Viso:  |  | PIRKĖJAS: "NEZIN" | 30,00 | 0,00 | 30,00
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: | 345,00 | 66,20 | 411,20
)"));

    // With OnlySums the dated rows go and each subtotal becomes a row of its own with unchanged
    // amounts, while the invoice number column loses its caption and rule. The whole dump is
    // searched because body() would drop the page header.
    SalesRegisterRequest sums = allStatuses(rep_invc::isBuyer);
    sums.OnlySums = true;
    const QString dump = run(sums);
    EXPECT_TRUE(dump.contains(rawText(R"(
[page header]
- | -------- |  | ------------- | ------------------------------------------ | -------- | ------- | ----------
 | Data |  | PVM kodas | Pirkėjas | Kaina | PVM | Viso
- | -------- |  | ------------- | ------------------------------------------ | -------- | ------- | ----------
[body]
 | IŠ VISO: |  | LT111111111 | Alfa UAB | 80,00 | 16,80 | 96,80
 | IŠ VISO: |  | 222222 | Beta, UAB | 120,00 | 25,20 | 145,20
 | IŠ VISO: |  | 333333 | Gama & Co | 115,00 | 24,20 | 139,20
 | IŠ VISO: |  |  | PIRKĖJAS: "NEZIN" | 30,00 | 0,00 | 30,00
- | -------- |  | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: | 345,00 | 66,20 | 411,20
)")))
        << qPrintable(dump);
}

TEST_F(InvcRegisterTest, ASingleBuyerGetsOnlyTheTotal)
{
    SalesRegisterRequest r = allStatuses(rep_invc::isBuyer);
    r.FrCustomer = r.ToCustomer = QStringLiteral("GAMA");
    EXPECT_EQ(body(r), rawText(R"(
 | 2024.01.20 | SF-007 |  |  | 15,00 | 3,15 | 18,15
 | 2024.01.25 | SF-008 |  |  | 100,00 | 21,05 | 121,05
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: | 115,00 | 24,20 | 139,20
)"));
}

// SF-002 is split by line, 100,00 under S1 and 20,00 under S2, which adds up to its 120,00 by
// date. S1 gives 100 + 100 + 30 + 15 + 100 = 345,00, S2 gives 20 + 30 = 50,00, and the total is
// 395,00 again.
TEST_F(InvcRegisterTest, ByStoreAStoreClosesWithItsSubtotalEvenWithNothingWritten)
{
    // SF-002 has a line in each store; the returns pass has nothing in S2.
    EXPECT_EQ(body(january(rep_invc::isStore)), rawText(R"(
 | 2024.01.05 | SF-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.05 | SF-002 | 222222 | Beta, UAB | 100,00 | 21,00 | 121,00
 | 2024.01.15 | VT-006 | LT111111111 | Alfa UAB | 30,00 | 6,30 | 36,30
 | 2024.01.20 | SF-007 | 333333 | Gama & Co | 15,00 | 3,15 | 18,15
 | 2024.01.25 | SF-008 | 333333 | Gama & Co | 100,00 | 21,05 | 121,05
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: SANDĖLIS "S1" | 345,00 | 72,50 | 417,50
 | 2024.01.05 | SF-002 | 222222 | Beta, UAB | 20,00 | 4,20 | 24,20
 | 2024.01.10 | SF-003 |  | NEZIN | 30,00 | 0,00 | 30,00
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: SANDĖLIS "S2" | 50,00 | 4,20 | 54,20
 |  |  |  | IŠ VISO: | 395,00 | 76,70 | 471,70
mNewPage
 |  |  |  | GRĄŽINIMAI
 | 2024.01.12 | GR-004 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 60,50
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: SANDĖLIS "S1" | 50,00 | 10,50 | 60,50
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: SANDĖLIS "S2" | 0,00 | 0,00 | 0,00
 |  |  |  | IŠ VISO: | 50,00 | 10,50 | 60,50
)"));
}

// 5 January gets 100,00 + 120,00 = 220,00; the other dates have one invoice each and close with
// the rule line alone. The last date's rule also serves the grand total, so no second rule stands
// before it.
TEST_F(InvcRegisterTest, ByDaysOnlyADayOfSeveralInvoicesHasASubtotal)
{
    EXPECT_EQ(body(january(rep_invc::isDays)), rawText(R"(
 | 2024.01.05 | SF-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.05 | SF-002 | 222222 | Beta, UAB | 120,00 | 25,20 | 145,20
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: | 220,00 | 46,20 | 266,20
 | 2024.01.10 | SF-003 |  | NEZIN | 30,00 | 0,00 | 30,00
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 | 2024.01.15 | VT-006 | LT111111111 | Alfa UAB | 30,00 | 6,30 | 36,30
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 | 2024.01.20 | SF-007 | 333333 | Gama & Co | 15,00 | 3,15 | 18,15
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 | 2024.01.25 | SF-008 | 333333 | Gama & Co | 100,00 | 21,05 | 121,05
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: | 395,00 | 76,70 | 471,70
mNewPage
 |  |  |  | GRĄŽINIMAI
 | 2024.01.12 | GR-004 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 60,50
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: | 50,00 | 10,50 | 60,50
)"));
}

// Quantities replace the net price here, but the sums must still agree with the sales by date:
// 399,35 + 54,20 + 18,15 = 471,70, with VAT 69,35 + 4,20 + 3,15 = 76,70. GR-004 is neither
// subtracted nor listed on a page of its own.
TEST_F(InvcRegisterTest, ByProductAnUnsoldProductHasZerosAndTwoLinesOfOneProductAreOneRow)
{
    // VT-006 sells PR1 on two lines; PR9 of store S2 is never sold.
    SalesRegisterRequest r = january(rep_invc::isProduct);
    r.OnlySums = true;
    EXPECT_TRUE(vxtest::reportMatches(
        [&] {
            TReportGrids g;
            rep_invc::runSalesRegister(ledger.files(), r, g, nullptr, {});
            return g;
        }(),
        rawText(R"(
[title]
Sąskaitų ataskaita 2024.01.01 : 2024.01.31
[columns]
 |  |  |  |  | NUMBER0.00 | NUMBER0.00 | NUMBER0.00
[page header]
- | -------- | ------------- |  |  | -------- | ------- | ----------
 | Data | Prekė |  |  | Kiekis | PVM | Viso
- | -------- | ------------- |  |  | -------- | ------- | ----------
[body]
 | IŠ VISO: | PR1 |  |  | 7,0 | 69,35 | 399,35
 | IŠ VISO: | PR2 |  |  | 4,0 | 4,20 | 54,20
 | IŠ VISO: | PR3 |  |  | 1,5 | 3,15 | 18,15
 | IŠ VISO: | PR9 |  |  | 0,0 | 0,00 | 0,00
- | -------- | ------------- |  |  | -------- | ------- | ----------
 | IŠ VISO: |  |  |  | 12,5 | 76,70 | 471,70
)")));
}

// Beta's 100,00 on account 2010 and 20,00 on 2020 are the same parts it has in S1 and S2 by store.
// The unlabelled sum follows a buyer's rows even when there is one account, as for Gama. GR-004 is
// netted off, Alfa 130,00 - 50,00 = 80,00, so the total equals the 345,00 by buyer.
TEST_F(InvcRegisterTest, ByBuyerAndAccountABuyerWithTwoAccountsHasTwoRows)
{
    SalesRegisterRequest r = january(rep_invc::isPropertyAccount);
    r.OnlySums = true;
    EXPECT_EQ(body(r), rawText(R"(
 | IŠ VISO: | 2010 | LT111111111 | Alfa UAB | 80,00 | 16,80 | 96,80
 |  |  |  | -------- | 80,00 | 16,80 | 96,80
 | IŠ VISO: | 2010 | 222222 | Beta, UAB | 100,00 | 21,00 | 121,00
 | IŠ VISO: | 2020 | 222222 | Beta, UAB | 20,00 | 4,20 | 24,20
 |  |  |  | -------- | 120,00 | 25,20 | 145,20
 | IŠ VISO: | 2010 | 333333 | Gama & Co | 115,00 | 24,20 | 139,20
 |  |  |  | -------- | 115,00 | 24,20 | 139,20
 | IŠ VISO: | 2020 |  | NEZIN | 30,00 | 0,00 | 30,00
 |  |  |  | -------- | 30,00 | 0,00 | 30,00
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: | 345,00 | 66,20 | 411,20
)"));
}

TEST_F(InvcRegisterTest, ByNumberListsNoReturn)
{
    // GR-004 is missing although each status is on. The order is that of the number as text, so
    // VT-006 comes after SF-008 despite its earlier date.
    EXPECT_EQ(numbers(allStatuses(rep_invc::isNumber)),
              (QStringList{"SF-001", "SF-002", "SF-003", "SF-007", "SF-008", "VT-006"}));
}

// By attribute, a group of two or more invoices gets a named subtotal and a smaller one just a
// rule line: A sums 100,00 + 30,00 and B sums 120,00 + 15,00 + 100,00. In the returns pass the
// blank, A and B groups hold zero, one and zero invoices, which gives the bare rule lines around
// GR-004.
TEST_F(InvcRegisterTest, ByAttributeAndByRevenueAccount)
{
    // A buyer without a card is not held to the attribute range and sorts first, as do
    // invoices without a journal entry under "Pajamas".
    EXPECT_EQ(body(january(rep_invc::isProperty)), rawText(R"(
 | 2024.01.10 | SF-003 |  | NEZIN | 30,00 | 0,00 | 30,00
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 | 2024.01.05 | SF-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.15 | VT-006 | LT111111111 | Alfa UAB | 30,00 | 6,30 | 36,30
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: PIRKĖJO POŽYMIS "A" | 130,00 | 27,30 | 157,30
 | 2024.01.05 | SF-002 | 222222 | Beta, UAB | 120,00 | 25,20 | 145,20
 | 2024.01.20 | SF-007 | 333333 | Gama & Co | 15,00 | 3,15 | 18,15
 | 2024.01.25 | SF-008 | 333333 | Gama & Co | 100,00 | 21,05 | 121,05
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: PIRKĖJO POŽYMIS "B" | 235,00 | 49,40 | 284,40
 |  |  |  | IŠ VISO: | 395,00 | 76,70 | 471,70
mNewPage
 |  |  |  | GRĄŽINIMAI
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 | 2024.01.12 | GR-004 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 60,50
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: | 50,00 | 10,50 | 60,50
)"));
    SalesRegisterRequest r = january(rep_invc::isRevenue);
    // With just the second and fourth flags on, the six sales still come and the returns page does
    // not. By revenue account a group of one gets its subtotal too, as 5000 does, and so does the
    // empty account: 30,00 + 30,00 + 15,00 + 100,00 = 175,00.
    r.Status = {false, true, false, true, false, false, false, false};
    EXPECT_EQ(body(r), rawText(R"(
 | 2024.01.10 | SF-003 |  | NEZIN | 30,00 | 0,00 | 30,00
 | 2024.01.15 | VT-006 | LT111111111 | Alfa UAB | 30,00 | 6,30 | 36,30
 | 2024.01.20 | SF-007 | 333333 | Gama & Co | 15,00 | 3,15 | 18,15
 | 2024.01.25 | SF-008 | 333333 | Gama & Co | 100,00 | 21,05 | 121,05
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: PAJAMŲ SĄSKAITA "" | 175,00 | 30,50 | 205,50
 | 2024.01.05 | SF-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: PAJAMŲ SĄSKAITA "5000" | 100,00 | 21,00 | 121,00
 | 2024.01.05 | SF-002 | 222222 | Beta, UAB | 120,00 | 25,20 | 145,20
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: PAJAMŲ SĄSKAITA "5010" | 120,00 | 25,20 | 145,20
 |  |  |  | IŠ VISO: | 395,00 | 76,70 | 471,70
)"));
}

TEST_F(InvcRegisterTest, OnlyDebtsKeepsAnInvoiceStillOpenAtThePeriodsEnd)
{
    // SF-001 was paid on 31 January, SF-002 only on 5 February; the others have no debt line.
    SalesRegisterRequest r = january(rep_invc::isRevenue);
    r.Status = {false, true, false, true, false, false, false, false};
    // The debt is judged at ToDate with that day included: SF-001, paid on the last day, is
    // already out. Moving ToDate to 10 February below shifts this test and widens the period at
    // once.
    r.OnlyDebts = true;
    EXPECT_EQ(body(r), rawText(R"(
 | 2024.01.05 | SF-002 | 222222 | Beta, UAB | 120,00 | 25,20 | 145,20
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: PAJAMŲ SĄSKAITA "5010" | 120,00 | 25,20 | 145,20
 |  |  |  | IŠ VISO: | 120,00 | 25,20 | 145,20
)"));
    r.ToDate = 20240210;  // the February payment now counts
    int found = -1;
    EXPECT_EQ(run(r, &found), QString());
    EXPECT_EQ(found, 0);
}

TEST_F(InvcRegisterTest, AnAnnulledInvoiceShowsNoAmountsAndTheExtraColumns)
{
    // Cost 0 with revenue gives 100 per cent (SF-008); the transporter is SF-001's first code.
    SalesRegisterRequest r = january(rep_invc::isDate);
    r.DelYes = true;
    r.Status[rep_invc::sbReturned] = false;
    r.PrintCost = r.PrintProfit = r.PrintPc = r.PrintTransporter = true;
    // Profit is the net price less cost, and the percentage is taken on cost: SF-001 gives 100,00
    // - 60,00 = 40,00 and 40,00 / 60,00 = 66,67. The total's percentage comes from the summed
    // columns, 231,50 / 163,50 = 141,59, and is not an average of the rows. SF-005 keeps its place
    // by date but adds nothing, so the net total stays 395,00.
    EXPECT_EQ(body(r), rawText(R"(
 | 2024.01.05 | SF-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 60,00 | 121,00 | 40,00 | 66,67 | VEZEJAS
 | 2024.01.05 | SF-002 | 222222 | Beta, UAB | 120,00 | 25,20 | 60,00 | 145,20 | 60,00 | 100,00
 | 2024.01.10 | SF-003 |  | NEZIN | 30,00 | 0,00 | 15,00 | 30,00 | 15,00 | 100,00
 | 2024.01.15 | SF-005 | 222222 | Beta, UAB
 | 2024.01.15 | VT-006 | LT111111111 | Alfa UAB | 30,00 | 6,30 | 18,00 | 36,30 | 12,00 | 66,67
 | 2024.01.20 | SF-007 | 333333 | Gama & Co | 15,00 | 3,15 | 10,50 | 18,15 | 4,50 | 42,86
 | 2024.01.25 | SF-008 | 333333 | Gama & Co | 100,00 | 21,05 | 0,00 | 121,05 | 100,00 | 100,00
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | -------- | ---------- | -------- | -------- | ---------- | ---------- | ---------- | ----------
 |  |  |  | IŠ VISO: | 395,00 | 76,70 | 163,50 | 471,70 | 231,50 | 141,59
)"));
}

TEST_F(InvcRegisterTest, AnEmptyUpperBoundLetsNothingThrough)
{
    const struct {
        InvcSort Sort;
        QString SalesRegisterRequest::*Bound;
    } cases[] = {
        {rep_invc::isDate, &SalesRegisterRequest::ToInvoice},
        {rep_invc::isNumber, &SalesRegisterRequest::ToInvoice},
        {rep_invc::isDate, &SalesRegisterRequest::ToCustomer},
        {rep_invc::isBuyer, &SalesRegisterRequest::ToCustomer},
        {rep_invc::isStore, &SalesRegisterRequest::ToStore},
    };
    for (const auto& c : cases) {
        SalesRegisterRequest r = allStatuses(c.Sort);
        // An empty bound does not mean "no limit": a code such as SF-001 sorts after the empty
        // text and falls outside. The dot binds tighter than .*, so c.Bound is read first and then
        // applied to r.
        r.*c.Bound = QString();
        int found = -1;
        EXPECT_EQ(run(r, &found), QString()) << int(c.Sort);
        EXPECT_EQ(found, 0) << int(c.Sort);
    }
}

TEST_F(InvcRegisterTest, TheEFormRowsMakeASoundFr0672File)
{
    vx::EFormValues values;
    values.CompanyName = QStringLiteral("Šilas");
    values.RegisterCode = QStringLiteral("100200300");
    values.FillDate = 20240205;
    values.PeriodFrom = 20240101;
    values.PeriodTo = 20240131;
    run(january(rep_invc::isDate), nullptr, &values);
    QStringList entries;
    for (const vx::EFormRow& row : values.Rows)
        entries << row.Entry;
    // An entry is date, number, VAT code, buyer, net price and VAT, each closed by the separator,
    // so SF-003's missing VAT code leaves two separators side by side. GR-004 comes last because
    // the returns are a second pass by date, and it is negative here although the returns page
    // prints 50,00.
    EXPECT_EQ(entries, (QStringList{
                           QStringLiteral("2024.01.05³SF-001³LT111111111³Alfa UAB³100,00³21,00³"),
                           QStringLiteral("2024.01.05³SF-002³222222³Beta, UAB³120,00³25,20³"),
                           QStringLiteral("2024.01.10³SF-003³³NEZIN³30,00³0,00³"),
                           QStringLiteral("2024.01.15³VT-006³LT111111111³Alfa UAB³30,00³6,30³"),
                           QStringLiteral("2024.01.20³SF-007³333333³Gama & Co³15,00³3,15³"),
                           QStringLiteral("2024.01.25³SF-008³333333³Gama & Co³100,00³21,05³"),
                           QStringLiteral("2024.01.12³GR-004³LT111111111³Alfa UAB³-50,00³-10,50³"),
                       }));

    // The buyer's order shows the buyer in its subtotal; the form still names it on each row.
    vx::EFormValues byBuyer;
    run(allStatuses(rep_invc::isBuyer), nullptr, &byBuyer);
    // The size check is fatal because the lines below index the list. Alfa's invoices of 5, 12 and
    // 15 January come first, so GR-004 is row 1, and NEZIN's SF-003 is row 6, the last of seven.
    ASSERT_EQ(byBuyer.Rows.size(), 7);
    EXPECT_EQ(byBuyer.Rows[1].Entry, QStringLiteral("2024.01.12³GR-004³LT111111111³Alfa UAB³-50,00³-10,50³"));
    EXPECT_EQ(byBuyer.Rows[6].Entry, QStringLiteral("2024.01.10³SF-003³³NEZIN³30,00³0,00³"));

    // Only the sums: no row entries.
    vx::EFormValues sums;
    SalesRegisterRequest r = allStatuses(rep_invc::isBuyer);
    r.OnlySums = true;
    run(r, nullptr, &sums);
    EXPECT_TRUE(sums.Rows.isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.path() + QStringLiteral("/FR0672");
    // The name is passed without an extension, and the result is read back as .FFDATA. Page 2
    // takes the first four rows, so the seventh, GR-004, is the third on page 3, which makes its
    // price field P10-3.
    vx::writeEFormFile(name, values, vx::salesEFormRegister(), vx::eformSkeletons(), QStringLiteral("jonas"),
                       20240205);
    const QString file = name + QStringLiteral(".FFDATA");
    EXPECT_TRUE(vxtest::eformFileSound(file));
    const QStringList lines = vxtest::eformLines(file);
    EXPECT_EQ(vxtest::eformField(lines, 2, QStringLiteral("P13-1")), QStringLiteral("ALFA UAB"));
    EXPECT_EQ(vxtest::eformField(lines, 3, QStringLiteral("P10-3")), QStringLiteral("-50,00"));
}

TEST_F(InvcRegisterTest, ByAttributeTwoInvoicesOfADateGetTheirSum)
{
    // A second GAMA invoice on 20 January: that date of attribute B now has two.
    ledger.add({"SF-010", "GAMA", 20240120, 'I', 'P', 'G', 0, 0, {{"PR1", "S1", 2000, 420, 1, 1000}}});
    SalesRegisterRequest r = january(rep_invc::isProperty);
    r.Status[rep_invc::sbReturned] = false;
    // SF-010's 2000 and 420 show as 20,00 and 4,20, so 20 January sums to 15,00 + 20,00 = 35,00
    // and attribute B grows from 235,00 to 255,00. SF-001 and SF-002 share 5 January but get no
    // date sum, as dates are counted within an attribute.
    EXPECT_EQ(body(r), rawText(R"(
 | 2024.01.10 | SF-003 |  | NEZIN | 30,00 | 0,00 | 30,00
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 | 2024.01.05 | SF-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.15 | VT-006 | LT111111111 | Alfa UAB | 30,00 | 6,30 | 36,30
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: PIRKĖJO POŽYMIS "A" | 130,00 | 27,30 | 157,30
 | 2024.01.05 | SF-002 | 222222 | Beta, UAB | 120,00 | 25,20 | 145,20
 | 2024.01.20 | SF-007 | 333333 | Gama & Co | 15,00 | 3,15 | 18,15
 | 2024.01.20 | SF-010 | 333333 | Gama & Co | 20,00 | 4,20 | 24,20
 |  |  |  | Viso: 2024.01.20 | 35,00 | 7,35 | 42,35
 | 2024.01.25 | SF-008 | 333333 | Gama & Co | 100,00 | 21,05 | 121,05
- | -------- | ------------- | ------------- | ------------------------------------------ | -------- | ------- | ----------
 |  |  |  | IŠ VISO: PIRKĖJO POŽYMIS "B" | 255,00 | 53,60 | 308,60
 |  |  |  | IŠ VISO: | 415,00 | 80,90 | 495,90
)"));
}

TEST_F(InvcRegisterTest, AStopRequestEndsTheRun)
{
    vx::RunHooks hooks;
    // The answer is yes from the first question on, so the run must ask at least once and leave by
    // the exception. A stopped run thus cannot be taken for an empty register with a count of 0.
    hooks.stopRequested = [] { return true; };
    TReportGrids grids;
    EXPECT_THROW(rep_invc::runSalesRegister(ledger.files(), january(rep_invc::isDate), grids, nullptr, hooks),
                 vx::RunStopped);
}

TEST(InvcRegisterRows, TheRowListHoldsMoreThanACappedCollection)
{
    rep_invc::TInvCollection rows(16, rep_invc::isDays);
    for (int32_t i = 1; i <= 100000; ++i) {
        auto row = std::make_unique<rep_invc::psta_activity_class_type>();
        row->Rec.Date = 20240101;
        row->Rec.RecPos = i;
        // Insert takes over the row and has to return null each time. The rows share one date and
        // differ in RecPos alone, and their number is more than a 16-bit count could hold.
        EXPECT_EQ(rows.Insert(std::move(row)), nullptr);
    }
    EXPECT_EQ(rows.Count(), 100000);
}

}  // namespace

TEST_F(InvcRegisterTest, OnlyDebtsKeepsAnInvoiceWhoseDebtLineIsStillToBeMade)
{
    // SF-003 has no debt line; marked as waiting for it, it owes all of it.
    TVexaBtrieve& invoices = *ledger.files().Invoices;
    long_code_type number{};
    number.setRaw("SF-003");
    // The lookup makes SF-003 the current record; the mark is then set in that record's buffer and
    // UpdateRecord writes it back. The check must stay fatal, since after a failed lookup there is
    // no SF-003 to update.
    ASSERT_TRUE(vx::findEqual(invoices, keys::INVC::InvCode, number.Chars, sizeof number.Chars));
    vx::rec<invoice_header_record_type>(invoices).DebtPending = kDebtPending;
    invoices.UpdateRecord();
    SalesRegisterRequest r = january(rep_invc::isRevenue);
    r.Status = {false, true, false, true, false, false, false, false};
    r.OnlyDebts = true;
    const QString shown = body(r);
    // SF-003 comes in on its mark and SF-002 on its later payment, while SF-001, paid within the
    // period, stays out: the mark adds an invoice and does not switch the debt test off.
    EXPECT_TRUE(shown.contains(QStringLiteral("SF-003"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("SF-002"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("SF-001"))) << shown.toStdString();
}

// The purchase register's rows and report over the fixture ledger: every sort key in both
// forms as report dumps, the status and stock-state tests, the ranges, the VAT rules (only
// as a correction, exempt products, none at all), returns and the annulled purchase, the
// group rules, "Be sumų", the empty-report and nothing-found cases and the e-form rows.
#include "purchases/Rep_PrchReport.h"

#include "Rep_PrchFixture.h"
#include "purchases/Rep_InPcFile.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/ReportDump.h"

#include <gtest/gtest.h>

namespace {

using rep_prch::PrchSort;
using rep_prch::PurchaseRegisterRequest;
using vxtest::rawText;

// Googletest builds a new company and ledger for each test, so purchases one test adds are not
// seen by the others. run is the base: body cuts its dump down to the rows, and numbers cuts those
// down to purchase numbers.
class PrchRegisterTest : public ::testing::Test {
protected:
    void SetUp() override { ledger.addStandard(); }

    // The report's dump, and the count of purchases that passed the tests.
    QString run(const PurchaseRegisterRequest& aRequest, int* aCount = nullptr, vx::EFormValues* aEForm = nullptr)
    {
        TReportGrids grids;
        // The count is taken before the attribute range applies, so it can be above zero while no
        // row is listed; RangesAndTheNothingFoundCases gets 3 with an empty body.
        const int count = rep_prch::runPurchaseRegister(ledger.files(), aRequest, grids, aEForm, {});
        if (aCount)
            *aCount = count;
        // Nothing found gives an empty string, which keeps it apart from a report without rows,
        // whose dump still has total lines.
        return count == 0 ? QString() : vxtest::dumpReport(grids);
    }
    // The body rows alone.
    QString body(const PurchaseRegisterRequest& aRequest)
    {
        const QString dump = run(aRequest);
        const qsizetype at = dump.indexOf(QStringLiteral("[body]\n"));
        // Skips the 7 characters of the marker and its line end. Without the marker, as with the
        // empty dump, the text comes back unchanged.
        return at < 0 ? dump : dump.mid(at + 7);
    }
    // The purchase numbers listed (column 2 of the dated rows).
    QStringList numbers(const PurchaseRegisterRequest& aRequest)
    {
        QStringList out;
        for (const QString& line : body(aRequest).split(QLatin1Char('\n'))) {
            // A row starts with an empty cell, so the date is cells[1] and the number cells[2].
            // The dot picks out dated rows; rules and totals have none there. The product form has
            // the product code in cells[2], so this helper does not fit it.
            const QStringList cells = line.split(QStringLiteral(" | "));
            if (cells.size() > 2 && cells[1].contains(QLatin1Char('.')))
                out << cells[2];
        }
        return out;
    }
    static PurchaseRegisterRequest january(PrchSort aSort, bool aDeductible = false)
    {
        PurchaseRegisterRequest r = vxtest::RegisterLedger::january(aSort);
        r.Deductible = aDeductible;
        return r;
    }

    // Declared before the ledger, which keeps a reference to it: members are constructed in this
    // order and destroyed in reverse.
    vxtest::RunCompany company;
    vxtest::RegisterLedger ledger{company};
};

const char* const kRule = "- | -------- | ------------- | ------------- | ------------------------------------------ | "
                          "-------- | ------- | ----------";

// The prule mark stands for the product form's rule, whose fourth and fifth cells are blank; the
// rule mark serves the other forms.
QString withRules(const char* aRaw)
{
    QString s = rawText(aRaw);
    s.replace(QStringLiteral("<rule>"), QLatin1String(kRule));
    s.replace(QStringLiteral("<prule>"), QStringLiteral("- | -------- | ------------- |  |  | -------- | ------- | ----------"));
    return s;
}

// Compares the whole report, title and column formats included. The total 510,00 is 100 + 200 + 50
// + 10 + 50 + 100, without PS-007's 30. One of PS-008's two equal lines is exempt, so it shows
// half of its net 100 and half of its 110.5, which is 55,25, but its VAT stays whole at 10,50.
TEST_F(PrchRegisterTest, ByDateListsTwoPassesWithTheReturnsApart)
{
    // The annulled PS-007 is listed but in no total; PS-006 has no VAT; PS-008's VAT is a
    // correction only, so its exempt half carries none; PS-009 and PS-010 lie outside.
    EXPECT_TRUE(vxtest::reportMatches(
        [&] {
            TReportGrids g;
            rep_prch::runPurchaseRegister(ledger.files(), january(rep_prch::psDate), g, nullptr, {});
            return g;
        }(),
        withRules(R"(
[title]
Įsigijimo sąskaitų ataskaita 2024.01.01 : 2024.01.31
[columns]
 |  |  |  | NUMBER0.00 | NUMBER0.00 | NUMBER0.00
[page header]
<rule>
 | Data | Sąskaitos Nr. | PVM kodas | Tiekėjas | Kaina | PVM | Viso
<rule>
[body]
 | 2024.01.05 | PS-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.10 | PS-002 | 222222 | Beta, UAB | 200,00 | 42,00 | 242,00
 | 2024.01.12 | PS-003 |  | NEZIN | 50,00 | 10,50 | 60,50
 | 2024.01.18 | PS-005 | 333333 | Gama & Co | 10,00 | 2,10 | 12,10
 | 2024.01.22 | PS-007 | 333333 | Gama & Co | 30,00 | 6,30 | 36,30
 | 2024.01.25 | PS-008 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 55,25
 | 2024.01.28 | PS-011 | 333333 | Gama & Co | 100,00 | 21,00 | 121,00
<rule>
 |  |  |  | IŠ VISO: | 510,00 | 107,10 | 611,85
mNewPage
 |  |  |  | GRĄŽINIMAI
 | 2024.01.15 | GR-004 | LT111111111 | Alfa UAB | 20,00 | 4,20 | 24,20
<rule>
 |  |  |  | IŠ VISO: | 20,00 | 4,20 | 24,20
)")));
}

// A group of one row still gets a subtotal by supplier and by store, as BETA shows, but by product
// and attribute it closes with a rule alone, as PR0 and NEZIN show. The annulled PS-007 stays out
// of subtotals too: GAMA's 110,00 is 10 + 100.
TEST_F(PrchRegisterTest, EachSortKeyInBothForms)
{
    // The same purchases give different totals by key. PS-002 has lines in both stores and counts
    // whole in each, so the store total is 460 + 250 = 710 against 510 by date. By product, PS-008
    // is split by line cost: PR0 and PR1 each get 50 and 5,25 of the VAT, and the exempt half
    // counts, so the cost comes to 560. The deductible form by date nets the return: 510 - 20 =
    // 490.
    const struct {
        const char* name;
        PrchSort sort;
        bool deductible;
        const char* body;
    } cases[] = {
        {"date, deductible: one pass, the return negative", rep_prch::psDate, true, R"(
 | 2024.01.05 | PS-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.10 | PS-002 | 222222 | Beta, UAB | 200,00 | 42,00 | 242,00
 | 2024.01.12 | PS-003 |  | NEZIN | 50,00 | 10,50 | 60,50
 | 2024.01.15 | GR-004 | LT111111111 | Alfa UAB | -20,00 | -4,20 | -24,20
 | 2024.01.18 | PS-005 | 333333 | Gama & Co | 10,00 | 2,10 | 12,10
 | 2024.01.22 | PS-007 | 333333 | Gama & Co | 30,00 | 6,30 | 36,30
 | 2024.01.25 | PS-008 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 55,25
 | 2024.01.28 | PS-011 | 333333 | Gama & Co | 100,00 | 21,00 | 121,00
<rule>
 |  |  |  | IŠ VISO: | 490,00 | 102,90 | 587,65
)"},
        {"supplier: named groups, the one without card by its code", rep_prch::psSupplier, false, R"(
 | 2024.01.05 | PS-001 |  |  | 100,00 | 21,00 | 121,00
 | 2024.01.15 | GR-004 |  |  | -20,00 | -4,20 | -24,20
 | 2024.01.25 | PS-008 |  |  | 50,00 | 10,50 | 55,25
<rule>
 |  |  | LT111111111 | Alfa UAB | 130,00 | 27,30 | 152,05
 | 2024.01.10 | PS-002 |  |  | 200,00 | 42,00 | 242,00
<rule>
 |  |  | 222222 | Beta, UAB | 200,00 | 42,00 | 242,00
 | 2024.01.18 | PS-005 |  |  | 10,00 | 2,10 | 12,10
 | 2024.01.22 | PS-007 |  |  | 30,00 | 6,30 | 36,30
 | 2024.01.28 | PS-011 |  |  | 100,00 | 21,00 | 121,00
<rule>
 |  |  | 333333 | Gama & Co | 110,00 | 23,10 | 133,10
 | 2024.01.12 | PS-003 |  |  | 50,00 | 10,50 | 60,50
<rule>
 |  |  |  | TIEKĖJAS: "NEZIN" | 50,00 | 10,50 | 60,50
 |  |  |  | IŠ VISO: | 490,00 | 102,90 | 587,65
)"},
        {"store: a row per store, PS-011's lines end at its empty line", rep_prch::psStore, false, R"(
 | 2024.01.05 | PS-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.10 | PS-002 | 222222 | Beta, UAB | 200,00 | 42,00 | 242,00
 | 2024.01.18 | PS-005 | 333333 | Gama & Co | 10,00 | 2,10 | 12,10
 | 2024.01.22 | PS-007 | 333333 | Gama & Co | 30,00 | 6,30 | 36,30
 | 2024.01.25 | PS-008 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 55,25
 | 2024.01.28 | PS-011 | 333333 | Gama & Co | 100,00 | 21,00 | 121,00
<rule>
 |  |  |  | IŠ VISO: SANDĖLIS "S1" | 460,00 | 96,60 | 551,35
 | 2024.01.10 | PS-002 | 222222 | Beta, UAB | 200,00 | 42,00 | 242,00
 | 2024.01.12 | PS-003 |  | NEZIN | 50,00 | 10,50 | 60,50
<rule>
 |  |  |  | IŠ VISO: SANDĖLIS "S2" | 250,00 | 52,50 | 302,50
 |  |  |  | IŠ VISO: | 710,00 | 149,10 | 853,85
mNewPage
 |  |  |  | GRĄŽINIMAI
 | 2024.01.15 | GR-004 | LT111111111 | Alfa UAB | 20,00 | 4,20 | 24,20
<rule>
 |  |  |  | IŠ VISO: SANDĖLIS "S1" | 20,00 | 4,20 | 24,20
 |  |  |  | IŠ VISO: | 20,00 | 4,20 | 24,20
)"},
        {"store, deductible", rep_prch::psStore, true, R"(
 | 2024.01.05 | PS-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.10 | PS-002 | 222222 | Beta, UAB | 200,00 | 42,00 | 242,00
 | 2024.01.15 | GR-004 | LT111111111 | Alfa UAB | -20,00 | -4,20 | -24,20
 | 2024.01.18 | PS-005 | 333333 | Gama & Co | 10,00 | 2,10 | 12,10
 | 2024.01.22 | PS-007 | 333333 | Gama & Co | 30,00 | 6,30 | 36,30
 | 2024.01.25 | PS-008 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 55,25
 | 2024.01.28 | PS-011 | 333333 | Gama & Co | 100,00 | 21,00 | 121,00
<rule>
 |  |  |  | IŠ VISO: SANDĖLIS "S1" | 440,00 | 92,40 | 527,15
 | 2024.01.10 | PS-002 | 222222 | Beta, UAB | 200,00 | 42,00 | 242,00
 | 2024.01.12 | PS-003 |  | NEZIN | 50,00 | 10,50 | 60,50
<rule>
 |  |  |  | IŠ VISO: SANDĖLIS "S2" | 250,00 | 52,50 | 302,50
 |  |  |  | IŠ VISO: | 690,00 | 144,90 | 829,65
)"},
        {"product: shares of cost and VAT, one-row groups without subtotal", rep_prch::psProduct, false, R"(
 | 2024.01.25 | PR0 |  | 1,0 | 50,00 | 5,25 | 55,25
<prule>
 | 2024.01.05 | PR1 |  | 1,0 | 100,00 | 21,00 | 121,00
 | 2024.01.10 | PR1 |  | 1,0 | 100,00 | 21,00 | 121,00
 | 2024.01.18 | PR1 |  | 1,0 | 10,00 | 2,10 | 12,10
 | 2024.01.22 | PR1 |  | 1,0 | 30,00 | 6,30 | 36,30
 | 2024.01.25 | PR1 |  | 1,0 | 50,00 | 5,25 | 55,25
 | 2024.01.28 | PR1 |  | 1,0 | 100,00 | 21,00 | 121,00
<prule>
 |  |  | IŠ VISO: | 5 | 360,00 | 70,35 | 430,35
 | 2024.01.10 | PR2 |  | 1,0 | 100,00 | 21,00 | 121,00
 | 2024.01.12 | PR2 |  | 1,0 | 50,00 | 10,50 | 60,50
<prule>
 |  |  | IŠ VISO: | 2 | 150,00 | 31,50 | 181,50
 | IŠ VISO: |  |  | 8 | 560,00 | 107,10 | 667,10
mNewPage
 |  |  |  | GRĄŽINIMAI
 | 2024.01.15 | PR1 |  | 1,0 | 20,00 | 4,20 | 24,20
<prule>
 | IŠ VISO: |  |  | 1 | 20,00 | 4,20 | 24,20
)"},
        {"product, deductible", rep_prch::psProduct, true, R"(
 | 2024.01.25 | PR0 |  | 1,0 | 50,00 | 5,25 | 55,25
<prule>
 | 2024.01.05 | PR1 |  | 1,0 | 100,00 | 21,00 | 121,00
 | 2024.01.10 | PR1 |  | 1,0 | 100,00 | 21,00 | 121,00
 | 2024.01.15 | PR1 |  | 1,0 | 20,00 | 4,20 | 24,20
 | 2024.01.18 | PR1 |  | 1,0 | 10,00 | 2,10 | 12,10
 | 2024.01.22 | PR1 |  | 1,0 | 30,00 | 6,30 | 36,30
 | 2024.01.25 | PR1 |  | 1,0 | 50,00 | 5,25 | 55,25
 | 2024.01.28 | PR1 |  | 1,0 | 100,00 | 21,00 | 121,00
<prule>
 |  |  | IŠ VISO: | 6 | 380,00 | 74,55 | 454,55
 | 2024.01.10 | PR2 |  | 1,0 | 100,00 | 21,00 | 121,00
 | 2024.01.12 | PR2 |  | 1,0 | 50,00 | 10,50 | 60,50
<prule>
 |  |  | IŠ VISO: | 2 | 150,00 | 31,50 | 181,50
 | IŠ VISO: |  |  | 9 | 580,00 | 111,30 | 691,30
)"},
        {"attribute: the supplier without card first, a group of one without subtotal", rep_prch::psProperty,
         false, R"(
 | 2024.01.12 | PS-003 |  | NEZIN | 50,00 | 10,50 | 60,50
<rule>
 | 2024.01.05 | PS-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.25 | PS-008 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 55,25
<rule>
 |  |  |  | IŠ VISO: TIEKĖJO POŽYMIS "A" | 150,00 | 31,50 | 176,25
 | 2024.01.10 | PS-002 | 222222 | Beta, UAB | 200,00 | 42,00 | 242,00
 | 2024.01.18 | PS-005 | 333333 | Gama & Co | 10,00 | 2,10 | 12,10
 | 2024.01.22 | PS-007 | 333333 | Gama & Co | 30,00 | 6,30 | 36,30
 | 2024.01.28 | PS-011 | 333333 | Gama & Co | 100,00 | 21,00 | 121,00
<rule>
 |  |  |  | IŠ VISO: TIEKĖJO POŽYMIS "B" | 310,00 | 65,10 | 375,10
 |  |  |  | IŠ VISO: | 510,00 | 107,10 | 611,85
mNewPage
 |  |  |  | GRĄŽINIMAI
 | 2024.01.15 | GR-004 | LT111111111 | Alfa UAB | 20,00 | 4,20 | 24,20
<rule>
 |  |  |  | IŠ VISO: | 20,00 | 4,20 | 24,20
)"},
        {"attribute, deductible", rep_prch::psProperty, true, R"(
 | 2024.01.12 | PS-003 |  | NEZIN | 50,00 | 10,50 | 60,50
<rule>
 | 2024.01.05 | PS-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.15 | GR-004 | LT111111111 | Alfa UAB | -20,00 | -4,20 | -24,20
 | 2024.01.25 | PS-008 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 55,25
<rule>
 |  |  |  | IŠ VISO: TIEKĖJO POŽYMIS "A" | 130,00 | 27,30 | 152,05
 | 2024.01.10 | PS-002 | 222222 | Beta, UAB | 200,00 | 42,00 | 242,00
 | 2024.01.18 | PS-005 | 333333 | Gama & Co | 10,00 | 2,10 | 12,10
 | 2024.01.22 | PS-007 | 333333 | Gama & Co | 30,00 | 6,30 | 36,30
 | 2024.01.28 | PS-011 | 333333 | Gama & Co | 100,00 | 21,00 | 121,00
<rule>
 |  |  |  | IŠ VISO: TIEKĖJO POŽYMIS "B" | 310,00 | 65,10 | 375,10
 |  |  |  | IŠ VISO: | 490,00 | 102,90 | 587,65
)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body(january(c.sort, c.deductible)), withRules(c.body));
    }
    // The supplier key lists every status in one pass in either form.
    EXPECT_EQ(body(january(rep_prch::psSupplier, true)), body(january(rep_prch::psSupplier)));
}

TEST_F(PrchRegisterTest, ColumnHeadersByKey)
{
    // The store form prints no column header, so the two markers follow each other directly.
    const QString store = run(january(rep_prch::psStore));
    EXPECT_TRUE(store.contains(QStringLiteral("[page header]\n[body]"))) << qPrintable(store);
    const QString product = run(january(rep_prch::psProduct));
    EXPECT_TRUE(product.contains(QStringLiteral("\n | Data | Prekė |  | Kiekis | Kaina | PVM | Viso\n")))
        << qPrintable(product);
}

TEST_F(PrchRegisterTest, StatusAndStockStateBoxes)
{
    using B = rep_prch::PrchStatusBox;
    // A 'G' purchase falls under one of two boxes by its mode: PS-001 with 'G' and the annulled
    // PS-007 with 'a' under sbOpen, PS-005 with 'P' under sbNot. Status 'P' comes under sbForward,
    // 'A' under sbClosed and 'N' under sbReturned.
    const struct {
        const char* name;
        std::vector<B> boxes;
        QStringList listed;
    } cases[] = {
        // PS-005 is 'G' with its goods not yet received; PS-006 (moved) has no VAT.
        {"received only", {rep_prch::sbOpen}, {"PS-001", "PS-007", "PS-008", "PS-011"}},
        {"not received only", {rep_prch::sbNot}, {"PS-005"}},
        {"prepared", {rep_prch::sbForward}, {"PS-003"}},
        {"paid", {rep_prch::sbClosed}, {"PS-002"}},
        {"returned", {rep_prch::sbReturned}, {"GR-004"}},
        {"moved", {rep_prch::sbMoved}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseRegisterRequest r = january(rep_prch::psDate);
        // The default request lets every status in the ledger through, so the boxes are cleared
        // before those of the case are set.
        r.Status.fill(false);
        for (B b : c.boxes)
            r.Status[std::size_t(b)] = true;
        EXPECT_EQ(numbers(r), c.listed);
    }
}

TEST_F(PrchRegisterTest, PurchasesWithoutVatAndTheCorrectionShare)
{
    PurchaseRegisterRequest r = january(rep_prch::psDate);
    r.WithoutVat = true;
    const QString list = body(r);
    EXPECT_TRUE(list.contains(QStringLiteral(" | 2024.01.20 | PS-006 | 222222 | Beta, UAB | 100,00 | 0,00 | 100,00\n")))
        << qPrintable(list);
    // Counted whole when purchases without VAT count.
    EXPECT_TRUE(list.contains(QStringLiteral(" | 2024.01.25 | PS-008 | LT111111111 | Alfa UAB | 100,00 | 10,50 | 110,50\n")))
        << qPrintable(list);
}

TEST_F(PrchRegisterTest, OnlyPurchasesInTheLedger)
{
    PurchaseRegisterRequest r = january(rep_prch::psDate);
    r.OnlyGl = true;
    EXPECT_FALSE(numbers(r).contains(QStringLiteral("PS-003")));
    EXPECT_TRUE(numbers(r).contains(QStringLiteral("PS-001")));
}

TEST_F(PrchRegisterTest, RangesAndTheNothingFoundCases)
{
    // Starts at a value no run should yield, so the 0 expected below has to come from run.
    int count = -1;
    PurchaseRegisterRequest r = january(rep_prch::psDate);
    r.FrDate = r.ToDate = 20240301;
    EXPECT_TRUE(run(r, &count).isEmpty());
    EXPECT_EQ(count, 0);

    // An empty upper number lets no purchase through.
    r = january(rep_prch::psSupplier);
    // An empty upper end is not an open one: it sorts below every purchase number.
    r.ToInvoice.clear();
    run(r, &count);
    EXPECT_EQ(count, 0);

    // Purchases counted but all dropped by the attribute range: an empty report.
    r = january(rep_prch::psDate);
    // ALFA has attribute A, so the range B to B drops all three of its January purchases, PS-001,
    // PS-008 and GR-004, after they are counted.
    r.FrCustomer = r.ToCustomer = QStringLiteral("ALFA");
    r.FrPty = r.ToPty = QStringLiteral("B");
    // Both passes still write their total line, but with no rule above it and no sums.
    EXPECT_EQ(body(r), withRules(R"(
 |  |  |  | IŠ VISO:
mNewPage
 |  |  |  | GRĄŽINIMAI
 |  |  |  | IŠ VISO:
)"));
    run(r, &count);
    EXPECT_EQ(count, 3);

    // An empty upper attribute: only suppliers without one, and those without a card.
    r = january(rep_prch::psDate);
    r.ToPty.clear();
    EXPECT_EQ(numbers(r), QStringList{QStringLiteral("PS-003")});

    r = january(rep_prch::psDate);
    // Both ends count, so PS-002 and PS-005 are listed. The supplier range still runs to NEZIN, so
    // PS-003 stays in although its supplier has no card.
    r.FrInvoice = QStringLiteral("PS-002");
    r.ToInvoice = QStringLiteral("PS-005");
    r.FrCustomer = QStringLiteral("BETA");
    EXPECT_EQ(numbers(r), (QStringList{QStringLiteral("PS-002"), QStringLiteral("PS-003"), QStringLiteral("PS-005")}));
}

TEST_F(PrchRegisterTest, SupplierGroupsWithoutSumsAndASingleSupplier)
{
    PurchaseRegisterRequest r = january(rep_prch::psSupplier);
    // With both ends on one supplier the subtotal is left out and the grand total stands alone,
    // though the rows still leave the supplier cells blank.
    r.FrCustomer = r.ToCustomer = QStringLiteral("BETA");
    EXPECT_EQ(body(r), withRules(R"(
 | 2024.01.10 | PS-002 |  |  | 200,00 | 42,00 | 242,00
<rule>
 |  |  |  | IŠ VISO: | 200,00 | 42,00 | 242,00
)"));

    r = january(rep_prch::psSupplier);
    r.FrCustomer = QStringLiteral("ALFA");
    r.ToCustomer = QStringLiteral("BETA");
    // Rows keep the supplier order, so ALFA's PS-008 of 25 January comes before BETA's PS-002 of
    // 10 January. With no subtotal to name the supplier, each row carries the code and name
    // itself. The total is still 130 + 200 = 330,00.
    r.WithoutSums = true;
    EXPECT_EQ(body(r), withRules(R"(
 | 2024.01.05 | PS-001 | LT111111111 | Alfa UAB | 100,00 | 21,00 | 121,00
 | 2024.01.15 | GR-004 | LT111111111 | Alfa UAB | -20,00 | -4,20 | -24,20
 | 2024.01.25 | PS-008 | LT111111111 | Alfa UAB | 50,00 | 10,50 | 55,25
 | 2024.01.10 | PS-002 | 222222 | Beta, UAB | 200,00 | 42,00 | 242,00
<rule>
 |  |  |  | IŠ VISO: | 330,00 | 69,30 | 394,05
)"));
}

TEST_F(PrchRegisterTest, ProductSharesOfOnePurchase)
{
    // Two lines of one product make one row over both; a purchase of lines without cost
    // gives each product the whole VAT; modes other than 'P' and 'T' total the cost alone.
    ledger.card("2010", "PR3", "S1", "P21");
    // PR1 costs 1 x 100 + 2 x 50 = 200 and PR3 costs 50, so of the 63 VAT PR1 takes 63 x 200 / 250
    // = 50,40 and PR3 takes 12,60. The row totals are cost plus that share, 250,40 and 62,60.
    ledger.add({"PS-020", "ALFA", 20240129, 'G', 'G', 363, 63, "P21", 0, 20,
                {{"PR1", "S1", 10000}, {"PR3", "S1", 5000}, {"PR1", "S1", 5000, 2}}});
    // R21 has mode 'r', so the total is the cost alone, here zero, and zero cells print blank.
    // With no cost to divide by, both products show the full 2,10, which brings the VAT total to
    // 63 + 2 x 2,10 = 67,20.
    ledger.add({"PS-021", "ALFA", 20240130, 'G', 'G', 12.1, 2.1, "R21", 0, 21, {{"PR1", "S1", 0}, {"PR3", "S1", 0}}});
    PurchaseRegisterRequest r = january(rep_prch::psProduct);
    r.FrInvoice = QStringLiteral("PS-020");
    r.ToInvoice = QStringLiteral("PS-021");
    // Quantities add up like the money: 3 + 1 = 4 for PR1, 1 + 1 = 2 for PR3, 6 in all. No return
    // is in the range, so the second pass is a heading and a bare total.
    EXPECT_EQ(body(r), withRules(R"(
 | 2024.01.29 | PR1 |  | 3,0 | 200,00 | 50,40 | 250,40
 | 2024.01.30 | PR1 |  | 1,0 |  | 2,10
<prule>
 |  |  | IŠ VISO: | 4 | 200,00 | 52,50 | 250,40
 | 2024.01.29 | PR3 |  | 1,0 | 50,00 | 12,60 | 62,60
 | 2024.01.30 | PR3 |  | 1,0 |  | 2,10
<prule>
 |  |  | IŠ VISO: | 2 | 50,00 | 14,70 | 62,60
 | IŠ VISO: |  |  | 6 | 250,00 | 67,20 | 313,00
mNewPage
 |  |  |  | GRĄŽINIMAI
 | IŠ VISO:
)"));
}

// Six cells, each followed by the separator.
QString entry(const QStringList& aCells)
{
    // The last cell gets its end mark too, and so does an empty one, such as the code of PS-003;
    // marks placed only between cells would not match.
    QString s;
    for (const QString& c : aCells)
        s += c + QChar(vx::kEFormCellEnd);
    return s;
}

TEST_F(PrchRegisterTest, EFormRowsCarryOneMinusOnReturnsAndTheSupplier)
{
    // Under the supplier key the report leaves the supplier to the subtotal; the tax form
    // still gets it on every row.
    vx::EFormValues values;
    run(january(rep_prch::psSupplier), nullptr, &values);
    // Eight is the number of purchases the supplier report lists. ASSERT stops the test here,
    // before a missing row is indexed.
    ASSERT_EQ(values.Rows.size(), 8);
    // Rows come in report order, so ALFA's return stands second, after PS-001.
    EXPECT_EQ(values.Rows[1].Date, 20240115);
    // The supplier report already shows this return as -20,00; the form must not turn the sign a
    // second time.
    EXPECT_EQ(values.Rows[1].Entry, entry({"2024.01.15", "GR-004", "LT111111111", "Alfa UAB", "-20,00", "-4,20"}));

    vx::EFormValues byDate;
    run(january(rep_prch::psDate), nullptr, &byDate);
    ASSERT_EQ(byDate.Rows.size(), 8);
    // Returns are the last pass under the date key, so GR-004 comes last. The report prints 20,00
    // there, while the form's row has the minus.
    EXPECT_EQ(byDate.Rows.last().Entry, entry({"2024.01.15", "GR-004", "LT111111111", "Alfa UAB", "-20,00", "-4,20"}));
    EXPECT_EQ(byDate.Rows[2].Entry, entry({"2024.01.12", "PS-003", "", "NEZIN", "50,00", "10,50"}));
}

}  // namespace

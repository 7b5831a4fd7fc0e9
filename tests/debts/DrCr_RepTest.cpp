// The debts report on a small company of its own: each order's dump with the default options
// and the combinations that change rows (documents, due dates, overdue only, paid, nettings),
// the errors of the data, the nettings' mends, the open documents against a model script,
// and the dialog.
#include "debts/DrCr_Rep.h"

#include "data/DUtils.h"
#include "data/DocumentFile.h"
#include "data/DrCr_Dat.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "debts/DebtNetting.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "support/CustomerFiles.h"
#include "support/ModelScript.h"
#include "support/QtPrint.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

using namespace Qt::StringLiterals;
using vx::DebtsDocs;
using vx::DebtsNegatives;
using vx::DebtsOrder;
using vx::DebtsReportRequest;
using vx::DebtsTerm;
using vxtest::units;

// Dates here are integers of the form yyyymmdd. The whole data set is laid around this one: ALFA's
// line of 20240410 falls after it and has to stay out of each balance, and SF-11 and SF-12 fall
// due on it and one day after it. Moving it changes nearly every expected dump below.
constexpr int32_t kRepToDate = 20240331;

// Fixture holding one small set of customers, documents and cards for the report tests. A test
// takes a request from request(), changes the options it is about, and compares the result of
// build() or body() with a literal dump, so a change to the data in addDebts() has to be carried
// into those dumps by hand.
class DebtsReport : public vxtest::RunCompanyTest {
protected:
    // The ledger comes first, because the report stops on a card whose account is not in the
    // chart. The customers, documents, cards and lines then go in under one transaction, committed
    // once the set is complete.
    void SetUp() override
    {
        addStandardLedger();
        vx::TransactionScope written(file(dbCUST));
        addDebts();
        written.Commit();
    }

    // Balances as of the to-date, which the tests rely on: ALFA 1000 - 600 + 400 + 250 = 1050,
    // BETA -300 + 100 = -200, DELTA 80, EPSI 92,59, GAMA 30 - 50 = -20, OMEGA -70 and ZETA 300 -
    // 350 = -50, together 882,59. A positive balance is owed to the company, a negative one by it.
    void addDebts()
    {
        // The fourth value is the attribute used for grouping and for the FrPty and ToPty range.
        // The fifth, where given, is the customer's own term in days. ALFA's 10 has no effect in
        // the dumps, since its invoices carry their own days: SF-10 of February 1 is due on March
        // 2, not on February 11.
        debts.addCustomer({"ALFA", "", 0, "VILNIUS", "10"});
        debts.addCustomer({"BETA", "", 0, "KAUNAS"});
        debts.addCustomer({"DELTA", "", 0, "KAUNAS", "45"});
        debts.addCustomer({"EPSI", "", 0, "UZSIENIS"});
        debts.addCustomer({"GAMA", "", 0, "VILNIUS"});
        debts.addCustomer({"OMEGA", "", 0, "KAUNAS"});
        debts.addCustomer({"ZETA", "", 0, "VILNIUS"});
        // The last argument is the number of days until the document is due, counted on the
        // calendar: February 1 plus 30 days is March 2 in the leap year 2024. A document with 0
        // days, as P-31, prints dashes instead of a due date.
        debts.addInvoice("SF-10", "ALFA", 20240201, 30);
        debts.addInvoice("SF-11", "ALFA", 20240310, 21);  // due on the to-date
        debts.addInvoice("SF-12", "ALFA", 20240315, 17);  // due the day after
        debts.addInvoice("SF-60", "EPSI", 20240301, 60);
        debts.addPurchase("P-20", "BETA", 20240210, 20);
        debts.addPurchase("P-31", "GAMA", 20240120, 0);

        // Three invoices and a payment, and one after the to-date.
        debts.addCard('C', "2410", "ALFA");
        // The first amount raises the debt of the card and the second lowers it, whichever side
        // the card is on. The sign comes from the side: 1000 here prints as 1000,00 on a debtor
        // account, while BETA's 300 on account 4430 prints as -300,00.
        debts.addLine('C', "2410", "ALFA", 1, 20240201, units(1000), 0, {.DocKind = dbINVC, .Doc = "SF-10"});
        debts.addLine('C', "2410", "ALFA", 2, 20240305, 0, units(600), {.DocKind = dbMPTH, .Doc = "MP-10"});
        debts.addLine('C', "2410", "ALFA", 3, 20240310, units(400), 0, {.DocKind = dbINVC, .Doc = "SF-11"});
        debts.addLine('C', "2410", "ALFA", 4, 20240315, units(250), 0, {.DocKind = dbINVC, .Doc = "SF-12"});
        debts.addLine('C', "2410", "ALFA", 5, 20240410, units(999), 0, {.DocKind = dbINVC, .Doc = "SF-13"});
        // A supplier's purchase partly paid, on a creditor account.
        debts.addCard('C', "4430", "BETA");
        debts.addLine('C', "4430", "BETA", 1, 20240210, units(300), 0, {.DocKind = dbPCHD, .Doc = "P-20"});
        debts.addLine('C', "4430", "BETA", 2, 20240301, 0, units(100), {.DocKind = dbMPTH, .Doc = "MP-20"});
        // A debt whose document is not stored: due by the customer's 45 days, after the to-date.
        debts.addCard('L', "2410", "DELTA");
        debts.addLine('L', "2410", "DELTA", 1, 20240320, units(80), 0, {.Doc = "SF-40"});
        // 100 USD at 1,08 for one euro.
        debts.addCard('C', "2410", "EPSI");
        // The first amount is in the books' currency, 100 / 1.08 = 92.59 after rounding, and
        // CashDB keeps the 100 in dollars. The reports are expected to print 92,59, so a dump
        // showing 100,00 would mean that the wrong one of the two was taken.
        debts.addLine('C', "2410", "EPSI", 1, 20240301, RunCompany::money(92.59), 0,
                      {.DocKind = dbINVC, .Doc = "SF-60", .Currency = "USD", .Rate = 1.08f, .CashDB = units(100)});
        // What the company owes, on a card of kind 'D'.
        debts.addCard('D', "4480", "GAMA");
        debts.addLine('D', "4480", "GAMA", 1, 20240120, units(50), 0, {.DocKind = dbPCHD, .Doc = "P-31"});
        // ... and what it owes on a debtor card: a net creditor.
        debts.addCard('C', "2410", "GAMA");
        debts.addLine('C', "2410", "GAMA", 1, 20240205, units(30), 0, {.Doc = "SF-32"});
        // A creditor of group 'K'.
        debts.addCard('C', "90", "OMEGA");
        debts.addLine('C', "90", "OMEGA", 1, 20240215, units(70), 0, {.Doc = "S-70"});
        // Settled with an overpayment.
        debts.addCard('C', "2410", "ZETA");
        debts.addLine('C', "2410", "ZETA", 1, 20240110, units(300), 0, {.DocKind = dbINVC, .Doc = "SF-50"});
        debts.addLine('C', "2410", "ZETA", 2, 20240125, 0, units(350), {.DocKind = dbMPTH, .Doc = "MP-50"});
    }

    // The pointers refer to the files opened by the fixture, which remain its own. The defaults
    // and the build both read through this set, so they see the same data.
    vx::DebtReportFiles files()
    {
        return {&file(dbCUST), &file(dbACCT), &file(dbDCHD), &file(dbDCLN), &file(dbINVC), &file(dbPCHD)};
    }
    DebtsReportRequest request(DebtsOrder aOrder = DebtsOrder::Customer)
    {
        // The defaults read the files for their ranges, so a customer or card added by a test
        // before this call can widen them. A request made earlier keeps the old bounds.
        DebtsReportRequest r = vx::debtsReportDefaults(files(), kRepToDate);
        r.Order = aOrder;
        return r;
    }
    // Builds into fresh grids on each call, so two builds in one test share no rows. The count of
    // customers taken is passed back only when the caller asks for it. An error of the data leaves
    // as an exception, and then aCount is not written.
    TReportGrids build(const DebtsReportRequest& aRequest, int* aCount = nullptr)
    {
        TReportGrids g;
        const int n = vx::buildDebtsReport(files(), aRequest, g, {});
        if (aCount)
            *aCount = n;
        return g;
    }
    // The body as the dump writes it.
    QString body(const DebtsReportRequest& aRequest)
    {
        // Cuts off the title, the columns and the page header, which only the tests using
        // reportMatches compare. Titles and headings of the second and later sections are rows of
        // the body and stay in the text, while those of the first section are not in it.
        const QString dump = vxtest::dumpReport(build(aRequest));
        return dump.mid(dump.indexOf(QStringLiteral("[body]")));
    }

    vxtest::CustomerFiles debts{*this};
    // The display rate is held for the life of the fixture, so it covers the build and also the
    // dump, which is made after the build has returned.
    vx::MoneyDisplayRateScope books{0};
};

#ifndef VX_OPEN_DOCS_MODEL
#error "VX_OPEN_DOCS_MODEL names the model script"
#endif


// ---- by customer ----

TEST_F(DebtsReport, ByCustomerBalancesUnderTheTitleOfDebtors)
{
    // With no documents and no terms asked for, each customer is one row with its balance over all
    // its cards. GAMA's two cards thus give one row of -20,00, and the negative customers stay in
    // this order although the title names debtors.
    int count = 0;
    EXPECT_TRUE(vxtest::reportMatches(build(request(), &count), uR"(
[title]
2024.03.31 SKOLININKAI
[columns]
 |  | mRight NUMBER0.00
[page header]
 | ---------- | ------------------------------------------ | --------
 | Kodas | Klientas | Skola
 | ---------- | ------------------------------------------ | --------
[body]
 | ALFA | Klientas ALFA | 1050,00
 | BETA | Klientas BETA | -200,00
 | DELTA | Klientas DELTA | 80,00
 | EPSI | Klientas EPSI | 92,59
 | GAMA | Klientas GAMA | -20,00
 | OMEGA | Klientas OMEGA | -70,00
 | ZETA | Klientas ZETA | -50,00
 | -------- | -------- | --------
 |  | IŠ VISO: | 882,59
)"_s));
    EXPECT_EQ(count, 7);  // customers taken
}

// SF-11 is due on the to-date and overdue, SF-12 a day later and left out of the overdue
// sum; DELTA's only line, not yet due by its 45 days, still shows; EPSI's dollars show in
// euro; a balance equal to the last line listed has no "VISO".
TEST_F(DebtsReport, ByCustomerDocumentsWithTheirDueDates)
{
    // The last column of a "VISO" row is the overdue part of the balance. For ALFA it is 1000 -
    // 600 + 400 = 800, without the 250 of SF-12. The grand total is 800 - 200 - 20 - 70 - 50 =
    // 460: OMEGA and ZETA count in it though they have no "VISO" row, and DELTA and EPSI are not
    // yet due.
    DebtsReportRequest r = request();
    r.Docs = DebtsDocs::Yes;
    r.Term = DebtsTerm::Yes;
    EXPECT_EQ(body(r), uR"([body]
 | ALFA | Klientas ALFA | 1000,00 | 2024.02.01 | 2024.03.02 | SF-10
 |  |  | -600,00 | 2024.03.05 | ------- | MP MP-10
 |  |  | 400,00 | 2024.03.10 | 2024.03.31 | SF-11
 |  | VISO | 1050,00 |  | 800,00
 | BETA | Klientas BETA | -300,00 | 2024.02.10 | 2024.03.01 | P-20
 |  |  | 100,00 | 2024.03.01 | ------- | MP MP-20
 |  | VISO | -200,00 |  | -200,00
 | DELTA | Klientas DELTA | 80,00 | 2024.03.20 | ------- | SF-40
 | EPSI | Klientas EPSI | 92,59 | 2024.03.01 | ------- | SF-60
 | GAMA | Klientas GAMA | -50,00 | 2024.01.20 | ------- | P-31
 |  |  | 30,00 | 2024.02.05 | ------- | SF-32
 |  | VISO | -20,00 |  | -20,00
 | OMEGA | Klientas OMEGA | -70,00 | 2024.02.15 | ------- | S-70
 | ZETA | Klientas ZETA | -50,00
 | -------- | -------- | -------- | -------- | -------- | --------
 |  | IŠ VISO: | 882,59 |  | 460,00
)"_s);

    // Leaving payments out hides their rows but not their effect. ALFA lists 1000, 400 and 250 and
    // still closes with 1050, because MP-10's 600 is in the balance. BETA keeps its "VISO" row,
    // since -200 differs from the one line listed, -300. With all terms, the due dates after the
    // to-date are printed too, such as SF-12's April 1.
    r.Docs = DebtsDocs::NoPayments;
    r.Term = DebtsTerm::All;
    EXPECT_EQ(body(r), uR"([body]
 | ALFA | Klientas ALFA | 1000,00 | 2024.02.01 | 2024.03.02 | SF-10
 |  |  | 400,00 | 2024.03.10 | 2024.03.31 | SF-11
 |  |  | 250,00 | 2024.03.15 | 2024.04.01 | SF-12
 |  | VISO | 1050,00 |  | 800,00
 | BETA | Klientas BETA | -300,00 | 2024.02.10 | 2024.03.01 | P-20
 |  | VISO | -200,00 |  | -200,00
 | DELTA | Klientas DELTA | 80,00 | 2024.03.20 | 2024.05.04 | SF-40
 | EPSI | Klientas EPSI | 92,59 | 2024.03.01 | 2024.04.30 | SF-60
 | GAMA | Klientas GAMA | -50,00 | 2024.01.20 | ------- | P-31
 |  |  | 30,00 | 2024.02.05 | ------- | SF-32
 |  | VISO | -20,00 |  | -20,00
 | OMEGA | Klientas OMEGA | -70,00 | 2024.02.15 | ------- | S-70
 | ZETA | Klientas ZETA | -50,00
 | -------- | -------- | -------- | -------- | -------- | --------
 |  | IŠ VISO: | 882,59 |  | 460,00
)"_s);
}

// Only customers with an overdue amount, their balance under "Skola" and nothing of their
// last line under "Data".
TEST_F(DebtsReport, OverdueOnlyListsTheOverdueAmountBesideTheBalance)
{
    // Without documents, a term option adds the overdue amount to the customer's single row. DELTA
    // and EPSI drop out, as nothing of theirs is due by March 31. The total stands only under the
    // overdue column, 460,00, and the balance column has none.
    DebtsReportRequest r = request();
    r.Term = DebtsTerm::Yes;
    EXPECT_TRUE(vxtest::reportMatches(build(r), uR"(
[title]
2024.03.31 VĖLUOJANTYS SKOLININKAI
[columns]
 |  | mRight NUMBER0.00
[page header]
 | ---------- | ------------------------------------------ | -------- | ------- | --------
 | Kodas | Klientas | Skola | Data | Terminas
 | ---------- | ------------------------------------------ | -------- | ------- | --------
[body]
 | ALFA | Klientas ALFA | 1050,00 |  | 800,00
 | BETA | Klientas BETA | -200,00 |  | -200,00
 | GAMA | Klientas GAMA | -20,00 |  | -20,00
 | OMEGA | Klientas OMEGA | -70,00 |  | -70,00
 | ZETA | Klientas ZETA | -50,00 |  | -50,00
 | -------- | -------- | --------
 |  | IŠ VISO: |  |  | 460,00
)"_s));
}

// By side with overdue only, each section's title says it lists what is overdue.
TEST_F(DebtsReport, OverdueOnlyBySideTitlesEachSectionAsOverdue)
{
    // Body text is enough here, because the headings of the debtors' and the creditors' sections
    // follow the 'K' section and so are rows of the body.
    DebtsReportRequest r = request(DebtsOrder::Side);
    r.Term = DebtsTerm::Yes;
    const QString text = body(r);
    EXPECT_TRUE(text.contains(u"\n |  | 2024.03.31 VĖLUOJANTYS SKOLININKAI\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\n |  | 2024.03.31 MŪSŲ VĖLUOJANCIOS SKOLOS\n"_s)) << text.toStdString();
    // The overdue titles do not contain these strings, since another word stands between the date
    // and the noun. Finding one therefore means that a section was headed with the plain title.
    for (const QString& plain : {u"2024.03.31 SKOLININKAI"_s, u"2024.03.31 MŪSŲ SKOLOS"_s})
        EXPECT_FALSE(text.contains(plain)) << text.toStdString();
}

// A settled customer from its first line on the from-date; GAMA's open line before it
// gives its row back, the next line carries the customer.
TEST_F(DebtsReport, PaidCustomersFromTheFromDate)
{
    // The from-date limits the rows listed, not the balances. ZETA's 300 of January 10 is not
    // shown, yet its "VISO" is 300 - 350 = -50. GAMA likewise lists only the 30 of February 5 and
    // closes with -20, and the grand total is the same 882,59 as without a from-date.
    DebtsReportRequest r = request();
    r.Docs = DebtsDocs::Yes;
    r.Paid = true;
    r.FrDate = 20240125;
    EXPECT_TRUE(vxtest::reportMatches(build(r), uR"(
[title]
2024.03.31 SKOLININKAI
[columns]
 |  | mRight NUMBER0.00
[page header]
 | ---------- | ------------------------------------------ | -------- |  |  | ----------
 | Kodas | Klientas | Skola |  |  | Dokumentas
 | ---------- | ------------------------------------------ | -------- |  |  | ----------
[body]
 | ALFA | Klientas ALFA | 1000,00 | 2024.02.01 |  | SF-10
 |  |  | -600,00 | 2024.03.05 |  | MP MP-10
 |  |  | 400,00 | 2024.03.10 |  | SF-11
 |  |  | 250,00 | 2024.03.15 |  | SF-12
 |  | VISO | 1050,00
 | BETA | Klientas BETA | -300,00 | 2024.02.10 |  | P-20
 |  |  | 100,00 | 2024.03.01 |  | MP MP-20
 |  | VISO | -200,00
 | DELTA | Klientas DELTA | 80,00 | 2024.03.20 |  | SF-40
 | EPSI | Klientas EPSI | 92,59 | 2024.03.01 |  | SF-60
 | GAMA | Klientas GAMA | 30,00 | 2024.02.05 |  | SF-32
 |  | VISO | -20,00
 | OMEGA | Klientas OMEGA | -70,00 | 2024.02.15 |  | S-70
 | ZETA | Klientas ZETA | -350,00 | 2024.01.25 |  | MP MP-50
 |  | VISO | -50,00
 | -------- | -------- | -------- |  |  | --------
 |  | IŠ VISO: | 882,59
)"_s));
}

TEST_F(DebtsReport, NothingInTheRangesCountsNothing)
{
    // Both bounds are set to a code that no customer has, so the range is valid but empty. That is
    // not an error for the build, which returns 0. The dialog turns the 0 into its message.
    DebtsReportRequest r = request();
    r.FrCode = r.ToCode = QStringLiteral("NIEKAS");
    // Starts at -1 so that the 0 expected below has to come from the build and cannot be the
    // initial value.
    int count = -1;
    build(r, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(DebtsReport, TheRangesIncludeBothBounds)
{
    // The three ranges work together, and a row has to pass each of them. BETA is within the codes
    // and the attribute but its only card is on 4430, EPSI is on 2410 but has the attribute
    // UZSIENIS, and DELTA alone passes. The account and attribute ranges have equal bounds, so an
    // exclusive comparison at either end would empty the report.
    DebtsReportRequest r = request();
    r.FrCode = QStringLiteral("BETA");
    r.ToCode = QStringLiteral("EPSI");
    r.FrAcct = r.ToAcct = QStringLiteral("2410");
    r.FrPty = r.ToPty = QStringLiteral("KAUNAS");
    EXPECT_EQ(body(r), uR"([body]
 | DELTA | Klientas DELTA | 80,00
 | -------- | -------- | --------
 |  | IŠ VISO: | 80,00
)"_s);
}

// ---- by side and by net position ----

// Each side letter present gets a section; GAMA is on both sides by its cards, but by its
// net position (-20,00) only among what the company owes, with the lines of its 'D' card.
TEST_F(DebtsReport, BySideAndByNetPosition)
{
    // A side's section takes only the customers whose balance there has the sign of that side.
    // ZETA's -50 on a debtor account therefore appears nowhere, and the total is -70 + 1252,59 -
    // 250 = 932,59, which is 50 more than by customer. The 'K' group comes first, and its heading
    // is the page's own, outside the body.
    EXPECT_EQ(body(request(DebtsOrder::Side)), uR"([body]
 | OMEGA | Klientas OMEGA | -70,00
 | -------- | -------- | --------
 |  | IŠ VISO: | -70,00

 |  | 2024.03.31 SKOLININKAI
 | ---------- | ------------------------------------------ | --------
 | Kodas | Klientas | Skola
 | ---------- | ------------------------------------------ | --------
 | ALFA | Klientas ALFA | 1050,00
 | DELTA | Klientas DELTA | 80,00
 | EPSI | Klientas EPSI | 92,59
 | GAMA | Klientas GAMA | 30,00
 | -------- | -------- | --------
 |  | IŠ VISO: | 1252,59

 |  | 2024.03.31 MŪSŲ SKOLOS
 | ---------- | ------------------------------------------ | --------
 | Kodas | Klientas | Skola
 | ---------- | ------------------------------------------ | --------
 | BETA | Klientas BETA | -200,00
 | GAMA | Klientas GAMA | -50,00
 | -------- | -------- | --------
 |  | IŠ VISO: | -250,00


 |  | IŠ VISO: | 932,59
)"_s);
    // Only GAMA changes against the order by side. Its net position is negative, so its 30 leaves
    // the debtors and their sum drops from 1252,59 to 1222,59. Among the creditors it still shows
    // the -50 of its 'D' card and not the net -20, which makes the total 902,59.
    EXPECT_EQ(body(request(DebtsOrder::Net)), uR"([body]
 | OMEGA | Klientas OMEGA | -70,00
 | -------- | -------- | --------
 |  | IŠ VISO: | -70,00

 |  | 2024.03.31 SKOLININKAI
 | ---------- | ------------------------------------------ | --------
 | Kodas | Klientas | Skola
 | ---------- | ------------------------------------------ | --------
 | ALFA | Klientas ALFA | 1050,00
 | DELTA | Klientas DELTA | 80,00
 | EPSI | Klientas EPSI | 92,59
 | -------- | -------- | --------
 |  | IŠ VISO: | 1222,59

 |  | 2024.03.31 MŪSŲ SKOLOS
 | ---------- | ------------------------------------------ | --------
 | Kodas | Klientas | Skola
 | ---------- | ------------------------------------------ | --------
 | BETA | Klientas BETA | -200,00
 | GAMA | Klientas GAMA | -50,00
 | -------- | -------- | --------
 |  | IŠ VISO: | -250,00


 |  | IŠ VISO: | 902,59
)"_s);
}

// ---- by control account and by attribute ----

TEST_F(DebtsReport, ByControlAccountAndByAttribute)
{
    // Accounts are compared as text, so "90" comes after "4480". The same order decides what an
    // account range covers: "2410" to "90" spans all four accounts here. GAMA appears under both
    // of its accounts, and ZETA's -50 is left out of 2410 as it is out of the debtors' side.
    EXPECT_EQ(body(request(DebtsOrder::Account)), uR"([body]

 | ALFA | Klientas ALFA | 1050,00
 | DELTA | Klientas DELTA | 80,00
 | EPSI | Klientas EPSI | 92,59
 | GAMA | Klientas GAMA | 30,00
 | -------- | -------- | --------
 |  | Kontrolinė sąskaita 2410       | 1252,59

 |  | 2024.03.31 MŪSŲ SKOLOS
 | ---------- | ------------------------------------------ | --------
 | Kodas | Klientas | Skola
 | ---------- | ------------------------------------------ | --------
 | BETA | Klientas BETA | -200,00
 | -------- | -------- | --------
 |  | Kontrolinė sąskaita 4430       | -200,00

 |  | 2024.03.31 MŪSŲ SKOLOS
 | ---------- | ------------------------------------------ | --------
 | Kodas | Klientas | Skola
 | ---------- | ------------------------------------------ | --------
 | GAMA | Klientas GAMA | -50,00
 | -------- | -------- | --------
 |  | Kontrolinė sąskaita 4480       | -50,00

 |  | 2024.03.31 MŪSŲ SKOLOS
 | ---------- | ------------------------------------------ | --------
 | Kodas | Klientas | Skola
 | ---------- | ------------------------------------------ | --------
 | OMEGA | Klientas OMEGA | -70,00
 | -------- | -------- | --------
 |  | Kontrolinė sąskaita 90         | -70,00

 |  | IŠ VISO: | 932,59
)"_s);
    // By attribute every group is a debtors' one: only positive customers stay.
    EXPECT_EQ(body(request(DebtsOrder::Attribute)), uR"([body]

 | DELTA | Klientas DELTA | 80,00
 | -------- | -------- | --------
 |  | Požymis KAUNAS     | 80,00

 |  | 2024.03.31 SKOLININKAI
 | ---------- | ------------------------------------------ | --------
 | Kodas | Klientas | Skola
 | ---------- | ------------------------------------------ | --------
 | EPSI | Klientas EPSI | 92,59
 | -------- | -------- | --------
 |  | Požymis UZSIENIS   | 92,59

 |  | 2024.03.31 SKOLININKAI
 | ---------- | ------------------------------------------ | --------
 | Kodas | Klientas | Skola
 | ---------- | ------------------------------------------ | --------
 | ALFA | Klientas ALFA | 1050,00
 | -------- | -------- | --------
 |  | Požymis VILNIUS    | 1050,00

 |  | IŠ VISO: | 1222,59
)"_s);
}

// Only cards owing to the customer, their lines netted; the document column moves to 5.
TEST_F(DebtsReport, NegativesOnlyNetsTheLines)
{
    // A row netted from several lines has no document of its own and is dated with the to-date, as
    // ZETA's -50 and BETA's -200. A card with a single line keeps that line's date and document,
    // as GAMA's P-31. GAMA's 30 on account 2410 does not reduce the -50 on 4480, because cards are
    // judged one by one in this order.
    DebtsReportRequest r = request(DebtsOrder::Account);
    r.Negatives = DebtsNegatives::Only;
    r.Docs = DebtsDocs::Yes;
    EXPECT_EQ(body(r), uR"([body]

 | ZETA | Klientas ZETA | -50,00 | 2024.03.31
 | -------- | -------- | -------- |  | --------
 |  | Kontrolinė sąskaita 2410       | -50,00

 |  | 2024.03.31 MŪSŲ SKOLOS
 | ---------- | ------------------------------------------ | -------- |  | ----------
 | Kodas | Klientas | Skola |  | Dokumentas
 | ---------- | ------------------------------------------ | -------- |  | ----------
 | BETA | Klientas BETA | -200,00 | 2024.03.31
 | -------- | -------- | -------- |  | --------
 |  | Kontrolinė sąskaita 4430       | -200,00

 |  | 2024.03.31 MŪSŲ SKOLOS
 | ---------- | ------------------------------------------ | -------- |  | ----------
 | Kodas | Klientas | Skola |  | Dokumentas
 | ---------- | ------------------------------------------ | -------- |  | ----------
 | GAMA | Klientas GAMA | -50,00 | 2024.01.20 | P-31
 | -------- | -------- | -------- |  | --------
 |  | Kontrolinė sąskaita 4480       | -50,00

 |  | 2024.03.31 MŪSŲ SKOLOS
 | ---------- | ------------------------------------------ | -------- |  | ----------
 | Kodas | Klientas | Skola |  | Dokumentas
 | ---------- | ------------------------------------------ | -------- |  | ----------
 | OMEGA | Klientas OMEGA | -70,00 | 2024.02.15 | S-70
 | -------- | -------- | -------- |  | --------
 |  | Kontrolinė sąskaita 90         | -70,00

 |  | IŠ VISO: | -370,00
)"_s);
}

// Every line is listed, netted documents show their amount before.
TEST_F(DebtsReport, MergedDocumentsShowTheirAmountBefore)
{
    // The last column is the amount before netting, shown only for a line that was reduced: SF-10
    // was 1000 and has 400 left after the payment of 600. In this order the netting crosses a
    // customer's cards, so GAMA's P-31 of -50 takes the 30 from its other card and becomes -20.
    // With negatives allowed every customer is listed, and the total is again 882,59.
    DebtsReportRequest r = request(DebtsOrder::Attribute);
    r.Negatives = DebtsNegatives::Yes;
    r.Docs = DebtsDocs::Yes;
    r.Merge = true;
    EXPECT_EQ(body(r), uR"([body]

 | BETA | Klientas BETA | -200,00 | 2024.02.10 |  | P-20 | -300,00
 | DELTA | Klientas DELTA | 80,00 | 2024.03.20 |  | SF-40
 | OMEGA | Klientas OMEGA | -70,00 | 2024.02.15 |  | S-70
 | -------- | -------- | -------- |  |  | --------
 |  | Požymis KAUNAS     | -190,00

 |  | 2024.03.31 SKOLININKAI
 | ---------- | ------------------------------------------ | -------- |  |  | ---------- | --------
 | Kodas | Klientas | Skola |  |  | Dokumentas |   Suma  
 | ---------- | ------------------------------------------ | -------- |  |  | ---------- | --------
 | EPSI | Klientas EPSI | 92,59 | 2024.03.01 |  | SF-60
 | -------- | -------- | -------- |  |  | --------
 |  | Požymis UZSIENIS   | 92,59

 |  | 2024.03.31 SKOLININKAI
 | ---------- | ------------------------------------------ | -------- |  |  | ---------- | --------
 | Kodas | Klientas | Skola |  |  | Dokumentas |   Suma  
 | ---------- | ------------------------------------------ | -------- |  |  | ---------- | --------
 | ALFA | Klientas ALFA | 400,00 | 2024.02.01 |  | SF-10 | 1000,00
 |  |  | 400,00 | 2024.03.10 |  | SF-11
 |  |  | 250,00 | 2024.03.15 |  | SF-12
 |  | VISO | 1050,00 |  |  | -------
 | GAMA | Klientas GAMA | -20,00 | 2024.01.20 |  | P-31 | -50,00
 | ZETA | Klientas ZETA | -50,00 | 2024.01.25 |  | MP MP-50 | -350,00
 | -------- | -------- | -------- |  |  | --------
 |  | Požymis VILNIUS    | 980,00

 |  | IŠ VISO: | 882,59
)"_s);
}

// An overpaid supplier: the netted lines' amounts are taken once, so its balance stays
// +100,00 whether the documents are netted or not.
TEST_F(DebtsReport, ACreditorCardKeepsItsBalanceWhenNetted)
{
    {
        // The scope ends before the reports are built, so they read the committed card. The
        // company owed KAPA 300 and paid 400, so the balance is -300 + 400 = +100.
        vx::TransactionScope written(file(dbCUST));
        debts.addCustomer({"KAPA", "", 0, "KAUNAS"});
        debts.addCard('C', "4430", "KAPA");
        debts.addLine('C', "4430", "KAPA", 1, 20240201, units(300), 0, {.Doc = "P-80"});
        debts.addLine('C', "4430", "KAPA", 2, 20240220, 0, units(400), {.Doc = "MP-80"});
        written.Commit();
    }
    // Both orders are tried because they net over different sets of lines, a single card by
    // account and the customer's cards together by attribute.
    for (DebtsOrder o : {DebtsOrder::Account, DebtsOrder::Attribute}) {
        DebtsReportRequest r = request(o);
        r.Negatives = DebtsNegatives::Yes;
        r.FrCode = r.ToCode = QStringLiteral("KAPA");
        const QString plain = body(r);
        EXPECT_TRUE(plain.contains(u" | KAPA | Klientas KAPA | 100,00\n"_s)) << plain.toStdString();
        // The same request is built again with only the netting switched on. Documents are not
        // asked for, so there is no column for the amount before, and the two bodies can be
        // compared as a whole.
        r.Merge = true;
        EXPECT_EQ(body(r), plain);
    }
}

TEST_F(DebtsReport, ElevenCardsUnderOneAccountStopTheReport)
{
    {
        vx::TransactionScope written(file(dbCUST));
        debts.addCustomer({"DAUG", "", 0, "KAUNAS"});
        // Accounts 2510 to 2520 are added to the chart, one card on each. The limit is 10 cards,
        // so the last of them, 2520, is the one too many.
        for (int i = 0; i < 11; ++i) {
            const QByteArray account = "25" + QByteArray::number(10 + i);
            addAccount({account.constData(), '4', "24", 'D', 'T', "Kita"});
            // The header is written directly so that its counter account can be set. Each card has
            // a single line of 10 on the lowering side, which leaves a debtor account at -10. Such
            // a balance is reported under the counter account, here 4430, instead of the card's
            // own.
            drcr_header_record_type h{};
            h._Type = 'C';
            h.CtrlAcct.setRaw(account);
            h.Code.setRaw("DAUG");
            h.Account.setRaw("4430");  // where a card of the wrong side goes
            insert(dbDCHD, h);
            debts.addLine('C', account.constData(), "DAUG", 1, 20240301, 0, units(10), {.Doc = "MP-D"});
        }
        written.Commit();
    }
    // The account range is set explicitly to cover the new cards: as text, "2510" to "2520" lie
    // between "2410" and "90".
    DebtsReportRequest r = request(DebtsOrder::Account);
    r.FrAcct = QStringLiteral("2410");
    r.ToAcct = QStringLiteral("90");
    try {
        build(r);
        // Reached only if the build returns normally. Without it, a build that raised no error
        // would let the test pass with nothing checked.
        ADD_FAILURE() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1133);
        EXPECT_EQ(e.message(), u"Klientas \"DAUG\" turi daugiau nei 10 skolų kortelių"_s);
    }
    // Ten fit, under the counter account; the attribute order has no such limit.
    r.ToAcct = QStringLiteral("2519");
    // Ending the range at 2519 leaves ten cards, the largest number allowed, and they meet in one
    // row: 10 x -10 = -100.
    r.FrCode = r.ToCode = QStringLiteral("DAUG");
    EXPECT_EQ(body(r), uR"([body]

 | DAUG | Klientas DAUG | -100,00
 | -------- | -------- | --------
 |  | Kontrolinė sąskaita 4430       | -100,00
)"_s);
    // The wider range brings all eleven cards back, giving -110. Negatives have to be allowed,
    // since the attribute order otherwise keeps only customers with a positive balance and DAUG
    // would not be listed.
    r.Order = DebtsOrder::Attribute;
    r.ToAcct = QStringLiteral("90");
    r.Negatives = DebtsNegatives::Yes;
    EXPECT_TRUE(body(r).contains(u" | DAUG | Klientas DAUG | -110,00\n"_s));
}

TEST_F(DebtsReport, TheDataErrorsStopTheBuild)
{
    {
        // Account 9999 is not in the chart. Both the card and its line are needed, since the order
        // by customer is expected to stop at the line and the order by account at the card.
        vx::TransactionScope written(file(dbCUST));
        debts.addCustomer({"BLOGAS", "", 0, "KAUNAS"});
        debts.addCard('C', "9999", "BLOGAS");
        debts.addLine('C', "9999", "BLOGAS", 1, 20240301, units(5), 0);
        written.Commit();
    }
    // The cases run in sequence on the same files, and the last one adds a card that stays. A case
    // placed after it would meet that card too. The account column only tells whether the extra
    // card is to be written, as the message already holds the number.
    const struct {
        const char* name;
        DebtsOrder order;
        const char* account;
        QString message;
    } cases[] = {
        {"a 'C' line of an account not in the chart", DebtsOrder::Customer, "9999",
         u"Sąskaita 9999 nėra duomenų bazėje."_s},
        {"a card of an account not in the chart", DebtsOrder::Account, "9999", u"Sąskaita 9999 nėra duomenų bazėje."_s},
        {"a 'C' card without its account", DebtsOrder::Side, "", u"<Kontrolinė sąskaita> laukas turi būti užpildytas."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The card on 9999 is still in the files at this point. The message about the empty
        // account therefore also shows that this card is met before the other, an empty text
        // sorting ahead of "9999".
        if (!*c.account) {
            vx::TransactionScope written(file(dbCUST));
            debts.addCard('C', "", "BLOGAS");
            written.Commit();
        }
        DebtsReportRequest r = request(c.order);
        try {
            build(r);
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// ---- the nettings ----

TEST(DebtNetting, PairsNetWithTheRunJustBeforeThem)
{
    // Netting moves amounts between lines but keeps their sum, which is a quick check for a new
    // case: {-30, -5, 10, 4} and what is left of it, -20 and -1, both come to -21. The index
    // matters as much as the amount, since the line left standing supplies the date and document
    // of the row.
    const struct {
        const char* name;
        bool documents;
        std::vector<int64_t> amounts;
        std::vector<std::pair<int, int64_t>> left;  // index of the line in the input, amount
    } cases[] = {
        {"a payment nets into the debt before it", false, {10, -4}, {{0, 6}}},
        {"equal amounts go both", false, {-5, 5}, {}},
        {"a positive line with no negative run before it nets with nothing", false, {-5, 10, 4}, {{0, 5}, {2, 4}}},
        {"a negative line with no positive run before it nets with nothing", false, {-3, 5, -3, -5}, {{2, -1}, {3, -5}}},
        {"a debt larger than the credits before it keeps the rest", false, {-30, -5, 10, 4}, {{2, -20}, {3, -1}}},
        {"documents: credits first, the rest on the debt", true, {100, -30, 50, -200}, {{3, -80}}},
        {"documents: a debt after a larger credit leaves the credit", true, {-100, 30}, {{0, -70}}},
        {"zero lines are dropped", true, {0, 20}, {{1, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized once and not changed afterwards, because the netted lines point into it. Those
        // pointers also identify the lines later: subtracting the start of the vector gives back
        // the index in the input.
        std::vector<drcr_line_record_type> records(c.amounts.size());
        std::vector<vx::NettedLine> lines;
        // The current amount and the amount before start out equal. Only the first is meant to
        // change while netting.
        for (std::size_t i = 0; i < c.amounts.size(); ++i)
            lines.push_back({&records[i], units(c.amounts[i]), units(c.amounts[i])});
        if (c.documents)
            vx::netDocuments(lines);
        else
            vx::netNegatives(lines);
        std::vector<std::pair<int, int64_t>> got;
        // Divides by 10000 to undo units(), so that the table can be written in whole numbers.
        for (const vx::NettedLine& l : lines)
            got.emplace_back(int(l.Line - records.data()), l.Amount / 10000);
        EXPECT_EQ(got, c.left);
        if (c.documents) {
            for (const vx::NettedLine& l : lines)
                EXPECT_EQ(l.Before, units(c.amounts[std::size_t(l.Line - records.data())]));
        }
    }
}

// ---- an outside check ----

QList<QByteArray> runOpenDocsModel(const QByteArray& aInput)
{
    // The path of the script is fixed at compile time by VX_OPEN_DOCS_MODEL. The input is one
    // comma-separated row per line of a card, and the answer comes back as a list of rows.
    return vxtest::runModelScript(QStringLiteral(VX_OPEN_DOCS_MODEL), aInput);
}

// Random customers with debtor and creditor cards of every kind: the documents the report
// lists by customer, with their amounts, and its total, against a plain model.
TEST_F(DebtsReport, OpenDocumentsAgreeWithAPlainModel)
{
    // Each run draws a new seed unless the variable gives one. The trace prints it with any
    // failure, so setting VX_DEBTS_SEED to that number repeats the same customers and lines.
    const char* fixed = std::getenv("VX_DEBTS_SEED");
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("VX_DEBTS_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    // Both ends are included: pick(0, 3) can return 3.
    auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    struct CardSpec {
        char Type;
        const char* Account;
        char Group;
    };
    // The letter in the last place is the side of the account as the model receives it, one for
    // the debtors' 2410 and the other for 4430 and 4480. It has to agree with the chart, or the
    // model would count the card with the opposite sign.
    const CardSpec kinds[] = {{'C', "2410", 'T'}, {'C', "4430", 'l'}, {'L', "2410", 'T'}, {'D', "4480", 'l'}};
    QByteArray input;
    int no = 0;
    {
        vx::TransactionScope written(file(dbCUST));
        for (int k = 1; k <= 40; ++k) {
            // Padding to three digits keeps the order of the codes as text equal to that of the
            // numbers, so "K002" comes before "K010". The lists compared at the end depend on this
            // order.
            const QByteArray code = "K" + QByteArray::number(k).rightJustified(3, '0');
            debts.addCustomer({code.constData(), "", 0, "VILNIUS"});
            // Cards in the report's order: by account, then kind.
            std::vector<int> chosen;
            // Each kind of card is taken with a chance of one in three, and customers with an odd
            // number always get the 'C' card on 2410. A customer with an even number may end up
            // with no card at all.
            for (int i = 0; i < 4; ++i)
                if (pick(0, 2) == 0 || (i == 0 && k % 2))
                    chosen.push_back(i);
            // The model gets the rows in the order they are written here. On 2410 the 'C' card
            // therefore goes before the 'L' card, and both before 4430 and 4480.
            std::sort(chosen.begin(), chosen.end(), [&](int a, int b) {
                const int c = std::strcmp(kinds[a].Account, kinds[b].Account);
                return c != 0 ? c < 0 : kinds[a].Type < kinds[b].Type;
            });
            for (int i : chosen) {
                const CardSpec& c = kinds[i];
                debts.addCard(c.Type, c.Account, code.constData());
                // Zero is a wanted outcome: the card then exists without any line.
                const int n = pick(0, 10);
                for (int line = 1; line <= n; ++line) {
                    // Gives days 1 to 28 of January to April 2024, so each value is a real date.
                    // Dates are drawn independently of the line numbers, so a card's lines need
                    // not be in date order, and those in April lie after the to-date.
                    const int32_t date = 20240101 + 100 * pick(0, 3) + pick(0, 27);
                    // Whole cents in the books' scale of 10000 to the unit: 100 is 0.01 and the
                    // largest amount, 5000000, is 500.00.
                    const int64_t amount = int64_t(pick(1, 50000)) * 100;
                    const bool debit = pick(0, 1) == 1;
                    // The number grows over all customers, so a document name stands for exactly
                    // one line. It also advances for lines that are not sent to the model, which
                    // only leaves gaps.
                    const QByteArray doc = "D" + QByteArray::number(++no);
                    debts.addLine(c.Type, c.Account, code.constData(), uint16_t(line), date, debit ? amount : 0,
                                  debit ? 0 : amount, {.Doc = doc.constData()});
                    // Lines after the to-date are in the files but are kept from the model. The
                    // report has to leave them out by itself to agree.
                    if (date <= kRepToDate)
                        input += code + ',' + QByteArray::number(no) + ',' + QByteArray::number(date) + ',' + c.Type +
                                 ',' + c.Group + ',' + QByteArray::number(debit ? amount : 0) + ',' +
                                 QByteArray::number(debit ? 0 : amount) + ",0,0," + doc + '\n';
                }
            }
        }
        written.Commit();
    }
    // A row of the answer holds customer, document and amount. An empty document marks an amount
    // for the total, the others become one text each. Amounts are formatted by the same function
    // as the report's total, so the comparison is between texts.
    QStringList want;
    int64_t total = 0;
    for (const QByteArray& row : runOpenDocsModel(input)) {
        const QList<QByteArray> f = row.split(',');
        ASSERT_EQ(f.size(), 3) << row.toStdString();
        if (f[1].isEmpty())
            total += f[2].toLongLong();
        else
            want << QString::fromLatin1(f[0] + ' ' + f[1] + ' ') + Money2Text(f[2].toLongLong());
    }

    // The range keeps the fixture's own customers out, since the model has not been given them:
    // GAMA sorts before "K001" and OMEGA after "K040".
    DebtsReportRequest r = request();
    r.FrCode = QStringLiteral("K001");
    r.ToCode = QStringLiteral("K040");
    r.Docs = DebtsDocs::Yes;
    const TReportGrids g = build(r);
    const TStringGrid& b = g.sgReportLines;
    QStringList got;
    QString customer, reportTotal;
    // The code is printed only on a customer's first row, so it is carried on to the rows below.
    // Cells beginning with '-' are ruled lines and are skipped. Column 3 holds the amount, column
    // 6 the document and column 2 the label of the total.
    for (int row = 0; row < b.RowCount(); ++row) {
        if (!b.Cells(1, row).isEmpty() && !b.Cells(1, row).startsWith(u'-'))
            customer = b.Cells(1, row);
        if (!b.Cells(6, row).isEmpty() && !b.Cells(6, row).startsWith(u'-'))
            got << customer + u' ' + b.Cells(6, row) + u' ' + b.Cells(3, row);
        if (b.Cells(2, row) == u"IŠ VISO:"_s)
            reportTotal = b.Cells(3, row);
    }
    // Compares the order as well as the contents, so the report must list customers and their
    // documents in the same sequence as the model.
    EXPECT_EQ(got, want);
    EXPECT_EQ(reportTotal, Money2Text(total));
}

// ---- the dialog ----

class DebtsReportForm : public DebtsReport {
protected:
    // Delivers the events the dialog posted to itself on construction, so that it is ready before
    // a test reads or sets its fields. The dialog is a child of the main widget, and the tests
    // delete it themselves.
    TCreditReportForm* open()
    {
        auto* f = new TCreditReportForm(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    // Viewers are looked for among the descendants of the main widget at the time of the call. An
    // empty list thus means that none was opened or that it has been destroyed since.
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    QWidget main;
};

TEST_F(DebtsReportForm, OpensOnTheRangesOfTheCardsAndCustomers)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TCreditReportForm")), nullptr);
    TCreditReportForm* f = open();
    const DebtsReportRequest r = f->Request();
    // The bounds are the first and the last value found in text order, which is why the accounts
    // run from 2410 to 90 and not the other way round.
    EXPECT_EQ(QStringList({r.FrAcct, r.ToAcct, r.FrCode, r.ToCode, r.FrPty, r.ToPty}),
              QStringList({u"2410"_s, u"90"_s, u"ALFA"_s, u"ZETA"_s, u"KAUNAS"_s, u"VILNIUS"_s}));
    EXPECT_EQ(r.ToDate, TodayDate);
    EXPECT_EQ(r.FrDate, 0);
    EXPECT_EQ(f->Button(bbiPRINT)->toolTip(), u"Peržiūrėti (+Ctrl - iš karto spausdinti)"_s);
    // The save button serves to pick a row from an open lookup, so it stays disabled while there
    // is none.
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    delete f;
}

TEST_F(DebtsReportForm, AllTermsOnlyWithDocumentsAndTheDatesInOrder)
{
    TCreditReportForm* f = open();
    // The button ids are the values of the enumeration, so the tests address the options by
    // meaning and not by position.
    QAbstractButton* all = f->rgTerm->button(int(DebtsTerm::All));
    EXPECT_FALSE(all->isEnabled());
    f->rgDocs->button(int(DebtsDocs::Yes))->setChecked(true);
    EXPECT_TRUE(all->isEnabled());
    all->setChecked(true);
    f->rgDocs->button(int(DebtsDocs::No))->setChecked(true);
    EXPECT_FALSE(all->isEnabled());
    // Taking the documents away has to disable the option and also move the choice off it.
    // Otherwise the request would still ask for all terms without documents.
    EXPECT_EQ(f->Request().Term, DebtsTerm::No);

    QToolButton* print = f->Button(bbiPRINT);
    f->dtToDate->setDate(QDate(2024, 3, 31));
    // One day after the to-date blocks printing and colours the field, while the same day is
    // accepted. Text that is no date blocks it too, and an empty field is valid, since it means no
    // from-date.
    f->eFrDate->setText(IntDate2Str4(20240401));
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(f->eFrDate->palette().color(QPalette::Base), kDateErrorColor);
    f->eFrDate->setText(IntDate2Str4(20240331));
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(f->Request().FrDate, 20240331);
    f->eFrDate->setText(u"31.13.2024x"_s);
    EXPECT_FALSE(print->isEnabled());
    f->eFrDate->clear();
    EXPECT_TRUE(print->isEnabled());
    delete f;
}

TEST_F(DebtsReportForm, TheReportGoesToAViewerAndNothingFoundTo1097)
{
    TCreditReportForm* f = open();
    boxes.clear();  // the fixture's posting told of its unprinted journals
    f->dtToDate->setDate(QDate(2024, 3, 31));
    f->elFrCode->setText(u"NIEKAS"_s);
    f->elToCode->setText(u"NIEKAS"_s);
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{u"Nerasta nei vieno  įrašo, tenkinančio sąlygą."_s});
    EXPECT_TRUE(viewers().isEmpty());
    // The controls have to be usable again after a run that found nothing, as the next step sets a
    // new range in the same dialog.
    EXPECT_TRUE(f->GroupBox1->isEnabled());

    f->elFrCode->setText(u"ALFA"_s);
    f->elToCode->setText(u"ZETA"_s);
    f->F10Click();
    // Stops the test here if no viewer was opened, because front() must not be called on an empty
    // list.
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->ReportNo, vx::kDebtsReport);
    EXPECT_TRUE(v->windowTitle().startsWith(u"Skolos įmonei ("_s));
    const QString dump = vxtest::dumpReport(v->Grids);
    EXPECT_TRUE(dump.contains(u"2024.03.31 SKOLININKAI"_s)) << dump.toStdString();
    EXPECT_TRUE(dump.contains(u" |  | IŠ VISO: | 882,59"_s)) << dump.toStdString();
    delete v;
    delete f;
}

// The title states the date alone: every other choice a run was given names its file, the
// dialog's offer none, so two runs of other ranges or options never share a file and a run
// again replaces its own.
TEST_F(DebtsReportForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TCreditReportForm* f = open();
    boxes.clear();
    // Taken before any field is touched, so that offer() can return to exactly these ranges
    // between the runs.
    const DebtsReportRequest offered = f->Request();
    // The same dialog is used for each run, so a choice left from the previous one would mix into
    // the next file name. Each range, both dates and each option group are therefore set back. A
    // group or field added to the dialog has to be added here as well.
    const auto offer = [&] {
        f->dtToDate->setDate(QDate(2024, 3, 31));
        f->eFrDate->clear();
        f->elFrAcct->setText(offered.FrAcct);
        f->elToAcct->setText(offered.ToAcct);
        f->elFrCode->setText(offered.FrCode);
        f->elToCode->setText(offered.ToCode);
        f->elFrPty->setText(offered.FrPty);
        f->elToPty->setText(offered.ToPty);
        for (QButtonGroup* g : {f->rgSort, f->rgDocs, f->rgPaid, f->rgNull, f->rgTerm, f->rgNeg, f->rgMerge})
            g->button(0)->setChecked(true);
    };
    // Resets first and chooses afterwards, so that a run differs from the offer only in what its
    // case sets.
    const auto run = [&](const std::function<void()>& aChoose) {
        offer();
        aChoose();
        f->F10Click();
        return files.exportedFrom(main);
    };
    files.expectOwnFiles(run, {
        {"the offer", [] {}},
        {"debtors' account alone", [&] { f->elToAcct->setText(u"2410"_s); }},
        {"ALFA to DELTA", [&] { f->elToCode->setText(u"DELTA"_s); }},
        {"the customers of Kaunas", [&] { f->elToPty->setText(u"KAUNAS"_s); }},
        {"paid ones from March",
         [&] {
             f->eFrDate->setText(IntDate2Str4(20240301));
             f->rgPaid->button(1)->setChecked(true);
         }},
        {"with documents", [&] { f->rgDocs->button(1)->setChecked(true); }},
        {"by control account", [&] { f->rgSort->button(1)->setChecked(true); }},
    });
    // The first run is the offer itself, so its file is named by the title and the date alone.
    // value(0) gives an empty text if nothing was opened, which fails the comparison instead of
    // reading outside the list.
    EXPECT_EQ(QFileInfo(files.opened().value(0)).fileName(),
              QFileInfo(DocumentFileName(u"Skolos įmonei 2024 03 31 SKOLININKAI"_s, u"xlsx"_s)).fileName());
    delete f;
}

// An emptied to-date is no date at all: the report is refused with the field named rather
// than built as of a day long before the books.
TEST_F(DebtsReportForm, AnEmptyToDateIsRefusedWithItsName)
{
    TCreditReportForm* f = open();
    boxes.clear();
    // A default QDate is invalid, which is how the field stands when it has been emptied.
    f->dtToDate->setDate(QDate());
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{u"<Iki datos> laukas turi būti užpildytas."_s});
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    delete f;
}

TEST_F(DebtsReportForm, ClosingTheDialogDuringABuildClosesViewerAndDialog)
{
    // Closing may destroy the dialog, and the guarded pointer then becomes null, so the checks
    // below can still use it.
    QPointer<TCreditReportForm> f = open();
    f->show();
    // The timer can fire only when events are processed, so the close arrives in the middle of
    // F10Click(), while the report is being built. With the dialog as context, the call is dropped
    // if the dialog is gone by then.
    QTimer::singleShot(0, f, [f] { f->close(); });
    f->F10Click();
    // Objects given to deleteLater() are not destroyed by an ordinary round of posted events here,
    // so their deletion is asked for by its type. Without this a viewer waiting for it would still
    // be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(!f || !f->isVisible());
    // Deleting a null pointer does nothing, so this is right whether or not the dialog has already
    // gone.
    delete f.data();
}

TEST_F(DebtsReportForm, TheLookupsFillTheEditTheyWereOpenedFor)
{
    TCreditReportForm* f = open();
    // The lookup opens at the value standing in the edit. Taking the current row at once therefore
    // gives DELTA back, and closing the lookup disables the save button again.
    f->elFrCode->setText(u"DELTA"_s);
    f->sbCodeClick(f->elFrCode);
    ASSERT_NE(f->LookupFromDrCr, nullptr);
    EXPECT_EQ(f->Button(bbiSAVE)->toolTip(), u"Pasirinkti"_s);
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
    f->LookupDblClick();
    EXPECT_EQ(f->LookupFromDrCr, nullptr);
    EXPECT_EQ(f->elFrCode->text(), u"DELTA"_s);
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());

    f->elToAcct->setText(u"44"_s);
    f->sbCodeClick(f->elToAcct);
    f->LookupDblClick();
    EXPECT_EQ(f->elToAcct->text(), u"4430"_s);  // the first card from "44" on the account key

    // A part of a value is enough for the lookup to find its place: from "U" the first attribute
    // is UZSIENIS.
    f->elFrPty->setText(u"U"_s);
    f->sbPropertyClick(f->elFrPty);
    ASSERT_NE(f->LookupFromCustomer, nullptr);
    f->LookupDblClick();
    EXPECT_EQ(f->elFrPty->text(), u"UZSIENIS"_s);
    // Cancelling closes the lookup as picking does, but leaves the edit with the text it had.
    f->sbPropertyClick(f->elToPty);
    f->LookupCancelClick();
    EXPECT_EQ(f->LookupFromCustomer, nullptr);
    EXPECT_EQ(f->elToPty->text(), u"VILNIUS"_s);
    delete f;
}

}  // namespace

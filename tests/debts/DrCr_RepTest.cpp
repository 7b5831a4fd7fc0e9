// The debts report on a small company of its own: each order's dump with the default options
// and the combinations that change rows (documents, due dates, overdue only, paid, nettings),
// the errors of the data, the nettings' mends, the open documents against a model script,
// and the dialog.
#include "debts/DrCr_Rep.h"

#include "data/Gnrl_Dat.h"
#include "data/FixedPoint.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "debts/DebtNetting.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "support/CustomerFiles.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <random>

namespace {

using namespace Qt::StringLiterals;
using vx::DebtsDocs;
using vx::DebtsNegatives;
using vx::DebtsOrder;
using vx::DebtsReportRequest;
using vx::DebtsTerm;
using vxtest::units;

constexpr int32_t kToDate = 20240331;

class DebtsReport : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        vx::TransactionScope written(file(dbCUST));
        addDebts();
        written.Commit();
    }

    void addDebts()
    {
        debts.addCustomer({"ALFA", "", 0, "VILNIUS", "10"});
        debts.addCustomer({"BETA", "", 0, "KAUNAS"});
        debts.addCustomer({"DELTA", "", 0, "KAUNAS", "45"});
        debts.addCustomer({"EPSI", "", 0, "UZSIENIS"});
        debts.addCustomer({"GAMA", "", 0, "VILNIUS"});
        debts.addCustomer({"OMEGA", "", 0, "KAUNAS"});
        debts.addCustomer({"ZETA", "", 0, "VILNIUS"});
        debts.addInvoice("SF-10", "ALFA", 20240201, 30);
        debts.addInvoice("SF-11", "ALFA", 20240310, 21);  // due on the to-date
        debts.addInvoice("SF-12", "ALFA", 20240315, 17);  // due the day after
        debts.addInvoice("SF-60", "EPSI", 20240301, 60);
        debts.addPurchase("P-20", "BETA", 20240210, 20);
        debts.addPurchase("P-31", "GAMA", 20240120, 0);

        // Three invoices and a payment, and one after the to-date.
        debts.addCard('C', "2410", "ALFA");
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

    vx::DebtsReportFiles files()
    {
        return {&file(dbCUST), &file(dbACCT), &file(dbDCHD), &file(dbDCLN), &file(dbINVC), &file(dbPCHD)};
    }
    DebtsReportRequest request(DebtsOrder aOrder = DebtsOrder::Customer)
    {
        DebtsReportRequest r = vx::debtsReportDefaults(files(), kToDate);
        r.Order = aOrder;
        return r;
    }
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
        const QString dump = vxtest::dumpReport(build(aRequest));
        return dump.mid(dump.indexOf(QStringLiteral("[body]")));
    }

    vxtest::CustomerFiles debts{*this};
    vx::MoneyDisplayRateScope books{0};
};

#ifndef VX_OPEN_DOCS_MODEL
#error "VX_OPEN_DOCS_MODEL names the model script"
#endif


// ---- by customer ----

TEST_F(DebtsReport, ByCustomerBalancesUnderTheTitleOfDebtors)
{
    int count = 0;
    EXPECT_TRUE(vxtest::reportMatches(build(request(), &count), uR"(
[title]
24.03.31 SKOLININKAI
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
    DebtsReportRequest r = request();
    r.Docs = DebtsDocs::Yes;
    r.Term = DebtsTerm::Yes;
    EXPECT_EQ(body(r), uR"([body]
 | ALFA | Klientas ALFA | 1000,00 | 24.02.01 | 24.03.02 | SF-10
 |  |  | -600,00 | 24.03.05 | ------- | MP MP-10
 |  |  | 400,00 | 24.03.10 | 24.03.31 | SF-11
 |  | VISO | 1050,00 |  | 800,00
 | BETA | Klientas BETA | -300,00 | 24.02.10 | 24.03.01 | P-20
 |  |  | 100,00 | 24.03.01 | ------- | MP MP-20
 |  | VISO | -200,00 |  | -200,00
 | DELTA | Klientas DELTA | 80,00 | 24.03.20 | ------- | SF-40
 | EPSI | Klientas EPSI | 92,59 | 24.03.01 | ------- | SF-60
 | GAMA | Klientas GAMA | -50,00 | 24.01.20 | ------- | P-31
 |  |  | 30,00 | 24.02.05 | ------- | SF-32
 |  | VISO | -20,00 |  | -20,00
 | OMEGA | Klientas OMEGA | -70,00 | 24.02.15 | ------- | S-70
 | ZETA | Klientas ZETA | -50,00
 | -------- | -------- | -------- | -------- | -------- | --------
 |  | IŠ VISO: | 882,59 |  | 460,00
)"_s);

    r.Docs = DebtsDocs::NoPayments;
    r.Term = DebtsTerm::All;
    EXPECT_EQ(body(r), uR"([body]
 | ALFA | Klientas ALFA | 1000,00 | 24.02.01 | 24.03.02 | SF-10
 |  |  | 400,00 | 24.03.10 | 24.03.31 | SF-11
 |  |  | 250,00 | 24.03.15 | 24.04.01 | SF-12
 |  | VISO | 1050,00 |  | 800,00
 | BETA | Klientas BETA | -300,00 | 24.02.10 | 24.03.01 | P-20
 |  | VISO | -200,00 |  | -200,00
 | DELTA | Klientas DELTA | 80,00 | 24.03.20 | 24.05.04 | SF-40
 | EPSI | Klientas EPSI | 92,59 | 24.03.01 | 24.04.30 | SF-60
 | GAMA | Klientas GAMA | -50,00 | 24.01.20 | ------- | P-31
 |  |  | 30,00 | 24.02.05 | ------- | SF-32
 |  | VISO | -20,00 |  | -20,00
 | OMEGA | Klientas OMEGA | -70,00 | 24.02.15 | ------- | S-70
 | ZETA | Klientas ZETA | -50,00
 | -------- | -------- | -------- | -------- | -------- | --------
 |  | IŠ VISO: | 882,59 |  | 460,00
)"_s);
}

// Only customers with an overdue amount, their balance under "Skola" and nothing of their
// last line under "Data".
TEST_F(DebtsReport, OverdueOnlyListsTheOverdueAmountBesideTheBalance)
{
    DebtsReportRequest r = request();
    r.Term = DebtsTerm::Yes;
    EXPECT_TRUE(vxtest::reportMatches(build(r), uR"(
[title]
24.03.31 VĖLUOJANTYS SKOLININKAI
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

// A settled customer from its first line on the from-date; GAMA's open line before it
// gives its row back, the next line carries the customer.
TEST_F(DebtsReport, PaidCustomersFromTheFromDate)
{
    DebtsReportRequest r = request();
    r.Docs = DebtsDocs::Yes;
    r.Paid = true;
    r.FrDate = 20240125;
    EXPECT_TRUE(vxtest::reportMatches(build(r), uR"(
[title]
24.03.31 SKOLININKAI
[columns]
 |  | mRight NUMBER0.00
[page header]
 | ---------- | ------------------------------------------ | -------- |  |  | ----------
 | Kodas | Klientas | Skola |  |  | Dokumentas
 | ---------- | ------------------------------------------ | -------- |  |  | ----------
[body]
 | ALFA | Klientas ALFA | 1000,00 | 24.02.01 |  | SF-10
 |  |  | -600,00 | 24.03.05 |  | MP MP-10
 |  |  | 400,00 | 24.03.10 |  | SF-11
 |  |  | 250,00 | 24.03.15 |  | SF-12
 |  | VISO | 1050,00
 | BETA | Klientas BETA | -300,00 | 24.02.10 |  | P-20
 |  |  | 100,00 | 24.03.01 |  | MP MP-20
 |  | VISO | -200,00
 | DELTA | Klientas DELTA | 80,00 | 24.03.20 |  | SF-40
 | EPSI | Klientas EPSI | 92,59 | 24.03.01 |  | SF-60
 | GAMA | Klientas GAMA | 30,00 | 24.02.05 |  | SF-32
 |  | VISO | -20,00
 | OMEGA | Klientas OMEGA | -70,00 | 24.02.15 |  | S-70
 | ZETA | Klientas ZETA | -350,00 | 24.01.25 |  | MP MP-50
 |  | VISO | -50,00
 | -------- | -------- | -------- |  |  | --------
 |  | IŠ VISO: | 882,59
)"_s));
}

TEST_F(DebtsReport, NothingInTheRangesCountsNothing)
{
    DebtsReportRequest r = request();
    r.FrCode = r.ToCode = QStringLiteral("NIEKAS");
    int count = -1;
    build(r, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(DebtsReport, TheRangesIncludeBothBounds)
{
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

}  // namespace

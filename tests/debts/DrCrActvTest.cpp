// The debt activity report on a small company of its own: opening, period and closing sums
// by card kind, the days at the period's edges, "Grąžintas skolas", the groups by
// attribute, the columns of each print choice and the account filter of the dialog.
#include "debts/DrCrActv.h"

#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "support/CustomerFiles.h"
#include "support/QtPrint.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QToolButton>

namespace {

using namespace Qt::StringLiterals;
using vx::DebtActivityRequest;
using vxtest::units;

class DebtActivity : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        vx::TransactionScope written(file(dbCUST));
        // An invoice and its payment before the period.
        debts.addCustomer({"C1", "", 0, "VILNIUS"});
        debts.addCard('C', "2410", "C1");
        debts.addLine('C', "2410", "C1", 1, 20240210, units(100), 0);
        debts.addLine('C', "2410", "C1", 2, 20240220, 0, units(100));
        // The days at the edges of 1 to 31 March.
        debts.addCustomer({"C2", "", 0, "VILNIUS"});
        debts.addCard('C', "2410", "C2");
        debts.addLine('C', "2410", "C2", 1, 20240229, units(10), 0);
        debts.addLine('C', "2410", "C2", 2, 20240301, units(50), 0);
        debts.addLine('C', "2410", "C2", 3, 20240331, 0, units(20));
        debts.addLine('C', "2410", "C2", 4, 20240401, units(999), 0);
        // A supplier's purchase and its payment on a creditor account.
        debts.addCard('C', "4430", "C2");
        debts.addLine('C', "4430", "C2", 1, 20240305, units(70), 0);
        debts.addLine('C', "4430", "C2", 2, 20240310, 0, units(30));
        // Kind 'D': a line below 0 owes the company; nothing left over.
        debts.addCustomer({"C3", "", 0, "KAUNAS"});
        debts.addCard('D', "4480", "C3");
        debts.addLine('D', "4480", "C3", 1, 20240315, 0, units(30));
        debts.addCustomer({"C4", "", 0, "KAUNAS"});
        debts.addCard('D', "4480", "C4");
        debts.addLine('D', "4480", "C4", 1, 20240210, units(40), 0);
        debts.addLine('D', "4480", "C4", 2, 20240220, 0, units(40));
        written.Commit();
    }

    vx::DebtReportFiles files()
    {
        return {&file(dbCUST), &file(dbACCT), &file(dbDCHD), &file(dbDCLN), &file(dbINVC), &file(dbPCHD)};
    }
    DebtActivityRequest request()
    {
        const vx::DebtCardRanges r = vx::debtCardRanges(file(dbDCHD));
        DebtActivityRequest a;
        a.FrCode = r.FrCode;
        a.ToCode = r.ToCode;
        a.FrAcct = r.FrAcct;
        a.ToAcct = r.ToAcct;
        a.FrDate = 20240301;
        a.ToDate = 20240331;
        return a;
    }
    TReportGrids build(const DebtActivityRequest& aRequest, int* aCount = nullptr)
    {
        TReportGrids g;
        const int n = vx::buildDebtActivity(files(), aRequest, g, {});
        if (aCount)
            *aCount = n;
        return g;
    }
    QString body(const DebtActivityRequest& aRequest)
    {
        const QString dump = vxtest::dumpReport(build(aRequest));
        return dump.mid(dump.indexOf(QStringLiteral("[body]")));
    }

    vxtest::CustomerFiles debts{*this};
    vx::MoneyDisplayRateScope books{0};
};

TEST_F(DebtActivity, OpeningPeriodAndClosingByCode)
{
    int count = 0;
    EXPECT_TRUE(vxtest::reportMatches(build(request(), &count), uR"(
[title]
SKOLININKŲ (KREDITORIŲ) AKTYVUMO ATASKAITA
[columns]
TEXT | NUMBER0.00 | NUMBER0.00 | NUMBER0.00 | NUMBER0.00 | NUMBER0.00 | NUMBER0.00 | NUMBER0.00
[page header]
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | Kodas | 24.03.01 |  |  |  |  | 24.03.31
 |  | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 |  | Mums | Mūsų | Mums | Mūsų | Mums | Mūsų
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
[body]
 | C1 | 100,00 | 100,00 |  |  | 100,00 | 100,00
 | C2 | 10,00 |  | 80,00 | 90,00 | 90,00 | 90,00
 | C3 |  |  | -30,00 |  | -30,00
 | C4 | -40,00 | 40,00 |  |  | -40,00 | 40,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO | 70,00 | 140,00 | 50,00 | 90,00 | 120,00 | 230,00
)"_s));
    EXPECT_EQ(count, 4);
}

TEST_F(DebtActivity, WithoutReturnedDebtsTheBalancedPairsGo)
{
    DebtActivityRequest r = request();
    r.Returned = false;
    EXPECT_EQ(body(r), uR"([body]
 | C1 | 100,00 | 100,00 |  |  | 100,00 | 100,00
 | C2 | 10,00 |  | 80,00 | 90,00 | 90,00 | 90,00
 | C3 |  |  | -30,00 |  | -30,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO | 110,00 | 100,00 | 50,00 | 90,00 | 160,00 | 190,00
)"_s);
}

TEST_F(DebtActivity, ByAttributeWithGroupTotals)
{
    DebtActivityRequest r = request();
    r.ByAttribute = true;
    EXPECT_EQ(body(r), uR"([body]
 | C3 |  |  | -30,00 |  | -30,00
 | C4 | -40,00 | 40,00 |  |  | -40,00 | 40,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | KAUNAS | -40,00 | 40,00 | -30,00 |  | -70,00 | 40,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | C1 | 100,00 | 100,00 |  |  | 100,00 | 100,00
 | C2 | 10,00 |  | 80,00 | 90,00 | 90,00 | 90,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | VILNIUS | 110,00 | 100,00 | 80,00 | 90,00 | 190,00 | 190,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO | 70,00 | 140,00 | 50,00 | 90,00 | 120,00 | 230,00
)"_s);
    // A single group has only the report's total.
    r.FrCode = u"C1"_s;
    r.ToCode = u"C2"_s;
    EXPECT_EQ(body(r), uR"([body]
 | C1 | 100,00 | 100,00 |  |  | 100,00 | 100,00
 | C2 | 10,00 |  | 80,00 | 90,00 | 90,00 | 90,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO | 110,00 | 100,00 | 80,00 | 90,00 | 190,00 | 190,00
)"_s);
}

// The account range applies when asked; the title names it.
TEST_F(DebtActivity, AnAccountRangeLeavesOtherCardsOut)
{
    DebtActivityRequest r = request();
    r.AccountFilter = true;
    r.FrAcct = r.ToAcct = u"2410"_s;
    const QString dump = vxtest::dumpReport(build(r));
    EXPECT_TRUE(dump.contains(u"[title]\nSKOLININKŲ (KREDITORIŲ) AKTYVUMO ATASKAITA\nKontrolinė sąskaita 2410\n"_s))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(u"\n | C2 | 10,00 |  | 50,00 | 20,00 | 60,00 | 20,00\n"_s)) << dump.toStdString();
    EXPECT_FALSE(dump.contains(u" | C3 "_s));
    r.ToAcct = u"4430"_s;
    EXPECT_TRUE(vxtest::dumpReport(build(r)).contains(u"Kontrolinės sąskaitos 2410..4430\n"_s));
}

TEST_F(DebtActivity, ColumnsForEachPrintChoice)
{
    const struct {
        bool code, name;
        int columns;
    } cases[] = {{true, false, 8}, {false, true, 8}, {true, true, 9}, {false, false, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        DebtActivityRequest r = request();
        r.Code = c.code;
        r.Name = c.name;
        r.FrCode = r.ToCode = u"C2"_s;
        const TReportGrids g = build(r);
        EXPECT_EQ(g.sgReportLines.ColCount(), c.columns);
        EXPECT_EQ(g.sgHeader.Cells(0, 0), c.code || c.name ? u"TEXT"_s : u"NUMBER0.00"_s);
        EXPECT_EQ(g.sgHeader.Cells(c.columns - 1, 0), u"NUMBER0.00"_s);
        // The total's label stands in column 1 unless the first sum takes it.
        const TStringGrid& b = g.sgReportLines;
        EXPECT_EQ(b.Cells(1, b.RowCount() - 2), c.code || c.name ? u"IŠ VISO"_s : u"10,00"_s);
        EXPECT_EQ(b.Cells(c.columns - 1, b.RowCount() - 2), u"90,00"_s);
    }
}

TEST_F(DebtActivity, AKindCCardOfAnAccountNotInTheChartStopsTheBuild)
{
    {
        vx::TransactionScope written(file(dbCUST));
        debts.addCustomer({"C5"});
        debts.addCard('C', "9999", "C5");
        written.Commit();
    }
    try {
        build(request());
        ADD_FAILURE() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), u"sąskaitos 9999 nėra duomenų bazėje."_s);
    }
}

class DebtActivityForm : public DebtActivity {
protected:
    TDrCrActivityReportForm* open()
    {
        auto* f = new TDrCrActivityReportForm(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    QWidget main;
};

TEST_F(DebtActivityForm, TheAccountFilterIsOffWhileBothEditsHoldTheirOpeningTexts)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TDrCrActivityReportForm")), nullptr);
    TDrCrActivityReportForm* f = open();
    EXPECT_FALSE(f->Request().AccountFilter);
    const QString from = f->elFrAcct->text();
    f->elFrAcct->setText(u"4430"_s);
    EXPECT_TRUE(f->Request().AccountFilter);
    f->elFrAcct->setText(from);
    EXPECT_FALSE(f->Request().AccountFilter);
    EXPECT_TRUE(f->Request().Returned);
    EXPECT_TRUE(f->cbCode->isChecked());
    EXPECT_FALSE(f->cbName->isChecked());

    QToolButton* print = f->Button(bbiPRINT);
    f->dtFrDate->setDate(QDate(2024, 3, 10));
    f->dtToDate->setDate(QDate(2024, 3, 1));
    f->dtDateChange();
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(f->dtFrDate->Color(), kDateErrorColor);
    f->dtToDate->setDate(QDate(2024, 3, 10));
    f->dtDateChange();
    EXPECT_TRUE(print->isEnabled());
    delete f;
}

}  // namespace

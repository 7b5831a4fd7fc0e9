// Turnover by periods on the standard company: the columns per form, where the posted and
// unposted amounts of a period land, the sign of a period's movement, the rows printed for
// a to-period before the from-period, a range longer than two years, the summary rows and a
// loop in the chart, and the dialog's defaults and period edits.
#include "ledger/RTrbActv.h"

#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "support/QtPrint.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <functional>

namespace {

using vx::TurnoverForm;
using vx::TurnoverRequest;

// Most cases go through body(), which builds the turnover, fills the grids and returns the printed
// rows. Whole rows are compared as text, so an amount in the wrong column fails a case just as a
// wrong amount does.
class TurnoverTest : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { addStandardLedger(); }

    vx::TrialBalanceFiles files() { return {&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}; }
    // Starts from the dialog's own defaults and changes what the case needs. A from-account alone
    // narrows the range to that one account, so "6110" gives 6110 to 6110; with neither account
    // given the default range stays.
    TurnoverRequest request(int aFrom, int aTo, const char* aFrAcct = nullptr, const char* aToAcct = nullptr)
    {
        TurnoverRequest r = vx::turnoverDefaults(files(), PeriodDates, TodayDate);
        r.FrPeriod = aFrom;
        r.ToPeriod = aTo;
        if (aFrAcct)
            r.FrAcct = QString::fromLatin1(aFrAcct);
        if (aFrAcct || aToAcct)
            r.ToAcct = QString::fromLatin1(aToAcct ? aToAcct : aFrAcct);
        return r;
    }
    // The body rows of the report, with the number of its columns.
    QStringList body(const TurnoverRequest& aRequest, int* aColumns = nullptr, int* aTaken = nullptr)
    {
        // The same request goes to the build and to the fill, because the first picks the amounts
        // and the second lays out the columns for them.
        const vx::Turnover t = vx::buildTurnover(files(), PeriodDates, aRequest);
        TReportGrids g;
        vx::fillTurnover(t, aRequest, file(dbACCT), PeriodDates, g);
        if (aColumns)
            *aColumns = g.sgReportLines.ColCount();
        if (aTaken)
            *aTaken = t.Taken;
        const QString dump = vxtest::dumpReport(g);
        // Cuts the dump at its body marker, drops blank lines and then the marker line itself, so
        // the first element is the first printed row.
        return dump.mid(dump.indexOf(QStringLiteral("[body]"))).split(u'\n', Qt::SkipEmptyParts).mid(1);
    }
    // Cell 0 holds the layout marker and cell 1 the account code, so the code is compared as a
    // whole cell: "61" does not match 6110. A missing row comes back as an empty string, which no
    // expected row equals.
    QString rowOf(const QStringList& aRows, const char* aCode)
    {
        for (const QString& r : aRows)
            if (r.section(QStringLiteral(" | "), 1, 1) == QLatin1String(aCode))
                return r;
        return {};
    }
};

// Three columns come before the periods: 3 + 12 * 2 = 27 with debit and credit apart, 3 + 12 = 15
// with one column a period.
TEST_F(TurnoverTest, OneColumnOrTwoPerPeriod)
{
    int columns = 0;
    TurnoverRequest r = request(1, 12);
    r.Form = TurnoverForm::DebitCredit;
    body(r, &columns);
    EXPECT_EQ(columns, 27);
    r.Form = TurnoverForm::Turnover;
    body(r, &columns);
    EXPECT_EQ(columns, 15);
}

TEST_F(TurnoverTest, PostedAndUnpostedAmountsLandInTheirPeriodsColumn)
{
    // 6110: the reversing entry posted in March, the rent of May unposted.
    EXPECT_EQ(rowOf(body(request(3, 6, "6110")), "6110"), QStringLiteral(" | 6110 | Nuoma | 40,00 |  | 80,50"));
    // An unposted line before the from-period only lets the report show.
    addEntry({"BENDR", 20240220, {{"80", 3, 0}, {"90", 0, 3}}});
    int taken = 0;
    const QStringList rows = body(request(3, 5, "80"), nullptr, &taken);
    // The entry has two lines, but the range holds account 80 alone, so one line is taken. Its
    // February amount has no column in a report from March to May, and the row prints without
    // amounts.
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(rows, QStringList{QStringLiteral(" | 80 | Nebalansinis debetas")});
}

TEST_F(TurnoverTest, AMovementBeforeTheFromPeriodPrintsEmptyPeriods)
{
    TurnoverRequest r = request(2, 4, "300");
    // The capital moved before February, which is enough for the row to print; its three periods
    // are blank and so leave no cells.
    EXPECT_EQ(rowOf(body(r), "300"), QStringLiteral(" | 300 | Įstatinis kapitalas"));
    r.Form = TurnoverForm::DebitCredit;
    // In the two-column form a period without movement has a blank debit and a credit of 0,00, so
    // three periods give six cells.
    EXPECT_EQ(rowOf(body(r), "300"),
              QStringLiteral(" | 300 | Įstatinis kapitalas |  | 0,00 |  | 0,00 |  | 0,00"));
}

TEST_F(TurnoverTest, AToPeriodBeforeTheFromPeriodHasNoPeriodColumns)
{
    // February lies before the to-period 3, so this entry is within reach of the report although
    // no period column can show it.
    addEntry({"BENDR", 20240220, {{"80", 3, 0}, {"90", 0, 3}}});
    int columns = 0;
    const QStringList rows = body(request(6, 3), &columns);
    // With periods 6 to 3 there is nothing to lay out, and the three leading columns remain.
    EXPECT_EQ(columns, 3);
    // Only the rows the unposted line reached; posted amounts alone make none active.
    EXPECT_EQ(rows, (QStringList{QStringLiteral(" | 80 | Nebalansinis debetas"),
                                 QStringLiteral(" | 90 | Nebalansinis kreditas")}));
}

TEST_F(TurnoverTest, APeriodsMovementIsSignedDebitPositive)
{
    addEntry({"BENDR", 20240610, {{"80", 70, 0}, {"90", 0, 70}}});
    // The second entry swaps the sides, so both accounts have debits and credits in June and the
    // net differs from either side.
    addEntry({"BENDR", 20240611, {{"90", 30, 0}, {"80", 0, 30}}});
    TurnoverRequest r = request(6, 6, "80", "90");
    // 80: 10,00 and 70,00 debit against 30,00 credit; 90 the reverse.
    EXPECT_EQ(body(r), (QStringList{QStringLiteral(" | 80 | Nebalansinis debetas | 50,00"),
                                    QStringLiteral(" | 90 | Nebalansinis kreditas | -50,00")}));
    // The same lines without netting: 80 has 10 + 70 = 80 in debit and 30 in credit, which the
    // one-column form showed as 50.
    r.Form = TurnoverForm::DebitCredit;
    EXPECT_EQ(body(r), (QStringList{QStringLiteral(" | 80 | Nebalansinis debetas | 80,00 | 30,00"),
                                    QStringLiteral(" | 90 | Nebalansinis kreditas | 30,00 | 80,00")}));
}

// Each period's column is headed by its last day with a four-digit year, as the other ledger
// reports date their periods, in either form and across the turn of a year.
TEST_F(TurnoverTest, RegressThePeriodHeadsPrintFourDigitYears)
{
    // Period 13 is the first one of the next year, so the second case crosses from December 2024
    // into January 2025.
    const struct {
        const char* name;
        TurnoverForm form;
        int from, to;
        QStringList ends;
    } cases[] = {
        {"one column a period", TurnoverForm::Turnover, 1, 3, {"2024.01.31", "2024.02.29", "2024.03.31"}},
        {"two columns a period, into the next year", TurnoverForm::DebitCredit, 12, 13, {"2024.12.31", "2025.01.31"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TurnoverRequest r = request(c.from, c.to);
        r.Form = c.form;
        const vx::Turnover t = vx::buildTurnover(files(), PeriodDates, r);
        TReportGrids g;
        vx::fillTurnover(t, r, file(dbACCT), PeriodDates, g);
        // The heading of a period stands over its first column, so the step between two headings
        // equals the number of columns a period takes.
        const int width = c.form == TurnoverForm::DebitCredit ? 2 : 1;
        int head = -1;
        // The dates stand one row above the caption "Pavadinimas", and the search therefore looks
        // at the row below the one it keeps. Searching by caption leaves the case independent of
        // how many title rows come first.
        for (int row = 0; row < g.sgNewPage.RowCount() && head < 0; ++row)
            if (g.sgNewPage.Cells(2, row + 1) == QStringLiteral("Pavadinimas"))
                head = row;
        // Without this stop a missing caption would leave head at -1, and the cells below would be
        // read from a row that does not exist.
        ASSERT_GE(head, 0);
        QStringList ends;
        // Cells takes the column first. With two columns a period the ends are read from columns 3
        // and 5, with one from 3, 4 and 5.
        for (int k = 0; k < c.ends.size(); ++k)
            ends << g.sgNewPage.Cells(3 + width * k, head);
        EXPECT_EQ(ends, c.ends);
    }
}

TEST_F(TurnoverTest, ThirtyPeriods)
{
    // The request runs to period 30, so the calendar has to be lengthened and saved before the
    // report is built.
    setPeriods(3);
    savePeriods();
    TurnoverRequest r = request(1, 30, "2710");
    r.Form = TurnoverForm::DebitCredit;
    int columns = 0;
    const QStringList cells = rowOf(body(r, &columns), "2710").split(QStringLiteral(" | "));
    // 3 + 30 * 2 = 63.
    EXPECT_EQ(columns, 63);
    // A dumped row can end early, so its length is checked before the fixed positions below are
    // read. The debit of period p stands in cell 3 + 2 * (p - 1): 3 for the first, 9 for the
    // fourth, 27 for the thirteenth.
    ASSERT_GE(cells.size(), 29);
    EXPECT_EQ(cells[3], QStringLiteral("1000,00"));   // January 2024, posted
    EXPECT_EQ(cells[5], QStringLiteral("300,00"));    // February, posted
    EXPECT_EQ(cells[9], QStringLiteral("150,00"));    // April, unposted
    EXPECT_EQ(cells[27], QStringLiteral("70,00"));    // January 2025, the thirteenth period
}

TEST_F(TurnoverTest, SummaryRowsTakeTheirChildrensPeriods)
{
    TurnoverRequest r = request(5, 6, "6110");
    // The range names 6110 alone, yet with all rows included its summary accounts 61 and 6 print
    // too, each with the May rent rolled up to it.
    r.Include = vx::repbal::IncludeRows::All;
    const QStringList rows = body(r);
    EXPECT_EQ(rowOf(rows, "6"), QStringLiteral(" | 6 | Sąnaudos | 80,50"));
    EXPECT_EQ(rowOf(rows, "61"), QStringLiteral(" | 61 | Veiklos sąnaudos | 80,50"));
    EXPECT_EQ(rowOf(rows, "6110"), QStringLiteral(" | 6110 | Nuoma | 80,50"));
}

TEST_F(TurnoverTest, ALoopInTheChartIsToldAndTheReportGoesOn)
{
    // The loop is put into the chart before the build, whose roll-up from 7000 to its parents runs
    // into it.
    addParentLoop();
    addEntry({"BENDR", 20240610, {{"7000", 4, 0}, {"2710", 0, 4}}});
    TurnoverRequest r = request(6, 6, "7000");
    r.Include = vx::repbal::IncludeRows::All;
    QStringList told;
    // The last argument receives the messages of the build. Collecting them shows that the loop is
    // reported as text and not thrown, since the build still returns its result.
    const vx::Turnover t = vx::buildTurnover(files(), PeriodDates, r, {}, [&](const QString& aText) { told << aText; });
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.front().startsWith(QStringLiteral("Sąskaita 70"))) << told.front().toStdString();
    // Of the two lines of the entry, the one on 7000 lies in the range.
    EXPECT_EQ(t.Taken, 1);
}

TEST_F(TurnoverTest, DefaultsEndAtTheLastTransactionsPeriod)
{
    const TurnoverRequest d = vx::turnoverDefaults(files(), PeriodDates, TodayDate);
    // The ledger's last transaction sets the end, not today's date in June 2024. The start is
    // eleven periods earlier, so periods 2 to 13 make twelve.
    EXPECT_EQ(d.ToPeriod, 13);  // January 2025
    EXPECT_EQ(d.FrPeriod, 2);
    EXPECT_EQ(d.FrAcct, QStringLiteral("1"));
    EXPECT_EQ(d.ToAcct, QStringLiteral("D"));
}

// Adds the dialog to the ledger fixture. Dialogs get main as their parent, and viewers are looked
// up among its descendants.
class TurnoverForm_ : public TurnoverTest {
protected:
    TTrialBalActivityForm* open()
    {
        auto* f = new TTrialBalActivityForm(&main);
        // Delivers the events the constructor queued for the form, so that a test reads the fields
        // after that work is done.
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    QWidget main;
};

// The title states narrowed journals alone: the periods, accounts, levels and options of a run
// name its file, so two runs of other choices never share one.
TEST_F(TurnoverForm_, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TTrialBalActivityForm* f = open();
    // Kept before the first run changes them, so that each later run can go back to the default
    // accounts.
    const QString frAcct = f->elFrAcct->text(), toAcct = f->elToAcct->text();
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // Every field is set back before the one choice is applied. Without this a choice
            // would leak into the next run, and two file names could differ for the wrong reason.
            f->eFrPeriod->setText(QStringLiteral("1"));
            f->eToPeriod->setText(QStringLiteral("12"));
            f->elFrAcct->setText(frAcct);
            f->elToAcct->setText(toAcct);
            f->eFrLevel->setText(QStringLiteral("1"));
            f->eToLevel->setText(QStringLiteral("9"));
            f->rgGeneral->button(0)->setChecked(true);
            f->rgDC->button(0)->setChecked(true);
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"the year", [] {}},
            {"its second half", [&] { f->eFrPeriod->setText(QStringLiteral("7")); }},
            {"accounts from 2", [&] { f->elFrAcct->setText(QStringLiteral("2")); }},
            {"to the second level", [&] { f->eToLevel->setText(QStringLiteral("2")); }},
            {"the other form", [&] { f->rgDC->button(1)->setChecked(true); }},
        });
    delete f;
}

TEST_F(TurnoverForm_, ThePeriodEditsShowTheirDatesAndNamesAndPrintBuilds)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TTrialBalActivityForm")), nullptr);
    TTrialBalActivityForm* f = open();
    EXPECT_EQ(f->eToPeriod->text(), QStringLiteral("13"));
    // The to-date is the last day of its period and the from-date the first day of its own: 31
    // January 2025 and 1 February 2024.
    EXPECT_EQ(f->rzeToDate->text(), QStringLiteral("25.01.31"));
    EXPECT_EQ(f->eFrPeriod->text(), QStringLiteral("2"));
    EXPECT_EQ(f->rzeFrDate->text(), QStringLiteral("24.02.01"));
    EXPECT_EQ(f->efrName->text(), QStringLiteral("Vasaris"));
    // Text that is no number leaves the last good period in the request and its date on show.
    f->eFrPeriod->setText(QStringLiteral("x"));
    EXPECT_EQ(f->Request().FrPeriod, 2);
    EXPECT_EQ(f->rzeFrDate->text(), QStringLiteral("24.02.01"));

    // Messages from opening the form must not count in the comparison below.
    boxes.clear();
    f->eFrPeriod->setText(QStringLiteral("1"));
    f->eToPeriod->setText(QStringLiteral("3"));
    f->F10Click();
    // Periods 1 to 3 are fully posted, so no unposted line is found: the user gets a message and
    // no viewer opens. Extending the range to June brings in the unposted April and May entries.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(viewers().isEmpty());
    f->eToPeriod->setText(QStringLiteral("6"));
    f->F10Click();
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, 1070);
    EXPECT_TRUE(vxtest::dumpReport(viewers().front()->Grids).contains(QStringLiteral("\nAPYVARTOS\n")));
    delete viewers().front();
    delete f;
}

}  // namespace

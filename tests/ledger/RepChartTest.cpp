// The chart of accounts report on the standard company: the rows and columns, the balance at
// a date (whole posted periods, unposted lines up to the date, the sign), the used accounts
// found through their references, a loop in the chart, and the dialog's preset for SAF-T.
#include "ledger/RepChart.h"

#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <gtest/gtest.h>
#include <functional>

#include <cstring>

namespace {

using vx::ChartRequest;

// Runs the report without its form: a request goes through buildChart and fillChart into grids,
// and the tests read the text dump of the body.
class ChartTest : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { addStandardLedger(); }

    vx::TrialBalanceFiles files() { return {&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}; }
    // A date of 0 switches the balance off. One account alone narrows the range to itself, as the
    // end falls back to the start; with no account the default range stays.
    ChartRequest request(int32_t aDate, const char* aFrAcct = nullptr, const char* aToAcct = nullptr)
    {
        ChartRequest r = vx::chartDefaults(files(), TodayDate);
        r.BalDate = aDate;
        r.Balance = aDate != 0;
        if (aFrAcct)
            r.FrAcct = QString::fromLatin1(aFrAcct);
        if (aFrAcct || aToAcct)
            r.ToAcct = QString::fromLatin1(aToAcct ? aToAcct : aFrAcct);
        return r;
    }
    // Hands out the number of lines taken on request, as the rows alone do not tell whether a line
    // was read.
    QStringList body(const ChartRequest& aRequest, int* aTaken = nullptr, const vx::ChartHooks& aHooks = {})
    {
        const vx::Chart c = vx::buildChart(files(), PeriodDates, aRequest, aHooks);
        if (aTaken)
            *aTaken = c.Taken;
        TReportGrids g;
        vx::fillChart(c, aRequest, file(dbACCT), g);
        const QString dump = vxtest::dumpReport(g);
        // Cuts the dump from the body marker on and drops the marker's own line, leaving one
        // string for each row.
        return dump.mid(dump.indexOf(QStringLiteral("[body]"))).split(u'\n', Qt::SkipEmptyParts).mid(1);
    }
    // The balance cell of an account's row.
    QString balance(const QStringList& aRows, const char* aCode)
    {
        // Cell 1 is the code and cell 8 the balance. A row without a balance is shorter, and
        // value() then gives an empty string, so "(none)" is left to mean that the account has no
        // row.
        for (const QString& r : aRows) {
            const QStringList c = r.split(QStringLiteral(" | "));
            if (c.value(1) == QLatin1String(aCode))
                return c.value(8);
        }
        return QStringLiteral("(none)");
    }
    QStringList codes(const QStringList& aRows)
    {
        QStringList out;
        for (const QString& r : aRows)
            out << r.section(QStringLiteral(" | "), 1, 1);
        return out;
    }
};

TEST_F(ChartTest, WithoutTheBalanceNoLineIsReadAndEveryBalanceCellIsEmpty)
{
    // Starts at -1 so that the 0 below must have been written by the run.
    int taken = -1;
    const QStringList rows = body(request(0), &taken);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(rows.size(), 32);  // the whole chart
    for (const QString& r : rows)
        EXPECT_EQ(r.split(QStringLiteral(" | ")).value(8), QString()) << r.toStdString();
    EXPECT_EQ(rows.front(), QStringLiteral(" | 1 |  | Ilgalaikis turtas | Turtas | 1 | Suminė"));
    EXPECT_TRUE(rows.contains(QStringLiteral(" | 2410 |  | Pirkėjai | Turtas | 4 | Detalinė | 241")));
}

// Posted amounts count by whole period, so one dated after the asked day but in its period is
// included; unposted lines are cut at the day itself. Between 10 and 20 April the balance of 2710
// grows by 150,00. A minus means the side opposite to the account's normal one.
TEST_F(ChartTest, TheBalanceTakesTheDatesWholePostedPeriodAndUnpostedLinesUpToTheDate)
{
    const struct {
        int32_t date;
        const char* account;
        const char* balance;
    } cases[] = {
        {20240210, "2410", "200,00"},   // the payment of 15 February posted in the period
        {20240410, "2710", "1300,00"},  // the sale of 12 April not yet
        {20240420, "2710", "1450,00"},
        {20240630, "2711", "-80,50"},   // a debit-normal account in credit
        {20240630, "300", "-1000,00"},  // a credit-normal account in credit
        {20231215, "300", ""},          // before the open periods: the opening balance alone
        {20300101, "2710", "1520,00"},  // after them: every posted period, and 2025's line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.date) + " " + c.account);
        EXPECT_EQ(balance(body(request(c.date, c.account)), c.account), QString::fromUtf8(c.balance));
    }
}

// A narrowed range still gets its parents "27" and "2", but only if some unposted line was taken.
TEST_F(ChartTest, SummaryRowsAboveANarrowedRangeWhenALineIsTaken)
{
    const QStringList rows = body(request(20240630, "2710", "2711"));
    EXPECT_EQ(codes(rows), (QStringList{"2", "27", "2710", "2711"}));
    // "27": its posted balance and the unposted lines of the range.
    EXPECT_EQ(balance(rows, "27"), QStringLiteral("1369,50"));
    ChartRequest r = request(20240630, "2710", "2711");
    // The level limit works on the finished rows: the details of the range are hidden, while their
    // parent of level 1 remains although it lies outside the range.
    r.ToLevel = QStringLiteral("1");
    EXPECT_EQ(codes(body(r)), QStringList{"2"});
    // No line taken: no summary rows.
    EXPECT_EQ(codes(body(request(20240310, "2710", "2711"))), (QStringList{"2710", "2711"}));
}

// Three new accounts separate the reasons: "1201" is only named in the settings, "1202" has a line
// only in a cancelled entry, and "1203" has nothing.
TEST_F(ChartTest, UsedAccountsAreThoseWithPostedAmountsLinesOrReferences)
{
    addAccount({"1201", '3', "12", 'D', 'T', "Tik specialioji"});
    addAccount({"1202", '3', "12", 'D', 'T', "Tik anuliuota"});
    addAccount({"1203", '3', "12", 'D', 'T', "Nenaudota"});
    // Writes the code as ten bytes, four characters and six zeros, so no remains of an earlier
    // code stay behind it.
    changeSettings("DEFAULT ACCOUNTS", [](QByteArray& r) { std::memcpy(r.data() + 28, "1201\0\0\0\0\0\0", 10); });
    const int32_t cancelled = addEntry({"BENDR", 20240615, {{"1202", 5, 0}, {"2710", 0, 5}}});
    addEntry({"BENDR", 20240616, {{"2710", 1, 0}, {"5000", 0, 1}}});
    // A cancelled entry adds nothing to a balance, but its lines still refer to the account, so
    // "1202" counts as used.
    cancelEntry(cancelled);
    ChartRequest r = request(PeriodDates.BegDate, "1201", "1203");
    r.Used = true;
    std::vector<QString> titles;
    vx::ChartHooks hooks;
    hooks.Run.progressStart = [&](int, const QString& aTitle) { titles.push_back(aTitle); };
    EXPECT_EQ(codes(body(r, nullptr, hooks)), (QStringList{"1201", "1202"}));
    // One progress per scanned file, the settings without one.
    EXPECT_NE(std::find(titles.begin(), titles.end(), QStringLiteral("dbAVLN: minutėlę...")), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), QStringLiteral("dbWPLN: minutėlę...")), titles.end());
    r.FrAcct = r.ToAcct = QStringLiteral("1203");
    EXPECT_TRUE(body(r).isEmpty());
    // Summary accounts never with this option.
    r.FrAcct = QStringLiteral("1");
    r.ToAcct = QStringLiteral("2");
    // The range from "1" to "2" covers the summaries "1", "12" and "2", so their absence comes
    // from the option and not from the bounds.
    const QStringList wide = codes(body(r));
    EXPECT_TRUE(wide.contains(QStringLiteral("1201")));
    for (const char* summary : {"1", "12", "2"})
        EXPECT_FALSE(wide.contains(QLatin1String(summary))) << summary;
}

TEST_F(ChartTest, ALoopInTheChartIsToldAndTheReportGoesOn)
{
    addParentLoop();
    // Gives the range an unposted line; without one no summary rows would be built and the walk up
    // the parents would not meet the loop.
    addEntry({"BENDR", 20240610, {{"7000", 4, 0}, {"2710", 0, 4}}});
    QStringList told;
    vx::ChartHooks hooks;
    hooks.Loop = [&](const QString& aCode) { told << aCode; };
    const QStringList rows = body(request(20240630, "7", "7000"), nullptr, hooks);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(codes(rows).contains(QStringLiteral("7000")));
}

// Drives the dialog itself. The form and the report viewers it opens are looked up under main,
// which has to outlive them.
class ChartForm : public ChartTest {
protected:
    TChartForm* open()
    {
        auto* f = new TChartForm(&main);
        // Delivers the events posted to the new form at once, since no event loop runs here to do
        // it before the test reads the fields.
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    QWidget main;
};

// The title states none of the choices: the accounts, the level, the balance and the used
// accounts of a run name its file.
TEST_F(ChartForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TChartForm* f = open();
    // Kept from the untouched form, because each run below has to start from these bounds again.
    const QString frAcct = f->elFrAcct->text(), toAcct = f->elToAcct->text();
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // Puts the choices back before aChoose changes them, so a run differs from the first
            // by its own choice alone. The balance date is not reset; the runs that use it set it
            // themselves.
            f->rgUsed->button(0)->setChecked(true);
            f->elFrAcct->setText(frAcct);
            f->elToAcct->setText(toAcct);
            f->eToLevel->setText(QStringLiteral("9"));
            f->cbBalance->setChecked(false);
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"the whole chart", [] {}},
            {"accounts to 2", [&] { f->elToAcct->setText(QStringLiteral("2")); }},
            {"to the second level", [&] { f->eToLevel->setText(QStringLiteral("2")); }},
            {"with the balances of the year's start",
             [&] {
                 f->cbBalance->setChecked(true);
                 f->dtBalDate->setDate(QDate(2024, 1, 1));
             }},
            {"with the balances of its end",
             [&] {
                 f->cbBalance->setChecked(true);
                 f->dtBalDate->setDate(QDate(2024, 12, 31));
             }},
        });
    delete f;
}

TEST_F(ChartForm, TheSaftPresetAsksTheBalanceOfEveryLevelAtTheYearsStart)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TChartForm")), nullptr);
    TChartForm* f = open();
    EXPECT_EQ(f->dtBalDate->Date(), QDate(2025, 1, 15));  // the latest entry
    EXPECT_FALSE(f->cbBalance->isChecked());
    // Lowers the level first, so that the 9 checked below must come from the preset.
    f->eToLevel->setText(QStringLiteral("2"));
    f->PresetUsedAccounts();
    EXPECT_TRUE(f->cbBalance->isChecked());
    EXPECT_EQ(f->eToLevel->text(), QStringLiteral("9"));
    EXPECT_EQ(f->dtBalDate->Date(), QDate(2024, 1, 1));
    EXPECT_TRUE(f->Request().Used);

    // Forgets earlier messages, so the comparison below sees those of this run only.
    boxes.clear();
    // This account is in the chart but not used: the preset finds no row, shows a message and
    // opens no viewer.
    f->elFrAcct->setText(QStringLiteral("3985"));
    f->elToAcct->setText(QStringLiteral("3985"));
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(viewers().isEmpty());
    // Button 0 lifts the limit to used accounts; the same range now gives a report, which proves
    // that the option alone emptied the first run.
    f->rgUsed->button(0)->setChecked(true);
    f->F10Click();
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, 1015);
    delete viewers().front();
    delete f;
}

}  // namespace

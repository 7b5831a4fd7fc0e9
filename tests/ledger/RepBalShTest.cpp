// The balance sheet on the standard company: the blocks and their markers, the sign of the
// other-credit group among the assets, the profit from unposted income, summary accounts
// in their own column, activity of cancelling period amounts, the balanced totals and
// hledger's balances as an outside reference, and the dialog's period edit, its empty
// result and its wrong period text.
#include "ledger/RepBalSh.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "shell/DialogRegistry.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "support/LedgerReference.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <functional>

namespace {

using vx::BalanceSheetRequest;

// Fixture for the sheet itself, without the dialog. The tests read the report through dump() as
// text, body() as rows and amountOf() as money, so they check what is printed and not the values
// inside the build.
class BalanceSheetTest : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { addStandardLedger(); }

    vx::LedgerReportFiles files() { return {&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}; }
    // Leaves both ends of the journal range empty in the lookup and takes what it returns, the
    // whole range, in which no journal is left out.
    BalanceSheetRequest request(int aPeriod)
    {
        BalanceSheetRequest r;
        r.Period = aPeriod;
        const vx::repbal::JournalRange whole = vx::repbal::journalRange(file(dbGLJL), {}, {});
        r.FrJournal = whole.First;
        r.ToJournal = whole.Last;
        return r;
    }
    // The report's sections as the dump writes them.
    QString dump(const BalanceSheetRequest& aRequest, int* aTaken = nullptr)
    {
        // The grids are new for each call, so two dumps in one test share no rows.
        TReportGrids g;
        const vx::BalanceSheet b = vx::buildBalanceSheet(files(), PeriodDates, aRequest, g);
        if (aTaken)
            *aTaken = b.Taken;
        return vxtest::dumpReport(g);
    }
    // Returns the rows after the body marker without blank lines. Each call builds the sheet
    // again, so changes made to the ledger between two calls show in the second.
    QStringList body(const BalanceSheetRequest& aRequest)
    {
        const QString d = dump(aRequest);
        return d.mid(d.indexOf(QStringLiteral("[body]"))).split(u'\n', Qt::SkipEmptyParts).mid(1);
    }
    // The amount in column 4 of the row captioned aCaption, or of the account aCode.
    static int64_t amountOf(const QStringList& aBody, const QString& aCaptionOrCode)
    {
        // A row splits into marker, code, caption, summary amount and detail amount. Total rows
        // have no code and are found by caption. As column 4 is read, this suits detail accounts
        // and totals; the amount of a summary account stands in column 3.
        for (const QString& line : aBody) {
            const QStringList cells = line.split(QStringLiteral(" | "));
            if (cells.value(1) == aCaptionOrCode || cells.value(2) == aCaptionOrCode) {
                int32_t at = 0;
                return Str2Money(cells.value(4), at);
            }
        }
        // Throwing keeps a missing row from passing as an amount of zero.
        throw std::logic_error("no row " + aCaptionOrCode.toStdString());
    }
    static bool hasAccountRow(const QStringList& aBody, const QString& aCode)
    {
        // Compares the code cell alone, so a total row or a caption with the same text does not
        // count as an account.
        for (const QString& line : aBody)
            if (line.split(QStringLiteral(" | ")).value(1) == aCode)
                return true;
        return false;
    }
};

TEST_F(BalanceSheetTest, TheBlocksWithTheirMarkersTotalsAndNewPage)
{
    BalanceSheetRequest r = request(5);
    // Puts the new-page marker between the assets and the liabilities in the rows expected below.
    r.NewPage = true;
    const QString d = dump(r);
    EXPECT_TRUE(d.contains(QStringLiteral("BALANSAS\n Iki 2024.05.31\n\n[columns]\nTEXT |  | mRight | mRight\n"
                                          "[page header]\n | Sąskaita | Pavadinimas | Suminė | Pildoma\n |  |  | sąsk.\n")))
        << d.toStdString();
    // The amounts tie together: 200 + 1450 - 80,50 = 1569,50 of assets, 200 + 40 = 240 of
    // liabilities, 1000 + 329,50 = 1329,50 of equity, and 240 + 1329,50 = 1569,50 again.
    EXPECT_EQ(body(r), (QStringList{
                           QStringLiteral("mBeg | 2410 | Pirkėjai |  | 200,00"),
                           QStringLiteral(" | 2710 | Bankas |  | 1450,00"),
                           QStringLiteral(" | 2711 | Kasa |  | -80,50"),
                           QStringLiteral(" |  |  |  | ------------"),
                           QStringLiteral(" |  | VISO: TURTAS |  | 1569,50"),
                           QStringLiteral("mEnd |  |  |  | ============"),
                           QStringLiteral("mNewPage"),
                           QStringLiteral("mBeg | 4430 | Tiekėjai |  | 200,00"),
                           QStringLiteral(" | 4480 | Kitos skolos |  | 40,00"),
                           QStringLiteral(" |  |  |  | ------------"),
                           QStringLiteral(" |  | VISO: SKOLOS |  | 240,00"),
                           QStringLiteral("mEnd |  |  |  | ============"),
                           QStringLiteral("mBeg | 300 | Įstatinis kapitalas |  | 1000,00"),
                           QStringLiteral(" |  | Pelnas |  | 329,50"),
                           QStringLiteral(" |  |  |  | ------------"),
                           QStringLiteral(" |  | Nuosavybė, iš viso |  | 1329,50"),
                           QStringLiteral(" |  |  |  | ------------"),
                           QStringLiteral(" |  | Skolos + Nuosavybė, iš viso |  | 1569,50"),
                           QStringLiteral(" |  |  |  | ============"),
                       }));
}

TEST_F(BalanceSheetTest, NothingUnpostedUpToThePeriodsEndTakesNoLine)
{
    // Starts at -1 so that the expected 0 has to come from the build.
    int taken = -1;
    dump(request(3), &taken);
    EXPECT_EQ(taken, 0);
    // The April sale and the May rent; the reversing entry of May never.
    dump(request(5), &taken);
    // Two entries of two lines each.
    EXPECT_EQ(taken, 4);
}

TEST_F(BalanceSheetTest, AnOtherCreditAccountInCreditLowersTheAssets)
{
    // The sheet is read before and after the change, so the case rests on the difference and not
    // on the amounts of the standard ledger.
    const QStringList before = body(request(5));
    account_record_type offBalance = account("90");
    // The opening balance is stored as a positive 100, and the sheet prints it as -100 because it
    // stands among the assets. No other account is changed, so the assets total alone is compared.
    offBalance.BegBal = money(100);
    putAccount(offBalance);
    const QStringList after = body(request(5));
    EXPECT_EQ(amountOf(after, QStringLiteral("90")), money(-100));
    EXPECT_EQ(amountOf(after, QStringLiteral("VISO: TURTAS")), amountOf(before, QStringLiteral("VISO: TURTAS")) - money(100));
}

TEST_F(BalanceSheetTest, AnUnpostedIncomeCreditRaisesTheProfitAndBothEquityTotals)
{
    const QStringList before = body(request(5));
    // A sale on credit: the customer's debt raises the assets by 50 and the income raises the
    // profit by 50.
    addEntry({"BENDR", 20240515, {{"2410", 50, 0}, {"5000", 0, 50}}});
    const QStringList after = body(request(5));
    // The profit feeds the equity total, and that feeds the total of liabilities and equity, so
    // all three move with the assets. The liabilities total must stay as it was.
    for (const char* caption : {"Pelnas", "Nuosavybė, iš viso", "Skolos + Nuosavybė, iš viso", "VISO: TURTAS"}) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(amountOf(after, QString::fromUtf8(caption)), amountOf(before, QString::fromUtf8(caption)) + money(50));
    }
    EXPECT_EQ(amountOf(after, QStringLiteral("VISO: SKOLOS")), amountOf(before, QStringLiteral("VISO: SKOLOS")));
}

TEST_F(BalanceSheetTest, SummaryAccountsStandInTheirColumnAndLeaveTheTotals)
{
    BalanceSheetRequest r = request(5);
    // Kept as the reference: turning the summary rows on, or limiting the level, may change the
    // rows but not the totals.
    const QStringList detail = body(r);
    r.Summaries = true;
    const QString d = dump(r);
    EXPECT_TRUE(d.contains(QStringLiteral("[page header]\nmCenter | Sąskaita | Pavadinimas | Suminė | Pildoma\n"
                                          "mCenter |  |  | sąsk.\nmCenter | ---------- |")))
        << d.toStdString();
    const QStringList summary = body(r);
    // "27" holds its posted balance and the unposted lines of its accounts.
    EXPECT_TRUE(summary.contains(QStringLiteral(" | 27 | Pinigai | 1369,50")));
    // One level up, the 200 of account 2410 joins in: 1369,50 + 200 = 1569,50.
    EXPECT_EQ(summary.front(), QStringLiteral("mBeg | 2 | Trumpalaikis turtas | 1569,50"));
    // Summary amounts repeat those of their details, so adding them to the totals would count the
    // same money twice.
    for (const char* caption : {"VISO: TURTAS", "VISO: SKOLOS", "Pelnas", "Skolos + Nuosavybė, iš viso"})
        EXPECT_EQ(amountOf(summary, QString::fromUtf8(caption)), amountOf(detail, QString::fromUtf8(caption))) << caption;
    // The to-level leaves out the deeper rows, not their amounts.
    r.ToLevel = QStringLiteral("2");
    // 27 is on the second level and 2710 on the third, so the first still prints and the second
    // does not.
    const QStringList shallow = body(r);
    EXPECT_FALSE(hasAccountRow(shallow, QStringLiteral("2710")));
    EXPECT_TRUE(hasAccountRow(shallow, QStringLiteral("27")));
    EXPECT_EQ(amountOf(shallow, QStringLiteral("VISO: TURTAS")), amountOf(detail, QStringLiteral("VISO: TURTAS")));
}

TEST_F(BalanceSheetTest, PeriodAmountsThatCancelStillMakeTheAccountActive)
{
    // Without any movement the account has no row, which makes the row below the effect of the two
    // amounts.
    EXPECT_FALSE(hasAccountRow(body(request(5)), QStringLiteral("120")));
    account_record_type equipment = account("120");
    // Index 0 is the first period. The two amounts add up to zero, so activity has to be judged by
    // each period and not by the sum; the row then prints without an amount.
    equipment.PeriodAmounts[0] = money(100);
    equipment.PeriodAmounts[1] = money(-100);
    putAccount(equipment);
    EXPECT_EQ(body(request(5)).front(), QStringLiteral("mBeg | 120 | Įranga"));
    // Activity counts the periods up to the report's only.
    account_record_type bank = account("2711");
    // Index 6 is the seventh period, two past the report's fifth.
    bank.PeriodAmounts[6] = money(5);
    putAccount(bank);
    EXPECT_TRUE(hasAccountRow(body(request(5)), QStringLiteral("2711")));
}

TEST_F(BalanceSheetTest, ANarrowedJournalRangeTitlesAndTakesItsJournalOnly)
{
    BalanceSheetRequest r = request(5);
    // The same journal at both ends narrows the range to that one, and the title then names it.
    r.FrJournal = r.ToJournal = QStringLiteral("KASA");
    int taken = 0;
    const QString d = dump(r, &taken);
    EXPECT_TRUE(d.startsWith(QStringLiteral("[title]\nŽURNALAS KASA\nBalansas\n Iki 2024.05.31\n"))) << d.toStdString();
    EXPECT_EQ(taken, 2);  // the May rent
    // The posted amounts count whatever their journal; the April sale of "BENDR" not.
    EXPECT_EQ(amountOf(body(r), QStringLiteral("2710")), money(1300));
}

TEST_F(BalanceSheetTest, TheTotalsBalanceAndAgreeWithHledger)
{
    // The reference is written once from the test's entries and then read up to a different date
    // for each period.
    const QString path = install.root() + QStringLiteral("/ledger.journal");
    vxtest::writeHledgerJournal(entries(), path);
    // The periods cover the unposted April and May entries, the end of the first year and the
    // first period of the next, where the balances have to carry over.
    for (int period : {4, 5, 6, 12, 13}) {
        SCOPED_TRACE(period);
        const BalanceSheetRequest r = request(period);
        const QStringList b = body(r);
        // The sheet is first checked against itself and then, below, block by block against the
        // reference.
        EXPECT_EQ(amountOf(b, QStringLiteral("VISO: TURTAS")), amountOf(b, QStringLiteral("Skolos + Nuosavybė, iš viso")));
        // Both sides must end on the same day, so the end date comes from the calendar through
        // balanceSheetDate.
        const vxtest::AccountTotals h =
            vxtest::hledgerBalance(path, PeriodDates.BegDate, vx::balanceSheetDate(PeriodDates, period));
        int64_t assets = 0, liabilities = 0, profit = 0;
        for (const auto& [code, total] : h) {
            // hledger knows accounts but no groups, so the group is looked up in the chart and
            // decides the block. Groups not named below, such as that of the capital, are left out
            // of the three sums.
            const char group = account(code.constData()).Group;
            if (group == 'T' || group == 'b' || group == 'K')
                assets += total;
            else if (group == 'l')
                liabilities -= total;
            else if (group == 'P' || group == 'd')
                profit -= total;
        }
        EXPECT_EQ(amountOf(b, QStringLiteral("VISO: TURTAS")), assets);
        EXPECT_EQ(amountOf(b, QStringLiteral("VISO: SKOLOS")), liabilities);
        EXPECT_EQ(amountOf(b, QStringLiteral("Pelnas")), profit);
    }
}

TEST_F(BalanceSheetTest, AnotherGroupLetterBelongsToNoBlock)
{
    // The letter x matches none of the sheet's blocks. The account gets 30 from the bank, so the
    // assets lose 30 and no block shows where it went.
    addAccount({"7", '1', "", 'D', 'x', "Kita"});
    addTransaction("BENDR", 20240510, {{"7", 30, 0}, {"2710", 0, 30}});
    const QStringList b = body(request(5));
    EXPECT_FALSE(hasAccountRow(b, QStringLiteral("7")));
    // The two totals differ by exactly that amount: 1539,50 + 30 = 1569,50.
    EXPECT_EQ(amountOf(b, QStringLiteral("VISO: TURTAS")) + money(30), amountOf(b, QStringLiteral("Skolos + Nuosavybė, iš viso")));
}

TEST_F(BalanceSheetTest, AMissingParentRowIs1052)
{
    // The account names 28 as its parent, and the chart has no such account. The amount on it
    // makes the build look for that parent when it rolls up.
    addAccount({"2712", '3', "28", 'D', 'T', "Be tėvo"});
    addTransaction("BENDR", 20240510, {{"2712", 30, 0}, {"2710", 0, 30}});
    try {
        dump(request(5));
        // Reached when the build returns normally, which would hide the missing parent.
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1052);
        // The message has to carry the code of the missing parent, so that the user knows which
        // account to add.
        EXPECT_TRUE(e.message().contains(QStringLiteral("28"))) << e.what();
    }
}

TEST_F(BalanceSheetTest, AStopRequestEndsTheBuildAmongTheAccountsTheLinesOrTheRollUp)
{
    int steps = 0;
    vx::RunHooks counting;
    // The counter starts at zero and goes up, so the answer is false each time. This first run
    // goes to its end and measures how often a full build asks.
    counting.stopRequested = [&] { return ++steps < 0; };
    TReportGrids whole;
    vx::buildBalanceSheet(files(), PeriodDates, request(5), whole, counting);
    // Stops early, further on, and at the last question of the run: with steps - 1 questions
    // answered by false, the final one is answered by true.
    for (int after : {1, 40, steps - 1}) {
        SCOPED_TRACE(after);
        int asked = 0;
        vx::RunHooks hooks;
        hooks.stopRequested = [&] { return ++asked > after; };
        TReportGrids g;
        EXPECT_THROW(vx::buildBalanceSheet(files(), PeriodDates, request(5), g, hooks), vx::RunStopped);
        // The build must end at the first true answer. One more question after it would make the
        // count after + 2.
        EXPECT_EQ(asked, after + 1);
    }
}

// ---- the dialog ----

class BalanceSheetForm : public BalanceSheetTest {
protected:
    // The events posted to the form are delivered before it is returned, so the tests see its
    // fields filled in. The caller deletes the form.
    TBalSheetForm* open()
    {
        auto* f = new TBalSheetForm(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    // Parent of the dialogs, and the widget under which viewers() looks for the opened reports.
    QWidget main;
};

TEST_F(BalanceSheetForm, ThePeriodEditShowsItsPeriodAndKeepsTheLastGoodOne)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TBalSheetForm")), nullptr);
    TBalSheetForm* f = open();
    EXPECT_EQ(f->ePeriod->text(), QStringLiteral("6"));  // today's, 15 June 2024
    EXPECT_EQ(f->ePeriod->Min(), 1);
    // The calendar of the fixture has 24 periods, which makes 25 the first number out of range in
    // the loop below.
    EXPECT_EQ(f->ePeriod->Max(), 24);
    f->ePeriod->setText(QStringLiteral("5"));
    EXPECT_EQ(f->toDate, 20240531);
    EXPECT_EQ(f->rzeToDate->text(), IntDate2Str(20240531));
    const QString may = f->eName->text();
    EXPECT_FALSE(may.isEmpty());
    // Above the maximum, below the minimum, and no number at all. In each case the date and the
    // name of period 5 stay, so the form keeps a usable period while the user is still typing.
    for (const char* text : {"25", "0", ""}) {
        f->ePeriod->setText(QString::fromLatin1(text));
        EXPECT_EQ(f->toDate, 20240531) << text;
        EXPECT_EQ(f->eName->text(), may) << text;
    }
    delete f;

    // The setting admits period 0. The form is opened anew after the change, and its lower limit
    // is then 0 instead of 1.
    putAnyDate(true);
    f = open();
    EXPECT_EQ(f->ePeriod->Min(), 0);
    delete f;
}

// The title states the journals and the date: the level and the options of a run name its
// file, so two runs of other choices never share one.
TEST_F(BalanceSheetForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TBalSheetForm* f = open();
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // Each run starts from the same period, level and options before its one choice is
            // applied, so a difference between two file names comes from that choice.
            f->ePeriod->setText(QStringLiteral("3"));
            f->eToLevel->setText(QStringLiteral("9"));
            for (QButtonGroup* g : {f->rgGeneral, f->rgInactive, f->rgNewPage})
                g->button(0)->setChecked(true);
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"March", [] {}},
            {"to the second level", [&] { f->eToLevel->setText(QStringLiteral("2")); }},
            {"with the summary accounts", [&] { f->rgGeneral->button(1)->setChecked(true); }},
            {"with the inactive accounts", [&] { f->rgInactive->button(1)->setChecked(true); }},
        });
    delete f;
}

TEST_F(BalanceSheetForm, APostedLedgerShowsItsBalancesAndOnlyNothingShows1097)
{
    TBalSheetForm* f = open();
    boxes.clear();
    // Everything up to March is posted: the sheet is built from the posted balances.
    f->ePeriod->setText(QStringLiteral("3"));
    f->F10Click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, 1022);
    const QString posted = vxtest::dumpReport(viewers().front()->Grids);
    EXPECT_TRUE(posted.contains(QStringLiteral(" | 2710 | Bankas |  | 1300,00"))) << posted.toStdString();
    EXPECT_TRUE(posted.contains(QStringLiteral("VISO: TURTAS |  | 1500,00"))) << posted.toStdString();
    // The viewer of the first run is removed so that the next count of one refers to the second
    // run.
    delete viewers().front();

    f->ePeriod->setText(QStringLiteral("5"));
    f->F10Click();
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_TRUE(vxtest::dumpReport(viewers().front()->Grids).contains(QStringLiteral("VISO: TURTAS")));
    delete viewers().front();
    delete f;

    // Before the first period no account has a balance: truly nothing to show.
    putAnyDate(true);
    f = open();
    f->ePeriod->setText(QStringLiteral("0"));
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(viewers().isEmpty());
    // After a run without a result the fields are enabled, so the user can choose another period.
    EXPECT_TRUE(f->GroupBox1->isEnabled());

// While typing, wrong text is passed over in silence; when the report is run it is an error that
// quotes the text. No viewer may be left behind by the failed run.
f->ePeriod->setText(QStringLiteral("5a"));
    try {
        f->F10Click();
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 11);
        EXPECT_EQ(e.message(), QStringLiteral("Neteisingas formatas 5a."));
    }
    EXPECT_TRUE(viewers().isEmpty());
    delete f;
}

}  // namespace

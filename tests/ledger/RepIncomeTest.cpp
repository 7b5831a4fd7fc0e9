// The income statement on the standard company: the amounts of the dates and the
// cumulative ones with and without the year start, the lines it passes over, the signs of
// the two groups, the by-journals form against one narrowed statement per journal, the
// net profit against the balance sheet and hledger, and the dialog's empty result.
#include "ledger/RepIncome.h"

#include "data/Acct_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "ledger/RepBalSh.h"
#include "shell/DialogRegistry.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/LedgerReference.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <functional>

namespace {

using vx::IncomeRequest;

// Builds the statement into fresh grids for each request and reads it back as text. The tests
// check amounts through the dumped rows and the run's own figures, such as Taken and Narrowed,
// through the returned IncomeStatement.
class IncomeStatementTest : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { addStandardLedger(); }

    vx::LedgerReportFiles files() { return {&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}; }
    IncomeRequest request(int32_t aFrom, int32_t aTo)
    {
        IncomeRequest r;
        r.From = aFrom;
        r.To = aTo;
        // With both codes empty, journalRange gives the first and last journal of the file. A
        // request from here is therefore not narrowed, and tests that want a partial statement
        // overwrite both journals.
        const vx::repbal::JournalRange whole = vx::repbal::journalRange(file(dbGLJL), {}, {});
        r.FrJournal = whole.First;
        r.ToJournal = whole.Last;
        return r;
    }
    QString dump(const IncomeRequest& aRequest, vx::IncomeStatement* aResult = nullptr)
    {
        TReportGrids g;
        // The title grid needs its column before a row can be put in. The build adds its own
        // titles after this row, which is how the by-journals test can count the company's name
        // once per titled section.
        g.sgTitle.setColCount(1);
        g.sgTitle.appendRow({QStringLiteral("UAB „Bandymas“")});  // what the dialog's viewer starts with
        const vx::IncomeStatement s = vx::buildIncomeStatement(files(), PeriodDates, aRequest, g);
        if (aResult)
            *aResult = s;
        return vxtest::dumpReport(g);
    }
    QStringList body(const IncomeRequest& aRequest)
    {
        const QString d = dump(aRequest);
        // Blank rows are dropped and mid(1) removes the "[body]" marker itself, so the first
        // element is the first printed row.
        return d.mid(d.indexOf(QStringLiteral("[body]"))).split(u'\n', Qt::SkipEmptyParts).mid(1);
    }
    static QStringList rowsOf(const QStringList& aBody, const QString& aCaptionOrCode)
    {
        QStringList out;
        // Rows begin with an empty cell, so cell 1 is the account code and cell 2 the name or
        // caption. " |  | GRYNASIS PELNAS |  | 69,50" has no code and is found by its caption.
        // value() gives an empty string for a cell that a short row lacks.
        for (const QString& line : aBody) {
            const QStringList cells = line.split(QStringLiteral(" | "));
            if (cells.value(1) == aCaptionOrCode || cells.value(2) == aCaptionOrCode)
                out << line;
        }
        return out;
    }
    // Column aColumn (4 the dates, 6 the cumulative) of the first row of aCaptionOrCode.
    static int64_t amountOf(const QStringList& aBody, const QString& aCaptionOrCode, int aColumn)
    {
        const QStringList rows = rowsOf(aBody, aCaptionOrCode);
        // A missing row throws instead of reading as zero; otherwise a test that expects 0 would
        // pass on a line that was never printed.
        if (rows.isEmpty())
            throw std::logic_error("no row " + aCaptionOrCode.toStdString());
        int32_t at = 0;
        return Str2Money(rows.front().split(QStringLiteral(" | ")).value(aColumn), at);
    }
};

TEST_F(IncomeStatementTest, TheLayoutOfTheStandardForm)
{
    const QString d = dump(request(20240401, 20240531));
    // The period's amounts stand in the first pair of columns and everything up to the to-date in
    // the second. In each pair the left column is for summary accounts and stays empty in this
    // request.
    EXPECT_TRUE(d.startsWith(QStringLiteral("[title]\nUAB „Bandymas“\nPELNO (NUOSTOLIŲ) ATASKAITA\n"
                                            "NUO 2024.04.01 IKI 2024.05.31\n\n[columns]\nTEXT |  | mRight | mRight | "
                                            "mRight | mRight\n[page header]\n |  |  | Šį | periodą | Iš viso iki | "
                                            "2024.05.31\n | Sąskaita | Pavadinimas | Suminė sąsk. | Pildoma | Suminė "
                                            "sąsk. | Pildoma\n")))
        << d.toStdString();
    // April: the sale of 150; May: the rent paid; the rent accrued in March stays posted.
    EXPECT_EQ(body(request(20240401, 20240531)),
              (QStringList{
                  QStringLiteral(" | 5000 | Prekių pardavimas |  | 150,00 |  | 650,00"),
                  QStringLiteral(" |  |  |  | ------------ |  | ------------"),
                  QStringLiteral(" |  | Pajamos, iš viso |  | 150,00 |  | 650,00"),
                  QStringLiteral(" |  |  |  | ------------ |  | ------------"),
                  QStringLiteral(" | 6000 | Parduotų prekių savikaina |  |  |  | 200,00"),
                  QStringLiteral(" | 6110 | Nuoma |  | 80,50 |  | 120,50"),
                  QStringLiteral(" |  |  |  | ------------ |  | ------------"),
                  QStringLiteral(" |  | Sąnaudos, iš viso |  | 80,50 |  | 320,50"),
                  QStringLiteral(" |  |  |  | ------------ |  | ------------"),
                  QStringLiteral(" |  | GRYNASIS PELNAS |  | 69,50 |  | 329,50"),
                  QStringLiteral(" |  |  |  | ============ |  | ============"),
              }));
}

TEST_F(IncomeStatementTest, OnlyPostedLinesInScopeTakeNothing)
{
    vx::IncomeStatement s;
    // Taken counts unposted lines on income and expense accounts. Up to the end of March
    // everything is posted, so it is 0 although the statement has posted amounts to show.
    dump(request(20240101, 20240331), &s);
    EXPECT_EQ(s.Taken, 0);
    dump(request(20240101, 20240630), &s);
    EXPECT_EQ(s.Taken, 2);  // the income and the expense line; the off-balance pair is neither
}

TEST_F(IncomeStatementTest, IncomeAndExpenseLinesByTheirGroupsSense)
{
    addEntry({"BENDR", 20240610, {{"2710", 100, 0}, {"5000", 0, 100}}});
    addEntry({"BENDR", 20240611, {{"5000", 30, 0}, {"2710", 0, 30}}});
    addEntry({"BENDR", 20240612, {{"2710", 100, 0}, {"6110", 0, 100}}});
    addEntry({"BENDR", 20240613, {{"6110", 30, 0}, {"2710", 0, 30}}});
    const QStringList b = body(request(20240601, 20240630));
    // Income grows by credit: 100 - 30 = 70. Expense grows by debit: 30 - 100 = -70. The profit
    // subtracts the negative expense, 70 - (-70) = 140, so a sign lost in either group would show
    // here.
    EXPECT_EQ(amountOf(b, QStringLiteral("5000"), 4), money(70));
    EXPECT_EQ(amountOf(b, QStringLiteral("6110"), 4), money(-70));
    EXPECT_EQ(amountOf(b, QStringLiteral("GRYNASIS PELNAS"), 4), money(140));
}

TEST_F(IncomeStatementTest, ALineOnDIsPassedOverAndTheRestOfItsEntryCounts)
{
    account_record_type technical = account("D");
    // The account is given the expense group, so that its group alone would bring it into the
    // statement. It must be kept out for being "D", and the expense total is then 60 and not 100.
    technical.Group = 'd';
    putAccount(technical);
    addTransaction("BENDR", 20240610, {{"D", 40, 0}, {"6110", 60, 0}, {"2710", 0, 100}});
    vx::IncomeStatement s;
    dump(request(20240601, 20240630), &s);
    EXPECT_EQ(s.Taken, 3);  // with the April sale and the May rent: no lower date bound
    const QStringList b = body(request(20240601, 20240630));
    EXPECT_TRUE(rowsOf(b, QStringLiteral("D")).isEmpty());
    EXPECT_EQ(amountOf(b, QStringLiteral("Sąnaudos, iš viso"), 4), money(60));
}

TEST_F(IncomeStatementTest, TheYearStartBoundsTheCumulativeColumn)
{
    // Posted amounts of December 2024 and January 2025 on the sales account.
    account_record_type sales = account("5000");
    // Index 0 is January 2024, so index 11 is December and index 12 the first month of the next
    // year. The two amounts lie on either side of the year start that is tested.
    sales.PeriodAmounts[11] = money(7);
    sales.PeriodAmounts[12] = money(5);
    putAccount(sales);
    IncomeRequest r = request(20250301, 20250331);
    const QStringList whole = body(r);
    // Everything from the first open period: 650 posted and unposted in 2024, 7, 5 and the
    // unposted 70 of January 2025.
    EXPECT_EQ(amountOf(whole, QStringLiteral("5000"), 6), money(650 + 7 + 5 + 70));
    r.YearStart = true;
    const QStringList year = body(r);
    // From January 2025 on there are only the posted 5 and the unposted 70. The 650 and the 7 of
    // 2024 drop out of the 732 found above.
    EXPECT_EQ(amountOf(year, QStringLiteral("5000"), 6), money(5 + 70));
    // March 2025 itself has no movement, so the column of the dates stays at zero whatever the
    // year start does.
    EXPECT_EQ(amountOf(year, QStringLiteral("5000"), 4), 0);
}

TEST_F(IncomeStatementTest, ALineBeforeTheYearStartCountsAndActivatesButAddsNothing)
{
    // The standard ledger is replaced by a chart of three accounts and one entry, so that no
    // posted amount or other line can fill the row under test.
    clearFile(dbGLTH);
    clearFile(dbGLTD);
    clearFile(dbACCT);
    addAccount({"6", '1', "", 'm', 'd', "Sąnaudos"});
    addAccount({"6110", '2', "6", 'D', 'd', "Nuoma"});
    addAccount({"2710", '1', "", 'D', 'T', "Bankas"});
    addTransaction("BENDR", 20241220, {{"6110", 30, 0}, {"2710", 0, 30}});
    IncomeRequest r = request(20250301, 20250331);
    r.YearStart = true;
    vx::IncomeStatement s;
    dump(r, &s);
    // One line of the two: the other is on the bank account, which is neither income nor expense.
    // The line lies in December 2024, before the year start, and is counted all the same.
    EXPECT_EQ(s.Taken, 1);
    const QStringList b = body(r);
    // The row is printed because the line made its account active, but it ends after the name
    // since there is no amount in any column.
    EXPECT_EQ(rowsOf(b, QStringLiteral("6110")), QStringList{QStringLiteral(" | 6110 | Nuoma")});
    EXPECT_EQ(amountOf(b, QStringLiteral("Sąnaudos, iš viso"), 6), 0);
    r.YearStart = false;
    // The same entry without the year start: its 30 now reaches the cumulative column, which shows
    // that the bound alone had kept it out.
    EXPECT_EQ(amountOf(body(r), QStringLiteral("6110"), 6), money(30));
}

TEST_F(IncomeStatementTest, ByJournalsEverySectionIsTheNarrowedStatementOfItsJournal)
{
    addEntry({"KASA", 20240420, {{"2711", 12, 0}, {"5000", 0, 12}}});
    IncomeRequest r = request(20240401, 20240531);
    r.ByJournals = true;
    vx::IncomeStatement s;
    const QString d = dump(r, &s);
    EXPECT_EQ(s.Taken, 1 + 2);  // BENDR's sale, KASA's rent and sale

    // The sections in the journals' order; a section follows one that took nothing
    // without a title of its own.
    std::vector<QString> journals;
    TVexaBtrieve& gljl = file(dbGLJL);
    // The key must be chosen before the walk, since it sets the order in which FirstRecord and
    // NextRecord deliver the journals. By code is the order the sections are expected in.
    gljl.SetKeyNumber(keys::GLJL::Code);
    for (bool found = gljl.FirstRecord(); found; found = gljl.NextRecord())
        journals.push_back(static_cast<const gl_journal_record_type*>(gljl.Data())->Code.text().trimmed());
    ASSERT_GT(journals.size(), 3u);
    // BENDR took the sale, KASA the rent and the sale, the others nothing.
    const QString title = d.left(d.indexOf(QStringLiteral("[columns]")));
    int titled = 0;
    // A title is due for the first section and for each one that follows BENDR or KASA. For the
    // others the test checks that the journal's title line is absent.
    for (std::size_t i = 0; i < journals.size(); ++i) {
        const bool afterTaking = i > 0 && (journals[i - 1] == QStringLiteral("BENDR") ||
                                           journals[i - 1] == QStringLiteral("KASA"));
        const bool wanted = i == 0 || afterTaking;
        titled += wanted;
        EXPECT_EQ(title.contains(QStringLiteral("ŽURNALAS ") + journals[i] + QLatin1Char('\n')), wanted) << i;
    }
    EXPECT_GT(titled, 1);
    EXPECT_EQ(title.count(QStringLiteral("UAB „Bandymas“")), titled);
    EXPECT_EQ(title.count(QStringLiteral("DALINĖ PELNO ATASKAITA")), titled);

    QStringList expenses, profits;
    // The reference is made by the same build, run once per journal with both ends of the range on
    // that journal. Each list then holds the row of every section in order, so comparing the lists
    // also checks the sequence of the sections.
    for (const QString& journal : journals) {
        IncomeRequest one = request(20240401, 20240531);
        one.FrJournal = one.ToJournal = journal;
        const QStringList b = body(one);
        expenses << rowsOf(b, QStringLiteral("Sąnaudos, iš viso"));
        // The by-journals form leaves out the income totals and the profit when the income
        // totals are zero; the posted amounts make them never zero here.
        profits << rowsOf(b, QStringLiteral("GRYNASIS PELNAS"));
    }
    const QStringList sections = d.mid(d.indexOf(QStringLiteral("[body]"))).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(rowsOf(sections, QStringLiteral("Sąnaudos, iš viso")), expenses);
    EXPECT_EQ(rowsOf(sections, QStringLiteral("GRYNASIS PELNAS")), profits);
    // The empty sections print the posted amounts in full.
    EXPECT_EQ(profits.back(), QStringLiteral(" |  | GRYNASIS PELNAS |  |  |  | 260,00"));
}

TEST_F(IncomeStatementTest, TheNetProfitIsTheBalanceSheetsProfitAndHledgers)
{
    const QString path = install.root() + QStringLiteral("/ledger.journal");
    vxtest::writeHledgerJournal(entries(), path);
    // Three months of the first year and period 13, January 2025, so that the cumulative profit is
    // also compared across the turn of the year.
    for (int period : {4, 5, 6, 13}) {
        SCOPED_TRACE(period);
        int32_t from = 0, to = 0;
        vx::periodBounds(PeriodDates, uint8_t(period), from, to);
        const int64_t net = amountOf(body(request(from, to)), QStringLiteral("GRYNASIS PELNAS"), 6);

        vx::BalanceSheetRequest sheet;
        sheet.Period = period;
        sheet.FrJournal = request(from, to).FrJournal;
        sheet.ToJournal = request(from, to).ToJournal;
        TReportGrids g;
        vx::buildBalanceSheet(files(), PeriodDates, sheet, g);
        const QStringList b = vxtest::dumpReport(g).split(u'\n');
        EXPECT_EQ(amountOf(b, QStringLiteral("Pelnas"), 4), net);

        int64_t profit = 0;
        // hledger's totals are debit less credit, so income comes out negative: a sale of 150 is
        // -150. Subtracting the totals of both groups therefore adds income and takes off expense.
        // The range starts at the first open date to match the cumulative column.
        for (const auto& [code, total] : vxtest::hledgerBalance(path, PeriodDates.BegDate, to)) {
            const char group = account(code.constData()).Group;
            if (group == 'P' || group == 'd')
                profit -= total;
        }
        EXPECT_EQ(net, profit);
    }
}

TEST_F(IncomeStatementTest, ANarrowedRangeTitlesThePartialStatementUntilADateMoves)
{
    IncomeRequest r = request(20240601, 20240630);
    r.FrJournal = r.ToJournal = QStringLiteral("KASA");
    vx::IncomeStatement s;
    QString d = dump(r, &s);
    // Narrowed tells whether the journal filter really applied. The request stays the same in its
    // journals for the second run; only the from-date changes.
    EXPECT_TRUE(s.Narrowed);
    EXPECT_TRUE(d.contains(QStringLiteral("ŽURNALAS KASA\nDALINĖ PELNO ATASKAITA\n"))) << d.toStdString();
    // March holds posted amounts: the from-date moves to its first day, the filter goes.
    r.From = 20240315;
    d = dump(r, &s);
    EXPECT_EQ(s.From, 20240301);
    EXPECT_FALSE(s.Narrowed);
    // The result reports the journals actually used, not those asked for. The dates given to
    // request() do not matter here, as only its journal range is read.
    EXPECT_EQ(s.FrJournal, request(0, 0).FrJournal);
    EXPECT_TRUE(d.contains(QStringLiteral("PELNO (NUOSTOLIŲ) ATASKAITA")));
}

TEST_F(IncomeStatementTest, AStopRequestEndsTheBuildInAnySection)
{
    IncomeRequest r = request(20240401, 20240531);
    r.ByJournals = true;
    int steps = 0;
    vx::RunHooks counting;
    // The count never falls below zero, so this hook never stops the build and merely counts how
    // often it is asked. That number gives the last possible stopping point for the loop.
    counting.stopRequested = [&] { return ++steps < 0; };
    TReportGrids whole;
    vx::buildIncomeStatement(files(), PeriodDates, r, whole, counting);
    // A stop near the start, one further on, and one at the very last question. With after = steps
    // - 1 the first refusal comes on question number steps, so even that last check must still end
    // the build.
    for (int after : {1, 40, steps - 1}) {
        SCOPED_TRACE(after);
        int asked = 0;
        vx::RunHooks hooks;
        hooks.stopRequested = [&] { return ++asked > after; };
        TReportGrids g;
        EXPECT_THROW(vx::buildIncomeStatement(files(), PeriodDates, r, g, hooks), vx::RunStopped);
        // A build that went on asking after the refusal would push the count past after + 1.
        EXPECT_EQ(asked, after + 1);
    }
}

// ---- the dialog ----

class IncomeStatementForm : public IncomeStatementTest {
protected:
    TIncomeForm* open()
    {
        auto* f = new TIncomeForm(&main);
        // Delivers at once what the form posted to itself while being constructed, so that its
        // start-up work is done before a test touches an edit.
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    QWidget main;
};

// The title states the journals and the period: the level and the options of a run name its
// file.
TEST_F(IncomeStatementForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TIncomeForm* f = open();
    boxes.clear();
    // The first function puts every choice back to the same start, applies one change and runs.
    // Without the reset the changes would pile up on the one form, and a file name could differ
    // because of an earlier case.
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            f->dtFrDate->setDate(QDate(2024, 1, 1));
            f->dtToDate->setDate(QDate(2024, 5, 31));
            f->eToLevel->setText(QStringLiteral("9"));
            for (QButtonGroup* g : {f->rgGeneral, f->rgInactive, f->rgForm})
                g->button(0)->setChecked(true);
            f->cbYear->setChecked(false);
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"to May", [] {}},
            {"to the second level", [&] { f->eToLevel->setText(QStringLiteral("2")); }},
            {"with the summary accounts", [&] { f->rgGeneral->button(1)->setChecked(true); }},
            {"from the year's start only", [&] { f->cbYear->setChecked(true); }},
        });
    delete f;
}

TEST_F(IncomeStatementForm, TodaysPeriodThe1097CaseAndTheReport)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TIncomeForm")), nullptr);
    TIncomeForm* f = open();
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 6, 1));
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 6, 30));
    EXPECT_FALSE(f->cbYear->isChecked());
    boxes.clear();
    f->dtFrDate->setDate(QDate(2024, 1, 1));
    f->dtToDate->setDate(QDate(2024, 3, 31));
    // January to March is fully posted, so no line is taken. For this dialog that means the
    // message and no viewer, even though posted amounts exist.
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(viewers().isEmpty());

    f->dtToDate->setDate(QDate(2024, 5, 31));
    f->F10Click();
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, 1021);
    EXPECT_TRUE(vxtest::dumpReport(viewers().front()->Grids).contains(QStringLiteral("GRYNASIS PELNAS")));
    // Removed so that the check for no viewer after the failing run below is not answered by this
    // one.
    delete viewers().front();

    // A missing account is shown in the error box and ends the build.
    addTransaction("BENDR", 20240510, {{"6999", 5, 0}, {"2710", 0, 5}});
    boxes.clear();
    f->F10Click();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("6999")));
    EXPECT_TRUE(viewers().isEmpty());
    // The inputs must be usable again after a build that ended in an error, so the user can
    // correct the choice and run once more.
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    delete f;
}

}  // namespace

// The trial balance on the standard company: the report grids by form and row choice, the
// title of a narrowed journal range, the line-status repair and the opening correction of
// "3985" with their all-or-nothing writes, hledger's totals as an outside reference, the
// same report before and after posting, and the dialog's checks and its empty result.
#include "ledger/RepTrBal.h"

#include "data/Acct_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "ledger/Post.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "support/LedgerReference.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFontDatabase>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using vx::TrialBalance;
using vx::TrialBalanceRequest;
using vx::repbal::BalanceForm;
using vx::repbal::IncludeRows;

// Builds the balance and reads it in two ways: as the TrialBalance with its rows and counts, and
// through body() as the printed rows. Building may also write, repairing line statuses and booking
// a correction, so several tests compare the raw records before and after.
class TrialBalanceTest : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { addStandardLedger(); }

    vx::TrialBalanceFiles files() { return {&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}; }
    // Accounts, levels and journals stay as the dialog would first show them, the whole of each. A
    // test changes just the choice it is about.
    TrialBalanceRequest request(int32_t aFrom, int32_t aTo)
    {
        TrialBalanceRequest r = vx::trialBalanceDefaults(files(), PeriodDates, TodayDate);
        r.From = aFrom;
        r.To = aTo;
        return r;
    }
    TrialBalance build(const TrialBalanceRequest& aRequest, const vx::TrialBalanceHooks& aHooks = {})
    {
        return vx::buildTrialBalance(files(), PeriodDates, aRequest, aHooks);
    }
    // The body rows after the company's header, as the dump writes them.
    QStringList body(const TrialBalanceRequest& aRequest)
    {
        // The build and the filling of the grids are separate steps that share the request. The
        // account file is passed again because the filling reads it as well.
        const TrialBalance b = build(aRequest);
        TReportGrids g;
        vx::fillTrialBalance(b, aRequest, file(dbACCT), g);
        const QString dump = vxtest::dumpReport(g);
        return dump.mid(dump.indexOf(QStringLiteral("[body]"))).split(u'\n', Qt::SkipEmptyParts).mid(1);
    }
    const vx::repbal::account_balance_class_type& row(const TrialBalance& b, const char* aCode)
    {
        // The code is zeroed before the text is put in, so that the unused bytes compare equal.
        // The result is what b.Rows found, so callers keep b in a variable while they read it.
        code_type c{};
        c.setRaw(QByteArray(aCode));
        const auto* r = b.Rows->Find(c);
        if (!r)
            throw std::logic_error(std::string("no row ") + aCode);
        return *r;
    }
    void unposted(int32_t aDate, std::vector<vxtest::Line> aLines) { addEntry({"BENDR", aDate, std::move(aLines)}); }
};

TEST_F(TrialBalanceTest, DefaultsAreTheLastTransactionsPeriodAndTheWholeChartAndJournalList)
{
    const TrialBalanceRequest r = vx::trialBalanceDefaults(files(), PeriodDates, TodayDate);
    EXPECT_EQ(r.To, 20250115);  // the 2025 entry is the latest by date
    EXPECT_EQ(r.From, 20250101);
    // "1" and "D" are the first and the last account of the standard chart in its own order, where
    // the letter comes after the digits.
    EXPECT_EQ(r.FrAcct, QStringLiteral("1"));
    EXPECT_EQ(r.ToAcct, QStringLiteral("D"));
    EXPECT_EQ(r.FrLevel, QStringLiteral("1"));
    EXPECT_EQ(r.ToLevel, QStringLiteral("9"));
    EXPECT_FALSE(r.FrJournal.isEmpty());
    EXPECT_NE(r.FrJournal, r.ToJournal);
    // Without journals there is no range to propose. The error must carry its own number, so the
    // exception is caught and looked at rather than merely expected.
    clearFile(dbGLJL);
    try {
        vx::trialBalanceDefaults(files(), PeriodDates, TodayDate);
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1020);
    }
}

// The column heads ("DABARTINIS", "BALANSAS" …) are wider than the amounts under them: laid
// out in a real font, every head prints whole. The head rows follow the page header's row
// 0, which never sizes a column.
TEST_F(TrialBalanceTest, RegressTheColumnHeadsPrintWhole)
{
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // These checks stop the test when the font is absent. Measuring with some substitute font
    // would give other widths and say nothing about the printed heads.
    ASSERT_TRUE(QFile::exists(dejavu)) << "fonts-dejavu-core is not installed";
    const int id = QFontDatabase::addApplicationFont(dejavu);
    ASSERT_GE(id, 0);
    QFont font(QFontDatabase::applicationFontFamilies(id).front());
    font.setPointSize(8);
    const FontReportMeasure measure(font);

    const TrialBalanceRequest r = request(20240101, 20240331);
    const TrialBalance b = build(r);
    TReportGrids g;
    vx::fillTrialBalance(b, r, file(dbACCT), g);
    const ReportLayout out = RenderStringGrid(g, ReportPaper{}, measure);
    ASSERT_FALSE(out.pages.empty());
    int heads = 0;
    for (const ReportItem& item : out.pages.front().items) {
        // Both lines of the three heads are picked out by their text; the amounts and the rest of
        // the page are skipped.
        if (!QStringList{QStringLiteral("IKI ŠIO"), QStringLiteral("PERIODO"), QStringLiteral("PER ŠĮ"),
                         QStringLiteral("PERIODĄ"), QStringLiteral("DABARTINIS"), QStringLiteral("BALANSAS")}
                 .contains(item.text))
            continue;
        ++heads;
        // The text starts at textX inside its box, so its start plus its measured width must not
        // pass the right edge. A column sized by its amounts alone would be too narrow for
        // "DABARTINIS".
        EXPECT_GE(item.box.right() + 1, item.textX + measure.textWidth(item.text)) << item.text.toStdString();
    }
    // Three heads of two words each. The count fails the test if a head is missing or renamed, in
    // which case the loop would have checked less.
    EXPECT_EQ(heads, 6);
}

TEST_F(TrialBalanceTest, TurnoverShowsTheMovementGrossAndTheClosingNetted)
{
    // Two movements on opposite sides of one account, 50 in debit and 20 in credit, so that gross
    // and netted figures differ.
    unposted(20240610, {{"120", 50, 0}, {"4480", 0, 50}});
    unposted(20240612, {{"4480", 20, 0}, {"120", 0, 20}});
    TrialBalanceRequest r = request(20240601, 20240630);
    r.FrAcct = r.ToAcct = QStringLiteral("120");
    r.Form = BalanceForm::Turnover;
    // Turnover keeps 50,00 and 20,00 apart and nets only the closing 30,00. The totals are those
    // of account 120 alone, because 4480 lies outside the range, and so the two sides need not
    // agree.
    EXPECT_EQ(body(r), (QStringList{
                           QStringLiteral(" | 120 | Įranga | 0,00 |  | 50,00 | 20,00 | 30,00"),
                           QStringLiteral("mRepeat |  |  | = | = | = | = | = | ="),
                           QStringLiteral(" |  |  |  |  | 50,00 | 20,00 | 30,00"),
                       }));
    r.Form = BalanceForm::Balances;
    // The same data in the other form: the movement itself is netted to 30,00 on the debit side.
    EXPECT_EQ(body(r).front(), QStringLiteral(" | 120 | Įranga | 0,00 |  | 30,00 |  | 30,00"));
}

// The lines of an account range are those of every account from the from-account to the
// to-account in the chart's order, taken or passed over alike whether the range holds a few of
// the chart's accounts or many of them.
TEST_F(TrialBalanceTest, TheRangeTakesTheLinesOfItsAccountsAndNoOther)
{
    // Each entry gives its two accounts amounts of their own, so that a line taken for a
    // neighbouring account or range changes a figure and not just the count.
    unposted(20240702, {{"120", 12.34, 0}, {"2410", 0, 12.34}});
    unposted(20240703, {{"2711", 7, 0}, {"300", 0, 7}});
    unposted(20240704, {{"4430", 3.21, 0}, {"6110", 0, 3.21}});
    unposted(20240705, {{"80", 1, 0}, {"90", 0, 1}});
    auto codeOf = [](const char* aText) {
        code_type c{};
        c.setRaw(QByteArray(aText));
        return c;
    };
    // Both ends belong to the range. Codes are compared in the chart's order, the same comparison
    // for the expected lines and for the expected accounts.
    auto within = [](const code_type& aCode, const code_type& aFrom, const code_type& aTo) {
        return vx::compareAccountCodes(aCode, aFrom) >= 0 && vx::compareAccountCodes(aCode, aTo) <= 0;
    };
    // The pairs go from the whole chart down to a single account. "3" to "2" runs backwards and
    // can hold no account, so neither rows nor lines are expected from it.
    const struct {
        const char* from;
        const char* to;
    } ranges[] = {
        {"1", "D"}, {"2", "3"}, {"24", "28"}, {"2410", "2711"}, {"2711", "2711"}, {"12", "121"},
        {"4430", "4430"}, {"5", "9"}, {"0", "1"}, {"E", "Z"}, {"3", "2"},
    };
    for (const auto& range : ranges) {
        SCOPED_TRACE(std::string(range.from) + ".." + range.to);
        TrialBalanceRequest r = request(20240401, 20241231);
        r.FrAcct = QString::fromLatin1(range.from);
        r.ToAcct = QString::fromLatin1(range.to);
        r.Form = BalanceForm::DebitCredit;
        const code_type from = codeOf(range.from), to = codeOf(range.to);
        // Unposted normal lines dated up to the to-date, all of them from April on.
        std::map<QByteArray, vx::DrCr> movement;
        int taken = 0;
        for (const QByteArray& bytes : records(dbGLTD)) {
            // The bytes are copied into a record of its own instead of being read in place, which
            // needs no assumption about how the byte array is aligned.
            trans_detail_record_type l{};
            std::memcpy(&l, bytes.constData(), sizeof l);
            const gl_trans_header_record_type h = header(l.HeaderNo);
            // Status and mode are read from the header and not from the line. There is no test
            // against the from-date, as the existing rule for these dates makes every such line
            // fall in the period.
            if (h.Status != 'N' || h.Mode != 'N' || h.TransDate > r.To || !within(l.Account, from, to))
                continue;
            ++taken;
            vx::DrCr& m = movement[l.Account.raw()];
            m.Dr += l.Bal.Debit;
            m.Cr += l.Bal.Credit;
        }
        std::vector<QByteArray> chart;
        for (const QByteArray& bytes : records(dbACCT)) {
            account_record_type a{};
            std::memcpy(&a, bytes.constData(), sizeof a);
            if (within(a.Code, from, to))
                chart.push_back(a.Code.raw());
        }
        // Sorted by raw bytes merely to compare two sets; the report's own row order is not what
        // is checked here.
        std::sort(chart.begin(), chart.end());

        const TrialBalance b = build(r);
        EXPECT_EQ(b.Taken, taken);
        std::vector<QByteArray> rows;
        for (int32_t i = 0; i < b.Rows->Count(); ++i) {
            const auto& row = *b.Rows->At(i);
            rows.push_back(row.Account.raw());
            // No amount is posted after March: the movement is the unposted lines'.
            EXPECT_EQ(row.ThisPeriod, movement[row.Account.raw()]) << row.Account.raw().toStdString();
        }
        std::sort(rows.begin(), rows.end());
        // The rows are compared with the chart and not with the accounts that moved: each account
        // of the range has a row, even one without lines.
        EXPECT_EQ(rows, chart);
    }
}

// A line on an account the chart lacks ends the build only when the range would take it, a
// range of few accounts or of many.
TEST_F(TrialBalanceTest, ALineOfTheRangeOnAnAccountTheChartLacksIs1052)
{
    addTransaction("BENDR", 20240702, {{"2500", 5, 0}, {"2710", 0, 5}});
    const struct {
        const char* from;
        const char* to;
        // The missing account 2500 lies within the first three ranges and outside the last two.
        // "2710" is the other half of the same entry, so in the last case the build takes a line
        // of this very entry and must still finish.
        bool fails;
    } cases[] = {{"1", "D", true}, {"2", "26", true}, {"25", "26", true}, {"27", "4", false}, {"2710", "2710", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        TrialBalanceRequest r = request(20240401, 20241231);
        r.FrAcct = QString::fromLatin1(c.from);
        r.ToAcct = QString::fromLatin1(c.to);
        if (!c.fails) {
            EXPECT_NO_THROW(build(r));
            continue;
        }
        try {
            build(r);
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            // The number tells this error from any other that the build might raise, and the
            // message must name the account so that the user can find the line.
            EXPECT_EQ(e.ErrorCode(), 1052);
            EXPECT_TRUE(e.message().contains(QStringLiteral("2500"))) << e.message().toStdString();
        }
    }
}

TEST_F(TrialBalanceTest, ACreditBalanceOnADebitAccountByForm)
{
    account_record_type equipment = account("120");
    // Equipment is a debit account, so a negative opening balance means it stands in credit by 30.
    equipment.BegBal = money(-30);
    putAccount(equipment);
    TrialBalanceRequest r = request(20240601, 20240630);
    r.FrAcct = r.ToAcct = QStringLiteral("120");
    r.Form = BalanceForm::DebitCredit;
    // This form keeps the amount on the account's own side and shows it as negative; the form
    // below moves it to the credit column as a positive 30,00. The closing column follows the
    // opening one in both.
    EXPECT_EQ(body(r).front(), QStringLiteral(" | 120 | Įranga | -30,00 |  | 0,00 |  | -30,00"));
    r.Form = BalanceForm::Balances;
    EXPECT_EQ(body(r).front(), QStringLiteral(" | 120 | Įranga |  | 30,00 | 0,00 |  |  | 30,00"));
}

TEST_F(TrialBalanceTest, SummaryRowsOfLevelOneOnlyWithTotalsOfEveryDetailAccount)
{
    TrialBalanceRequest r = request(20240101, 20241231);
    const QStringList detail = body(r);
    r.Include = IncludeRows::Summary;
    // Only the choice of rows changes here, not what is added up. The totals must still cover the
    // detail accounts that are no longer printed.
    r.ToLevel = QStringLiteral("1");
    const QStringList summary = body(r);
    QStringList codes;
    // The last two rows are the rule and the totals, which have no account code.
    for (const QString& line : summary.mid(0, summary.size() - 2))
        codes << line.section(QStringLiteral(" | "), 1, 1);
    // Level 1 summaries with something to show; "1" has no entries at all.
    EXPECT_EQ(codes, (QStringList{"2", "3", "4", "5", "6", "8", "9"}));
    // Adding up the summary rows instead would count an account again for each summary above it;
    // the totals row must equal the one of the detail form.
    EXPECT_EQ(summary.back(), detail.back());
    // A summary row holds its posted balance and the unposted lines of its accounts.
    const TrialBalance b = build(r);
    // 500 was posted to the sales account under "5" and 150 is the unposted April sale. Both must
    // have reached the summary row, on the credit side.
    EXPECT_EQ(row(b, "5").Current, (vx::DrCr{0, money(500 + 150)}));
}

TEST_F(TrialBalanceTest, EverythingInScopePostedTakesNoLine)
{
    const TrialBalance b = build(request(20240101, 20240331));
    EXPECT_EQ(b.Taken, 0);
    // The April sale, the May rent and the June off-balance pair; the unposted reversing
    // entry of May never.
    EXPECT_EQ(build(request(20240101, 20240630)).Taken, 2 + 2 + 2);
}

TEST_F(TrialBalanceTest, ANarrowedJournalRangeTitlesThePartialBalanceUntilADateMoves)
{
    TrialBalanceRequest r = request(20240601, 20240630);
    r.FrJournal = r.ToJournal = QStringLiteral("KASA");
    TrialBalance b = build(r);
    EXPECT_TRUE(b.Narrowed);
    TReportGrids g;
    vx::fillTrialBalance(b, r, file(dbACCT), g);
    EXPECT_TRUE(vxtest::dumpReport(g).startsWith(QStringLiteral("[title]\nŽURNALAS KASA\nDALINIS BALANSAS\n"
                                                                "NUO 2024.06.01 IKI 2024.06.30\n")))
        << vxtest::dumpReport(g).toStdString();
    // Only the May rent is in "KASA", before the from-date and taken all the same.
    EXPECT_EQ(b.Taken, 2);
    // The rent was paid in May and the period is June, so the 80,50 belongs to the opening
    // balance. Taking only lines from the from-date on would lose it.
    EXPECT_EQ(row(b, "2711").ToDateBal, (vx::DrCr{0, money(80.5)}));

    // March holds posted amounts: the from-date moves to its first day and the journal
    // filter goes, the edits showing the first and last journal again.
    r.From = 20240315;
    b = build(r);
    // Posted amounts are kept per period and not per journal. With them in reach the dates have to
    // fall on a period's first day, and the statement can no longer be split by journal.
    EXPECT_EQ(b.From, 20240301);
    EXPECT_FALSE(b.Narrowed);
    const TrialBalanceRequest d = vx::trialBalanceDefaults(files(), PeriodDates, TodayDate);
    EXPECT_EQ(b.FrJournal, d.FrJournal);
    EXPECT_EQ(b.ToJournal, d.ToJournal);
    EXPECT_GT(b.Taken, 0);
}

TEST_F(TrialBalanceTest, AStaleLineStatusIsRepairedInOneWriteAndNotTaken)
{
    // Both lines of the posted capital entry say 'N'.
    const int32_t capital = entries().front().HeaderNo;
    TVexaBtrieve& gltd = file(dbGLTD);
    gltd.SetKeyNumber(keys::GLTD::No);
    int stale = 0;
    for (bool found = gltd.FirstRecord(); found; found = gltd.NextRecord()) {
        // The pointer leads into the file's own record buffer, so the changed status is what
        // UpdateRecord writes back. The assertion before it makes sure the line was in the posted
        // state to begin with.
        auto* l = static_cast<trans_detail_record_type*>(gltd.Data());
        if (l->HeaderNo != capital)
            continue;
        ASSERT_EQ(l->Status, 'I');
        l->Status = 'N';
        gltd.UpdateRecord();
        ++stale;
    }
    ASSERT_EQ(stale, 2);
    // Taken after the two lines were spoilt, so this is the state a failed repair has to return
    // to, not the state of a sound ledger.
    const auto before = records(dbGLTD);
    {
        // The first repair goes through and the second fails. Both lines must read 'N' afterwards,
        // which shows that the first was taken back with it.
        vxtest::BtrieveFault fault("update:2:ioerr");
        EXPECT_THROW(build(request(20240101, 20240131)), vx::Error);
    }
    EXPECT_EQ(records(dbGLTD), before);

    const TrialBalance b = build(request(20240101, 20240131));
    // The header says posted, and it decides: both lines get 'I' and neither is added to the
    // balance, where its amount is already contained.
    EXPECT_EQ(b.Repaired, 2);
    EXPECT_EQ(b.Taken, 0);
    for (const trans_detail_record_type& l : lines(capital))
        EXPECT_EQ(l.Status, 'I');
    // Nothing is left to repair, so the repair has really reached the file and was not just made
    // in memory.
    EXPECT_EQ(build(request(20240101, 20240131)).Repaired, 0);
}

// Only the lines of the range have their status repaired, a range of many accounts or of one.
TEST_F(TrialBalanceTest, OnlyTheLinesOfTheRangeHaveTheirStatusRepaired)
{
    // Both lines of the posted capital entry, on "2710" and "300", say 'N'.
    const int32_t capital = entries().front().HeaderNo;
    TVexaBtrieve& gltd = file(dbGLTD);
    gltd.SetKeyNumber(keys::GLTD::No);
    for (bool found = gltd.FirstRecord(); found; found = gltd.NextRecord()) {
        auto* l = static_cast<trans_detail_record_type*>(gltd.Data());
        if (l->HeaderNo != capital)
            continue;
        l->Status = 'N';
        gltd.UpdateRecord();
    }
    // Reads the two lines from the file again at each call and keys them by account. The padding
    // is trimmed so that the plain codes below match.
    auto statuses = [&] {
        std::map<QByteArray, char> s;
        for (const trans_detail_record_type& l : lines(capital))
            s[l.Account.raw().trimmed()] = l.Status;
        return s;
    };
    TrialBalanceRequest r = request(20240101, 20240131);
    // "2" to "29" holds 2710 but not 300, which sorts after it. One line of the entry is repaired
    // and the other keeps its wrong status.
    r.FrAcct = QStringLiteral("2");
    r.ToAcct = QStringLiteral("29");
    EXPECT_EQ(build(r).Repaired, 1);
    EXPECT_EQ(statuses(), (std::map<QByteArray, char>{{"2710", 'I'}, {"300", 'N'}}));
    // The second run is narrowed to the one remaining account. It reports 1 and not 2, since the
    // line on 2710 is already right.
    r.FrAcct = r.ToAcct = QStringLiteral("300");
    EXPECT_EQ(build(r).Repaired, 1);
    EXPECT_EQ(statuses(), (std::map<QByteArray, char>{{"2710", 'I'}, {"300", 'I'}}));
}

TEST_F(TrialBalanceTest, TheOpeningDifferenceGoesInto3985OnlyForTheWholeChartInEuro)
{
    const struct {
        const char* name;
        int64_t difference;
        const char* home;
        const char* fromAccount;
        int64_t booked;
    } cases[] = {
        {"one cent", 100, "EUR", "1", 100},
        {"less than a cent", 99, "EUR", "1", 0},
        {"a cent the other way", -100, "EUR", "1", -100},
        {"another home currency", 100, "USD", "1", 0},
        {"a partial range", 100, "EUR", "2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putCurrencies(QString::fromLatin1(c.home), {});
        account_record_type bank = account("2710");
        // An opening balance changed on one side only is what makes the difference. Account 3985
        // is put back to zero each time because an earlier case may have booked to it.
        bank.BegBal = c.difference;
        putAccount(bank);
        account_record_type equity = account("3985");
        equity.BegBal = 0;
        putAccount(equity);

        TrialBalanceRequest r = request(20240101, 20240630);
        r.FrAcct = QString::fromLatin1(c.fromAccount);
        r.Form = BalanceForm::DebitCredit;
        const TrialBalance b = build(r);
        EXPECT_EQ(b.Correction, c.booked);
        EXPECT_EQ(account("3985").BegBal, c.booked);
        if (c.booked != 0) {
            // The booked amount must be in the row of this very build and not just in the account
            // file, or the first report would print unbalanced. A negative difference stays on the
            // credit side with its sign.
            EXPECT_EQ(row(b, "3985").TDAmount, c.booked);
            EXPECT_EQ(row(b, "3985").ToDateBal.Cr, c.booked);
            // The opening columns balance.
            vx::repbal::BalanceTotals totals;
            // One cent more in debit on the bank is met by one cent more in credit on 3985, so the
            // sums of the two opening columns meet.
            for (int32_t i = 0; i < b.Rows->Count(); ++i)
                vx::repbal::addToTotals(totals, *b.Rows->At(i));
            EXPECT_EQ(totals.ToDateBal.Dr, totals.ToDateBal.Cr);
            // A second build finds nothing to correct.
            EXPECT_EQ(build(r).Correction, 0);
            EXPECT_EQ(account("3985").BegBal, c.booked);
        }
    }
}

TEST_F(TrialBalanceTest, AFailedCorrectionLeavesTheAccountAsItWas)
{
    account_record_type bank = account("2710");
    bank.BegBal = 100;
    putAccount(bank);
    const auto before = records(dbACCT);
    {
        vxtest::BtrieveFault fault("update:1:ioerr");
        // The correction is the first update of this build, so failing it leaves nothing else
        // written. The build below then finds the same difference again and books it.
        EXPECT_THROW(build(request(20240101, 20240630)), vx::Error);
    }
    EXPECT_EQ(records(dbACCT), before);
    EXPECT_EQ(build(request(20240101, 20240630)).Correction, 100);
}

TEST_F(TrialBalanceTest, ClosingBalancesEqualTheHledgerReference)
{
    const QString path = install.root() + QStringLiteral("/ledger.journal");
    vxtest::writeHledgerJournal(entries(), path);
    for (int32_t to : {20240430, 20240630, 20241231}) {
        SCOPED_TRACE(to);
        TrialBalanceRequest r = request(20240101, to);
        r.Form = BalanceForm::DebitCredit;
        const TrialBalance b = build(r);
        vxtest::AccountTotals closing;
        for (int32_t i = 0; i < b.Rows->Count(); ++i) {
            const auto& row = *b.Rows->At(i);
            // Summary accounts only repeat their detail accounts, and hledger leaves out accounts
            // whose balance is zero, so neither goes into the map that is compared.
            if (row.AccType == 'D' && row.Current.Dr != row.Current.Cr)
                closing[row.Account.raw().trimmed()] = row.Current.Dr - row.Current.Cr;
        }
        // Two empty maps would be equal as well; this makes sure there is something to compare.
        EXPECT_FALSE(closing.empty());
        EXPECT_EQ(closing, vxtest::hledgerBalance(path, 20240101, to));
    }
}

// A company of normal entries only, so that posting moves amounts without changing them.
class TrialBalancePosting : public TrialBalanceTest {
protected:
    // Replaces the standard ledger instead of adding to it. A reversing or cancelled entry would
    // change the figures on posting for reasons of its own, which is not the question here.
    void SetUp() override
    {
        addAccount({"2", '1', "", 'm', 'T', "Turtas"});
        addAccount({"27", '2', "2", 'm', 'T', "Pinigai"});
        addAccount({"2710", '3', "27", 'D', 'T', "Bankas"});
        addAccount({"5", '1', "", 'm', 'P', "Pajamos"});
        addAccount({"5000", '2', "5", 'D', 'P', "Pardavimai"});
        addAccount({"D", '1', "", 'D', 'T'});
        addJournal({"BENDR"});
        // The amount is the day of the month: 15, 20, 5, 10 and 12. Different amounts make it
        // visible which month went into a wrong column.
        for (int32_t d : {20240115, 20240220, 20240305, 20240410, 20240512})
            addEntry({"BENDR", d, {{"2710", double(d % 100), 0}, {"5000", 0, double(d % 100)}}});
        // An entry with its sides exchanged, so that May has movement on both sides and the
        // turnover form differs from the netted ones.
        addEntry({"BENDR", 20240520, {{"2710", 0, 3}, {"5000", 3, 0}}});
    }
};

TEST_F(TrialBalancePosting, PostingChangesNothingForPeriodAlignedDates)
{
    std::vector<TrialBalanceRequest> requests;
    for (IncludeRows include : {IncludeRows::Detail, IncludeRows::All})
        for (BalanceForm form : {BalanceForm::Balances, BalanceForm::DebitCredit, BalanceForm::Turnover}) {
            // The range begins and ends with a period. Posted amounts are known per period only,
            // so any other dates could not be split the same way after posting.
            TrialBalanceRequest r = request(20240301, 20240531);
            r.Include = include;
            r.Form = form;
            requests.push_back(r);
        }
    std::vector<QStringList> before;
    for (const TrialBalanceRequest& r : requests)
        before.push_back(body(r));
    // Posting stops first before the range and then inside it. In the end January and February are
    // posted opening, March and April posted movement, and May is still unposted, so one report
    // draws on all three.
    vxtest::RunCompany::post(20240229);
    vxtest::RunCompany::post(20240430);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        // More than one account row besides the rule and the totals: two empty reports would also
        // be equal.
        EXPECT_GT(before[i].size(), 3);
        EXPECT_EQ(body(requests[i]), before[i]);
    }
}

// ---- the dialog ----

class TrialBalanceForm : public TrialBalanceTest {
protected:
    // The form gets the fixture's window as its parent, and its posted events are delivered at
    // once. The viewers of a run are later looked for under the same window.
    TTrialBalForm* open()
    {
        auto* f = new TTrialBalForm(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    QWidget main;
};

TEST_F(TrialBalanceForm, TheInputChecksEachSetPrint)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TTrialBalForm")), nullptr);
    TTrialBalForm* f = open();
    QToolButton* print = f->Button(bbiPRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    f->eFrLevel->setText(QStringLiteral("3"));
    f->eToLevel->setText(QStringLiteral("2"));
    // A from-level above the to-level switches printing off, and correcting either edit brings it
    // back without any other action.
    EXPECT_FALSE(print->isEnabled());
    f->eToLevel->setText(QStringLiteral("4"));
    EXPECT_TRUE(print->isEnabled());

    f->dtFrDate->setDate(QDate(2024, 5, 10));
    f->dtToDate->setDate(QDate(2024, 5, 1));
    // The handler is called by hand after the dates are set, since the check is made there. It
    // must also colour the from-date, so the user sees which input is wrong.
    f->dtDateChange();
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(f->dtFrDate->GetControl()->palette().color(QPalette::Base), kDateErrorColor);
    f->dtToDate->setDate(QDate(2024, 5, 31));
    f->dtDateChange();
    EXPECT_TRUE(print->isEnabled());
    delete f;
}

TEST_F(TrialBalanceForm, AFullyPostedRangeShowsItsPostedAmountsAndOnlyNothingShows1097)
{
    TTrialBalForm* f = open();
    boxes.clear();  // the fixture's posting told of its unprinted journals
    f->dtFrDate->setDate(QDate(2024, 1, 1));
    f->dtToDate->setDate(QDate(2024, 3, 31));
    // January to March takes no line, yet the report opens: for a trial balance the posted amounts
    // are enough to show. The income statement's dialog answers the same dates with the message.
    f->F10Click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, 1020);
    const QString posted = vxtest::dumpReport(viewers().front()->Grids);
    EXPECT_TRUE(posted.contains(QStringLiteral("BANDOMASIS BALANSAS")));
    EXPECT_TRUE(posted.contains(QStringLiteral("2710"))) << posted.toStdString();
    EXPECT_TRUE(posted.contains(QStringLiteral("1300,00"))) << posted.toStdString();
    // Each viewer is removed before the next run, so that a count of one means the run just made.
    delete viewers().front();

    f->dtToDate->setDate(QDate(2024, 6, 30));
    f->F10Click();
    ASSERT_EQ(viewers().size(), 1);
    delete viewers().front();

    // An account that never moved: truly nothing.
    f->elFrAcct->setText(QStringLiteral("120"));
    f->elToAcct->setText(QStringLiteral("120"));
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(viewers().isEmpty());
    // The run that found nothing must leave the inputs enabled, as one with a report does.
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    delete f;
}

// The title states the journals and the period: the accounts, levels and options of a run name
// its file.
TEST_F(TrialBalanceForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TTrialBalForm* f = open();
    boxes.clear();
    // The proposed accounts are remembered before any case changes them. Each case then starts
    // from these same texts, so that a new file name can only come from its own change.
    const QString frAcct = f->elFrAcct->text(), toAcct = f->elToAcct->text();
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            f->dtFrDate->setDate(QDate(2024, 1, 1));
            f->dtToDate->setDate(QDate(2024, 3, 31));
            f->elFrAcct->setText(frAcct);
            f->elToAcct->setText(toAcct);
            f->eFrLevel->setText(QStringLiteral("1"));
            f->eToLevel->setText(QStringLiteral("9"));
            for (QButtonGroup* g : {f->rgGeneralButtons, f->rgDCButtons, f->rgInactButtons})
                g->button(0)->setChecked(true);
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"the first quarter", [] {}},
            {"accounts from 2", [&] { f->elFrAcct->setText(QStringLiteral("2")); }},
            {"from the second level", [&] { f->eFrLevel->setText(QStringLiteral("2")); }},
            {"the other form", [&] { f->rgDCButtons->button(1)->setChecked(true); }},
        });
    delete f;
}

// After the run's message the dialog keeps its button bar, its print and its exit.
TEST_F(TrialBalanceForm, TheButtonBarComesBackAfterEveryRun)
{
    TTrialBalForm* f = open();
    // isVisible() is false for a widget that was never shown, whatever its own state, so the form
    // has to be on display for the checks to mean anything.
    f->show();
    ASSERT_TRUE(f->NavPanel->isVisible());
    boxes.clear();
    f->elFrAcct->setText(QStringLiteral("120"));
    f->elToAcct->setText(QStringLiteral("120"));
    // Run twice, because a bar that returns after the first message could still be lost by the
    // second.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        f->F10Click();
        EXPECT_TRUE(f->NavPanel->isVisible());
        EXPECT_TRUE(f->NavPanel->isEnabled());
        EXPECT_FALSE(f->StatusBar1->isVisible());
    }
    delete f;
}

}  // namespace

namespace {

TEST_F(TrialBalanceForm, ThePickersFillTheEditTheyWereOpenedFor)
{
    TTrialBalForm* f = open();
    const TrialBalanceRequest d = vx::trialBalanceDefaults(files(), PeriodDates, TodayDate);

    // The chart's pick: the account at the position goes into the waiting edit only.
    f->Active = f->elToAcct;
    const account_record_type bank = account("2710");
    TVexaBtrieve& acct = file(dbACCT);
    // The key buffer is cleared first, so that bytes left from an earlier search cannot follow the
    // code. The search then makes the account current, and its position is what the message below
    // carries.
    std::memset(acct.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(acct.Key(), bank.Code.Chars, sizeof bank.Code.Chars);
    acct.SetKeyNumber(keys::ACCT::Code);
    ASSERT_TRUE(acct.FindEqualRecord());
    TWindowMessage picked(WM_DBPICKED, dbACCT, acct.Position());
    // Sent and not posted: the form has handled the pick when this call returns, so the edits can
    // be read in the next line.
    QCoreApplication::sendEvent(f, &picked);
    EXPECT_EQ(f->elToAcct->text(), QStringLiteral("2710"));
    EXPECT_EQ(f->elFrAcct->text(), d.FrAcct);
    EXPECT_TRUE(f->elToAcct->isEnabled());

    // The journal browser starts at the edit's text and its pick closes it.
    f->elToJournal->setText(QStringLiteral("KASA"));
    f->sbJournalClick(f->elToJournal);
    ASSERT_NE(f->LookupFromJournal, nullptr);
    EXPECT_EQ(f->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    // Picking without moving returns the journal the browser started at. KASA coming back
    // therefore shows that it was opened on the edit's text and not on the first journal.
    f->LookupFromJournalDblClick();
    EXPECT_EQ(f->LookupFromJournal, nullptr);
    EXPECT_EQ(f->elToJournal->text(), QStringLiteral("KASA"));
    f->sbJournalClick(f->elFrJournal);
    // Leaving the browser by cancel must close it just as a pick does, but keep the edit as it
    // was.
    f->LookupFromJournalCancelClick();
    EXPECT_EQ(f->LookupFromJournal, nullptr);
    EXPECT_EQ(f->elFrJournal->text(), d.FrJournal);
    delete f;
}

}  // namespace

namespace {

TEST_F(TrialBalanceTest, ACancelledBuildEndsAtOnceAndWritesNoRepair)
{
    // A stale status that a finished build would repair.
    TVexaBtrieve& gltd = file(dbGLTD);
    gltd.SetKeyNumber(keys::GLTD::No);
    ASSERT_TRUE(gltd.FirstRecord());
    // One changed line is enough: a repair written by a cancelled build would alter the file's
    // images, which are compared after each round.
    static_cast<trans_detail_record_type*>(gltd.Data())->Status = 'N';
    gltd.UpdateRecord();
    const auto before = records(dbGLTD);
    for (int after : {1, 20, 40}) {  // among the accounts, and among the lines
        SCOPED_TRACE(after);
        int asked = 0;
        vx::TrialBalanceHooks hooks;
        // Answers no for the first questions and yes from then on. With after = 20, question 21 is
        // the first yes and must be the last one asked.
        hooks.Cancelled = [&] { return ++asked > after; };
        const TrialBalance b = build(request(20240101, 20241231), hooks);
        // Unlike a failed build this one returns normally, and the caller has to look at this flag
        // before using the rows.
        EXPECT_TRUE(b.Cancelled);
        EXPECT_EQ(asked, after + 1);  // nothing asked again once cancelled
        EXPECT_EQ(records(dbGLTD), before);
    }
    // The same request run to its end. The file changes now, which proves that there was a repair
    // to be held back in the rounds above.
    EXPECT_FALSE(build(request(20240101, 20241231)).Cancelled);
    EXPECT_NE(records(dbGLTD), before);
}

}  // namespace

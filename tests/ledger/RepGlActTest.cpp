// The account activity report on the standard company: the date moves and the journal range,
// which lines are listed and in which order, the opening and the turnover part, the daily
// balances, journal subtotals and the sorted layout, the link column, the property codes put
// right in one transaction, the build's errors, and the dialog's rules.
#include "ledger/RepGlAct.h"

#include "ActivityRangeCheck.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "support/CustomerFiles.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using vx::GlActivityRequest;

// Runs the account activity report against a company with the standard ledger and compares what
// comes out with literal rows, titles and error codes. A test makes a request from the proposed
// defaults, turns it into a scope that may move the dates and drop the journal range, builds the
// grids from both, and reads the dump by section. The company files are the shared state: tests
// add entries, post, or overwrite records first, and a build may itself write corrected property
// codes back to the headers. The dialog tests at the end drive the same report through the form,
// with a parent widget that holds the form and its viewers.
class GlActivityTest : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { addStandardLedger(); }

    // The pointers go to files the fixture holds, and Linked captures the fixture itself, so the
    // returned struct must not be used after the test object is gone.
    vx::GlActivityFiles files()
    {
        vx::GlActivityFiles f;
        f.Accounts = &file(dbACCT);
        f.Journals = &file(dbGLJL);
        f.Headers = &file(dbGLTH);
        f.Lines = &file(dbGLTD);
        f.Linked = [this](db_type aDb) { return &file(aDb); };
        return f;
    }
    // Starts from the defaults, so the journal range and the options not named here keep their
    // proposed values. One account given means a range of that account alone: "6110" sets both
    // ends to 6110. With no account given, the proposed range from 120 to D stands.
    GlActivityRequest request(int32_t aFrom, int32_t aTo, const char* aFrAcct = nullptr, const char* aToAcct = nullptr)
    {
        GlActivityRequest r = vx::glActivityDefaults(files(), PeriodDates, TodayDate);
        r.From = aFrom;
        r.To = aTo;
        if (aFrAcct)
            r.FrAcct = QString::fromLatin1(aFrAcct);
        if (aToAcct || aFrAcct)
            r.ToAcct = QString::fromLatin1(aToAcct ? aToAcct : aFrAcct);
        return r;
    }
    // The scope has to come first, because it settles the dates and journals that the build then
    // works with. The request is passed on unchanged next to it, so the build sees both what was
    // asked and what it became.
    vx::GlActivity build(const GlActivityRequest& aRequest, TReportGrids& aGrids, const vx::RunHooks& aHooks = {})
    {
        const vx::GlActivityScope scope = vx::glActivityScope(files(), PeriodDates, aRequest);
        return vx::buildGlActivity(files(), PeriodDates, aRequest, scope, aGrids, aHooks);
    }
    // Builds into fresh grids on each call, so calling body() or title() twice on one request runs
    // the report twice. That matters after a build has changed property codes: the second run
    // reads the corrected headers.
    QString dump(const GlActivityRequest& aRequest)
    {
        TReportGrids g;
        build(aRequest, g);
        return vxtest::dumpReport(g);
    }
    // The rows of one section of a dump.
    static QStringList section(const QString& aDump, const char* aName)
    {
        const QStringList lines = aDump.split(u'\n');
        // The section name has to match a whole line, brackets included. If it isn't there, at is
        // -1, the loop below doesn't run and the result is an empty list, the same as for a
        // section without rows.
        const qsizetype at = lines.indexOf(QStringLiteral("[%1]").arg(QLatin1String(aName)));
        QStringList rows;
        for (qsizetype i = at + 1; at >= 0 && i < lines.size(); ++i) {
            // The next line in brackets ends the section, so a report row that itself starts with
            // [ and ends with ] would cut it short.
            if (lines[i].startsWith(u'[') && lines[i].endsWith(u']'))
                break;
            rows << lines[i];
        }
        // Blank rows at the end are dropped so that back() gives the last printed row. Blank rows
        // in the middle stay, and the grand total test relies on one.
        while (!rows.isEmpty() && rows.back().isEmpty())
            rows.pop_back();
        return rows;
    }
    QStringList body(const GlActivityRequest& aRequest) { return section(dump(aRequest), "body"); }
    QStringList title(const GlActivityRequest& aRequest) { return section(dump(aRequest), "title"); }
    // Writes the code straight into the header record, past any tidying, so that tests can store
    // lower case, blanks or a tab. aRaw must fit in Proprty.Chars, as its length isn't checked
    // here.
    void setProperty(int32_t aHeaderNo, const QByteArray& aRaw)
    {
        TVexaBtrieve& glth = file(dbGLTH);
        glth.SetKeyNumber(keys::GLTH::HeaderNo);
        // The whole key buffer is zeroed before the number goes in, so no bytes from an earlier
        // search are left behind it.
        std::memset(glth.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(glth.Key(), &aHeaderNo, sizeof aHeaderNo);
        // ASSERT_TRUE leaves only this helper when it fails; the calling test is marked failed but
        // goes on.
        ASSERT_TRUE(glth.FindEqualRecord());
        auto* h = static_cast<gl_trans_header_record_type*>(glth.Data());
        // Clearing the field first keeps the end of a longer old code from surviving behind a
        // shorter new one.
        std::memset(h->Proprty.Chars, 0, sizeof h->Proprty.Chars);
        std::memcpy(h->Proprty.Chars, aRaw.constData(), std::size_t(aRaw.size()));
        glth.UpdateRecord();
    }
    // Gives a reference into the file object's own record buffer, not a copy. Change it and call
    // UpdateRecord before anything else reads from dbGLTH. A missing header is thrown as an
    // exception, since there is no record to refer to.
    gl_trans_header_record_type& headerRecord(int32_t aHeaderNo)
    {
        TVexaBtrieve& glth = file(dbGLTH);
        glth.SetKeyNumber(keys::GLTH::HeaderNo);
        std::memset(glth.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(glth.Key(), &aHeaderNo, sizeof aHeaderNo);
        if (!glth.FindEqualRecord())
            throw std::logic_error("no header");
        return *static_cast<gl_trans_header_record_type*>(glth.Data());
    }
    void describe(int32_t aHeaderNo, int aLine, const QString& aText)
    {
        // The text is set in the buffer that headerRecord just filled, and the update on the next
        // line writes that same record back. No other read of the headers may come between the
        // two.
        headerRecord(aHeaderNo).Description[aLine].setText(aText);
        file(dbGLTH).UpdateRecord();
    }
    // The entry and header numbers of the line rows (those with a posted flag), in order.
    QStringList listed(const GlActivityRequest& aRequest)
    {
        QStringList out;
        for (const QString& row : body(aRequest)) {
            const QStringList c = row.split(QStringLiteral(" | "));
            // Column 7 holds the posted flag in the ordinary layout, where "3/8" in column 2 means
            // entry 3, header 8. Account, turnover and balance rows have an empty journal column
            // and drop out. The sorted layout has its flag in column 9, so this helper doesn't
            // suit it.
            if (c.size() > 7 && !c[1].isEmpty() && (c[7] == QLatin1String("Taip") || c[7] == QLatin1String("Ne")))
                out << c[2];
        }
        return out;
    }
    // Returns 0 when nothing was thrown, so comparing with a code also catches a build that
    // wrongly succeeds. Exceptions that aren't an EVexadorException pass through to the test.
    static int32_t expectError(const std::function<void()>& aBuild)
    {
        try {
            aBuild();
        } catch (const EVexadorException& e) {
            return e.ErrorCode();
        }
        return 0;
    }
};

// Headers of the standard ledger: 1 capital, 2 purchase, 3 and 4 sale and payment (KASA),
// 5 cancelled, 6 reversing posted to 1 April, 7 April sale, 8 May rent (KASA), 9 reversing
// unposted, 10 June off-balance pair, 11 of 2025.

TEST_F(GlActivityTest, DefaultsAreTheDetailAccountsJournalsAndTodaysPeriod)
{
    const GlActivityRequest d = vx::glActivityDefaults(files(), PeriodDates, TodayDate);
    EXPECT_EQ(d.FrAcct, QStringLiteral("120"));
    EXPECT_EQ(d.ToAcct, QStringLiteral("D"));
    EXPECT_EQ(d.From, 20240601);
    EXPECT_EQ(d.To, 20240630);
    EXPECT_FALSE(d.FrJournal.isEmpty());
    EXPECT_NE(d.FrJournal, d.ToJournal);
    // Outside the open years: the first year's last period.
    const GlActivityRequest later = vx::glActivityDefaults(files(), PeriodDates, 20300105);
    EXPECT_EQ(later.From, 20241201);
    EXPECT_EQ(later.To, 20241231);
    // With no journals left there is no range to propose, and the defaults fail with 1020.
    // request() starts from the same defaults, so it can't be used after this point.
    clearFile(dbGLJL);
    EXPECT_EQ(expectError([&] { vx::glActivityDefaults(files(), PeriodDates, TodayDate); }), 1020);
}

TEST_F(GlActivityTest, ADateInAPeriodWithPostedAmountsMovesToItsBoundAndDropsTheJournalRange)
{
    const GlActivityRequest d = vx::glActivityDefaults(files(), PeriodDates, TodayDate);
    // One moved date is enough to drop the journal range. In the third case 15 March goes back to
    // 1 March while 20 June stays, and the range is no longer narrowed. Dates that already lie on
    // the bounds don't move, so the last case keeps its journals.
    const struct {
        const char* name;
        const char* frAcct;
        const char* toAcct;
        int32_t from, to;
        int32_t wantFrom, wantTo;
        bool narrowed;
    } cases[] = {
        // March holds the posted amounts of the reversing entry (6110, 4480).
        {"both dates in March", "120", "D", 20240315, 20240320, 20240301, 20240331, false},
        {"no account of the range has March amounts", "2710", "2710", 20240315, 20240320, 20240315, 20240320, true},
        {"June holds no posted amount", "6110", "6110", 20240315, 20240620, 20240301, 20240620, false},
        {"on the bounds already", "120", "D", 20240401, 20240531, 20240401, 20240531, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlActivityRequest r = request(c.from, c.to, c.frAcct, c.toAcct);
        // KASA differs from the proposed range, so the checks below can tell a range that was kept
        // from one that was put back to the defaults.
        r.FrJournal = r.ToJournal = QStringLiteral("KASA");
        const vx::GlActivityScope s = vx::glActivityScope(files(), PeriodDates, r);
        EXPECT_EQ(s.From, c.wantFrom);
        EXPECT_EQ(s.To, c.wantTo);
        EXPECT_EQ(s.Narrowed, c.narrowed);
        EXPECT_EQ(s.FrJournal, c.narrowed ? QStringLiteral("KASA") : d.FrJournal);
        EXPECT_EQ(s.ToJournal, c.narrowed ? QStringLiteral("KASA") : d.ToJournal);
    }
}

TEST_F(GlActivityTest, ANarrowedJournalRangeFiltersTheLinesAndNamesItselfInTheTitle)
{
    // 1 April and 31 May are period bounds, so the scope leaves the dates alone and the journals
    // chosen further down stay in force.
    GlActivityRequest r = request(20240401, 20240531, "6110");
    EXPECT_EQ(listed(r), (QStringList{"4/6", "3/8"}));
    const QStringList full = title(r);
    EXPECT_EQ(full.mid(full.size() - 2),
              (QStringList{QStringLiteral("DIDŽIOSIOS KNYGOS SĄSKAITŲ AKTYVUMAS"), QStringLiteral("NUO 2024.04.01 IKI 2024.05.31")}));

    r.FrJournal = r.ToJournal = QStringLiteral("KASA");
    // The opening counts every journal: the posted reversing entry of March.
    EXPECT_EQ(body(r), (QStringList{
                           QStringLiteral("mBeg |  |  | '6110 | Nuoma | 40,00 |  | Lik."),
                           QStringLiteral(" | KASA | 3/8 | 2024.05.03 | Nuoma | 80,50 |  | Ne"),
                           QStringLiteral(" |  |  |  |  | 80,50 |  | Apyv."),
                           QStringLiteral(" |  |  |  |  | ======== | ========"),
                           QStringLiteral(" |  |  |  |  | 120,50 |  | Likutis"),
                           QStringLiteral("mEnd |  |  |  |  | ------------ | ------------"),
                       }));
    // A narrowed range adds a journal row above the heading, and the heading itself changes to the
    // shorter wording. The last three title rows are compared because other rows may stand above
    // them.
    const QStringList narrowed = title(r);
    EXPECT_EQ(narrowed.mid(narrowed.size() - 3),
              (QStringList{QStringLiteral("ŽURNALAS KASA"), QStringLiteral("SĄSKAITŲ AKTYVUMAS"),
                           QStringLiteral("NUO 2024.04.01 IKI 2024.05.31")}));
    // With two different ends the title uses the plural and both codes; with equal ends, as above,
    // it gives a single code.
    r.FrJournal = QStringLiteral("BENDR");
    EXPECT_EQ(title(r).at(title(r).size() - 3), QStringLiteral("ŽURNALAI BENDR..KASA"));
}

TEST_F(GlActivityTest, AReversingEntryIsListedOncePostedAndACancelledOneNever)
{
    const GlActivityRequest r = request(20240101, 20241231, "6000");
    // The purchase; not the cancelled entry 5, not the unposted reversing entry 9.
    EXPECT_EQ(listed(r), QStringList{"2/2"});
    // The request stays the same and only the posting state changes, so the new row 6/9 shows that
    // header 9 was held back because it was unposted, not because of its date.
    post(20240531);
    EXPECT_EQ(listed(r), (QStringList{"2/2", "6/9"}));
}

TEST_F(GlActivityTest, UnpostedLinesBeforeTheFromDateAddToTheOpening)
{
    // Posted 40,00 of March and the unposted rent of May; nothing in June: the account row,
    // no turnover part and the closing.
    EXPECT_EQ(body(request(20240601, 20240630, "6110")),
              (QStringList{
                  QStringLiteral("mBeg |  |  | '6110 | Nuoma | 120,50 |  | Lik."),
                  QStringLiteral(" |  |  |  |  | 120,50 |  | Likutis"),
                  QStringLiteral("mEnd |  |  |  |  | ------------ | ------------"),
              }));
    // Neither lines nor an opening: not printed.
    TReportGrids g;
    // Printed is 0 when no account made it into the report. The dialog test uses this same account
    // to get its message that nothing was found.
    EXPECT_EQ(build(request(20240601, 20240630, "3985"), g).Printed, 0);
}

TEST_F(GlActivityTest, OfTwoLinesOfOneEntryOnOneAccountTheLaterStoredComesFirst)
{
    // Stored without the journal-entry rules, which refuse an account twice in one entry.
    addTransaction("BENDR", 20240610, {{"2710", 5, 0}, {"2710", 7, 0}, {"300", 0, 12}});
    QStringList amounts;
    // Picks the unposted rows by their flag and takes field 5, the debit column. Account and
    // balance rows don't carry the flag, so their amounts don't get in.
    for (const QString& row : body(request(20240610, 20240610, "2710")))
        if (row.contains(QStringLiteral(" | Ne")))
            amounts << row.section(QStringLiteral(" | "), 5, 5);
    EXPECT_EQ(amounts, (QStringList{"7,00", "5,00"}));
}

TEST_F(GlActivityTest, TheTurnoverPartByTheTurnoverSidesTheOpeningAndTheOptions)
{
    // These entries give 4430 a credit only, and 2711 a debit of 30 and a credit of 5. Account 80
    // needs nothing added, as the off-balance pair of June already debits it.
    addEntry({"BENDR", 20240610, {{"2710", 50, 0}, {"4430", 0, 50}}});
    addEntry({"KASA", 20240612, {{"2711", 30, 0}, {"5000", 0, 30}}});
    addEntry({"KASA", 20240614, {{"6110", 5, 0}, {"2711", 0, 5}}});
    // A turnover on both sides shows the turnover row and the rule whatever the options. A
    // one-sided turnover loses both when printed by page, even with Null set. Otherwise the rule
    // is printed, and the turnover row too if there is an opening or Null is set: 80 has no
    // opening, so it shows the row only with Null.
    const struct {
        const char* account;
        bool byPage, null;
        bool apyv, rule;
    } cases[] = {
        // 4430: credit turnover only, an opening balance.
        {"4430", false, false, true, true},
        {"4430", false, true, true, true},
        {"4430", true, false, false, false},
        {"4430", true, true, false, false},
        // 80: debit turnover only, no opening.
        {"80", false, false, false, true},
        {"80", false, true, true, true},
        {"80", true, true, false, false},
        // 2711: both sides.
        {"2711", false, false, true, true},
        {"2711", true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + (c.byPage ? " by page" : "") + (c.null ? " null" : ""));
        GlActivityRequest r = request(20240601, 20240630, c.account);
        r.ByPage = c.byPage;
        r.Null = c.null;
        const QStringList rows = body(r);
        EXPECT_EQ(rows.filter(QStringLiteral("| Apyv.")).size(), c.apyv ? 1 : 0);
        EXPECT_EQ(rows.filter(QStringLiteral("| ========")).size(), c.rule ? 1 : 0);
        // Printing by page closes the account with a page break row, which therefore has to be the
        // very last row of the body.
        EXPECT_EQ(rows.back() == QLatin1String("mNewPage"), c.byPage);
    }
    // The turnover row holds the posted net movement: 2410's sale of 500,00 and payment of
    // 300,00 in February, posted, are listed line by line and turn over 200,00.
    GlActivityRequest r = request(20240101, 20240630, "2410");
    r.Null = true;
    const QStringList rows = body(r);
    EXPECT_EQ(rows.filter(QStringLiteral("| Apyv.")), QStringList{QStringLiteral(" |  |  |  |  | 200,00 |  | Apyv.")});
    EXPECT_EQ(rows.filter(QStringLiteral("| Taip")).size(), 2);
}

TEST_F(GlActivityTest, TheGrandTotalOfUnpostedLinesOnlyWithMoreThanOneAccount)
{
    // Account 80 does have an unposted line in June, so the missing grand total comes from the
    // report covering a single account.
    const QStringList one = body(request(20240601, 20240630, "80"));
    EXPECT_TRUE(one.filter(QStringLiteral("Įrašai, viso")).isEmpty());
    const QStringList all = body(request(20240601, 20240630));
    // An assertion rather than an expectation, because at(size - 2) below would be out of range on
    // a shorter list.
    ASSERT_GE(all.size(), 2);
    EXPECT_EQ(all.back(), QStringLiteral(" |  |  |  |  | 10,00 | 10,00 | Įrašai, viso"));
    EXPECT_EQ(all.at(all.size() - 2), QString());
}

TEST_F(GlActivityTest, DailyBalancesAndJournalSubtotals)
{
    // Headers 12, 13 and 14 put two journals on one day and a second day in KASA, so that grouping
    // by day and by journal give different results.
    addEntry({"KASA", 20240610, {{"2711", 30, 0}, {"5000", 0, 30}}});
    addEntry({"BENDR", 20240610, {{"2711", 5, 0}, {"5000", 0, 5}}});
    addEntry({"KASA", 20240612, {{"6110", 8, 0}, {"2711", 0, 8}}});
    GlActivityRequest r = request(20240601, 20240630, "2711");
    // The opening is 80,50 credit. After the debits of 5,00 and 30,00 on 10 June it is 45,50,
    // printed as that day's balance. The credit of 8,00 on 12 June makes 53,50, which appears only
    // as the closing: the last day gets no balance row of its own.
    r.ByDay = true;
    const QString separator = QStringLiteral(" | -------- | ------ | --------- | ") + QString(65, u'-') +
                              QStringLiteral(" | ------------ | ------------");
    EXPECT_EQ(body(r), (QStringList{
                           QStringLiteral("mBeg |  |  | '2711 | Kasa |  | 80,50 | Lik."),
                           QStringLiteral("mEnd | BENDR | 8/13 | 2024.06.10 |  | 5,00 |  | Ne"),
                           QStringLiteral("mBeg | KASA | 4/12 | 2024.06.10 |  | 30,00 |  | Ne"),
                           separator,
                           QStringLiteral(" |  |  |  |  |  | 45,50 | Lik."),
                           QStringLiteral("mBeg | KASA | 5/14 | 2024.06.12 |  |  | 8,00 | Ne"),
                           QStringLiteral(" |  |  |  |  | 35,00 | 8,00 | Apyv."),
                           QStringLiteral(" |  |  |  |  | ======== | ========"),
                           QStringLiteral(" |  |  |  |  |  | 53,50 | Likutis"),
                           QStringLiteral("mEnd |  |  |  |  | ------------ | ------------"),
                       }));
    // ByDay is still set, but in journal order the separator is followed by the journal's
    // turnover, not by a day's balance. BENDR gives 5,00 and KASA 30,00 and 8,00, which add up to
    // the account's 35,00 and 8,00. The closing is the same 53,50 in either order.
    r.SortBy = vx::ActivityOrder::Journals;
    EXPECT_EQ(body(r), (QStringList{
                           QStringLiteral("mBeg |  |  | '2711 | Kasa |  | 80,50 | Lik."),
                           QStringLiteral("mEnd | BENDR | 8/13 | 2024.06.10 |  | 5,00 |  | Ne"),
                           separator,
                           QStringLiteral(" |  |  |  |  | 5,00 |  | Apyv."),
                           QStringLiteral("mBeg | KASA | 4/12 | 2024.06.10 |  | 30,00 |  | Ne"),
                           QStringLiteral("mBeg | KASA | 5/14 | 2024.06.12 |  |  | 8,00 | Ne"),
                           separator,
                           QStringLiteral(" |  |  |  |  | 30,00 | 8,00 | Apyv."),
                           QStringLiteral(" |  |  |  |  | 35,00 | 8,00 | Apyv."),
                           QStringLiteral(" |  |  |  |  | ======== | ========"),
                           QStringLiteral(" |  |  |  |  |  | 53,50 | Likutis"),
                           QStringLiteral("mEnd |  |  |  |  | ------------ | ------------"),
                       }));
}

TEST_F(GlActivityTest, TheSortedLayoutOfOneAccount)
{
    // The two entries show how description texts are split into columns. "Sąskaita Nr. SF-7" gives
    // the document SF-7, and "Pirkėjas: UAB Rytas" gives a role and a company. "Apmokėjimas" and
    // "Pastaba" have nothing to split, so they appear whole and the role column stays empty.
    const int32_t sale = addEntry({"BENDR", 20240620, {{"2410", 121, 0}, {"5000", 0, 121}}, 'N', "Sąskaita Nr. SF-7"});
    describe(sale, 1, QStringLiteral("Pirkėjas: UAB Rytas"));
    const int32_t paid = addEntry({"BENDR", 20240625, {{"2710", 21, 0}, {"2410", 0, 21}}, 'N', "Apmokėjimas"});
    describe(paid, 1, QStringLiteral("Pastaba"));
    GlActivityRequest r = request(20240601, 20240630, "2410");
    r.Sort = true;
    const QString dashes = QStringLiteral(" | -------- | --------- | --------- | -------------------- | -------- | ") +
                           QString(40, u'-') + QStringLiteral(" | ------------ | ------------");
    // One dump serves the three sections, so they come from the same run. The closing in the body
    // follows from the opening: 200,00 + 121,00 - 21,00 = 300,00.
    const QString dump = this->dump(r);
    // This layout puts its column headings into the body, so the page header has no rows and the
    // columns section holds a single text column.
    EXPECT_EQ(section(dump, "page header"), QStringList{});
    EXPECT_EQ(section(dump, "columns"), QStringList{QStringLiteral(" |  |  | TEXT")});
    EXPECT_EQ(section(dump, "body"),
              (QStringList{
                  QStringLiteral("mBeg |  |  |  |  | '2410 | Pirkėjai | 200,00 |  | Lik."),
                  dashes,
                  QStringLiteral(" | Žurnalas | Įrašo nr. |  Data | Dokumentas |   | Įmonė | Debetai | Kreditai"),
                  QStringLiteral("SORT") + dashes,
                  QStringLiteral("mEnd | BENDR | 8/12 | 2024.06.20 | SF-7 | Pirkėjas | UAB Rytas | 121,00 |  | Ne"),
                  QStringLiteral("mBeg | BENDR | 9/13 | 2024.06.25 | Apmokėjimas |  | Pastaba |  | 21,00 | Ne"),
                  QStringLiteral(" |  |  |  |  |  |  | ------------ | ------------"),
                  QStringLiteral(" |  |  |  |  |  |  | 121,00 | 21,00 | Apyv."),
                  QStringLiteral(" |  |  |  |  |  |  | ======== | ========"),
                  QStringLiteral(" |  |  |  |  |  |  | 300,00 |  | Likutis"),
                  QStringLiteral("mEnd |  |  |  |  |  |  | ------------ | ------------"),
              }));
}

TEST_F(GlActivityTest, TheLinkColumnNamesTheFirstDocumentFileThatLinksTheEntry)
{
    vxtest::CustomerFiles docs(*this);
    // Header 10 is linked from an invoice only, while header 7 is linked from both an invoice and
    // a debt line. That makes 5/7 the row that shows which file wins.
    docs.addInvoice("SF-1", "PIRK", 20240605, 0, 10);
    docs.addInvoice("SF-2", "PIRK", 20240412, 0, 7);
    docs.addLine('C', "2410", "PIRK", 1, 20240412, vxtest::units(150), 0, {.TransNo = 7});
    GlActivityRequest r = request(20240401, 20240630, "2710", "90");
    r.CheckLink = true;
    // Keyed by entry and header number, so an entry listed under several accounts leaves one
    // element, holding the link of its last row. A row without a ninth column counts as an empty
    // link, as value(8) gives an empty string.
    std::map<QString, QString> links;
    for (const QString& row : body(r)) {
        const QStringList c = row.split(QStringLiteral(" | "));
        if (c.size() > 7 && !c[1].isEmpty())
            links[c[2]] = c.value(8);
    }
    // The debt line comes before the invoice in the search; the rent has no document.
    EXPECT_EQ(links, (std::map<QString, QString>{{"4/6", ""}, {"5/7", "DCLN"}, {"3/8", ""}, {"7/10", "INVC"}}));
}

TEST_F(GlActivityTest, APropertyCodeIsPutRightOnceInOneTransaction)
{
    // Two headers with codes to correct mean two writes, so a failure at the second one shows
    // whether the first is undone as well.
    setProperty(10, QByteArray("ab  "));
    setProperty(7, QByteArray("cd\t"));
    const auto before = records(dbGLTH);
    const GlActivityRequest r = request(20240401, 20240630);
    // Every write of the rewrite failed in turn: nothing is put right.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        TReportGrids g;
        bool failed = false;
        {
            // The fault lasts only to the end of this block, so the records are compared below,
            // and the next round starts, without it.
            vxtest::BtrieveFault fault(("update:" + std::to_string(n) + ":ioerr").c_str());
            try {
                build(r, g);
            } catch (const vx::Error&) {
                failed = true;
            }
        }
        // With n = 1 and n = 2 one of the two updates fails. With n = 3 there is no third update
        // to fail, the build succeeds and the loop ends. The ASSERT_LT below keeps a build that
        // fails every time from looping forever.
        if (!failed) {
            EXPECT_EQ(n, 3);
            break;
        }
        EXPECT_EQ(records(dbGLTH), before);
        ASSERT_LT(n, 3);
    }
    EXPECT_EQ(header(10).Proprty.raw(), QByteArray("AB"));
    EXPECT_EQ(header(7).Proprty.raw(), QByteArray("CD"));
    // A corrected code needs no further correction, so a second build over the same headers writes
    // nothing.
    TReportGrids again;
    EXPECT_EQ(build(r, again).Rewritten, 0);
}

TEST_F(GlActivityTest, TheLinesGoByThePropertyCodePutRight)
{
    setProperty(10, QByteArray("ab  "));
    GlActivityRequest r = request(20240401, 20240630, "2710", "90");
    // The filter asks for the corrected code while the file still holds "ab  ". The first build
    // must therefore compare by the corrected form, or header 10 wouldn't be found.
    r.FrPty = r.ToPty = QStringLiteral("AB");
    TReportGrids g;
    EXPECT_EQ(build(r, g).Rewritten, 1);  // read through two accounts, put right once
    const QString dump = vxtest::dumpReport(g);
    EXPECT_TRUE(dump.contains(QStringLiteral("\nPožymis: AB\n"))) << dump.toStdString();
    // Both lines of the off-balance pair fall in the account range, hence the same entry twice.
    // This is a second run, which already finds AB in the file.
    EXPECT_EQ(listed(r), (QStringList{"7/10", "7/10"}));
}

TEST_F(GlActivityTest, ABuildThatFailsOrStopsPutsNoPropertyRight)
{
    setProperty(7, QByteArray("x "));
    setProperty(8, QByteArray("y "));
    // Compares the raw bytes, trailing blank included, so even a code that was merely trimmed
    // would show up as a change.
    auto unchanged = [&] {
        EXPECT_EQ(header(7).Proprty.raw(), QByteArray("x "));
        EXPECT_EQ(header(8).Proprty.raw(), QByteArray("y "));
    };
    TReportGrids g;
    // A stop asked at the fifth line of 2710, after the April sale was read.
    int asked = 0;
    vx::RunHooks hooks;
    // The first four calls answer false and the fifth true. The count of exactly 5 checked below
    // also shows that nothing asks again after the stop.
    hooks.stopRequested = [&] { return ++asked > 4; };
    EXPECT_THROW(build(request(20240401, 20240630, "2710"), g, hooks), vx::RunStopped);
    EXPECT_EQ(asked, 5);
    unchanged();
    // An unposted entry dated 0, before any from-date.
    addTransaction("BENDR", 0, {{"2710", 1, 0}, {"300", 0, 1}});
    EXPECT_EQ(expectError([&] { build(request(20240401, 20240630, "2710"), g); }), 1051);
    unchanged();
    // A line whose header is missing.
    trans_detail_record_type orphan{};
    orphan.HeaderNo = 999;
    orphan.Account.setRaw("2711");
    orphan.Status = 'N';
    insert(dbGLTD, orphan);
    // The range is 2711 alone because the entry dated 0 is still stored on 2710, and a range that
    // took it in could fail with 1051 before reaching the orphan line.
    EXPECT_EQ(expectError([&] { build(request(20240401, 20240630, "2711"), g); }), 1052);
    unchanged();
}

// Needs no company files, so it is a plain TEST without the fixture. The list is filled exactly to
// its limit, and one more line must be refused without disturbing what is there: the count stays
// and the first line is still number 1.
TEST(GlActivityLines, MoreLinesThanAListHoldsIsTheListsError)
{
    vx::TTDACollection lines(vx::ActivityOrder::Date);
    for (int32_t i = 1; i <= vx::kMaxCollectionSize; ++i) {
        auto l = std::make_unique<vx::td_activity_record_type>();
        l->TransDate = 20240601;
        l->TransNo = i;
        lines.Add(std::move(l));
    }
    auto one = std::make_unique<vx::td_activity_record_type>();
    one->TransDate = 20240601;
    one->TransNo = vx::kMaxCollectionSize + 1;
    EXPECT_THROW(lines.Add(std::move(one)), EFPCollectionError);
    EXPECT_EQ(lines.Count(), vx::kMaxCollectionSize);
    EXPECT_EQ(lines.At(0)->TransNo, 1);
}

// ---- the dialog ----

class GlActivityForm : public GlActivityTest {
protected:
    // The form becomes a child of main. Its posted events are delivered at once, so setup that was
    // queued is done before a test touches the fields. Tests delete the form themselves when they
    // finish with it.
    TGlActivityForm* open()
    {
        auto* f = new TGlActivityForm(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    // Parent of the forms and the place where viewers are looked up. As a member of the derived
    // class it is destroyed before the company fixture beneath it, along with children still
    // attached.
    QWidget main;
};

TEST_F(GlActivityForm, SortingOnlyForOneAccountAndTheFromAccountCopiedUntilTheToAccountIsEdited)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TGlActivityForm")), nullptr);
    TGlActivityForm* f = open();
    EXPECT_EQ(f->elFrAcct->text(), QStringLiteral("120"));
    EXPECT_EQ(f->elToAcct->text(), QStringLiteral("D"));
    EXPECT_FALSE(f->rgSortBox->isEnabled());
    // The to-account hasn't been edited yet, so it follows to 2710. The range is then a single
    // account, which is what enables sorting.
    f->elFrAcct->setText(QStringLiteral("2710"));
    EXPECT_EQ(f->elToAcct->text(), QStringLiteral("2710"));
    EXPECT_TRUE(f->rgSortBox->isEnabled());
    f->rgSort->button(1)->setChecked(true);
    EXPECT_TRUE(f->Request().Sort);
    // This edit makes the range two accounts, so sorting is disabled and its choice falls back to
    // 0. It also ends the copying: the 300 typed next leaves 2711 in place.
    f->elToAcct->setText(QStringLiteral("2711"));
    EXPECT_FALSE(f->rgSortBox->isEnabled());
    EXPECT_EQ(f->rgSort->checkedId(), 0);
    f->elFrAcct->setText(QStringLiteral("300"));
    EXPECT_EQ(f->elToAcct->text(), QStringLiteral("2711"));
    delete f;
}

TEST_F(GlActivityForm, DatesOutOfOrderDisablePrint)
{
    TGlActivityForm* f = open();
    QToolButton* print = f->Button(bbiPRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    f->dtFrDate->setDate(QDate(2024, 5, 10));
    f->dtToDate->setDate(QDate(2024, 5, 1));
    // The check is called by hand after both dates are set, so it judges the finished pair: 10 May
    // to 1 May disables printing, and 10 May to 31 May enables it again.
    f->dtDateChange();
    EXPECT_FALSE(print->isEnabled());
    f->dtToDate->setDate(QDate(2024, 5, 31));
    f->dtDateChange();
    EXPECT_TRUE(print->isEnabled());
    delete f;
}

TEST_F(GlActivityForm, TheRangeFieldsOpenOnTheProposalAndGiveWhatIsTyped)
{
    // The expected values are computed with the same files and date instead of being written out,
    // so the test follows whatever the proposal is.
    const GlActivityRequest proposed = vx::glActivityDefaults(files(), PeriodDates, TodayDate);
    TGlActivityForm* f = open();
    vxtest::expectActivityRange(*f, proposed);
    delete f;
}

TEST_F(GlActivityForm, PrintShowsTheMovedDatesAndAViewerOr1097)
{
    TGlActivityForm* f = open();
    // Empties the recorded messages so that the comparison below sees only those of this run.
    boxes.clear();
    f->elFrAcct->setText(QStringLiteral("3985"));
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(viewers().isEmpty());
    // After a run without a result the form must accept input again, as the next part of the test
    // goes on using it.
    EXPECT_TRUE(f->GroupBox1->isEnabled());

    f->elFrAcct->setText(QStringLiteral("6110"));
    f->elFrJournal->setText(QStringLiteral("KASA"));
    // 6110 has posted amounts in March, so 15 March moves to 1 March and the KASA range is
    // dropped. The form writes both results back into its fields, which is what the checks after
    // the print look at.
    f->dtFrDate->setDate(QDate(2024, 3, 15));
    f->F10Click();
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, 1018);
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 3, 1));
    EXPECT_NE(f->elFrJournal->text(), QStringLiteral("KASA"));
    // The viewer is a child of main, not of the form, so deleting the form wouldn't remove it.
    delete viewers().front();
    delete f;
}

// The title states the period, narrowed journals and properties: the accounts and options of a
// run name its file, so two runs of other choices never share one.
TEST_F(GlActivityForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TGlActivityForm* f = open();
    const QString frAcct = f->elFrAcct->text(), toAcct = f->elToAcct->text();
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // Each round goes back to the same starting choices before aChoose changes one of
            // them, because the form is reused and would otherwise carry over the last round. The
            // dates are period bounds, so a run doesn't move them.
            f->dtFrDate->setDate(QDate(2024, 1, 1));
            f->dtToDate->setDate(QDate(2024, 12, 31));
            // The from-account is set first, as its text may be copied into the to-account;
            // setting the to-account second makes sure its own value stands.
            f->elFrAcct->setText(frAcct);
            f->elToAcct->setText(toAcct);
            for (QButtonGroup* g : {f->rgSortBy, f->rgByDay, f->rgCheckLink, f->rgByPage, f->rgNull, f->rgSort})
                g->button(0)->setChecked(true);
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"every account", [] {}},
            {"120 to 6110", [&] { f->elToAcct->setText(QStringLiteral("6110")); }},
            {"by journals", [&] { f->rgSortBy->button(1)->setChecked(true); }},
            {"daily balances", [&] { f->rgByDay->button(1)->setChecked(true); }},
        });
    delete f;
}

TEST_F(GlActivityForm, NoJournalNoDialog)
{
    clearFile(dbGLJL);
    // open() is expected to throw, so the delete isn't reached. If the form did open, it would be
    // deleted and expectError would return 0, which fails the comparison.
    EXPECT_EQ(expectError([&] { delete open(); }), 1020);
}

}  // namespace

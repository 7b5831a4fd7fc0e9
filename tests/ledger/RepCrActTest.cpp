// The account correspondence report on the standard company: the account block with its
// correspondences, movement and closing, which entries count and where, the date move and
// the journal filter, the exclusion by a standard transaction, the roll-up into summary
// accounts, a loop in the chart, and the dialog.
#include "ledger/RepCrAct.h"

#include "ActivityRangeCheck.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Tran_Dat.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

namespace {

using vx::CrossActivityRequest;
using vx::repbal::IncludeRows;

// The label is padded on the left to 65 characters, as the report cell holds it. Expected rows
// compare the whole cell text, so another width in the report fails the rows built with it.
const QString kPeriod = QStringLiteral("Šį periodą").rightJustified(65);

// Fixture that runs the report without its dialog. A test adds entries to the standard ledger,
// makes a request, and reads the report back as text rows through body(), title(), blocks() or
// correspondences(). Each of those starts a new build, so entries added between two calls show up
// in the second one.
class CrossActivityTest : public vxtest::RunCompanyTest {
protected:
    // The ledger is loaded anew for each test, because gtest makes a new fixture object per test.
    // Entries added in one test therefore don't change the openings another test expects.
    void SetUp() override { addStandardLedger(); }

    // Bundles pointers to the company's own files, so the bundle must not outlive the fixture. It
    // also means that what a test inserts or clears is seen by the next build without any
    // reopening.
    vx::CrossActivityFiles files()
    {
        vx::CrossActivityFiles f;
        f.Accounts = &file(dbACCT);
        f.Journals = &file(dbGLJL);
        f.Headers = &file(dbGLTH);
        f.Lines = &file(dbGLTD);
        f.StdTrans = &file(dbTRAN);
        return f;
    }
    // Starts from the proposed defaults and replaces just the dates and accounts, so the journals,
    // properties and options keep their proposed values unless a test changes them. A null aToAcct
    // makes a range of one account. The defaults need at least one journal; with none they raise
    // 1020.
    CrossActivityRequest request(int32_t aFrom, int32_t aTo, const char* aFrAcct, const char* aToAcct = nullptr)
    {
        CrossActivityRequest r = vx::crossActivityDefaults(files(), PeriodDates, TodayDate);
        r.From = aFrom;
        r.To = aTo;
        r.FrAcct = QString::fromLatin1(aFrAcct);
        r.ToAcct = QString::fromLatin1(aToAcct ? aToAcct : aFrAcct);
        return r;
    }
    CrossActivityRequest june(const char* aFrAcct, const char* aToAcct = nullptr)
    {
        return request(20240601, 20240630, aFrAcct, aToAcct);
    }
    // The scope must be computed from the same request before the build, since it holds the dates
    // and journals after any date move. The result is the number of accounts counted, which can be
    // larger than the number of blocks printed.
    int build(const CrossActivityRequest& aRequest, TReportGrids& aGrids)
    {
        const vx::CrossActivityScope scope = vx::crossActivityScope(files(), PeriodDates, aRequest);
        return vx::buildCrossActivity(files(), PeriodDates, aRequest, scope, aGrids);
    }
    // Takes the rows between the line "[name]" and the next line in square brackets. If the
    // section is missing, indexOf gives -1, the loop condition fails at once and the result is an
    // empty list.
    static QStringList section(const QString& aDump, const char* aName)
    {
        const QStringList lines = aDump.split(u'\n');
        const qsizetype at = lines.indexOf(QStringLiteral("[%1]").arg(QLatin1String(aName)));
        QStringList rows;
        for (qsizetype i = at + 1; at >= 0 && i < lines.size(); ++i) {
            if (lines[i].startsWith(u'[') && lines[i].endsWith(u']'))
                break;
            rows << lines[i];
        }
        // Blank rows at the end of a section are dropped so expectations need not list them. Blank
        // rows in the middle stay, such as the one before the grand total.
        while (!rows.isEmpty() && rows.back().isEmpty())
            rows.pop_back();
        return rows;
    }
    QStringList body(const CrossActivityRequest& aRequest)
    {
        TReportGrids g;
        // Overwritten by each build, whether it comes through body(), title(), blocks() or
        // correspondences(). A check on counted therefore speaks of the latest call and must stand
        // right after it.
        counted = build(aRequest, g);
        return section(vxtest::dumpReport(g), "body");
    }
    QStringList title(const CrossActivityRequest& aRequest)
    {
        TReportGrids g;
        counted = build(aRequest, g);
        return section(vxtest::dumpReport(g), "title");
    }
    // The rows of each account block, by the account's code.
    std::map<QString, QStringList> blocks(const CrossActivityRequest& aRequest)
    {
        // Rows are gathered from mBeg up to and including mEnd. Rows outside a block, such as the
        // blank row, the grand total and mNewPage, belong to no account and are skipped.
        std::map<QString, QStringList> out;
        QString code;
        for (const QString& row : body(aRequest)) {
            const QStringList c = row.split(QStringLiteral(" | "));
            if (c[0] == QLatin1String("mBeg"))
                code = c[1];
            // The row is stored before the mEnd check clears the code; in the other order the
            // closing row of each block would be lost.
            if (!code.isEmpty())
                out[code] << row;
            if (c[0] == QLatin1String("mEnd"))
                code.clear();
        }
        return out;
    }
    // The correspondence rows of each block.
    std::map<QString, QStringList> correspondences(const CrossActivityRequest& aRequest)
    {
        // A correspondence row has an empty marker cell and then a code indented by four spaces,
        // which tells it from the movement, closing and underline rows. A left-out correspondence
        // prints without a code and so isn't collected. An account with no such row gets no key,
        // and at() on it throws.
        std::map<QString, QStringList> out;
        for (const auto& [code, rows] : blocks(aRequest))
            for (const QString& row : rows)
                if (row.startsWith(QStringLiteral(" |     ")))
                    out[code] << row;
        return out;
    }
    // Inserts a standard transaction whose lines name an account and a side, 'D' or 'K'. The
    // record starts zeroed, so the lines after the given ones stay empty. The caller must not pass
    // more lines than Accounts has room for, as the index isn't checked.
    void addExclusion(const char* aCode, const std::vector<std::pair<const char*, char>>& aLines)
    {
        trans_record_type t{};
        t.Code.setRaw(aCode);
        t.Name.setText(QStringLiteral("Neįtraukti"));
        for (std::size_t i = 0; i < aLines.size(); ++i) {
            t.Accounts[i].Account.setRaw(aLines[i].first);
            t.Accounts[i].DrCr = aLines[i].second;
        }
        insert(dbTRAN, t);
    }
    // Changes the property of an entry that already exists. The header has to be the current
    // record first, because the edit is made in the file's own record buffer and UpdateRecord
    // writes back the record the file stands on.
    void setProperty(int32_t aHeaderNo, const char* aProperty)
    {
        TVexaBtrieve& glth = file(dbGLTH);
        header(aHeaderNo);  // positions the file on the header
        auto* h = static_cast<gl_trans_header_record_type*>(glth.Data());
        h->Proprty.setRaw(aProperty);
        glth.UpdateRecord();
    }
    // Returns the code of the EVexadorException that aRun raises, or 0 if it raises nothing, in
    // which case aText stays as it was. An exception of another type passes through and fails the
    // test.
    static int32_t expectError(const std::function<void()>& aRun, QString* aText = nullptr)
    {
        try {
            aRun();
        } catch (const EVexadorException& e) {
            if (aText)
                *aText = e.message();
            return e.ErrorCode();
        }
        return 0;
    }

    // Result of the latest build; see body() and title(), which set it.
    int counted = 0;
};

// The standard ledger's unposted entries before June: 2710 debit 150 (April, BENDR) and
// 2711 credit 80,50 (May, KASA); in June only the off-balance pair 80/90.

TEST_F(CrossActivityTest, EachAccountShowsTheOtherWithItsLineTheMovementSeenFromTheOtherAndTheClosing)
{
    // One entry with two lines makes each account the other's single correspondence. The amount
    // stands on the side of the other account's line: 120 was debited, yet its block lists 2711
    // with credit 100,00. The closing still follows the account itself: 120 goes from 0 to debit
    // 100,00, and 2711 from credit 80,50 to credit 180,50.
    addEntry({"BENDR", 20240610, {{"120", 100, 0}, {"2711", 0, 100}}});
    // 2410 and 2710 have no correspondence: a range of several accounts leaves them out,
    // but they count, so 2711 is not the first.
    EXPECT_EQ(body(june("120", "2711")),
              (QStringList{
                  "mBeg | 120 | Įranga | 0,00",
                  " |     2711 | Kasa |  | 100,00",
                  " |  | " + kPeriod + " | ======== | ========",
                  " |  | Likutis | 100,00",
                  "mEnd |  |  | ------------ | ------------",
                  "mBeg | 2711 | Kasa |  | 80,50",
                  " |     120 | Įranga | 100,00",
                  " |  | " + kPeriod + " | 100,00",
                  " |  |  | ======== | ========",
                  " |  | Likutis |  | 180,50",
                  "mEnd |  |  | ------------ | ------------",
                  "",
                  " |  | Įrašai, viso | 100,00 | 100,00",
              }));
    // 120, 2410, 2710 and 2711 are all counted, though two of them print no block.
    EXPECT_EQ(counted, 4);

    // One account, the first counted, with an opening: the movement's amount shows.
    const std::map<QString, QStringList> several = blocks(june("120", "2711"));
    // The block of 2711 must be the same whether the account stands alone or comes last of four,
    // so the neighbours in the range have no influence on it.
    EXPECT_EQ(blocks(june("2711")).at("2711"), several.at("2711"));
    EXPECT_EQ(counted, 1);
}

TEST_F(CrossActivityTest, EveryAccountOfAnEntryStandsAgainstEveryOtherWithTheWholeLine)
{
    // One debit of 100 is split over two credits, 60 and 40. No amount is divided among the pairs:
    // each account lists the other two lines in full. The lists come out in order of account code,
    // so 2710 stands before 2711 although its line is later in the entry.
    addEntry({"BENDR", 20240612, {{"120", 100, 0}, {"2711", 0, 60}, {"2710", 0, 40}}});
    const std::map<QString, QStringList> c = correspondences(june("120", "2711"));
    EXPECT_EQ(c.at("120"), (QStringList{" |     2710 | Bankas |  | 40,00", " |     2711 | Kasa |  | 60,00"}));
    EXPECT_EQ(c.at("2710"), (QStringList{" |     120 | Įranga | 100,00", " |     2711 | Kasa |  | 60,00"}));
    EXPECT_EQ(c.at("2711"), (QStringList{" |     120 | Įranga | 100,00", " |     2710 | Bankas |  | 40,00"}));
    // 2710's movement shows the two other lines; net it is its own credit 40.
    EXPECT_EQ(blocks(june("2710")).at("2710"),
              (QStringList{
                  "mBeg | 2710 | Bankas | 1450,00",
                  " |     120 | Įranga | 100,00",
                  " |     2711 | Kasa |  | 60,00",
                  " |  | " + kPeriod + " | 100,00 | 60,00",
                  " |  |  | ======== | ========",
                  " |  | Likutis | 1410,00",
                  "mEnd |  |  | ------------ | ------------",
              }));
}

TEST_F(CrossActivityTest, ReversingAndCancelledEntriesAddNothingPostedOnesOnlyTheirAmounts)
{
    addEntry({"BENDR", 20240610, {{"120", 100, 0}, {"2711", 0, 100}}});
    // Taken before the two marked entries are added, so the later comparison shows that they
    // change neither a list, a movement, a closing nor the grand total.
    const QStringList plain = body(june("120", "2711"));
    addEntry({"BENDR", 20240611, {{"120", 7, 0}, {"2711", 0, 7}}, 'v'});
    addEntry({"BENDR", 20240612, {{"120", 3, 0}, {"2711", 0, 3}}, 'P'});
    EXPECT_EQ(body(june("120", "2711")), plain);

    // February of 2410: posted debit 500 and credit 300, and an unposted debit 10.
    addEntry({"KASA", 20240220, {{"2410", 10, 0}, {"2711", 0, 10}}});
    // The closing is 500 - 300 + 10 = 210,00, so the posted amounts reach the balance. The list
    // holds just the unposted 10, because posted entries give no correspondence.
    EXPECT_EQ(body(request(20240201, 20240229, "2410")),
              (QStringList{
                  "mBeg | 2410 | Pirkėjai | 0,00",
                  " |     2711 | Kasa |  | 10,00",
                  " |  | " + kPeriod + " | ======== | ========",
                  " |  | Likutis | 210,00",
                  "mEnd |  |  | ------------ | ------------",
              }));
}

TEST_F(CrossActivityTest, WithoutTheOpeningOptionEntriesBeforeTheFromDateStayOut)
{
    addEntry({"BENDR", 20240610, {{"120", 100, 0}, {"2711", 0, 100}}});
    CrossActivityRequest r = june("2711");
    EXPECT_EQ(body(r).front(), QStringLiteral("mBeg | 2711 | Kasa |  | 80,50"));
    // With the option off the unposted 80,50 of May leaves the opening, and the closing becomes
    // the June credit of 100,00 in place of 180,50.
    r.Opening = false;
    const QStringList without = body(r);
    EXPECT_EQ(without.front(), QStringLiteral("mBeg | 2711 | Kasa | 0,00"));
    EXPECT_TRUE(without.contains(QStringLiteral(" |  | Likutis |  | 100,00")));
    // The posted amounts before the from-date's period still count.
    r = june("2710");
    // Gives 2710 a correspondence in June, where the standard ledger has none for it. The opening
    // is not touched by this entry: it drops from 1450 to 1300 because the unposted 150 of April
    // is left out.
    addEntry({"BENDR", 20240613, {{"2710", 5, 0}, {"120", 0, 5}}});
    r.Opening = false;
    EXPECT_EQ(body(r).front(), QStringLiteral("mBeg | 2710 | Bankas | 1300,00"));
}

TEST_F(CrossActivityTest, ADateMoveDropsTheJournalFilterOtherwiseTheChosenJournalsNameThemselves)
{
    const CrossActivityRequest d = vx::crossActivityDefaults(files(), PeriodDates, TodayDate);
    // February holds posted amounts, so a from-date in the middle of it is moved back to the first
    // day. The to-date is already the last day of June and stays. The move is what resets both
    // journals to their defaults.
    CrossActivityRequest r = request(20240215, 20240630, "2711");
    r.FrJournal = r.ToJournal = QStringLiteral("KASA");
    const vx::CrossActivityScope moved = vx::crossActivityScope(files(), PeriodDates, r);
    EXPECT_EQ(moved.From, 20240201);
    EXPECT_EQ(moved.To, 20240630);
    EXPECT_FALSE(moved.Journals.Narrowed);
    EXPECT_EQ(moved.FrJournal, d.FrJournal);
    EXPECT_EQ(moved.ToJournal, d.ToJournal);
    // The title rows are read from the end, which keeps the checks independent of how many company
    // rows stand above them. Without a narrowed journal range the heading is the one for the whole
    // general ledger.
    const QStringList whole = title(r);
    EXPECT_EQ(whole.mid(whole.size() - 2), (QStringList{QStringLiteral("DIDŽIOSIOS KNYGOS SĄSKAITŲ TARPUSAVIO AKTYVUMAS"),
                                                        QStringLiteral("NUO 2024.02.01 IKI 2024.06.30")}));

    // May holds no posted amount: the filter stays and takes the KASA rent only.
    r = request(20240501, 20240531, "2711", "6110");
    r.FrJournal = r.ToJournal = QStringLiteral("KASA");
    const QStringList kasa = title(r);
    EXPECT_EQ(kasa.mid(kasa.size() - 3),
              (QStringList{QStringLiteral("ŽURNALAS KASA"), QStringLiteral("SĄSKAITŲ TARPUSAVIO AKTYVUMAS"),
                           QStringLiteral("NUO 2024.05.01 IKI 2024.05.31")}));
    // Counts the accounts from 2711 to 6110, with or without a correspondence of their own. It is
    // not a count of entries, and it stays 8 because at least one correspondence was found.
    EXPECT_EQ(counted, 8);
    r.FrJournal = QStringLiteral("BENDR");
    r.ToJournal = QStringLiteral("BENDR");
    const QStringList bendr = title(r);
    EXPECT_EQ(bendr.at(bendr.size() - 3), QStringLiteral("ŽURNALAS BENDR"));
    EXPECT_EQ(counted, 0) << "the reversing entry of May is the journal's only one";
    r.ToJournal = QStringLiteral("KASA");
    // A range of two journals is written in the plural with both codes, a single one in the
    // singular. The index taken from the previous title fits because both titles have the same
    // number of rows.
    EXPECT_EQ(title(r).at(bendr.size() - 3), QStringLiteral("ŽURNALAI BENDR..KASA"));
}

TEST_F(CrossActivityTest, NoCorrespondenceAnywhereIsNothingToShow)
{
    // July has no entry; 2711 has an opening all the same.
    EXPECT_EQ(body(request(20240701, 20240731, "120", "2711")), QStringList());
    // The same four accounts gave a count of 4 in June. When no account in the range has a
    // correspondence the count is 0, which is how a caller learns that there is nothing to print.
    EXPECT_EQ(counted, 0);
    // Run for its count alone. An opening balance by itself doesn't make an account worth
    // reporting, even when it is the single account asked for.
    body(request(20240701, 20240731, "2711"));
    EXPECT_EQ(counted, 0);
}

TEST_F(CrossActivityTest, AStandardTransactionsLinesLeaveTheirSideOfAnAccountOut)
{
    addEntry({"BENDR", 20240610, {{"120", 100, 0}, {"2711", 0, 100}}});
    // The blocks without an exclusion serve as the base for the comparisons below. Adding the
    // standard transactions has no effect until a request names one of them.
    const std::map<QString, QStringList> plain = blocks(june("120", "2711"));
    addExclusion("ISKK", {{"2711", 'K'}});
    // The matching line is the second one, so the test also shows that the lines after the first
    // are looked at. 4430 has no part in the entry.
    addExclusion("ISKD", {{"4430", 'K'}, {"120", 'D'}});
    // Holds the right accounts with their sides swapped. An account alone is not enough for a
    // match; the side of the line must agree too.
    addExclusion("ISKX", {{"2711", 'D'}, {"120", 'K'}});

    CrossActivityRequest r = june("120", "2711");
    r.Excl = QStringLiteral("ISKK");
    std::map<QString, QStringList> b = blocks(r);
    // The credit line of 2711 loses its code and name but keeps its amount, 100,00, in a row of
    // its own. The movement and the closing are therefore the same as without the exclusion.
    EXPECT_EQ(b.at("120"), (QStringList{
                               "mBeg | 120 | Įranga | 0,00",
                               " |  |  |  | 100,00",
                               " |  | " + kPeriod + " | ======== | ========",
                               " |  | Likutis | 100,00",
                               "mEnd |  |  | ------------ | ------------",
                           }));
    // This block lists 120, whose debit line the exclusion doesn't name, so nothing in it changes.
    // An exclusion works on the account listed, not on the account that owns the block.
    EXPECT_EQ(b.at("2711"), plain.at("2711"));

    r.Excl = QStringLiteral("ISKD");
    b = blocks(r);
    EXPECT_EQ(b.at("120"), plain.at("120"));
    // Row 0 is the opening and row 1 the correspondence. Here the unnamed amount stands in the
    // debit column, since the line of 120 is a debit.
    EXPECT_EQ(b.at("2711")[1], QStringLiteral(" |  |  | 100,00"));
    EXPECT_EQ(b.at("2711").mid(2), plain.at("2711").mid(2));

    // The other side, an unknown code and an empty field leave everything in.
    for (const char* code : {"ISKX", "NERA", ""}) {
        r.Excl = QString::fromLatin1(code);
        EXPECT_EQ(blocks(r), plain) << code;
    }
}

TEST_F(CrossActivityTest, SummaryAccountsCollectEachCorrespondenceBelowThemOnce)
{
    addEntry({"BENDR", 20240610, {{"120", 100, 0}, {"2711", 0, 100}}});
    addEntry({"BENDR", 20240611, {{"2710", 50, 0}, {"2711", 0, 50}}});
    // Both ends of the range are "2", and the run still gives four blocks, among them 27 and 241,
    // whose codes begin with it.
    CrossActivityRequest r = june("2");
    r.Include = IncludeRows::Summary;
    const std::map<QString, QStringList> b = blocks(r);
    EXPECT_EQ(counted, 4);
    ASSERT_EQ(b.size(), 4u);
    // Both entries touch accounts below 27. The first gives 120 with debit 100. The second lies
    // wholly below 27, so 2710 and 2711 each appear as the other's correspondence, once per
    // summary block although the roll-up passes through more than one level.
    const QStringList below{" |     120 | Įranga | 100,00", " |     2710 | Bankas | 50,00", " |     2711 | Kasa |  | 50,00"};
    // Posted 1300 on 2710 and 200 on 2410 below "2"; unposted before June 150 on 2710 and
    // credit 80,50 on 2711; in June 2710 debit 50, 2711 credit 150.
    const struct {
        const char* code;
        const char* name;
        const char* opening;
        const char* closing;
    } sums[] = {{"2", "Trumpalaikis turtas", "1569,50", "1469,50"}, {"27", "Pinigai", "1369,50", "1269,50"}};
    // The opening of "2" is 1300 + 200 + 150 - 80,50 = 1569,50, and "27" is the same without the
    // 200 of 2410. The listed movement is 150 debit against 50 credit, net 100 seen from the
    // others, so each closing is 100 lower than its opening.
    for (const auto& s : sums) {
        SCOPED_TRACE(s.code);
        EXPECT_EQ(b.at(s.code), (QStringList{"mBeg | " + QString::fromLatin1(s.code) + " | " + QString::fromUtf8(s.name) +
                                                 " | " + QString::fromLatin1(s.opening),
                                             below[0], below[1], below[2],
                                             " |  | " + kPeriod + " | 150,00 | 50,00",
                                             " |  |  | ======== | ========",
                                             " |  | Likutis | " + QString::fromLatin1(s.closing),
                                             "mEnd |  |  | ------------ | ------------"}));
    }
    // A summary account with no correspondence still prints its opening and closing, without list
    // or movement. Detail accounts in the same position were left out of the detail run.
    EXPECT_EQ(b.at("241"), (QStringList{"mBeg | 241 | Pirkėjų skolos | 200,00", " |  | Likutis | 200,00",
                                        "mEnd |  |  | ------------ | ------------"}));

    // "Visas" shows the detail accounts between them, each with its own list.
    r.Include = IncludeRows::All;
    const std::map<QString, QStringList> all = correspondences(r);
    EXPECT_EQ(all.at("27"), below);
    // The detail account lists just what stood against its own lines, so its own credit of 50,
    // which 27 shows, is absent here.
    EXPECT_EQ(all.at("2711"), (QStringList{" |     120 | Įranga | 100,00", " |     2710 | Bankas | 50,00"}));
    // 2410 has no entry in June, yet under IncludeRows::All it gets its block.
    EXPECT_EQ(blocks(r).count("2410"), 1u);
}

TEST_F(CrossActivityTest, TwoLinesOfAnEntryOnOneAccountAreOneCorrespondence)
{
    // Two debit lines, 60 and 40, fall on the same account. Seen from 2711 they are added into one
    // row of 100,00. Seen from 120 the credit of 2711 is listed once with 100,00, not once for
    // each of the two lines.
    addTransaction("BENDR", 20240611, {{"120", 60, 0}, {"120", 40, 0}, {"2711", 0, 100}});
    const std::map<QString, QStringList> b = blocks(june("120", "2711"));
    EXPECT_EQ(b.at("2711")[1], QStringLiteral(" |     120 | Įranga | 100,00"));
    // The closing stands just before the mEnd row, hence size() - 2. Its value is the opening
    // credit 80,50 plus 100.
    EXPECT_EQ(b.at("2711").at(b.at("2711").size() - 2), QStringLiteral(" |  | Likutis |  | 180,50"));
    EXPECT_EQ(b.at("120"), (QStringList{
                               "mBeg | 120 | Įranga | 0,00",
                               " |     2711 | Kasa |  | 100,00",
                               " |  | " + kPeriod + " | ======== | ========",
                               " |  | Likutis | 100,00",
                               "mEnd |  |  | ------------ | ------------",
                           }));
}

TEST_F(CrossActivityTest, ALoopInTheChartEndsTheBuild)
{
    addParentLoop();
    // The roll-up starts from an account that has a correspondence, so the entry is needed to make
    // the build climb from 7000 into the loop.
    addTransaction("BENDR", 20240612, {{"7000", 10, 0}, {"2711", 0, 10}});
    CrossActivityRequest r = june("70", "7000");
    r.Include = IncludeRows::All;
    QString text;
    TReportGrids g;
    // The climb has to stop with an error; without a check on it the build would go round the loop
    // without end. The text is checked as well, because it tells the user that the chart of
    // accounts is at fault.
    EXPECT_EQ(expectError([&] { build(r, g); }, &text), 1094);
    EXPECT_TRUE(text.contains(QStringLiteral("sąskaitų plano"))) << qPrintable(text);
    // The detail account alone goes nowhere up.
    r.Include = IncludeRows::Detail;
    EXPECT_EQ(correspondences(june("7000")).at("7000"), QStringList{" |     2711 | Kasa |  | 10,00"});
}

TEST_F(CrossActivityTest, APagePerAccountPrintsAOneSidedMovementNot)
{
    addEntry({"BENDR", 20240610, {{"120", 100, 0}, {"2711", 0, 100}}});
    CrossActivityRequest r = june("2711");
    // Without this option the same block has a movement row and an underline row. With it both are
    // absent for a movement on one side, and mNewPage follows the block.
    r.ByPage = true;
    EXPECT_EQ(body(r), (QStringList{
                           "mBeg | 2711 | Kasa |  | 80,50",
                           " |     120 | Įranga | 100,00",
                           " |  | Likutis |  | 180,50",
                           "mEnd |  |  | ------------ | ------------",
                           "mNewPage",
                       }));
}

TEST_F(CrossActivityTest, ThePropertyRangeChoosesTheEntries)
{
    // The header number is kept so that this entry alone can be given the property. The second
    // entry, of 5, stays without one and must vanish from the list once the range is P1 to P1.
    const int32_t h = addEntry({"BENDR", 20240610, {{"120", 100, 0}, {"2711", 0, 100}}});
    addEntry({"BENDR", 20240611, {{"120", 5, 0}, {"2711", 0, 5}}});
    setProperty(h, "P1");
    CrossActivityRequest r = june("120");
    r.FrPty = r.ToPty = QStringLiteral("P1");
    EXPECT_EQ(correspondences(r).at("120"), QStringList{" |     2711 | Kasa |  | 100,00"});
    const QStringList t = title(r);
    EXPECT_EQ(t.back(), QStringLiteral("Požymis: P1"));
    r.FrPty = r.ToPty = QStringLiteral("P2");
    body(r);
    // No entry carries P2, so no correspondence is found and the count is 0, as for an empty
    // period.
    EXPECT_EQ(counted, 0);
}

TEST_F(CrossActivityTest, DefaultsTakeThePeriodOfTheLatestUnpostedEntry)
{
    CrossActivityRequest d = vx::crossActivityDefaults(files(), PeriodDates, TodayDate);
    EXPECT_EQ(d.FrAcct, QStringLiteral("120"));
    EXPECT_EQ(d.ToAcct, QStringLiteral("D"));
    EXPECT_EQ(d.From, 20250101);
    EXPECT_EQ(d.To, 20250131);
    EXPECT_TRUE(d.Excl.isEmpty());
    // With no entry headers left the proposal falls back on the month of today's date, June 2024.
    clearFile(dbGLTH);
    d = vx::crossActivityDefaults(files(), PeriodDates, TodayDate);
    EXPECT_EQ(d.From, 20240601);
    EXPECT_EQ(d.To, 20240630);
    // For a today far beyond the ledger the proposal is December 2024, not a month of 2030.
    d = vx::crossActivityDefaults(files(), PeriodDates, 20300105);
    EXPECT_EQ(d.From, 20241201);
    EXPECT_EQ(d.To, 20241231);
    // Cleared last, because from here on the defaults raise 1020 and give no request at all.
    clearFile(dbGLJL);
    EXPECT_EQ(expectError([&] { vx::crossActivityDefaults(files(), PeriodDates, TodayDate); }), 1020);
}

// ---- the dialog ----

class CrossActivityForm : public CrossActivityTest {
protected:
    // The form belongs to main, so it is freed even when a failed ASSERT leaves the test before
    // its delete. Events the form posted to itself while being built are delivered here, since no
    // event loop runs in the test.
    TGlCrossActivityForm* open()
    {
        auto* f = new TGlCrossActivityForm(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    // A report viewer is looked for among the descendants of main, so the search finds it without
    // help from the form.
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    QWidget main;
};

TEST_F(CrossActivityForm, PrintShowsAViewerOr1097AndKeepsTheMovedDates)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TGlCrossActivityForm")), nullptr);
    addEntry({"BENDR", 20240610, {{"120", 100, 0}, {"2711", 0, 100}}});
    TGlCrossActivityForm* f = open();
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2025, 1, 1));
    EXPECT_TRUE(f->elExcl->text().isEmpty());
    for (QButtonGroup* g : {f->rgGAcct, f->rgBegBal, f->rgByPage})
        EXPECT_EQ(g->checkedId(), 0);
    // Earlier messages are dropped so that the list compared below holds those of this print
    // alone.
    boxes.clear();
    f->elFrAcct->setText(QStringLiteral("3985"));
    f->elToAcct->setText(QStringLiteral("3985"));
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(viewers().isEmpty());
    // The options must be usable again after a run that found nothing, or the user couldn't
    // correct the range.
    EXPECT_TRUE(f->GroupBox1->isEnabled());

    f->elFrAcct->setText(QStringLiteral("120"));
    f->elToAcct->setText(QStringLiteral("2711"));
    f->elFrJournal->setText(QStringLiteral("KASA"));
    // A date inside posted February together with a narrowed journal sets off the move. The dialog
    // has to write back both results, the new from-date and the reset journal, so that its fields
    // agree with the report shown.
    f->dtFrDate->setDate(QDate(2024, 2, 15));
    f->dtToDate->setDate(QDate(2024, 6, 30));
    f->F10Click();
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, 1019);
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 2, 1));
    EXPECT_NE(f->elFrJournal->text(), QStringLiteral("KASA"));
    delete viewers().front();
    delete f;
}

// The title states the period, narrowed journals and properties: the accounts, the options and
// the left-out correspondence of a run name its file.
TEST_F(CrossActivityForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TGlCrossActivityForm* f = open();
    // The proposed accounts are kept before any choice changes them, so each run can be put back
    // to the same start.
    const QString frAcct = f->elFrAcct->text(), toAcct = f->elToAcct->text();
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // All the choices are reset before aChoose changes one of them. A difference between
            // two file names then comes from that choice and not from something left over from the
            // run before.
            f->dtFrDate->setDate(QDate(2024, 1, 1));
            f->dtToDate->setDate(QDate(2024, 12, 31));
            f->elFrAcct->setText(frAcct);
            f->elToAcct->setText(toAcct);
            f->elExcl->clear();
            for (QButtonGroup* g : {f->rgGAcct, f->rgBegBal, f->rgByPage})
                g->button(0)->setChecked(true);
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"every account", [] {}},
            {"120 to 6110", [&] { f->elToAcct->setText(QStringLiteral("6110")); }},
            {"no opening balance", [&] { f->rgBegBal->button(1)->setChecked(true); }},
        });
    delete f;
}

TEST_F(CrossActivityForm, DatesOutOfOrderDisablePrint)
{
    TGlCrossActivityForm* f = open();
    QToolButton* print = f->Button(bbiPRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    f->dtFrDate->setDate(QDate(2024, 5, 10));
    f->dtToDate->setDate(QDate(2024, 5, 1));
    // The handler is called directly after both dates are set. 10 May to 1 May is out of order,
    // which disables printing and colours the from-date alone.
    f->dtDateChange();
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(f->dtFrDate->Color(), kDateErrorColor);
    EXPECT_EQ(f->dtToDate->Color(), QApplication::palette().base().color());
    f->dtToDate->setDate(QDate(2024, 5, 31));
    f->dtDateChange();
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(f->dtFrDate->Color(), QApplication::palette().base().color());
    delete f;
}

TEST_F(CrossActivityForm, TheRangeFieldsOpenOnTheProposalAndGiveWhatIsTyped)
{
    // The expected range is computed apart from the dialog, from the same files and the same day,
    // and then compared with what the fields show.
    const CrossActivityRequest proposed = vx::crossActivityDefaults(files(), PeriodDates, TodayDate);
    TGlCrossActivityForm* f = open();
    vxtest::expectActivityRange(*f, proposed);
    delete f;
}

TEST_F(CrossActivityForm, TheStandardTransactionListFillsTheExclusion)
{
    addExclusion("ISKK", {{"2711", 'K'}});
    addExclusion("ISKL", {{"2710", 'D'}});
    TGlCrossActivityForm* f = open();
    f->sbTransClick();
    ASSERT_NE(f->LookupStdTrans, nullptr);
    // The call comes while the list of standard transactions is still open, and it must not open a
    // second one.
    f->sbJournalClick(f->elFrJournal);  // one list at a time
    EXPECT_EQ(f->LookupFromJournal, nullptr);
    // Moves one row down from the row first selected, ISKK, to ISKL. Picking another row than the
    // preselected one shows that the selection is what fills the field.
    f->LookupStdTrans->selectRow(f->LookupStdTrans->selectedRow() + 1);
    f->Button(bbiSAVE)->click();
    EXPECT_EQ(f->LookupStdTrans, nullptr);
    EXPECT_EQ(f->elExcl->text(), QStringLiteral("ISKL"));
    EXPECT_EQ(f->Request().Excl, QStringLiteral("ISKL"));
    delete f;
}

TEST_F(CrossActivityForm, NoJournalNoDialog)
{
    clearFile(dbGLJL);
    // The constructor raises the error, so the delete isn't reached. It is there to free the form
    // should the constructor succeed, in which case expectError gives 0 and the test fails.
    EXPECT_EQ(expectError([&] { delete open(); }), 1020);
}

}  // namespace

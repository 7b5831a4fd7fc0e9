// The debt card clean-up as its user works it: the netting's walk over a list it changes as it
// goes (beside a plain walk on made-up lists), the run's cases one card at a time (settled debts gone, the open part left on the line
// that absorbed the rest, later lines only renumbered, the balance line, the rounding line, the
// empty card deleted), other kinds untouched, 1097 when nothing is in range, the sums kept on
// made-up cards, every failing write undoing the whole run with no refresh sent, a close during
// the run keeping the cards done, the refresh reaching only the debt card dialogs, and the
// line rows in each display form.
#include "maintenance/DrCrPurg.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "debts/DrCrLines.h"
#include "maintenance/BrowserRows.h"
#include "maintenance/RefreshListener.h"
#include "maintenance/ToolRuns.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "support/CustomerFiles.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include <algorithm>
#include <map>
#include <random>

namespace drcr_purge_test {

using vxtest::units;

// Dates here are plain year-month-day integers, so comparing them compares the days. The day
// itself is still inside the range, as lines are tested with Date <= kToDate, which takes 20240331
// in and leaves 20240401 out.
constexpr std::int32_t kToDate = 20240331;

// One line as a test writes it down. Amounts come in ten-thousandths, so a cent is 100 and
// units(1) / 2 is 5000. The tests put a discount in the second discount slot, where it adds to the
// net: 0 debit, 105 credit and 5 discount give -100.
struct In {
    std::int32_t Date;
    std::int64_t DB, CR;
    std::int64_t Discount = 0;
};

// A line as stored after the run.
struct Out {
    std::uint16_t LineNo;
    std::int32_t Date;
    std::int64_t DB, CR;
    std::string Doc = "";
    std::string Notes = "";
    // Compares all six fields, so an expected vector also pins the line number, the document and
    // the note, and not just the amounts.
    bool operator==(const Out&) const = default;
};
// Google Test finds this by argument-dependent lookup, so it must stay in the namespace of Out.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Out& o, std::ostream* os)
{
    *os << "{" << o.LineNo << ", " << o.Date << ", " << o.DB << ", " << o.CR << ", '" << o.Doc << "', '" << o.Notes
        << "'}";
}

// Builds an unsaved line for the netting. The braces zero the fields not set here. tmpNo holds the
// position in the case's table, from 0, and tells afterwards which line survived, whatever
// position it ends in.
std::unique_ptr<drcr_line_class_type> line(const In& aIn, int aNo)
{
    drcr_line_record_type l{};
    l.No = aNo + 1;
    l.Date = aIn.Date;
    l.DB = aIn.DB;
    l.CR = aIn.CR;
    l.Discount[1] = aIn.Discount;
    l.tmpNo = aNo;
    return std::make_unique<drcr_line_class_type>(l);
}

TEST(DrCrNetting, WalksTheListItChangesInOrder)
{
    const struct {
        const char* what;
        std::vector<In> lines;
        std::vector<std::pair<int, std::int64_t>> kept;  // tmpNo and net
    } cases[] = {
        {"the repayment takes the first debt whole, then gives its rest to the second",
         {{20240101, units(100), 0}, {20240102, units(50), 0}, {20240103, 0, units(120)}},
         {{1, units(30)}}},
        {"a smaller repayment goes into the debt", {{20240101, units(100), 0}, {20240102, 0, units(30)}}, {{0, units(70)}}},
        {"equal ones both go", {{20240101, units(100), 0}, {20240102, 0, units(100)}}, {}},
        {"a larger debt after the repayment absorbs it",
         {{20240101, 0, units(40)}, {20240102, units(100), 0}},
         {{1, units(60)}}},
        {"lines of one side never meet", {{20240101, units(100), 0}, {20240102, units(50), 0}},
         {{0, units(100)}, {1, units(50)}}},
        {"a zero line takes no part", {{20240101, units(10), units(10)}, {20240102, 0, units(10)}},
         {{0, 0}, {1, -units(10)}}},
        {"a line after the date takes no part", {{20240101, units(100), 0}, {20240401, 0, units(100)}},
         {{0, units(100)}, {1, -units(100)}}},
        {"a discount counts in the net", {{20240101, units(100), 0}, {20240102, 0, units(105), units(5)}}, {}},
        {"each repayment settles against the oldest debt first",
         {{20240101, units(10), 0}, {20240102, units(20), 0}, {20240103, 0, units(10)}, {20240104, 0, units(20)}},
         {}},
    };
    for (const auto& c : cases) {
        TDrCrLineCollection list(10, false, 10);
        // Set before the first insert, because the size check at the end of each case needs each
        // inserted line to be in the list or among the removed ones.
        list.Duplicates = true;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_FALSE(list.Insert(line(c.lines[i], int(i))));
        std::vector<std::unique_ptr<drcr_line_class_type>> removed;
        // Works on the list in place and hands the lines it takes out to removed, which owns them
        // from then on.
        vx::netDrCrLines(list, removed, kToDate);
        std::vector<std::pair<int, std::int64_t>> kept;
        for (const drcr_line_class_type* l : list)
            kept.emplace_back(l->Line.tmpNo, vx::drcrLineNet(l->Line));
        // Holds which lines are left, their order and their nets. The size check after it catches
        // a line that was lost, or one handed out while still in the list.
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_EQ(removed.size() + kept.size(), c.lines.size()) << c.what;
    }
}

// The walk as the rule reads, over a list it shortens as it goes, beside the netting on
// made-up lists: equal amounts, fractions of a cent, discounts, zero nets and lines after the
// date, so that each kind of meeting follows every other.
struct NettingModelLine {
    // Carries the line's tmpNo through the walk, so that two lines with the same date and amounts
    // can still be told apart when the results are compared.
    int TmpNo;
    std::int32_t Date;
    std::int64_t DB, CR, D0, D1;
    bool operator==(const NettingModelLine&) const = default;
};
// Found by argument-dependent lookup like the one for Out, and prints the raw amounts, since two
// lines here may differ by less than a cent.
void PrintTo(const NettingModelLine& l, std::ostream* os)
{
    *os << "{#" << l.TmpNo << ", " << l.Date << ", " << l.DB << ", " << l.CR << ", " << l.D0 << ", " << l.D1 << "}";
}

// Borrows the program's own rounding, so the model checks the order of the meetings and the sums
// independently, but not how a net is rounded.
std::int64_t nettingModelNet(const NettingModelLine& l)
{
    drcr_line_record_type r{};
    r.DB = l.DB;
    r.CR = l.CR;
    r.Discount[0] = l.D0;
    r.Discount[1] = l.D1;
    return vx::drcrLineRoundedNet(r);
}

// Takes each line in turn and lets it meet the lines before it, oldest first, until it is used up
// or none is left to meet. Earlier lines that survive stay in aList, and the ones used up go to
// aRemoved in the order they fall.
void nettingModel(std::vector<NettingModelLine>& aList, std::vector<NettingModelLine>& aRemoved)
{
    const auto sign = [](std::int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    // Adds field to field and does not offset debit against credit: a debit of 100 that absorbs a
    // credit of 30 holds DB 100 and CR 30, with a net of 70. A removed line keeps the amounts it
    // had when it fell.
    const auto absorb = [](NettingModelLine& aInto, const NettingModelLine& aFrom) {
        aInto.DB += aFrom.DB;
        aInto.CR += aFrom.CR;
        aInto.D0 += aFrom.D0;
        aInto.D1 += aFrom.D1;
    };
    // The loop header has no step, since erasing moves the lines that follow. The last statement
    // of the body sets the next position.
    for (std::size_t i = 0; i < aList.size();) {
        // The current line's position. It drops by one each time an earlier line is erased, so it
        // keeps pointing at the same line.
        std::size_t p = i;
        bool settled = false;
        for (std::size_t j = 0; aList[p].Date <= kToDate && j < p && !settled;) {
            // Read again on each pass, because absorbing an earlier line changes the current
            // line's net.
            const std::int64_t mine = nettingModelNet(aList[p]), theirs = nettingModelNet(aList[j]);
            // The test for a zero net is needed by itself: two zero nets would pass the sign test,
            // as 0 equals -0, and would then be removed as an equal pair.
            if (aList[j].Date > kToDate || mine == 0 || sign(theirs) != -sign(mine)) {
                ++j;
            } else if (std::llabs(theirs) > std::llabs(mine)) {
                // The earlier line is larger, so it takes in the current one and stays where it
                // is. The current line is used up, which ends its walk.
                absorb(aList[j], aList[p]);
                aRemoved.push_back(aList[p]);
                aList.erase(aList.begin() + std::ptrdiff_t(p));
                settled = true;
            } else if (std::llabs(theirs) == std::llabs(mine)) {
                aRemoved.push_back(aList[p]);
                aRemoved.push_back(aList[j]);
                // The later position is erased first. Erasing j first would shift the current line
                // down, and p would then name the line after it.
                aList.erase(aList.begin() + std::ptrdiff_t(p));
                aList.erase(aList.begin() + std::ptrdiff_t(j));
                // Two lines went, one of them before p. With p at 2 and j at 0, the line that
                // stood at 3 is now at 1, which is where the walk goes on.
                --p;
                settled = true;
            } else {
                // The current line is larger and goes on with the rest. j is not advanced, since
                // the next earlier line has moved into its place. With fractions the rest can
                // round to zero: 10060 against -10040 leaves 20, after which the line meets no
                // other and stays in the list.
                absorb(aList[p], aList[j]);
                aRemoved.push_back(aList[j]);
                aList.erase(aList.begin() + std::ptrdiff_t(j));
                --p;
            }
        }
        // After a settlement p already names the next unvisited line, so adding one would skip it.
        // Otherwise the current line stayed, and the walk steps past it.
        i = settled ? p : p + 1;
    }
}

TEST(DrCrNetting, MeetsTheLinesAWalkFromTheStartWouldMeet)
{
    // A fixed seed makes the lists repeat from run to run, so a failure named by its size and
    // round can be reproduced.
    std::mt19937 random(113);
    // Months run from January to May, so lines from April on fall after kToDate and must be passed
    // over. Days stop at 28, which each month has.
    std::uniform_int_distribution<int> pick(0, 99), whole(1, 12), fraction(-60, 60), month(0, 4), day(0, 27);
    const auto lineOf = [](const NettingModelLine& m) {
        drcr_line_record_type l{};
        l.Date = m.Date;
        l.DB = m.DB;
        l.CR = m.CR;
        l.Discount[0] = m.D0;
        l.Discount[1] = m.D1;
        l.tmpNo = m.TmpNo;
        return std::make_unique<drcr_line_class_type>(l);
    };
    // Reads the same fields from a real line as the model holds, so both results can be compared
    // as plain vectors.
    const auto modelOf = [](const drcr_line_record_type& l) {
        return NettingModelLine{l.tmpNo, l.Date, l.DB, l.CR, l.Discount[0], l.Discount[1]};
    };
    // The small sizes get 200 lists each to vary the meetings. The large ones get 3, because the
    // model compares each line with the ones before it and its work grows with the square of the
    // size.
    for (const int size : {2, 5, 12, 40, 300, 3000})
        for (int round = 0; round < (size >= 300 ? 3 : 200); ++round) {
            TDrCrLineCollection list(10, false, 10);
            list.Duplicates = true;
            for (int i = 0; i < size; ++i) {
                // Builds the date by arithmetic: a month draw of 2 and a day draw of 14 give
                // 20240000 + 300 + 15 = 20240315.
                NettingModelLine m{i, 20240000 + (1 + month(random)) * 100 + 1 + day(random), 0, 0, 0, 0};
                // Few whole amounts, so that equal ones meet; some a fraction of a cent off.
                const std::int64_t a = units(whole(random)) + (pick(random) < 20 ? fraction(random) : 0);
                // One draw picks the shape: below 45 a debit, 45 to 87 a credit, 88 to 93 a credit
                // with a discount of half a unit, and 94 to 99 equal debit and credit.
                const int kind = pick(random);
                if (kind < 45)
                    m.DB = a;
                else if (kind < 88)
                    m.CR = a;
                else if (kind < 94) {
                    m.CR = a;
                    m.D1 = units(1) / 2;
                } else
                    m.DB = m.CR = a;  // no net
                EXPECT_FALSE(list.Insert(lineOf(m)));
            }
            std::vector<NettingModelLine> expected, expectedGone;
            // The model starts from the collection's own order, read after all inserts. The dates
            // are random, so the order of insertion could differ from it.
            for (const drcr_line_class_type* l : list)
                expected.push_back(modelOf(l->Line));
            nettingModel(expected, expectedGone);

            std::vector<std::unique_ptr<drcr_line_class_type>> removed;
            vx::netDrCrLines(list, removed, kToDate);
            std::vector<NettingModelLine> kept, gone;
            for (const drcr_line_class_type* l : list)
                kept.push_back(modelOf(l->Line));
            for (const auto& l : removed)
                gone.push_back(modelOf(l->Line));
            // An assert, not an expectation: the first list that differs ends the test, and its
            // size and round are in the message.
            ASSERT_EQ(kept, expected) << size << " lines, round " << round;
            // Also compares the order in which lines were removed and the amounts they carried
            // then, so a netting that reached the same rest by other meetings would fail.
            ASSERT_EQ(gone, expectedGone) << size << " lines, round " << round;
        }
}

// Gives each test a company with two control accounts, made-up cards, and the form driven by mouse
// clicks. The usual order is card(), then open(), then run(), since the form reads its range ends
// from the cards when it is made.
class DrCrPurge : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        main_.setWindowTitle(QStringLiteral("UAB Bandymas"));
        // The tests take 2410 as the customer side and 4430 as the supplier side. An account named
        // by a card but not added, such as 2999, makes the run report it.
        addAccount({"2410", '1', "", 'D', 'T', "Pirkėjai"});
        addAccount({"4430", '1', "", 'K', 'K', "Tiekėjai"});
    }
    // The QPointer is null if the form has already deleted itself, and deleting null does nothing.
    void TearDown() override { delete form.data(); }

    // Writes the lines, then a card whose balance agrees with them. Lines are numbered from 1 and
    // their documents named D1, D2 and so on, so a document still shows which line it was after
    // the run renumbers them.
    void card(const char* aCode, const std::vector<In>& aLines, char aType = 'C', const char* aAcct = "2410")
    {
        std::int64_t balance = 0;
        for (std::size_t i = 0; i < aLines.size(); ++i) {
            const In& l = aLines[i];
            debts.addLine(aType, aAcct, aCode, std::uint16_t(i + 1), l.Date, l.DB, l.CR,
                          {.Discount = l.Discount, .Doc = ("D" + std::to_string(i + 1)).c_str()});
            drcr_line_record_type r{};
            r.DB = l.DB;
            r.CR = l.CR;
            r.Discount[1] = l.Discount;
            // Each net is rounded before it is added. For 10040 debit and 60 credit this gives
            // 10000 - 100 = 9900, while the unrounded sum would be 9980.
            balance += vx::drcrLineRoundedNet(r);
        }
        debts.addCard(aType, aAcct, aCode, "", balance);
    }
    // Reads the lines back from the file. It filters on code and kind but not on the account, so a
    // test that used one code under two accounts would get both cards' lines together.
    std::vector<drcr_line_record_type> stored(const char* aCode, char aType = 'C')
    {
        std::vector<drcr_line_record_type> out;
        for (const drcr_line_record_type& l : debts.all<drcr_line_record_type>(dbDCLN))
            if (l.Code.raw() == aCode && l._Type == aType)
                out.push_back(l);
        // A fixed order, so the expected tables do not depend on the order in which the file
        // returns the records.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return std::tie(a.LineNo, a.Date, a.No) < std::tie(b.LineNo, b.Date, b.No);
        });
        return out;
    }
    std::vector<Out> outs(const char* aCode)
    {
        std::vector<Out> out;
        for (const drcr_line_record_type& l : stored(aCode))
            out.push_back({l.LineNo, l.Date, l.DB, l.CR, l.Doc.Code.raw().toStdString(), l.Notes.text().toStdString()});
        return out;
    }
    // An empty result means the card is gone, which is how the tests see that an emptied card was
    // deleted.
    std::optional<drcr_header_record_type> header(const char* aCode, char aType = 'C')
    {
        for (const drcr_header_record_type& h : debts.all<drcr_header_record_type>(dbDCHD))
            if (h.Code.raw() == aCode && h._Type == aType)
                return h;
        return std::nullopt;
    }
    // Leaves out the confirmation question, so an empty list after a run means that no other
    // message came up.
    QStringList shown() const { return vxtest::shownBesideGate(boxes); }
    // Replaces the pointer without deleting the form it held, so a test that opens a second form
    // deletes the first one itself.
    TDrCrPurgeForm& open()
    {
        form = new TDrCrPurgeForm(&main_);
        // The form has a parent, and without this flag it would be drawn inside that parent and
        // not as a window of its own.
        form->setWindowFlag(Qt::Window);
        // Delivers the after-create events already queued for this form at once, so that step is
        // done before the test touches the controls.
        QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
        form->show();
        return *form;
    }
    // Clicks near the left edge. A radio button reacts only over its mark and label, so a click in
    // the middle of a wide one could miss.
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // Sets the date and the two choices but leaves the code and account ranges as they stand, so a
    // test narrows them between open() and run(). The click returns only after the run has ended,
    // so results can be read straight away.
    static void run(TDrCrPurgeForm& f, bool aDelete = false, bool aBalance = false, std::int32_t aDate = kToDate)
    {
        f.dtToDate->setDate(IntDate2DateTime(aDate));
        click(aDelete ? f.rgDelYes : f.rgDelNo);
        click(aBalance ? f.rzrgBalanceYes : f.rzrgBalanceNo);
        // Clicked only if still needed, so run() can be called twice on the same form.
        if (!f.BackupConfirmed())
            click(f.rbArchiveYes);
        // A failed assert here leaves only this helper. The calling test carries on with its own
        // checks.
        ASSERT_TRUE(f.ExecuteButton()->isEnabled());
        QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    }

    vxtest::CustomerFiles debts{*this};
    QWidget main_;
    // Turns null by itself when the form is destroyed, which the tests with a close use to see
    // that the window is gone.
    QPointer<TDrCrPurgeForm> form;
};

TEST_F(DrCrPurge, IsRegisteredAndOpensWithTheCardsEndsAndNe)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TDrCrPurgeForm")), nullptr);
    try {
        // With no cards there are no range ends to offer, so the constructor itself must throw.
        // The line after it is reached only if it did not.
        TDrCrPurgeForm none(&main_);
        ADD_FAILURE() << "made over an empty card file";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno Skolos įrašo."));
    }
    // BETA is written first, so the ends checked below must come from the order of the codes and
    // accounts, not from the order of writing.
    card("BETA", {{20240101, units(1), 0}}, 'C', "4430");
    card("ALFA", {{20240101, units(1), 0}});
    TDrCrPurgeForm& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Skolų sutvarkymas"));
    EXPECT_EQ(f.elFrCode->text(), QStringLiteral("ALFA"));
    EXPECT_EQ(f.elToCode->text(), QStringLiteral("BETA"));
    EXPECT_EQ(f.elFrAcct->text(), QStringLiteral("2410"));
    EXPECT_EQ(f.elToAcct->text(), QStringLiteral("4430"));
    EXPECT_TRUE(f.rgDelNo->isChecked());
    EXPECT_TRUE(f.rzrgBalanceNo->isChecked());
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
}

TEST_F(DrCrPurge, EachCaseOfACard)
{
    constexpr std::int32_t d1 = 20240101, d2 = 20240201, d3 = 20240301, later = 20240415;
    // With the balance choice, a debt of 300 and a repayment of 50 become one line of 250,
    // numbered 0 and dated kToDate. Two lines count as deleted, the absorbed repayment and the
    // replaced debt. The later 5 stays apart, and the card's balance is 255.
    const struct {
        const char* what;
        std::vector<In> lines;
        bool del, balance;
        std::vector<Out> left;
        bool cardKept;
        // In the rounding case the rounded nets were 10000 and -100, together 9900. Netting leaves
        // 9980, which alone rounds to 10000, so a credit line of 100 is added to bring the card
        // back to 9900.
        std::int64_t balanceAfter;
        // Counts the lines taken away and is not reduced by a balance or rounding line that the
        // run adds.
        int deleted;  // the lines the status line says went
    } cases[] = {
        {"a debt and its repayment go, and with Taip the card", {{d1, units(100), 0}, {d2, 0, units(100)}}, true,
         false, {}, false, 0, 2},
        {"with Ne the card stays at 0", {{d1, units(100), 0}, {d2, 0, units(100)}}, false, false, {}, true, 0, 2},
        {"the 50 is left with 30", {{d1, units(100), 0}, {d2, units(50), 0}, {d3, 0, units(120)}}, false, false,
         {{1, d2, units(30), 0, "D2"}}, true, units(30), 2},
        {"the debt is left with 70", {{d1, units(100), 0}, {d2, 0, units(30)}}, false, false,
         {{1, d1, units(70), 0, "D1"}}, true, units(70), 1},
        {"a later line is only renumbered", {{d1, units(100), 0}, {d2, 0, units(100)}, {later, units(40), 0}}, false,
         false, {{1, later, units(40), 0, "D3"}}, true, units(40), 2},
        {"nothing settled: nothing written", {{d1, units(10), units(10)}, {d2, units(100), 0}}, false, false,
         {{1, d1, units(10), units(10), "D1"}, {2, d2, units(100), 0, "D2"}}, true, units(100), 0},
        {"a zero line collapses with Taip", {{d1, units(10), units(10)}, {d2, units(100), 0}}, false, true,
         {{0, kToDate, units(100), 0, "LIKUTIS"}}, true, units(100), 2},
        {"Taip netting to 0 leaves nothing", {{d1, units(100), 0}, {d2, 0, units(100)}}, false, true, {}, true, 0, 2},
        {"Taip netting to 250 leaves LIKUTIS", {{d1, units(300), 0}, {d2, 0, units(50)}, {later, units(5), 0}}, false,
         true, {{0, kToDate, units(250), 0, "LIKUTIS"}, {2, later, units(5), 0, "D3"}}, true, units(255), 2},
        {"fractions of a cent need a rounding line", {{d1, 10040, 0}, {d2, 0, 60}}, false, false,
         {{1, d1, 9980, 0, "D1"}, {2, kToDate, 0, 100, "", "Apvalinimo paklaida"}}, true, 9900, 1},
    };
    for (const auto& c : cases) {
        // The old form goes first and a new one is opened only after the cards are written,
        // because it takes its range ends from them.
        delete form.data();
        clearFile(dbDCHD);
        clearFile(dbDCLN);
        card("PIRK", c.lines);
        // A fully settled card just outside the code range. If the range were ignored, its two
        // lines would be gone and nTotal would be 2.
        card("KITAS", {{d1, units(100), 0}, {d2, 0, units(100)}}, 'C', "4430");
        TDrCrPurgeForm& f = open();
        f.elFrCode->setText(QStringLiteral("PIRK"));
        f.elToCode->setText(QStringLiteral("PIRK"));
        run(f, c.del, c.balance);
        EXPECT_EQ(shown(), QStringList{}) << c.what;
        EXPECT_EQ(f.StatusText(),
                  QStringLiteral("Skolos sėkmingai sutvarkytos. Ištrinta eilučių: %1.").arg(c.deleted) +
                      (c.cardKept ? QString() : QStringLiteral(" Ištrinta kortelių: 1.")))
            << c.what;
        EXPECT_EQ(f.nTotal, 1) << c.what;
        EXPECT_EQ(outs("PIRK"), c.left) << c.what;
        const std::optional<drcr_header_record_type> h = header("PIRK");
        // Stops here if the card's presence is wrong, and the balance is read only where a card
        // was meant to stay.
        ASSERT_EQ(h.has_value(), c.cardKept) << c.what;
        if (h) {
            EXPECT_EQ(h->Balance, c.balanceAfter) << c.what;
        }
        EXPECT_EQ(stored("KITAS").size(), 2u) << c.what << ": out of the code range";
        // The messages add up over the cases, so they are cleared before the next one looks at
        // them.
        boxes.clear();
    }
}

TEST_F(DrCrPurge, OtherKindsAreNeitherChangedNorCounted)
{
    // Both cards net to zero and would be emptied and deleted if their kind were C. They also keep
    // the card file from being empty, so the form opens and only the run reports that nothing was
    // found.
    card("PIRK", {{20240101, units(100), 0}, {20240102, 0, units(100)}}, 'D');
    card("PIRK", {{20240101, units(100), 0}, {20240102, 0, units(100)}}, 'L');
    TDrCrPurgeForm& f = open();
    run(f, true, false);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Nerasta nei vieno Skolos įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(f.StatusText().isEmpty());
    EXPECT_EQ(stored("PIRK", 'D').size(), 2u);
    EXPECT_EQ(stored("PIRK", 'L').size(), 2u);
}

TEST_F(DrCrPurge, AnEmptyToCodeEndsAtTheFirstCardInRange)
{
    card("PIRK", {{20240101, units(100), 0}, {20240102, 0, units(100)}});
    TDrCrPurgeForm& f = open();
    // An empty upper code does not mean an open end: no card lies within the range, and the
    // settled pair stays.
    f.elToCode->clear();
    run(f, true, false);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Nerasta nei vieno Skolos įrašo, tenkinančio sąlygą.")});
    EXPECT_EQ(stored("PIRK").size(), 2u);
}

TEST_F(DrCrPurge, AMissingControlAccountIsToldAndTheCardStillProcessed)
{
    // The account 2999 is not in the company. Exactly one message is expected, though the lines
    // are counted before the question and processed after it, and the card's deletion shows that
    // the run went on.
    card("PIRK", {{20240101, units(100), 0}, {20240102, 0, units(100)}}, 'C', "2999");
    TDrCrPurgeForm& f = open();
    run(f, true, false);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("sąskaitos 2999 nėra duomenų bazėje.")});
    EXPECT_FALSE(header("PIRK"));
}

TEST_F(DrCrPurge, TheSupplierSideCaptionsTheAmountColumn)
{
    // A single repayment has nothing to meet, so it stays and is listed, and only the caption
    // changes once the run reaches an account of the supplier side.
    card("TIEK", {{20240101, 0, units(100)}}, 'C', "4430");
    TDrCrPurgeForm& f = open();
    EXPECT_EQ(f.lvHeader->headerItem()->text(2), QStringLiteral("DB --- grąžinta --- KR"));
    run(f);
    EXPECT_EQ(f.lvHeader->headerItem()->text(2), QStringLiteral("KR ---- grąžinta ---- DB"));
    EXPECT_EQ(f.lbLines->count(), 1);
}

// Made-up cards of many lines, some with fractions of a cent and some after the date: on every
// card the sum of the rounded nets up to the date is kept, and Balance is its lines' sum.
TEST_F(DrCrPurge, KeepsTheSumsOnMadeUpCards)
{
    std::mt19937 random(7);
    // Amounts reach 300 units either way with arbitrary fractions of a cent, so rounded and
    // unrounded sums drift apart and the run has to make up the difference.
    std::uniform_int_distribution<int> amount(-3000000, 3000000), month(0, 4), day(0, 27), count(1, 25);
    std::map<std::string, std::int64_t> before;
    for (const bool balanceOnly : {false, true}) {
        delete form.data();
        clearFile(dbDCHD);
        clearFile(dbDCLN);
        before.clear();
        for (int c = 0; c < 12; ++c) {
            const std::string code = "K" + std::to_string(c);
            std::vector<In> lines;
            for (int n = count(random); n > 0; --n) {
                const std::int64_t a = amount(random);
                const std::int32_t date = 20240000 + (1 + month(random)) * 100 + 1 + day(random);
                // The sign picks the side, and the amount is stored as positive on either one.
                lines.push_back(a >= 0 ? In{date, a, 0} : In{date, 0, -a});
            }
            card(code.c_str(), lines);
            std::int64_t s = 0;
            for (const drcr_line_record_type& l : stored(code.c_str()))
                if (l.Date <= kToDate)
                    s += vx::drcrLineRoundedNet(l);
            // Taken from the stored lines before the run, with the same rounding as afterwards, so
            // both sums are measured alike.
            before[code] = s;
        }
        TDrCrPurgeForm& f = open();
        run(f, false, balanceOnly);
        EXPECT_EQ(shown(), QStringList{});
        for (const auto& [code, sum] : before) {
            std::int64_t upTo = 0, all = 0;
            for (const drcr_line_record_type& l : stored(code.c_str())) {
                const std::int64_t n = vx::drcrLineRoundedNet(l);
                all += n;
                if (l.Date <= kToDate)
                    upTo += n;
            }
            EXPECT_EQ(upTo, sum) << code << (balanceOnly ? " Taip" : " Ne");
            const std::optional<drcr_header_record_type> h = header(code.c_str());
            // The run is told to keep empty cards, so a card must be there even if all its lines
            // are gone.
            ASSERT_TRUE(h) << code;
            EXPECT_EQ(h->Balance, all) << code;
        }
        boxes.clear();
    }
}

TEST_F(DrCrPurge, EveryFailingWriteUndoesTheWholeRunAndTellsNoDialog)
{
    // Kept outside the lambdas because one of them replaces it and the others read it. The last
    // one is deleted after the loop.
    vxtest::RefreshListener* cards = nullptr;
    const int failures = vxtest::toolFaultLoop(
        *this,
        [&] {
            // Rebuilt for each attempt. The three cards need different writes: ALFA is left with
            // an updated line, BETA is deleted with its lines, and GAMA gains a rounding line.
            delete form.data();
            clearFile(dbDCHD);
            clearFile(dbDCLN);
            card("ALFA", {{20240101, units(100), 0}, {20240102, 0, units(30)}, {20240401, units(5), 0}});
            card("BETA", {{20240101, units(100), 0}, {20240102, 0, units(100)}});
            card("GAMA", {{20240101, 10040, 0}, {20240102, 0, 60}});
        },
        [&] {
            delete form.data();
            delete cards;
            // A new listener for each attempt, so a refresh heard earlier cannot hide or imitate
            // one from this run.
            cards = new vxtest::RefreshListener(&main_, dbDCHD);
            return &open();
        },
        [&](vx::TMaintenanceToolForm& f) {
            run(static_cast<TDrCrPurgeForm&>(f), true, false);
            // A message beside the question marks a run that failed, and after such a run no
            // refresh may have gone out.
            if (!vxtest::shownBesideGate(boxes).isEmpty()) {
                EXPECT_TRUE(cards->heard.empty());
            }
        },
        [&] {
            // The state after a run in which no write fails. One refresh is expected for the whole
            // run, not one for each of the three cards.
            EXPECT_EQ(outs("ALFA"), (std::vector<Out>{{1, 20240101, units(70), 0, "D1"}, {2, 20240401, units(5), 0, "D3"}}));
            EXPECT_FALSE(header("BETA"));
            EXPECT_EQ(stored("GAMA").size(), 2u);
            EXPECT_EQ(cards->heard.size(), 1u);
        });
    EXPECT_GT(failures, 8) << "inserts, updates, deletes and the commit each failed";
    delete cards;
}

TEST_F(DrCrPurge, ACloseDuringTheRunKeepsTheCardsDone)
{
    for (const char* code : {"A1", "A2", "A3", "A4"})
        card(code, {{20240101, units(100), 0}, {20240102, 0, units(100)}});
    TDrCrPurgeForm& f = open();
    // Makes Qt delete the form after it closes, which the check on the QPointer relies on.
    f.setAttribute(Qt::WA_DeleteOnClose, true);
    std::function<void()> watch;
    // Re-arms itself with a zero timer, so it looks again whenever the run lets events through,
    // and closes the form once the status line names A3. It does not re-arm after that.
    watch = [&] {
        if (!form)
            return;
        if (form->StatusText().startsWith(QStringLiteral("Skolos A3")))
            form->close();
        else
            QTimer::singleShot(0, form, watch);
    };
    QTimer::singleShot(0, form, watch);
    run(f, true, false);
    // No event loop runs after the click, so a deletion still waiting in the queue has to be
    // delivered by hand. The reference f must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form) << "the window closed once the run ended";
    EXPECT_EQ(shown(), QStringList{});
    // The close is seen at the next card's start or while a card's lines are read.
    EXPECT_FALSE(header("A1"));
    EXPECT_FALSE(header("A2"));
    EXPECT_FALSE(header("A3")) << "a card begun is finished";
    // A4 comes after the card during which the close was asked for, so it keeps its header and
    // both lines.
    EXPECT_TRUE(header("A4"));
    EXPECT_EQ(stored("A4").size(), 2u);
}

TEST_F(DrCrPurge, TheRefreshReachesOnlyTheDebtCardDialogs)
{
    card("PIRK", {{20240101, units(100), 0}, {20240102, 0, units(100)}});
    // Three listeners on different files under the same parent, so a refresh sent too widely would
    // show up at persons or lines.
    vxtest::RefreshListener cards(&main_, dbDCHD), persons(&main_, dbOAHD), lines(&main_, dbDCLN);
    TDrCrPurgeForm& f = open();
    // The tag comes back as the second value of the refresh, which shows which form sent it.
    vx::setControlTag(&f, 17);
    run(f, true, false);
    EXPECT_EQ(cards.heard, (std::vector<std::pair<std::intptr_t, std::intptr_t>>{{0, 17}}));
    EXPECT_TRUE(persons.heard.empty());
    EXPECT_TRUE(lines.heard.empty());
    cards.heard.clear();
    // The first run deleted the only card, so this one finds nothing in range and must not
    // announce a change.
    run(f, true, false);
    EXPECT_TRUE(cards.heard.empty()) << "nothing processed: 1097";
}


// One card's rows as the run shows them, in each display form: debit and credit apart, one net
// column, the currency amounts, and a supplier-side card with the debit on the left.
TEST_F(DrCrPurge, TheLineRowsInEachDisplayForm)
{
    addAccount({"4431", '1', "", 'K', 'l', "Tiekėjai kairėje"});
    // The same three lines under the account given. The nets are 100, -30 and 12 with a discount
    // of half a unit, hence the balance of 82 and 5000 ten-thousandths.
    const auto fixture = [&](const char* aAcct) {
        debts.addLine('C', aAcct, "PIRK", 1, 20240105, units(100), 0,
                      {.Doc = "SF1", .Currency = "USD", .Rate = 2.0f, .Notes = "pirmoji"});
        debts.addLine('C', aAcct, "PIRK", 2, 20240210, 0, units(30), {.Doc = "KP1", .TransNo = 5, .Currency = "USD", .Rate = 2.0f});
        debts.addLine('C', aAcct, "PIRK", 3, 20240301, units(12), 0, {.Discount = 5000, .Doc = "SF2"});
        debts.addCard('C', aAcct, "PIRK", "", units(82) + 5000);
    };
    // The first debit is partly paid (^), the last wholly open (!); the repayment has its entry (>).
    const struct {
        const char* what;
        char split, left, currency;
        const char* acct;
        // Whole rows, compared with their padding. In the currency form 100 at a rate of 2 shows
        // as USD 200,00, the line without a currency keeps 12,00, and its discount shows as -0,50.
        std::vector<const char*> rows;
    } forms[] = {
        {"apart", 'T', 'N', 'N', "2410",
         {"|2024.01.05|SF1                 ^100,00                   |            |pirmoji",
          ">2024.02.10|KP1                 |          30,00          |            |",
          "|2024.03.01|SF2                 !12,00                    |        0,50|"}},
        {"net", 'N', 'N', 'N', "2410",
         {"|2024.01.05|SF1                 ^100,00                   |            |pirmoji",
          ">2024.02.10|KP1                 |                    30,00|            |",
          "|2024.03.01|SF2                 !12,00                    |        0,50|"}},
        {"currency", 'T', 'N', 'T', "2410",
         {"|2024.01.05|SF1                 ^USD 200,00               |            |pirmoji",
          ">2024.02.10|KP1                 |        USD 60,00        |            |",
          "|2024.03.01|SF2                 !12,00                    |       -0,50|"}},
        {"debit left", 'T', 'T', 'N', "4431",
         {"|2024.01.05|SF1                 |                   100,00|            |pirmoji",
          ">2024.02.10|KP1                 |          30,00          |            |",
          "|2024.03.01|SF2                 |                    12,00|        0,50|"}},
    };
    for (const auto& form_ : forms) {
        delete form.data();
        clearFile(dbDCHD);
        clearFile(dbDCLN);
        fixture(form_.acct);
        // Set before the form is opened, so the form and its run both work under the display
        // settings of this case.
        DefaultCredit[vx::gnrl::CreditSplitAt] = form_.split;
        DefaultCredit[vx::gnrl::DebitLeftAt] = form_.left;
        DefaultCredit[vx::gnrl::CurrencyRecurringAt] = form_.currency;
        TDrCrPurgeForm& f = open();
        // The date lies before all three lines, so nothing is settled and the rows show the lines
        // as they were stored.
        run(f, false, false, 20231231);
        EXPECT_EQ(shown(), QStringList{}) << form_.what;
        QStringList rows;
        for (int i = 0; i < f.lbLines->count(); ++i)
            rows << f.lbLines->item(i)->text();
        QStringList golden;
        for (const char* r : form_.rows)
            golden << QString::fromUtf8(r);
        EXPECT_EQ(rows, golden) << form_.what;
        boxes.clear();
    }
}

TEST_F(DrCrPurge, ARangeEditsButtonBrowsesTheCardsAndTakesThePick)
{
    // Only BETA has a customer record, which is where the name checked in the last column comes
    // from.
    debts.addCustomer({.Code = "BETA", .Name = "UAB Beta"});
    card("ALFA", {{20240101, units(1), 0}});
    card("BETA", {{20240101, units(2), 0}}, 'C', "4430");
    TDrCrPurgeForm& f = open();
    // A part of a code is enough to open the browser, and picking a row then replaces it with the
    // full code.
    f.elFrCode->setText(QStringLiteral("B"));
    f.elFrCode->RightButton()->trigger();
    ASSERT_TRUE(f.Browsing());
    EXPECT_EQ(vxtest::browserCaptions(f.Browser), (QStringList{"*", "Kodas", "Kontrolinė", "Skola", "Pavadinimas"}));
    const int beta = vxtest::selectRow(f.Browser, 1, QStringLiteral("BETA"));
    ASSERT_GE(beta, 0);
    EXPECT_EQ(f.Browser->model()->index(beta, 0).data().toString(), QStringLiteral("C"));
    EXPECT_EQ(f.Browser->model()->index(beta, 2).data().toString(), QStringLiteral("4430"));
    EXPECT_EQ(f.Browser->model()->index(beta, 4).data().toString(), QStringLiteral("UAB Beta"));
    f.BrowserDblClick();
    EXPECT_FALSE(f.Browsing());
    EXPECT_EQ(f.elFrCode->text(), QStringLiteral("BETA"));

    f.elToAcct->setText(QStringLiteral("4"));
    f.elToAcct->RightButton()->trigger();
    ASSERT_TRUE(f.Browsing());
    EXPECT_EQ(f.Browser->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kontrolinė"));
    f.BrowserCancelClick();
    EXPECT_FALSE(f.Browsing());
    EXPECT_EQ(f.elToAcct->text(), QStringLiteral("4")) << "a cancel leaves the edit";
}

// The question names the lines (and, when empty cards go, the cards) the run then removes: one
// line absorbed on ALFA, both of BETA's settled lines, none of GAMA's, whose credit comes after
// the date; with "Taip" each card's remaining lines up to the date go too.
TEST_F(DrCrPurge, TheQuestionCountsWhatTheRunThenRemoves)
{
    // Collects the record numbers and not the line numbers, because the run renumbers the lines
    // that stay.
    const auto lineNos = [this] {
        std::set<std::int32_t> nos;
        for (const drcr_line_record_type& l : debts.all<drcr_line_record_type>(dbDCLN))
            nos.insert(l.No);
        return nos;
    };
    // Without the balance choice ALFA loses 1 line and BETA 2, which makes 3. With it the rest of
    // 70 on ALFA and the 100 on GAMA are replaced as well, which makes 5.
    const struct {
        bool deleteEmpty, balanceOnly;
        int lines, cards;
        const char* counts;
    } cases[] = {
        {false, false, 3, 0, " Bus ištrinta eilučių: 3."},
        {true, false, 3, 1, " Bus ištrinta eilučių: 3. Bus ištrinta kortelių: 1."},
        {false, true, 5, 0, " Bus ištrinta eilučių: 5."},
    };
    for (const auto& c : cases) {
        delete form.data();
        clearFile(dbDCHD);
        clearFile(dbDCLN);
        card("ALFA", {{20240101, units(100), 0}, {20240102, 0, units(30)}, {20240401, units(5), 0}});
        card("BETA", {{20240101, units(100), 0}, {20240102, 0, units(100)}});
        card("GAMA", {{20240101, units(100), 0}, {20240401, 0, units(100)}});
        const std::set<std::int32_t> before = lineNos();
        const std::size_t cardsBefore = debts.all<drcr_header_record_type>(dbDCHD).size();
        TDrCrPurgeForm& f = open();
        std::set<std::int32_t> whileAsked;
        // Runs while the question is on screen and notes which lines exist then, to show that
        // counting alone removes nothing.
        boxes.whileShown = [&] { whileAsked = lineNos(); };
        boxes.clear();
        run(f, c.deleteEmpty, c.balanceOnly);
        // The callback refers to variables of this loop pass, so it is taken out before they go.
        boxes.whileShown = nullptr;
        EXPECT_EQ(boxes.texts(), QStringList{vxtest::countedGate(QStringLiteral("Skolų sutvarkymas"), kToDate,
                                                                 QString::fromUtf8(c.counts))})
            << c.counts;
        EXPECT_EQ(whileAsked, before) << c.counts << ": nothing gone while it asks";
        std::size_t gone = 0;
        // Looks only at the numbers that existed before, so a balance line the run adds under a
        // new number does not disturb the count.
        for (const std::int32_t no : before)
            gone += lineNos().count(no) == 0;
        EXPECT_EQ(gone, std::size_t(c.lines)) << c.counts;
        EXPECT_EQ(debts.all<drcr_header_record_type>(dbDCHD).size(), cardsBefore - std::size_t(c.cards)) << c.counts;
        EXPECT_TRUE(f.StatusText().contains(QStringLiteral("Ištrinta eilučių: %1.").arg(c.lines)))
            << qPrintable(f.StatusText());
    }
}

TEST_F(DrCrPurge, NoToTheCountedQuestionChangesNothing)
{
    card("ALFA", {{20240101, units(100), 0}, {20240102, 0, units(30)}});
    card("BETA", {{20240101, units(100), 0}, {20240102, 0, units(100)}});
    const auto lines = debts.all<drcr_line_record_type>(dbDCLN);
    const auto cards = debts.all<drcr_header_record_type>(dbDCHD);
    TDrCrPurgeForm& f = open();
    // The answer is queued before the click, because the question comes up and is answered inside
    // run().
    boxes.queueAnswer(vx::mrNo);
    run(f, true, true);
    // Both choices are on: ALFA loses the absorbed repayment and the rest of 70, BETA its settled
    // pair, so 4 lines are announced, and BETA as the one card left empty.
    EXPECT_EQ(boxes.texts(), QStringList{vxtest::countedGate(QStringLiteral("Skolų sutvarkymas"), kToDate,
                                                             QStringLiteral(" Bus ištrinta eilučių: 4. Bus ištrinta kortelių: 1."))});
    const auto linesAfter = debts.all<drcr_line_record_type>(dbDCLN);
    const auto cardsAfter = debts.all<drcr_header_record_type>(dbDCHD);
    ASSERT_EQ(linesAfter.size(), lines.size());
    ASSERT_EQ(cardsAfter.size(), cards.size());
    // Compares the records byte by byte, so a line rewritten with one changed field would be
    // noticed even though the number of lines is the same.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(std::memcmp(&linesAfter[i], &lines[i], sizeof lines[i]), 0) << "line " << i;
    for (std::size_t i = 0; i < cards.size(); ++i)
        EXPECT_EQ(std::memcmp(&cardsAfter[i], &cards[i], sizeof cards[i]), 0) << "card " << i;
    EXPECT_EQ(f.StatusText(), QString());
}

// The count before the question runs the run's progress, whose steps let the window see a
// close: it stops the count, asks nothing and closes the window with nothing changed.
TEST_F(DrCrPurge, ACloseWhileCountingAsksNothing)
{
    for (const char* code : {"A1", "A2", "A3"})
        card(code, {{20240101, units(100), 0}, {20240102, 0, units(100)}});
    const auto lines = debts.all<drcr_line_record_type>(dbDCLN);
    TDrCrPurgeForm& f = open();
    f.setAttribute(Qt::WA_DeleteOnClose, true);
    bool closedWhileCounting = false;
    std::function<void()> watch;
    watch = [&] {
        if (!form)
            return;
        // A run in progress with no message shown yet means that the count is still going on. Once
        // the question is up, this no longer holds.
        if (form->inProgress && boxes.texts().isEmpty()) {
            closedWhileCounting = true;
            form->close();
        } else
            QTimer::singleShot(0, form, watch);
    };
    QTimer::singleShot(0, form, watch);
    run(f, true, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Guards the test itself: if the count ended before the watcher got a turn, the checks after
    // this would say nothing about a close.
    EXPECT_TRUE(closedWhileCounting);
    EXPECT_FALSE(form) << "the window closed once the count stopped";
    EXPECT_EQ(boxes.texts(), QStringList{});
    // The lines of all three cards would net to zero, so an unchanged number shows that the run
    // did not go on to remove them.
    EXPECT_EQ(debts.all<drcr_line_record_type>(dbDCLN).size(), lines.size());
    EXPECT_EQ(debts.all<drcr_header_record_type>(dbDCHD).size(), 3u);
}

}  // namespace drcr_purge_test

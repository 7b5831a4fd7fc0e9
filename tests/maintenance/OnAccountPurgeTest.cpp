// The accountable-person card clean-up as its user works it: a person's lines up to the date
// that sum to zero go with "Ne", the rest stay; with "Taip" they become one balance line of
// their sum dated the date, or none; later lines untouched and the card's balance kept; a card
// outside the account range passed over; 1097 when no
// card is in range; every failing write undoing the whole run with no refresh sent; a close
// during the run keeping the cards done; the refresh reaching only the accountable-person
// dialogs; the grid's rows.
#include "maintenance/OnAccPur.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "debts/OnAccLines.h"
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
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace on_account_purge_test {

using vxtest::units;

// Divides the dates used below: the January and February lines fall up to it, the ones dated
// 20240402 lie two days past it. It is also the date expected on a balance line.
constexpr std::int32_t kToDate = 20240331;

// A stored line cut down to what the tests compare. The defaulted equality covers all five fields,
// so an expected line must name its journal link and line number as well; the empty Doc and the
// zero TransNo are what a balance line made by the run carries.
struct Line {
    std::int32_t Date;
    std::int64_t Amount;
    std::string Doc = "";
    std::int32_t TransNo = 0;
    std::uint16_t LineNo = 0;
    bool operator==(const Line&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Line;
// a failed comparison then prints the fields instead of raw bytes.
void PrintTo(const Line& l, std::ostream* os)
{
    *os << "{" << l.Date << ", " << l.Amount << ", '" << l.Doc << "', " << l.TransNo << ", " << l.LineNo << "}";
}

// Keeps the dialog in a QPointer, because a test may let the window delete itself. The pointer
// then reads null, and deleting it again in TearDown does nothing.
class OnAccountPurge : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // The refresh test expects this text in brackets at the end of the dialog's title.
        main_.setWindowTitle(QStringLiteral("UAB Bandymas"));
        for (db_type db : {dbOAHD, dbOALN})
            file(db);
    }
    void TearDown() override { delete form.data(); }

    // A card and its lines, each with a document and a journal link: the persons' first lines
    // link 100, 101, … in the order made, the second ones 200, 201, …
    void person(const char* aAcct, const char* aCode, const std::vector<std::pair<std::int32_t, std::int64_t>>& aLines)
    {
        // The card's balance is built from the amounts rounded one by one, the way sumOf adds them
        // up later. Lines of 100 and -60 give a card of 40.
        std::int64_t balance = 0;
        for (std::size_t i = 0; i < aLines.size(); ++i) {
            // Line numbers start at 0 and documents at K1. The temporary string behind c_str()
            // lives until this call ends, so the pointer is good for the call and no longer.
            files.addOnAccLine({.Person = aCode,
                                .LineNo = std::uint16_t(i),
                                .Date = aLines[i].first,
                                .Amount = aLines[i].second,
                                .Doc = ("K" + std::to_string(i + 1)).c_str(),
                                .TransNo = int(100 * (i + 1) + persons_)});
            balance += vx::onAccRounded(aLines[i].second);
        }
        files.addOnAccCard(aAcct, aCode, aCode, balance);
        ++persons_;
    }
    // Reads a person's lines back from the file. They are picked by the person's code alone,
    // without the account, so a code should belong to one person within a test.
    std::vector<Line> lines(const char* aCode)
    {
        std::vector<on_account_line_record_type> all;
        for (const on_account_line_record_type& l : files.all<on_account_line_record_type>(dbOALN))
            if (l.PersonCode.raw() == aCode)
                all.push_back(l);
        // Sorted by date, then line number, then record number, so that the expected lists don't
        // depend on where the run put a new balance line in the file.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return std::tie(a.Date, a.LineNo, a.No) < std::tie(b.Date, b.LineNo, b.No);
        });
        std::vector<Line> out;
        for (const on_account_line_record_type& l : all)
            out.push_back({l.Date, l.Amount, l.Doc.Code.raw().toStdString(), l.TransNo, l.LineNo});
        return out;
    }
    // Rounds before adding, as person() does for the card. Taken before and after a run it shows
    // whether the person's balance was kept.
    std::int64_t sumOf(const char* aCode)
    {
        std::int64_t s = 0;
        for (const Line& l : lines(aCode))
            s += vx::onAccRounded(l.Amount);
        return s;
    }
    // The messages beyond the question asked before a run; an empty list means the run had nothing
    // else to tell the user.
    QStringList shown() const { return vxtest::shownBesideGate(boxes); }
    // Makes a new dialog and forgets the former one without deleting it, so a test that opens it
    // repeatedly deletes the old one first.
    TOnAccountPurgeForm& open()
    {
        form = new TOnAccountPurgeForm(&main_);
        // main_ is never shown, and a plain child of a hidden parent would stay hidden too; as a
        // window of its own the dialog can be shown and clicked.
        form->setWindowFlag(Qt::Window);
        // Delivers a pending WM_AFTERCREATE at once. Otherwise it would wait for the next turn of
        // the event loop, and the test would look at the dialog before that step.
        QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
        form->show();
        return *form;
    }
    // Clicks near the left edge, where a radio button has its indicator. The default point is the
    // widget's centre, which can lie beyond the part a wide radio button reacts to.
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // Fills in the dialog and runs it to the end: the click on Execute returns when the run is
    // over, so callers read the files and the status line straight after. A failed ASSERT leaves
    // this helper but not the calling test.
    static void run(TOnAccountPurgeForm& f, bool aBalanceOnly, std::int32_t aDate = kToDate)
    {
        f.dtToDate->setDate(IntDate2DateTime(aDate));
        click(aBalanceOnly ? f.rbBalanceYes : f.rbBalanceNo);
        // The backup answer is given just when it is still missing, so a dialog that already has
        // it is left as it is.
        if (!f.BackupConfirmed())
            click(f.rbArchiveYes);
        ASSERT_TRUE(f.ExecuteButton()->isEnabled());
        QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    }

    vxtest::CustomerFiles files{*this};
    int persons_ = 0;
    QWidget main_;
    QPointer<TOnAccountPurgeForm> form;
};

// The codes run against the accounts on purpose: ALFA sits on 2450 and BETA on 2440. The account
// range must then start at BETA's account while the code range starts at ALFA, which shows that
// each range takes its own ends.
TEST_F(OnAccountPurge, IsRegisteredAndOpensWithTheCardsEndsAndNe)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TOnAccountPurgeForm")), nullptr);
    try {
        // The constructor itself has to throw over an empty card file; reaching the next line
        // means a dialog was made with no card to take its ranges from.
        TOnAccountPurgeForm none(&main_);
        ADD_FAILURE() << "made over an empty card file";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno Atskaitingo įrašo."));
    }
    person("2450", "ALFA", {});
    person("2440", "BETA", {});
    TOnAccountPurgeForm& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Atskaitingų kortelių išvalymas"));
    EXPECT_EQ(f.elFrAcct->text(), QStringLiteral("2440"));
    EXPECT_EQ(f.elToAcct->text(), QStringLiteral("2450"));
    EXPECT_EQ(f.elFrCode->text(), QStringLiteral("ALFA"));
    EXPECT_EQ(f.elToCode->text(), QStringLiteral("BETA"));
    EXPECT_TRUE(f.rbBalanceNo->isChecked());
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
}

// Each case runs over JONAS on account 2440, with a settled PETRAS on 2450 as the control. For 100
// and -60 with "Taip" the two lines go and one of 40 dated 20240331 comes, without document or
// journal link and with line number 1. The expected count is 2, since the new line isn't set off
// against the deleted ones. In the rounding case 10040 counts as 10000, so with -10000 the sum is
// zero and both lines go.
TEST_F(OnAccountPurge, EachCaseOfAPerson)
{
    constexpr std::int32_t d1 = 20240105, d2 = 20240210, later = 20240402;
    const struct {
        const char* what;
        std::vector<std::pair<std::int32_t, std::int64_t>> lines;
        bool balanceOnly;
        std::vector<Line> left;
        int deleted;  // the lines the status line says went
    } cases[] = {
        {"settled lines go", {{d1, units(100)}, {d2, -units(100)}}, false, {}, 2},
        {"open lines stay", {{d1, units(100)}, {d2, -units(60)}}, false,
         {{d1, units(100), "K1", 100, 0}, {d2, -units(60), "K2", 200, 1}}, 0},
        {"Taip leaves one balance line", {{d1, units(100)}, {d2, -units(60)}}, true, {{kToDate, units(40), "", 0, 1}}, 2},
        {"Taip over a zero sum leaves none", {{d1, units(100)}, {d2, -units(100)}}, true, {}, 2},
        {"later lines are untouched", {{d1, units(100)}, {d2, -units(100)}, {later, units(7)}}, false,
         {{later, units(7), "K3", 300, 2}}, 2},
        {"and untouched with Taip", {{d1, units(100)}, {d2, -units(60)}, {later, units(7)}}, true,
         {{kToDate, units(40), "", 0, 1}, {later, units(7), "K3", 300, 2}}, 2},
        {"each amount counts rounded to cents", {{d1, 10040}, {d2, -10000}}, false, {}, 2},
    };
    for (const auto& c : cases) {
        delete form.data();
        clearFile(dbOAHD);
        clearFile(dbOALN);
        // Starts the journal links at 100 again, so the expected 100, 200 and 300 hold in each
        // case.
        persons_ = 0;
        person("2440", "JONAS", c.lines);
        // Settled lines that would go under either answer if the account range were ignored; their
        // staying is what proves the range was applied.
        person("2450", "PETRAS", {{d1, units(100)}, {d2, -units(100)}});
        const std::int64_t before = sumOf("JONAS");
        TOnAccountPurgeForm& f = open();
        // Pulls the upper end down from 2450, the last account on file, to leave PETRAS out. The
        // total of one card checked below follows from this.
        f.elToAcct->setText(QStringLiteral("2440"));
        run(f, c.balanceOnly);
        EXPECT_EQ(shown(), QStringList{}) << c.what;
        EXPECT_EQ(f.StatusText(),
                  QStringLiteral("Atskaitingų asmenų kortelės sėkmingai sutvarkytos. Ištrinta eilučių: %1.").arg(c.deleted))
            << c.what;
        EXPECT_EQ(lines("JONAS"), c.left) << c.what;
        EXPECT_EQ(sumOf("JONAS"), before) << c.what << ": the balance is kept";
        EXPECT_EQ(lines("PETRAS").size(), 2u) << c.what << ": outside the account range";
        EXPECT_EQ(f.nTotal, 1) << c.what;
        // The messages pile up from case to case unless dropped here.
        boxes.clear();
    }
}

// The range lies just past the one card on file. Its lines are settled, so they would go if the
// card were taken by mistake, and the status line must not report a success.
TEST_F(OnAccountPurge, NothingInTheRangesShows1097)
{
    person("2440", "JONAS", {{20240105, units(100)}, {20240210, -units(100)}});
    TOnAccountPurgeForm& f = open();
    f.elFrAcct->setText(QStringLiteral("2450"));
    f.elToAcct->setText(QStringLiteral("2450"));
    run(f, false);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Nerasta nei vieno Atskaitingo įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(f.StatusText().isEmpty());
    EXPECT_EQ(lines("JONAS").size(), 2u);
}

// Traces the rows left by a "Taip" run. 100 and -60 become a first row of 40 with a running
// balance of 40; the later -50 stands in the next amount column without its sign, and the last
// cell shows 40 - 50 = -10 as 10. The journal link and K3 remain on the later line, while the
// balance line has neither.
TEST_F(OnAccountPurge, TheGridShowsThePersonsLinesAfterTheRun)
{
    person("2440", "JONAS", {{20240105, units(100)}, {20240210, -units(60)}, {20240402, -units(50)}});
    TOnAccountPurgeForm& f = open();
    run(f, true);
    ASSERT_EQ(f.sgLines->rowCount(), 2);
    const QStringList first{QStringLiteral("1"), QString(), IntDate2Str4(kToDate), QString(), Money2Text(units(40)),
                            QString(), Money2Text(units(40))};
    const QStringList second{QStringLiteral("2"), QStringLiteral("300"), IntDate2Str4(20240402), QStringLiteral("K3"),
                             QString(), Money2Text(units(50)), Money2Text(units(10))};
    for (int c = 0; c < 7; ++c) {
        // Cells takes the column first and the row second.
        EXPECT_EQ(f.sgLines->Cells(c, 0), first[c]) << c;
        EXPECT_EQ(f.sgLines->Cells(c, 1), second[c]) << c;
    }
}

// Passes the loop four steps: lay out the files, open the dialog, run it, and check the result of
// a run that went through. The three persons cover an open sum with a later line, a settled sum
// and a single line.
TEST_F(OnAccountPurge, EveryFailingWriteUndoesTheWholeRunAndTellsNoDialog)
{
    vxtest::RefreshListener* cards = nullptr;
    const int failures = vxtest::toolFaultLoop(
        *this,
        [&] {
            // The dialog goes before the files under it are emptied and filled again.
            delete form.data();
            clearFile(dbOAHD);
            clearFile(dbOALN);
            persons_ = 0;
            person("2440", "JONAS", {{20240105, units(100)}, {20240210, -units(60)}, {20240402, units(5)}});
            person("2440", "ONA", {{20240105, units(100)}, {20240210, -units(100)}});
            person("2440", "PETRAS", {{20240105, units(30)}});
        },
        [&] {
            delete form.data();
            // A fresh listener for each opening, so that a refresh heard in an earlier round can't
            // be counted in this one. The first time round the pointer is null and the delete does
            // nothing.
            delete cards;
            cards = new vxtest::RefreshListener(&main_, dbOAHD);
            return &open();
        },
        [&](vx::TMaintenanceToolForm& f) {
            run(static_cast<TOnAccountPurgeForm&>(f), true);
            // A message besides the question means the run failed, and then no refresh may have
            // been sent.
            if (!vxtest::shownBesideGate(boxes).isEmpty()) {
                EXPECT_TRUE(cards->heard.empty());
            }
        },
        [&] {
            EXPECT_EQ(lines("JONAS"),
                      (std::vector<Line>{{kToDate, units(40), "", 0, 1}, {20240402, units(5), "K3", 300, 2}}));
            EXPECT_TRUE(lines("ONA").empty());
            // Even a single line is replaced: the amount of 30 stays, its document and journal
            // link go and the date becomes the run's.
            EXPECT_EQ(lines("PETRAS"), (std::vector<Line>{{kToDate, units(30), "", 0, 1}}));
            // One refresh for the whole run, not one for each of the three persons.
            EXPECT_EQ(cards->heard.size(), 1u);
        });
    // Seven line changes are needed at the least: two deletes and an insert for JONAS, two deletes
    // for ONA, a delete and an insert for PETRAS. Fewer failures would mean that some write was
    // never made to fail.
    EXPECT_GT(failures, 6) << "inserts, deletes and the commit each failed";
    delete cards;
}

// The close is asked from inside the run, while the status line names A3. That card is still
// finished, A4 is left alone, and the three cards done aren't undone.
TEST_F(OnAccountPurge, ACloseDuringTheRunKeepsTheCardsDone)
{
    for (const char* code : {"A1", "A2", "A3", "A4"})
        person("2440", code, {{20240105, units(100)}, {20240210, -units(100)}});
    TOnAccountPurgeForm& f = open();
    f.setAttribute(Qt::WA_DeleteOnClose, true);
    // Declared apart from its body because the lambda names itself. It is captured by reference,
    // so the variable has to outlive the shots, which it does as run() returns within this test.
    std::function<void()> watch;
    watch = [&] {
        if (!form)
            return;
        if (form->StatusText().contains(QStringLiteral(" A3")))
            form->close();
        else
            QTimer::singleShot(0, form, watch);
    };
    QTimer::singleShot(0, form, watch);
    run(f, false);
    // Deletion on close is a posted event that waits for an event loop to take it. The test runs
    // none of its own, so it is delivered here before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form) << "the window closed once the run ended";
    EXPECT_EQ(shown(), QStringList{});
    EXPECT_TRUE(lines("A1").empty());
    EXPECT_TRUE(lines("A2").empty());
    EXPECT_TRUE(lines("A3").empty()) << "a card begun is finished";
    EXPECT_EQ(lines("A4").size(), 2u);
}

// The listener on dbOALN must stay silent although the run deletes records of that very file: the
// refresh goes out for the cards. The pair heard carries the tag given to the dialog, 23, as its
// second number.
TEST_F(OnAccountPurge, TheRefreshReachesOnlyTheAccountablePersonDialogs)
{
    person("2440", "JONAS", {{20240105, units(100)}, {20240210, -units(100)}});
    vxtest::RefreshListener persons(&main_, dbOAHD), debts(&main_, dbDCHD), lines(&main_, dbOALN);
    TOnAccountPurgeForm& f = open();
    vx::setControlTag(&f, 23);
    run(f, false);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Atsiskaitymų sutvarkymas (UAB Bandymas)"));
    EXPECT_EQ(persons.heard, (std::vector<std::pair<std::intptr_t, std::intptr_t>>{{0, 23}}));
    EXPECT_TRUE(debts.heard.empty());
    EXPECT_TRUE(lines.heard.empty());
}

// 2445 lies between the two accounts and names no card, so the 2450 found afterwards can have come
// from the pick alone. Each edit opens the browser on its own key: the account edit has the
// account in the first column, the code edit the code, and selectRow searches that column.
TEST_F(OnAccountPurge, ARangeEditsButtonBrowsesTheCardsAndTakesThePick)
{
    person("2440", "ALFA", {});
    person("2450", "BETA", {{20240105, units(100)}});
    TOnAccountPurgeForm& f = open();
    f.elFrAcct->setText(QStringLiteral("2445"));
    f.elFrAcct->RightButton()->trigger();
    ASSERT_TRUE(f.Browsing());
    EXPECT_EQ(vxtest::browserCaptions(f.Browser), (QStringList{"Sąskaita", "Kodas", "Skola", "Vardas"}));
    const int beta = vxtest::selectRow(f.Browser, 0, QStringLiteral("2450"));
    ASSERT_GE(beta, 0);
    EXPECT_EQ(f.Browser->model()->index(beta, 1).data().toString(), QStringLiteral("BETA"));
    f.BrowserDblClick();
    EXPECT_FALSE(f.Browsing());
    EXPECT_EQ(f.elFrAcct->text(), QStringLiteral("2450"));

    f.elToCode->setText(QStringLiteral("A"));
    f.elToCode->RightButton()->trigger();
    ASSERT_TRUE(f.Browsing());
    EXPECT_EQ(f.Browser->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kodas"));
    ASSERT_GE(vxtest::selectRow(f.Browser, 0, QStringLiteral("ALFA")), 0);
    f.BrowserDblClick();
    EXPECT_EQ(f.elToCode->text(), QStringLiteral("ALFA"));
}

// The question names the lines the run then removes: the settled persons' lines up to the date,
// with "Taip" also the open person's, which become one balance line.
TEST_F(OnAccountPurge, TheQuestionCountsWhatTheRunThenRemovesAndNoKeepsThem)
{
    // ALFA and GAMA give two settled lines each, hence 4; "Taip" adds BETA's two, hence 6. GAMA's
    // April line is in neither count. Answering no must show the same 6 and remove none.
    const struct {
        bool balanceOnly;
        int answer;
        int lines;
    } cases[] = {{false, vx::mrYes, 4}, {true, vx::mrYes, 6}, {true, vx::mrNo, 6}};
    for (const auto& c : cases) {
        delete form.data();
        clearFile(dbOAHD);
        clearFile(dbOALN);
        person("2450", "ALFA", {{20240105, units(100)}, {20240210, -units(100)}});
        person("2450", "BETA", {{20240105, units(100)}, {20240210, -units(60)}});
        person("2450", "GAMA", {{20240105, units(100)}, {20240210, -units(100)}, {20240402, units(7)}});
        // Raw records are compared, within one case, so the journal links may run on from case to
        // case and persons_ isn't set back.
        const std::vector<QByteArray> cards = records(dbOAHD);
        const std::vector<QByteArray> before = records(dbOALN);
        TOnAccountPurgeForm& f = open();
        std::vector<QByteArray> whileAsked;
        // Reads the file while the question is up, to show that counting changed nothing yet. If
        // no box came, whileAsked would stay empty and differ from before. The hook refers to
        // locals of this pass and is therefore taken off right after the run.
        boxes.whileShown = [&] { whileAsked = records(dbOALN); };
        boxes.clear();
        boxes.queueAnswer(c.answer);
        run(f, c.balanceOnly);
        boxes.whileShown = nullptr;
        const QString what = QStringLiteral("%1 %2").arg(c.balanceOnly).arg(c.answer);
        EXPECT_EQ(boxes.texts().value(0), vxtest::countedGate(QStringLiteral("Atskaitingų kortelių išvalymas"), kToDate,
                                                              QStringLiteral(" Bus ištrinta eilučių: %1.").arg(c.lines)))
            << qPrintable(what);
        EXPECT_EQ(whileAsked, before) << qPrintable(what);
        const std::vector<QByteArray> after = records(dbOALN);
        if (c.answer == vx::mrNo) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(records(dbOAHD), cards);
            EXPECT_EQ(f.StatusText(), QString());
            continue;
        }
        // Counts the old records with no identical one left. With "Taip" seven lines become two,
        // BETA's balance line and GAMA's April line; six are gone, as the new line was never among
        // the old ones. A later line altered by even a byte would count as gone too.
        int gone = 0;
        for (const QByteArray& r : before)
            gone += std::find(after.begin(), after.end(), r) == after.end();
        EXPECT_EQ(gone, c.lines) << qPrintable(what);
        EXPECT_TRUE(f.StatusText().endsWith(QStringLiteral("Ištrinta eilučių: %1.").arg(c.lines)))
            << qPrintable(f.StatusText());
    }
}

}  // namespace on_account_purge_test

// The accountable persons report on a small company of its own: "Tik skolas" in both orders,
// the "Viso" row, lines after the date, the control-account groups, the bounds on index
// images, and the dialog's ranges, build and browser.
#include "debts/OnAccRep.h"

#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "support/CustomerFiles.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <gtest/gtest.h>
#include <functional>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

using namespace Qt::StringLiterals;
using vx::OnAcctRepRequest;
using vxtest::units;

// Lies between Dalia's two lines, 1 March and 1 April, so her 20 counts and her 500 does not.
constexpr int32_t kOnAccToDate = 20240331;

// Expected header when the lines are asked for, with date and document columns. It begins with a
// line break that closes the "[columns]" line and ends with one so that "[body]" starts a line of
// its own; the expectations below are joined on that basis.
const QString kPageWithDocs = uR"(
[page header]
 | -------- | -------------------- | -------- | -------- | ----------
 |  Kodas   |  Darbuotojas         |   Skola  |   Data   | Dokumentas
 | -------- | -------------------- | -------- | -------- | ----------
)"_s;
// The narrower header of a report without lines, joined to the expectations in the same way.
const QString kPage = uR"(
[page header]
 | -------- | -------------------- | --------
 |  Kodas   |  Darbuotojas         |   Skola 
 | -------- | -------------------- | --------
)"_s;

// Four persons, each with a different course of the balance, so every rule of the report has
// somebody it applies to. The tests take the widest request and narrow it.
class OnAcctReport : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        for (db_type db : {dbOAHD, dbOALN})
            file(db);  // no file opens inside a transaction
        // Cards and lines are written in one transaction, which Commit ends after the last line.
        vx::TransactionScope written(file(dbOAHD));
        // Back to 0 after the second line.
        people.addOnAccCard("2440", "A1", "Antanas");
        // The balance runs 100, 0, 30. Counted from the last zero only K-3 is left, and its amount
        // equals the balance.
        people.addOnAccLine({"A1", 0, 20240301, units(100), 0, "K-1"});
        people.addOnAccLine({"A1", 1, 20240305, -units(100), 0, "K-2"});
        people.addOnAccLine({"A1", 2, 20240310, units(30), 0, "K-3"});
        // Never 0: every line, and a balance other than the last line's.
        people.addOnAccCard("2440", "B2", "Birutė");
        // The balance runs 100, 60, 90. The last line's 30 is not the balance, which is what calls
        // for a "Viso" row under the lines.
        people.addOnAccLine({"B2", 0, 20240301, units(100), 0, "K-4"});
        people.addOnAccLine({"B2", 1, 20240302, -units(40), 0, "K-5"});
        people.addOnAccLine({"B2", 2, 20240303, units(30), 0, "K-6"});
        // Settled.
        people.addOnAccCard("2440", "C3", "Celina");
        // The balance runs 50, 0, so this person owes nothing but still has lines to list.
        people.addOnAccLine({"C3", 0, 20240301, units(50), 0, "K-7"});
        people.addOnAccLine({"C3", 1, 20240302, -units(50), 0, "K-8"});
        // Another control account; a line after the date.
        people.addOnAccCard("2450", "D4", "Dalia");
        // Owes 20 up to the report date and 520 over all lines, so a line let in after the date
        // would change every total.
        people.addOnAccLine({"D4", 0, 20240301, units(20), 0, "K-9"});
        people.addOnAccLine({"D4", 1, 20240401, units(500), 0, "K-10"});
        written.Commit();
    }

    // The request covers all cards up to the fixed date. Tests change single bounds afterwards, so
    // whatever they leave alone excludes nobody.
    OnAcctRepRequest request(bool aByAccount, bool aDocs, bool aOnlyDebts)
    {
        // Bounds are read from the cards themselves, here 2440 to 2450, A1 to D4 and Antanas to
        // Dalia.
        const vx::OnAcctRanges r = vx::onAcctRanges(file(dbOAHD));
        OnAcctRepRequest a;
        a.FrAcct = r.FrAcct;
        a.ToAcct = r.ToAcct;
        a.FrCode = r.FrCode;
        a.ToCode = r.ToCode;
        a.FrName = r.FrName;
        a.ToName = r.ToName;
        a.ToDate = kOnAccToDate;
        a.ByAccount = aByAccount;
        a.Documents = aDocs;
        a.OnlyDebts = aOnlyDebts;
        return a;
    }
    // Runs the report without a dialog, with empty hooks. The count is handed out only when a
    // pointer is given.
    TReportGrids build(const OnAcctRepRequest& aRequest, int* aCount = nullptr)
    {
        TReportGrids g;
        const int n = vx::buildOnAcctReport({&file(dbOAHD), &file(dbOALN)}, aRequest, g, {});
        if (aCount)
            *aCount = n;
        return g;
    }

    // Writes the test cards and lines through the fixture's own files.
    vxtest::CustomerFiles people{*this};
};

TEST_F(OnAcctReport, OnlyDebtsByPersonListsTheLinesSinceTheBalanceWasLastZero)
{
    int count = 0;
    // Antanas loses K-1 and K-2, as 100 - 100 = 0 closes them; Birutė never reaches 0 and keeps
    // all three lines; Celina is settled and drops out. The total is 30 + 90 + 20 = 140.
    EXPECT_TRUE(vxtest::reportMatches(build(request(false, true, true), &count), uR"(
[title]
2024.03.31 ATSISKAITYMAI
[columns])"_s + kPageWithDocs + uR"([body]
mBeg | A1 | Antanas | 30,00 | 2024.03.10 | K-3
mEnd | -------- | -------------------- | -------- | -------- | ----------
mBeg | B2 | Birutė | 100,00 | 2024.03.01 | K-4
 |  |  | -40,00 | 2024.03.02 | K-5
 |  |  | 30,00 | 2024.03.03 | K-6
 | Viso |  | 90,00
mEnd | -------- | -------------------- | -------- | -------- | ----------
mBeg | D4 | Dalia | 20,00 | 2024.03.01 | K-9
mEnd | -------- | -------------------- | -------- | -------- | ----------
 | IŠ VISO:  |  | 140,00
)"_s));
    // Persons are counted, not their lines: five lines are listed here for three persons.
    EXPECT_EQ(count, 3);
}

TEST_F(OnAcctReport, EveryPersonAndLineWithoutOnlyDebts)
{
    // Settled lines come back, yet the total stays 140, because they add up to 0. "Viso" stands
    // where the balance differs from the last line: Birutė's 90 against 30, and Celina's empty 0
    // against -50. Antanas needs none, as his last line is already his balance.
    EXPECT_TRUE(vxtest::reportMatches(build(request(false, true, false)), uR"(
[title]
2024.03.31 ATSISKAITYMAI
[columns])"_s + kPageWithDocs + uR"([body]
mBeg | A1 | Antanas | 100,00 | 2024.03.01 | K-1
 |  |  | -100,00 | 2024.03.05 | K-2
 |  |  | 30,00 | 2024.03.10 | K-3
mEnd | -------- | -------------------- | -------- | -------- | ----------
mBeg | B2 | Birutė | 100,00 | 2024.03.01 | K-4
 |  |  | -40,00 | 2024.03.02 | K-5
 |  |  | 30,00 | 2024.03.03 | K-6
 | Viso |  | 90,00
mEnd | -------- | -------------------- | -------- | -------- | ----------
mBeg | C3 | Celina | 50,00 | 2024.03.01 | K-7
 |  |  | -50,00 | 2024.03.02 | K-8
 | Viso
mEnd | -------- | -------------------- | -------- | -------- | ----------
mBeg | D4 | Dalia | 20,00 | 2024.03.01 | K-9
mEnd | -------- | -------------------- | -------- | -------- | ----------
 | IŠ VISO:  |  | 140,00
)"_s));
}

TEST_F(OnAcctReport, ByAccountGroupsEndWithTheirTotalsAndTheReportWithTheGrandTotal)
{
    // Group 2440 is 30 + 90 + 0 = 120 and group 2450 is 20, together 140. Celina's zero prints as
    // an empty cell.
    EXPECT_TRUE(vxtest::reportMatches(build(request(true, false, false)), uR"(
[title]
2024.03.31 ATSISKAITYMAI
[columns])"_s + kPage + uR"([body]
 | A1 | Antanas | 30,00
 | B2 | Birutė | 90,00
 | C3 | Celina
 | -------- | -------------------- | --------
 | 2440 | Kontrolinė sąskaita | 120,00
 | -------- | -------------------- | --------
 | D4 | Dalia | 20,00
 | -------- | -------------------- | --------
 | 2450 | Kontrolinė sąskaita | 20,00
 | -------- | -------------------- | --------
 | IŠ VISO:  |  | 140,00
)"_s));
}

// "Tik skolas" means the same in both orders: the settled person goes, and only the lines
// since the balance was last 0 stay.
TEST_F(OnAcctReport, OnlyDebtsByAccountAsByPerson)
{
    // The person blocks are the same as in the order by person. The group rows come in between,
    // and 2440 still totals 120, since the settled person adds nothing to it.
    EXPECT_TRUE(vxtest::reportMatches(build(request(true, true, true)), uR"(
[title]
2024.03.31 ATSISKAITYMAI
[columns])"_s + kPageWithDocs + uR"([body]
mBeg | A1 | Antanas | 30,00 | 2024.03.10 | K-3
mEnd | -------- | -------------------- | -------- | -------- | ----------
mBeg | B2 | Birutė | 100,00 | 2024.03.01 | K-4
 |  |  | -40,00 | 2024.03.02 | K-5
 |  |  | 30,00 | 2024.03.03 | K-6
 | Viso |  | 90,00
mEnd | -------- | -------------------- | -------- | -------- | ----------
 | 2440 | Kontrolinė sąskaita | 120,00
 | -------- | -------------------- | -------- | -------- | ----------
mBeg | D4 | Dalia | 20,00 | 2024.03.01 | K-9
mEnd | -------- | -------------------- | -------- | -------- | ----------
 | 2450 | Kontrolinė sąskaita | 20,00
 | -------- | -------------------- | -------- | -------- | ----------
 | IŠ VISO:  |  | 140,00
)"_s));
    // Without lines too: a zero balance is the settled person's, in both orders.
    for (bool byAccount : {false, true}) {
        SCOPED_TRACE(byAccount ? "by account" : "by person");
        const QString body = vxtest::dumpReport(build(request(byAccount, false, true)));
        EXPECT_FALSE(body.contains(u"C3"_s)) << body.toStdString();
        // The counterpart without the option: it shows that C3 is missing above because of "Tik
        // skolas" and not because the report lost the person for another reason.
        EXPECT_TRUE(vxtest::dumpReport(build(request(byAccount, false, false))).contains(u"C3"_s));
    }
}

TEST_F(OnAcctReport, ASingleGroupHasNoGrandTotal)
{
    OnAcctRepRequest r = request(true, false, false);
    // Leaves account 2440 alone, so a grand total would just repeat the group's 120.
    r.ToAcct = u"2440"_s;
    const QString body = vxtest::dumpReport(build(r));
    EXPECT_TRUE(body.contains(u" | 2440 | Kontrolinė sąskaita | 120,00"_s)) << body.toStdString();
    EXPECT_FALSE(body.contains(u"IŠ VISO"_s)) << body.toStdString();
}

// Bounds compare the index images of the keys: case and a value typed longer than the key
// do not move them, and every bound is inclusive.
TEST_F(OnAcctReport, BoundsFollowTheIndexImages)
{
    // Code and name bounds apply together: a person is listed when both the code and the name lie
    // inside their range. The account bounds stay as offered.
    struct Case {
        const char* name;
        QString FrCode, ToCode, FrName, ToName;
        QStringList persons;
    };
    // Each case narrows one pair of bounds and leaves the other wide, apart from the lower case
    // one, where both pairs are typed small. BIRUTĖ in capitals must still reach Birutė, so the
    // letter Ė has to fold like the plain ones.
    const Case cases[] = {
        {"one code, both bounds on it", u"B2"_s, u"B2"_s, u"A"_s, u"Z"_s, {u"B2"_s}},
        {"lower case", u"b2"_s, u"c3"_s, u"a"_s, u"z"_s, {u"B2"_s, u"C3"_s}},
        {"names from Birutė to Celina", u"A1"_s, u"D4"_s, u"Birutė"_s, u"Celina"_s, {u"B2"_s, u"C3"_s}},
        {"a name bound with a letter of the code page", u"A1"_s, u"D4"_s, u"A"_s, u"BIRUTĖ"_s, {u"A1"_s, u"B2"_s}},
        {"nothing between", u"B3"_s, u"B9"_s, u"A"_s, u"Z"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnAcctRepRequest r = request(false, false, false);
        r.FrCode = c.FrCode;
        r.ToCode = c.ToCode;
        r.FrName = c.FrName;
        r.ToName = c.ToName;
        int count = 0;
        const TReportGrids g = build(r, &count);
        QStringList persons;
        for (int row = 0; row < g.sgReportLines.RowCount(); ++row) {
            const QString code = g.sgReportLines.Cells(1, row);
            // Picks the person rows out of the grid: two characters ending in a digit, such as B2.
            // Rules, the grand total and control accounts like 2440 are longer and fall through.
            if (code.size() == 2 && code[1].isDigit())
                persons << code;
        }
        EXPECT_EQ(persons, c.persons);
        // The count must agree with the rows, also when nobody is in range and it is 0.
        EXPECT_EQ(count, c.persons.size());
    }
}

TEST_F(OnAcctReport, LinesAfterTheDateAreLeftOut)
{
    OnAcctRepRequest r = request(false, false, false);
    // Exactly the date of Dalia's first line, so the date bound is inclusive too.
    r.ToDate = 20240301;
    r.FrCode = r.ToCode = u"D4"_s;
    const TReportGrids early = build(r);
    EXPECT_EQ(early.sgReportLines.Cells(3, 0), u"20,00"_s);
    r.ToDate = 20240229;  // before every line: the person stands with 0
    const TReportGrids none = build(r);
    EXPECT_EQ(none.sgReportLines.Cells(1, 0), u"D4"_s);
    // A zero debt is an empty cell, not "0,00".
    EXPECT_EQ(none.sgReportLines.Cells(3, 0), QString());
    // With the lines asked for, the person's row stands alone above its closing rule.
    r.Documents = true;
    const QString dump = vxtest::dumpReport(build(r));
    EXPECT_TRUE(dump.contains(uR"([body]
mBeg | D4 | Dalia
mEnd | -------- | -------------------- | -------- | -------- | ----------
 | IŠ VISO: 
)"_s)) << dump.toStdString();
}

TEST_F(OnAcctReport, NoCardGives1020)
{
    {
        vx::TransactionScope cleared(file(dbOAHD));
        // Each round goes back to the first record, because the one before has just been deleted;
        // the loop ends when no first record is found.
        for (bool ok = file(dbOAHD).StepFirstRecord(); ok; ok = file(dbOAHD).StepFirstRecord())
            file(dbOAHD).DeleteRecord();
        cleared.Commit();
    }
    try {
        // The ranges are taken from the cards, so without a card there is nothing to offer and the
        // call throws.
        vx::onAcctRanges(file(dbOAHD));
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), u"Nėra nei vieno Atskaitingo įrašo."_s);
    }
}

// ---- the dialog ----

class OnAcctReportForm : public OnAcctReport {
protected:
    // Events the dialog has posted to itself are delivered before it is returned, so a test sees
    // it as it stands once opened. The tests delete the dialog themselves.
    TOnAcctRepForm* open()
    {
        auto* f = new TOnAcctRepForm(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    // Viewers are looked up as descendants of the main window, so a deleted one disappears from
    // the list.
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    QWidget main;
};

TEST_F(OnAcctReportForm, OpensOnTheCardsRangesAndBuildsReport1045)
{
    // The dialog must be reachable by its class name, not just by its constructor.
    ASSERT_NE(RegisteredDialog(QStringLiteral("TOnAcctRepForm")), nullptr);
    TOnAcctRepForm* f = open();
    EXPECT_EQ(f->elFrCtrlAcct->text(), u"2440"_s);
    EXPECT_EQ(f->elToCtrlAcct->text(), u"2450"_s);
    EXPECT_EQ(f->elFrPersonCode->text(), u"A1"_s);
    EXPECT_EQ(f->elToPersonCode->text(), u"D4"_s);
    EXPECT_EQ(f->elFrPersonName->text(), u"Antanas"_s);
    EXPECT_EQ(f->elToPersonName->text(), u"Dalia"_s);
    // The date does not come from the cards. It lies after every line, so this run also takes in
    // Dalia's 500 of 1 April.
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 6, 15));
    // Asks for the lines; without them the row of K-9 checked below would not be printed.
    f->rgDoc->button(1)->click();
    f->F10Click();
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->ReportNo, vx::kOnAcctReport);
    EXPECT_TRUE(v->windowTitle().startsWith(u"ATSISKAITYMAI ("_s)) << v->windowTitle().toStdString();
    EXPECT_TRUE(vxtest::dumpReport(v->Grids).contains(u"mBeg | D4 | Dalia | 20,00 | 2024.03.01 | K-9\n |  |  | 500,00"_s));
    // Removed so that the empty list of viewers below speaks for the second run alone.
    delete v;
    // A range without a card: information 1097, no viewer.
    f->elFrPersonCode->setText(u"X"_s);
    f->elToPersonCode->setText(u"Y"_s);
    // Drops earlier messages, so the comparison sees what this run shows and nothing else.
    boxes.clear();
    f->F10Click();
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    delete f;
}

// The title states the date alone: the ranges and options of a run name its file.
TEST_F(OnAcctReportForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TOnAcctRepForm* f = open();
    // The offered texts are kept before the first run, since each later run has to start from them
    // again.
    const QStringList offered{f->elFrCtrlAcct->text(), f->elToCtrlAcct->text(), f->elFrPersonCode->text(),
                              f->elToPersonCode->text(), f->elFrPersonName->text(), f->elToPersonName->text()};
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // Same order as the offered texts: the loop pairs the two lists by index.
            TLookupEdit* const edits[] = {f->elFrCtrlAcct,   f->elToCtrlAcct,   f->elFrPersonCode,
                                          f->elToPersonCode, f->elFrPersonName, f->elToPersonName};
            for (int i = 0; i < 6; ++i)
                edits[i]->setText(offered[i]);
            // The first button of each group is the starting choice of every run.
            for (QButtonGroup* g : {f->rgSort, f->rgDoc, f->rgCredit})
                g->button(0)->setChecked(true);
            // Applied after the reset, so a run differs from the offer in exactly one choice. A
            // file name that ignored this choice would collide with the offer's.
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"the offer", [] {}},
            {"account 2440", [&] { f->elToCtrlAcct->setText(u"2440"_s); }},
            {"A1 to B2", [&] { f->elToPersonCode->setText(u"B2"_s); }},
            {"Antanas to Birutė", [&] { f->elToPersonName->setText(u"Birutė"_s); }},
            {"by account", [&] { f->rgSort->button(1)->setChecked(true); }},
            {"with documents", [&] { f->rgDoc->button(1)->setChecked(true); }},
            {"debts only", [&] { f->rgCredit->button(1)->setChecked(true); }},
        });
    delete f;
}

TEST_F(OnAcctReportForm, TheBrowserOfAnEditGoesByItsKeyAndWritesItsItem)
{
    TOnAcctRepForm* f = open();
    f->resize(700, 400);
    // The edit passed in decides two things: the key the browser goes by and the field its item is
    // written to.
    f->sbOnAccountClick(f->elToPersonName);
    ASSERT_TRUE(f->LookupOnAccount);
    EXPECT_EQ(f->LookupOnAccount->KeyNo(), keys::OAHD::Name);
    EXPECT_EQ(f->LookupOnAccount->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"Vardas"_s);
    // The browse starts at the edit's text: Dalia, the last name.
    f->LookupDblClick();
    EXPECT_EQ(f->elToPersonName->text(), u"Dalia"_s);
    // Taking an item closes the browser, and the dialog's pointer to it is cleared.
    EXPECT_FALSE(f->LookupOnAccount);
    // No card has account 2445. The browse starts at the next one in key order, so taking the
    // first item gives 2450.
    f->elFrCtrlAcct->setText(u"2445"_s);
    f->sbOnAccountClick(f->elFrCtrlAcct);
    ASSERT_TRUE(f->LookupOnAccount);
    EXPECT_EQ(f->LookupOnAccount->KeyNo(), keys::OAHD::ControlAcctPersonCode);
    f->LookupDblClick();
    EXPECT_EQ(f->elFrCtrlAcct->text(), u"2450"_s);
    delete f;
}

TEST_F(OnAcctReportForm, ClosingTheDialogDuringABuildClosesViewerAndDialog)
{
    // A guarded pointer, because closing may delete the dialog while the test still holds it.
    QPointer<TOnAcctRepForm> f = open();
    f->show();
    // The timer cannot fire before events are processed, which first happens inside F10Click. The
    // close therefore arrives in the middle of the build.
    QTimer::singleShot(0, f, [f] { f->close(); });
    f->F10Click();
    // Deferred deletions wait for an event loop that the test does not run, so they are carried
    // out here before the result is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(!f || !f->isVisible());
    // Deletes the dialog if it was merely hidden; if it is already gone the pointer is null and
    // nothing happens.
    delete f.data();
}

}  // namespace

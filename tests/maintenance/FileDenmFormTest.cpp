// The money conversion dialog as its user works it: what Execute waits for in either mode,
// the chart's pick of the rounding account, books in euros refused, a close refused while the
// run goes; and the whole euro changeover over generated books checked from the store alone:
// each account's balance up to the cut-off ends at its old balance times the factor in cents
// exactly (worked out in exact fractions outside the program), debits equal credits before and
// after, at most seven balanced "EUR" entries; a missing header, every failing write and the
// commit leave both stores as they were, on a folder company and on server companies.
#include "maintenance/FileDenmForm.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DcmRound.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Rate_Dat.h"
#include "data/Vexa_DB.h"
#include "maintenance/DenmRounding.h"
#include "maintenance/EuroBooks.h"
#include "maintenance/FileDenm.h"
#include "ledger/LedgerRunForm.h"
#include "maintenance/StoreSetups.h"
#include "maintenance/ToolRuns.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/NumInput.h"
#include "support/PeriodFixture.h"
#include "support/Python.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace file_denom_form_test {

using vxtest::creditNormal;
using vxtest::generateBooks;
using vxtest::kEuro;
using vxtest::kRounding;
using vxtest::makeConvertedFiles;
using vxtest::periods2014;

// Whole cents of an amount, halves to even, as the ledger's totals and the cards' sums take it.
std::int64_t cents(std::int64_t v)
{
    // Money is held in units of a hundredth of a cent. Division and remainder both truncate
    // towards zero, so rest carries the sign of v and each side needs its own test: 250 has an
    // even quotient and stays at 200, 350 goes to 400 and -350 to -400. For a negative odd
    // quotient q % 2 is -1, which still counts as true.
    const std::int64_t q = v / 100, rest = v % 100;
    return 100 * (rest > 50 || (rest == 50 && q % 2) ? q + 1 : rest < -50 || (rest == -50 && q % 2) ? q - 1 : q);
}

// The balance of each account up to the cut-off as the store holds it: the opening, the
// periods before the cut-off's and the unposted normal entries up to it, each line's amounts in
// whole cents, on the group's normal side.
std::map<std::string, std::int64_t> balancesInStore(vxtest::RunCompany& aCompany, std::map<std::string, char>* aGroups = nullptr)
{
    // Used on the books both before and after the run, so the two results can be compared account
    // by account. The opening balance and the period amounts are summed as stored; the lines of
    // unposted entries are the part rounded to cents here.
    std::map<std::string, std::int64_t> out;
    std::map<std::string, char> groups;
    for (const QByteArray& b : aCompany.records(dbACCT)) {
        account_record_type a;
        std::memcpy(&a, b.constData(), sizeof a);
        // Other account types get no entry in either map, which also makes the loop over the lines
        // below pass over a line booked on one of them.
        if (a.AccType != 'D')
            continue;
        std::int64_t sum = a.BegBal;
        // The loop stops at the eleventh amount, because the cut-off of 31 December lies in the
        // twelfth period. What belongs to that period comes in through the unposted entries
        // instead.
        for (int p = 0; p < 11; ++p)
            sum += a.PeriodAmounts[p];
        out[a.Code.raw().toStdString()] = sum;
        groups[a.Code.raw().toStdString()] = a.Group;
    }
    // Filled from the headers before the lines are read, as a line carries just its header number
    // and cannot tell mode, status or date by itself.
    std::map<std::int32_t, bool> counted;
    for (const QByteArray& b : aCompany.records(dbGLTH)) {
        gl_trans_header_record_type h;
        std::memcpy(&h, b.constData(), sizeof h);
        counted[h.HeaderNo] = h.Mode == 'N' && h.Status == 'N' && h.TransDate <= 20141231;
    }
    for (const QByteArray& b : aCompany.records(dbGLTD)) {
        trans_detail_record_type l;
        std::memcpy(&l, b.constData(), sizeof l);
        const std::string code = l.Account.raw().toStdString();
        // Looking up a header number that has no header adds it with false, so a line without a
        // header is left out of the balance instead of stopping the test.
        if (!counted[l.HeaderNo] || !groups.count(code))
            continue;
        // Debit and credit are rounded apart, before the subtraction. With a debit of 150 and a
        // credit of 50 units this gives 200 - 0 = 200, while rounding the difference would give
        // 100.
        const std::int64_t net = cents(l.Bal.Debit) - cents(l.Bal.Credit);
        // A credit raises the balance of an account in a credit-normal group, so the sign turns
        // there, and chartDifference turns it back when it adds the sides up.
        out[code] += creditNormal(groups[code]) ? -net : net;
    }
    if (aGroups)
        *aGroups = groups;
    return out;
}

// Debit-side total minus credit-side total.
std::int64_t chartDifference(const std::map<std::string, std::int64_t>& aBalances, const std::map<std::string, char>& aGroups)
{
    // Balances come in on their normal side, so credit-normal ones are negated to make a balanced
    // chart add up to zero. The lookup with at() throws for a code without a group: an account
    // that appears in the balances but not in the groups map ends the test.
    std::int64_t d = 0;
    for (const auto& [code, b] : aBalances)
        d += creditNormal(aGroups.at(code)) ? -b : b;
    return d;
}

// Old balances times the factor in exact fractions: to the money unit with halves to even,
// then (aCents) to the cent with halves upwards.
std::map<std::string, std::int64_t> expectedAfter(const std::map<std::string, std::int64_t>& aOld, bool aCents = true)
{
    QStringList args;
    char hex[64];
    // The %a form writes the double's bits as a hexadecimal fraction, so Python rebuilds exactly
    // the same factor. A decimal text could differ in its last digits and move a balance that lies
    // near a half.
    std::snprintf(hex, sizeof hex, "%a", kEuro);
    args << QString::fromLatin1(hex) << QString::number(aCents ? 100 : 1);
    for (const auto& [code, b] : aOld)
        args << QString::fromStdString(code) << QString::number(b);
    // Python's round() of a Fraction takes halves to even. The floor division then takes half a
    // cent upwards, for negative amounts too: 150 units become 200, and -150 become -100. At a
    // factor near 0.28962 an old 1000000 gives 289620 units and 289600 to the cent. With c at 1
    // the second step changes nothing.
    const QString out = vxtest::runPython(QStringLiteral("import sys\n"
                                                         "from fractions import Fraction\n"
                                                         "f = Fraction(float.fromhex(sys.argv[1]))\n"
                                                         "c = int(sys.argv[2])\n"
                                                         "a = sys.argv[3:]\n"
                                                         "for i in range(0, len(a), 2):\n"
                                                         "    units = round(Fraction(int(a[i + 1])) * f)\n"
                                                         "    print(a[i], (units + c // 2) // c * c)\n"),
                                          args);
    std::map<std::string, std::int64_t> expected;
    // Each output line is a code, one space and the amount, so an account code with a space in it
    // would be cut at the wrong place.
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        expected[line.section(QLatin1Char(' '), 0, 0).toStdString()] = line.section(QLatin1Char(' '), 1, 1).toLongLong();
    return expected;
}

// The dialog over a company of a few accounts, for the rules of its controls. main_ is never shown
// and serves as the parent; the form is deleted in TearDown, before main_ goes, and the QPointer
// is already null if the form has gone earlier.
class FileDenomForm : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        main_.setWindowTitle(QStringLiteral("UAB Bandymas"));
        periods2014(*this);
    }
    void TearDown() override { delete form.data(); }

    TFileDenominForm& open(bool aEuro)
    {
        form = new TFileDenominForm(&main_, aEuro);
        // Makes the form a window of its own. Shown as a plain child of the hidden main_ it would
        // not become visible, and the isVisible() checks on its pictures and status bar would
        // fail.
        form->setWindowFlag(Qt::Window);
        form->show();
        return *form;
    }
    // Presses near the left edge, where a radio button has its mark. A radio button wider than its
    // text does not react to a click in the middle of its empty part, which is where QTest clicks
    // by default.
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // Selecting everything first makes the new keys replace the old text. For an empty text there
    // is no key to type, so Backspace removes the selection.
    static void type(QLineEdit* aEdit, const QString& aText)
    {
        aEdit->selectAll();
        if (aText.isEmpty())
            QTest::keyClick(aEdit, Qt::Key_Backspace);
        QTest::keyClicks(aEdit, aText);
    }
    void pick(TFileDenominForm& f, const char* aCode)
    {
        // The message carries the store and the record's position but no field, so the field
        // waiting for the pick has to be named before it is sent. sendEvent returns after the form
        // has handled the message, and callers may check the field at once.
        f.Active = f.elCerrAcct;
        TWindowMessage m(WM_DBPICKED, dbACCT, accountPosition(aCode));
        QCoreApplication::sendEvent(&f, &m);
    }
    void smallChart()
    {
        // The accounts differ so that each can be turned down for one reason: 30 shares the
        // rounding account's group but has another account type, 2710 belongs to another group.
        addAccount({.Code = kRounding, .Group = 'N'});
        addAccount({.Code = "30", .AccType = 'm', .Group = 'N'});
        addAccount({.Code = "2710", .Group = 'T', .BegBal = money(100)});
        addAccount({.Code = "5000", .Group = 'K', .BegBal = money(100)});
    }

    QWidget main_;
    QPointer<TFileDenominForm> form;
};

TEST_F(FileDenomForm, TheEuroChangeoverWaitsForTaipAndAnEquityDetailAccountFromTheChart)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TFileDenominForm")), nullptr);
    smallChart();
    TFileDenominForm& f = open(true);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Perėjimas prie Euro"));
    EXPECT_FALSE(f.GroupBox2->isEnabled());
    EXPECT_TRUE(f.GroupBox1->isEnabled());
    EXPECT_EQ(f.cbSource->currentText(), QStringLiteral("LTL"));
    EXPECT_EQ(f.cbTarget->currentText(), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(f.Factor(), kEuro);
    EXPECT_TRUE(f.rbArchiveNo->isChecked());
    EXPECT_FALSE(f.imOK->isVisible());
    EXPECT_FALSE(f.imFail->isVisible());
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    click(f.rbArchiveYes);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "no account yet";
    // A pick that does not fit leaves the field empty: 2710 falls on its group, 30 on its type. A
    // typed account is handled otherwise further down, where the text stays and the field turns
    // pink.
    for (const char* other : {"2710", "30"}) {
        pick(f, other);
        EXPECT_TRUE(f.elCerrAcct->text().isEmpty()) << other;
        EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << other;
    }
    pick(f, kRounding);
    EXPECT_EQ(f.elCerrAcct->text(), QString::fromLatin1(kRounding));
    EXPECT_TRUE(f.ExecuteButton()->isEnabled());
    type(f.elCerrAcct, QStringLiteral("2710"));
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "typed account of assets";
    EXPECT_EQ(f.elCerrAcct->palette().base().color(), vx::kPinkColor);
    type(f.elCerrAcct, QStringLiteral("3410"));
    EXPECT_TRUE(f.ExecuteButton()->isEnabled());
    // Taking back the backup answer shuts Execute again although the account still fits, so the
    // conditions are weighed at each change and not just once.
    click(f.rbArchiveNo);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
}

TEST_F(FileDenomForm, BooksInEurosCannotBeChangedOverAgain)
{
    smallChart();
    // The home currency is set before the form is opened, since the form is expected to show EUR
    // as its source right from the start.
    putCurrencies(QStringLiteral("EUR"), {});
    TFileDenominForm& f = open(true);
    EXPECT_EQ(f.cbSource->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(f.cbSource->palette().base().color(), QColor(0xFA, 0xE0, 0xE0));
    EXPECT_FALSE(f.GroupBox1->isEnabled());
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    EXPECT_EQ(f.Note(), QStringLiteral("Įmonės apskaita jau vedama EUR: perėjimas prie euro atliekamas tik litais "
                                       "vestai apskaitai."));
    EXPECT_TRUE(f.StatusBar1->isVisible());
    // A denomination of books in euros is open.
    TFileDenominForm d(&main_, false);
    // This second form lives on the stack and is never shown, which is enough for its title, its
    // enabled groups and its note. It is destroyed at the end of the test, before its parent
    // main_, so it is not deleted twice.
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Pinigų denominavimas"));
    EXPECT_TRUE(d.GroupBox1->isEnabled());
    EXPECT_TRUE(d.GroupBox2->isEnabled());
    EXPECT_EQ(d.Note(), QString());
}

TEST_F(FileDenomForm, ADenominationNeedsAFactorAboveZeroOtherThanOne)
{
    smallChart();
    TFileDenominForm& f = open(false);
    click(f.rbArchiveYes);
    struct Row {
        const char* Multiply;
        const char* Divide;
        bool Enabled;
    };
    // What counts is the quotient, not the two fields: 2 / 2 is refused just as 1 / 1 is, while 1
    // / 100 and 100 / 1 both pass. Zero and minus one stand for the factors that are not above
    // zero.
    for (const Row& r : {Row{"1", "1", false}, Row{"1", "100", true}, Row{"0", "1", false}, Row{"-1", "1", false},
                         Row{"2", "2", false}, Row{"100", "1", true}}) {
        type(f.niMultiply, QString::fromLatin1(r.Multiply));
        type(f.niDivide, QString::fromLatin1(r.Divide));
        EXPECT_EQ(f.ExecuteButton()->isEnabled(), r.Enabled) << r.Multiply << " / " << r.Divide;
    }
    // The last row left 100 / 1 with Execute enabled, so this shows the button being shut by a
    // lone sign. The text is set directly, which in a QLineEdit goes past any validator that might
    // stop the key.
    f.niMultiply->setText(QStringLiteral("-"));
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "a text that is no number";
    type(f.niMultiply, QStringLiteral("1"));
    type(f.niDivide, QStringLiteral("100"));
    // In this mode the account may be left empty, but one that is given has to pass the same test
    // of its group as in the euro mode. Clearing the field below opens Execute again.
    type(f.elCerrAcct, QStringLiteral("2710"));
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "an account given must be of equity";
    type(f.elCerrAcct, QString());
    EXPECT_TRUE(f.ExecuteButton()->isEnabled());
}

TEST_F(FileDenomForm, ADenominationRunsOnceAndAsksAgainForTheNextRun)
{
    smallChart();
    TFileDenominForm& f = open(false);
    click(f.rbArchiveYes);
    type(f.niDivide, QStringLiteral("100"));
    // Where the user put the window it stays, through the run that takes its close button away.
    f.move(321, 234);
    const QPoint place = f.pos();
    bool closed = true;
    // The timer can fire only while the run inside the click handles events. closed starts as
    // true, so a run that handles no events fails the check below just as one that lets the window
    // close.
    QTimer::singleShot(0, &f, [&] { closed = f.close(); });
    QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    EXPECT_FALSE(closed) << "a close during the run";
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.StatusText(), QStringLiteral("DUOMENYS DENOMINUOTI SĖKMINGAI."));
    EXPECT_TRUE(f.imOK->isVisible());
    EXPECT_FALSE(f.imFail->isVisible());
    // The divisor of 100 brings 100.00 down to 1.00, with the multiplier left as the form opened
    // with it.
    EXPECT_EQ(account("2710").BegBal, money(1));
    // The backup answer falls back to No after a run, which shuts Execute. A second click would
    // otherwise divide the same books by 100 once more.
    EXPECT_TRUE(f.rbArchiveNo->isChecked());
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(f.pos(), place);
    EXPECT_TRUE(vxtest::shownBesideGate(boxes).isEmpty());
    EXPECT_TRUE(f.close());
}

// After the euro run its dialog sat at the screen's corner with its title bar off the
// screen: taking the close button away made the window anew, and the window manager placed
// the new one. The window is kept through the run, at its place, within the work area.
TEST_F(FileDenomForm, RegressTheEuroRunKeepsItsWindowWhereTheUserPutIt)
{
    smallChart();
    TFileDenominForm& f = open(true);
    pick(f, kRounding);
    click(f.rbArchiveYes);
    const QRect area = f.screen()->availableGeometry();
    // The place is well off the corner of the work area, so a window put at the corner anew could
    // not pass for one that stayed.
    f.move(area.left() + 140, area.top() + 90);
    // Lets the window system carry out the move and settle the frame before the place is measured;
    // otherwise the comparison after the run could start from an outdated position.
    QApplication::processEvents();
    const QRect before = f.frameGeometry();
    // Kept just to compare the address. Changing a shown widget's window flags through QWidget
    // makes Qt create a new native window, and the same QWindow after the run shows that this did
    // not happen.
    const QWindow* window = f.windowHandle();
    bool closeButtonDuringTheRun = true;
    // Reads the flags of the native window, not those of the widget, at a moment inside the run.
    // The variable starts as true, so a timer that never fires makes the test fail.
    QTimer::singleShot(0, &f, [&] { closeButtonDuringTheRun = f.windowHandle()->flags() & Qt::WindowCloseButtonHint; });
    QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    EXPECT_TRUE(f.imOK->isVisible()) << f.StatusText().toStdString();
    EXPECT_FALSE(closeButtonDuringTheRun);
    EXPECT_EQ(f.windowHandle(), window);
    EXPECT_TRUE(f.windowHandle()->flags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(f.frameGeometry().topLeft(), before.topLeft());
    // frameGeometry includes the title bar, so this also fails when the bar alone lies off the
    // screen.
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    EXPECT_TRUE(f.close());
}

TEST_F(FileDenomForm, AMissingHeaderLeavesEveryFileAsItWasAndShowsTheFailure)
{
    smallChart();
    // A proper balanced entry stands beside the faulty line, so the books also hold something the
    // run could have converted before it failed.
    addTransaction("BENDR", 20141210, {{"2710", 1, 0}, {"5000", 0, 1}});
    // A line whose header number 999 belongs to no header. It is value-initialized, so the fields
    // not set here are zero.
    trans_detail_record_type orphan{};
    orphan.HeaderNo = 999;
    orphan.Account.setRaw("2710");
    orphan.Status = 'N';
    orphan.Bal.Debit = money(1);
    insert(dbGLTD, orphan);
    const QByteArray currencies = Currencies;
    makeConvertedFiles(*this);
    TFileDenominForm& f = open(true);
    // Both dumps are taken with the form already open and before the first click, so a difference
    // afterwards can come only from what the user's steps and the run have written.
    const std::string before = vxtest::companyDump(*this);
    const std::string shared = vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false});
    boxes.clear();
    click(f.rbArchiveYes);
    pick(f, kRounding);
    QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    EXPECT_EQ(vxtest::shownBesideGate(boxes), QStringList{QStringLiteral("ORŽ įrašo 999 nėra duomenų bazėje.")});
    EXPECT_TRUE(f.imFail->isVisible());
    EXPECT_FALSE(f.imOK->isVisible());
    EXPECT_TRUE(f.StatusText().isEmpty());
    EXPECT_EQ(vxtest::companyDump(*this), before);
    EXPECT_EQ(vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false}), shared);
    // The settings held in memory have to stay in litas as well. If the stores alone were
    // restored, the program would go on showing old amounts under the new currency.
    EXPECT_EQ(Currencies, currencies);
    EXPECT_EQ(vx::homeCurrencyCode(), QStringLiteral("LTL"));
}

// --- the whole changeover ----------------------------------------------------------------------

class EuroChangeover : public ::testing::TestWithParam<vxtest::Stores> {
protected:
    void SetUp() override
    {
        company = vxtest::companyOn(GetParam());
        periods2014(*company);
        makeConvertedFiles(*company);
    }
    void TearDown() override { delete form.data(); }

    TFileDenominForm& open()
    {
        form = new TFileDenominForm(&main_, true);
        form->setWindowFlag(Qt::Window);
        form->show();
        return *form;
    }
    static void execute(TFileDenominForm& f)
    {
        // Clicks Yes only when the answer is not yet given. The assertion below leaves this helper
        // alone and not the calling test, so callers check the form's status text after it.
        if (!f.BackupConfirmed())
            QTest::mouseClick(f.rbArchiveYes, Qt::LeftButton, {}, QPoint(6, f.rbArchiveYes->height() / 2));
        f.elCerrAcct->setText(QString::fromLatin1(kRounding));
        ASSERT_TRUE(f.ExecuteButton()->isEnabled());
        QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    }

    // Declared first and therefore destroyed last: main_ and whatever form still hangs on it are
    // gone before the company and its stores.
    std::unique_ptr<vxtest::RunCompany> company;
    QWidget main_;
    QPointer<TFileDenominForm> form;
};

TEST_P(EuroChangeover, EveryAccountEndsAtItsOldBalanceTimesTheFactorInCentsExactly)
{
    generateBooks(*company, 158, 60, 120);
    // Debt cards of a few lines each, whose converted lines need a rounding line now and then.
    std::map<std::string, std::int64_t> debtBefore;
    // A fixed seed, and plain remainders in place of a distribution: the standard lays down the
    // numbers of mt19937 but not those of its distributions, so the same cards come out on each
    // platform.
    std::mt19937 random(1158);
    for (int c = 0; c < 30; ++c) {
        drcr_header_record_type h{};
        h._Type = 'D';
        h.CtrlAcct.setRaw("A000");
        h.Code.setRaw("K" + QByteArray::number(c));
        company->insert(dbDCHD, h);
        // From one to seven lines a card, by the card's number: K0 has one, K6 has seven and K7
        // has one again. More lines mean more rounding to gather up.
        for (std::uint16_t n = 1; n <= 1 + c % 7; ++n) {
            drcr_line_record_type l{};
            l._Type = 'D';
            l.CtrlAcct = h.CtrlAcct;
            l.Code = h.Code;
            l.LineNo = n;
            // Each amount is a whole number of cents from 0.01 to 500.00, on the debit side for
            // about two cards' lines out of three. The right side of the assignment is evaluated
            // first, so the amount takes its random number before the side does.
            l.Date = 20141101 + n;
            (random() % 3 ? l.DB : l.CR) = std::int64_t(1 + random() % 50000) * 100;
            debtBefore[h.Code.raw().toStdString()] += l.DB - l.CR;
            company->insert(dbDCLN, l);
        }
    }
    // The cards' balances are expected to the money unit and not to the cent, hence false.
    const std::map<std::string, std::int64_t> debtExpected = expectedAfter(debtBefore, false);
    std::map<std::string, char> groups;
    const std::map<std::string, std::int64_t> old = balancesInStore(*company, &groups);
    // If the books did not balance beforehand, the check that debits equal credits afterwards
    // would say nothing about the run, so the test stops here.
    ASSERT_EQ(chartDifference(old, groups), 0) << "the generated books balance";
    const std::map<std::string, std::int64_t> expected = expectedAfter(old);
    const std::string shared = vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false});
    TFileDenominForm& f = open();
    company->boxes.clear();
    execute(f);
    ASSERT_EQ(f.StatusText(), QStringLiteral("DUOMENYS DENOMINUOTI SĖKMINGAI.")) << qPrintable(company->boxes.texts().join('\n'));
    EXPECT_TRUE(f.imOK->isVisible());
    EXPECT_EQ(vx::homeCurrencyCode(), QStringLiteral("EUR"));
    EXPECT_EQ(MoneyDisplayRate, vx::displayRateOfHome(QStringLiteral("EUR")));
    // The form goes first and then the files are closed, so that the checks below read what the
    // run has left in the store and not what a file still open might hold.
    delete form.data();
    company->closeFiles();

    const std::map<std::string, std::int64_t> now = balancesInStore(*company);
    EXPECT_EQ(chartDifference(now, groups), 0) << "debits equal credits after";
    std::map<char, std::int64_t> groupNow, groupExpected;
    for (const auto& [code, b] : now) {
        // The rounding account takes up the differences and so does not end at its old balance
        // times the factor. It is still pinned down: the chart adds up to zero, and the other
        // balances are each checked.
        if (code == kRounding)
            continue;
        EXPECT_EQ(b, expected.at(code)) << code << " old " << old.at(code);
        groupNow[groups[code]] += b;
        groupExpected[groups[code]] += expected.at(code);
    }
    EXPECT_EQ(groupNow, groupExpected) << "the trial balance per group";
    int euroEntries = 0;
    std::map<std::int32_t, std::int64_t> net;  // debits minus credits of each entry
    for (const QByteArray& b : company->records(dbGLTD)) {
        trans_detail_record_type l;
        std::memcpy(&l, b.constData(), sizeof l);
        net[l.HeaderNo] += l.Bal.Debit - l.Bal.Credit;
        EXPECT_EQ(l.Bal.Debit % 100, 0);
        EXPECT_EQ(l.Bal.Credit % 100, 0);
    }
    for (const QByteArray& b : company->records(dbGLTH)) {
        gl_trans_header_record_type h;
        std::memcpy(&h, b.constData(), sizeof h);
        if (h.Status == 'N') {
            EXPECT_EQ(net[h.HeaderNo], 0) << "unposted entry " << h.HeaderNo;
        }
        if (h.Journal.raw() == "EUR") {
            ++euroEntries;
            EXPECT_EQ(h.TransDate, 20141231);
            // The euro entries are numbered from 1 without a gap, in the order in which the
            // headers are read.
            EXPECT_EQ(h.TransNo, euroEntries);
        }
    }
    EXPECT_GE(euroEntries, 1);
    EXPECT_LE(euroEntries, 7);
    EXPECT_EQ(vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false}), shared) << "the shared rates";

    // Each card at its old sum times the factor, and its lines in cents with the rounding line
    // within half a cent of it.
    std::map<std::string, std::int64_t> debtLines;
    for (const QByteArray& b : company->records(dbDCLN)) {
        drcr_line_record_type l;
        std::memcpy(&l, b.constData(), sizeof l);
        const std::int64_t v = l.DB - l.CR;
        // The rounding line is taken as stored, since it exists to make up what the other lines
        // lose or gain when they are rounded to cents.
        debtLines[l.Code.raw().toStdString()] += l.Notes.raw() == "Apvalinimo paklaida" ? v : cents(v);
    }
    ASSERT_EQ(company->records(dbDCHD).size(), debtExpected.size());
    for (const QByteArray& b : company->records(dbDCHD)) {
        drcr_header_record_type h;
        std::memcpy(&h, b.constData(), sizeof h);
        const std::string code = h.Code.raw().toStdString();
        EXPECT_EQ(h.Balance, debtExpected.at(code)) << code;
        // In units of a hundredth of a cent: the gap may be 48 at the most, just under the 50 that
        // make half a cent.
        EXPECT_LT(std::llabs(debtLines[code] - h.Balance), 49) << code;
    }
}

TEST_P(EuroChangeover, EveryFailingWriteAndTheCommitLeaveBothStoresAsTheyWere)
{
    std::string shared;
    const int failures = vxtest::toolFaultLoop(
        *company,
        [&] {
            // Builds the starting state again from whatever an earlier attempt has left. The form
            // is deleted before the files are closed under it, and the currency goes back to litas
            // because a finished run leaves EUR, which the dialog would refuse.
            delete form.data();
            company->closeFiles();
            for (const db_type d : {dbACCT, dbGLTH, dbGLTD, dbGLJL, dbCUST})
                company->clearFile(d);
            company->putCurrencies(QStringLiteral("LTL"), {});
            generateBooks(*company, 7, 8, 4);
            // A customer with a balance gives the run an amount to convert outside the ledger, so
            // failures there are met too.
            customer_record_type c{};
            c.Code.setRaw("PIRK");
            c.Balance = company->money(100);
            company->insert(dbCUST, c);
            company->closeFiles();
            // Taken anew for each starting state, after the files are closed; the checks of a
            // failed attempt compare with this dump.
            shared = vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false});
        },
        [&]() -> vx::TMaintenanceToolForm* {
            delete form.data();
            return &open();
        },
        [&](vx::TMaintenanceToolForm& f) {
            // The cast holds because the form comes from the open() in the step before. A status
            // text marks the attempt that got through, which the last step checks; an empty one
            // marks a failure, and the checks below belong to it.
            execute(static_cast<TFileDenominForm&>(f));
            if (!static_cast<TFileDenominForm&>(f).StatusText().isEmpty())
                return;
            EXPECT_TRUE(static_cast<TFileDenominForm&>(f).imFail->isVisible());
            EXPECT_EQ(vx::homeCurrencyCode(), QStringLiteral("LTL")) << "the settings as stored";
            EXPECT_EQ(vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false}), shared);
        },
        [&] {
            EXPECT_EQ(form->StatusText(), QStringLiteral("DUOMENYS DENOMINUOTI SĖKMINGAI."));
            EXPECT_EQ(vx::homeCurrencyCode(), QStringLiteral("EUR"));
        });
    // Guards the loop itself: if the faults hardly reached the run's writes, the checks above
    // would pass without having tested much.
    EXPECT_GT(failures, 40);
}

TEST_P(EuroChangeover, AnotherDialogsWriteIsRefusedWhileTheRunHoldsItsTransaction)
{
    generateBooks(*company, 11, 8, 4);
    TFileDenominForm& f = open();
    // Set up before the run starts, so that its write to the customers falls inside the run. The
    // write has to be refused while the run itself still ends well.
    vxtest::WriteDuringRun other(&main_, dbCUST);
    execute(f);
    EXPECT_TRUE(other.Refused()) << qPrintable(other.Refusal);
    EXPECT_EQ(f.StatusText(), QStringLiteral("DUOMENYS DENOMINUOTI SĖKMINGAI."));
}

TEST_P(EuroChangeover, ForeignInvoicesAnsweredNeAreBroughtToLitasAtTheirDaysRateFirst)
{
    generateBooks(*company, 23, 8, 4);
    // Litas for one dollar from each day on; the slot's code and the invoices' in either case.
    for (const auto& [date, code, rate] : {std::tuple{20140101, "USD", 2.5f}, std::tuple{20140701, "usd", 2.0f}}) {
        currency_rates_record_type r{};
        r.Date = date;
        r.Origin[5].Picture.setRaw(code);
        r.Origin[5].Rate2015 = rate;
        company->insert(dbRATE, r);
    }
    struct Case {
        const char* Code;
        const char* Currency;
        std::int32_t Date;
        std::int64_t Amount;  // after: 100.00 at the day's rate, then in euros, four decimals
        double Price;         // after: 10 at the day's rate, then in euros
    };
    // For A1, 100.00 dollars at 2.5 are 250.00 litas, and divided by 3.4528 they are 72.4050
    // euros, stored as 724050. A3 is in litas already and is just divided, which gives 28.9620.
    const Case cases[] = {{"A1", "USD", 20140601, 724050, 25.0 / 3.4528},
                          {"A2", "usd", 20140801, 579240, 20.0 / 3.4528},
                          {"A3", "LTL", 20140801, 289620, 10.0 / 3.4528}};
    for (const Case& c : cases) {
        invoice_header_record_type h{};
        h.InvCode.setRaw(c.Code);
        h.Currency.setRaw(c.Currency);
        h.Date = c.Date;
        h.Amount = company->money(100);
        company->insert(dbINVC, h);
        invoice_detail_record_type l{};
        l.InvCode = h.InvCode;
        l.LineNo = 1;
        l.UnitSale.Price = 10.0;
        company->insert(dbINLN, l);
    }
    // The run meets the shared store as a program does: none of its files open before.
    company->closeFiles();
    const std::string shared = vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false});
    TFileDenominForm& f = open();
    company->boxes.clear();
    // The answers are used up in order: Yes for the first box and No for the question about
    // foreign invoices, which the check of the texts after the run expects as the second and last
    // box.
    company->boxes.queueAnswer(vx::mrYes);
    company->boxes.queueAnswer(vx::mrNo);
    execute(f);
    ASSERT_EQ(f.StatusText(), QStringLiteral("DUOMENYS DENOMINUOTI SĖKMINGAI.")) << qPrintable(company->boxes.texts().join('\n'));
    EXPECT_EQ(company->boxes.texts().mid(1), QStringList{vx::foreignInvoicesQuestion()});
    delete form.data();
    company->closeFiles();
    std::map<std::string, invoice_header_record_type> headers;
    for (const QByteArray& b : company->records(dbINVC)) {
        invoice_header_record_type h;
        std::memcpy(&h, b.constData(), sizeof h);
        headers[h.InvCode.raw().toStdString()] = h;
    }
    std::map<std::string, double> prices;
    for (const QByteArray& b : company->records(dbINLN)) {
        invoice_detail_record_type l;
        std::memcpy(&l, b.constData(), sizeof l);
        prices[l.InvCode.raw().toStdString()] = l.UnitSale.Price;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        // Stops before the lookups below, which would add an empty header for a missing code and
        // then report a wrong amount in place of a lost invoice.
        ASSERT_TRUE(headers.count(c.Code));
        EXPECT_EQ(headers[c.Code].Amount, c.Amount);
        EXPECT_EQ(headers[c.Code].Currency.raw(), "EUR");
        // Unit prices are doubles and are not rounded to any decimals, so they are compared within
        // a tiny tolerance, while the amounts above must match to the unit.
        EXPECT_NEAR(prices[c.Code], c.Price, 1e-12);
    }
    EXPECT_EQ(vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false}), shared) << "the shared rates";
}

// Gives the parameterized tests their store setups; each of them runs once per setup, under the
// name storeSetupName makes for it.
INSTANTIATE_TEST_SUITE_P(Stores, EuroChangeover, vxtest::storeSetups(), vxtest::storeSetupName);

}  // namespace file_denom_form_test

// The debt activity report on a small company of its own: opening, period and closing sums
// by card kind, the days at the period's edges, "Grąžintas skolas", the groups by
// attribute, the columns of each print choice and the account filter of the dialog; over
// generated books with cards of every kind written out of order, each customer's row against
// a walk over every line.
#include "debts/DrCrActv.h"

#include "CompanyGenerator.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "debts/DrCrLines.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "support/CustomerFiles.h"
#include "support/QtPrint.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <gtest/gtest.h>
#include <functional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
using vx::DebtActivityRequest;
using vxtest::units;

// The struct is filled by position, so this order of files must stay that of its members. It holds
// bare pointers to files that aCompany keeps, and the result serves only while that company lives.
// Both report fixtures below go through here.
vx::DebtReportFiles activityFilesOf(vxtest::RunCompany& aCompany)
{
    return {&aCompany.file(dbCUST), &aCompany.file(dbACCT), &aCompany.file(dbDCHD),
            &aCompany.file(dbDCLN), &aCompany.file(dbINVC), &aCompany.file(dbPCHD)};
}

// Every card's code and account, over the dates given.
DebtActivityRequest everyCardFromTo(TVexaBtrieve& aCards, int32_t aFrom, int32_t aTo)
{
    // The ranges come from the card file at the moment of the call. A test that adds a card must
    // therefore do so before asking for its request, or the new card can fall outside.
    const vx::DebtCardRanges r = vx::debtCardRanges(aCards);
    DebtActivityRequest a;
    a.FrCode = r.FrCode;
    a.ToCode = r.ToCode;
    a.FrAcct = r.FrAcct;
    a.ToAcct = r.ToAcct;
    a.FrDate = aFrom;
    a.ToDate = aTo;
    return a;
}

// A company of four customers whose amounts can be checked by hand. SetUp writes them in one
// transaction, request() asks for March 2024 over each card, build() runs the report and body()
// cuts its dump to the rows.
class DebtActivity : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        vx::TransactionScope written(file(dbCUST));
        // An invoice and its payment before the period.
        debts.addCustomer({"C1", "", 0, "VILNIUS"});
        // On a 'C' card the control account decides the side: a debit on 2410 counts as owed to
        // the company, while on 4430 it counts the other way. C1 keeps 100,00 in both opening
        // columns, because the two sides are never netted.
        debts.addCard('C', "2410", "C1");
        debts.addLine('C', "2410", "C1", 1, 20240210, units(100), 0);
        debts.addLine('C', "2410", "C1", 2, 20240220, 0, units(100));
        // The days at the edges of 1 to 31 March.
        debts.addCustomer({"C2", "", 0, "VILNIUS"});
        debts.addCard('C', "2410", "C2");
        // 2024 is a leap year, so 29 February is the last day before the period and these 10
        // belong to the opening sums.
        debts.addLine('C', "2410", "C2", 1, 20240229, units(10), 0);
        debts.addLine('C', "2410", "C2", 2, 20240301, units(50), 0);
        debts.addLine('C', "2410", "C2", 3, 20240331, 0, units(20));
        // One day past the period: 999 must turn up in no column, the closing ones included.
        debts.addLine('C', "2410", "C2", 4, 20240401, units(999), 0);
        // A supplier's purchase and its payment on a creditor account.
        debts.addCard('C', "4430", "C2");
        // Both 4430 lines change sides against 2410: the debit of 70 goes to "Mūsų" and the credit
        // of 30 to "Mums". With the 2410 lines the period of C2 is 50 + 30 = 80 and 20 + 70 = 90.
        debts.addLine('C', "4430", "C2", 1, 20240305, units(70), 0);
        debts.addLine('C', "4430", "C2", 2, 20240310, 0, units(30));
        // Kind 'D': a line below 0 owes the company; nothing left over.
        debts.addCustomer({"C3", "", 0, "KAUNAS"});
        debts.addCard('D', "4480", "C3");
        // A credit of 30 makes a net of -30, which a 'D' card prints in "Mums" with its minus
        // sign.
        debts.addLine('D', "4480", "C3", 1, 20240315, 0, units(30));
        debts.addCustomer({"C4", "", 0, "KAUNAS"});
        debts.addCard('D', "4480", "C4");
        // The two lines print as -40 and 40, a pair that adds up to 0. This is what the choice
        // without returned debts looks for; the 100 and 100 of C1 add up to 200 and do not
        // qualify.
        debts.addLine('D', "4480", "C4", 1, 20240210, units(40), 0);
        debts.addLine('D', "4480", "C4", 2, 20240220, 0, units(40));
        written.Commit();
    }

    vx::DebtReportFiles files() { return activityFilesOf(*this); }
    DebtActivityRequest request() { return everyCardFromTo(file(dbDCHD), 20240301, 20240331); }
    TReportGrids build(const DebtActivityRequest& aRequest, int* aCount = nullptr)
    {
        TReportGrids g;
        const int n = vx::buildDebtActivity(files(), aRequest, g, {});
        if (aCount)
            *aCount = n;
        return g;
    }
    // Takes everything from the "[body]" mark to the end of the dump, so title, formats and page
    // header do not have to be repeated in the tests that compare rows only.
    QString body(const DebtActivityRequest& aRequest)
    {
        const QString dump = vxtest::dumpReport(build(aRequest));
        return dump.mid(dump.indexOf(QStringLiteral("[body]")));
    }

    vxtest::CustomerFiles debts{*this};
    vx::MoneyDisplayRateScope books{0};
};

TEST_F(DebtActivity, OpeningPeriodAndClosingByCode)
{
    int count = 0;
    // Closing is opening plus period, column by column: C2 has 10 + 80 = 90 and 0 + 90 = 90. The
    // total adds the rows with their signs, so opening "Mums" is 100 + 10 - 40 = 70.
    EXPECT_TRUE(vxtest::reportMatches(build(request(), &count), uR"(
[title]
SKOLININKŲ (KREDITORIŲ) AKTYVUMO ATASKAITA
[columns]
TEXT | NUMBER0.00 | NUMBER0.00 | NUMBER0.00 | NUMBER0.00 | NUMBER0.00 | NUMBER0.00 | NUMBER0.00
[page header]
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | Kodas | 2024.03.01 |  |  |  |  | 2024.03.31
 |  | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 |  | Mums | Mūsų | Mums | Mūsų | Mums | Mūsų
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
[body]
 | C1 | 100,00 | 100,00 |  |  | 100,00 | 100,00
 | C2 | 10,00 |  | 80,00 | 90,00 | 90,00 | 90,00
 | C3 |  |  | -30,00 |  | -30,00
 | C4 | -40,00 | 40,00 |  |  | -40,00 | 40,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO | 70,00 | 140,00 | 50,00 | 90,00 | 120,00 | 230,00
)"_s));
    // The count is of customers shown; rules and the total row do not add to it.
    EXPECT_EQ(count, 4);
}

TEST_F(DebtActivity, WithoutReturnedDebtsTheBalancedPairsGo)
{
    DebtActivityRequest r = request();
    // Only C4 leaves, as each of its pairs adds up to 0. The total is taken over the rows that
    // remain: opening "Mums" rises from 70 to 110 when its -40 goes, and "Mūsų" falls from 140 to
    // 100.
    r.Returned = false;
    EXPECT_EQ(body(r), uR"([body]
 | C1 | 100,00 | 100,00 |  |  | 100,00 | 100,00
 | C2 | 10,00 |  | 80,00 | 90,00 | 90,00 | 90,00
 | C3 |  |  | -30,00 |  | -30,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO | 110,00 | 100,00 | 50,00 | 90,00 | 160,00 | 190,00
)"_s);
}

TEST_F(DebtActivity, ByAttributeWithGroupTotals)
{
    DebtActivityRequest r = request();
    // Groups follow the attribute, so KAUNAS comes before VILNIUS although its customers have the
    // later codes. The report's total is the same as by code, since group totals must not be added
    // into it again.
    r.ByAttribute = true;
    EXPECT_EQ(body(r), uR"([body]
 | C3 |  |  | -30,00 |  | -30,00
 | C4 | -40,00 | 40,00 |  |  | -40,00 | 40,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | KAUNAS | -40,00 | 40,00 | -30,00 |  | -70,00 | 40,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | C1 | 100,00 | 100,00 |  |  | 100,00 | 100,00
 | C2 | 10,00 |  | 80,00 | 90,00 | 90,00 | 90,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | VILNIUS | 110,00 | 100,00 | 80,00 | 90,00 | 190,00 | 190,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO | 70,00 | 140,00 | 50,00 | 90,00 | 120,00 | 230,00
)"_s);
    // A single group has only the report's total.
    r.FrCode = u"C1"_s;
    // C1 and C2 are both of VILNIUS, so a group total here would only repeat the row below it.
    r.ToCode = u"C2"_s;
    EXPECT_EQ(body(r), uR"([body]
 | C1 | 100,00 | 100,00 |  |  | 100,00 | 100,00
 | C2 | 10,00 |  | 80,00 | 90,00 | 90,00 | 90,00
 | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO | 110,00 | 100,00 | 80,00 | 90,00 | 190,00 | 190,00
)"_s);
}

// The account range applies when asked; the title names it.
TEST_F(DebtActivity, AnAccountRangeLeavesOtherCardsOut)
{
    DebtActivityRequest r = request();
    r.AccountFilter = true;
    // Equal ends give the title's singular form with one account; the range set further down gives
    // the plural form with both ends.
    r.FrAcct = r.ToAcct = u"2410"_s;
    const QString dump = vxtest::dumpReport(build(r));
    EXPECT_TRUE(dump.contains(u"[title]\nSKOLININKŲ (KREDITORIŲ) AKTYVUMO ATASKAITA\nKontrolinė sąskaita 2410\n"_s))
        << dump.toStdString();
    // Without its 4430 card C2 keeps 50 and 20 in the period, and closes at 10 + 50 = 60 and 20.
    EXPECT_TRUE(dump.contains(u"\n | C2 | 10,00 |  | 50,00 | 20,00 | 60,00 | 20,00\n"_s)) << dump.toStdString();
    // The only card of C3 is on 4480, so with no sums left the customer has no row at all.
    EXPECT_FALSE(dump.contains(u" | C3 "_s));
    r.ToAcct = u"4430"_s;
    EXPECT_TRUE(vxtest::dumpReport(build(r)).contains(u"Kontrolinės sąskaitos 2410..4430\n"_s));
}

TEST_F(DebtActivity, ColumnsForEachPrintChoice)
{
    // Seven columns are the empty one at the left and the six sums; the code and the name add one
    // each.
    const struct {
        bool code, name;
        int columns;
    } cases[] = {{true, false, 8}, {false, true, 8}, {true, true, 9}, {false, false, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        DebtActivityRequest r = request();
        r.Code = c.code;
        r.Name = c.name;
        // With C2 alone in the range the totals are its own sums, so the first must read 10,00 and
        // the last 90,00 whichever text columns are printed.
        r.FrCode = r.ToCode = u"C2"_s;
        const TReportGrids g = build(r);
        EXPECT_EQ(g.sgReportLines.ColCount(), c.columns);
        EXPECT_EQ(g.sgHeader.Cells(0, 0), c.code || c.name ? u"TEXT"_s : u"NUMBER0.00"_s);
        EXPECT_EQ(g.sgHeader.Cells(c.columns - 1, 0), u"NUMBER0.00"_s);
        // The total's label stands in column 1 unless the first sum takes it.
        const TStringGrid& b = g.sgReportLines;
        // The total stands in the last row but one. With neither code nor name there is no text
        // column, and column 1 already holds the opening "Mums".
        EXPECT_EQ(b.Cells(1, b.RowCount() - 2), c.code || c.name ? u"IŠ VISO"_s : u"10,00"_s);
        EXPECT_EQ(b.Cells(c.columns - 1, b.RowCount() - 2), u"90,00"_s);
    }
}

TEST_F(DebtActivity, AKindCCardOfAnAccountNotInTheChartStopsTheBuild)
{
    {
        vx::TransactionScope written(file(dbCUST));
        debts.addCustomer({"C5"});
        // The card has no lines, and still stops the build: a 'C' card cannot be put on a side
        // before its account's group is known. The request is made after the commit, so its range
        // takes in C5.
        debts.addCard('C', "9999", "C5");
        written.Commit();
    }
    try {
        build(request());
        // This records a failure without throwing, so a build that goes through cannot end in the
        // handler below and pass.
        ADD_FAILURE() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), u"sąskaitos 9999 nėra duomenų bazėje."_s);
    }
}

// Only the cards the report shows ask for their account's group.
TEST_F(DebtActivity, ACardOfAnAccountNotInTheChartOutsideTheRangeIsNotAsked)
{
    {
        vx::TransactionScope written(file(dbCUST));
        debts.addCustomer({"C5"});
        debts.addCard('C', "9999", "C5");
        // The line is dated inside the period, so if C5 were read after all its 5 would also move
        // the totals compared below.
        debts.addLine('C', "9999", "C5", 1, 20240305, units(5), 0);
        written.Commit();
    }
    DebtActivityRequest r = request();
    // C5 lies just past this end. The four customers and their totals must be those of the report
    // before the card was added.
    r.ToCode = u"C4"_s;
    int count = 0;
    const QString dump = vxtest::dumpReport(build(r, &count));
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(dump.contains(u"\n | IŠ VISO | 70,00 | 140,00 | 50,00 | 90,00 | 120,00 | 230,00\n"_s)) << dump.toStdString();
}

class DebtActivityForm : public DebtActivity {
protected:
    TDrCrActivityReportForm* open()
    {
        auto* f = new TDrCrActivityReportForm(&main);
        // Delivers at once what the constructor has posted to the form, as no event loop runs
        // here. The caller deletes the form returned.
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    QWidget main;
};

TEST_F(DebtActivityForm, TheAccountFilterIsOffWhileBothEditsHoldTheirOpeningTexts)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TDrCrActivityReportForm")), nullptr);
    TDrCrActivityReportForm* f = open();
    EXPECT_FALSE(f->Request().AccountFilter);
    const QString from = f->elFrAcct->text();
    f->elFrAcct->setText(u"4430"_s);
    EXPECT_TRUE(f->Request().AccountFilter);
    // Putting the first text back turns the filter off again, so the choice rests on comparing
    // texts and not on whether an edit was ever touched.
    f->elFrAcct->setText(from);
    EXPECT_FALSE(f->Request().AccountFilter);
    EXPECT_TRUE(f->Request().Returned);
    EXPECT_TRUE(f->cbCode->isChecked());
    EXPECT_FALSE(f->cbName->isChecked());

    QToolButton* print = f->Button(bbiPRINT);
    f->dtFrDate->setDate(QDate(2024, 3, 10));
    f->dtToDate->setDate(QDate(2024, 3, 1));
    // The check is called directly once both dates are set. A start of 10 March after an end of 1
    // March must block printing and mark the start date.
    f->dtDateChange();
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(f->dtFrDate->Color(), kDateErrorColor);
    // A period of a single day is valid: equal dates enable the button again.
    f->dtToDate->setDate(QDate(2024, 3, 10));
    f->dtDateChange();
    EXPECT_TRUE(print->isEnabled());
    delete f;
}

// The title states a narrowed account range only: the period, the codes and the options of a
// run name its file, so two runs of other choices never share one.
TEST_F(DebtActivityForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TDrCrActivityReportForm* f = open();
    // The opening texts are kept because one form serves all the runs, and each run must start
    // from the same choices.
    const QString frCode = f->elFrCode->text(), toCode = f->elToCode->text(), toAcct = f->elToAcct->text();
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // Every choice that a case below changes is set back first, and only then does aChoose
            // change its own. Otherwise a file could differ because of an earlier case. A new case
            // that touches another control needs its reset here.
            f->dtFrDate->setDate(QDate(2024, 3, 1));
            f->dtToDate->setDate(QDate(2024, 3, 31));
            f->elFrCode->setText(frCode);
            f->elToCode->setText(toCode);
            f->elToAcct->setText(toAcct);
            f->rgSort->button(0)->setChecked(true);
            f->rgPaid->button(0)->setChecked(true);
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"March", [] {}},
            {"February and March", [&] { f->dtFrDate->setDate(QDate(2024, 2, 1)); }},
            {"C2 alone", [&] {
                 f->elFrCode->setText(u"C2"_s);
                 f->elToCode->setText(u"C2"_s);
             }},
            {"the debtors' account", [&] { f->elToAcct->setText(u"2410"_s); }},
            {"by attribute", [&] { f->rgSort->button(1)->setChecked(true); }},
            {"without returned debts", [&] { f->rgPaid->button(1)->setChecked(true); }},
        });
    delete f;
}

// The fixed seed gives the same books on each run, so a failing row can be found again.
const vxbench::BooksSize kActivityBooks{.Accounts = 50, .Lines = 0, .Customers = 120, .DebtLines = 10, .Seed = 20240917};
constexpr const char* kDebtors = "1-2";    // the generator's control account, group 'T'
constexpr const char* kCreditors = "2-3";  // group 'N'

// Compares the report with a second way of computing it. SetUp fills the books, modelRows adds up
// each customer from plain lists of records, and reportRows brings the printed grid to the same
// text, so that the two lists can be compared row by row.
class DebtActivityBooks : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        vxbench::generateBooks(kActivityBooks);
        vx::TransactionScope written(file(dbCUST));
        TVexaBtrieve& customers = file(dbCUST);
        int i = 0;
        // Step reads go through the file in its physical order. Proprty is part of a key, and a
        // walk along that key could meet a record again after its update had moved it.
        for (bool ok = customers.StepFirstRecord(); ok; ok = customers.StepNextRecord(), ++i) {
            static const char* const kPlaces[] = {"VILNIUS", "KAUNAS", "ALYTUS"};
            static_cast<customer_record_type*>(customers.Data())->Proprty.setRaw(kPlaces[i % 3]);
            customers.UpdateRecord();
        }
        // Cards of every kind besides the generator's, their lines written round by round over
        // the customers, so that the file's order is not the customer key's; sub-cent amounts.
        struct Card {
            char Type;
            const char* Account;
            int Every;
        };
        // Every third customer gets the 'C' card, every fifth the 'D' and every seventh the 'L'.
        // K15 thus has two kinds on one account, which only the type tells apart, and K105 has all
        // three.
        const Card cards[] = {{'C', kCreditors, 3}, {'D', kCreditors, 5}, {'L', kDebtors, 7}};
        for (const Card& c : cards)
            for (int k = c.Every; k <= kActivityBooks.Customers; k += c.Every)
                debts.addCard(c.Type, c.Account, code(k).constData());
        uint32_t amount = 7;
        for (uint16_t line = 1; line <= 6; ++line)
            for (const Card& c : cards)
                for (int k = c.Every; k <= kActivityBooks.Customers; k += c.Every) {
                    // Unsigned arithmetic wraps by definition, so the series is the same
                    // everywhere. From 7 the first step gives 3429651764, whose remainder plus 1
                    // is 1651765, that is 165.1765. The added 1 keeps an amount from being 0.
                    amount = amount * 1103515245u + 12345u;
                    const int64_t a = int64_t(amount % 2000000) + 1;  // to 200.0000, in ten-thousandths
                    const int32_t date = 20240105 + 100 * int32_t((line * 2 + k) % 12);
                    debts.addLine(c.Type, c.Account, code(k).constData(), line, date, line % 2 ? a : 0, line % 2 ? 0 : a);
                }
        // Lines of a card nobody has.
        debts.addLine('C', kCreditors, code(2).constData(), 1, 20240505, vxtest::units(1000), 0);
        written.Commit();
    }

    static QByteArray code(int aCustomer) { return "K" + QByteArray::number(aCustomer); }

    // April to October leaves lines on both sides: January to March go to the opening sums,
    // November and December must be left out.
    DebtActivityRequest wholeRange() { return everyCardFromTo(file(dbDCHD), 20240401, 20241031); }

    template <class R>
    std::vector<R> along(db_type aDb, TKeyNumber aKey)
    {
        // The records are copied, since the next read puts its record in the same buffer. R must
        // be the record type of aDb; the cast does not check it.
        std::vector<R> out;
        TVexaBtrieve& f = file(aDb);
        f.SetKeyNumber(aKey);
        for (bool ok = f.FirstRecord(); ok; ok = f.NextRecord())
            out.push_back(*static_cast<const R*>(f.Data()));
        return out;
    }

    // The rows the report should print, each customer's from every line of its cards: what a
    // line owes the company goes to "Mums", what the company owes to "Mūsų", each rounded to
    // cents as the card's kind reads it; the customers in the order of aKey.
    QStringList modelRows(const DebtActivityRequest& aRequest, TKeyNumber aKey)
    {
        const auto lines = along<drcr_line_record_type>(dbDCLN, keys::DCLN::No);
        const auto cards = along<drcr_header_record_type>(dbDCHD, keys::DCHD::CodeCtrlAcctType);
        const auto byCode = along<customer_record_type>(dbCUST, keys::CUST::Code);
        std::map<QByteArray, char> groups;
        for (const account_record_type& a : along<account_record_type>(dbACCT, keys::ACCT::Code))
            groups[a.Code.raw()] = a.Group;
        std::vector<QByteArray> inRange;  // the codes from FrCode to ToCode in the code key's order
        bool in = false;
        for (const customer_record_type& c : byCode) {
            in = in || c.Code.text() == aRequest.FrCode;
            if (in)
                inRange.push_back(c.Code.raw());
            if (c.Code.text() == aRequest.ToCode)
                break;
        }
        QStringList rows;
        std::array<int64_t, 6> total{};
        for (const customer_record_type& c : along<customer_record_type>(dbCUST, aKey)) {
            if (std::find(inRange.begin(), inRange.end(), c.Code.raw()) == inRange.end())
                continue;
            std::array<int64_t, 6> d{};
            for (const drcr_header_record_type& h : cards) {
                if (h.Code.raw() != c.Code.raw())
                    continue;
                const QString account = h.CtrlAcct.text();  // the books' codes sort alike as text
                if (aRequest.AccountFilter && (account < aRequest.FrAcct || account > aRequest.ToAcct))
                    continue;
                for (const drcr_line_record_type& l : lines) {
                    if (l._Type != h._Type || l.Code.raw() != h.Code.raw() || l.CtrlAcct.raw() != h.CtrlAcct.raw() ||
                        l.Date > aRequest.ToDate)
                        continue;
                    const int64_t net = vx::drcrLineNet(l);
                    int64_t toUs = 0, byUs = 0;  // the line's amount in one of the two
                    switch (h._Type) {
                    case 'C': {
                        // On an account of another group the sign turns: a net of 70 becomes -70
                        // and is entered as 70 in byUs.
                        const int64_t owed = groups.at(h.CtrlAcct.raw()) == 'T' ? net : -net;  // a debtors' account
                        (owed > 0 ? toUs : byUs) = owed > 0 ? vx::roundedToCents(owed) : -vx::roundedToCents(owed);
                        break;
                    }
                    // A net of -30 stays -30 in toUs, and 40 goes to byUs as 40. The latter is
                    // rounded as a negative number and turned back, which matters if halves round
                    // differently by sign.
                    case 'D':  // below 0 owes the company, and stays below 0 there
                        (net <= 0 ? toUs : byUs) = net <= 0 ? vx::roundedToCents(net) : -vx::roundedToCents(-net);
                        break;
                    case 'L':
                        (net > 0 ? toUs : byUs) = net > 0 ? vx::roundedToCents(net) : -vx::roundedToCents(net);
                        break;
                    }
                    // Slots 0 and 1 are the opening pair, 2 and 3 the period, 4 and 5 the closing.
                    // A line dated FrDate itself belongs to the period.
                    const std::size_t at = l.Date < aRequest.FrDate ? 0 : 2;
                    d[at] += toUs;
                    d[at + 1] += byUs;
                }
            }
            // Closing adds amounts already rounded line by line, so the printed row always adds up
            // across.
            d[4] = d[0] + d[2];
            d[5] = d[1] + d[3];
            if (d == std::array<int64_t, 6>{})
                continue;
            if (!aRequest.Returned && d[0] + d[1] == 0 && d[2] + d[3] == 0 && d[4] + d[5] == 0)
                continue;
            QString row = c.Code.text();
            for (std::size_t i = 0; i < d.size(); ++i) {
                row += u" | "_s + Money2Text(d[i]);
                // Reached only by customers that are shown, so the total leaves out the rows
                // skipped above.
                total[i] += d[i];
            }
            rows << row;
        }
        QString row = u"IŠ VISO"_s;
        for (const int64_t v : total)
            row += u" | "_s + Money2Text(v);
        rows << row;
        return rows;
    }

    // The report's customer rows and its total, as modelRows gives them.
    QStringList reportRows(const DebtActivityRequest& aRequest)
    {
        TReportGrids g;
        vx::buildDebtActivity(activityFilesOf(*this), aRequest, g, {});
        const TStringGrid& b = g.sgReportLines;
        const QByteArray places = "VILNIUS KAUNAS ALYTUS";
        QStringList rows;
        for (int r = 0; r < b.RowCount(); ++r) {
            const QString first = b.Cells(1, r);
            // Generated codes are a K with digits, which no place name contains, so this drops no
            // customer. The total stays in, as modelRows ends with it too.
            if (first.isEmpty() || first.startsWith(u'-') || places.contains(first.toLatin1()))
                continue;  // the header's empty row, rules and group totals
            QString row = first;
            // Sums start in column 2 only while the code is printed without the name, as in all
            // the requests used here.
            for (int c = 2; c < b.ColCount(); ++c)
                row += u" | "_s + b.Cells(c, r);
            rows << row;
        }
        return rows;
    }

    vxtest::CustomerFiles debts{*this};
    vx::MoneyDisplayRateScope rate{0};
};

TEST_F(DebtActivityBooks, EveryCustomersRowIsTheSumOfItsCardsLines)
{
    DebtActivityRequest narrow = wholeRange();
    narrow.FrCode = u"K60"_s;
    narrow.ToCode = u"K69"_s;
    DebtActivityRequest creditors = wholeRange();
    creditors.AccountFilter = true;
    creditors.FrAcct = creditors.ToAcct = QString::fromLatin1(kCreditors);
    DebtActivityRequest byAttribute = wholeRange();
    byAttribute.ByAttribute = true;
    DebtActivityRequest unreturned = wholeRange();
    unreturned.Returned = false;
    DebtActivityRequest wide = wholeRange();  // most of the file, not all of it
    wide.FrCode = u"K2"_s;
    const struct {
        const char* what;
        DebtActivityRequest request;
        // The key in which the model walks the customers, to match the order of the printed rows.
        TKeyNumber order;
    } cases[] = {
        {"every customer", wholeRange(), keys::CUST::Code},
        {"a few customers", narrow, keys::CUST::Code},
        {"most customers", wide, keys::CUST::Code},
        {"one account", creditors, keys::CUST::Code},
        {"by attribute", byAttribute, keys::CUST::Proprty},
        {"without returned debts", unreturned, keys::CUST::Code},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList want = modelRows(c.request, c.order);
        // Keeps an empty model from agreeing with an empty report: at least five customers and the
        // total are wanted.
        ASSERT_GT(want.size(), 5);
        EXPECT_EQ(reportRows(c.request), want);
    }
    // Makes sure the books themselves are full enough: 120 customers and the total, 121 rows.
    EXPECT_EQ(modelRows(wholeRange(), keys::CUST::Code).size(), kActivityBooks.Customers + 1) << "every customer shown";
}

}  // namespace

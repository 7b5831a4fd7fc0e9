// The debt ageing report on a small company of its own: the buckets of the day counts, the
// boundaries, payments off the oldest amounts, the order by balance, the due dates, the
// account line of the dialog, and the buckets against a model script.
#include "debts/DrCr_Age.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/DrCr_Dat.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "shell/NumInput.h"
#include "shell/mmDropDownPanel.h"
#include "support/CustomerFiles.h"
#include "support/ModelScript.h"
#include "support/QtPrint.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <functional>

#include <cstring>
#include <random>

#ifndef VX_AGING_MODEL
#error "VX_AGING_MODEL names the model script"
#endif

namespace {

using namespace Qt::StringLiterals;
using vx::DebtAgingRequest;
using vxtest::units;

// The date lies well before today, so a report that counted back from today would show up at once:
// four buckets of 7 days from 15 June reach back to 19 May, and every line below would fall into
// the last, open-ended bucket.
constexpr int32_t kToDate = 20240331;  // today is 15 June

// Builds the small company that the tests share and runs the report on it without the dialog.
// SetUp stores customers, cards and lines, request() gives the choices covering them, and build()
// turns a request into the report's grids. A test changes the request or adds customers first,
// then compares the grids with literal text, so a new line in SetUp shifts the expected figures of
// several tests at once.
class DebtAging : public vxtest::RunCompanyTest {
protected:
    // The expected tables below depend on these amounts, their dates and the order in which the
    // lines are stored. The last of these matters because a payment is set off against the debts
    // already read when it comes up.
    void SetUp() override
    {
        addStandardLedger();
        vx::TransactionScope written(file(dbCUST));
        // Bounds 31, 24, 17, 10 and 3 March.
        debts.addCustomer({"A1", "", 0, "", "300 d."});
        debts.addInvoice("SF-A1", "A1", 20240324, 10);  // due 3 April
        debts.addCard('C', "2410", "A1");
        debts.addLine('C', "2410", "A1", 1, 20240324, units(100), 0, {.DocKind = dbINVC, .Doc = "SF-A1"});
        debts.addLine('C', "2410", "A1", 2, 20240101, units(200), 0, {.Doc = "X-1"});  // 300 days: 26 October
        debts.addLine('C', "2410", "A1", 3, 20240326, units(50), 0);
        debts.addLine('C', "2410", "A1", 4, 20240328, 0, units(120));
        // If this line were taken, the balance of A1 would be 1229 instead of 230.
        debts.addLine('C', "2410", "A1", 5, 20240401, units(999), 0);  // after the to-date
        // A payment larger than every bucket.
        debts.addCustomer({"A2"});
        debts.addCard('C', "2410", "A2");
        debts.addLine('C', "2410", "A2", 1, 20240305, units(40), 0);
        // The payment clears the 40 and the remaining -60 has no debt to come off, so it stays in
        // the bucket of its own date: 20 March, in the week from 24 back to 18 March.
        debts.addLine('C', "2410", "A2", 2, 20240320, 0, units(100));
        // A payment stored before the debts it pays: the buckets add up to 0.
        debts.addCustomer({"A3"});
        debts.addCard('C', "2410", "A3");
        // When this payment is read there is no debt yet, so -100 stays in the week of 25 March,
        // and the two debts that follow put +100 into the last bucket. The balance of 0 keeps the
        // customer off the printed rows, yet both figures still reach the totals row.
        debts.addLine('C', "2410", "A3", 1, 20240325, 0, units(100));
        debts.addLine('C', "2410", "A3", 2, 20240301, units(50), 0);
        debts.addLine('C', "2410", "A3", 3, 20240302, units(50), 0);
        // What the company owes.
        debts.addCustomer({"A4"});
        debts.addCard('D', "4480", "A4");
        // A debit on a card of type 'D' counts against the company, so this 30 is printed as -30.
        debts.addLine('D', "4480", "A4", 1, 20240312, units(30), 0);
        // Equal balances.
        debts.addCustomer({"B2X"});
        // B2X is stored before B1X although its code sorts after it. With 100 each, the report has
        // to order equal balances by code and not by storage order. The card type 'L' also differs
        // from the 'C' of the others and is listed the same way.
        debts.addCard('L', "2410", "B2X");
        debts.addLine('L', "2410", "B2X", 1, 20240330, units(100), 0);
        debts.addCustomer({"B1X"});
        debts.addCard('C', "2410", "B1X");
        debts.addLine('C', "2410", "B1X", 1, 20240330, units(100), 0);
        written.Commit();
    }

    vx::DebtReportFiles files()
    {
        return {&file(dbCUST), &file(dbACCT), &file(dbDCHD), &file(dbDCLN), &file(dbINVC), &file(dbPCHD)};
    }
    // Takes the widest code and account ranges found on the cards, so a test narrows only what it
    // is about. The ranges are read at the time of the call, so customers added beforehand are
    // covered as well. Address and phone are switched off to keep the name column down to the
    // plain name, and the day counts stay at their default.
    DebtAgingRequest request()
    {
        const vx::DebtCardRanges r = vx::debtCardRanges(file(dbDCHD));
        DebtAgingRequest a;
        a.FrCode = r.FrCode;
        a.ToCode = r.ToCode;
        a.FrAcct = r.FrAcct;
        a.ToAcct = r.ToAcct;
        a.ToDate = kToDate;
        a.Address = a.Phone = false;
        return a;
    }
    // The number handed back through aCount is the report's own count of customers taken, which
    // can be higher than the number of printed rows.
    TReportGrids build(const DebtAgingRequest& aRequest, int* aCount = nullptr)
    {
        TReportGrids g;
        const int n = vx::buildDebtAging(files(), aRequest, g, {});
        if (aCount)
            *aCount = n;
        return g;
    }

    vxtest::CustomerFiles debts{*this};
    vx::MoneyDisplayRateScope books{0};
};

// Rows run from the highest balance to the lowest, so the negative ones stand last. The totals row
// is more than the sum of the rows shown: the first bucket prints 50, 100 and 100, which is 250,
// and the -100 of A3 makes it 150; the last prints 80, and the +100 of A3 makes it 180. Across the
// row 150 + 40 - 30 + 180 gives the total of 340.
TEST_F(DebtAging, BucketsOfSevenDaysFromTheToDate)
{
    int count = 0;
    EXPECT_TRUE(vxtest::reportMatches(build(request(), &count), uR"(
[title]
ĮMONĖS SKOLININKAI
[columns]
[page header]
 | -------- | ------------------------------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 |   Kodas  |  Klientas                       |   Skola    | 2024.03.31 | 2024.03.24 | 2024.03.17 | 2024.03.10 | 2024.03.03
 |          |                                 | 2024.03.31 | 2024.03.25 | 2024.03.18 | 2024.03.11 | 2024.03.04 |           
 | -------- | ------------------------------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
[body]
 | A1 | Klientas A1 | 230,00 | 50,00 | 100,00 |  |  | 80,00
 | B1X | Klientas B1X | 100,00 | 100,00
 | B2X | Klientas B2X | 100,00 | 100,00
 | A4 | Klientas A4 | -30,00 |  |  | -30,00
 | A2 | Klientas A2 | -60,00 |  | -60,00
 | -------- | ------------------------------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO: |  | 340,00 | 150,00 | 40,00 | -30,00 |  | 180,00
)"_s));
    // Five customers are printed and A3 is the sixth.
    EXPECT_EQ(count, 6);  // A3 is taken, not printed
}

// Term adds an undated column in front of the buckets for what falls due after the to-date. The
// 300 days of A1 carry even its line of 26 March, which has no document, past 31 March, so its
// whole 230 stands there. Customers without terms keep the buckets of their line dates. A3 again
// shows only in the totals: 200 - 100 gives 100 in the first dated bucket, and its 100 makes up
// the last one.
TEST_F(DebtAging, DueDatesAfterTheToDateAreNotYetDue)
{
    DebtAgingRequest r = request();
    r.Term = true;
    EXPECT_TRUE(vxtest::reportMatches(build(r), uR"(
[title]
ĮMONĖS SKOLININKAI
[columns]
[page header]
 | -------- | ------------------------------- | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 |   Kodas  |  Klientas                       |   Skola    |            | 2024.03.31 | 2024.03.24 | 2024.03.17 | 2024.03.10 | 2024.03.03
 |          |                                 | 2024.03.31 |            | 2024.03.25 | 2024.03.18 | 2024.03.11 | 2024.03.04 |           
 | -------- | ------------------------------- | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
[body]
 | A1 | Klientas A1 | 230,00 | 230,00
 | B1X | Klientas B1X | 100,00 |  | 100,00
 | B2X | Klientas B2X | 100,00 |  | 100,00
 | A4 | Klientas A4 | -30,00 |  |  |  | -30,00
 | A2 | Klientas A2 | -60,00 |  |  | -60,00
 | -------- | ------------------------------- | ---------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO: |  | 340,00 | 230,00 | 100,00 | -60,00 | -30,00 |  | 100,00
)"_s));
}

// Each bucket starts the day before the previous one ended: 1 day is 31 March alone, 30 days run
// from 30 back to 1 March, and 60 days from 29 February back to 1 January. A count of 0 gives an
// empty bucket whose heading has its two dates crossed, 29 February over 1 March, and the next
// bucket starts at the same 29 February. Here A3 lies within one bucket and nets to 0, so the
// totals equal the printed rows.
TEST_F(DebtAging, OtherDayCountsAndAnAccountLine)
{
    DebtAgingRequest r = request();
    r.Days = {1, 30, 0, 60};
    r.AccountLine = true;
    // With both ends on one account the title names that account. The range also drops A4, whose
    // card is on 4480, so the total is 340 + 30 = 370.
    r.FrAcct = r.ToAcct = u"2410"_s;
    EXPECT_TRUE(vxtest::reportMatches(build(r), uR"(
[title]
ĮMONĖS SKOLININKAI
Kontrolinė sąskaita 2410
[columns]
[page header]
 | -------- | ------------------------------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 |   Kodas  |  Klientas                       |   Skola    | 2024.03.31 | 2024.03.30 | 2024.02.29 | 2024.02.29 | 2023.12.31
 |          |                                 | 2024.03.31 | 2024.03.31 | 2024.03.01 | 2024.03.01 | 2024.01.01 |           
 | -------- | ------------------------------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
[body]
 | A1 | Klientas A1 | 230,00 |  | 150,00 |  | 80,00
 | B1X | Klientas B1X | 100,00 |  | 100,00
 | B2X | Klientas B2X | 100,00 |  | 100,00
 | A2 | Klientas A2 | -60,00 |  | -60,00
 | -------- | ------------------------------- | ---------- | ---------- | ---------- | ---------- | ---------- | ----------
 | IŠ VISO: |  | 370,00 |  | 290,00 |  | 80,00
)"_s));
}

// The same debt and payment on a debtor's and on a creditor's card: the payment comes off the
// oldest debt on both sides, where the creditor's rest used to land in the newest bucket.
TEST_F(DebtAging, APaymentComesOffTheOldestDebtOnACreditorsCardToo)
{
    {
        vx::TransactionScope written(file(dbCUST));
        debts.addCustomer({"K1"});
        debts.addCard('C', "2410", "K1");
        // The same two amounts go to both cards, 100 on 1 February and 30 paid on 30 March. Set
        // off against the oldest debt they leave a single 70 in the last bucket, and the two rows
        // may differ in sign only. A payment left in its own week would show as 30 in the first
        // bucket beside 100 in the last.
        debts.addLine('C', "2410", "K1", 1, 20240201, units(100), 0);
        debts.addLine('C', "2410", "K1", 2, 20240330, 0, units(30));
        debts.addCustomer({"K2"});
        debts.addCard('D', "4480", "K2");
        debts.addLine('D', "4480", "K2", 1, 20240201, units(100), 0);
        debts.addLine('D', "4480", "K2", 2, 20240330, 0, units(30));
        written.Commit();
    }
    DebtAgingRequest r = request();
    r.FrCode = u"K1"_s;
    r.ToCode = u"K2"_s;
    const QString report = vxtest::dumpReport(build(r));
    // The search starts at the body, and each expected row includes its line breaks, so an extra
    // bucket at the end of the row makes the match fail.
    const QString body = report.mid(report.indexOf(u"[body]"_s));
    EXPECT_TRUE(body.contains(u"\n | K1 | Klientas K1 | 70,00 |  |  |  |  | 70,00\n"_s)) << body.toStdString();
    EXPECT_TRUE(body.contains(u"\n | K2 | Klientas K2 | -70,00 |  |  |  |  | -70,00\n"_s)) << body.toStdString();
}

// The debtor's text joins the ticked parts: the name, each address line that is not empty,
// the phone.
TEST_F(DebtAging, TheDebtorsTextJoinsItsTickedParts)
{
    {
        TVexaBtrieve& cust = file(dbCUST);
        vx::TransactionScope written(cust);
        const code_type code = vx::codeOf("B1X");
        // The record has to be found first, because the edits below go through a reference into
        // the file's current record and UpdateRecord writes that record back.
        ASSERT_TRUE(vx::findEqual(cust, keys::CUST::Code, code.Chars, sizeof code.Chars));
        auto& c = vx::rec<customer_record_type>(cust);
        c.Location.Address[0].setText(u"Gedimino pr. 1"_s);
        c.Location.Address[2].setText(u"Vilnius"_s);
        String2Data(u"852123456"_s, cust, 9, &c);
        cust.UpdateRecord();
        written.Commit();
    }
    DebtAgingRequest r = request();
    // With one customer in the range, row 0 of the body is that customer, and column 2 holds the
    // joined text.
    r.FrCode = r.ToCode = u"B1X"_s;
    const struct {
        bool name, address, phone;
        const char* text;
    } cases[] = {
        {true, true, true, "Klientas B1X, Gedimino pr. 1, Vilnius, "},
        {false, true, false, "Gedimino pr. 1, Vilnius"},
        {true, false, false, "Klientas B1X"},
        {false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        r.Name = c.name;
        r.Address = c.address;
        r.Phone = c.phone;
        const QString text = build(r).sgReportLines.Cells(2, 0);
        if (c.phone) {  // the phone as its picture shows it
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.text))) << text.toStdString();
            // The first case ends in a comma and a space, so the text must also be longer than
            // that prefix, or a missing phone would pass.
            EXPECT_GT(text.size(), int(std::strlen(c.text)));
        } else {
            EXPECT_EQ(text, QString::fromUtf8(c.text));
        }
    }
}

// Feeds the input to the model script and gives back its output lines. The first input line holds
// the to-date and the four day counts; each further line holds a code, a date, a side and a signed
// amount.
QList<QByteArray> runAgingModel(const QByteArray& aInput)
{
    return vxtest::runModelScript(QStringLiteral(VX_AGING_MODEL), aInput);
}

// Random debtors' and creditors' cards, their lines stored out of date order: every printed
// customer's buckets against a plain model, for two to-dates.
TEST_F(DebtAging, BucketsAgreeWithAPlainModel)
{
    // A fresh seed is drawn for each run unless VX_DEBTS_SEED sets one. The trace prints the seed
    // with any failure, so the same company can be built again.
    const char* fixed = std::getenv("VX_DEBTS_SEED");
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("VX_DEBTS_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    struct Line {
        QByteArray Code;
        int32_t Date;
        char Side;
        int64_t Amount;
    };
    std::vector<Line> lines;
    {
        vx::TransactionScope written(file(dbCUST));
        for (int k = 1; k <= 40; ++k) {
            const QByteArray code = "R" + QByteArray::number(k).rightJustified(3, '0');
            debts.addCustomer({code.constData()});
            // Every fourth customer is a creditor: R004, R008 and so on up to R040, ten of the
            // forty.
            const bool debtor = k % 4 != 0;
            const char type = debtor ? 'C' : 'D';
            const char* account = debtor ? "2410" : "4480";
            debts.addCard(type, account, code.constData());
            const int n = pick(1, 12);
            for (int l = 1; l <= n; ++l) {
                // Adding 0 to 27 days to the first of February, March or April always gives a real
                // date, as February has at least 28 days. April lines lie after both to-dates, so
                // the cut-off is tested too.
                const int32_t date = 20240201 + 100 * pick(0, 2) + pick(0, 27);
                const int64_t amount = int64_t(pick(1, 5000)) * 100;
                // Two of the three equally likely values make a debit, so debts outnumber payments
                // on average, but a customer can still end up overpaid.
                const bool db = pick(0, 2) != 0;
                debts.addLine(type, account, code.constData(), uint16_t(l), date, db ? amount : 0, db ? 0 : amount);
                const int64_t net = db ? amount : -amount;
                // The model receives amounts already signed as the report shows them: a debit of
                // 50 is +50 for a debtor and -50 for a creditor. The side goes along because the
                // sign alone does not tell a payment from a debt.
                lines.push_back({code, date, debtor ? 'T' : 'l', debtor ? net : -net});
            }
        }
        written.Commit();
    }
    for (int32_t toDate : {20240331, 20240315}) {
        SCOPED_TRACE(toDate);
        DebtAgingRequest r = request();
        r.FrCode = u"R001"_s;
        r.ToCode = u"R040"_s;
        r.ToDate = toDate;
        // Four different lengths make a swapped or repeated day count visible. From 31 March the
        // buckets begin on 27 March, 18 March, 4 March and 13 February, and the last takes
        // everything earlier.
        r.Days = {5, 9, 14, 20};
        QByteArray input = QByteArray::number(toDate) + ",5,9,14,20\n";
        // Later lines are dropped here, so the model needs no cut-off of its own. The rest keep
        // their stored order, which decides what a payment finds to come off.
        for (const Line& l : lines)
            if (l.Date <= toDate)
                input += l.Code + ',' + QByteArray::number(l.Date) + ',' + l.Side + ',' + QByteArray::number(l.Amount) + '\n';
        std::map<QString, QStringList> want;
        for (const QByteArray& row : runAgingModel(input)) {
            const QList<QByteArray> f = row.split(',');
            // A model line is the code followed by five bucket amounts. The check comes before the
            // fields are indexed, so an error text from the script stops the test with that text
            // shown.
            ASSERT_EQ(f.size(), 6) << row.toStdString();
            QStringList cells;
            for (int i = 1; i < 6; ++i)
                cells << Money2Text(f[i].toLongLong());
            want[QString::fromLatin1(f[0])] = cells;
        }
        const TReportGrids g = build(r);
        std::map<QString, QStringList> got;
        const TStringGrid& b = g.sgReportLines;
        for (int row = 0; row < b.RowCount(); ++row) {
            const QString code = b.Cells(1, row);
            // Leaves out the ruled line and the totals row, whose code cells do not begin with R.
            if (!code.startsWith(u'R'))
                continue;
            QStringList cells;
            // Columns 4 to 8 are the five buckets, after the code, the name and the balance. With
            // Term set there would be one more column and these numbers would no longer fit.
            for (int c = 4; c < 9; ++c)
                cells << b.Cells(c, row);
            got[code] = cells;
        }
        // Comparing whole maps also catches a customer that appears on one side only, so the model
        // has to leave out the same customers as the report.
        EXPECT_EQ(got, want);
    }
}

// ---- the dialog ----

class DebtAgingForm : public DebtAging {
protected:
    // The events posted while the dialog was being made are delivered before it is returned, so
    // the tests work with a dialog whose delayed set-up has run. The dialog belongs to main, and
    // the tests delete it themselves while the company's files are still there.
    TDrCrAgingReportForm* open()
    {
        auto* f = new TDrCrAgingReportForm(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    // Finds the report viewers among the children of main. Deleting a viewer takes it off this
    // list, so tests delete each one before they count again.
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    QWidget main;
};

TEST_F(DebtAgingForm, RegressTheAccountLineStatesANarrowedRangeAtEveryRun)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TDrCrAgingReportForm")), nullptr);
    TDrCrAgingReportForm* f = open();
    EXPECT_EQ(f->Request().Days, (std::array<int, 4>{7, 7, 7, 7}));
    f->dtToDate->setDate(QDate(2024, 3, 31));
    // Runs the report through the dialog and returns the part of the dump before the columns,
    // which is where an account line would stand. The viewer is deleted each time so that the
    // count of 1 holds for the next run.
    auto titleOfRun = [&] {
        f->F10Click();
        EXPECT_EQ(viewers().size(), 1);
        // A lambda that returns a value cannot use ASSERT, so the empty list is caught by hand
        // before front() is called on it.
        if (viewers().isEmpty())
            return QString();
        TReportForm* v = viewers().front();
        EXPECT_EQ(v->ReportNo, vx::kDebtAgingReport);
        EXPECT_TRUE(v->windowTitle().startsWith(u"Skolų senumo ataskaita ("_s));
        const QString dump = vxtest::dumpReport(v->Grids);
        delete v;
        return dump.left(dump.indexOf(u"[columns]"_s));
    };
    EXPECT_FALSE(titleOfRun().contains(u"Kontrolin"_s));
    const QString offered = f->elToAcct->text();
    // The cards lie on 2410 and 4480, so lowering the upper end to 2410 leaves a single account
    // although the lower end is untouched.
    f->elToAcct->setText(u"2410"_s);
    EXPECT_TRUE(titleOfRun().contains(u"Kontrolinė sąskaita 2410"_s));
    // The same narrowed range again still lists one account, and says so.
    EXPECT_TRUE(titleOfRun().contains(u"Kontrolinė sąskaita 2410"_s));
    // Going back to the offered range must also take the line away, so the title follows the
    // fields of the current run and nothing remembered from the run before.
    f->elToAcct->setText(offered);
    EXPECT_FALSE(titleOfRun().contains(u"Kontrolin"_s));
    delete f;
}

// Each run's file is named by what it covered: a narrowed account range (which the title states
// at every run), another date, other codes, other day counts or the due dates make files of
// their own.
TEST_F(DebtAgingForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TDrCrAgingReportForm* f = open();
    // Read before any case touches the fields, since these texts are what offer() puts back.
    const QStringList offered{f->elFrCode->text(), f->elToCode->text(), f->elFrAcct->text(), f->elToAcct->text()};
    // Puts every choice back to one starting point, so each case differs from the first in a
    // single choice and a new file can be laid to that choice alone.
    const auto offer = [&] {
        f->dtToDate->setDate(QDate(2024, 3, 31));
        f->elFrCode->setText(offered[0]);
        f->elToCode->setText(offered[1]);
        f->elFrAcct->setText(offered[2]);
        f->elToAcct->setText(offered[3]);
        for (TNumInp* n : f->niAging)
            n->setValue(7);
        f->rgTerm->button(0)->setChecked(true);
    };
    // The reset comes before the case's own change; the other way round it would wipe the change
    // out and every run would be the same.
    const auto run = [&](const std::function<void()>& aChoose) {
        offer();
        aChoose();
        f->F10Click();
        return files.exportedFrom(main);
    };
    const std::vector<vxtest::ViewerFiles::Case> cases = {
        {"the offer", [] {}},
        {"account 2410", [&] { f->elToAcct->setText(u"2410"_s); }},
        {"another date", [&] { f->dtToDate->setDate(QDate(2024, 3, 30)); }},
        {"customer A1", [&] { f->elToCode->setText(u"A1"_s); }},
        {"thirty days a bucket",
         [&] {
             for (TNumInp* n : f->niAging)
                 n->setValue(30);
         }},
        {"by due dates", [&] { f->rgTerm->button(1)->setChecked(true); }},
    };
    files.expectOwnFiles(run, cases);
    // A narrowed range run again keeps its title's account line, and so its file.
    const QString account = files.opened().value(1);
    EXPECT_EQ(run(cases[1].second), account);
    delete f;
}

// As a user meets the dialog: Print lit from the start, the to-date shown, a
// typed date replacing it rather than running on after it, and an emptied date refused.
TEST_F(DebtAgingForm, PrintIsLitTheDateShownAndTypingReplacesIt)
{
    TDrCrAgingReportForm* f = open();
    f->show();
    QApplication::setActiveWindow(f);
    QToolButton* print = f->Button(bbiPRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    TMyDateTimePicker* picker = f->dtToDate->GetControl();
    EXPECT_EQ(picker->text(), IntDate2Str4(TodayDate));

    // The click lands near the left edge, at the start of the shown date, and gives the field
    // focus. Typing from there has to overwrite the date that is already present.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(4, picker->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(picker->hasFocus());
    QTest::keyClicks(picker, IntDate2Str4(kToDate));
    EXPECT_EQ(picker->text(), IntDate2Str4(kToDate));
    EXPECT_EQ(f->Request().ToDate, kToDate);

    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_EQ(viewers().size(), 1);
    // Removed so that the empty list at the end proves that the refused run opened no viewer.
    delete viewers().front();

    QTest::keyClick(picker, Qt::Key_Delete);
    // The button stays enabled with the date empty; the refusal comes as a message when it is
    // pressed.
    EXPECT_TRUE(print->isEnabled());
    // Earlier messages are cleared so that the comparison sees just what this press brings up.
    boxes.clear();
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{u"<Iki datos> laukas turi būti užpildytas."_s});
    EXPECT_TRUE(viewers().isEmpty());
    delete f;
}

// F2 on the shown dialog, as a person presses it, runs the report once: one viewer.
TEST_F(DebtAgingForm, RegressF2RunsTheReportOnce)
{
    TDrCrAgingReportForm* f = open();
    f->show();
    QApplication::setActiveWindow(f);
    f->dtToDate->setDate(QDate(2024, 3, 31));
    // Counts the button's clicks as well as the viewers, so a second start shows even if it leaves
    // no second viewer behind.
    int runs = 0;
    QObject::connect(f->Button(bbiPRINT), &QToolButton::clicked, f, [&] {
        // A runaway repeat is stopped here rather than running on for minutes.
        if (++runs > 3)
            f->Button(bbiPRINT)->setEnabled(false);
    });
    // The key goes to the widget that has the focus, as real typing would, and to the dialog
    // itself if none has it.
    QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(f);
    QTest::keyClick(at, Qt::Key_F2);
    // Clicks still waiting in the event queue are delivered before the count is read, otherwise a
    // late repeat would be missed.
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(viewers().size(), 1);
    qDeleteAll(viewers());
    delete f;
}

TEST_F(DebtAgingForm, ClosingTheDialogDuringABuildClosesViewerAndDialog)
{
    // A guarded pointer is needed because closing may destroy the dialog; it then turns null
    // instead of dangling.
    QPointer<TDrCrAgingReportForm> f = open();
    f->show();
    // A timer of 0 fires the next time events are processed, which here has to happen inside
    // F10Click, so the close arrives while the report is being built.
    QTimer::singleShot(0, f, [f] { f->close(); });
    f->F10Click();
    // Objects marked for later deletion are destroyed here, as no event loop is running to do it;
    // without this call a viewer already given up could still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(!f || !f->isVisible());
    // Deletes the dialog if it was merely hidden. If it is already gone the pointer is null, and
    // deleting null does nothing.
    delete f.data();
}

}  // namespace

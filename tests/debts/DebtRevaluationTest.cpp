// The revaluation of foreign-currency debts over the standard company's cards: the line a
// card in dollars gets and its header's balance, nothing on a second run at the same rates,
// a rate not dated on the day, the proposal that balances, failed writes and kills that leave
// every card as it was; over generated books, the lines and the error of a walk in balance order.
#include "debts/DebtRevaluation.h"

#include "CompanyGenerator.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/MyErrors.h"
#include "data/Rate_Dat.h"
#include "data/lBtrErr.h"
#include "debts/DebtCardFixture.h"
#include "debts/DrCr_Rcr.h"
#include "ledger/GlEntry.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "support/CustomerFiles.h"
#include "support/FaultLoop.h"
#include "support/KillRun.h"
#include "support/StoreDump.h"
#include "support/StoreRunKill.h"
#include "support/PackedField.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using vxtest::units;

// The cards' stored balances as a save leaves them: the run passes over a card of 0.
void storeCardBalances(TVexaBtrieve& aDchd, TVexaBtrieve& aDcln)
{
    // The cards are stepped through in file order because Balance is itself a key: walking that
    // key while changing it could meet a card twice or miss one.
    for (bool ok = aDchd.StepFirstRecord(); ok; ok = aDchd.StepNextRecord()) {
        // h lies in the file's own record buffer, so the new Balance is what UpdateRecord writes.
        // The lines are read through the other file and leave this buffer alone.
        auto& h = *static_cast<drcr_header_record_type*>(aDchd.Data());
        TDrCrLineCollection lines(1, false, 1);
        vx::loadCardLines(aDcln, vx::cardKeyOf(h), lines, aDcln.RecordCount());
        h.Balance = vx::cardBalance(lines);
        aDchd.UpdateRecord();
    }
}

class DebtRevaluation : public vxtest::DebtCardFixture {
protected:
    void SetUp() override
    {
        // The base SetUp must come first, since it makes the cards whose balances are stored at
        // the end. The rate of 1,25 is dated on the day of the runs that succeed; without it they
        // would be refused.
        DebtCardFixture::SetUp();
        debts.addRate(20240401, {{"USD", 1.25f}});
        storeCardBalances(file(dbDCHD), file(dbDCLN));
    }
    vx::RevaluationResult run(int32_t aDate, bool aRecord = true, bool aPropose = true)
    {
        // aRecord asks for the lines to be written and aPropose for the ledger proposal; the tests
        // use either one without the other.
        return vx::revalueDebts(aDate, aRecord, aPropose, {file(dbDCHD), file(dbDCLN), file(dbACCT), file(dbRATE)});
    }
    const drcr_line_record_type* revaluationLine(const char* aAccount, const char* aCode)
    {
        // A revaluation line is known by its notes text. The result points into lines_ and is
        // invalid after the next call; nullptr means that the card has no such line.
        lines_ = stored(aAccount, aCode);
        for (const drcr_line_record_type& l : lines_)
            if (l.Notes.text() == vx::kRevaluationNotes)
                return &l;
        return nullptr;
    }
    std::vector<drcr_line_record_type> lines_;
};

TEST_F(DebtRevaluation, DollarCardGetsItsDifferenceAndItsBalanceFollows)
{
    // 100 USD booked as 92,59 are 99,9972 USD at the card's 1,08 and worth 79,9978 at 1,25.
    const vx::RevaluationResult r = run(20240401);
    EXPECT_TRUE(r.LinesWritten);
    const drcr_line_record_type* l = revaluationLine("2410", "JAV");
    ASSERT_NE(l, nullptr);
    // 92,59 less 79,9978 is 12,5922, which is rounded to 12,59. Sums are held in ten-thousandths,
    // so that is units(12) + 5900, and it is negative because the debt is worth less. The balance
    // becomes 92,59 - 12,59 = 80,00.
    EXPECT_EQ(vxtest::fieldCopy(l->Discount[1]), -(units(12) + 5900));
    EXPECT_EQ(vxtest::fieldCopy(l->DB), 0);
    EXPECT_EQ(vxtest::fieldCopy(l->Date), 20240401);
    EXPECT_EQ(l->Cash.Currency.Curr.raw(), QByteArray("USD"));
    // The line keeps euros per dollar, 1 / 1,25 = 0,8, the inverse of the rate file's dollars per
    // euro.
    EXPECT_EQ(vxtest::fieldCopy(l->Cash.Currency.Rate2015), 0.8f);
    const drcr_header_record_type h = card("2410", "JAV");
    EXPECT_EQ(vxtest::fieldCopy(h.Balance), units(80));
    EXPECT_EQ(vxtest::fieldCopy(h.LastDate), 20240401);
    EXPECT_EQ(revaluationLine("2410", "SKOL"), nullptr) << "home amounts only";

    const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
    // The first run's line counts in the second: the card now stands at 80,00, which is what its
    // dollars are worth at 1,25. The difference is 0 and neither file may change by a byte.
    const vx::RevaluationResult again = run(20240401);
    EXPECT_EQ(again.Revalued, 0);
    EXPECT_FALSE(again.LinesWritten);
    EXPECT_TRUE(again.Proposal.Lines.empty());
    EXPECT_EQ(records(dbDCHD), cards);
    EXPECT_EQ(records(dbDCLN), lines);
}

TEST_F(DebtRevaluation, RateNotDatedOnTheDayStopsTheRunWithNothingWritten)
{
    const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
    try {
        // The newest dollar rate is a day older, of 20240401. The run does not fall back on it, as
        // a plain lookup would, but raises an error naming the currency and the day.
        run(20240402);
        // ADD_FAILURE does not throw, so the files are still compared below.
        ADD_FAILURE() << "revalued";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Valiutos \"USD\" kursas nenustatytas šiai datai: %1.").arg(IntDate2Str4(20240402)));
    }
    EXPECT_EQ(records(dbDCHD), cards);
    EXPECT_EQ(records(dbDCLN), lines);
}

TEST_F(DebtRevaluation, ProposalBalancesAgainstTheCollectors)
{
    // With aRecord false the differences are still worked out for the proposal, but the cards get
    // no lines.
    const vx::RevaluationResult r = run(20240401, false, true);
    EXPECT_FALSE(r.LinesWritten);
    EXPECT_EQ(revaluationLine("2410", "JAV"), nullptr);
    int64_t debit = 0, credit = 0;
    bool collectors = false, control = false;
    for (const vx::GlProposalLine& l : r.Proposal.Lines) {
        debit += l.Debit;
        credit += l.Credit;
        // The dollar card lost 12,59, so the collector is debited and control account 2410
        // credited with that sum. The flags are gathered with || because the second card that
        // differs adds lines of its own.
        collectors = collectors || (l.Account == FallbackAccount && l.Debit == units(12) + 5900);
        control = control || (l.Account == QStringLiteral("2410") && l.Credit == units(12) + 5900);
    }
    EXPECT_EQ(debit, credit);
    EXPECT_TRUE(collectors) << "the debtor's loss is debited to the collector";
    EXPECT_TRUE(control);
    EXPECT_EQ(r.Proposal.TransDate, 20240401);
    EXPECT_EQ(r.Proposal.Description, vx::kRevaluationNotes + QStringLiteral(" ") + IntDate2Str(20240401));
}

TEST_F(DebtRevaluation, ProposalTakesTheControlAccountsInTheOrderOfTheCardsBalances)
{
    auto cardsAlong = [this](TKeyNumber aKey) {
        std::vector<drcr_header_record_type> out;
        TVexaBtrieve& dchd = file(dbDCHD);
        dchd.SetKeyNumber(aKey);
        for (bool ok = dchd.FirstRecord(); ok; ok = dchd.NextRecord())
            out.push_back(*static_cast<const drcr_header_record_type*>(dchd.Data()));
        return out;
    };
    // Both orders are read before the run, because the run changes balances and with them the
    // order of the balance key.
    const std::vector<drcr_header_record_type> byBalance = cardsAlong(keys::DCHD::Balance);
    const std::vector<drcr_header_record_type> byCode = cardsAlong(keys::DCHD::CodeCtrlAcctType);
    const vx::RevaluationResult r = run(20240401);
    // The control accounts of the cards that got a line, first seen along aCards.
    auto controlsOf = [this](const std::vector<drcr_header_record_type>& aCards) {
        std::vector<QString> out;
        for (const drcr_header_record_type& h : aCards) {
            const QString account = Kbl2String(h.CtrlAcct.raw());
            // The revaluation lines are looked up after the run, so a card without a difference
            // adds no account; an account met again keeps its first place.
            if (revaluationLine(h.CtrlAcct.raw().constData(), h.Code.raw().constData()) &&
                std::find(out.begin(), out.end(), account) == out.end())
                out.push_back(account);
        }
        return out;
    };
    const std::vector<QString> want = controlsOf(byBalance);
    ASSERT_EQ(want.size(), 2u);
    // If both orders gave the same accounts, a run that walked the cards by code would pass as
    // well.
    ASSERT_NE(controlsOf(byCode), want) << "the two orders must differ";
    std::vector<QString> got;
    // The collector's lines are left out; what stays is the order in which the control accounts
    // entered the proposal.
    for (const vx::GlProposalLine& l : r.Proposal.Lines)
        if (l.Account != FallbackAccount)
            got.push_back(l.Account);
    EXPECT_EQ(got, want);
}

TEST_F(DebtRevaluation, FailedWriteLeavesEveryCardAsItWas)
{
    // Two cards differ (the dollars, and the supplier's discount kept in Discount[1]): a line
    // and a header each, then the commit.
    const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
    // The specs cover the first card's line and header, the second card's, and the commit. When
    // insert 2 fails, the first card is already written, so unchanged files show that both cards
    // share one transaction.
    for (const char* spec : {"insert:1:ioerr", "update:1:ioerr", "insert:2:ioerr", "update:2:ioerr", "commit:1:ioerr"}) {
        SCOPED_TRACE(spec);
        try {
            vxtest::BtrieveFault fault(spec);
            run(20240401);
            ADD_FAILURE() << "revalued";
        } catch (const std::exception&) {
        }
        EXPECT_EQ(records(dbDCHD), cards);
        EXPECT_EQ(records(dbDCLN), lines);
    }
    // The same run without a fault revalues both cards, so it was the faults and not the data that
    // kept the files unchanged above.
    EXPECT_EQ(run(20240401).Revalued, 2);
    EXPECT_NE(records(dbDCLN), lines);
}

TEST_F(DebtRevaluation, DialogRunsOnlyInCurrencyModeAndNotWithBothAnswersNo)
{
    auto* f = new TCurrencyRecurringForm(&main_);
    EXPECT_FALSE(f->RunButton()->isEnabled()) << "outside currency mode";
    delete f;
    vxtest::CreditSettings credit;
    credit.CurrencyMode = true;
    putCredit(credit);
    // The form is built anew after the setting is stored, so that it starts out in currency mode.
    f = new TCurrencyRecurringForm(&main_);
    EXPECT_TRUE(f->RunButton()->isEnabled());
    // With the lines declined the proposal is still wanted and the run stays allowed. Declining
    // that too leaves nothing to do and disables the button, until one answer is yes again.
    vx::TLedgerRunForm::SetAnswer(f->rgRec, false);
    EXPECT_TRUE(f->RunButton()->isEnabled());
    vx::TLedgerRunForm::SetAnswer(f->rgTrans, false);
    EXPECT_FALSE(f->RunButton()->isEnabled());
    vx::TLedgerRunForm::SetAnswer(f->rgRec, true);
    EXPECT_TRUE(f->RunButton()->isEnabled());
    delete f;
}

TEST_F(DebtRevaluation, DialogWritesTheLinesAndOpenCardsShowThem)
{
    vxtest::CreditSettings credit;
    credit.CurrencyMode = true;
    putCredit(credit);
    // The card is opened before the run and not loaded again by the test, so the extra line
    // counted below must come from the run's own refresh.
    TDrCrForm* card = open();
    show(card, "2410", "JAV");
    const int32_t shown = card->lnList->Count();
    auto* f = new TCurrencyRecurringForm(&main_);
    // No event loop runs here, so the message the form posted to itself on creation is delivered
    // by hand, before the date is set.
    QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
    f->dtToDate->SetDate(QDate(2024, 4, 1));
    f->dtToDateChange();
    vx::TLedgerRunForm::SetAnswer(f->rgTrans, false);
    f->F10Click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("VALIUTINĖS SKOLOS PERSKAIČIUOTOS SĖKMINGAI"));
    EXPECT_EQ(card->lnList->Count(), shown + 1);
    EXPECT_NE(revaluationLine("2410", "JAV"), nullptr);
    // The second press meets the same rates and finds no difference, which the status text reports
    // in place of success.
    f->F10Click();
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("VALIUTINIŲ SKOLŲ PERSKAIČIUOTI NEBEREIKIA"));
    delete f;
    delete card;
}

// The standard company's cards as the fixture makes them, for the runs over fresh books.
void revaluationBooks(vxtest::RunCompany& aCompany)
{
    // The steps keep the order of the fixture's SetUp: ledger, debts, rate, and the balances last,
    // since they are summed from the lines.
    aCompany.addStandardLedger();
    vxtest::CustomerFiles debts(aCompany);
    debts.addStandardDebts();
    debts.addRate(20240401, {{"USD", 1.25f}});
    storeCardBalances(aCompany.file(dbDCHD), aCompany.file(dbDCLN));
}

// The DISABLED_ prefix keeps the child out of a normal run; the test below starts it by name, and
// the process that is killed is this one.
TEST(DISABLED_DebtRevaluationKill, Child)
{
    vxtest::StoreRunChild c({dbDCHD, dbDCLN, dbACCT, dbRATE});
    c.run([&c] {
        EXPECT_EQ(vx::revalueDebts(20240401, true, true, {c[dbDCHD], c[dbDCLN], c[dbACCT], c[dbRATE]}, vxtest::sayingHooks())
                      .Revalued,
                  2);
    });
}

TEST(DebtRevaluationKill, AKilledRunRevaluesEveryCardOrNone)
{
    vxtest::killStoreRun({.Child = "DebtRevaluationKill.Child", .Books = revaluationBooks, .Seed = 4182});
}

// Every insert, update and commit failing in turn until the run completes: the company's
// store, rates and settings among it, as the books were made after each failure.
TEST(DebtRevaluationFaults, EveryFailedWriteLeavesTheStoreAsItWas)
{
    std::unique_ptr<vxtest::RunCompany> company;
    std::string before;
    bool changed = true;
    // The company's files are closed before the dump, so that it is taken from the store at rest,
    // as the dump kept in before was.
    const auto now = [&] {
        company->closeFiles();
        return vxtest::withoutMadeFiles(before, vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}));
    };
    const int failures = vxtest::faultLoop(
        {"insert", "update", "delete", "commit"},
        [&] {
            // The run gets handles of its own, local to one attempt, and not those the company
            // holds.
            TVexaBtrieve dchd(dbDCHD), dcln(dbDCLN), acct(dbACCT), rate(dbRATE);
            for (TVexaBtrieve* f : {&dchd, &dcln, &acct, &rate})
                f->Open();
            try {
                EXPECT_EQ(vx::revalueDebts(20240401, true, true, {dchd, dcln, acct, rate}).Revalued, 2);
                return true;
            } catch (const EBtrieveException&) {
                return false;
            }
        },
        [&] {
            const std::string after = now();
            EXPECT_EQ(after, before);
            changed = after != before;
        },
        {.Prepare =
             [&] {
                 if (changed) {
                     // The old company is destroyed first. Assigning alone would build the new one
                     // while the old still existed, and both would share the global CompanyFolder.
                     company.reset();
                     company = std::make_unique<vxtest::RunCompany>();
                     revaluationBooks(*company);
                     company->closeFiles();
                     before = vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false});
                 }
                 // The flag saves rebuilding the books after a failure that left them as they
                 // were. It starts as true for the first attempt and is set again after a
                 // completed run, whose lines would leave the next run nothing to revalue.
                 changed = false;
             },
         .Completed = [&] { changed = true; }});
    // Two cards differ, each with one insert and one update, and one commit closes the run: 2 + 2
    // + 1 = 5 writes that can fail.
    EXPECT_GE(failures, 5);
}

}  // namespace

// The run over the benchmarks' generated books against the walk it is written to give: every
// card in the order of the balance key, its lines loaded and revalued by themselves, its line
// written before the next card is read.
namespace debt_revaluation_walk {

namespace {

constexpr int32_t kDate = 20241231;
// The run is given cards, debt lines, accounts and rates, so the books need no ledger lines.
const vxbench::BooksSize kBooks{.Accounts = 50, .Lines = 0, .Customers = 150, .DebtLines = 12, .Seed = 20240615};

struct Revalued {
    QByteArray Code;
    int64_t Discount = 0;  // Discount[1] of the card's revaluation line
    QByteArray Currency;
    float Factor = 0;
    // The comparison is exact, the float included: the factor worked out by the walk must be the
    // very one the run stored.
    bool operator==(const Revalued&) const = default;
};

// The operator stands in the type's own namespace, where argument-dependent lookup lets the test
// library find it and print readable values when a comparison fails.
std::ostream& operator<<(std::ostream& aOut, const Revalued& r)
{
    return aOut << r.Code.constData() << " " << r.Discount << " " << r.Currency.constData() << " " << r.Factor;
}

class DebtRevaluationWalk : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // The generated lines must exist before the cards' balances can be summed from them.
        vxbench::generateBooks(kBooks);
        storeCardBalances(file(dbDCHD), file(dbDCLN));
    }

    // Each line of aCard (every card when null) in a currency picked by its place in the file.
    void giveCurrencies(const std::function<const char*(int aLine)>& aCurrency, const drcr_header_record_type* aCard = nullptr)
    {
        TVexaBtrieve& dcln = file(dbDCLN);
        int i = 0;
        // The place i advances in the loop head, so a line skipped by the card filter still counts
        // and i stays the line's place in the whole file.
        for (bool ok = dcln.StepFirstRecord(); ok; ok = dcln.StepNextRecord(), ++i) {
            auto& l = *static_cast<drcr_line_record_type*>(dcln.Data());
            // A card is identified by its type, control account and code together; the code alone
            // could match lines of another card.
            if (aCard && !(l._Type == aCard->_Type && vx::sameBytes(l.CtrlAcct, aCard->CtrlAcct) &&
                           vx::sameBytes(l.Code, aCard->Code)))
                continue;
            const char* code = aCurrency(i);
            l.Cash.Currency.Curr.setRaw(code);
            // These rates differ from those a test adds for the day, such as 1,08 against 1,04 for
            // USD, so that the cards have a difference to book.
            l.Cash.Currency.Rate2015 = std::strcmp(code, "USD") == 0 ? 1.08f : std::strcmp(code, "GBP") == 0 ? 0.86f : 4.35f;
            dcln.UpdateRecord();
        }
    }

    std::vector<drcr_header_record_type> cardsAlong(TKeyNumber aKey)
    {
        std::vector<drcr_header_record_type> out;
        TVexaBtrieve& dchd = file(dbDCHD);
        dchd.SetKeyNumber(aKey);
        for (bool ok = dchd.FirstRecord(); ok; ok = dchd.NextRecord())
            out.push_back(*static_cast<const drcr_header_record_type*>(dchd.Data()));
        return out;
    }

    // The walk in balance order; raises what the first card that cannot be revalued raises.
    std::vector<Revalued> oneWalk()
    {
        // The walk writes nothing, so it can run on the same books before the real run and give
        // the result expected of it.
        std::vector<Revalued> out;
        vx::RateFileRecords rates(file(dbRATE));
        for (const drcr_header_record_type& h : cardsAlong(keys::DCHD::Balance)) {
            if (h.Balance == 0)
                continue;
            TDrCrLineCollection lines(1, true, 1);
            vx::loadCardLines(file(dbDCLN), vx::cardKeyOf(h), lines, file(dbDCLN).RecordCount());
            const vx::CardRevaluation r = vx::revalueCard(lines, kDate, rates);
            // The sign is turned because the written line carries the difference negated in
            // Discount[1]: a loss of 12,59 is stored as -12,59.
            if (r.Difference != 0)
                out.push_back({h.Code.raw(), -r.Difference, r.Currency.raw(), r.Factor});
        }
        return out;
    }

    // The revaluation lines as written, in the order of their numbers.
    std::vector<Revalued> written()
    {
        std::vector<Revalued> out;
        TVexaBtrieve& dcln = file(dbDCLN);
        // Numbers are given out as lines are written, so reading by No returns the revaluation
        // lines in the order the run wrote them.
        dcln.SetKeyNumber(keys::DCLN::No);
        for (bool ok = dcln.FirstRecord(); ok; ok = dcln.NextRecord()) {
            const auto& l = *static_cast<const drcr_line_record_type*>(dcln.Data());
            if (l.Notes.text() == vx::kRevaluationNotes)
                out.push_back({l.Code.raw(), l.Discount[1], l.Cash.Currency.Curr.raw(), l.Cash.Currency.Rate2015});
        }
        return out;
    }

    std::vector<int32_t> lineNumbers()
    {
        std::vector<int32_t> out;
        TVexaBtrieve& dcln = file(dbDCLN);
        dcln.SetKeyNumber(keys::DCLN::No);
        for (bool ok = dcln.FirstRecord(); ok; ok = dcln.NextRecord())
            out.push_back(static_cast<const drcr_line_record_type*>(dcln.Data())->No);
        return out;
    }

    vx::RevaluationResult run()
    {
        return vx::revalueDebts(kDate, true, true, {file(dbDCHD), file(dbDCLN), file(dbACCT), file(dbRATE)});
    }

    void addRates(const std::vector<std::pair<const char*, float>>& aRates)
    {
        // The record is zeroed first, so slots beyond aRates stay empty. aRates must not hold more
        // pairs than Origin has slots.
        currency_rates_record_type r{};
        r.Date = kDate;
        for (std::size_t i = 0; i < aRates.size(); ++i) {
            r.Origin[i].Picture.setRaw(aRates[i].first);
            r.Origin[i].Rate2015 = aRates[i].second;
        }
        insert(dbRATE, r);
    }
};

TEST_F(DebtRevaluationWalk, EveryCardGetsTheLineTheBalanceOrderWalkGivesInThatOrder)
{
    static const char* const kCodes[] = {"USD", "GBP", "PLN"};
    giveCurrencies([](int aLine) { return kCodes[aLine % 3]; });
    addRates({{"USD", 1.04f}, {"GBP", 0.83f}, {"PLN", 4.27f}});
    std::map<QByteArray, drcr_header_record_type> before;
    // The code alone is the map's key, which asks for codes that do not repeat among the generated
    // cards.
    for (const drcr_header_record_type& h : cardsAlong(keys::DCHD::CodeCtrlAcctType))
        before[h.Code.raw()] = h;
    // The expected lines must be worked out before the run, which adds lines and changes the
    // balances the walk is ordered by.
    const std::vector<Revalued> want = oneWalk();
    ASSERT_GT(want.size(), kBooks.Customers / 2u) << "most cards differ";

    const std::vector<int32_t> numbersBefore = lineNumbers();
    ASSERT_FALSE(numbersBefore.empty());

    const vx::RevaluationResult r = run();
    EXPECT_EQ(r.Revalued, int(want.size()));
    EXPECT_EQ(written(), want) << "each card's line, to the cent, numbered in balance order";
    std::vector<int32_t> expected = numbersBefore;
    // lineNumbers reads along the No key, so back() is the highest number. If it were 1800 and
    // three cards differed, 1801, 1802 and 1803 would have to follow.
    for (std::size_t i = 1; i <= want.size(); ++i)
        expected.push_back(numbersBefore.back() + int32_t(i));
    EXPECT_EQ(lineNumbers(), expected) << "the new lines take the next numbers, one each, as the record manager gives them";

    std::map<QByteArray, int64_t> change;
    int64_t booked = 0;
    for (const Revalued& w : want) {
        change[w.Code] += w.Discount;
        booked += w.Discount;
    }
    for (const drcr_header_record_type& h : cardsAlong(keys::DCHD::CodeCtrlAcctType)) {
        SCOPED_TRACE(h.Code.raw().constData());
        const drcr_header_record_type& old = before.at(h.Code.raw());
        EXPECT_EQ(vxtest::fieldCopy(h.Balance), old.Balance + change[h.Code.raw()]);
        EXPECT_EQ(vxtest::fieldCopy(h.LastDate), change.contains(h.Code.raw()) ? std::max(int32_t(old.LastDate), kDate)
                                                                             : int32_t(old.LastDate));
    }
    int64_t debit = 0, credit = 0, control = 0;
    for (const vx::GlProposalLine& l : r.Proposal.Lines) {
        debit += l.Debit;
        credit += l.Credit;
        // Lines outside the collector belong to control accounts. Their debits less credits must
        // equal the sum of the booked discounts, so a net loss shows as a credit.
        if (l.Account != FallbackAccount)
            control += l.Debit - l.Credit;
    }
    EXPECT_EQ(debit, credit);
    EXPECT_EQ(control, booked) << "the generator's control account is a debtors' one";
}

TEST_F(DebtRevaluationWalk, TheRateMissingFirstInBalanceOrderStopsTheRunWithNothingWritten)
{
    giveCurrencies([](int) { return "USD"; });
    // USD is the one currency with a rate on the day; the GBP and PLN given to two cards below
    // have none and must stop the run.
    addRates({{"USD", 1.04f}});
    auto firstWithBalance = [](const std::vector<drcr_header_record_type>& aCards) {
        // The result of the search is dereferenced unchecked, so the books must hold at least one
        // card with a balance.
        return *std::find_if(aCards.begin(), aCards.end(), [](const drcr_header_record_type& h) { return h.Balance != 0; });
    };
    const drcr_header_record_type byCode = firstWithBalance(cardsAlong(keys::DCHD::CodeCtrlAcctType));
    const drcr_header_record_type byBalance = firstWithBalance(cardsAlong(keys::DCHD::Balance));
    // With the same card first in both orders, the second giveCurrencies would overwrite the first
    // and the error could not tell which way the run walked.
    ASSERT_FALSE(vx::sameBytes(byCode.Code, byBalance.Code)) << "the two orders must start apart";
    // A walk by code would stop at GBP and a walk by balance at PLN, so the message reveals the
    // order. Changing the lines' currency leaves the stored balances alone, and both orders stay
    // valid.
    giveCurrencies([](int) { return "GBP"; }, &byCode);
    giveCurrencies([](int) { return "PLN"; }, &byBalance);
    QString want;
    // If the walk raised nothing, want would stay empty and the check below would end the test.
    try {
        oneWalk();
    } catch (const EVexadorException& e) {
        want = e.message();
    }
    ASSERT_EQ(want, QStringLiteral("Valiutos \"PLN\" kursas nenustatytas šiai datai: %1.").arg(IntDate2Str4(kDate)));

    const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
    try {
        run();
        ADD_FAILURE() << "revalued";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), want);
    }
    // Cards and lines are compared byte by byte: the missing rate must stop the run before a
    // change to either file is kept.
    EXPECT_EQ(records(dbDCHD), cards);
    EXPECT_EQ(records(dbDCLN), lines);
}

}  // namespace

}  // namespace debt_revaluation_walk

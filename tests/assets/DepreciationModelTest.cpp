// The monthly depreciation run against a model of its rules written apart from it: generated
// asset cards (formulas over the dates, the values, the depreciation before the month and F;
// fixed amounts; residual values, revaluations, write-offs, cards the run passes over) and
// depreciation lines already stored, run month after month in monthly and in quarterly mode
// with the cards changed between runs; after each run every line of every asset and the
// proposed entry's lines are compared with the model to the money unit. The model evaluates
// the formulas by its own reading of the formula language and builds its own rows; the code's
// evaluator and rows are not used.
#include "assets/FAssRun.h"

#include "data/DcmRound.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_Dat.h"
#include "ledger/GlEntry.h"
#include "support/AssetFiles.h"
#include "support/FormulaModel.h"
#include "support/GlPostings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace ex = vxtest::formula;
using ex::Expr;
using ex::Ratio;
using vxtest::Posting;

struct MCard {
    std::string Code, Control, DB, CR, Formula;
    int32_t PrchDate = 0, StartDate = 0, EndDate = 0;
    int64_t StartValue = 0, Revaluation = 0, EndValue = 0, FirstSume = 0, MonthDepr = 0;
    char Mode = 'T';
};

using LineKey = std::tuple<std::string, int, int>;  // code, year, Month as stored
using Lines = std::map<LineKey, int64_t>;

int32_t lastDayOf(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    return y * 10000 + m * 100 + days[m - 1] + (m == 2 && leap ? 1 : 0);
}

int64_t centsRounded(int64_t aMoney) { return int64_t(ex::roundHalfEven(Ratio(aMoney, 100))) * 100; }

// One quarter of an asset's schedule: its three months and their amounts, and the quarter's.
struct Row {
    int Year[3]{}, Month[3]{};
    int64_t Amount[3]{};
    int64_t Quarter = 0;
};

struct DepreciationModel {
    bool Quarterly = false;
    std::map<std::string, std::vector<Expr>> Formulas;
    Lines Stored;

    static int quarterOf(int y, int m) { return (y * 12 + m - 1) / 3; }

    std::vector<Row> rows(const MCard& c, int32_t aRunDate) const
    {
        const int sy = c.StartDate / 10000, sm = c.StartDate / 100 % 100;
        const int first = quarterOf(sy, sm), last = quarterOf(aRunDate / 10000, aRunDate / 100 % 100);
        std::vector<Row> out;
        for (int q = first; q <= last; ++q) {
            Row r;
            for (int i = 0; i < 3; ++i) {
                r.Year[i] = (q * 3 + i) / 12;
                r.Month[i] = (q * 3 + i) % 12 + 1;
            }
            out.push_back(r);
        }
        for (const auto& [key, amount] : Stored) {
            const auto& [code, year, month] = key;
            if (code != c.Code)
                continue;
            const int m = month > 99 ? month / 100 : month;
            const int q = quarterOf(year, m);
            if (q < first || q > last)
                continue;
            // A quarterly line gives the quarter its amount and leaves the third month's as a
            // monthly line of that month made it: monthly mode still counts that month.
            Row& r = out[size_t(q - first)];
            if (month > 99)
                r.Quarter = amount;
            else
                r.Amount[(m - 1) % 3] = amount;
        }
        return out;
    }

    int64_t before(int64_t a, const std::vector<Row>& aRows) const
    {
        int64_t sum = 0;
        if (!Quarterly) {
            for (const Row& r : aRows)
                for (int i = 0; i < 3 && r.Year[i] * 12 + r.Month[i] < a; ++i)
                    sum += r.Amount[i];
            return sum;
        }
        const int64_t qa = (a - 1) / 3;
        for (const Row& r : aRows) {
            if (quarterOf(r.Year[1], r.Month[1]) >= qa)
                break;
            sum += r.Quarter;
        }
        return sum;
    }

    int64_t formulaAmount(const MCard& c, int32_t aRunDate) const
    {
        // The depreciation before the run date: the months that ended before it, or the
        // quarters before the run's own, whose line a repeated run already finds; so a second
        // run over unchanged cards gives the same amounts and writes nothing.
        const std::vector<Row> rs = rows(c, aRunDate);
        int64_t b12 = 0;
        for (const Row& r : rs) {
            if (Quarterly) {
                if (quarterOf(r.Year[1], r.Month[1]) < quarterOf(aRunDate / 10000, aRunDate / 100 % 100))
                    b12 += r.Quarter;
                continue;
            }
            for (int i = 0; i < 3 && lastDayOf(r.Year[i], r.Month[i]) < aRunDate; ++i)
                b12 += r.Amount[i];
        }
        ex::Scope s;
        s.Cells = {{"A0", 0},
                   {"B0", aRunDate},
                   {"B1", c.PrchDate},
                   {"B2", c.StartDate},
                   {"B3", c.EndDate},
                   {"B10", double(c.StartValue) / 100},
                   {"B11", double(c.Revaluation) / 100},
                   {"B12", double(b12) / 100},
                   {"B13", double(c.EndValue) / 100},
                   {"B14", double(c.FirstSume) / 100},
                   {"B15", double(c.MonthDepr) / 100}};
        s.F = [&](double x) { return double(before(int64_t(std::nearbyint(x)), rs)) / 100; };
        // Cents back to money to the unit, ties to even, then to whole cents.
        const double money = std::nearbyint(ex::evaluateLines(Formulas.at(c.Formula), s) * 100);
        return int64_t(ex::roundMoney(-2, money));
    }

    int64_t fixedAmount(const MCard& c, int32_t aRunDate) const
    {
        if (aRunDate > c.EndDate)
            return 0;
        const int sy = c.StartDate / 10000, sm = c.StartDate / 100 % 100;
        const int32_t nextMonth = sm == 12 ? (sy + 1) * 10000 + 101 : sy * 10000 + (sm + 1) * 100 + 1;
        return aRunDate < nextMonth ? c.FirstSume : c.MonthDepr;
    }

    static bool passedOver(const MCard& c, int32_t d)
    {
        return d < c.PrchDate || d < c.StartDate || d > c.EndDate || c.StartDate == 0 || d == 0 || c.Mode == 'B' ||
               c.Mode == 'N' || c.Mode == 'P';
    }

    // The order of the card key for codes of digits and capitals: Y comes between I and J.
    static std::vector<int> collated(const std::string& aText)
    {
        std::vector<int> out;
        for (char ch : aText)
            out.push_back(ch == 'Y' ? 2 * 'I' + 1 : 2 * ch);
        return out;
    }

    struct Outcome {
        bool Written = false;
        std::vector<Posting> Postings;
        int32_t Date = 0;
    };

    // One run over the cards in the order of their key; the stored lines change as it writes.
    Outcome run(std::vector<MCard> aCards, int32_t aRunDate, bool aWrite, bool aPost)
    {
        std::sort(aCards.begin(), aCards.end(), [](const MCard& a, const MCard& b) {
            return std::make_pair(collated(a.Control), collated(a.Code)) < std::make_pair(collated(b.Control), collated(b.Code));
        });
        const int y = aRunDate / 10000, m = aRunDate / 100 % 100;
        const int periodMonth = Quarterly ? (m - 1) / 3 * 3 + 3 : m;
        const int lineMonth = Quarterly ? periodMonth * 100 : periodMonth;
        Outcome out;
        out.Date = lastDayOf(y, periodMonth);
        std::vector<Posting> j{{"", 0, 0}, {"", 0, 0}};
        auto lineOf = [&](const std::string& aAccount, std::size_t aFrom, std::size_t aEmpty) {
            if (aAccount.empty())
                return aEmpty;
            for (std::size_t i = aFrom; i < j.size(); ++i)
                if (j[i].Account == QString::fromStdString(aAccount))
                    return i;
            j.push_back({QString::fromStdString(aAccount), 0, 0});
            return j.size() - 1;
        };
        for (const MCard& c : aCards) {
            if (passedOver(c, aRunDate))
                continue;
            std::size_t debit = 0, credit = 1;
            if (aPost) {
                debit = lineOf(c.DB, 0, 0);
                credit = lineOf(c.CR, 1, 1);
            }
            const LineKey key{c.Code, y, lineMonth};
            auto stored = Stored.find(key);
            if (stored == Stored.end() && !aWrite)
                continue;
            if (aWrite) {
                const int64_t amount =
                    std::max<int64_t>(0, c.Formula.empty() ? fixedAmount(c, aRunDate) : formulaAmount(c, aRunDate));
                if (stored == Stored.end() || stored->second != amount) {
                    Stored[key] = amount;
                    out.Written = true;
                }
            }
            if (aPost) {
                const int64_t amount = centsRounded(Stored.at(key));
                j[debit].Debit += amount;
                j[credit].Credit += amount;
            }
        }
        if (!aPost)
            return out;
        for (std::size_t i = 0; i < 2; ++i)
            if (j[i].Account.isEmpty() && (j[i].Debit != 0 || j[i].Credit != 0))
                j[i].Account = FallbackAccount;
        for (const Posting& p : j)
            if (p.Debit != 0 || p.Credit != 0)
                out.Postings.push_back(p);
        return out;
    }
};

struct Generator {
    std::mt19937 Rng;

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(Rng) < p; }
    int64_t between(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(Rng); }
    // Money of whole cents, now and then with all four places.
    int64_t money(int64_t aMaxCents) { return chance(0.15) ? between(0, aMaxCents * 100) : between(0, aMaxCents) * 100; }

    // Formula kind aKind of twelve, its constants drawn.
    std::vector<Expr> formula(int aKind)
    {
        using ex::bin;
        using ex::cell;
        using ex::fn;
        using ex::num;
        const Expr months = num(Ratio(std::vector<int>{7, 12, 36, 60}[size_t(below(4))]));
        const Expr rate = num(Ratio(between(1, 3000), 10000));
        const Expr value = bin("-", cell("B10"), cell("B13"));
        const Expr base = bin("+", bin("*", bin(">", cell("B11"), num(0)), cell("B11")),
                              bin("*", bin("=", cell("B11"), num(0)), cell("B10")));
        switch (aKind) {
        case 0:
            return {bin("/", cell("B10"), months)};
        case 1:
            return {bin("/", value, months)};
        case 2:  // the revalued value when there is one
            return {bin("/", bin("-", base, cell("B13")), months)};
        case 3:  // the monthly share, at most what is left
            return {bin("/", value, months), bin("-", value, cell("B12")),
                    bin("+", bin("*", bin("<", cell("A1"), cell("A2")), cell("A1")),
                        bin("*", bin(">=", cell("A1"), cell("A2")), cell("A2")))};
        case 4:  // declining on what F says was depreciated before the month
            return {bin("*", bin("-", cell("B10"), fn('F', fn('M', cell("B0")))), rate)};
        case 5:  // the first month's amount, then the later months'
            return {bin("+", bin("*", bin("=", fn('M', cell("B0")), fn('M', cell("B2"))), cell("B14")),
                        bin("*", bin(">", fn('M', cell("B0")), fn('M', cell("B2"))), cell("B15")))};
        case 6:  // a negative amount
            return {bin("-", cell("B15"), cell("B10"))};
        case 7:
            return {fn(below(2) ? 'R' : 'T', bin("/", cell("B10"), months))};
        case 8:  // the depreciation before the previous quarter's months
            return {bin("*", fn('F', bin("-", fn('M', cell("B0")), num(3))), rate), nullptr,
                    bin("+", cell("A1"), bin("*", bin("-", fn('Q', cell("B0")), fn('Q', cell("B2"))), num(1)))};
        case 9:  // declining on what B12 says was depreciated before the month
            return {bin("*", bin("-", value, cell("B12")), rate)};
        case 10:  // halves of a cent
            return {bin("/", cell("B15"), num(2))};
        default:
            return {};
        }
    }
};

class DepreciationRunModel : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { assets.setJournal("IT"); }

    fixed_assets_header_record_type record(const MCard& c)
    {
        fixed_assets_header_record_type r = vxtest::assetCard({c.Code.c_str(), c.StartDate, c.EndDate});
        r.ControlAccount.setRaw(c.Control.c_str());
        r.DBAccount.setRaw(c.DB.c_str());
        r.CRAccount.setRaw(c.CR.c_str());
        r.FormulaCode.setRaw(c.Formula.c_str());
        r.PrchDate = c.PrchDate;
        r.StartValue = c.StartValue;
        r.Revaluation = c.Revaluation;
        r.EndValue = c.EndValue;
        r.FirstSume = c.FirstSume;
        r.MonthDepr = c.MonthDepr;
        r.Mode = c.Mode;
        return r;
    }

    void rewrite(const MCard& c)
    {
        TVexaBtrieve& f = file(dbFAHD);
        f.SetKeyNumber(keys::FAHD::Code);
        for (bool found = f.FirstRecord(); found; found = f.NextRecord()) {
            auto* stored = static_cast<fixed_assets_header_record_type*>(f.Data());
            if (stored->Code.raw().toStdString() == c.Code) {
                *stored = record(c);
                f.UpdateRecord();
                return;
            }
        }
        FAIL() << "no card " << c.Code;
    }

    void scenario(bool aQuarterly, unsigned aSeed);

    vxtest::AssetFiles assets{*this};
    vx::MoneyDisplayRateScope rate_{0};
};

void DepreciationRunModel::scenario(bool aQuarterly, unsigned aSeed)
{
    SCOPED_TRACE("seed " + std::to_string(aSeed) + (aQuarterly ? ", quarterly" : ", monthly"));
    Generator g{std::mt19937(aSeed)};
    DepreciationModel model;
    model.Quarterly = aQuarterly;
    assets.setPeriodFlag(aQuarterly ? 1 : 0);

    const int formulas = 12;
    for (int i = 0; i < formulas; ++i) {
        const std::string code = "F" + std::to_string(i);
        model.Formulas[code] = g.formula(i);
        std::vector<std::string> texts;
        for (const Expr& e : model.Formulas[code])
            texts.push_back(e ? e->text() : std::string());
        std::vector<const char*> lines;
        for (const std::string& t : texts)
            lines.push_back(t.c_str());
        assets.addFormula(code.c_str(), lines);
    }

    const char* controls[] = {"1200", "1210", "1220"};
    const char* debits[] = {"6120", "6130", ""};
    const char* credits[] = {"1209", "1219", ""};
    std::vector<MCard> cards;
    for (int i = 0; i < 60; ++i) {
        MCard c;
        c.Code = "IT" + std::to_string(100 + g.below(900)) + std::string(1, char('A' + i % 26)) + std::to_string(i);
        c.Control = controls[g.below(3)];
        c.DB = debits[g.below(3)];
        c.CR = credits[g.below(3)];
        // Every formula, the one of half cents more often.
        c.Formula = g.chance(0.3) ? "" : "F" + std::to_string(g.chance(0.2) ? 10 : g.below(formulas));
        const int sy = 2023 + g.below(2), sm = 1 + g.below(12);
        c.StartDate = sy * 10000 + sm * 100 + 1 + g.below(28);
        c.PrchDate = g.chance(0.1) ? c.StartDate + 200 : c.StartDate - g.below(20);
        const int months = 3 + g.below(30);
        const int em = (sm - 1 + months) % 12 + 1, ey = sy + (sm - 1 + months) / 12;
        c.EndDate = g.chance(0.08) ? 18991230 : lastDayOf(ey, em);
        if (g.chance(0.03))
            c.StartDate = c.PrchDate = 0;
        c.StartValue = g.money(5000000);
        c.Revaluation = g.chance(0.2) ? g.money(6000000) : 0;
        c.EndValue = g.chance(0.4) ? g.money(200000) : 0;
        c.FirstSume = g.money(20000);
        c.MonthDepr = g.money(40000);
        c.Mode = "TTTTT*\0NBP"[g.below(10)];
        cards.push_back(c);
        insert(dbFAHD, record(c));
        // Lines the card already keeps: months and quarters around its schedule, and now and
        // then the last month of its first quarter beside that quarter's own line.
        auto keep = [&](int aYear, int aMonth) {
            const LineKey key{c.Code, aYear, aMonth};
            if (model.Stored.count(key))
                return;
            const int64_t amount = g.money(30000);
            model.Stored[key] = amount;
            fixed_assets_line_record_type l{};
            l.Code.setRaw(c.Code.c_str());
            l.Year = uint16_t(aYear);
            l.Month = uint16_t(aMonth);
            l.Depreciation = amount;
            assets.addLine(l);
        };
        for (int k = g.below(7); k > 0; --k) {
            const int at = sy * 12 + sm - 1 - 3 + g.below(12);
            const int ly = at / 12, lm = at % 12 + 1;
            keep(ly, g.chance(0.3) ? ((lm - 1) / 3 * 3 + 3) * 100 : lm);
        }
        if (g.chance(0.3)) {
            const int third = (sm - 1) / 3 * 3 + 3;
            keep(sy, third);
            keep(sy, third * 100);
        }
    }

    std::map<std::string, int> seen;
    int at = 2023 * 12;  // January 2023
    for (int run = 0; run < 30; ++run) {
        const int y = at / 12, m = at % 12 + 1;
        const int32_t date = g.chance(0.8) ? lastDayOf(y, m) : y * 10000 + m * 100 + 1 + g.below(28);
        const bool write = g.chance(0.85), post = !write || g.chance(0.8);
        SCOPED_TRACE("run of " + std::to_string(date) + (write ? " writing" : "") + (post ? " posting" : ""));

        const DepreciationModel::Outcome want = model.run(cards, date, write, post);
        const vx::fa::RunResult got =
            vx::fa::runDepreciation({date, write, post}, {file(dbFAHD), file(dbFALN), file(dbWDED)}, {});
        EXPECT_EQ(got.LinesWritten, want.Written);
        for (const MCard& c : cards) {
            Lines mine;
            for (const auto& [key, amount] : model.Stored)
                if (std::get<0>(key) == c.Code)
                    mine[key] = amount;
            Lines theirs;
            for (const fixed_assets_line_record_type& l : assets.lines(c.Code.c_str()))
                theirs[{c.Code, l.Year, l.Month}] = l.Depreciation;
            EXPECT_EQ(theirs, mine) << c.Code << " by " << (c.Formula.empty() ? "its fixed amounts" : c.Formula);
        }
        ASSERT_EQ(got.Proposal.has_value(), post);
        if (post) {
            EXPECT_EQ(vxtest::postings(*got.Proposal), want.Postings);
            EXPECT_EQ(got.Proposal->TransDate, want.Date);
            seen["posted"] += !want.Postings.empty();
        }
        if (::testing::Test::HasFailure())
            return;  // the first run that differs is enough to read
        seen["written"] += want.Written;

        // Between runs: revalued, written off, finished, given other monthly amounts.
        for (MCard& c : cards) {
            if (!g.chance(0.08))
                continue;
            switch (g.below(4)) {
            case 0:
                c.Revaluation = g.money(6000000);
                break;
            case 1:
                c.EndDate = lastDayOf(y, m + (m < 12 && g.chance(0.5) ? 1 : 0));
                break;
            case 2:
                c.Mode = 'B';
                break;
            default:
                c.MonthDepr = g.money(40000);
                c.EndValue = g.money(200000);
                break;
            }
            rewrite(c);
        }
        at += g.chance(0.15) ? 0 : aQuarterly && g.chance(0.5) ? 3 : 1;  // now and then the same month again
    }
    EXPECT_GT(seen["written"], 0);
    EXPECT_GT(seen["posted"], 0);
}

TEST_F(DepreciationRunModel, MonthlyRunsGiveTheLinesAndEntriesOfTheRules) { scenario(false, 18211); }

TEST_F(DepreciationRunModel, QuarterlyRunsGiveTheLinesAndEntriesOfTheRules) { scenario(true, 18212); }

}  // namespace

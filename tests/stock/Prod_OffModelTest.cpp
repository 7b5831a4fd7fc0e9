// Random runs of the stock engine against a small model of cost lots that shares no code
// with it: receipts open lots by cost and layer date, issues take whole lots first in or
// from the end, a purchase return the lot of exactly its cost and units, reservations stand
// apart and are released by a running remainder.
#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "stock/Prod_Off.h"
#include "support/QtPrint.h"
#include "StockEngine.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using vxtest::doc;

struct ModelLine {
    char Kind;  // '+' receipt, 'I' issue, 'U' reservation
    int32_t Date;
    double Cost;
    int32_t LayerDate;
    int32_t Units;
    int64_t Seq;
    std::string Doc;
};

struct Lot {
    double Cost;
    int32_t Date;
    int64_t Seq;
    int64_t Units;
};

struct Outcome {
    int32_t Error = 0;  // 0: none
    QString Text;
    int32_t Taken = 0;
    double Cost = 0;
    std::vector<ModelLine> Issued;
};

class LotModel {
public:
    LotModel(char aMethod, uint8_t aDecimal, bool aNegative) : method_(aMethod), dec_(aDecimal), negative_(aNegative) {}

    // The lots from the movements dated on or before aDate, first in.
    std::vector<Lot> lotsAt(int32_t aDate) const
    {
        std::vector<Lot> lots;
        auto lotOf = [&](double aCost, int32_t aLayerDate) -> Lot* {
            for (Lot& l : lots)
                if (l.Cost == aCost && l.Date == aLayerDate)
                    return &l;
            return nullptr;
        };
        for (const ModelLine& m : lines_)
            if (m.Kind == '+' && m.Date <= aDate) {
                if (Lot* l = lotOf(m.Cost, m.Date))
                    l->Units += m.Units;
                else
                    lots.push_back({m.Cost, m.Date, m.Seq, m.Units});
            }
        for (const ModelLine& m : lines_)
            if (m.Kind == 'I' && m.Date <= aDate) {
                if (Lot* l = lotOf(m.Cost, m.LayerDate))
                    l->Units -= m.Units;
                else
                    lots.push_back({m.Cost, m.LayerDate, m.Seq, -int64_t(m.Units)});
            }
        std::sort(lots.begin(), lots.end(),
                  [](const Lot& a, const Lot& b) { return a.Date != b.Date ? a.Date < b.Date : a.Seq < b.Seq; });
        // Within one cost, what is below zero is covered by the earliest lots above zero.
        std::map<double, int64_t> below;
        for (const Lot& l : lots)
            if (l.Units < 0)
                below[l.Cost] -= l.Units;
        std::vector<Lot> out;
        for (Lot l : lots) {
            if (l.Units < 0)
                continue;
            int64_t& owed = below[l.Cost];
            const int64_t q = std::min(owed, l.Units);
            l.Units -= q;
            owed -= q;
            if (l.Units > 0)
                out.push_back(l);
        }
        for (const auto& [cost, owed] : below)
            if (owed > 0)
                out.push_back({cost, 0, 0, -owed});
        return out;
    }

    std::map<double, int64_t> finalLayers() const
    {
        std::map<double, int64_t> out;
        for (const Lot& l : lotsAt(INT32_MAX))
            out[l.Cost] += l.Units;
        std::erase_if(out, [](const auto& e) { return e.second == 0; });
        return out;
    }

    int64_t reserved(int32_t aUpTo, const std::string* aExcept = nullptr) const
    {
        int64_t sum = 0;
        for (const ModelLine& m : lines_)
            if (m.Kind == 'U' && m.Date <= aUpTo && (!aExcept || m.Doc != *aExcept))
                sum += m.Units;
        return sum;
    }

    Outcome receive(int32_t aDate, int32_t aUnits, double aCost)
    {
        if (ordered() && aDate < latestIssue())
            return orderError();
        lines_.push_back({'+', aDate, aCost, aDate, aUnits, ++seq_, "P"});
        return {};
    }

    Outcome issue(int32_t aDate, int32_t aUnits, const std::string& aDoc, bool aOwnMode, bool aReturn, double aReturnCost)
    {
        Outcome o;
        if (lines_.empty())
            return balanceError(aDate, 0);
        const std::vector<Lot> lots = lotsAt(aDate);
        int64_t onHand = 0;
        for (const Lot& l : lots)
            onHand += l.Units;
        const int64_t counted = aOwnMode ? reserved(aDate, &aDoc) : reserved(aDate);
        if (onHand - counted < aUnits) {
            if (counted > 0)
                return reservedError(aUnits, onHand, counted);
            if (!negative_)
                return balanceError(aDate, onHand);
        }
        double value = 0;
        const Lot* last = nullptr;
        auto take = [&](const Lot& l, int32_t q, bool aLayer) {
            o.Issued.push_back({'I', aDate, l.Cost, l.Date, q, 0, aDoc});
            o.Taken += q;
            value += q / std::pow(10.0, dec_) * l.Cost;
            if (aLayer)
                last = &l;
        };
        bool returned = false;
        if (aReturn)
            for (const Lot& l : lots)
                if (l.Units > 0 && l.Cost == aReturnCost && l.Units == aUnits) {
                    take(l, aUnits, true);
                    returned = true;
                    break;
                }
        for (std::size_t k = 0; !returned && k < lots.size() && o.Taken < aUnits; ++k) {
            const Lot& l = lots[method_ == 'L' ? lots.size() - 1 - k : k];
            if (l.Units > 0)
                take(l, int32_t(std::min<int64_t>(l.Units, aUnits - o.Taken)), true);
        }
        if (o.Taken < aUnits) {
            double cost = 0;
            if (last) {
                cost = last->Cost;
            } else {
                const ModelLine* latest = nullptr;
                for (const ModelLine& m : lines_)
                    if (m.Kind == '+' && (!latest || m.Date >= latest->Date))
                        latest = &m;
                cost = latest ? latest->Cost : 0;
            }
            take({cost, aDate, 0, 0}, aUnits - o.Taken, false);
        }
        if (ordered() && aDate < latestIssue())
            return orderError();
        o.Cost = value / (o.Taken / std::pow(10.0, dec_));
        for (ModelLine l : o.Issued) {
            l.Seq = ++seq_;
            lines_.push_back(l);
        }
        return o;
    }

    Outcome order(int32_t aDate, int32_t aUnits, const std::string& aDoc)
    {
        if (lines_.empty())
            return balanceError(aDate, 0);
        int64_t onHand = 0;
        for (const auto& [cost, units] : finalLayers())
            onHand += units;
        const int64_t all = reserved(INT32_MAX);
        if (onHand - all < aUnits)
            return reservedError(aUnits, onHand, all);
        lines_.push_back({'U', aDate, 0, aDate, aUnits, ++seq_, aDoc});
        return {};
    }

    void release(int32_t aUnits, const std::string& aDoc)
    {
        std::vector<ModelLine*> ofDoc;
        for (ModelLine& m : lines_)
            if (m.Kind == 'U' && m.Doc == aDoc)
                ofDoc.push_back(&m);
        std::sort(ofDoc.begin(), ofDoc.end(), [](const ModelLine* a, const ModelLine* b) {
            return a->Date != b->Date ? a->Date < b->Date : a->Seq < b->Seq;
        });
        int64_t rest = aUnits;
        for (ModelLine* m : ofDoc) {
            if (m->Units <= rest) {
                rest -= m->Units;
                m->Units = 0;
            } else {
                m->Units -= int32_t(rest);
                rest = 0;
            }
        }
        std::erase_if(lines_, [](const ModelLine& m) { return m.Kind == 'U' && m.Units == 0; });
    }

    // The issue lines in the order of the line key: date, then as made.
    std::vector<ModelLine> issues() const
    {
        std::vector<ModelLine> out;
        for (const ModelLine& m : lines_)
            if (m.Kind == 'I')
                out.push_back(m);
        std::stable_sort(out.begin(), out.end(), [](const ModelLine& a, const ModelLine& b) { return a.Date < b.Date; });
        return out;
    }

    bool hasReceipt(int32_t aDate, double aCost) const
    {
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const ModelLine& m) { return m.Kind == '+' && m.Date == aDate && m.Cost == aCost; });
    }

private:
    bool ordered() const { return method_ == 'F' || method_ == 'L'; }
    int32_t latestIssue() const
    {
        int32_t d = 0;
        for (const ModelLine& m : lines_)
            if (m.Kind == 'I')
                d = std::max(d, m.Date);
        return d;
    }
    static Outcome refused(const EVexadorException& e)
    {
        Outcome o;
        o.Error = e.ErrorCode();
        o.Text = e.message();
        return o;
    }
    QString units(int64_t u) const { return Fixed2String(dec_, int32_t(u)); }
    Outcome balanceError(int32_t aDate, int64_t aBalance) const
    {
        return refused(EVexadorException(1125, units(aBalance), IntDate2Str4(aDate), "\"2010:P1:S1\""));
    }
    Outcome reservedError(int64_t aUnits, int64_t aOnHand, int64_t aReserved) const
    {
        return refused(EVexadorException(1151, units(aUnits), units(aOnHand), units(aReserved)));
    }
    Outcome orderError() const
    {
        return refused(EVexadorException(1128, IntDate2Str4(latestIssue()), "P1:S1"));
    }

    char method_;
    uint8_t dec_;
    bool negative_;
    std::vector<ModelLine> lines_;
    int64_t seq_ = 0;
};

class StockEngineModel : public ::testing::Test, public vxtest::StockEngineCompany {
protected:
    // The engine's store against the model, after a step.
    void compare(const LotModel& aModel, uint8_t aDecimal)
    {
        QStringList written, expected;
        for (const product_line_record_type& l : products.lines(card))
            if (vx::isIssueLine(l))
                written << QStringLiteral("%1 %2@%3 %4").arg(l.Date).arg(l.Units).arg(l.Cost).arg(l.flDate);
        for (const ModelLine& m : aModel.issues())
            expected << QStringLiteral("%1 %2@%3 %4").arg(m.Date).arg(m.Units).arg(m.Cost).arg(m.LayerDate);
        ASSERT_EQ(written, expected);

        const std::map<double, int64_t> layers = aModel.finalLayers();
        std::unique_ptr<TProdCollection> list = products.load(card);
        list->SetOnHandData();
        std::map<double, int64_t> engineLayers;
        int32_t i = list->Count() - 1;
        while (i >= 0 && vx::isReservationLine(list->Line(i)))
            --i;
        for (; i >= 0 && vx::isLayerLine(list->Line(i)); --i)
            engineLayers[list->Line(i).Cost] += list->Line(i).Units;
        ASSERT_EQ(engineLayers, layers);

        int64_t units = 0;
        double value = 0;
        for (const auto& [cost, u] : layers) {
            units += u;
            value += u / std::pow(10.0, aDecimal) * cost;
        }
        const product_header_record_type s = stored();
        EXPECT_EQ(vxtest::fieldCopy(s.OnHandUnits), units);
        EXPECT_NEAR(s.OnHand, value, 1e-6 * double(products.lines(card).size() + 1));
        EXPECT_EQ(vxtest::fieldCopy(s.OnOrderUnits), aModel.reserved(INT32_MAX));
    }
};

struct RunConfig {
    char Method;
    uint8_t Decimal;
    bool Negative;
};

int32_t offDayDate(int aDay)
{
    const QDate d = QDate(2024, 1, 1).addDays(aDay);
    return d.year() * 10000 + d.month() * 100 + d.day();
}

TEST_F(StockEngineModel, RandomRunsAgreeWithALotModel)
{
    const char* env = std::getenv("VX_PROPERTY_SEED");
    const uint32_t seed = env ? uint32_t(std::strtoul(env, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("VX_PROPERTY_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const double costs[] = {100, 125, 150.5};
    const char* docs[] = {"S-1", "S-2", "S-3"};
    const RunConfig configs[] = {{'F', 0, false}, {'L', 2, true}, {'F', 2, true}, {'L', 0, false}};
    for (const RunConfig& cfg : configs) {
        SCOPED_TRACE(std::string("method ") + cfg.Method + (cfg.Negative ? ", negative balances" : ""));
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        setNegativeBalances(cfg.Negative);
        addCard(cfg.Method, cfg.Decimal);
        LotModel model(cfg.Method, cfg.Decimal, cfg.Negative);
        const int32_t scale = cfg.Decimal ? 100 : 1;
        int day = 1;
        for (int step = 0; step < 120; ++step) {
            day += pick(0, 1);
            const int op = pick(0, 99);
            const std::string d = docs[pick(0, 2)];
            SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
            const product_header_record_type before = stored();
            Outcome want;
            std::optional<int32_t> got;
            QString gotText;
            vxtest::Issued issued;
            if (op < 30) {
                const int32_t date = offDayDate(day - (pick(0, 9) == 0 ? pick(1, 3) : 0));
                const double cost = costs[pick(0, 2)];
                if (model.hasReceipt(date, cost))
                    continue;  // one receipt a cost and date: the lots stay apart
                const int32_t u = pick(1, 10) * scale;
                want = model.receive(date, u, cost);
                got = vxtest::raised([&] { receive(date, u, cost); }, &gotText);
            } else if (op < 70) {
                const int32_t date = offDayDate(day - (pick(0, 9) == 0 ? pick(1, 3) : 0));
                const bool own = pick(0, 2) == 0;
                const bool ret = op >= 60;
                int32_t u = pick(1, 12) * scale / (pick(0, 3) == 0 && scale > 1 ? 4 : 1);
                double cost = costs[pick(0, 2)];
                if (ret && pick(0, 2) > 0) {
                    const std::vector<Lot> lots = model.lotsAt(date);
                    if (!lots.empty()) {
                        const Lot& l = lots[std::size_t(pick(0, int(lots.size()) - 1))];
                        if (l.Units > 0) {
                            u = int32_t(l.Units);
                            cost = l.Cost;
                        }
                    }
                }
                // A purchase return's document is of another kind than the reservations'.
                want = model.issue(date, u, ret ? "#" + d : d, own, ret, cost);
                got = vxtest::raised(
                    [&] {
                        issued = take(date, u, doc(d.c_str(), ret ? dbPCHD : dbINVC), true,
                                      own ? kOwnReservationMode : uint8_t('N'), cost);
                    },
                    &gotText);
                if (!want.Error) {
                    EXPECT_EQ(issued.Taken, want.Taken);
                    EXPECT_NEAR(issued.Cost, want.Cost, 1e-9 * std::max(1.0, want.Cost));
                }
            } else if (op < 85) {
                const int32_t u = pick(1, 5) * scale;
                want = model.order(offDayDate(day), u, d);
                got = vxtest::raised([&] { order(offDayDate(day), u, doc(d.c_str())); }, &gotText);
            } else {
                const int32_t u = pick(1, 6) * scale;
                model.release(u, d);
                got = vxtest::raised([&] { release(u, doc(d.c_str())); }, &gotText);
            }
            ASSERT_EQ(got.value_or(0), want.Error) << gotText.toStdString();
            EXPECT_EQ(gotText, want.Text);
            const product_header_record_type after = stored();
            EXPECT_GE(vxtest::fieldCopy(after.LstPrchDate), vxtest::fieldCopy(before.LstPrchDate));
            EXPECT_GE(vxtest::fieldCopy(after.LstSaleDate), vxtest::fieldCopy(before.LstSaleDate));
            compare(model, cfg.Decimal);
            if (HasFatalFailure())
                return;
        }
    }
}

}  // namespace

// Random cards matched by the line list and by a plain model of the matching written
// apart from it (fifo_model.py): the order, the open lines, the covered parts and how
// lines without discounts are split must agree on every card.
#include "data/DcmRound.h"
#include "debts/DrCrLines.h"
#include "support/ModelScript.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef VX_DEBTS_MODEL
#error "VX_DEBTS_MODEL names the model script"
#endif

namespace {

constexpr int kCards = 300;

// A card of up to 40 lines over two weeks, so that many share a day: debts, payments,
// lines with both sides, discounts and revaluations, in whole cents; no line nets to zero
// (such a line has no side and the model leaves it out).
std::vector<drcr_line_record_type> randomCard(std::mt19937& aRandom, int32_t& aNo)
{
    auto pick = [&aRandom](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(aRandom); };
    std::vector<drcr_line_record_type> lines(std::size_t(pick(0, 40)));
    for (drcr_line_record_type& l : lines) {
        l = drcr_line_record_type{};
        l.No = ++aNo;
        l.Date = int32_t(20240101 + pick(0, 13));
        do {
            const int64_t kind = pick(0, 9);
            const int64_t amount = pick(1, 50000) * 100;  // up to 500,00
            l.DB = kind < 4 || kind == 8 ? amount : 0;
            l.CR = kind >= 4 && kind < 8 ? amount : kind == 8 ? pick(1, 50000) * 100 : 0;
            l.Discount[0] = kind == 9 ? 0 : pick(0, 6) == 0 ? pick(1, 500) * 100 * (l.DB >= l.CR ? 1 : -1) : 0;
            l.Discount[1] = pick(0, 8) == 0 ? pick(-300, 300) * 100 : 0;
            if (kind == 9)
                l.Discount[1] = pick(1, 300) * 100 * (pick(0, 1) ? 1 : -1);  // a revaluation line
        } while (vx::drcrLineNet(l) == 0);
    }
    return lines;
}

QByteArray csvOf(int aCard, const drcr_line_record_type& l)
{
    return QByteArray::number(aCard) + ',' + QByteArray::number(l.No) + ',' + QByteArray::number(l.Date) + ','
           + QByteArray::number(l.DB) + ',' + QByteArray::number(l.CR) + ',' + QByteArray::number(l.Discount[0]) + ','
           + QByteArray::number(l.Discount[1]) + '\n';
}

QList<QByteArray> runModel(const QByteArray& aInput)
{
    return vxtest::runModelScript(QStringLiteral(VX_DEBTS_MODEL), aInput);
}

TEST(DrCrLinesModel, RandomCardsAgreeWithAPlainModel)
{
    vx::MoneyDisplayRateScope books{0};
    const char* fixed = std::getenv("VX_DEBTS_SEED");
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("VX_DEBTS_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    QByteArray input;
    std::map<int, std::unique_ptr<TDrCrLineCollection>> lists;
    std::map<int32_t, bool> hasDiscount;
    int32_t no = 0;
    for (int card = 1; card <= kCards; ++card) {
        auto list = std::make_unique<TDrCrLineCollection>(1, false, 1);
        std::vector<drcr_line_record_type> lines = randomCard(random, no);
        std::shuffle(lines.begin(), lines.end(), random);  // loaded out of date order
        for (const drcr_line_record_type& l : lines) {
            input += csvOf(card, l);
            hasDiscount[vxtest::fieldCopy(l.No)] = l.Discount[0] != 0 || l.Discount[1] != 0;
            auto item = std::make_unique<drcr_line_class_type>(l);
            item->Line.tmpNo = list->Count();
            ASSERT_EQ(list->Insert(std::move(item)), nullptr);
        }
        list->SetRange();
        lists[card] = std::move(list);
    }

    const QList<QByteArray> rows = runModel(input);
    ASSERT_EQ(rows.size(), qsizetype(no));
    for (const QByteArray& row : rows) {
        const QList<QByteArray> f = row.split(',');
        ASSERT_EQ(f.size(), 7) << row.toStdString();
        const int card = f[0].toInt();
        const int32_t position = f[2].toInt();
        SCOPED_TRACE("card " + std::to_string(card) + " line " + f[1].toStdString());
        ASSERT_LT(position, lists.at(card)->Count());
        const drcr_line_record_type& got = lists.at(card)->At(position)->Line;
        ASSERT_EQ(got.No, f[1].toInt());
        EXPECT_EQ(vxtest::fieldCopy(got.tmpNo), position);
        EXPECT_EQ(vxtest::fieldCopy(got.LineNo), f[3].toInt());
        EXPECT_EQ(vxtest::fieldCopy(got.tmpPaid), f[4].toLongLong());
        if (!hasDiscount.at(got.No)) {
            EXPECT_EQ(vxtest::fieldCopy(got.DB), f[5].toLongLong());
            EXPECT_EQ(vxtest::fieldCopy(got.CR), f[6].toLongLong());
        }
    }
}

}  // namespace

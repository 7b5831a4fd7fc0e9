// A debt card's stored side: its lines read on the card's key, the counter balance of the
// customer's other cards by their sides, and the save by difference with its write counts.
#include "debts/DrCrCard.h"

#include "data/DcmRound.h"
#include "data/lBtrErr.h"
#include "debts/DrCrLines.h"
#include "support/BtrieveFault.h"
#include "support/BtrieveWrites.h"
#include "support/PackedField.h"
#include "support/CustomerFiles.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>

namespace {

using vxtest::units;

vx::DrCrCardKey key(char aType, const char* aAccount, const char* aCode)
{
    vx::DrCrCardKey k;
    k.Type = aType;
    k.CtrlAcct.setRaw(aAccount);
    k.Code.setRaw(aCode);
    return k;
}

class DrCrCard : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { addStandardLedger(); }

    vxtest::CustomerFiles debts{*this};
    vx::MoneyDisplayRateScope books{0};
};

TEST_F(DrCrCard, CounterBalanceSignsTheOtherCardsBySide)
{
    // One customer with a card on each side and of each further kind.
    debts.addCard('C', "2410", "KLIENT", "90", units(100));
    debts.addCard('C', "2710", "KLIENT", "90", units(30));   // another debtor card
    debts.addCard('C', "4430", "KLIENT", "2410", units(70)); // a creditor card
    debts.addCard('C', "NERA", "KLIENT", "90", units(500));  // its account is gone
    debts.addCard('D', "2410", "KLIENT", "", units(20));
    debts.addCard('L', "4480", "KLIENT", "", units(40));
    debts.addCard('Z', "2410", "KLIENT", "", units(999));    // a kind no side is known of
    debts.addCard('C', "4430", "KITAS", "2410", units(1000)); // another customer
    const struct {
        const char* name;
        vx::DrCrCardKey card;
        int64_t want;
    } cases[] = {
        {"debtor card: the other debtor subtracts, creditor and 'D' add, 'L' subtracts",
         key('C', "2410", "KLIENT"), units(-30 + 70 + 20 - 40)},
        {"creditor card (side 'l'): the debtors and 'L' add, 'D' subtracts", key('C', "4430", "KLIENT"),
         units(100 + 30 - 20 + 40)},
        {"a card whose control account is gone has no counter balance", key('C', "NERA", "KLIENT"), 0},
        {"card of kind 'D' (side 'l'): the creditor card subtracts, itself is skipped", key('D', "2410", "KLIENT"),
         units(100 + 30 - 70 + 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vx::counterBalance(file(dbDCHD), file(dbACCT), c.card), c.want);
    }
}

TEST_F(DrCrCard, LoadTakesTheCardsLinesInStoredOrderAndStopsAtTheFileCount)
{
    debts.addLine('C', "2410", "PIRK", 1, 20240301, units(50), 0);
    debts.addLine('C', "2410", "pirk", 0, 20240201, units(100), 0, {.Doc = "SF-9"});  // stored in lower case
    debts.addLine('C', "2410", "KITAS", 0, 20240101, units(7), 0);
    debts.addLine('D', "2410", "PIRK", 0, 20240101, units(8), 0);
    TDrCrLineCollection lines(1, false, 1);
    const vx::DrCrLoadResult all =
        vx::loadCardLines(file(dbDCLN), key('C', "2410", "PIRK"), lines, file(dbDCLN).RecordCount());
    EXPECT_FALSE(all.Truncated);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.At(0)->Line.Doc.Code.raw(), QByteArray("SF-9"));
    EXPECT_EQ(lines.At(0)->Line.Code.raw(), QByteArray("PIRK")) << "the card's code, not the stored bytes";
    EXPECT_EQ(vxtest::fieldCopy(lines.At(1)->Line.tmpNo), 1);

    const vx::DrCrLoadResult cut = vx::loadCardLines(file(dbDCLN), key('C', "2410", "PIRK"), lines, 1);
    EXPECT_TRUE(cut.Truncated);
    EXPECT_EQ(cut.FileRecords, 1);
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_EQ(vx::EDrCrLineCount(QStringLiteral("vexaDCLN.DB"), 1).message(),
              QStringLiteral("Faile \"vexaDCLN.DB\" neteisingas įrašų skaičius: (#1)"));
}

TEST_F(DrCrCard, SaveWritesOnlyWhatChangedAndKeepsEachLinesNumber)
{
    debts.addLine('C', "2410", "PIRK", 0, 20240201, units(100), 0, {.Doc = "SF-1"});
    debts.addLine('C', "2410", "PIRK", 1, 20240210, units(50), 0, {.Doc = "SF-2"});
    debts.addLine('C', "2410", "PIRK", 2, 20240301, units(30), 0, {.Doc = "SF-3"});
    const vx::DrCrCardKey card = key('C', "2410", "PIRK");
    TDrCrLineCollection lines(1, false, 1);
    auto load = [&] {
        vx::loadCardLines(file(dbDCLN), card, lines, file(dbDCLN).RecordCount());
        lines.SetRange();
    };
    load();
    vx::saveCardLines(file(dbDCLN), lines, card, card);  // the lines as the card keeps them
    EXPECT_EQ(lines.Count(), 0);

    load();
    const int32_t second = lines.At(1)->Line.No;
    vxtest::BtrieveWrites writes;
    vx::saveCardLines(file(dbDCLN), lines, card, card);
    EXPECT_EQ(writes.all(dbDCLN), 0) << "an unchanged card writes no line";

    load();
    lines.At(1)->Line.Notes.setText(QStringLiteral("Apmokėti iki"));  // changed
    lines.AtFree(2);                                                     // gone: no other line's cover moves
    drcr_line_record_type fresh{};
    fresh.Date = 20240401;
    fresh.DB = units(5);
    fresh.tmpNo = kNewDrCrLineNo;
    ASSERT_FALSE(lines.Insert(std::make_unique<drcr_line_class_type>(fresh)));
    lines.SetRange();
    writes.mark();
    vx::saveCardLines(file(dbDCLN), lines, card, card);
    EXPECT_EQ(writes.updates(dbDCLN), 1);
    EXPECT_EQ(writes.deletes(dbDCLN), 1);
    EXPECT_EQ(writes.inserts(dbDCLN), 1);

    vx::loadCardLines(file(dbDCLN), card, lines, file(dbDCLN).RecordCount());  // as stored
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(vxtest::fieldCopy(lines.At(1)->Line.No), second) << "the changed line keeps its number";
    EXPECT_EQ(lines.At(1)->Line.Notes.text(), QStringLiteral("Apmokėti iki"));
    EXPECT_EQ(vxtest::fieldCopy(lines.At(2)->Line.Date), 20240401);
    for (int32_t i = 0; i < lines.Count(); ++i)
        EXPECT_EQ(vxtest::fieldCopy(lines.At(i)->Line.LineNo), uint16_t(i)) << "the stored order is the card's";
}

// The lines kept by a reader that saves inside one transaction stand for a read: after any
// mix of edits and saves of several cards, of writes past the keeper and of transactions
// ended, a load from them gives what a read gives; while nobody but the keeper wrote the
// line file since its read or save of a card in the open transaction, the card's load
// reads nothing, and outside a transaction it always reads.
TEST_F(DrCrCard, KeptLinesGiveWhatAReadGivesAndSpareOnlyReadsThatCannotDiffer)
{
    const char* codes[] = {"PIRK1", "PIRK2", "PIRK3"};
    int32_t transNo = 100;
    for (const char* code : codes)
        for (int l = 0; l < 6; ++l)
            debts.addLine('C', "2410", code, uint16_t(l + 1), 20240101 + l * 3, l % 3 ? units(10 + l) : 0,
                          l % 3 ? 0 : units(5), {.TransNo = l % 2 ? ++transNo : 0});
    TVexaBtrieve& dcln = file(dbDCLN);
    TVexaBtrieve past(dbDCLN);  // another wrapper of the client, writing past the keeper
    past.Open();
    vx::DrCrStoredCards kept;
    std::set<int> known;  // the cards whose load must read nothing
    std::mt19937 random(113);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    auto records = [](const TDrCrLineCollection& aList) {
        std::vector<QByteArray> out;
        for (const drcr_line_class_type* item : aList)
            out.emplace_back(reinterpret_cast<const char*>(&item->Line), int(sizeof item->Line));
        return out;
    };

    dcln.BeginTransaction();
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const int c = pick(3);
        const vx::DrCrCardKey card = key('C', "2410", codes[c]);
        const int32_t count = dcln.RecordCount();
        TDrCrLineCollection lines(1, false, 1), read(1, false, 1);
        if (known.count(c)) {
            vxtest::BtrieveFault noReads("read:1:ioerr:always");
            vx::loadCardLines(dcln, card, lines, count, &kept);
        } else {
            vx::loadCardLines(dcln, card, lines, count, &kept);
        }
        vx::loadCardLines(dcln, card, read, count);
        ASSERT_EQ(records(lines), records(read));
        known.insert(c);

        switch (pick(10)) {
        case 0:  // a line written past the keeper
            for (bool ok = past.StepFirstRecord(); ok; ok = past.StepNextRecord())
                if (pick(4) == 0) {
                    static_cast<drcr_line_record_type*>(past.Data())->Notes.setText(QStringLiteral("Kitas %1").arg(step));
                    past.UpdateRecord();
                    break;
                }
            known.clear();
            continue;
        case 1:  // the transaction ended and another begun
            dcln.EndTransaction();
            dcln.BeginTransaction();
            known.clear();
            continue;
        default: break;
        }
        bool takesOver = false;
        for (int edits = pick(3); edits >= 0; --edits) {
            const int what = pick(5);
            if (what == 0 && lines.Count() > 1) {
                lines.AtFree(pick(lines.Count()));
            } else if (what == 1 && lines.Count() > 0) {
                lines.At(pick(lines.Count()))->Line.Notes.setText(QStringLiteral("Pakeista %1").arg(step));
            } else if (what == 2 && lines.Count() > 0) {
                // The journal entry another stored line holds, of whatever card.
                std::vector<int32_t> held;
                for (bool ok = past.StepFirstRecord(); ok; ok = past.StepNextRecord())
                    if (const int32_t t = static_cast<const drcr_line_record_type*>(past.Data())->TransNo; t != 0)
                        held.push_back(t);
                drcr_line_record_type& taker = lines.At(pick(lines.Count()))->Line;
                if (!held.empty() && taker.No != 0) {  // a line not stored yet cannot take an entry over
                    taker.TransNo = held[std::size_t(pick(int(held.size())))];
                    takesOver = true;
                }
            } else {
                drcr_line_record_type fresh{};
                fresh.Date = 20240101 + pick(40);
                (pick(2) ? fresh.DB : fresh.CR) = units(1 + pick(20));
                fresh.TransNo = pick(2) ? ++transNo : 0;
                fresh.tmpNo = kNewDrCrLineNo + step * 4 + edits;  // apart from another new one of its day
                ASSERT_FALSE(lines.Insert(std::make_unique<drcr_line_class_type>(fresh)));
            }
        }
        lines.SetRange();
        vx::saveCardLines(dcln, lines, card, card, &kept);
        // A line that gave its entry up may be of any card; the read after it cannot be spared.
        if (takesOver)
            known.clear();
    }
    dcln.EndTransaction();

    TDrCrLineCollection lines(1, false, 1);
    const int32_t count = dcln.RecordCount();
    vxtest::BtrieveFault noReads("read:1:ioerr:always");
    EXPECT_THROW(vx::loadCardLines(dcln, key('C', "2410", codes[0]), lines, count, &kept), EBtrieveException)
        << "outside a transaction other stations write at will";
}

}  // namespace

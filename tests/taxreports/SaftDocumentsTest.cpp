// The audit file's checks on documents and cards: the VAT classifier code with each refusal
// word for word, expense product cards, assets in use in the reported period, a purchase's GL
// transaction through its debt card, and the memory figure of the status line.
#include "taxreports/SaftDocuments.h"

#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "support/AssetFiles.h"
#include "support/CustomerFiles.h"
#include "support/ProductFiles.h"
#include "taxreports/SaftMemory.h"
#include "taxreports/SaftRun.h"
#include "SaftRunFixture.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

using namespace vx::saft;

namespace {

// The helpers store the records a test needs. Each test does that first and then calls run(),
// whose result goes into the function under test, so a record belongs ahead of the run() that
// should see it.
class SaftDocumentsFile : public vxtest::SaftRunCompany {
protected:
    // Only the first formula line is filled and Mode is fixed at 'P'. The record starts zeroed, so
    // an aTaxType of 0 is a code whose type was never set, as in the UNTYPED case.
    void taxCode(const char* aCode, const char* aGroup, char aTaxType, const char* aLine1)
    {
        deduction_record_type d{};
        d.Code.setRaw(aCode);
        d.GroupCode.setRaw(aGroup);
        d.Mode = 'P';
        d.TaxType = aTaxType;
        d.Formulas[0].setText(QString::fromUtf8(aLine1));
        insert(dbWDED, d);
    }
    void account(const char* aCode, char aAccType, char aGroup)
    {
        addAccount({.Code = aCode, .AccType = aAccType, .Group = aGroup});
    }
};

}  // namespace

TEST_F(SaftDocumentsFile, VatCodeOfATaxCodeWithEachRefusal)
{
    // Each record differs from an accepted one in one respect where it can. WRONG shares group
    // PVM1 with S21 but computes 9% where 21 is wanted, which gives 1160, and NOTVAT differs from
    // S21 only in its type 'O', which gives 1122.
    taxCode("S21", "PVM1", 'P', "A0*21%");
    taxCode("S9", "PVM2", 'P', "A0*9%");
    taxCode("NOTVAT", "PVM1", 'O', "A0*21%");
    taxCode("UNTYPED", "PVM1", 0, "A0*21%");
    taxCode("S11", "PVM11", 'P', "A0*21%");
    taxCode("OLD", "PVM4", 'P', "");
    // PVM21 is accepted with and without a formula. The blank one reports "xsi:nil" as its
    // percent, the one with A0*21% reports "21".
    taxCode("ATV", "PVM21", 'P', "");
    taxCode("ATV21", "PVM21", 'P', "A0*21%");
    taxCode("WRONG", "PVM1", 'P', "A0*9%");
    // PVM5 is the opposite of PVM21: it passes with a blank formula, and a formula of any rate is
    // refused with 1143, here tried with 5%.
    taxCode("ANY", "PVM5", 'P', "");
    taxCode("ANYF", "PVM5", 'P', "A0*5%");
    taxCode("PVM3", "", 'P', "A0*5%");
    auto r = run();
    struct Case {
        const char* taxCode;
        int error;  // 0: accepted
        const char* code;
        int index;
        // One field serves both outcomes. For error 0 it is compared with Percent, otherwise with
        // the full text of the exception.
        const char* percent;  // or the message
    } cases[] = {
        {"S21", 0, "PVM1", 1, "21"},
        {"S9", 0, "PVM2", 2, "9"},
        {"ATV", 0, "PVM21", 35, "xsi:nil"},
        {"ATV21", 0, "PVM21", 35, "21"},
        {"ANY", 0, "PVM5", 8, "xsi:nil"},
        {"PVM3", 0, "PVM3", 3, "5"},        // a blank group: the code itself
        {"PVM9", 0, "PVM9", 14, "21"},      // no record: no type or formula check
        {"NOTVAT", 1122,  "", 0, "Sąskaitos \"SF-7\" PVM kodo \"NOTVAT\" i.SAF-T tipas ne vienas iš [PVM]."},
        {"UNTYPED", 1122, "", 0, "Sąskaitos \"SF-7\" PVM kodo \"UNTYPED\" i.SAF-T tipas ne vienas iš [PVM]."},
        {"S11", 1051, "", 0, "Neteisingas  (nenaudojamas) PVM kodas/grupė S11/PVM11 (pardavimo sąskaita SF-7)."},
        {"XX", 1051, "", 0, "Neteisingas  (nenaudojamas) PVM kodas/grupė XX/XX (pardavimo sąskaita SF-7)."},
        {"OLD", 1051, "", 0, "Neteisingas  (nenaudojamas) PVM kodas/grupė PVM4 (pardavimo sąskaita SF-7)."},
        {"WRONG", 1160, "", 0, "A0*9% nelygus 21,0."},
        {"ANYF", 1143, "", 0, "PVM5 formulė nenaudojama(-as)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taxCode);
        try {
            const iSafVatCode v = CheckSaftVatCode(*r, String2Code(QString::fromUtf8(c.taxCode)), SaftSaleKind, QStringLiteral("SF-7"));
            // A missing refusal shows up here, since the expected error is then not 0. An
            // unexpected one fails in the handler, where its code is compared with 0.
            EXPECT_EQ(c.error, 0);
            EXPECT_EQ(v.Code, QString::fromUtf8(c.code));
            EXPECT_EQ(v.Index, c.index);
            EXPECT_EQ(v.Percent, QString::fromUtf8(c.percent));
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.error);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.percent));
        }
    }
}

TEST_F(SaftDocumentsFile, ExpenseCardByItsControlAccount)
{
    // The three accounts separate the outcomes: 2010 and 6010 are both of type 'D' and differ only
    // in group, 'T' giving false and 'd' giving true, while 20 has type 'm' and is refused with
    // 1093 before its group can matter.
    account("2010", 'D', 'T');
    account("6010", 'D', 'd');
    account("20", 'm', 'T');
    auto r = run();
    struct Case {
        const char* account;
        char assembly;
        int result;  // 0 false, 1 true, else the error
        const char* text;
    } cases[] = {
        {"6010", 'N', 1, ""},
        {"2010", 'N', 0, ""},
        {"NOPE", 'T', 0, ""},  // a kit is never an expense, whatever its account
        {"NOPE", 'N', 1052, "Nerasta sąskaita \"NOPE"},
        {"20", 'N', 1093, "Sąskaita Atsargos \"P1\" kontrolinė sąskaita \"20\" ne Detalinė."},
    };
    for (const Case& c : cases) {
        // The assembly letter is part of the trace because the account NOPE occurs twice, once as
        // a kit returning false and once with 'N' raising 1052.
        SCOPED_TRACE(std::string(c.account) + c.assembly);
        product_header_record_type card = vxtest::productCard(c.account, "P1", "S1");
        card.Assembly = c.assembly;
        try {
            // The bool is widened to int so that 0, 1 and the error codes can share one column. A
            // throw where 0 or 1 was expected fails on the code comparison below.
            EXPECT_EQ(int(IsExpenseProductCard(*r, card)), c.result);
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.result);
            // Only the beginning of the message is compared, so a row may give just the part that
            // matters, such as the account it names.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.text))) << e.message().toStdString();
        }
    }
}

// The reported period is the second quarter of 2024: month indexes of April to June.
TEST_F(SaftDocumentsFile, AssetInUseByItsModeOrADepreciatedMonthOfThePeriod)
{
    vxtest::AssetFiles assets(*this);
    struct Case {
        const char* code;
        char mode;
        std::vector<fixed_assets_line_record_type> lines;
        bool monthly, quarterly;  // the result under each depreciation period
    };
    // INUSE and MARKED count without a single line. The other modes need a line with an amount
    // inside the period: April and June are its two edges, March and July lie just outside, May
    // 2023 has the right month in the wrong year, and ZERO has the right month with amount 0.
    // Month lines count only under the monthly setting, whereas the line of quarter 2 counts under
    // both.
    const std::vector<Case> cases = {
        {"INUSE", faUSE_IN_USE, {}, true, true},
        {"MARKED", faUSE_MARKED, {}, true, true},
        {"NOLINES", faUSE_NOT_IN_USE, {}, false, false},
        {"APRIL", faUSE_FINISHED, {vxtest::monthLine("APRIL", 2024, 4, 10)}, true, false},
        {"JUNE", faUSE_NOT_IN_USE, {vxtest::monthLine("JUNE", 2024, 6, 10)}, true, false},
        {"OUTSIDE", faUSE_NOT_IN_USE,
         {vxtest::monthLine("OUTSIDE", 2024, 3, 10), vxtest::monthLine("OUTSIDE", 2024, 7, 10),
          vxtest::monthLine("OUTSIDE", 2023, 5, 10)},
         false, false},
        {"ZERO", faUSE_NOT_IN_USE, {vxtest::monthLine("ZERO", 2024, 5, 0)}, false, false},
        {"Q2", faUSE_NOT_IN_USE, {vxtest::quarterLine("Q2", 2024, 2, 30)}, true, true},
        {"Q1Q3", faUSE_NOT_IN_USE, {vxtest::quarterLine("Q1Q3", 2024, 1, 30), vxtest::quarterLine("Q1Q3", 2024, 3, 30)},
         false, false},
    };
    std::vector<fixed_assets_header_record_type> cards;
    for (const Case& c : cases) {
        // Cards are collected in the order of the cases, because the loop below pairs cards[i]
        // with cases[i].
        cards.push_back(assets.addCard({.Code = c.code, .StartDate = 20230101, .EndDate = 20281231, .Mode = c.mode}));
        for (const fixed_assets_line_record_type& line : c.lines)
            assets.addLine(line);
    }
    for (const bool quarterly : {false, true}) {
        // The flag is set before run(), and each setting gets a context of its own over the same
        // stored cards and lines.
        assets.setPeriodFlag(quarterly ? 1 : 0);
        // The selection covers the whole year while the reported period is April to June. The
        // OUTSIDE lines of March and July fall in the selection, so their false result shows that
        // the narrower period decides.
        auto r = run(SaftChart::Other, {20240101, 20241231}, {20240401, 20240630});
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].code) + (quarterly ? " quarterly" : " monthly"));
            EXPECT_EQ(AssetInUseInPeriod(*r, cards[i]), quarterly ? cases[i].quarterly : cases[i].monthly);
        }
    }
}

TEST_F(SaftDocumentsFile, PurchaseTransactionFromItsDebtCardLine)
{
    vxtest::CustomerFiles parties(*this);
    // The position returned for the card is what a purchase carries in DebtLinkNo, so it is kept
    // for the cases below.
    const int32_t card = parties.addCard('l', "4430", "TIEK");
    const int32_t otherCard = parties.addCard('l', "4430", "KITAS");
    // The card's lines in line order: another invoice, this one on another date, this one
    // without an entry, then twice with one.
    parties.addLine('l', "4430", "TIEK", 1, 20240210, 0, 100, {.DocKind = uint8_t(dbPCHD), .Doc = "P-2", .TransNo = 71});
    parties.addLine('l', "4430", "TIEK", 2, 20240211, 0, 100, {.DocKind = uint8_t(dbPCHD), .Doc = "P-1", .TransNo = 72});
    // This line has the right number and date but the kind dbINVC, so a search that ignored the
    // document kind would wrongly return 73.
    parties.addLine('l', "4430", "TIEK", 3, 20240210, 0, 100, {.DocKind = uint8_t(dbINVC), .Doc = "P-1", .TransNo = 73});
    parties.addLine('l', "4430", "TIEK", 4, 20240210, 0, 100, {.DocKind = uint8_t(dbPCHD), .Doc = "P-1", .TransNo = 74});
    // A second full match on the same card. The expected 74 shows that the search stops at the
    // lower line number and does not go on to 75.
    parties.addLine('l', "4430", "TIEK", 5, 20240210, 0, 100, {.DocKind = uint8_t(dbPCHD), .Doc = "P-1", .TransNo = 75});
    // The same invoice and date on the other card, reachable only through otherCard. It shows that
    // the search stays within the linked card.
    parties.addLine('l', "4430", "KITAS", 1, 20240210, 0, 100, {.DocKind = uint8_t(dbPCHD), .Doc = "P-1", .TransNo = 76});
    auto r = run();
    struct Case {
        const char* name;
        int32_t transNo;
        int32_t link;
        int32_t result;
    } cases[] = {
        {"its own entry first", 5, card, 5},
        {"the first line of the invoice and date", 0, card, 74},
        {"another card", 0, otherCard, 76},
        {"no link", 0, 0, 0},
        {"a position of no card", 0, 987654, 0},
        {"a negative position", 0, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        purchase_header_record_type p{};
        p.PrchCode.setRaw("P-1");
        p.Date = 20240210;
        // A nonzero number wins over the card: the first case has 5 here and a link whose line
        // says 74, and the result is 5.
        p.TransNo = c.transNo;
        // The links 0, 987654 and -3 all have to give 0 instead of an exception, so a purchase
        // with a broken link is still answered.
        p.DebtLinkNo = c.link;
        EXPECT_EQ(PurchaseGlTransNo(*r, p), c.result);
    }
}

TEST(SaftMemoryTest, ResidentMemoryGrowsWithTouchedPages)
{
    const std::int64_t before = UsedMemoryMB();
    EXPECT_GT(before, 0);
    // 64 MiB is large enough to stand out from the other memory use of the test process.
    std::vector<char> block(64 * 1024 * 1024);
    // Writing to every byte touches each page, which makes the block count as resident and not
    // merely as reserved.
    std::memset(block.data(), 1, block.size());
    // The bound is 60 and not 64, which leaves 4 MB for rounding to whole megabytes and for pages
    // given back meanwhile.
    EXPECT_GE(UsedMemoryMB(), before + 60);
    // Reading the block after the measurement keeps it in use, so the writes above have a visible
    // effect.
    EXPECT_EQ(block[block.size() / 2], 1);
}

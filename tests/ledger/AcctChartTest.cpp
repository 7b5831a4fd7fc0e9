// The chart of accounts' rules over real files: the tree, the locate walk, the commands an
// account allows, the save checks (with the refused code change), delete and the balance
// breakdown.
#include "ledger/AcctChart.h"

#include "data/Dedu_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Tran_Dat.h"
#include "ledger/AcctFixture.h"
#include "support/PeriodFixture.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

using vxtest::errorText;

// Captions of a tree, depth first, children indented by two blanks.
QStringList outline(const std::vector<vx::AcctTreeNode>& nodes, const QString& indent = {})
{
    // Turns the tree into a flat list whose leading blanks show the depth, so one comparison
    // covers both order and nesting: 24 below 2 gives "2", "  24".
    QStringList out;
    for (const auto& n : nodes) {
        out << indent + vx::acctCaptionCode(n.Caption);
        out << outline(n.Children, indent + QStringLiteral("  "));
    }
    return out;
}

// Inserts r into a file the fixture does not keep open.
template <class R>
void storeIn(db_type db, const R& r)
{
    // Opens the file for this one insert. The caller must pair db with the record type that
    // belongs to it, as nothing here checks the match.
    TVexaBtrieve f(db);
    f.Open();
    vxtest::AcctFixture::insert(f, r);
}

// The rules object works on the fixture's own open files, so what a test adds through fx_ is seen
// by chart_ at once. fx_ must stay declared before chart_, because members are initialised in that
// order and chart_ takes its files from it.
class AcctChartTest : public ::testing::Test {
protected:
    vxtest::AcctFixture fx_;
    vx::TAcctChart chart_{fx_.file(dbACCT), fx_.file(dbGLTH), fx_.file(dbGLTD), fx_.file(dbDCHD)};
};

}  // namespace

TEST(AcctChartRules, CaptionsGroupsAndSides)
{
    EXPECT_EQ(vx::acctCaption(QStringLiteral("241"), QStringLiteral("Pirkėjai")),
              QStringLiteral("241\u00B4         Pirkėjai"));
    // Taking the code out of a caption must undo acctCaption exactly, since the window finds its
    // nodes by this code.
    EXPECT_EQ(vx::acctCaptionCode(QStringLiteral("241\u00B4         Pirkėjai")), QStringLiteral("241"));
    // The place in this list is the group's index, and the form uses it as the button id. Case
    // matters: 'l', 'd' and 'b' are small letters. Groups T, d and b have their normal balance on
    // the debit side, the other four on the credit side.
    const char letters[] = {'T', 'N', 'l', 'P', 'd', 'b', 'K'};
    const bool debit[] = {true, false, false, false, true, true, false};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(vx::acctGroupLetter(i), letters[i]);
        EXPECT_EQ(vx::acctGroupIndex(letters[i]), i);
        EXPECT_EQ(vx::acctDebitNormal(letters[i]), debit[i]) << letters[i];
    }
    // The two directions do not mirror each other outside the range: an unknown letter gives -1,
    // but -1 gives 'b', whose own index is 5.
    EXPECT_EQ(vx::acctGroupIndex('X'), -1);
    EXPECT_EQ(vx::acctGroupLetter(-1), 'b');  // no selection stores 'b'
    EXPECT_EQ(vx::acctGroupCaption(2), QStringLiteral("Skolos"));
}

TEST_F(AcctChartTest, TreeFromLevelAndParentWithOrphansOnTop)
{
    fx_.addAccount({"2", '1', "", 'm', 'T'});
    fx_.addAccount({"24", '2', "2", 'm', 'T'});
    fx_.addAccount({"241", '3', "24", 'm', 'T'});
    fx_.addAccount({"2410", '4', "241", 'D', 'T'});
    fx_.addAccount({"5", '1', "", 'm', 'P'});
    fx_.addAccount({"5000", '2', "5", 'D', 'P'});
    fx_.addAccount({"500", '2', "5", 'D', 'P'});
    fx_.addAccount({"999", '2', "998", 'D', 'P'});  // parent missing
    fx_.addAccount({"6", '1', "2", 'm', 'd'});      // level 1 with a parent: still a top node
    fx_.addAccount({"71", '2', "7X", 'D', 'd'});    // parent read after it in level order
    fx_.addAccount({"7X", '3', "", 'm', 'd'});

    int steps = 0;
    const auto tree = vx::buildAcctTree(fx_.file(dbACCT), [&] { ++steps; });
    // The progress callback runs twice for each of the eleven accounts, 22 times in all. A
    // progress bar has to be scaled to that.
    EXPECT_EQ(steps, 2 * 11);
    // 5000 stands before 500, which is the order of the captions and not of the bare codes: at the
    // fourth character '0' is lower than the mark. Accounts whose parent cannot be attached, 999
    // and 71, stay visible at the top instead of being dropped.
    EXPECT_EQ(outline(tree), QStringList({"2", "  24", "    241", "      2410", "5", "  5000", "  500", "6",
                                          "71", "7X", "999"}));
    // Node data is the record's position.
    account_record_type a{};
    // The first child of the first top node is 24, and its stored position must lead back to that
    // record.
    ASSERT_TRUE(chart_.readAt(tree[0].Children[0].Position, a));
    EXPECT_EQ(a.Code.raw(), QByteArray("24"));
}

TEST(AcctChartRules, LocateDropsCharactersUntilACaptionMatches)
{
    const QStringList captions = {vx::acctCaption("2", "A"), vx::acctCaption("24", "B"),
                                  vx::acctCaption("241", "C"), vx::acctCaption("2419", "D")};
    // "2412" has no caption of its own, so the last character is dropped and "241" matches at
    // index 2. The longest match wins, so 24 and 2 are not reached.
    EXPECT_EQ(vx::locateAcctCaption(captions, QStringLiteral("2412")), 2);
    EXPECT_EQ(vx::locateAcctCaption(captions, QStringLiteral("2419")), 3);
    EXPECT_EQ(vx::locateAcctCaption(captions, QStringLiteral("2")), 0);
    // Dropping characters ends with nothing left, and an empty rest matches no caption: the result
    // is -1 and not the first entry.
    EXPECT_EQ(vx::locateAcctCaption(captions, QStringLiteral("9")), -1);
    EXPECT_EQ(vx::locateAcctCaption({}, QStringLiteral("2")), -1);
}

TEST_F(AcctChartTest, CommandsFollowChildrenBalanceUnpostedLinesAndDebtCards)
{
    fx_.addAccount({"241", '3', "24", 'm', 'T'});
    fx_.addAccount({"2410", '4', "241", 'D', 'T'});
    // The last value is an opening balance of 15,00, the only thing that sets 2411 apart from
    // 2410.
    fx_.addAccount({"2411", '4', "241", 'D', 'T', "", 150000});
    fx_.addAccount({"2412", '4', "241", 'D', 'T'});
    fx_.addAccount({"2413", '4', "241", 'D', 'T'});
    fx_.addAccount({"2414", '4', "241", 'D', 'T'});
    fx_.addAccount({"9", '9', "", 'm', 'T'});
    fx_.addEntry("2412", 20260110, 'N', 'N', 10000, 0);
    fx_.addEntry("2414", 20260110, 'I', 'N', 10000, 0);  // posted: no obstacle
    fx_.addDebtCard("2413", "K1");

    // The children flag comes from the caller, and commands() goes by it without looking for
    // sub-accounts: 241 appears with both values although 2410 to 2414 lie below it in the file.
    // The expected values stand in the order Child, Delete, Balance.
    struct Case {
        const char* code;
        bool children;
        vx::AcctCommands expected;
    } cases[] = {
        {"241", true, {false, false, false}},   // has sub-accounts
        {"241", false, {true, true, false}},    // a summary account without them may get its first
        {"2410", false, {false, true, false}},  // a detail account gets no child
        {"2411", false, {false, false, false}}, // non-zero balance
        {"2412", false, {false, false, true}},  // unposted line: no delete, a breakdown
        {"2413", false, {false, false, false}}, // control account of a debt card
        {"2414", false, {false, true, false}},
        {"9", false, {false, true, false}},     // level 9: no deeper level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.children ? " with children" : ""));
        account_record_type a{};
        ASSERT_TRUE(chart_.find(c.code, a));
        const vx::AcctCommands got = chart_.commands(a, c.children);
        EXPECT_EQ(got.Child, c.expected.Child);
        EXPECT_EQ(got.Delete, c.expected.Delete);
        EXPECT_EQ(got.Balance, c.expected.Balance);
    }

    account_record_type a{};
    ASSERT_TRUE(chart_.find("2412", a));
    // An account with an unposted line has all three locks: group, type and code.
    const vx::AcctEditLocks locks = chart_.editLocks(a, false, false);
    EXPECT_TRUE(locks.GroupLocked);
    EXPECT_TRUE(locks.TypeLocked);
    EXPECT_TRUE(locks.CodeReadOnly);
    ASSERT_TRUE(chart_.find("2411", a));
    // A balance alone locks the group but leaves the code open. A change of code moves the balance
    // along with the record.
    const vx::AcctEditLocks balance = chart_.editLocks(a, false, true);
    EXPECT_TRUE(balance.GroupLocked);
    EXPECT_FALSE(balance.CodeReadOnly);
    ASSERT_TRUE(chart_.find("2410", a));
    const vx::AcctEditLocks free = chart_.editLocks(a, false, true);
    EXPECT_FALSE(free.GroupLocked || free.TypeLocked || free.CodeReadOnly);
}

TEST_F(AcctChartTest, CodeChecksOfASave)
{
    fx_.addAccount({"241", '3', "24", 'm', 'T'});
    fx_.addAccount({"2410", '4', "241", 'D', 'T'});
    // checkCode takes the new code first and the old one second; an empty old code means a new
    // account. errorText returns the message thrown, or "(no error)" when the call passes.
    EXPECT_EQ(errorText([&] { chart_.checkCode(QByteArray(), QByteArray()); }),
              QStringLiteral("<Kodas> laukas turi būti užpildytas."));
    EXPECT_EQ(errorText([&] { chart_.checkCode("2410", QByteArray()); }),
              QStringLiteral("Kodas \"2410\"  kartojasi."));
    // An account saved under its own code finds itself in the file, and that must not count as a
    // duplicate.
    EXPECT_EQ(errorText([&] { chart_.checkCode("2410", "2410"); }), QStringLiteral("(no error)"));
    EXPECT_EQ(errorText([&] { chart_.checkCode("2419", QByteArray()); }), QStringLiteral("(no error)"));
    // An account nothing refers to may take a new code.
    EXPECT_EQ(errorText([&] { chart_.checkCode("2419", "2410"); }), QStringLiteral("(no error)"));
}

TEST_F(AcctChartTest, CodeChangeRefusedWhileAnythingRefersToTheOldCode)
{
    // Each account gets one kind of reference: 241 has sub-accounts, 2410 a posted line, 2411 a
    // debt card, 2412 a deduction code. 2413 has none and serves as the counterexample.
    fx_.addAccount({"241", '3', "24", 'm', 'T'});
    fx_.addAccount({"2410", '4', "241", 'D', 'T'});
    fx_.addAccount({"2411", '4', "241", 'D', 'T'});
    fx_.addAccount({"2412", '4', "241", 'D', 'T'});
    fx_.addAccount({"2413", '4', "241", 'D', 'T'});
    fx_.addEntry("2410", 20260110, 'I', 'N', 10000, 0);  // posted lines count too
    fx_.addDebtCard("2411", "K1");
    {
        // The chart object is not given this file, so the deduction code is written through a
        // separate handle. The check has to open the file on its own to find it.
        TVexaBtrieve codes(dbWDED);
        codes.Open();
        deduction_record_type d{};
        d.Code.setRaw("PVM21");
        d.DebitAccount.setRaw("2412");
        vxtest::AcctFixture::insert(codes, d);
    }
    EXPECT_EQ(errorText([&] { chart_.checkCode("2420", "241"); }),
              QStringLiteral("Sąskaitos \"241\" kodo keisti negalima: į ją nurodo subsąskaitos."));
    // A posted line blocks a change of code although it does not block a delete command: the line
    // would go on naming a code that no longer exists.
    EXPECT_EQ(errorText([&] { chart_.checkCode("2420", "2410"); }),
              QStringLiteral("Sąskaitos \"2410\" kodo keisti negalima: į ją nurodo ORŽ įrašai."));
    EXPECT_EQ(errorText([&] { chart_.checkCode("2420", "2411"); }),
              QStringLiteral("Sąskaitos \"2411\" kodo keisti negalima: į ją nurodo skolų kortelės."));
    EXPECT_EQ(errorText([&] { chart_.checkCode("2420", "2412"); }),
              QStringLiteral("Sąskaitos \"2412\" kodo keisti negalima: į ją nurodo atskaitymų kodai."));
    // The neighbours under 241 do not count as references to 2413, only records that name the code
    // itself.
    EXPECT_EQ(errorText([&] { chart_.checkCode("2420", "2413"); }), QStringLiteral("(no error)"));

    // SpecialAccounts is a global record of raw bytes that the check reads at the moment of the
    // call. The test writes a code at offset 28, one of its account fields, and then restores the
    // record for the tests that follow.
    const QByteArray saved = SpecialAccounts;
    SpecialAccounts.resize(118, '\0');
    std::memcpy(SpecialAccounts.data() + 28, "2413", 4);
    // codeReferences returns the kinds of reference as a list and throws nothing; checkCode turns
    // such a finding into the refusal.
    EXPECT_EQ(chart_.codeReferences("2413"),
              QStringList({QStringLiteral("įmonės nustatymai (specialiosios sąskaitos)")}));
    SpecialAccounts = saved;
}

TEST_F(AcctChartTest, DeleteRefusedWhileSubAccountsHangBelow)
{
    fx_.addAccount({"241", '3', "24", 'm', 'T'});
    fx_.addAccount({"2410", '4', "241", 'D', 'T'});
    // A search for accounts with parent "77" finds the account itself. It must not count as its
    // own sub-account, or it could never be deleted.
    fx_.addAccount({"77", '1', "77", 'm', 'T'});  // its own parent
    account_record_type a{};
    ASSERT_TRUE(chart_.find("241", a));
    try {
        chart_.checkDelete(a);
        FAIL() << "241 has a sub-account";
    } catch (const EVexadorException& e) {
        // The window shows the same error, so the number matters as well as the text. The text
        // names the account asked for and the sub-account that was found.
        EXPECT_EQ(e.ErrorCode(), 1090);
        EXPECT_EQ(e.message(), QStringLiteral("NEGALIMA: 241 sąskaita turi detalizuotą 2410."));
    }
    ASSERT_TRUE(chart_.find("77", a));
    EXPECT_NO_THROW(chart_.checkDelete(a));
    ASSERT_TRUE(chart_.find("2410", a));
    EXPECT_NO_THROW(chart_.checkDelete(a));
}

TEST_F(AcctChartTest, BalanceBreakdownAddsUnpostedEntriesToTheirPeriods)
{
    const period_dates_record_type periods = vxtest::monthlyPeriods(2026);
    fx_.addAccount({"2410", '4', "241", 'D', 'T'});
    // Amounts are kept in ten-thousandths, so 1000000 is 100,00. PeriodAmounts is indexed from 0,
    // with January first, and a negative amount lowers the balance of this debit account.
    fx_.changeAccount("2410", [](account_record_type& r) {
        r.BegBal = 1000000;            // 100,00
        r.PeriodAmounts[0] = 500000;   // January 50,00
        r.PeriodAmounts[2] = -200000;  // March -20,00
    });
    account_record_type a{};
    ASSERT_TRUE(chart_.find("2410", a));

    fx_.addEntry("2410", 20260210, 'N', 'N', 300000, 0);   // February, counted
    fx_.addEntry("2410", 20260305, 'N', 'P', 999999, 0);   // cancelled: left out
    fx_.addEntry("2410", 20260306, 'I', 'N', 888888, 0);   // posted: already in the period amount
    fx_.addEntry("2410", 20260415, 'N', 'N', 0, 100000);   // April, credit
    fx_.addEntry("2410", 20270105, 'N', 'N', 400000, 0);   // outside the periods: only the date

    int steps = 0;
    const auto rows = chart_.balanceBreakdown(a, periods, [&] { ++steps; });
    // Only a lower bound: the callback has to run at least as often as there are entries, five
    // here.
    EXPECT_GE(steps, 5);
    // Rows run from newest to oldest: the result, one row for each period with an amount, then the
    // opening balance. The result bears the date of the latest entry counted as unposted,
    // 20270105, although its 40,00 is not in the sum. Period rows bear the period's last day.
    // March keeps its -20,00 in the debit column, while April's unposted credit stays in the
    // credit column.
    struct Expected {
        int32_t date;
        int64_t dr, cr;
        bool zeroShown;
    } expected[] = {
        {20270105, 1500000, 0, true},   // 100 + 50 + 30 - 20 - 10 = 150,00 debit
        {20260430, 0, 100000, false},
        {20260331, -200000, 0, false},
        {20260228, 300000, 0, false},
        {20260131, 500000, 0, false},
        {20260101, 1000000, 0, true},
    };
    // The sizes must agree before the loop, because it indexes expected by the row number.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].Date, expected[i].date);
        EXPECT_EQ(rows[i].Amount.Dr, expected[i].dr);
        EXPECT_EQ(rows[i].Amount.Cr, expected[i].cr);
        EXPECT_EQ(rows[i].ZeroShown, expected[i].zeroShown);
    }

    // A line whose header is gone.
    fx_.addLine("2410", 4242, 'N', 100, 0);
    // The date that decides the period comes from the entry's header. Without the header the line
    // cannot be placed, so the whole breakdown fails and names the entry, instead of showing a
    // balance that leaves the line out.
    EXPECT_EQ(errorText([&] { chart_.balanceBreakdown(a, periods); }),
              QStringLiteral("ORŽ įrašo 4242 nėra duomenų bazėje."));
}

TEST_F(AcctChartTest, BreakdownOfACreditAccountWithOnlyOutsideEntries)
{
    const period_dates_record_type periods = vxtest::monthlyPeriods(2026);
    fx_.addAccount({"4430", '2', "44", 'D', 'l'});
    // Group 'l' has its normal balance on the credit side, so a positive opening balance of 25,00
    // appears as credit: Dr 0, Cr 250000.
    fx_.changeAccount("4430", [](account_record_type& r) { r.BegBal = 250000; });
    account_record_type a{};
    ASSERT_TRUE(chart_.find("4430", a));
    fx_.addEntry("4430", 20280301, 'N', 'N', 0, 70000);
    const auto rows = chart_.balanceBreakdown(a, periods);
    // Only the result and the opening row. The entry of 2028 lies outside the periods, so its 7,00
    // is not added and both rows show the same 25,00.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Date, 20280301);  // the date moves, no period row appears
    EXPECT_EQ(rows[0].Amount, (vx::DrCr{0, 250000}));
    EXPECT_EQ(rows[1].Amount, (vx::DrCr{0, 250000}));
}

// Every account field of the settings records, and the cards and templates the chart does
// not keep open, hold a code against its change.
TEST_F(AcctChartTest, CodeChangeRefusedWhileSettingsCardsOrTemplatesNameTheCode)
{
    // One account field: the global settings record, the byte offset of the field in it, and the
    // page name that the refusal puts in brackets.
    struct SettingsCase {
        QByteArray* record;
        int at;
        const char* page;
    };
    // Some records appear more than once with different offsets, because each of their account
    // fields must be searched and not just the first.
    const SettingsCase settings[] = {
        {&SpecialAccounts, 28, "specialiosios sąskaitos"},
        {&DefaultMP, 38, "mokėjimo nurodymas"},
        {&DefaultMP2, 105, "mokėjimo nurodymas"},
        {&DefaultCashOrd, 38, "kasos išlaidų orderis"},
        {&DefaultReceipt, 38, "kasos pajamų orderis"},
        {&DefaultInvoice, 82, "sąskaita"},        // sales on credit
        {&DefaultInvoice, 183, "sąskaita"},       // service income
        {&DefaultPurchase, 52, "įsigijimo sąskaita"},
        {&DefaultProduct, 40, "atsargos"},
        {&DefaultWages, 90, "darbo užmokestis"},  // net pay
        {&DefaultWages, 80, "darbo užmokestis"},  // advances
    };
    fx_.addAccount({"2413", '4', "241", 'D', 'T'});
    for (const SettingsCase& c : settings) {
        SCOPED_TRACE(c.page);
        // Each round restores its record before the next. Otherwise the following refusal would
        // find the code in two places.
        const QByteArray saved = *c.record;
        // Grows the record to hold a field of ten bytes at the offset, for example at least 38
        // bytes for offset 28. A longer record keeps its size, and added bytes are zero.
        c.record->resize(std::max<qsizetype>(c.record->size(), c.at + 10), '\0');
        // The fifth byte ends the code, so characters left in the field from a longer default
        // cannot be read as part of it.
        std::memcpy(c.record->data() + c.at, "2413\0", 5);
        EXPECT_EQ(errorText([&] { chart_.checkCode("2420", "2413"); }),
                  QStringLiteral("Sąskaitos \"2413\" kodo keisti negalima: į ją nurodo įmonės nustatymai (%1).")
                      .arg(QString::fromUtf8(c.page)));
        *c.record = saved;
    }
    // With the settings restored nothing refers to 2413, so the refusals above came from the
    // settings alone.
    EXPECT_EQ(chart_.codeReferences("2413"), QStringList());

    fx_.addAccount({"2414", '4', "241", 'D', 'T'});
    fx_.addAccount({"2415", '4', "241", 'D', 'T'});
    fx_.addAccount({"2416", '4', "241", 'D', 'T'});
    product_header_record_type product{};
    product.CtrlAcct.setRaw("2414");
    product.ProdCode.setRaw("P1");
    storeIn(dbPDHD, product);
    fixed_assets_header_record_type asset{};
    // The control account holds another code, so 2415 can be found only if the second account
    // field is searched too.
    asset.ControlAccount.setRaw("1200");
    asset.Code.setRaw("IT1");
    asset.CRAccount.setRaw("2415");
    storeIn(dbFAHD, asset);
    trans_record_type tran{};
    tran.Code.setRaw("NUOMA");
    // Slots 0 and 3 are filled and the two between them stay empty: the search must not stop at
    // the first empty slot.
    tran.Accounts[0].Account.setRaw("6110");
    tran.Accounts[3].Account.setRaw("2416");
    storeIn(dbTRAN, tran);
    EXPECT_EQ(chart_.codeReferences("2414"), QStringList({QStringLiteral("prekių kortelės")}));
    EXPECT_EQ(chart_.codeReferences("2415"), QStringList({QStringLiteral("ilgalaikio turto kortelės")}));
    EXPECT_EQ(chart_.codeReferences("2416"), QStringList({QStringLiteral("standartinės operacijos")}));
    // No account 6110 exists in this chart. The search goes by the code alone and does not ask
    // whether the account is there.
    EXPECT_EQ(chart_.codeReferences("6110"), QStringList({QStringLiteral("standartinės operacijos")}));
    EXPECT_EQ(chart_.codeReferences("24"), QStringList());  // the start of a code is no reference
}

// Standard transactions: the editor's checks and the binding a debt card applies, with A0 the
// document amount in cents.
#include "ledger/TranRules.h"

#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/AcctFixture.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

using vxtest::errorText;

// Lines are numbered from 1 here, as in the formulas, while Accounts counts from 0. A letter of 0
// leaves the line without a side.
void setLine(trans_record_type& t, int i, const char* account, char letter, const char* formula)
{
    auto& l = t.Accounts[i - 1];
    l.Account.setRaw(QByteArray(account));
    l.DrCr = letter;
    l.Formula.setRaw(QByteArray(formula));
}

class TranRulesTest : public ::testing::Test {
protected:
    // These three accounts are the ones the binding can find. 9999 is deliberately absent, so that
    // a template naming it is refused.
    TranRulesTest()
    {
        tran_.Open();
        fx_.addAccount({"6110", '2', "61", 'D', 'd'});
        fx_.addAccount({"4430", '2', "44", 'D', 'l'});
        fx_.addAccount({"2410", '2', "24", 'D', 'T'});
    }
    // Members are built in declaration order and destroyed in reverse, so fx_ exists before tran_
    // is created and outlives it.
    vxtest::AcctFixture fx_;
    TVexaBtrieve tran_{dbTRAN};
};

}  // namespace

TEST_F(TranRulesTest, BindingTurnsTheDocumentAmountIntoLines)
{
    trans_record_type t{};
    setLine(t, 1, "6110", 'D', "A0");
    setLine(t, 2, "4430", 'K', "a1");  // upper-cased before it is evaluated
    // Amounts carry four decimals: 1210000 is 121,00, which the formulas see as 12100 cents. The
    // result is scaled back, so A0 gives 1210000 again.
    const auto lines = vx::applyStdTrans(t, -1210000, "2410", fx_.file(dbACCT));  // 121,00, sign dropped
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Account, QByteArray("6110"));
    EXPECT_TRUE(lines[0].Debit);
    EXPECT_TRUE(lines[0].HasAmount);
    EXPECT_EQ(lines[0].Amount, 1210000);
    EXPECT_EQ(lines[1].Account, QByteArray("4430"));
    EXPECT_FALSE(lines[1].Debit);
    EXPECT_EQ(lines[1].Amount, 1210000);
}

TEST_F(TranRulesTest, BindingLinesWithoutAccountOrFormula)
{
    trans_record_type t{};
    setLine(t, 1, "6110", 'D', "");            // an account alone: a line without amount
    // Worked through in cents: 12100 * 21 / 121 = 2100, that is 21,00 or 210000 in stored units.
    setLine(t, 3, "", 'K', "A0*21/121");       // no account: the document's own
    setLine(t, 5, "", 0, "");                  // neither: skipped
    const auto lines = vx::applyStdTrans(t, 1210000, "2410", fx_.file(dbACCT));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].HasAmount);
    EXPECT_EQ(lines[0].Amount, 0);
    EXPECT_EQ(lines[1].Account, QByteArray("2410"));
    EXPECT_EQ(lines[1].Amount, 210000);  // 21,00

    trans_record_type missing{};
    setLine(missing, 1, "9999", 'D', "A0");
    EXPECT_EQ(errorText([&] { vx::applyStdTrans(missing, 100, "2410", fx_.file(dbACCT)); }),
              QStringLiteral("sąskaitos 9999 nėra duomenų bazėje."));
}

TEST_F(TranRulesTest, VariableNamesPassTheEditorButAreNotReplacedWhenApplied)
{
    vx::DeductionVariables vars;
    // Only the first entry is filled here, yet the formula with MIN is accepted as well.
    vars[0] = {QByteArray("NPD"), 50000};
    EXPECT_EQ(errorText([&] { vx::checkTranFormulas({QStringLiteral("A0-NPD"), QStringLiteral("A1+MIN")}, 0, vars); }),
              QStringLiteral("(no error)"));
    trans_record_type t{};
    setLine(t, 1, "6110", 'D', "A0-NPD");
    // Applying a template takes no variable list, so a name the editor accepted still fails at
    // this point, with its own error code.
    try {
        vx::applyStdTrans(t, 1210000, "2410", fx_.file(dbACCT));
        FAIL() << "NPD is no cell of the binding";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1033);
    }
    // The editor's A0 is the test amount in cents: 1,00 / (A0 - 100) divides by zero.
    try {
        // 10000 is 1,00, so A0 is 100 and the divisor 100 - 100 is zero. Had A0 been 1 or 10000,
        // the divisor would not be zero and no such error would arise.
        vx::checkTranFormulas({QStringLiteral("1/(A0-100)")}, 10000, vars);
        FAIL() << "A0 is 100 cents";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1034);
    }
}

TEST_F(TranRulesTest, ReadChecksAndKeepsUnknownLetters)
{
    {
        // A second stored template gives the duplicate-code case below something to collide with.
        trans_record_type other{};
        other.Code.setRaw("PARD");
        vxtest::AcctFixture::insert(tran_, other);
    }
    vx::TStdTrans templates(tran_);
    vx::TranCardValues v;
    v.Code = QStringLiteral("pirk");
    v.Name = QStringLiteral("Pirkimas ");
    v.A0 = QStringLiteral("121,00");
    v.Lines[0] = {QStringLiteral("6110"), QStringLiteral("D"), QStringLiteral("A0")};
    v.Lines[1] = {QStringLiteral("4430"), QStringLiteral("?"), QStringLiteral("A1")};
    v.Lines[2] = {QString(), QString(), QString()};
    trans_record_type rec{};
    // Letters set beforehand show what read does with old content: "?" must leave the X alone,
    // while an empty letter must clear the K to 0.
    rec.Accounts[1].DrCr = 'X';
    rec.Accounts[2].DrCr = 'K';
    templates.read(v, QByteArray(), {}, rec);
    EXPECT_EQ(rec.Code.raw(), QByteArray("PIRK"));
    EXPECT_EQ(rec.Name.text(), QStringLiteral("Pirkimas "));
    EXPECT_EQ(rec.Amount, 1210000);
    EXPECT_EQ(rec.Accounts[0].DrCr, 'D');
    EXPECT_EQ(rec.Accounts[1].DrCr, 'X');  // "?" keeps the stored letter
    EXPECT_EQ(rec.Accounts[2].DrCr, 0);
    EXPECT_EQ(rec.Accounts[1].Formula.raw(), QByteArray("A1"));

    const vx::TranCardValues shown = vx::TStdTrans::values(rec);
    // A stored letter the editor doesn't know is shown as "?", which read takes as "keep", so
    // showing and saving a record doesn't lose it.
    EXPECT_EQ(shown.Lines[1].DrCr, QStringLiteral("?"));
    EXPECT_EQ(shown.A0, QStringLiteral("121,00"));
    EXPECT_EQ(vx::TStdTrans::values(trans_record_type{}).A0, QStringLiteral("0"));

    // Each case spoils one field of valid input. A null expected text means that just the
    // exception type is checked.
    struct Case {
        const char* what;
        std::function<void(vx::TranCardValues&)> change;
        const char16_t* expected;
    } cases[] = {
        {"empty code", [](auto& c) { c.Code.clear(); }, u"<Kodas> laukas turi būti užpildytas."},
        {"code of another template", [](auto& c) { c.Code = QStringLiteral("PARD"); }, u"Kodas \"PARD\"  kartojasi."},
        {"wrong amount", [](auto& c) { c.A0 = QStringLiteral("12a"); }, nullptr},
        {"bad formula", [](auto& c) { c.Lines[5].Formula = QStringLiteral("A0*("); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one case's change from reaching the next.
        vx::TranCardValues changed = v;
        c.change(changed);
        trans_record_type r{};
        if (c.expected) {
            EXPECT_EQ(errorText([&] { templates.read(changed, QByteArray(), {}, r); }), QString::fromUtf16(c.expected));
        } else {
            EXPECT_THROW(templates.read(changed, QByteArray(), {}, r), EVexadorException);
        }
        EXPECT_TRUE(r.Code.isEmpty());
    }
    // The table above already requires a bad amount to throw; this block pins down the error code.
    try {
        vx::TranCardValues changed = v;
        changed.A0 = QStringLiteral("12a");
        trans_record_type r{};
        templates.read(changed, QByteArray(), {}, r);
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1086);
    }
}

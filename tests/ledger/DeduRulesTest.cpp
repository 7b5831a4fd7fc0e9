// The tax and deduction code rules: the VAT classifier check, the formula check with its
// test values, the renumbering of line references, the account pick rules and the read of
// the card into the record (the debit account inside line 16 kept).
#include "ledger/DeduRules.h"

#include "data/Acct_Dat.h"
#include "data/MCParser.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/AcctFixture.h"
#include "ledger/VatCodes.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

using vxtest::errorText;

// Line numbers in the set count from 1, as in A1 to A16, while the list counts from 0: {1,
// "A0*21%"} lands in r[0]. Lines not named stay empty strings, so the result has vx::DeduLineCount
// entries even for an empty set. A number below 1 or above that count would index outside the
// list.
QStringList rows(std::initializer_list<std::pair<int, const char*>> set)
{
    QStringList r;
    for (int i = 0; i < vx::DeduLineCount; ++i)
        r << QString();
    for (const auto& [row, text] : set)
        r[row - 1] = QString::fromUtf8(text);
    return r;
}

}  // namespace

TEST(DeduRulesTest, ClassifierTablesInStoredOrder)
{
    // Position and code number part ways further down the list: position 47 holds PVM49 and
    // position 49 holds PVM100. A lookup must therefore go by Code and not compute a position from
    // the digits.
    EXPECT_STREQ(iSafVatCodeList[0].Code, "PVM1");
    EXPECT_STREQ(iSafVatCodeList[49].Code, "PVM100");
    EXPECT_EQ(iSafVatCodeList[47].Rate, 6.0f);  // PVM49
    // Index in the nil-rate table counts from 1, hence the minus one. It ties the two tables
    // together by position, so inserting or moving a row in iSafVatCodeList without renumbering
    // breaks the first check. Each of these codes stands in the main list with a rate of 21, not
    // 0.
    for (const isaf_nil_rate_code_type& n : iSafNilRateCodes) {
        EXPECT_STREQ(iSafVatCodeList[n.Index - 1].Code, n.Code);
        EXPECT_EQ(iSafVatCodeList[n.Index - 1].Rate, 21.0f) << n.Code;
    }
}

TEST(DeduRulesTest, VatClassifierCheck)
{
    // An empty A1 is refused for PVM1 but accepted for PVM32, although both ask for 21 once a
    // formula is there. PVM2 shows that the rate may also be written as a division, 9/100. A group
    // the classifier does not know, an empty one included, passes with whatever formula it has.
    struct Case {
        const char* group;
        const char* line1;
        const char16_t* expected;
    } cases[] = {
        {"PVM4", "A0*21%", u"Neteisingas  (nenaudojamas) PVM4."},
        {"PVM5", "A0*5%", u"PVM5 formulė nenaudojama(-as)."},
        {"PVM5", "", u"(no error)"},
        {"PVM1", "A0*21%", u"(no error)"},
        {"PVM1", "A0*9%", u"Formulės A1 \"A0*9%\" tarifas nelygus 21,0. A1 eilutėje įrašykite formulę A0*21%."},
        {"PVM1", "21", u"Formulės A1 \"21\" tarifas nelygus 21,0. A1 eilutėje įrašykite formulę A0*21%."},  // a bare rate
        {"PVM1", "", u"Formulės A1 \"\" tarifas nelygus 21,0. A1 eilutėje įrašykite formulę A0*21%."},  // the subject named even when empty
        {"PVM32", "", u"(no error)"},
        {"PVM32", "A0*9%", u"Formulės A1 \"A0*9%\" tarifas nelygus 21,0. A1 eilutėje įrašykite formulę A0*21%."},
        {"PVM2", "A0*9/100", u"(no error)"},
        {"PVM28", "", u"(no error)"},  // a 0 % code: no digits read as 0
        {"PVM28", "A0*0", u"(no error)"},
        {"XYZ", "A0*99", u"(no error)"},
        {"pvm1", "A0*9%", u"(no error)"},  // compared exactly
        {"", "A0*9%", u"(no error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " / " + c.line1);
        // errorText gives the message of the exception, or "(no error)" when the call returns, so
        // accepted and refused cases compare in one way.
        const QString got =
            errorText([&] { vx::checkVatClassifier(QString::fromLatin1(c.group), QString::fromLatin1(c.line1)); });
        EXPECT_EQ(got, QString::fromUtf16(c.expected));
    }
    // The table above pins the text for this same input; here the number carried by the exception
    // is pinned as well.
    try {
        vx::checkVatClassifier(QStringLiteral("PVM1"), QStringLiteral("A0*9%"));
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1160);
    }
}

TEST(DeduRulesTest, FormulaCheckEvaluatesWithTestValues)
{
    vx::DeductionVariables vars;
    vars[0] = {QByteArray("ALGA"), 50000};
    std::vector<int> tried;
    EXPECT_EQ(errorText([&] {
                  vx::checkDeduFormulas(rows({{1, "A0*21%"}, {2, "A1*ALGA"}, {3, "A2+PNPD"}, {4, "B2+MIN"}}), vars,
                                        [&](int r) { tried.push_back(r); });
              }),
              QStringLiteral("(no error)"));
    // The callback runs once for each of the 16 lines, though only four have a formula. A caller
    // that follows the check with a cursor is thus led over the empty lines too.
    EXPECT_EQ(tried.size(), 16u);
    // Line references read the test values: A2 = 5, so A16/(A2-5) divides by zero.
    EXPECT_EQ(errorText([&] { vx::checkDeduFormulas(rows({{1, "A0*MIN/0"}}), vars); }),
              QStringLiteral("Matematinė klaida skaičiuojant A0*MIN/0."));
    EXPECT_EQ(errorText([&] { vx::checkDeduFormulas(rows({{3, "PNPD/(A2-5)"}}), vars); }),
              QStringLiteral("Matematinė klaida skaičiuojant PNPD/(A2-5)."));
    // A formula that cannot be parsed ends in its own error number, 1033, unlike the calculation
    // errors above, which are checked by their text.
    try {
        vx::checkDeduFormulas(rows({{2, "A0*("}}), vars);
        FAIL() << "a syntax error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1033);
    }
    // The cells are left empty.
    EXPECT_FALSE(vx::formulaCell(1, 0).has_value());
}

TEST(DeduRulesTest, LineReferencesFollowInsertedAndDeletedLines)
{
    QStringList r = rows({{2, "A3"}, {3, "A3+A15"}, {5, "A16+A0"}, {15, "A15"}, {16, "A16"}});
    vx::insertFormulaLine(r, 3);
    EXPECT_EQ(r, rows({{2, "A3"}, {4, "A4+A16"}, {6, "A16+A0"}, {16, "A16"}}));

    QStringList d = rows({{3, "A3*5"}, {4, "A4*2"}, {5, "A3+A17+A16"}, {16, "A16"}});
    vx::deleteFormulaLine(d, 3);
    EXPECT_EQ(d, rows({{3, "A3*2"}, {4, "A3+A16+A15"}, {15, "A15"}}));

    // At most two digits belong to a reference: "A123" is read as A12 followed by a 3, so it turns
    // into A13 and 3, "A133". The lower-case a3 is left alone, and A9 grows by a character to A10.
    EXPECT_EQ(vx::renumberLineRefs(QStringLiteral("A123+a3+A9"), 1, 15, +1), QStringLiteral("A133+a3+A10"));

    // Inserting at the last line has nowhere to move it to, so its formula is lost and the list
    // ends up empty.
    QStringList last = rows({{16, "A1"}});
    vx::insertFormulaLine(last, 16);
    EXPECT_EQ(last, rows({}));
}

TEST(DeduRulesTest, PickedAccountsSuitTheirEdit)
{
    // The other fields stay zero, so group and type alone decide the result. Both must fit: group
    // 'T' suits the debit edit with type 'D' but not with type 'm'.
    const auto account = [](char group, char type) {
        account_record_type a{};
        a.Group = group;
        a.AccType = type;
        return a;
    };
    using vx::DeduAccountEdit;
    EXPECT_TRUE(vx::deduAccountSuits(DeduAccountEdit::Credit, account('l', 'D')));
    EXPECT_TRUE(vx::deduAccountSuits(DeduAccountEdit::Credit, account('K', 'D')));
    EXPECT_FALSE(vx::deduAccountSuits(DeduAccountEdit::Debit, account('l', 'D')));
    EXPECT_TRUE(vx::deduAccountSuits(DeduAccountEdit::Debit, account('T', 'D')));
    EXPECT_TRUE(vx::deduAccountSuits(DeduAccountEdit::Debit, account('b', 'D')));
    EXPECT_FALSE(vx::deduAccountSuits(DeduAccountEdit::Debit, account('T', 'm')));
    EXPECT_FALSE(vx::deduAccountSuits(DeduAccountEdit::Credit, account('P', 'D')));
}

TEST(DeduRulesTest, ModesAndTaxTypes)
{
    // The position in this array is the mode's index on the card, and the letter is what the
    // record stores. Letter case counts, and the last letter lies outside ASCII, so it is written
    // as a char cast to compare equal whether char is signed or not.
    const char modes[] = {'s', 'A', 'P', 'T', 'r', char(0xE1)};
    for (int i = 0; i < vx::DeduModeCount; ++i) {
        EXPECT_EQ(vx::deduModeLetter(i), modes[i]);
        EXPECT_EQ(vx::deduModeIndex(modes[i]), i);
    }
    EXPECT_EQ(vx::deduModeIndex('x'), -1);
    EXPECT_EQ(vx::deduModeCaption(4), QStringLiteral("T.t. trečios šalies"));
    EXPECT_EQ(vx::deduTaxTypeLetter(1), 'l');
    EXPECT_EQ(vx::deduTaxTypeIndex('O'), 2);
    // A zero byte, as in a freshly zeroed record, means no choice: it reads as -1, and -1 is
    // written back as zero.
    EXPECT_EQ(vx::deduTaxTypeIndex(0), -1);
    EXPECT_EQ(vx::deduTaxTypeLetter(-1), 0);
}

// Sets up two detail accounts, one summary account ("44") and one stored code, PVM21, which is
// what the duplicate check runs into. The tests read card values into a record without inserting
// it, so PVM21 remains the single stored code.
class DeduCodesTest : public ::testing::Test {
protected:
    DeduCodesTest()
    {
        wded_.Open();
        fx_.addAccount({"4492", '3', "449", 'D', 'l', "Mokėtinas PVM"});
        fx_.addAccount({"2710", '3', "27", 'D', 'T'});
        fx_.addAccount({"44", '1', "", 'm', 'l'});
        deduction_record_type d{};
        d.Code.setRaw("PVM21");
        vxtest::AcctFixture::insert(wded_, d);
    }
    vx::DeduCardValues card() const
    {
        vx::DeduCardValues v;
        v.Code = QStringLiteral("PVM9");
        v.Group = QStringLiteral(" PVM2 ");
        v.Name = QStringLiteral("PVM 9 %   ");
        v.CrAccount = QStringLiteral("4492");
        v.DbAccount = QStringLiteral("2710");
        v.ModeIndex = 3;
        v.TaxTypeIndex = 0;
        v.Formulas = rows({{1, "A0*9%"}});
        return v;
    }

    // Declaration order matters: codes_ is built from wded_ and from the account file of fx_, so
    // both must exist before it and outlive it.
    vxtest::AcctFixture fx_;
    TVexaBtrieve wded_{dbWDED};
    vx::TDeduCodes codes_{wded_, fx_.file(dbACCT)};
};

TEST_F(DeduCodesTest, ReadFillsTheRecordAndKeepsTheDebitAccountInLine16)
{
    deduction_record_type rec{};
    std::vector<vx::DeduField> fields;
    vx::DeduCardValues v = card();
    v.Formulas[15] = QString(75, QLatin1Char('1'));  // longer than line 16 may be
    codes_.read(v, QByteArray(), {}, rec, [&](vx::DeduField f) { fields.push_back(f); });
    EXPECT_EQ(rec.Code.raw(), QByteArray("PVM9"));
    EXPECT_EQ(rec.GroupCode.raw(), QByteArray("PVM2"));
    EXPECT_EQ(rec.Name.text(), QStringLiteral("PVM 9 %"));
    EXPECT_EQ(rec.Account.raw(), QByteArray("4492"));
    EXPECT_EQ(rec.Mode, 'T');
    EXPECT_EQ(rec.TaxType, 'P');
    EXPECT_EQ(rec.Formulas[0].raw(), QByteArray("A0*9%"));
    EXPECT_EQ(rec.Formulas[15].Length, vx::DeduLastLineMax);
    const auto* bytes = reinterpret_cast<const char*>(&rec);
    EXPECT_EQ(QByteArray(bytes + 1375, 4), QByteArray("2710"));
    EXPECT_EQ(fields.front(), vx::DeduField::Code);
    EXPECT_EQ(fields.back(), vx::DeduField::Formulas);

    // The card shows what was stored; a second read keeps the debit account again.
    const vx::DeduCardValues shown = vx::TDeduCodes::values(rec);
    EXPECT_EQ(shown.DbAccount, QStringLiteral("2710"));
    EXPECT_EQ(shown.Formulas[15], QString(70, QLatin1Char('1')));
    EXPECT_EQ(shown.ModeIndex, 3);
    // Passing PVM9 as the card's own old code, the stored values go through read again. bytes
    // still points into rec, so the next check sees the result of this second pass.
    codes_.read(shown, QByteArray("PVM9"), {}, rec);
    EXPECT_EQ(QByteArray(bytes + 1375, 4), QByteArray("2710"));
}

TEST_F(DeduCodesTest, ReadRefusesWhatMayNotBeStored)
{
    struct Case {
        const char* what;
        std::function<void(vx::DeduCardValues&)> change;
        const char16_t* expected;
    } cases[] = {
        {"empty code", [](auto& v) { v.Code.clear(); }, u"<Kodas> laukas turi būti užpildytas."},
        {"code of another record", [](auto& v) { v.Code = QStringLiteral("PVM21"); }, u"Kodas \"PVM21\"  kartojasi."},
        {"missing credit account", [](auto& v) { v.CrAccount = QStringLiteral("9999"); },
         u"sąskaitos 9999 nėra duomenų bazėje."},
        {"summary debit account", [](auto& v) { v.DbAccount = QStringLiteral("44"); },
         u"Sąskaita \"44\" ne Detalinė."},
        {"bad formula", [](auto& v) { v.Formulas[4] = QStringLiteral("A0*MIN/0"); },
         u"Matematinė klaida skaičiuojant A0*MIN/0."},
        {"classifier rate", [](auto& v) { v.Group = QStringLiteral("PVM1"); }, u"Formulės A1 \"A0*9%\" tarifas nelygus 21,0. A1 eilutėje įrašykite formulę A0*21%."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vx::DeduCardValues v = card();
        c.change(v);
        // A new zeroed record for each case lets the empty Code afterwards prove that the refusal
        // came before anything was written.
        deduction_record_type rec{};
        EXPECT_EQ(errorText([&] { codes_.read(v, QByteArray(), {}, rec); }), QString::fromUtf16(c.expected));
        EXPECT_TRUE(rec.Code.isEmpty());  // nothing half-read
    }
    // The record's own code is no duplicate.
    deduction_record_type rec{};
    vx::DeduCardValues v = card();
    v.Code = QStringLiteral("PVM21");
    // The second argument is the code the record had before editing. The same PVM21 that was
    // refused above with an empty argument is accepted when it is the record's own.
    EXPECT_NO_THROW(codes_.read(v, QByteArray("PVM21"), {}, rec));
    EXPECT_EQ(codes_.accountName(QStringLiteral("4492")), QStringLiteral("Mokėtinas PVM"));
    // An unknown account gives an empty name here, where read refuses it with an error.
    EXPECT_EQ(codes_.accountName(QStringLiteral("9999")), QString());
}

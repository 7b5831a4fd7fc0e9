// The classifier code of a VAT total: the group of the tax code or the code itself, its index,
// the percentage text, and the three refusals with their messages word for word.
#include "taxreports/iSafVatCode.h"

#include "data/Dedu_Dat.h"
#include "data/MyErrors.h"
#include "ledger/TaxCodes.h"
#include "support/CustomerFiles.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

code_type vatTaxCode(const char* aCode)
{
    code_type c{};
    c.setRaw(aCode);
    return c;
}

// One formula line is filled and the rest stay zero. The group and that line are what the cases
// vary, since they decide the classifier code and the rate compared with it.
deduction_record_type vatTaxRecord(const char* aCode, const char* aGroup, const char* aLine1)
{
    deduction_record_type d{};
    d.Code.setRaw(aCode);
    d.GroupCode.setRaw(aGroup);
    d.Mode = 'P';
    d.Formulas[0].setText(QString::fromUtf8(aLine1));
    return d;
}

}  // namespace

TEST(iSafVatCodeTest, CodeIndexAndPercent)
{
    // The index is the place in the classifier, counted from 1, and not the number in the code:
    // PVM5 is entry 8 and PVM100 entry 50. The percentage is a text because a code without a fixed
    // rate gives xsi:nil in place of a number.
    struct Case {
        const char* name;
        const char* taxCode;
        const char* group;
        const char* line1;  // nullptr: the file holds no record of the code
        const char* code;
        int index;
        const char* percent;
    } cases[] = {
        {"group with its rate", "S21", "PVM1", "A0*21%", "PVM1", 1, "21"},
        {"rate as a fraction", "S9", "PVM2", "A0*9/100", "PVM2", 2, "9"},
        {"code of any rate, no line", "NEAPM", "PVM5", "", "PVM5", 8, "xsi:nil"},
        {"nil-rate code, no line", "ATV", "PVM21", "", "PVM21", 35, "xsi:nil"},
        {"nil-rate code with its line", "ATV21", "PVM21", "A0*21%", "PVM21", 35, "21"},
        {"zero rate, no line", "S0", "PVM12", "", "PVM12", 20, "0"},
        {"rate 6", "S6", "PVM49", "A0*6%", "PVM49", 48, "6"},
        {"no record: the code is its group", "PVM9", nullptr, nullptr, "PVM9", 14, "21"},
        {"no record, code of any rate", "PVM100", nullptr, nullptr, "PVM100", 50, "xsi:nil"},
        {"empty group: the code itself", "PVM3", "", "A0*5%", "PVM3", 3, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An absent record and a record with an empty formula are different inputs. The optional
        // stays empty for the first, and the check then gets a null pointer and has no formula to
        // compare.
        std::optional<deduction_record_type> rec;
        if (c.line1)
            rec = vatTaxRecord(c.taxCode, c.group, c.line1);
        // The counter proves that an accepted code sends nothing to the message callback.
        int shown = 0;
        const iSafVatCode got = CheckISafVatCode(iSafIssuedKind, QStringLiteral("S-001"), vatTaxCode(c.taxCode),
                                                 rec ? &*rec : nullptr, [&](const QString&) { ++shown; });
        EXPECT_EQ(got.Code, QString::fromLatin1(c.code));
        EXPECT_EQ(got.Index, c.index);
        EXPECT_EQ(got.Percent, QString::fromLatin1(c.percent));
        EXPECT_EQ(shown, 0);
    }
}

TEST(iSafVatCodeTest, RefusalsAreShownThenRaised)
{
    // Error 1160 is a rate that differs from the classifier's, 1143 a formula under a code that
    // takes none, and 1051 a code that cannot be used. PVM9 with an empty formula is refused
    // because the line reads as 0 against 21, though the same code without a record passes with
    // 21. The message quotes the formula first, so an empty one leaves a leading space.
    struct Case {
        const char* name;
        const char* group;
        const char* line1;  // nullptr: no record, the group is the tax code itself
        int error;
        const char16_t* message;
    } cases[] = {
        {"rate differs", "PVM1", "A0*9%", 1160, u"A0*9% nelygus 21,0."},
        {"empty line reads as 0", "PVM1", "", 1160, u" nelygus 21,0."},
        {"nil rate by index only", "PVM9", "", 1160, u" nelygus 21,0."},
        {"any rate with a line", "PVM5", "A0*0", 1143, u"PVM5 formulė nenaudojama(-as)."},
        {"blank line is a line", "PVM5", " ", 1143, u"PVM5 formulė nenaudojama(-as)."},
        {"no longer used", "PVM4", "A0*21%", 1051,
         u"Neteisingas  (nenaudojamas) PVM kodas/grupė PVM4 (įsigijimo sąskaita SF 7)."},
        {"not listed", "PVM11", "", 1051,
         u"Neteisingas  (nenaudojamas) PVM kodas/grupė PVM11 (įsigijimo sąskaita SF 7)."},
        {"no record, not listed", "PV1", nullptr, 1051,
         u"Neteisingas  (nenaudojamas) PVM kodas/grupė PV1 (įsigijimo sąskaita SF 7)."},
        {"compared exactly", "pvm1", "A0*21%", 1051,
         u"Neteisingas  (nenaudojamas) PVM kodas/grupė pvm1 (įsigijimo sąskaita SF 7)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<deduction_record_type> rec;
        if (c.line1)
            rec = vatTaxRecord("KODAS", c.group, c.line1);
        QStringList shown;
        try {
            // With a record the tax code is KODAS, and the 1051 messages still name the group.
            // Without one the case's group is passed as the tax code.
            CheckISafVatCode(iSafReceivedKind, QStringLiteral("SF 7"), vatTaxCode(c.line1 ? "KODAS" : c.group),
                             rec ? &*rec : nullptr, [&](const QString& m) { shown << m; });
            // Reached when nothing was thrown; without it a code wrongly accepted would let the
            // case pass unnoticed.
            ADD_FAILURE() << "passed";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.error);
            EXPECT_EQ(e.message(), QString::fromUtf16(c.message));
            // The message must be shown once, with the same text the exception carries.
            EXPECT_EQ(shown, QStringList{e.message()});
        }
    }
    // Without a status bar the refusal is raised all the same.
    const deduction_record_type rec = vatTaxRecord("KODAS", "PVM1", "A0*9%");
    EXPECT_THROW(CheckISafVatCode(iSafIssuedKind, QStringLiteral("1"), vatTaxCode("KODAS"), &rec), EVexadorException);
}

// This fixture works with a real tax code file, where the tests above hand the record over
// directly. It loads no settings and opens no years, as the lookup needs neither.
class iSafVatCodeFile : public vxtest::RunCompanyTest {
protected:
    iSafVatCodeFile() : RunCompanyTest({.LoadSettings = false, .OpenYears = 0}) {}
    // As a member it is built after the base class, so the company behind *this is already set up
    // when the helper receives it.
    vxtest::CustomerFiles customers{*this};
};

TEST_F(iSafVatCodeFile, RecordLookedUpByCode)
{
    // S21 and S9 share the group PVM1 but differ in rate. The group's rate is 21, so S21 passes
    // and S9 must be refused.
    customers.addTaxCode("S21", 'P', {"A0*21%"}, "PVM1");
    customers.addTaxCode("S9", 'P', {"A0*9%"}, "PVM1");
    customers.addTaxCode("PVM2", 'P', {"A0*9%"});
    vx::TaxCodes codes(file(dbWDED));
    // This overload takes the code file and finds the record itself, so a missing code has to
    // reach the same result as a null record.
    const auto check = [&](const char* aCode) {
        return CheckISafVatCode(iSafIssuedKind, QStringLiteral("A1"), vatTaxCode(aCode), codes);
    };
    EXPECT_EQ(check("S21").Code, QStringLiteral("PVM1"));
    EXPECT_EQ(check("PVM2").Index, 2);  // a record without a group: its own code
    const iSafVatCode missing = check("PVM9");  // not in the file: no formula to check
    EXPECT_EQ(missing.Index, 14);
    EXPECT_EQ(missing.Percent, QStringLiteral("21"));
    try {
        check("S9");
        ADD_FAILURE() << "a 9 % line under PVM1 passed";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A0*9% nelygus 21,0."));
    }
}

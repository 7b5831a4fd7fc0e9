// The payroll's records as their keys and lists keep them: a sheet's lines read up to the next
// sheet, one line per person in the lists under every order, one advance line per person and
// sheet, headers without a journal entry outside the entry key, person codes alike in any
// letter case, and the codes that a record keeps for good.
#include "payroll/PaySheetLines.h"

#include "data/lBtrErr.h"
#include "data/Wage_Utl.h"
#include "ledger/LedgerRun.h"
#include "support/PayrollFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vxtest::units;

class PayRecordsTest : public vxtest::RunCompanyTest {
protected:
    vxtest::PayrollFiles payroll{*this};
};

wage_payment_line_record_type payLine(std::int32_t aPeriodDate, std::uint16_t aLineNo, const char* aPerson)
{
    wage_payment_line_record_type l{};
    l.PeriodDate = aPeriodDate;
    l.LineNo = aLineNo;
    l.PersonCode.setRaw(aPerson);
    l.Name.setRaw(aPerson);
    return l;
}

// The status a write through the record manager raised, 0 when it went through.
template <class Write>
int statusOf(Write aWrite)
{
    try {
        aWrite();
        return 0;
    } catch (const EBtrieveException& e) {
        return e.ErrorCode();
    }
}

TEST_F(PayRecordsTest, ASheetsLinesAreReadInOrderUpToTheNextSheet)
{
    payroll.addPayLine(payLine(20240531, 0, "A"));
    payroll.addPayLine(payLine(20240630, 2, "C"));
    payroll.addPayLine(payLine(20240731, 0, "D"));
    payroll.addPayLine(payLine(20240630, 0, "A"));
    payroll.addPayLine(payLine(20240630, 1, "B"));
    payroll.addPayLine(payLine(20240531, 1, "B"));
    const std::vector<wage_payment_line_record_type> lines = ReadPayLines(payroll.file(dbWPLN), 20240630);
    ASSERT_EQ(lines.size(), 3u);
    for (std::uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].PeriodDate, 20240630);
        EXPECT_EQ(lines[i].LineNo, i);
        EXPECT_NE(lines[i].No, 0);
    }
    EXPECT_EQ(lines[2].PersonCode.raw(), QByteArray("C"));
    EXPECT_TRUE(ReadPayLines(payroll.file(dbWPLN), 20240831).empty());
    EXPECT_TRUE(ReadPayLines(payroll.file(dbWPLN), 20240430).empty());
}

TEST(PayLineLists, KeepOneLinePerPersonUnderEveryOrder)
{
    for (const char mode : {'A', 'd', 'K', 'S', 'x', '\0'}) {
        SCOPED_TRACE(mode);
        wage_payment_line_record_type l = payLine(20240630, 0, "JONAS");
        l.Dept.setRaw("ADM");
        l.ControlAcct.setRaw("6000");
        TWPayLineCollection pay(10, 10, mode);
        EXPECT_EQ(pay.Insert(std::make_unique<wp_line_class_type>(wp_line_class_type{l})), nullptr);
        EXPECT_EQ(pay.Insert(std::make_unique<wp_line_class_type>(wp_line_class_type{payLine(20240630, 1, "ONA")})),
                  nullptr);
        l.LineNo = 7;
        l.Advance = units(5);
        EXPECT_NE(pay.Insert(std::make_unique<wp_line_class_type>(wp_line_class_type{l})), nullptr);
        EXPECT_EQ(pay.Count(), 2);

        advance_line_record_type a{};
        a.PersonCode = l.PersonCode;
        a.Name = l.Name;
        a.Dept = l.Dept;
        a.ControlAcct = l.ControlAcct;
        TAdvanceLineCollection advances(10, 10, mode);
        EXPECT_EQ(advances.Insert(std::make_unique<advance_line_class_type>(advance_line_class_type{a})), nullptr);
        a.Amount = units(1);
        EXPECT_NE(advances.Insert(std::make_unique<advance_line_class_type>(advance_line_class_type{a})), nullptr);
        EXPECT_EQ(advances.Count(), 1);
    }
}

TEST(PayLineLists, AdvanceLinesGoInThePayLinesOrder)
{
    struct Person {
        const char *Code, *Name, *Dept, *Account;
    };
    const Person persons[] = {{"B1", "Zita", "A", "62"}, {"A2", "Algis", "C", "61"}, {"C3", "Mantas", "B", "63"}};
    for (const char mode : {'A', 'K', 'S', 'N'}) {
        SCOPED_TRACE(mode);
        TWPayLineCollection pay(10, 10, mode);
        TAdvanceLineCollection advances(10, 10, mode);
        for (const Person& p : persons) {
            wp_line_class_type l;
            l.Line.PersonCode.setRaw(p.Code);
            l.Line.Name.setRaw(p.Name);
            l.Line.Dept.setRaw(p.Dept);
            l.Line.ControlAcct.setRaw(p.Account);
            advance_line_class_type a;
            a.Line.PersonCode = l.Line.PersonCode;
            a.Line.Name = l.Line.Name;
            a.Line.Dept = l.Line.Dept;
            a.Line.ControlAcct = l.Line.ControlAcct;
            ASSERT_EQ(pay.Insert(std::make_unique<wp_line_class_type>(l)), nullptr);
            ASSERT_EQ(advances.Insert(std::make_unique<advance_line_class_type>(a)), nullptr);
        }
        QByteArray payOrder, advanceOrder;
        for (const wp_line_class_type* l : pay)
            payOrder += l->Line.PersonCode.raw() + ' ';
        for (const advance_line_class_type* a : advances)
            advanceOrder += a->Line.PersonCode.raw() + ' ';
        EXPECT_EQ(advanceOrder, payOrder);
        const char* want = mode == 'A' ? "B1 C3 A2 " : mode == 'K' ? "A2 B1 C3 " : mode == 'S' ? "A2 B1 C3 " : "A2 C3 B1 ";
        EXPECT_EQ(payOrder, QByteArray(want));
    }
}

TEST_F(PayRecordsTest, KeysKeepTheirRules)
{
    // One advance line per person and sheet, in any letter case; another sheet takes the person again.
    payroll.addAdvanceLine({20240615, "P1", units(10)});
    EXPECT_EQ(statusOf([&] { payroll.addAdvanceLine({20240615, "P1", units(20), 1}); }), 5);
    EXPECT_EQ(statusOf([&] { payroll.addAdvanceLine({20240615, "p1", units(20), 1}); }), 5);
    EXPECT_EQ(statusOf([&] { payroll.addAdvanceLine({20240715, "P1", units(20)}); }), 0);
    EXPECT_EQ(payroll.advanceLines().size(), 2u);

    // A sheet without a journal entry is not in the entry key.
    payroll.addPaySheet(20240531);
    payroll.addPaySheet(20240630, {}, 7);
    payroll.addAdvanceSheet(20240515);
    payroll.addAdvanceSheet(20240615, 8);
    for (const auto& [db, key, linked] : {std::tuple{dbWPHD, keys::WPHD::TransNo, 20240630},
                                         std::tuple{dbAVHD, keys::AVHD::TransNo, 20240615}}) {
        TVexaBtrieve& f = payroll.file(db);
        std::vector<std::int32_t> inKey;
        for (bool found = vx::firstByKey(f, key); found; found = f.NextRecord())
            inKey.push_back(*static_cast<const std::int32_t*>(f.Data()));
        EXPECT_EQ(inKey, std::vector<std::int32_t>{linked}) << int(db);
    }

    // Person codes alike but for letter case are one code.
    payroll.addPerson({"JONAS", "Jonas"});
    person_code_type lower{};
    lower.setRaw("jonas");
    EXPECT_TRUE(vx::findEqual(payroll.file(dbPERS), keys::PERS::PersonCode, lower.Chars, sizeof lower.Chars));
    EXPECT_EQ(payroll.person("JONAS").Name.raw(), QByteArray("Jonas"));
    EXPECT_EQ(statusOf([&] { payroll.addPerson({"Jonas", "Kitas"}); }), 5);

    // The person's code and the payment code are kept for good: a change is refused.
    for (const auto& [db, key, at] : {std::tuple{dbPERS, keys::PERS::PersonCode, 0},
                                     std::tuple{dbWEXT, keys::WEXT::Code, 10}}) {
        if (db == dbWEXT)
            payroll.addPayCode({"ALG", 'U', units(1)});
        TVexaBtrieve& f = payroll.file(db);
        ASSERT_TRUE(vx::firstByKey(f, key));
        std::memcpy(static_cast<char*>(f.Data()) + at, "ZZZ", 3);
        EXPECT_EQ(statusOf([&] { f.UpdateRecord(); }), 10) << int(db);
    }
}

}  // namespace

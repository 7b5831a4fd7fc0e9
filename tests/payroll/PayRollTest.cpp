// The pay line computation over the standard payroll of PayrollFiles: one row per edge case
// (each whole line compared with what the rules give by hand), the invariants on every row,
// a worked month on the Lithuanian codes, the limits, and the one write.
#include "payroll/PayRoll.h"

#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/lBtrErr.h"
#include "ledger/LedgerRun.h"
#include "support/BtrieveFault.h"
#include "support/BtrieveWrites.h"
#include "support/FaultLoop.h"
#include "support/PayrollFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace {

using vxtest::units;

std::int64_t m(double amount) { return vxtest::RunCompany::money(amount); }

// A line as the rules give it: every field that the computation sets; what is not named is 0.
struct ExpectedLine {
    // Entries count from 0 here, while the failure traces print them from 1: entry 0 is reported
    // as "Wages 1".
    std::vector<std::tuple<int, char, const char*, std::int64_t>> Wages;  // entry, kind, code, amount
    std::vector<std::tuple<int, const char*, std::int64_t>> Taxes;       // entry, code, amount
    std::array<std::int64_t, 4> AddTaxes{};
    std::int64_t Advance = 0;
    const char* AddPTaxCode = "";
    std::int64_t AddPTaxSume = 0;
    std::int64_t AddPTaxAmnt = 0;
    std::int64_t ToPay = 0;
};

// Compares all the entries of the line, including those the expectation does not name. An amount
// written into a wrong entry therefore fails twice, where it is missing and where it is too much.
void expectLine(const wage_payment_line_record_type& l, const ExpectedLine& e)
{
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("Wages " + std::to_string(k + 1));
        // Starts zeroed and is filled only if the expectation names this entry, so an unnamed one
        // must have no kind, no code and amount 0.
        wage_type want{};
        for (const auto& [at, kind, code, amount] : e.Wages)
            if (at == k) {
                want._Type = kind;
                want.Code.setRaw(code);
                want.Amount = amount;
            }
        const wage_type got = l.Wages[k];
        EXPECT_EQ(got._Type, want._Type);
        EXPECT_EQ(got.Code.raw(), want.Code.raw());
        EXPECT_EQ(got.Amount, want.Amount);
    }
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE("Taxes " + std::to_string(i + 1));
        // An unnamed entry keeps a null byte array here, which compares equal to the empty code of
        // an unused entry.
        QByteArray code;
        std::int64_t amount = 0;
        for (const auto& [at, c, a] : e.Taxes)
            if (at == i) {
                code = c;
                amount = a;
            }
        const wage_tax_record_type got = l.Taxes[i];
        EXPECT_EQ(got.Code.raw(), code);
        EXPECT_EQ(got.Amnt, amount);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l.AddTaxes[i], e.AddTaxes[size_t(i)]) << "AddTaxes " << i + 1;
    EXPECT_EQ(l.Advance, e.Advance);
    const wage_add_ptax_record_type p = l.AddPTax;
    EXPECT_EQ(p.Code.raw(), QByteArray(e.AddPTaxCode));
    EXPECT_EQ(p.Sume, e.AddPTaxSume);
    EXPECT_EQ(p.Amnt, e.AddPTaxAmnt);
    // The pay is worked out from the finished line by NetToPay, so this checks that function
    // together with the stored amounts.
    EXPECT_EQ(NetToPay(l), e.ToPay);
}

// What holds for every computed line.
void expectInvariants(const wage_payment_line_record_type& l)
{
    // Deductions of the same code have to be merged into one entry. Only used entries are
    // compared, since any number of empty ones may share the empty code.
    for (int i = 0; i < 15; ++i)
        for (int j = i + 1; j < 15; ++j)
            if (!l.Taxes[i].Code.isEmpty()) {
                EXPECT_NE(l.Taxes[i].Code.raw(), l.Taxes[j].Code.raw()) << "Taxes " << i + 1 << " and " << j + 1;
            }
    // Builds the pay a second way, from the line alone: all earnings whatever their kind, less the
    // advance and the fifteen deductions. The employer's taxes and the person's additional tax are
    // left out. For T9 that gives 100 - 20 - 12,52 - 6,98 = 60,50, with the 3,00 of PENS not taken
    // off.
    std::int64_t rest = -l.Advance;
    for (const wage_type& w : l.Wages)
        rest += w.Amount;
    for (const wage_tax_record_type& t : l.Taxes) {
        // A cent is 100 of the stored units, so any remainder means that a deduction was stored
        // without being rounded to the cent.
        EXPECT_EQ(t.Amnt % 100, 0) << "a deduction of part cents: " << t.Amnt;
        rest -= t.Amnt;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l.AddTaxes[i] % 100, 0) << "an employer tax of part cents: " << l.AddTaxes[i];
    EXPECT_EQ(l.AddPTax.Amnt % 100, 0);
    // The pay never goes below 0. The P1 row has 100 - 20 - 300 = -220 and pays 0.
    EXPECT_EQ(NetToPay(l), std::max<std::int64_t>(0, rest));
}

class PayRollTest : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { payroll.addStandardPayroll(); }

    // Computes one line into a zeroed record, so a field that the computation does not set reads
    // as 0. The period date defaults to the last day of June 2024, which decides the advances that
    // count, and the tax codes are those of the employer, up to four.
    wage_payment_line_record_type compute(const person_record_type& aPerson,
                                          const std::array<QString, 4>& aAddTaxes = {"DSD", "DPSD"},
                                          std::int32_t aPeriodDate = 20240630)
    {
        wage_payment_line_record_type line{};
        ComputePayLine(aPerson, payroll.context(aPeriodDate, aAddTaxes), line);
        return line;
    }

    vxtest::PayrollFiles payroll{*this};
};

// Expected holds figures worked out by hand and not taken from a run, so a changed figure here
// means a changed rule.
struct Row {
    const char* Name;
    vxtest::PersonSpec Person;
    ExpectedLine Expected;
};

TEST_F(PayRollTest, EachEdgeCaseGivesTheLineOfTheRules)
{
    // Advances around the month of person T10: before, on the first, in the middle, on the
    // last day, after.
    for (const auto& [date, amount] : std::vector<std::pair<std::int32_t, double>>{
             {20240531, 70}, {20240601, 10}, {20240615, 25}, {20240630, 50}, {20240701, 5}})
        payroll.addAdvanceLine({date, "T10", m(amount)});
    // T2 charges VIRS once on 300, giving 30 + 1 = 31, but VIRSA on each earning, giving 11 + 21 =
    // 32, merged into one entry; 300 - 63 leaves 237. T8 has two bases: the employer's taxes take
    // 80 + 100 = 180, so 1,77 % is 3,186 and rounds to 3,19, while BAZES is charged on the 100
    // alone. T10 counts 10 + 25 = 35 of its advances: the 50 dated on the last day is left out.
    const Row rows[] = {
        {"kind A at 100,00 and 10 % pays 0 and charges its deduction on 110,00",
         {"T1", "A", {{"ATSK", "10%"}}},
         {{{0, 'A', "ATSK", 0}}, {{0, "BAZE", m(110)}}, {}, 0, "", 0, 0, 0}},
        {"one 's' deduction of two codes once on their sum, an 'A' one twice and merged",
         {"T2", "B", {{"V1"}, {"V2"}}},
         {{{0, 'U', "V1", m(100)}, {1, 'U', "V2", m(200)}},
          {{0, "VIRS", m(31)}, {1, "VIRSA", m(32)}},  // 300 x 10 % + 1; (100 and 200) x 10 % + 1 each
          {m(5.31), m(9)}, 0, "", 0, 0, m(237)}},
        {"the net-pay deduction after the others, on what they leave",
         {"T3", "C", {{"ALG"}}, 0, 0, "ALIM"},
         {{{0, 'U', "ALG", m(1000)}},
          {{0, "GPM", m(200)}, {1, "VSD", m(125.20)}, {2, "PSD", m(69.80)}, {3, "ALIM", m(121)}},  // 20 % of 605,00
          {m(17.70), m(30)}, 0, "", 0, 0, m(484)}},
        {"the net-pay deduction on 0 when the others exceed the earnings",
         {"T4", "D", {{"DID"}}, 0, 0, "ALIM"},
         {{{0, 'U', "DID", m(100)}}, {{0, "DIDEL", m(200)}, {1, "ALIM", 0}}, {m(1.77), m(3)}, 0, "", 0, 0, 0}},
        {"no earning for the employer's taxes leaves all four 0",
         {"T5", "E", {{"KOMP"}, {"BESD"}}},
         {{{0, 'K', "KOMP", m(100)}, {1, 'B', "BESD", m(50)}}, {{0, "GPM", m(20)}}, {}, 0, "", 0, 0, m(130)}},
        {"a payment alone: no alimony base, no employer taxes, paid less its own deduction",
         {"T6", "F", {{"ISM"}}, 0, 0, "BAZES"},
         {{{0, 'I', "ISM", m(200)}}, {{0, "PROF", m(2)}, {1, "BAZES", 0}}, {}, 0, "", 0, 0, m(198)}},
        {"a missing payment code leaves its entry zero in its place",
         {"T7", "G", {{"MISSING"}, {"SOD"}}},
         {{{1, 'S', "SOD", m(100)}}, {}, {m(1.77), m(3)}, 0, "", 0, 0, m(100)}},
        {"a not-work earning counts for the employer only",
         {"T8", "H", {{"NEDA"}, {"SOD"}}, 0, 0, "BAZES"},
         {{{0, 'N', "NEDA", m(80)}, {1, 'S', "SOD", m(100)}}, {{0, "BAZES", m(100)}}, {m(3.19), m(5.40)}, 0, "", 0,
          0, m(80)}},
        {"a 'P' deduction is the person's additional tax",
         {"T9", "I", {{"PRIED"}}},
         {{{0, 'U', "PRIED", m(100)}},
          {{0, "GPM", m(20)}, {1, "VSD", m(12.52)}, {2, "PSD", m(6.98)}},
          {m(1.77), m(3)}, 0, "PENS", m(100), m(3), m(60.50)}},
        {"advances of the month before its last day only",
         {"T10", "J", {{"SOD"}}},
         {{{0, 'S', "SOD", m(100)}}, {}, {m(1.77), m(3)}, m(35), "", 0, 0, m(65)}},
        {"advance and deductions above the earnings pay 0",
         {"P1", "Jonas Jonaitis", {{"KOMP"}}},
         {{{0, 'K', "KOMP", m(100)}}, {{0, "GPM", m(20)}}, {}, m(300), "", 0, 0, 0}},
        {"a code without formula lines gives 0; an unknown employer-tax code is skipped",
         {"T11", "K", {{"SOD"}}, 0, 0, "NULIS"},
         {{{0, 'S', "SOD", m(100)}}, {{0, "NULIS", 0}}, {m(1.77), m(3)}, 0, "", 0, 0, m(100)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Every row runs with an unknown third code and an empty fourth one. Both must leave their
        // AddTaxes entry at 0 without an error and without moving the first two.
        const wage_payment_line_record_type line = compute(vxtest::personRecord(row.Person), {"DSD", "DPSD", "NERA", ""});
        expectLine(line, row.Expected);
        expectInvariants(line);
        // The computation leaves the sheet number and the line number at 0, while the period date
        // and the person's code are filled in.
        EXPECT_EQ(line.No, 0);
        EXPECT_EQ(line.LineNo, 0);
        EXPECT_EQ(line.PeriodDate, 20240630);
        EXPECT_EQ(line.PersonCode.raw(), QByteArray(row.Person.Code));
    }
}

TEST_F(PayRollTest, WorkedMonthOnLithuanianCodesGivesTheHandFigures)
{
    // Gross is the one ALG earning. The two employer amounts are expected in the line but do not
    // lower the pay.
    struct Case {
        const char* Person;
        std::int64_t Gross, IncomeTax, Social, Health, EmployerSocial, EmployerHealth, Advance, ToPay;
    };
    // P1: 1 234,56 with PNPD 594,83: tax 20 % of 639,73 = 127,946; social 12,52 % = 154,566912;
    // health 6,98 % = 86,172288; employer 1,77 % = 21,851712 and 3 % = 37,0368; advance 300,00.
    // P2: 3 000,01 with MIN 100,00: tax 20 % of 2 900,01 = 580,002; 375,601252; 209,400698;
    // 53,100177; 90,0003.
    const Case cases[] = {
        {"P1", m(1234.56), m(127.95), m(154.57), m(86.17), m(21.85), m(37.04), m(300), m(565.87)},
        {"P2", m(3000.01), m(580.00), m(375.60), m(209.40), m(53.10), m(90.00), 0, m(1835.01)},
    };
    // Each tax is rounded to the cent by itself before it is taken off: P1 gets 127,946 as 127,95,
    // then 1 234,56 - 127,95 - 154,57 - 86,17 - 300,00 = 565,87. P2 has no advance, so 3 000,01 -
    // 580,00 - 375,60 - 209,40 = 1 835,01.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Person);
        // The person is read from the standard payroll instead of being built from a spec, so the
        // fields compared below come from a stored record.
        const person_record_type person = payroll.person(c.Person);
        const wage_payment_line_record_type line = compute(person);
        expectLine(line, {{{0, 'U', "ALG", c.Gross}},
                          {{0, "GPM", c.IncomeTax}, {1, "VSD", c.Social}, {2, "PSD", c.Health}},
                          {c.EmployerSocial, c.EmployerHealth},
                          c.Advance,
                          "",
                          0,
                          0,
                          c.ToPay});
        expectInvariants(line);
        EXPECT_EQ(line.Name.text(), person.Name.text());
        EXPECT_EQ(line.ControlAcct.raw(), QByteArray("6000"));
        EXPECT_EQ(line.Dept.raw(), QByteArray("ADM"));
        EXPECT_EQ(line.DaysWorked, person.DaysWorked);
    }
}

TEST_F(PayRollTest, LimitsRaiseTheirMessage)
{
    // SEPT carries the same deduction seven times, so two of them take 14 entries and one further
    // deduction decides the case. The limit counts entries before the merge; counted after it,
    // these cases would never come near 15.
    payroll.addPayCode({"SEPT", 'U', units(10), {"BAZE", "BAZE", "BAZE", "BAZE", "BAZE", "BAZE", "BAZE"}});
    const QString total = QStringLiteral("Bendras atskaitymų skaičius turi būti ne daugiau nei 15.");
    struct Case {
        const char* Name;
        vxtest::PersonSpec Person;
        QString Message;
    };
    // In the first case PRIED's own deductions no longer fit on top of the 14. In the second ISM
    // brings PROF as the fifteenth, which is still allowed, and ALIM finds no entry left. In the
    // third PRIED and KAUPU carry different additional-tax codes, and a line has room for one.
    const Case cases[] = {
        {"sixteen deductions of the payment codes", {"L1", "L", {{"SEPT"}, {"SEPT"}, {"PRIED"}}}, total},
        {"fifteen taken when the alimony comes", {"L2", "L", {{"SEPT"}, {"SEPT"}, {"ISM"}}, 0, 0, "ALIM"}, total},
        {"two additional-tax codes of one person",
         {"L3", "L", {{"PRIED"}, {"KAUPU"}}},
         QStringLiteral("Papildomų atskaitymų skaičius asmeniui turi būti ne daugiau nei 1.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            compute(vxtest::personRecord(c.Person));
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            // The three limits share one error code, so only the text tells which of them was hit.
            EXPECT_EQ(e.ErrorCode(), 1105);
            EXPECT_EQ(e.message(), c.Message);
        }
    }
    // Exactly fifteen stand; merged, the freed entries stay between the taken ones. One
    // additional-tax code twice is one tax on both earnings.
    const wage_payment_line_record_type full = compute(vxtest::personRecord({"L4", "L", {{"SEPT"}, {"SEPT"}, {"ISM"}}}));
    // The 14 BAZE entries of 10 each merge into entry 0 as 140, and PROF stays in entry 14, where
    // it was put before the merge. The employer's base is the two SEPT earnings alone: 1,77 % of
    // 20 is 0,354, rounded to 0,35. The pay is 220 - 142 = 78.
    expectLine(full, {{{0, 'U', "SEPT", m(10)}, {1, 'U', "SEPT", m(10)}, {2, 'I', "ISM", m(200)}},
                      {{0, "BAZE", m(140)}, {14, "PROF", m(2)}},
                      {m(0.35), m(0.60)},
                      0,
                      "",
                      0,
                      0,
                      m(78)});
    const wage_payment_line_record_type twice = compute(vxtest::personRecord({"L5", "L", {{"PRIED"}, {"PRIED"}}}));
    EXPECT_EQ(twice.AddPTax.Code.raw(), QByteArray("PENS"));
    // The base adds up over both PRIED earnings, 100 + 100 = 200, and the tax of 3 % on it is 6.
    EXPECT_EQ(twice.AddPTax.Sume, m(200));
    EXPECT_EQ(twice.AddPTax.Amnt, m(6));
    expectInvariants(twice);
}

// Fills in only the person and the additional tax; the rest of the line stays zero, as the totals
// are checked on nothing else.
wage_payment_line_record_type lineWithAddPTax(const char* aPerson, const char* aCode, double aSume, double aAmnt)
{
    wage_payment_line_record_type l{};
    l.PersonCode.setRaw(aPerson);
    l.Name.setRaw(aPerson);
    wage_add_ptax_record_type t{};
    t.Code.setRaw(aCode);
    t.Sume = m(aSume);
    t.Amnt = m(aAmnt);
    l.AddPTax = t;
    return l;
}

TEST(SumAddPTaxes, TotalsByCodeInTheOrderMetAndAFifthCodeRaises)
{
    TWPayLineCollection lines(10, 10, 'K');
    for (const auto& [person, code, sume, amnt] : std::vector<std::tuple<const char*, const char*, double, double>>{
             {"A", "PENS", 100, 3}, {"B", "", 500, 0}, {"C", "KAUP", 200, 4}, {"D", "PENS", 50, 1.5}, {"E", "X3", 1, 0.01},
             {"F", "X4", 2, 0.02}})
        ASSERT_EQ(lines.Insert(std::make_unique<wp_line_class_type>(wp_line_class_type{lineWithAddPTax(person, code, sume, amnt)})),
                  nullptr);
    // A and D share PENS and add up to 150 and 4,50 in the place where A came first. B has no
    // code, so its 500 is not counted and takes up none of the four places.
    const add_ptax_totals_type totals = SumAddPTaxes(lines);
    const std::tuple<const char*, std::int64_t, std::int64_t> want[] = {
        {"PENS", m(150), m(4.5)}, {"KAUP", m(200), m(4)}, {"X3", m(1), m(0.01)}, {"X4", m(2), m(0.02)}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(totals[size_t(i)].Code.raw(), QByteArray(std::get<0>(want[i])));
        EXPECT_EQ(totals[size_t(i)].Sume, std::get<1>(want[i]));
        EXPECT_EQ(totals[size_t(i)].Amnt, std::get<2>(want[i]));
    }
    // X5 is the fifth different code, one more than the totals can hold. The sum has to raise an
    // error instead of dropping it, even though its tax is 0.
    ASSERT_EQ(lines.Insert(std::make_unique<wp_line_class_type>(wp_line_class_type{lineWithAddPTax("G", "X5", 1, 0)})), nullptr);
    try {
        SumAddPTaxes(lines);
        ADD_FAILURE() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Papildomų atskaitymų skaičius žiniaraščiui turi būti ne daugiau nei 4."));
    }
}

TEST_F(PayRollTest, AnAdvanceOfTheCodeInOtherCaseIsCountedAndItsCodeUpperCasedInOneUpdate)
{
    payroll.addPerson({"P4", "Antanas", {{"SOD"}}});
    // The person is stored as P4 and the advance as p4, so the advance is found only if the codes
    // are compared without regard to case.
    payroll.addAdvanceLine({20240615, "p4", m(40), 1, "Antanas"});
    const person_record_type person = vxtest::personRecord({"P4", "Antanas", {{"SOD"}}});
    const std::vector<QByteArray> before = records(dbAVLN);
    // The loop makes the update fail and then checks that the advance lines are as they were
    // before. The body reports a raised EBtrieveException as false and a finished run as true. One
    // failed run in all means that the computation has a single update to fail.
    const int failed = vxtest::faultLoop(
        {"update"},
        [&] {
            try {
                EXPECT_EQ(compute(person).Advance, m(40));
                return true;
            } catch (const EBtrieveException&) {
                return false;
            }
        },
        [&] { EXPECT_EQ(records(dbAVLN), before); });
    EXPECT_EQ(failed, 1);
    std::vector<advance_line_record_type> lines = payroll.advanceLines();
    // Checked before indexing: the standard advance of P1 comes first and the one added here
    // second.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].PersonCode.raw(), QByteArray("P4"));
    // Back in lower case: the computation writes that one update and nothing else.
    TVexaBtrieve& advances = payroll.file(dbAVLN);
    const std::int32_t no = lines[1].No;
    // The lookup by number makes the record the current one, so that Data() holds it and
    // UpdateRecord writes the lower-case code back to that same line.
    ASSERT_TRUE(vx::findEqual(advances, keys::AVLN::No, &no, sizeof no));
    static_cast<advance_line_record_type*>(advances.Data())->PersonCode.setRaw("p4");
    advances.UpdateRecord();
    // Counting starts only now, after the test's own update above, so that one is not taken for a
    // write of the computation.
    vxtest::BtrieveWrites writes;
    const wage_payment_line_record_type line = compute(person);
    EXPECT_EQ(line.Advance, m(40));
    EXPECT_EQ(writes.updates(dbAVLN), 1);
    // The single write allowed is the one on the advance lines. The other files named here must
    // see no write of any kind, which also rules out an insert or a delete.
    for (db_type db : {dbAVLN, dbWEXT, dbWDED, dbPERS, dbWPHD, dbWPLN, dbAVHD})
        EXPECT_EQ(writes.all(db), db == dbAVLN ? 1 : 0) << int(db);
    lines = payroll.advanceLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].PersonCode.raw(), QByteArray("P4"));
    // Correcting the code must leave the amount alone, and the advance of the other person must
    // not be touched.
    EXPECT_EQ(lines[1].Amount, m(40));
    EXPECT_EQ(lines[0].PersonCode.raw(), QByteArray("P1"));
    // Once upper-cased, the next computation writes nothing.
    writes.mark();
    // The stored code now equals the person's exactly, so the advance is still counted but there
    // is nothing left to correct.
    EXPECT_EQ(compute(person).Advance, m(40));
    EXPECT_EQ(writes.all(dbAVLN), 0);
}

}  // namespace

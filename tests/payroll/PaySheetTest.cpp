// The pay sheet's rules over the standard payroll: the month and pay-out date a new sheet
// proposes, which persons a new sheet takes, a line computed again (its person gone too), the
// checks of a sheet's period and employer-tax codes with their messages, and the save of the
// lines: the fewest writes, and all or nothing under a failing write.
#include "payroll/PaySheet.h"

#include "data/MyErrors.h"
#include "data/lBtrErr.h"
#include "data/Money.h"
#include "data/TaxMode.h"
#include "payroll/PaySheetLines.h"
#include "shell/Run.h"
#include "support/BtrieveWrites.h"
#include "support/FaultLoop.h"
#include "support/PayrollFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vxtest::units;

// Each test starts from the standard payroll that SetUp stores. The tests then clear, add or
// overwrite records through the inherited file() and clearFile() and through payroll, and call the
// pay sheet functions directly on those files, with no window open.
class PaySheetRules : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { payroll.addStandardPayroll(); }

    // The message of what aRun raises, empty when it raises nothing.
    static QString refusal(const std::function<void()>& aRun)
    {
        // Only EVexadorException becomes a text. An exception of another type passes through and
        // fails the test, so it is never mistaken for a refusal.
        try {
            aRun();
        } catch (const EVexadorException& e) {
            return e.message();
        }
        // Comparing this empty result with an expected message fails, so a check that wrongly
        // accepts its input is noticed as well.
        return {};
    }

    // Built from the fixture itself, which is possible because the base part is constructed before
    // the members.
    vxtest::PayrollFiles payroll{*this};
};

// The standard payroll has a June pay sheet and a June advance sheet.
TEST_F(PaySheetRules, NewSheetMonth)
{
    // The start date, January, plays no part while sheets exist: June's pay sheet leads to July,
    // given as the month's last day.
    EXPECT_EQ(vx::newSheetPeriod(file(dbWPHD), file(dbAVHD), 20240101), 20240731);
    // Both files are emptied, which leaves the start date as the one thing to take a month from.
    clearFile(dbWPHD);
    clearFile(dbAVHD);
    EXPECT_EQ(vx::newSheetPeriod(file(dbWPHD), file(dbAVHD), 20240312), 20240331) << "the start date's month";
    payroll.addPaySheet(20240531);
    payroll.addAdvanceSheet(20240615);
    EXPECT_EQ(vx::newSheetPeriod(file(dbWPHD), file(dbAVHD), 20240101), 20240630)
        << "May's pay sheet and June's advance: June";
    // December is the last pay sheet now, so the month after it has to carry into the next year:
    // 12 of 2024 becomes 1 of 2025, closed on the 31st.
    payroll.addPaySheet(20241231);
    EXPECT_EQ(vx::newSheetPeriod(file(dbWPHD), file(dbAVHD), 20240101), 20250131) << "over the year's end";
}

TEST_F(PaySheetRules, PayDate)
{
    // The border lies between day 15 and day 16: for June's sheet 15 gives 15 July while 16 gives
    // 16 June. Day 31 is cut to June's 30 and to the 29 of a leap February.
    const struct {
        std::int32_t period;
        int day;
        std::int32_t pay;
    } cases[] = {
        {20240630, 31, 20240630},  // held to the month's end
        {20240630, 10, 20240710},  // 15 or less: the next month
        {20240630, 15, 20240715},
        {20240630, 16, 20240616},
        {20240131, 30, 20240130},
        {20241231, 5, 20250105},
        {20240229, 31, 20240229},
    };
    for (const auto& c : cases) {
        // Period and day joined into one number name the failing row: 20240630 and 31 show as
        // 2024063031, which still fits in 32 bits.
        SCOPED_TRACE(c.period * 100 + c.day);
        EXPECT_EQ(vx::sheetPayDate(c.period, c.day), c.pay);
    }
}

// A person's line is taken when any of its amounts is not 0, a deduction alone too.
TEST_F(PaySheetRules, NewSheetTakesPersonsWithAmounts)
{
    // TRYS lists two deductions without an amount before BAZE, so a check that looked at the first
    // deduction alone would lose P4. TUSCIAS carries the same 100 as TRYS but leads to no amount,
    // and P6 has no pay code at all.
    payroll.addDeduction({"NUL2", tmxFROM_SUM, {}});
    payroll.addPayCode({"TRYS", 'A', units(100), {"NULIS", "NUL2", "BAZE"}});
    payroll.addPayCode({"TUSCIAS", 'A', units(100), {"NULIS"}});
    payroll.addPerson({"P4", "Tik atskaitymas", {{"TRYS"}}});
    payroll.addPerson({"P5", "Be sumų", {{"TUSCIAS"}}});
    payroll.addPerson({"P6", "Be išmokų"});
    const std::vector<wage_payment_line_record_type> lines =
        vx::newSheetLines(file(dbPERS), payroll.context(20240731));
    QStringList codes;
    for (const auto& l : lines)
        codes << l.PersonCode.text();
    // The whole list is compared, so the order is checked too, and P5 and P6 must be absent.
    EXPECT_EQ(codes, (QStringList{"P1", "P2", "P3", "P4"}));
    EXPECT_EQ(lines[3].Taxes[2].Amnt, units(100)) << "only the third deduction has an amount";
    // Line numbers count from 0: the fourth line has number 3.
    EXPECT_EQ(lines[3].LineNo, 3);
    EXPECT_EQ(lines[0].Advance, 0) << "June's advance is not July's";
}

TEST_F(PaySheetRules, LineComputedAgainKeepsItsPlace)
{
    // No and LineNo are set by hand after the computing, to values that a fresh line would hardly
    // get, so finding them again shows that they came from the stored line.
    wage_payment_line_record_type stored{};
    ComputePayLine(payroll.person("P2"), payroll.context(20240630), stored);
    stored.No = 41;
    stored.LineNo = 3;
    auto changed = payroll.person("P2");
    changed.PNPD = units(50);
    // UpdateRecord writes the file's buffer over the record the file stands on. That is P2 because
    // person("P2") was the last call to move it; a read of another person in between would send
    // the change to the wrong record.
    std::memcpy(file(dbPERS).Data(), &changed, sizeof changed);
    file(dbPERS).UpdateRecord();
    const wage_payment_line_record_type again = vx::recomputedLine(stored, file(dbPERS), payroll.context(20240630));
    EXPECT_EQ(again.No, 41);
    EXPECT_EQ(again.LineNo, 3);
    // No and LineNo are equal in both lines, so the difference lies in the computed part.
    EXPECT_NE(std::memcmp(&again, &stored, sizeof stored), 0) << "PNPD changed the tax";

    // No person has the code P9. The line keeps what identifies it, the name being P2's from the
    // stored line, and loses its amounts and codes, so nothing is paid on old figures.
    stored.PersonCode.setRaw("P9");
    const wage_payment_line_record_type gone = vx::recomputedLine(stored, file(dbPERS), payroll.context(20240630));
    EXPECT_EQ(gone.PersonCode.raw(), QByteArray("P9"));
    EXPECT_EQ(gone.Name.text(), QStringLiteral("Ona Onaitė"));
    EXPECT_EQ(gone.No, 41);
    EXPECT_EQ(NetToPay(gone), 0);
    EXPECT_EQ(gone.Wages[0].Amount, 0);
    EXPECT_TRUE(gone.Taxes[0].Code.isEmpty());
}

TEST_F(PaySheetRules, PeriodAndEmployerTaxChecks)
{
    // The last pay sheet is now June's and the last advance sheet September's. A new period must
    // lie after the first but may share the month of the second.
    payroll.addAdvanceSheet(20240915);
    TVexaBtrieve& wphd = file(dbWPHD);
    TVexaBtrieve& avhd = file(dbAVHD);
    // old is the period the sheet has already, 0 for a new sheet. An empty message marks the row
    // whose text is compared by its beginning.
    const struct {
        const char* text;
        std::int32_t old;
        QString message;
    } refused[] = {
        {"  ", 0, QStringLiteral("<Periodas> laukas turi būti užpildytas.")},
        {"2024.13", 0, QString()},  // 1037 with the date picture, checked below
        {"2024.06", 0, QStringLiteral("Periodas:2024.06  kartojasi.")},
        {"2024.05", 0, QStringLiteral("2024.05 yra ne didesnis nei 2024.06.")},
        {"2024.08", 0, QStringLiteral("2024.08 yra ne didesnis nei 2024.09.")},  // September's advance sheet
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        const QString message =
            refusal([&] { vx::checkedSheetPeriod(QString::fromLatin1(c.text), c.old, wphd, avhd); });
        if (c.message.isEmpty())
            EXPECT_TRUE(message.startsWith(QStringLiteral("Neteisinga data (formatas "))) << qPrintable(message);
        else
            EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(vx::checkedSheetPeriod(QStringLiteral("2024.09"), 0, wphd, avhd), 20240930) << "after its advance";
    // June passes here, though the table refuses it as a repeat for a new sheet and September's
    // advance is later: a sheet may keep its own period.
    EXPECT_EQ(vx::checkedSheetPeriod(QStringLiteral("2024.06"), 20240630, wphd, avhd), 20240630) << "its own month";

    TVexaBtrieve& wded = file(dbWDED);
    // GPM is a stored deduction of the wrong kind and NERA is not stored at all; the two cases
    // have different messages. Blanks around a code are dropped, and an empty code is accepted.
    EXPECT_EQ(refusal([&] { vx::checkedEmployerTax(QStringLiteral("GPM"), wded); }),
              QStringLiteral("\"GPM\" ne vienas iš Papildomai."));
    EXPECT_EQ(refusal([&] { vx::checkedEmployerTax(QStringLiteral("NERA"), wded); }),
              QStringLiteral("Atskaitymo NERA nėra duomenų bazėje."));
    EXPECT_EQ(vx::checkedEmployerTax(QStringLiteral(" DSD "), wded).raw(), QByteArray("DSD"));
    EXPECT_TRUE(vx::checkedEmployerTax(QString(), wded).isEmpty());
}

// A cash order for each person paid in cash with something to pay, in the sheet's order; a
// refusal stops the run there.
TEST_F(PaySheetRules, WageCashOrdersForThePersonsPaidInCash)
{
    // With a bank code P1 is no longer paid in cash. The write relies on P1 being the record just
    // read.
    auto p1 = payroll.person("P1");
    p1.BankCode.setRaw("HABA");
    std::memcpy(file(dbPERS).Data(), &p1, sizeof p1);
    file(dbPERS).UpdateRecord();
    std::vector<wage_payment_line_record_type> lines;
    for (const char* code : {"P1", "P2", "P3"}) {
        wage_payment_line_record_type l{};
        ComputePayLine(payroll.person(code), payroll.context(20240630), l);
        lines.push_back(l);
    }
    // P9 has P2's amounts but no person record, and the last line has a known person but zero
    // amounts.
    wage_payment_line_record_type gone = lines[1];
    gone.PersonCode.setRaw("P9");
    wage_payment_line_record_type nothing{};
    nothing.PersonCode.setRaw("P3");
    lines.push_back(gone);
    lines.push_back(nothing);
    QStringList made;
    // p is null when the line's person is not found, which the "?" records. Returning true lets
    // the run go on.
    const auto order = [&made](const wage_payment_line_record_type& l, const person_record_type* p, std::int64_t pay) {
        made << l.PersonCode.text() + (p ? QString() : QStringLiteral("?")) + QLatin1Char(' ') + Money2Text(pay);
        return true;
    };
    EXPECT_EQ(vx::wageCashOrders(lines, file(dbPERS), order), 3);
    EXPECT_EQ(made, (QStringList{QStringLiteral("P2 ") + Money2Text(NetToPay(lines[1])),
                                 QStringLiteral("P3 ") + Money2Text(NetToPay(lines[2])),
                                 QStringLiteral("P9? ") + Money2Text(NetToPay(lines[1]))}))
        << "P1 is paid by bank, the last line has nothing to pay";
    made.clear();
    int calls = 0;
    // The first call gives 1 < 2 and is accepted, the second gives 2 < 2 and is refused. The
    // result counts accepted orders, hence 1, and the third person is never asked.
    EXPECT_EQ(vx::wageCashOrders(lines, file(dbPERS), [&](auto&&...) { return ++calls < 2; }), 1);
    EXPECT_EQ(calls, 2) << "the refused second order ends the run";
}

// The June sheet stored with three lines; the save drops P2, changes P1, keeps P3 and adds
// P4: one delete, one update, one insert and nothing else; under a failing write, nothing.
class SheetLinesSave : public PaySheetRules {
protected:
    void SetUp() override
    {
        // The base goes first: the lines below are computed from the persons and codes it stores.
        PaySheetRules::SetUp();
        payroll.addPerson({"P4", "Naujas", {{"KOMP"}}});
        for (const char* code : {"P1", "P2", "P3"}) {
            wage_payment_line_record_type l{};
            ComputePayLine(payroll.person(code), payroll.context(20240630), l);
            // The size before push_back is the line's place: 0, 1, 2.
            l.LineNo = std::uint16_t(stored.size());
            // The number given by the file is kept in stored, so a test can tell an updated record
            // from one deleted and inserted again.
            l.No = payroll.addPayLine(l);
            stored.push_back(l);
        }
    }
    // P3 still carries its old LineNo 2 and P4 has none assigned; giving the lines their places is
    // left to the save.
    std::vector<wage_payment_line_record_type> edited()
    {
        std::vector<wage_payment_line_record_type> sheet{stored[0], stored[2]};
        sheet[0].DaysWorked = 22;
        wage_payment_line_record_type added{};
        ComputePayLine(payroll.person("P4"), payroll.context(20240630), added);
        sheet.push_back(added);
        return sheet;
    }
    std::vector<wage_payment_line_record_type> stored;
};

TEST_F(SheetLinesSave, FewestWrites)
{
    std::vector<wage_payment_line_record_type> sheet = edited();
    // Created after SetUp and edited(), so the counts hold the save's writes alone.
    vxtest::BtrieveWrites writes;
    {
        vx::TransactionScope t(file(dbWPLN));
        vx::saveSheetLines(file(dbWPLN), 20240630, sheet);
        t.Commit();
    }
    EXPECT_EQ(writes.deletes(dbWPLN), 1);
    EXPECT_EQ(writes.updates(dbWPLN), 2) << "P1 changed, P3 moved to line 1";
    EXPECT_EQ(writes.inserts(dbWPLN), 1);
    const std::vector<wage_payment_line_record_type> lines = ReadPayLines(file(dbWPLN), 20240630);
    ASSERT_EQ(lines.size(), 3u);
    // The same No as before: P1 was updated in place.
    EXPECT_EQ(lines[0].No, stored[0].No);
    EXPECT_FLOAT_EQ(lines[0].DaysWorked, 22);
    EXPECT_EQ(lines[1].No, stored[2].No);
    EXPECT_EQ(lines[2].PersonCode.raw(), QByteArray("P4"));
    EXPECT_EQ(lines[2].LineNo, 2);

    // Saved again unchanged: nothing is written.
    writes.mark();
    // The sheet is what was just read back, so each line equals its record.
    sheet = lines;
    {
        vx::TransactionScope t(file(dbWPLN));
        vx::saveSheetLines(file(dbWPLN), 20240630, sheet);
        t.Commit();
    }
    EXPECT_EQ(writes.all(dbWPLN), 0);
}

TEST_F(SheetLinesSave, AllOrNothing)
{
    std::vector<QByteArray> before;
    int saves = 0;
    // For each named operation the save is run with failing writes until it completes. After a
    // failed run the records must equal the copy taken in Prepare.
    vxtest::faultLoop(
        {"update", "delete", "insert", "commit"},
        [&] {
            // Built again in each run, since Prepare gives the stored lines new numbers.
            std::vector<wage_payment_line_record_type> sheet = edited();
            try {
                // Commit stands inside the try because it is one of the operations made to fail.
                // An exception leaves the scope without a commit, and the earlier writes must then
                // be undone.
                vx::TransactionScope t(file(dbWPLN));
                vx::saveSheetLines(file(dbWPLN), 20240630, sheet);
                t.Commit();
            } catch (const EBtrieveException&) {
                return false;
            }
            return true;
        },
        [&] { EXPECT_EQ(records(dbWPLN), before); },
        {.Prepare =
             [&] {
                 // The lines are stored afresh and their numbers taken over by reference, then the
                 // copy is made, so edited() and the comparison both match the file as it is now.
                 clearFile(dbWPLN);
                 for (wage_payment_line_record_type& l : stored)
                     l.No = payroll.addPayLine(l);
                 before = records(dbWPLN);
             },
         .Completed = [&] { ++saves; }});
    // One completed save for each of the four operations, so no operation's loop ended without
    // reaching success.
    EXPECT_EQ(saves, 4);
}

}  // namespace

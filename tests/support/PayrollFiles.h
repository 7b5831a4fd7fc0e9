#pragma once
// The payroll files of a RunCompany written through the record manager, for the payroll tests:
// tax and deduction codes of every mode with their formula lines, payment codes of every kind,
// persons with wage entries, alimony and tax-free amounts, pay sheets with their lines and
// advance sheets with theirs; read back in the order of their keys. addStandardPayroll lays
// out the one payroll that the computation's tests start from (below).
#include "data/Adv_Dat.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Dat.h"
#include "payroll/PayRoll.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vxtest {

// A tax and deduction code of vexaWDED: its mode letter and formula lines from line 1.
struct DeductionSpec {
    const char* Code;
    char Mode;
    std::vector<const char*> Formulas = {};
    const char* Group = "";
};

// A payment code of vexaWEXT; Rate is money, Deductions the codes charged on it in order.
struct PayCodeSpec {
    const char* Code;
    char Kind;
    std::int64_t Rate;
    std::vector<const char*> Deductions = {};
    const char* Group = "";
    const char* Account = "";
};

// A person's wage entry: the payment code and the pay rate as typed ("10%", "x2", "234,56";
// empty for the rate as it stands).
struct WageEntrySpec {
    const char* Code;
    const char* Spec = "";
};

struct PersonSpec {
    const char* Code;
    const char* Name;  // UTF-8
    std::vector<WageEntrySpec> Wages = {};
    std::int64_t Privileges = 0;  // money: "MIN"
    std::int64_t Pnpd = 0;        // money: "PNPD"
    const char* Alimony = "";     // a deduction code
    const char* ControlAcct = "";
    const char* Dept = "";
    float DaysWorked = 0;
    std::int64_t PrivSume = 0;
};

struct AdvanceLineSpec {
    std::int32_t PeriodDate;
    const char* Person;
    std::int64_t Amount;
    std::uint16_t LineNo = 0;
    const char* Name = "";  // UTF-8
};

// A person's record as the card stores it (not stored); throws on a specification that does not read.
person_record_type personRecord(const PersonSpec& aSpec);

class PayrollFiles {
public:
    explicit PayrollFiles(RunCompany& aCompany);

    TVexaBtrieve& file(db_type aDb) { return company_.file(aDb); }

    void addDeduction(const DeductionSpec& aSpec);
    void addPayCode(const PayCodeSpec& aSpec);
    person_record_type addPerson(const PersonSpec& aSpec);
    // The stored person of that code (key 1); throws when there is none.
    person_record_type person(const char* aCode);
    void addPaySheet(std::int32_t aPeriodDate, const std::array<const char*, 4>& aAddTaxes = {},
                     std::int32_t aTransNo = 0);
    // Returns the line's No.
    std::int32_t addPayLine(const wage_payment_line_record_type& aLine);
    void addAdvanceSheet(std::int32_t aPeriodDate, std::int32_t aTransNo = 0);
    // Returns the line's No.
    std::int32_t addAdvanceLine(const AdvanceLineSpec& aSpec);

    // The Status of the last sheet by period (key 1) of aDb, dbWPHD or dbAVHD.
    void setLastSheetStatus(db_type aDb, char aStatus);

    // Every advance line in the order of key 1 (its number).
    std::vector<advance_line_record_type> advanceLines();
    // The computation's context on the company's files for the sheet of aPeriodDate, with the
    // loaded "DEFAULT WAGES" named amounts.
    PayLineContext context(std::int32_t aPeriodDate, const std::array<QString, 4>& aAddTaxes = {});

    // The standard payroll, June 2024, on Lithuanian deduction codes:
    //   GPM 's' income tax 20 % of A0 less PNPD and MIN (not below 0); VSD 's' 12.52 % and
    //   PSD 's' 6.98 % the employee's social and health insurance; DSD 'P' 1.77 % and DPSD 'P'
    //   3 % the employer's social and health insurance; PENS 'P' 3 % and KAUP 'P' 2 % additional
    //   pension taxes; ALIM 0xE1 20 % of the net pay; PROF 'A' 1 % union fee; BAZE 'A' and
    //   BAZES 's' the base itself; VIRS 's' and VIRSA 'A' 10 % + 1,00; DIDEL 's' twice the base;
    //   NULIS 's' without formula lines.
    //   Payment codes: ALG 'U' 1 000,00 (GPM VSD PSD), KOMP 'K' 100,00 (GPM), SOD 'S' 100,00,
    //   ATSK 'A' 100,00 (BAZE), BESD 'B' 50,00, NEDA 'N' 80,00, ISM 'I' 200,00 (PROF), PRIED 'U'
    //   100,00 (GPM VSD PSD PENS), KAUPU 'U' 100,00 (KAUP), V1 and V2 'U' 100,00 and 200,00
    //   (VIRS VIRSA), DID 'U' 100,00 (DIDEL), MISSING is no code of the file.
    //   Persons: P1 Jonas Jonaitis, ALG + 234,56 (gross 1 234,56), PNPD 594,83; P2 Ona Onaitė,
    //   ALG + 2 000,01 (gross 3 000,01), MIN 100,00; P3 Petras Petraitis, ALG with alimony ALIM.
    //   Advance sheet 2024-06-15: P1 300,00. Pay sheet 2024-06-30 with DSD and DPSD.
    void addStandardPayroll();

private:
    RunCompany& company_;
    CustomerFiles customers_;  // the tax codes
};

}  // namespace vxtest

/*
 * Builds payroll records from short specs and inserts them into a test company's files. Deductions
 * go through the customers_ helper, while the other records are filled here and inserted through
 * company_. Specs that do not fit a record raise std::logic_error, so a mistake in a test's data
 * shows at once. addStandardPayroll combines the add methods into one ready set of codes, persons
 * and sheets.
 */
#include "support/PayrollFiles.h"

#include "data/Gnrl_Dat.h"
#include "data/TaxMode.h"
#include "data/Wage_Utl.h"
#include "ledger/LedgerRun.h"
#include "shell/Run.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace vxtest {

// Only builds the record; addPerson is what stores it. The record starts zeroed, so wage slots
// beyond those in the spec stay zero. Names are decoded from UTF-8, as "Ona Onaitė" needs, while
// codes are set raw.
person_record_type personRecord(const PersonSpec& aSpec)
{
    person_record_type p{};
    p.PersonCode.setRaw(aSpec.Code);
    p.Name.setText(QString::fromUtf8(aSpec.Name));
    p.ControlAcct.setRaw(aSpec.ControlAcct);
    p.Dept.setRaw(aSpec.Dept);
    p.DaysWorked = aSpec.DaysWorked;
    p.PrivSume = aSpec.PrivSume;
    p.Privileges = aSpec.Privileges;
    p.PNPD = aSpec.Pnpd;
    // Checked before the loop, which would otherwise write past the fixed Wages array.
    if (aSpec.Wages.size() > std::size(p.Wages))
        throw std::logic_error("more wage entries than a person holds");
    for (std::size_t k = 0; k < aSpec.Wages.size(); ++k) {
        person_wage_record_type w{};
        w.Code.setRaw(aSpec.Wages[k].Code);
        std::int32_t error = 0;
        // The text form of a wage, such as "234,56", is parsed into w.Extra; a nonzero error
        // rejects the whole person.
        String2ExtraPayment(QString::fromUtf8(aSpec.Wages[k].Spec), w.Extra, error);
        if (error != 0)
            throw std::logic_error("a wage specification that does not read");
        p.Wages[k] = w;
    }
    wage_alimony_record_type alimony{};
    alimony.Code.setRaw(aSpec.Alimony);
    p.Alimony = alimony;
    return p;
}

PayrollFiles::PayrollFiles(RunCompany& aCompany) : company_(aCompany), customers_(aCompany)
{
    // Asking for each file here gets it open before addStandardPayroll starts its transaction.
    for (db_type db : {dbWDED, dbWEXT, dbPERS, dbWPHD, dbWPLN, dbAVHD, dbAVLN})
        file(db);  // no file opens inside a transaction
}

void PayrollFiles::addDeduction(const DeductionSpec& aSpec)
{
    customers_.addTaxCode(aSpec.Code, aSpec.Mode, aSpec.Formulas, aSpec.Group);
}

// The code doubles as the name, and deductions fill the slots from the first one in spec order.
void PayrollFiles::addPayCode(const PayCodeSpec& aSpec)
{
    extra_payment_record_type w{};
    if (aSpec.Deductions.size() > std::size(w.Deductions))
        throw std::logic_error("more deductions than a payment code holds");
    w.Code.setRaw(aSpec.Code);
    w.Name.setRaw(aSpec.Code);
    w.GroupCode.setRaw(aSpec.Group);
    w.Account.setRaw(aSpec.Account);
    w.Amount = aSpec.Rate;
    w._Type = aSpec.Kind;
    for (std::size_t i = 0; i < aSpec.Deductions.size(); ++i)
        w.Deductions[i].setRaw(aSpec.Deductions[i]);
    company_.insert(dbWEXT, w);
}

person_record_type PayrollFiles::addPerson(const PersonSpec& aSpec)
{
    const person_record_type p = personRecord(aSpec);
    company_.insert(dbPERS, p);
    return p;
}

person_record_type PayrollFiles::person(const char* aCode)
{
    // The key is zeroed and set raw just as personRecord sets PersonCode, so the comparison over
    // the full key width can match.
    person_code_type code{};
    code.setRaw(aCode);
    if (!vx::findEqual(file(dbPERS), keys::PERS::PersonCode, code.Chars, sizeof code.Chars))
        throw std::logic_error("no such person");
    // Returns a copy, so the result does not change when the file moves to another record.
    return *static_cast<const person_record_type*>(file(dbPERS).Data());
}

void PayrollFiles::addPaySheet(std::int32_t aPeriodDate, const std::array<const char*, 4>& aAddTaxes,
                               std::int32_t aTransNo)
{
    wage_payment_header_record_type h{};
    h.PeriodDate = aPeriodDate;
    h.PaymentDate = aPeriodDate;
    h.TransNo = aTransNo;
    h.Status = 'P';
    // A null entry is stored as an empty code, so callers can fill just the slots they need:
    // {"DSD", "DPSD", nullptr, nullptr} leaves the last two empty.
    for (std::size_t i = 0; i < aAddTaxes.size(); ++i)
        h.AddTaxes[i].Code.setRaw(aAddTaxes[i] ? aAddTaxes[i] : "");
    company_.insert(dbWPHD, h);
}

std::int32_t PayrollFiles::addPayLine(const wage_payment_line_record_type& aLine)
{
    // The line is read back through the position insert returns, so No is the number the file
    // holds and not the one in aLine.
    file(dbWPLN).GetDirect(company_.insert(dbWPLN, aLine));
    return static_cast<const wage_payment_line_record_type*>(file(dbWPLN).Data())->No;
}

void PayrollFiles::addAdvanceSheet(std::int32_t aPeriodDate, std::int32_t aTransNo)
{
    advance_header_record_type h{};
    h.PeriodDate = aPeriodDate;
    h.PaymentDate = aPeriodDate;
    h.TransNo = aTransNo;
    h.Status = 'P';
    company_.insert(dbAVHD, h);
}

// Changes the last sheet in the order of key 1. aDb must be dbWPHD or dbAVHD, as the status is
// written at a byte offset that belongs to those two headers.
void PayrollFiles::setLastSheetStatus(db_type aDb, char aStatus)
{
    // One offset serves both header types only while this holds; a layout change that breaks it
    // stops the build.
    static_assert(offsetof(wage_payment_header_record_type, Status) == offsetof(advance_header_record_type, Status));
    TVexaBtrieve& f = file(aDb);
    f.SetKeyNumber(TKeyNumber{1});
    if (!f.LastRecord())
        throw std::logic_error("no sheet");
    static_cast<char*>(f.Data())[offsetof(advance_header_record_type, Status)] = aStatus;
    f.UpdateRecord();
}

std::int32_t PayrollFiles::addAdvanceLine(const AdvanceLineSpec& aSpec)
{
    advance_line_record_type l{};
    l.PeriodDate = aSpec.PeriodDate;
    l.LineNo = aSpec.LineNo;
    l.PersonCode.setRaw(aSpec.Person);
    l.Name.setText(QString::fromUtf8(aSpec.Name));
    l.Amount = aSpec.Amount;
    file(dbAVLN).GetDirect(company_.insert(dbAVLN, l));
    return static_cast<const advance_line_record_type*>(file(dbAVLN).Data())->No;
}

std::vector<advance_line_record_type> PayrollFiles::advanceLines()
{
    std::vector<advance_line_record_type> out;
    TVexaBtrieve& f = file(dbAVLN);
    // Lines come out in order of No, each copied before the file moves on.
    f.SetKeyNumber(keys::AVLN::No);
    for (bool found = f.FirstRecord(); found; found = f.NextRecord())
        out.push_back(*static_cast<const advance_line_record_type*>(f.Data()));
    return out;
}

// Bundles the open files with the period and the added taxes. The deduction variables are worked
// out from DefaultWages as it stands at the call, so set that first.
PayLineContext PayrollFiles::context(std::int32_t aPeriodDate, const std::array<QString, 4>& aAddTaxes)
{
    return PayLineContext{file(dbWEXT), file(dbWDED), file(dbAVLN), aPeriodDate, aAddTaxes,
                          vx::deductionVariables(DefaultWages)};
}

void PayrollFiles::addStandardPayroll()
{
    // One transaction spans all the inserts below; Commit is reached only if none of them throws.
    vx::TransactionScope written(file(dbWDED));
    // The payment codes below refer to these by code, so a renamed deduction must be renamed there
    // too, as well as in P3's alimony and the pay sheet. NULIS has no formulas at all.
    const DeductionSpec deductions[] = {
        {"GPM", tmxFROM_SUM, {"A0-PNPD-MIN", "(A1>0)*A1*0.2"}},
        {"VSD", tmxFROM_SUM, {"A0*0.1252"}},
        {"PSD", tmxFROM_SUM, {"A0*0.0698"}},
        {"DSD", tmxADDED, {"A0*0.0177"}},
        {"DPSD", tmxADDED, {"A0*0.03"}},
        {"PENS", tmxADDED, {"A0*0.03"}},
        {"KAUP", tmxADDED, {"A0*0.02"}},
        {"ALIM", tmxFROM_NET, {"A0*0.2"}},
        {"PROF", tmxSEPARATE, {"A0*0.01"}},
        {"BAZE", tmxSEPARATE, {"A0"}},
        {"BAZES", tmxFROM_SUM, {"A0"}},
        {"VIRS", tmxFROM_SUM, {"A0*0.1+1"}},
        {"VIRSA", tmxSEPARATE, {"A0*0.1+1"}},
        {"DIDEL", tmxFROM_SUM, {"A0*2"}},
        {"NULIS", tmxFROM_SUM, {}},
    };
    for (const DeductionSpec& d : deductions)
        addDeduction(d);
    const PayCodeSpec payCodes[] = {
        {"ALG", 'U', units(1000), {"GPM", "VSD", "PSD"}, "ALG", "6000"},
        {"KOMP", 'K', units(100), {"GPM"}, "KOMP"},
        {"SOD", 'S', units(100)},
        {"ATSK", 'A', units(100), {"BAZE"}},
        {"BESD", 'B', units(50)},
        {"NEDA", 'N', units(80)},
        {"ISM", 'I', units(200), {"PROF"}},
        {"PRIED", 'U', units(100), {"GPM", "VSD", "PSD", "PENS"}},
        {"KAUPU", 'U', units(100), {"KAUP"}},
        {"V1", 'U', units(100), {"VIRS", "VIRSA"}},
        {"V2", 'U', units(200), {"VIRS", "VIRSA"}},
        {"DID", 'U', units(100), {"DIDEL"}},
    };
    for (const PayCodeSpec& w : payCodes)
        addPayCode(w);
    // The persons differ on purpose in wage, privileges and days worked: P1 has the wage text
    // "234,56", and P3 alone carries an alimony code and a fractional 19.5 days.
    addPerson({"P1", "Jonas Jonaitis", {{"ALG", "234,56"}}, 0, RunCompany::money(594.83), "", "6000", "ADM", 21});
    addPerson({"P2", "Ona Onaitė", {{"ALG", "2000,01"}}, units(100), 0, "", "6000", "ADM", 20});
    addPerson({"P3", "Petras Petraitis", {{"ALG"}}, 0, 0, "ALIM", "6000", "GAM", 19.5f});
    // The advance sheet and its line share the date 20240615, within the month of the pay sheet
    // dated 20240630.
    addAdvanceSheet(20240615);
    addAdvanceLine({20240615, "P1", units(300), 0, "Jonas Jonaitis"});
    addPaySheet(20240630, {"DSD", "DPSD", nullptr, nullptr});
    written.Commit();
}

}  // namespace vxtest

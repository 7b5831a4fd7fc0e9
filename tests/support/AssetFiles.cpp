/*
 * Builds asset cards, depreciation lines and formula texts in memory, and stores or reads them
 * through the files of one company. The free functions fill zeroed records and touch no file; the
 * add methods pass such records on to be inserted. Reading walks a file by key and copies out what
 * matches, because the record buffer belongs to the file wrapper and the next step overwrites it.
 * Settings are changed in place inside the company's own settings record.
 */
#include "support/AssetFiles.h"

#include "data/Dedu_Dat.h"
#include "data/Gnrl_Dat.h"
#include "support/CustomerFiles.h"

#include <cstring>
#include <stdexcept>

namespace vxtest {

// Starts from a zeroed record, so a field the spec does not cover is zero. Amounts go through
// RunCompany::money, since the spec gives currency units and the record does not.
fixed_assets_header_record_type assetCard(const AssetSpec& aSpec)
{
    fixed_assets_header_record_type c{};
    c.ControlAccount.setRaw(aSpec.ControlAccount);
    c.Code.setRaw(aSpec.Code);
    c.ItemName.setText(QStringLiteral("Turtas ") + QString::fromLatin1(aSpec.Code));
    c.TransNo = aSpec.TransNo;
    c.PrchDate = aSpec.PrchDate ? aSpec.PrchDate : aSpec.StartDate;
    c.StartDate = aSpec.StartDate;
    c.EndDate = aSpec.EndDate;
    c.StartValue = RunCompany::money(aSpec.StartValue);
    c.FirstSume = RunCompany::money(aSpec.FirstSume);
    c.MonthDepr = RunCompany::money(aSpec.MonthDepr);
    c.EndValue = RunCompany::money(aSpec.EndValue);
    c.Revaluation = RunCompany::money(aSpec.Revaluation);
    c.FormulaCode.setRaw(aSpec.FormulaCode);
    c.Mode = aSpec.Mode;
    c.Units = 1;
    c.Measure.setRaw("vnt.");
    c.PersonCode.setRaw(aSpec.PersonCode);
    c.PersonName.setText(QString::fromUtf8(aSpec.PersonName));
    return c;
}

// The month is not checked here, and quarterLine relies on that to pass values above 12.
fixed_assets_line_record_type monthLine(const char* aCode, uint16_t aYear, uint16_t aMonth, double aAmount,
                                        int32_t aTransNo)
{
    fixed_assets_line_record_type l{};
    l.Code.setRaw(aCode);
    l.Year = aYear;
    l.Month = aMonth;
    l.TransNo = aTransNo;
    l.Depreciation = RunCompany::money(aAmount);
    return l;
}

// Quarter 2 becomes Month 600 and quarter 4 becomes 1200. These never meet a month 1..12, and in
// the line key a year's quarters sort after its months. The range check keeps quarter 0 from being
// stored as Month 0.
fixed_assets_line_record_type quarterLine(const char* aCode, uint16_t aYear, int aQuarter, double aAmount)
{
    if (aQuarter < 1 || aQuarter > 4)
        throw std::logic_error("a quarter outside 1..4");
    return monthLine(aCode, aYear, uint16_t(aQuarter * 300), aAmount);
}

deduction_formula_string_array_type& formulaLines(deduction_formula_string_array_type& aLines,
                                                  const std::vector<const char*>& aTexts)
{
    // Checked before anything is cleared, so a refused call leaves the array as it was.
    if (aTexts.size() > std::size(aLines))
        throw std::logic_error("more formula lines than a formula holds");
    // All lines are emptied first; otherwise a shorter formula put into a used array would keep
    // the tail of the longer one.
    for (auto& line : aLines)
        line.clear();
    for (std::size_t i = 0; i < aTexts.size(); ++i)
        aLines[i].setRaw(aTexts[i]);
    return aLines;
}

// Returns the card as built, not as read back from the file.
fixed_assets_header_record_type AssetFiles::addCard(const AssetSpec& aSpec)
{
    const fixed_assets_header_record_type c = assetCard(aSpec);
    company_.insert(dbFAHD, c);
    return c;
}

int32_t AssetFiles::addLine(const fixed_assets_line_record_type& aLine)
{
    TVexaBtrieve& lines = file(dbFALN);
    std::memcpy(lines.Data(), &aLine, sizeof aLine);
    lines.InsertRecord();
    // The number is read from the file's buffer after the insert, because aLine is const and keeps
    // the number it came with.
    return static_cast<const fixed_assets_line_record_type*>(lines.Data())->No;
}

int32_t AssetFiles::addMonthLine(const char* aCode, uint16_t aYear, uint16_t aMonth, double aAmount,
                                 int32_t aTransNo)
{
    return addLine(monthLine(aCode, aYear, aMonth, aAmount, aTransNo));
}

int32_t AssetFiles::addQuarterLine(const char* aCode, uint16_t aYear, int aQuarter, double aAmount)
{
    return addLine(quarterLine(aCode, aYear, aQuarter, aAmount));
}

void AssetFiles::addFormula(const char* aCode, const std::vector<const char*>& aLines)
{
    CustomerFiles(company_).addTaxCode(aCode, 0, aLines);
}

// Searches the whole file and compares the full code field, so a code that merely begins with
// aCode does not match. When it throws, aLines is unchanged.
void AssetFiles::formula(const char* aCode, deduction_formula_string_array_type& aLines)
{
    code_type code{};
    code.setRaw(aCode);
    TVexaBtrieve& f = file(dbWDED);
    f.SetKeyNumber(keys::WDED::Code);
    for (bool more = f.FirstRecord(); more; more = f.NextRecord()) {
        const auto& d = *static_cast<const deduction_record_type*>(f.Data());
        if (std::memcmp(d.Code.Chars, code.Chars, sizeof code.Chars) == 0) {
            std::memcpy(&aLines, &d.Formulas, sizeof aLines);
            return;
        }
    }
    throw std::logic_error("no stored formula of that code");
}

// An asset without lines gives an empty vector, unlike formula(), which throws. The code is padded
// by the same setRaw as in monthLine, so whole fields can be compared byte by byte.
std::vector<fixed_assets_line_record_type> AssetFiles::lines(const char* aCode)
{
    code_type code{};
    code.setRaw(aCode);
    std::vector<fixed_assets_line_record_type> out;
    TVexaBtrieve& f = file(dbFALN);
    f.SetKeyNumber(keys::FALN::CodeYearMonth);
    for (bool more = f.FirstRecord(); more; more = f.NextRecord()) {
        const auto& l = *static_cast<const fixed_assets_line_record_type*>(f.Data());
        // l refers to the file's buffer; push_back takes the copy that outlives the next step.
        if (std::memcmp(l.Code.Chars, code.Chars, sizeof code.Chars) == 0)
            out.push_back(l);
    }
    return out;
}

void AssetFiles::setPeriodFlag(uint8_t aFlag)
{
    // Replaces one byte and leaves the rest of the settings record alone.
    company_.changeSettings("DEFAULT FA", [&](QByteArray& r) { r[vx::gnrl::FaQuarterlyAt] = char(aFlag); });
}

void AssetFiles::setJournal(const char* aJournal)
{
    // The whole code field is copied, not just the letters given, so nothing of a longer earlier
    // journal code remains behind a shorter one.
    company_.changeSettings("DEFAULT FA", [&](QByteArray& r) {
        code_type journal{};
        journal.setRaw(aJournal);
        std::memcpy(r.data() + vx::gnrl::FaJournalAt, journal.Chars, sizeof journal.Chars);
    });
}

}  // namespace vxtest

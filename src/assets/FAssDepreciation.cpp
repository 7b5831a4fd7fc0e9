#include "assets/FAssDepreciation.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/MCParser.h"

#include <QRegularExpression>
#include "data/MyErrors.h"
#include "data/Utils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int FormulaLines = 16;
constexpr int ColumnA = 1;
constexpr int ColumnB = 2;
constexpr int CellColumns = 4;
constexpr int CellRows = 32;

// The rows and the period F reads while a formula is evaluated; nothing outside one.
struct BeforeContext {
    const TfaLineCollection* Rows = nullptr;
    bool Quarterly = false;
};
BeforeContext currentBefore;

// Binds F to one computation's rows for the scope's life, however it is left.
class BeforeScope {
public:
    BeforeScope(const TfaLineCollection* aRows, bool aQuarterly) : saved_(currentBefore)
    {
        currentBefore = {aRows, aQuarterly};
    }
    ~BeforeScope() { currentBefore = saved_; }
    BeforeScope(const BeforeScope&) = delete;
    BeforeScope& operator=(const BeforeScope&) = delete;

private:
    BeforeContext saved_;
};

// F's month index, year x 12 + month (the reports' index is one less).
int32_t formulaMonthIndex(int32_t aYear, int32_t aMonth) { return aYear * 12 + aMonth; }

// The input cells, and every other cell marked as an error, so that a formula reading a
// cell the computation does not offer fails with the value error instead of reading 0.
void fillCells(const DepreciationInputs& aInputs, int64_t aBefore)
{
    for (int column = 1; column <= CellColumns; ++column)
        for (int row = 0; row < CellRows; ++row)
            vx::putFormulaCell(column, row, vx::FormulaCell{1, vx::FormulaCellValue, 0});
    SetFormulaCell(ColumnB, 0, aInputs.RunDate);
    SetFormulaCell(ColumnB, 1, aInputs.PrchDate);
    SetFormulaCell(ColumnB, 2, aInputs.StartDate);
    SetFormulaCell(ColumnB, 3, aInputs.EndDate);
    SetFormulaCell(ColumnB, 10, Money2CentsFloat(aInputs.StartValue));
    SetFormulaCell(ColumnB, 11, Money2CentsFloat(aInputs.Revaluation));
    SetFormulaCell(ColumnB, 12, Money2CentsFloat(aBefore));
    SetFormulaCell(ColumnB, 13, Money2CentsFloat(aInputs.EndValue));
    SetFormulaCell(ColumnB, 14, Money2CentsFloat(aInputs.FirstSume));
    SetFormulaCell(ColumnB, 15, Money2CentsFloat(aInputs.MonthDepr));
    for (int row = 0; row <= FormulaLines; ++row)
        SetFormulaCell(ColumnA, row, 0);
}

// The money type holds |value| < 2^63; a result beyond it is a calculation error.
int64_t resultToMoney(double aCents, const QByteArray& aLine)
{
    if (!(std::fabs(aCents) * 100 < 9.2e18))
        throw EVexadorException(1034, Kbl2String(aLine), QString(), QString(), 0);
    return CentsFloat2Money(aCents);
}

}  // namespace

bool QuarterlyDepreciation(const QByteArray& aDefaultFA) { return vx::byteAt(aDefaultFA, vx::gnrl::FaQuarterlyAt) != 0; }

bool QuarterlyDepreciation() { return QuarterlyDepreciation(DefaultFA); }

DepreciationInputs CardDepreciationInputs(const fixed_assets_header_record_type& aCard, int32_t aRunDate)
{
    DepreciationInputs inputs;
    inputs.RunDate = aRunDate;
    inputs.PrchDate = aCard.PrchDate;
    inputs.StartDate = aCard.StartDate;
    inputs.EndDate = aCard.EndDate;
    inputs.StartValue = aCard.StartValue;
    inputs.Revaluation = aCard.Revaluation;
    inputs.EndValue = aCard.EndValue;
    inputs.FirstSume = aCard.FirstSume;
    inputs.MonthDepr = aCard.MonthDepr;
    inputs.Quarterly = QuarterlyDepreciation();
    return inputs;
}

int64_t SumDepreciationBefore(int32_t aMonthIndex, const TfaLineCollection* aRows, bool aQuarterly)
{
    int64_t sum = 0;
    if (aRows == nullptr)
        return sum;
    if (aQuarterly) {
        // (a - 1) div 3 is the quarter of month index a; rows are in quarter order.
        const int32_t quarter = (aMonthIndex - 1) / 3;
        for (const fa_line_class_type* row : *aRows) {
            if (faLineQuarterIndex(row->Line.Q[1]) >= quarter)
                break;
            sum += row->Line.QSume;
        }
        return sum;
    }
    for (const fa_line_class_type* row : *aRows)
        for (const fixed_assets_line_record_type& month : row->Line.Q) {
            if (formulaMonthIndex(month.Year, month.Month) >= aMonthIndex)
                break;
            sum += month.Depreciation;
        }
    return sum;
}

double DepreciationBeforeCallback(double x)
{
    // Beyond any month index a formula can mean; keeps the conversion to an integer defined.
    constexpr double Bound = 1e9;
    const double index = std::nearbyint(std::clamp(x, -Bound, Bound));
    return Money2CentsFloat(SumDepreciationBefore(int32_t(index), currentBefore.Rows, currentBefore.Quarterly));
}

int64_t EvaluateDepreciationFormula(const DepreciationInputs& aInputs, const TfaLineCollection* aRows,
                                    const deduction_formula_string_array_type& aFormulas)
{
    // Depreciation before the run date is what F gives for the run month: monthly the months
    // before it, quarterly the quarters before its own, so that a repeated run of a quarter
    // that already has its line does not count that line.
    const int32_t runMonth = formulaMonthIndex(aInputs.RunDate / 10000, aInputs.RunDate / 100 % 100);
    const int64_t before = SumDepreciationBefore(runMonth, aRows, aInputs.Quarterly);

    vx::FormulaCellsScope cells;
    BeforeScope rows(aRows, aInputs.Quarterly);
    fillCells(aInputs, before);
    double last = 0;
    QByteArray lastLine;
    for (int i = 0; i < FormulaLines; ++i) {
        const QByteArray line = TrimA(aFormulas[i].raw());
        if (line.isEmpty())
            continue;
        last = EvaluateFormula(line, DepreciationBeforeCallback);
        SetFormulaCell(ColumnA, i + 1, last);
        lastLine = line;
    }
    return resultToMoney(last, lastLine);
}

int64_t FixedDepreciation(const DepreciationInputs& aInputs)
{
    if (aInputs.RunDate > aInputs.EndDate)
        return 0;
    return aInputs.RunDate < FirstOfNextMonth(aInputs.StartDate) ? aInputs.FirstSume : aInputs.MonthDepr;
}

bool IsDepreciationFormula(const deduction_record_type& aCode)
{
    static const QRegularExpression own(QStringLiteral("\\bB(0|1[0-5])\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const wage_formula_string_type& line : aCode.Formulas)
        if (own.match(line.text()).hasMatch())
            return true;
    return false;
}

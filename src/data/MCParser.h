#pragma once
// The formula language of tax and deduction codes, standard transactions and report forms.
// Variables are the 128 process-wide cells A0..D31 (columns 1..4, rows 0..31): a caller fills
// the cells it offers, evaluates, and clears the table on every path (FormulaCellsScope).
// An evaluation never changes the cells; it answers a value or raises EVexadorException
// 1033 (syntax) or 1034 (value, division). Any text is safe input. UI thread only.
#include <QByteArray>
#include <optional>

// The function a formula reaches through the letter F.
using TFormulaCallback = double (*)(double);

// Evaluates a formula (stored 8-bit text) with the current cells.
double EvaluateFormula(const QByteArray& formula, TFormulaCallback callback = nullptr);

// Puts a sound value cell at (column, row), replacing whatever was there.
void SetFormulaCell(int column, int row, double value);
// Sets the value of the cell at (column, row) only when it is a sound value cell.
void UpdateFormulaCell(int column, int row, double value);
// Releases all cells; the table is empty afterwards.
void ClearFormulaCells();

namespace vx {

// Longest prepared formula text the evaluator accepts (a longer one is a syntax error).
constexpr int FormulaMaxLength = 255;

struct FormulaCell {
    quint8 errorFlag = 0;  // 0 = sound
    quint8 kind = 1;       // 1 = value
    double value = 0;
};
constexpr quint8 FormulaCellValue = 1;

// The outcome of one evaluation: errorCode 0 with the value, or 1033 / 1034 with the
// number EVexadorException carries (1034: 0 value error, 1 division by zero).
struct FormulaResult {
    double value = 0;
    int errorCode = 0;
    int errorNumber = 0;
};
FormulaResult evaluateFormula(const QByteArray& formula, TFormulaCallback callback = nullptr);

// The cell at (column, row), absent when none was set.
std::optional<FormulaCell> formulaCell(int column, int row);
// Places a cell with any state; the system's callers use SetFormulaCell.
void putFormulaCell(int column, int row, const FormulaCell& cell);

// Clears the cell table when it leaves scope, however the scope is left.
class FormulaCellsScope {
public:
    FormulaCellsScope() = default;
    ~FormulaCellsScope() { ClearFormulaCells(); }
    FormulaCellsScope(const FormulaCellsScope&) = delete;
    FormulaCellsScope& operator=(const FormulaCellsScope&) = delete;
};

}  // namespace vx

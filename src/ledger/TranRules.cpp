/*
 * Checks and applies the templates of standard transactions, whose twelve lines each hold an
 * account, a letter and a formula. A card goes from record to text through values and back through
 * read, which runs the formula check before it touches the record. checkTranFormulas and
 * applyStdTrans both fill the shared formula cells afresh before evaluating, but only
 * applyStdTrans feeds a line's result to the lines below. Errors leave as exceptions, so
 * applyStdTrans gives either the whole set of journal lines or none.
 */
#include "ledger/TranRules.h"

#include "data/DcmRound.h"
#include "data/KBL.h"
#include "data/MCParser.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"
#include "data/lBtrieve.h"
#include "ledger/CardRecords.h"

#include <cmath>
#include <cstring>

namespace vx {

namespace {

}  // namespace

QString tranDrCrText(char aLetter)
{
    switch (aLetter) {
    case 0: return {};
    case 'D': return QStringLiteral("D");
    case 'K': return QStringLiteral("K");
    default: return QStringLiteral("?");
    }
}

char tranDrCrLetter(const QString& aCell, char aStored)
{
    if (aCell == QLatin1String("D"))
        return 'D';
    if (aCell == QLatin1String("K"))
        return 'K';
    // An unknown stored byte is shown as ?, so an untouched cell puts the same byte back.
    if (aCell == QLatin1String("?"))
        return aStored;
    return 0;
}

void checkTranFormulas(const QStringList& aFormulas, int64_t aAmount, const DeductionVariables& aVariables,
                       const std::function<void(int)>& aAtRow)
{
    FormulaCellsScope cells;
    ClearFormulaCells();
    // Money counts hundredths of a cent, so an amount of 1000000 puts 10000 in A0.
    SetFormulaCell(1, 0, double(aAmount) / 100);
    for (int i = 1; i <= TranLineCount; ++i)
        SetFormulaCell(1, i, 0);
    for (int n = 0; n < int(aVariables.size()); ++n)
        if (!aVariables[size_t(n)].Name.isEmpty())
            SetFormulaCell(2, n + 1, double(aVariables[size_t(n)].Cents) / 100);
    SetFormulaCell(3, 0, 0);
    // Results are not put back into the A cells, so each formula is checked with A1 to A12 at 0.
    // aAtRow comes first, so after an exception the last row it was given is the faulty one.
    for (int row = 1; row <= TranLineCount && row <= aFormulas.size(); ++row) {
        if (aAtRow)
            aAtRow(row);
        QByteArray line = String2Kbl(aFormulas[row - 1]).trimmed();
        if (line.isEmpty())
            continue;
        // Names are bound before MIN is replaced, so a variable name that contains MIN is still
        // whole when it is looked for.
        line = bindDeductionVariables(line, aVariables).replace("MIN", "C0");
        EvaluateFormula(line);
    }
}

TStdTrans::TStdTrans(TxBtrieve& aTran) : tran_(aTran) {}

TranCardValues TStdTrans::values(const trans_record_type& aRec)
{
    TranCardValues v;
    v.Code = aRec.Code.text();
    v.Name = aRec.Name.text();
    v.A0 = aRec.Amount != 0 ? Money2Str(0, aRec.Amount) : QStringLiteral("0");
    for (int i = 0; i < TranLineCount; ++i) {
        const auto& l = aRec.Accounts[i];
        v.Lines[size_t(i)] = {Code2String(l.Account), tranDrCrText(l.DrCr), l.Formula.text()};
    }
    return v;
}

void TStdTrans::read(const TranCardValues& aValues, const QByteArray& aOldCode, const DeductionVariables& aVariables,
                     trans_record_type& aRec, const std::function<void(TranField)>& aAtField,
                     const std::function<void(int)>& aAtRow)
{
    const auto at = [&](TranField f) {
        if (aAtField)
            aAtField(f);
    };
    at(TranField::Code);
    const code_type code = String2Code(LtUpperCase(aValues.Code));
    if (code.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Kodas"));
    // A template that keeps its code would find itself, so that code is not searched; with an
    // empty aOldCode any stored match is a duplicate.
    if (code.raw() != aOldCode && findByCode(tran_, keys::TRAN::Code, code.raw()))
        throw EVexadorException(1094, QStringLiteral("Kodas \"%1\"").arg(code.text()));
    at(TranField::Name);
    at(TranField::A0);
    int32_t errorPos = 0;
    const int64_t amount = Str2Money(aValues.A0, errorPos);
    if (errorPos != 0)
        throw EVexadorException(1086, aValues.A0);
    at(TranField::Formulas);
    QStringList formulas;
    for (const TranCardLine& l : aValues.Lines)
        formulas << l.Formula;
    checkTranFormulas(formulas, amount, aVariables, aAtRow);

    // The checks are done before the first write, so an error found by them leaves aRec as it was.
    aRec.Code = code;
    aRec.Name.setText(aValues.Name);
    aRec.Amount = amount;
    for (int i = 0; i < TranLineCount; ++i) {
        auto& line = aRec.Accounts[i];
        const TranCardLine& v = aValues.Lines[size_t(i)];
        line.Account = String2Code(v.Account);
        line.DrCr = tranDrCrLetter(v.DrCr, line.DrCr);
        // The limit counts encoded bytes, so the cut comes after the conversion to KBL.
        line.Formula.setRaw(String2Kbl(v.Formula).left(TranFormulaMax));
    }
}

std::vector<StdTransLine> applyStdTrans(const trans_record_type& aTemplate, int64_t aDocumentAmount,
                                        const QByteArray& aDocumentAccount, TxBtrieve& aAcct)
{
    FormulaCellsScope cells;
    ClearFormulaCells();
    SetFormulaCell(1, 0, std::fabs(double(aDocumentAmount)) / 100);
    for (int i = 1; i <= TranLineCount; ++i)
        SetFormulaCell(1, i, 0);
    SetFormulaCell(2, 0, 0);
    std::vector<StdTransLine> out;
    for (int i = 0; i < TranLineCount; ++i) {
        const auto& l = aTemplate.Accounts[i];
        const QByteArray formula = KblUpperCase(l.Formula.raw()).trimmed();
        if (l.Account.isEmpty() && formula.isEmpty())
            continue;
        StdTransLine line;
        if (l.Account.isEmpty()) {
            line.Account = aDocumentAccount;
        } else {
            line.Account = l.Account.raw();
            if (!findByCode(aAcct, keys::ACCT::Code, line.Account))
                throw EVexadorException(1052, QStringLiteral("sąskaitos"), Kbl2String(line.Account));
        }
        line.Debit = l.DrCr == 'D';
        if (!formula.isEmpty()) {
            const double value = EvaluateFormula(formula);
            // The cell takes the unrounded value, while the journal line takes the rounded money:
            // 2100 cents become 210000.
            SetFormulaCell(1, i + 1, value);
            line.HasAmount = true;
            line.Amount = int64_t(RoundMoney(-2, 1, value * 100));
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace vx

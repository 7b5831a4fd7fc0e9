#pragma once
// The rules of standard transactions without widgets: the template card's values and their
// checks (code, the test amount A0, every formula line evaluated with A0 = the test amount in
// cents), and the binding by which a debt card turns a template into journal lines: A0 is
// the document amount in cents, each line's value becomes its cell Ai for the lines below,
// and a line's amount is its value as cents. (The tax codes' cells hold currency units: the
// two bindings are kept apart on purpose.) TStdTransForm is a view over this. UI thread only.
#include "data/Tran_Dat.h"
#include "data/Wage_Utl.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TxBtrieve;

namespace vx {

constexpr int TranLineCount = 12;
constexpr int TranFormulaMax = 68;

// The letter cell: "D", "K", "?" for any other stored byte, empty for none.
QString tranDrCrText(char aLetter);
// "D" gives 'D', "K" 'K', an empty cell 0; "?" keeps the stored letter.
char tranDrCrLetter(const QString& aCell, char aStored);

struct TranCardLine {
    QString Account;
    QString DrCr;
    QString Formula;
};

struct TranCardValues {
    QString Code;
    QString Name;
    QString A0;
    std::array<TranCardLine, TranLineCount> Lines;
};

enum class TranField { Code, Name, A0, Formulas };

// The editor's formula check: A0 = aAmount (money) in cents, A1..A12 = 0, B1..B5 the named
// deduction variables (currency units), C0 = 0; names become B1..B5 and "MIN" C0. Errors of
// the formula language reach the caller unchanged. aAtRow(row) before each row (1-based).
void checkTranFormulas(const QStringList& aFormulas, int64_t aAmount, const DeductionVariables& aVariables,
                       const std::function<void(int)>& aAtRow = {});

class TStdTrans {
public:
    explicit TStdTrans(TxBtrieve& aTran);

    static TranCardValues values(const trans_record_type& aRec);

    // Reads and checks the card into aRec (the stored record, or zeros for a new template):
    // 1087 empty code, 1094 a code another template has, 1086 a wrong A0, the formula check.
    void read(const TranCardValues& aValues, const QByteArray& aOldCode, const DeductionVariables& aVariables,
              trans_record_type& aRec, const std::function<void(TranField)>& aAtField = {},
              const std::function<void(int)>& aAtRow = {});

private:
    TxBtrieve& tran_;
};

// One journal line of an applied template.
struct StdTransLine {
    QByteArray Account;
    bool Debit = false;
    bool HasAmount = false;  // false for a line with an account and no formula
    int64_t Amount = 0;      // money
};

// Applies a template to a document of aDocumentAmount (money, its sign dropped): a line with
// an account or a formula gives one journal line; its account must exist in ACCT (1052), a
// line without one takes aDocumentAccount. The formulas are upper-cased; no names replaced.
std::vector<StdTransLine> applyStdTrans(const trans_record_type& aTemplate, int64_t aDocumentAmount,
                                        const QByteArray& aDocumentAccount, TxBtrieve& aAcct);

}  // namespace vx

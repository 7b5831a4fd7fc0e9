#pragma once
// The rules of the tax and deduction code card without widgets: the mode and SAF-T type
// letters, the checks a code passes before it is stored (code, accounts, the formula lines
// evaluated with test values, the VAT classifier), the insert and delete of a formula line
// with the renumbering of the line references, which picked account suits which edit, and
// the card's values read into the record. The debit account lives in the last ten bytes of
// formula line 16 (offset 1375): a line is written as its length byte and its characters
// only, and line 16 never longer than 70, so that account survives every save. TDeduForm is
// a view over this. UI thread only (the formula cells).
#include "data/Dedu_Dat.h"
#include "data/Wage_Utl.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TxBtrieve;
struct account_record_type;

namespace vx {

constexpr int DeduLineCount = 16;
constexpr int DeduLineMax = 80;       // characters of a formula line
constexpr int DeduLastLineMax = 70;   // line 16 shares its slot with the debit account

// rgMode: "Nuo sumos" 's', "Atskirai" 'A', "Papildomai" 'P', "Tame tarpe" 'T',
// "T.t. trečios šalies" 'r', "Nuo į rankas" 0xE1.
constexpr int DeduModeCount = 6;
QString deduModeCaption(int aIndex);
char deduModeLetter(int aIndex);       // 0 for no selection
int deduModeIndex(char aLetter);       // -1 for a letter outside the table
// rzrgTaxType: "PVM" 'P', "PM" 'l', "Kitas" 'O'.
constexpr int DeduTaxTypeCount = 3;
QString deduTaxTypeCaption(int aIndex);
char deduTaxTypeLetter(int aIndex);    // 0 for no selection
int deduTaxTypeIndex(char aLetter);

// The formula check: every non-empty row evaluates with A0..A16 = i*i+1, B1..B5 the named
// deduction variables (currency units), C0 = 0; variable names become B1..B5, "MIN" C0 and
// "PNPD" D0 before the evaluation. A failure (1033, 1034) names the formula with MIN and
// PNPD again. aAtRow(row) is called before each row is tried (1-based). Cells cleared after.
void checkDeduFormulas(const QStringList& aRows, const DeductionVariables& aVariables,
                       const std::function<void(int)>& aAtRow = {});

// The VAT classifier check of a code's group against its first formula line (see
// iSafVatCodeList): 1051 for a code no longer used, 1143 for a rate-less code with a line 1,
// 1160 when line 1's rate differs from the classifier's. Other groups pass.
void checkVatClassifier(const QString& aGroup, const QString& aLine1);
// The first formula line a VAT code of aRate percent takes: "A0*21%" (the amount times the rate).
QString VatRateFormula(double aRate);
// The first formula line the classifier code aGroup asks for ("A0*21%"); empty for a group
// of no rate or none of the classifier.
QString VatLine1Form(const QString& aGroup);

// "A" + one or two digits numbered j with aLow <= j <= aHigh become "A" + (j + aDelta).
QString renumberLineRefs(const QString& aText, int aLow, int aHigh, int aDelta);
// Inserts an empty line before row aRow (1..16): rows aRow..15 move down (row 16 drops out),
// their references to lines aRow..15 follow them.
void insertFormulaLine(QStringList& aRows, int aRow);
// Deletes row aRow (1..16): rows below move up, their references to lines aRow+1..17 follow;
// row 16 becomes empty.
void deleteFormulaLine(QStringList& aRows, int aRow);

// Which edit a picked account suits: a detail account of group K or l for the credit edit,
// of group T or b for the debit edit.
enum class DeduAccountEdit { Credit, Debit };
bool deduAccountSuits(DeduAccountEdit aEdit, const account_record_type& aAccount);

// The card as the user left it.
struct DeduCardValues {
    QString Code;
    QString Group;
    QString Name;
    QString CrAccount;
    QString DbAccount;
    int ModeIndex = 0;
    int TaxTypeIndex = -1;
    QStringList Formulas;  // 16 rows
};

// Which field a read has reached, so that the card can put the focus on it.
enum class DeduField { Code, Group, TaxType, Name, CrAccount, DbAccount, Mode, Formulas };

class TDeduCodes {
public:
    TDeduCodes(TxBtrieve& aWded, TxBtrieve& aAcct);

    // The card's values of a record.
    static DeduCardValues values(const deduction_record_type& aRec);
    // The name of an account (ACCT key 1), empty when there is none.
    QString accountName(const QString& aCode);

    // Reads and checks the card into aRec (which holds the stored record, or zeros for a new
    // code): 1087 empty code, 1094 a code another record has (aOldCode: the code as read,
    // empty for a new or copied code), 1052 / 1093 for an account that is missing or not a
    // detail account, the formula check and the VAT classifier check. aAtField and aAtRow
    // follow the read.
    void read(const DeduCardValues& aValues, const QByteArray& aOldCode, const DeductionVariables& aVariables,
              deduction_record_type& aRec, const std::function<void(DeduField)>& aAtField = {},
              const std::function<void(int)>& aAtRow = {});

private:
    void checkAccount(const QString& aCode);

    TxBtrieve& wded_;
    TxBtrieve& acct_;
};

}  // namespace vx

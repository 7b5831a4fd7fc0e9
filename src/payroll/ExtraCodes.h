#pragma once
// The rules of the payment code register without widgets: the register's values of a
// payment code, the checks a code passes before it is stored (in the order the card reads
// its fields, so that the card can focus the field refused), and which tax and deduction
// codes a payment code may charge. The average-pay group is never written: a stored letter
// survives every save. TExtraForm is a view over this. UI thread only.
#include "data/Dedu_Dat.h"
#include "data/Wage_Dat.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TVexaBtrieve;
class TxBtrieve;

namespace vx {

struct RecordSearchColumns;

// The columns of a list of tax and deduction codes (code, group, name, account, first
// formula line), their widths parts of aBase scaled to aWidth.
RecordSearchColumns deductionPickColumns(int aWidth, int aBase);

constexpr int ExtraDeductionSlots = 7;

// The register as the user left it.
struct ExtraCardValues {
    QString Code;
    QString Group;
    QString Name;
    QString Amount;   // the rate as typed
    QString Account;
    int TypeIndex = 0;  // rgType, the letters of vx::pay::paymentKinds; -1 none
    QString Dept;
    QDate OrderDate;  // null: empty
    QDate EndDate;
    std::array<QString, ExtraDeductionSlots> Deductions;
};

// Which field a read has reached; Slot is the deduction slot (0..6) for Deduction.
enum class ExtraField { Code, Account, Deduction };

// A payment code may charge deductions "Nuo sumos", "Atskirai" and "Papildomai".
bool extraDeductionMode(char aMode);

class TExtraCodes {
public:
    // aWext: a wrapper of its own, the main file's stays on the record shown.
    TExtraCodes(TVexaBtrieve& aWext, TxBtrieve& aAcct, TxBtrieve& aWded);

    // The register's values of a record, read through aWext's items.
    ExtraCardValues values(const extra_payment_record_type& aRec);
    // The name of an account, empty when there is none.
    QString accountName(const QString& aCode);
    // The tax and deduction code of that code, none for an empty or unknown one.
    std::optional<deduction_record_type> deduction(const QString& aCode);

    // Reads and checks the values into aRec (the stored record, or zeros for a new code):
    // 1087 empty code, 1094 a code another record has (aOldCode the code as shown, empty for
    // a new or copied one; aOwnPosition the record being edited, 0 for none), 1052 / 1093 an
    // account missing or no detail account, 1052 / 1122 / 1105 a deduction missing, of
    // another mode or a second 'P' one. aAtField follows the read. aRec's Group is kept.
    void read(const ExtraCardValues& aValues, const QByteArray& aOldCode, std::int32_t aOwnPosition,
              extra_payment_record_type& aRec, const std::function<void(ExtraField, int aSlot)>& aAtField = {});

private:
    TVexaBtrieve& wext_;
    TxBtrieve& acct_;
    TxBtrieve& wded_;
};

}  // namespace vx

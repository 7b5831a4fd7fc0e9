#pragma once
// The column layout of a pay sheet, shown in its dialog and printed: up to four earning
// columns, three compensation columns and ten deduction columns, each a group code and a
// two-line caption of the payroll settings. BuildPrintLines spreads every pay line over the
// columns (one row per line, in sheet order) and sums them, each amount rounded to cents
// before it enters a total; an employer tax or an additional tax whose group is a deduction
// column is printed inside it and leaves the amount to pay as it was. A column is shown only
// when an amount, an employer tax or an additional tax of the sheet belongs to it. Reads the
// payment and deduction codes; writes nothing. UI thread only.
#include "data/Dedu_Dat.h"
#include "data/Wage_Utl.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class TBtrieve;

namespace vx {

struct PayColumnGroup {
    QByteArray Code;   // upper-cased stored code
    QString Caption1;
    QString Caption2;
};

// The columns as the settings define them.
struct PaySheetColumns {
    std::array<PayColumnGroup, 4> Earnings;     // "DEFAULT WAGES2" from byte 18; 1 takes the rest
    std::array<PayColumnGroup, 3> Comps;        // "DEFAULT WAGES" from byte 716; 3 takes the rest
    std::array<PayColumnGroup, 10> Deductions;  // "DEFAULT WAGES3" from byte 18; 10 takes the rest
    bool TotalPay = false;    // "Viso" / "išmokėjimui" (byte 212 bit 0 of "DEFAULT WAGES2")
    bool TotalOwner = false;  // "Viso" / "darbdaviui" (bit 1)
    bool Signature = false;   // the signature column (byte 29 bit 7 of "DEFAULT WAGES")

    // The columns of the loaded settings.
    static PaySheetColumns loaded();
};

struct PayLayoutFiles {
    TBtrieve& PayCodes;    // vexaWEXT
    TBtrieve& Deductions;  // vexaWDED
};

struct PrintLines {
    std::vector<wp_print_line_record_type> Rows;  // prtList, one per pay line in sheet order
    wp_print_line_record_type Totals{};           // sumeLine
    wp_print_line_width_record_type Widths{};     // w; 0 hides a column
    std::array<bool, 10> Shown{};                 // tFlags: deduction columns 1 to 10
    std::array<int, 4> At{};                      // at: the deduction column (1..10) of employer tax i, 0 none
    std::vector<std::int64_t> OwnerTotals;        // per row, the total for the employer
    std::vector<std::int64_t> PayBeforeAdvance;   // per row, the amount to pay before the advance
};

// One amount column of the list and the print-out, in their order: its captions, its width
// (at least the captions') and its value in a row (aRow == Rows.size(): the totals row).
struct SheetColumn {
    QString Caption1;
    QString Caption2;
    int Width = 0;
    std::function<std::int64_t(std::size_t aRow)> Value;
};
// The shown amount columns of aLines, which they refer to (keep aLines alive).
std::vector<SheetColumn> sheetColumns(const PrintLines& aLines, const PaySheetColumns& aColumns);

// The dialog's list of a sheet: two heading lines, a text row per line and the totals row.
struct SheetText {
    QString Header1;
    QString Header2;
    QStringList Rows;
    QString Total;
};

// aNames: the lines' names in sheet order. A column is as wide as its widest amount or caption.
SheetText ShowSheet(const PrintLines& aLines, const PaySheetColumns& aColumns, const QStringList& aNames);

// The deduction column (1..10) whose group code is aCode's GroupCode; 0 for a missing code or
// a group no column has.
int FindDeductionColumn(const PaySheetColumns& aColumns, TBtrieve& aDeductions, const code_type& aCode);

// The payment and deduction codes of one build, each read once.
class PayCodeCache {
public:
    explicit PayCodeCache(const PayLayoutFiles& aFiles) : files_(aFiles) {}
    const extra_payment_record_type* payCode(const code_type& aCode);
    const deduction_record_type* deduction(const code_type& aCode);

private:
    const PayLayoutFiles& files_;
    std::map<QByteArray, std::optional<extra_payment_record_type>> payCodes_;
    std::map<QByteArray, std::optional<deduction_record_type>> deductions_;
};

// How an earning or a deduction finds its column. The sheet's own layout never matches an
// empty group code; the payroll summary lets an empty group code of a compensation or a
// deduction take the first such column whose code is empty too.
enum class EmptyGroups { NeverMatch, MatchEmpty };

// Adds the entry's amount to the column of its payment code: kinds 'K' and 'S' to the
// compensation column of the code's group among 1 and 2, else 3; the other kinds to the
// earning column among 4, 3 and 2, else 1; a code not on file to earning column 1.
void addWageToColumn(const PaySheetColumns& aColumns, PayCodeCache& aCodes, const wage_type& aWage,
                     wp_print_line_record_type& aRow, EmptyGroups aEmpty = EmptyGroups::NeverMatch);
// Adds the deduction's amount to the column of its code's group among 1 to 9, else (and for a
// code not on file) to column 10.
void addDeductionToColumn(const PaySheetColumns& aColumns, PayCodeCache& aCodes, const wage_tax_record_type& aTax,
                          wp_print_line_record_type& aRow, EmptyGroups aEmpty = EmptyGroups::NeverMatch);
// The deduction column (1..10) of a code's group, 0 for none or a code not on file.
int deductionColumnOf(const PaySheetColumns& aColumns, const deduction_record_type* aCode);

// aAddTaxCodes: the texts of the sheet's four employer-tax fields.
PrintLines BuildPrintLines(const std::vector<wage_payment_line_record_type>& aLines,
                           const std::array<QString, 4>& aAddTaxCodes, const PaySheetColumns& aColumns,
                           const PayLayoutFiles& aFiles);

}  // namespace vx

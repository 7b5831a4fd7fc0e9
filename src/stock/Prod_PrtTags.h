#pragma once
// The value tags of the stock list's template: "@" and one of 35 names, or "@" and the
// name's two-digit number. Before output a cell that names a tag becomes that tag's code as
// a whole, so a label beside a tag prints the value alone.
#include <QString>
#include <vector>

namespace vx::stocktags {

enum Tag {
    DateString = 1, Date, CompanyName, CompanyRegister, CompanyAddress1, CompanyAddress2, CompanyAddress3,
    CompanyPhone, CompanyFax, Store, PageNo, No, Code, Name, Measure, Qty, PurchasePrice, SalePrice, Amount,
    Sume, Total, TaxName, Tax, Words, Manager, Accountant, Stand, Section, ControlAccount, LongDateString,
    LongDate, WordsNumber, WordsQuantity, FooterQty, ConclusionQty
};
inline constexpr int kTagCount = 35;

QString tagName(int aTag);  // "DATE_STRING" for 1
QString tagCode(int aTag);  // "@01" for 1

// The cell's text with its tag names made a code: "@" and the number of the highest tag
// named, a name that is only the start of a longer name at the same place not counting
// (so "@LONG_DATE_STRING" is itself, not LONG_DATE). A text naming no tag comes back as it is.
QString codedText(const QString& aText);

// The tags whose codes a coded text holds, in number order.
std::vector<int> codesIn(const QString& aText);

}  // namespace vx::stocktags

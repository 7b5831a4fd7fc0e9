#pragma once
// The placeholder language of the purchase template: placeholder n (1..79) written as "@"
// and its two digits anywhere in a cell, or, in older templates, as "@" and its old name
// filling the whole cell. Fifteen of them are line fields, filled on the line rows.
#include <QString>
#include <array>

namespace vx {

inline constexpr int kPurchaseFieldCount = 79;

// Entry n - 1 is the old name of placeholder n.
extern const std::array<const char*, kPurchaseFieldCount> PurchaseTemplateCodes;
// The line fields in the order a line cell is matched against them.
extern const std::array<int, 15> PurchaseLineFields;

bool IsPurchaseLineField(int n);

}  // namespace vx

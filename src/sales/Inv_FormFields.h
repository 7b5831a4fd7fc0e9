#pragma once
// The placeholder language of the invoice template: 174 names, placeholder n (1..174)
// written in a template as "@" + its name (the whole cell) or as its three-character code
// (TemplateFieldName(n), anywhere in a cell's text). 47 of them belong to the line block.
#include <QString>
#include <array>

namespace vx {

inline constexpr int kInvoiceFieldCount = 174;

// Entry n - 1 is the name of placeholder n.
extern const std::array<const char*, kInvoiceFieldCount> InvoiceTemplateFields;
// The line placeholders in the order a line cell is matched against them.
extern const std::array<int, 47> InvoiceLineFields;

QString InvoiceFieldName(int n);
QString InvoiceFieldCode(int n);
bool IsInvoiceLineField(int n);

}  // namespace vx

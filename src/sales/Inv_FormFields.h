#pragma once
// The placeholder language of the invoice template: 174 names, placeholder n (1..174)
// written in a template as "@" + its name (the whole cell) or as its three-character code
// (TemplateFieldName(n), anywhere in a cell's text). 47 of them belong to the line block,
// matched in a line cell in their table's order.
#include "shell/TemplateFiller.h"

#include <QString>

namespace vx {

inline constexpr int kInvoiceFieldCount = 174;

const TemplateTags& invoiceTemplateTags();

QString InvoiceFieldName(int n);  // "" outside 1..174
QString InvoiceFieldCode(int n);
bool IsInvoiceLineField(int n);

}  // namespace vx

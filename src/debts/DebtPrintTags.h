#pragma once
// The 63 "@" tags of the debt print-outs, shared by the text templates and the spreadsheet
// reconciliation act: a tag is "@" and its name, or "@" and its two-digit number, the name's
// place in the table. Names are matched case-sensitively. Header tags take one value for
// the whole print; line tags one value per printed debt line.
#include "shell/TemplateFiller.h"

namespace vx {

inline constexpr int kDebtPrintTagCount = 63;
// The table of the 63 tags, its line tags in the order a line row fills them.
const TemplateTags& debtPrintTags();

}  // namespace vx

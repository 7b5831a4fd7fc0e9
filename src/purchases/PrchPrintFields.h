#pragma once
// The placeholder language of the purchase template: placeholder n (1..79) written as "@"
// and its two digits anywhere in a cell, or, in older templates, as "@" and its old name
// filling the whole cell. Fifteen of them are line fields, filled on the line rows, and
// matched in a line cell in their table's order.
#include "shell/TemplateFiller.h"

namespace vx {

const TemplateTags& purchaseTemplateTags();

}  // namespace vx

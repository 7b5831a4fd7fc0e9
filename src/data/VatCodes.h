#pragma once
// Which tax and deduction codes (vexaWDED) a sales or purchase document offers as its VAT: the
// VAT modes share the letter 'P' ("Papildomai") with the employer's payroll taxes, so the mode
// alone lets a social-insurance code into an invoice.
#include "data/Dedu_Dat.h"

namespace vx {

// aCode's mode is a VAT mode of the document (a purchase also takes a third country's), and
// neither its SAF-T type (income tax, other) nor its group (one of the social-insurance groups
// of the loaded settings) makes it a payroll tax.
bool documentVatCode(const deduction_record_type& aCode, bool aPurchase);

}  // namespace vx

#pragma once
// The issued invoices' kinds and statuses as check boxes, as the sales register and the tax
// files choose them. UI thread only.
#include <array>
#include <vector>

class QCheckBox;
class QWidget;

namespace vx {

// "PVM", "Važtar." and "ne PVM" in aParent, named "cbInvcTax", "cbInvcEmbarq", "cbInvcNoTax",
// into *aBoxes; answered in that order.
std::vector<QCheckBox*> invoiceKindChecks(QWidget* aParent, const std::array<QCheckBox**, 3>& aBoxes);
// The eight statuses "Paruošta" … "Perkaina" in aParent, named aPrefix + "Forward" …
// "MovedWithPrice", into *aBoxes; answered in the statuses' order.
std::vector<QCheckBox*> invoiceStatusChecks(QWidget* aParent, const char* aPrefix,
                                            const std::array<QCheckBox**, 8>& aBoxes);

}  // namespace vx

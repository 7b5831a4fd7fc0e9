#pragma once
// Which tax and deduction codes (vexaWDED) a sales or purchase document offers as its VAT: the
// VAT modes share the letter 'P' ("Papildomai") with the employer's payroll taxes, so the mode
// alone lets a social-insurance code into an invoice.
#include "data/Dedu_Dat.h"

#include <QByteArray>
#include <array>

namespace vx {

// documentVatCode for the codes of one list: the settings' social-insurance groups are read
// once, when the list is filled, not again for every code.
class DocumentVatCodes {
public:
    explicit DocumentVatCodes(bool aPurchase);
    bool offers(const deduction_record_type& aCode) const;

private:
    bool purchase_;
    std::array<QByteArray, 5> social_;
};

// aCode's mode is a VAT mode of the document (a purchase also takes a third country's), and
// neither its SAF-T type (income tax, other) nor its group (one of the social-insurance groups
// of the loaded settings) makes it a payroll tax.
bool documentVatCode(const deduction_record_type& aCode, bool aPurchase);

}  // namespace vx

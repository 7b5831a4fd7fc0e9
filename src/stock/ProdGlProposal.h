#pragma once
// The journal entry a product card's movement line proposes: the value of the whole movement
// (an issue split over several cost layers is one movement: its neighbouring lines of the
// same kind, date, document and description count with it), a receipt debiting the card's
// control account against "D" for the user to choose, any other movement debiting the card's
// expense account against the control account. An empty account is "D"; a value of 0
// proposes the header alone. No widgets. UI thread only (the loaded settings).
#include "ledger/GlLink.h"

#include <QString>
#include <cstdint>

class TProdCollection;
class TxBtrieve;

namespace vx {

// What the card's header shows.
struct ProductGlCard {
    QString Name;
    QString CtrlAcct;
    QString ExpenseAcct;
};

// The value of the movement that line aIndex of aLines belongs to, in cents (a layer or a
// reservation counts alone).
double productMovementValue(const TProdCollection& aLines, int32_t aIndex);

// aCustomers: CUST, for the partner's name in the description.
GlProposal productLineProposal(const TProdCollection& aLines, int32_t aIndex, const ProductGlCard& aCard,
                               TxBtrieve& aCustomers);

}  // namespace vx

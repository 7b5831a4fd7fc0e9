#pragma once
// The debt-card browser of the debt reports' range edits: the cards on the key of the edit
// (by control account, or by customer code), each with its kind, account, customer code,
// balance and the customer's name; a pick gives the edit the code of its key. UI thread
// only.
#include "data/Vexa_Dat.h"

#include <QString>
#include <cstdint>

class QWidget;
class TLookupListView;
class TVexaBtrieve;

namespace vx {

// Columns "*", "Kontrolinė", "Vardas", "Skola", "Pavadinimas" ("Vardas" before "Kontrolinė"
// on the code key) in the ratio 20 : 80 : 96 : 80 : aNameRatio of aClientWidth; the browse
// starts at aStart. aCustomers gives the names (empty for a customer it lacks).
TLookupListView* startDebtCardLookup(QWidget* aParent, TVexaBtrieve& aCards, TVexaBtrieve& aCustomers,
                                     TKeyNumber aKey, const QString& aStart, int aClientWidth, int aNameRatio);
// The picked card's customer code (code key) or control account (account key); empty when
// there is no card at aPosition.
QString pickedDebtCardCode(TVexaBtrieve& aCards, TKeyNumber aKey, int32_t aPosition);

}  // namespace vx

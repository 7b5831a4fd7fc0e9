#pragma once
// The debt-card list of the debt reports' range edits, picked through a vx::RecordPicker:
// the cards on the key of the edit (by control account, or by customer code), each with its
// kind, account, customer code, balance and the customer's name; a pick gives the edit the
// code of its key. UI thread only.
#include "shell/RecordPicker.h"

#include <QString>

class TVexaBtrieve;

namespace vx {

// Columns "*", "Kontrolinė", "Vardas", "Skola", "Pavadinimas" ("Vardas" before "Kontrolinė"
// on the code key) in the ratio 20 : 80 : 96 : 80 : aNameRatio of aClientWidth; the browse
// starts at aStart. aCustomers gives the names (empty for a customer it lacks). aPicked gets
// the picked card's customer code (code key) or control account (account key).
PickRequest debtCardPick(TVexaBtrieve& aCards, TVexaBtrieve& aCustomers, TKeyNumber aKey, const QString& aStart,
                         int aClientWidth, int aNameRatio, std::function<void(const QString& aCode)> aPicked);

}  // namespace vx

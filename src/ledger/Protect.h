#pragma once
// Locking of primary documents: money orders, sales and purchase invoices and waybills dated
// up to the end of a period get their lock letter (data/DocStatus.h), one record-manager
// transaction per file. Documents already final keep their letters. A stop ends the current
// file's scan after the document in hand and keeps what was locked. ProtectDocuments works
// without the dialog; TProtectForm is its view. UI thread only.
#include "shell/Run.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

// What a run locks: "Visus dokumentus", all money orders, single money-order kinds (in
// the order they are locked), and the other three files.
struct ProtectOptions {
    int32_t ToDate = 0;  // any day of the last period to lock
    bool All = false;
    bool Cash = false;
    std::vector<char> OrderKinds;
    bool Invoices = false;
    bool Purchases = false;
    bool Waybills = false;
};

struct ProtectResult {
    RunOutcome Outcome = RunOutcome::Nothing;
    int32_t ToDate = 0;  // the end of the date's period
    int32_t Total = 0;   // documents locked
};

// The texts of a money-order kind (0 = every kind) in the dialog and its messages.
struct OrderKindTexts {
    char Kind;
    QString CheckBox;
    QString Genitive;
    QString Running;
    QString PerDocument;
    QString Success;
};
const std::vector<OrderKindTexts>& orderKindTexts();
const OrderKindTexts& orderKindTextsOf(char aKind);

// aPostingRight is asked before each file (the posting password); false skips the file, a
// refusal may also raise. Messages 1052 and 1097 are shown with ShowInfo as each file ends.
ProtectResult ProtectDocuments(const ProtectOptions& aOptions, const RunHooks& aHooks = {},
                               const std::function<bool()>& aPostingRight = {});

}  // namespace vx

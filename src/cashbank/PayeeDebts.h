#pragma once
// The open debts of a payment order's payee, as the order offers them for its amount: the
// lines of the payee's debt cards of one kind, matched first-in-first-out, each as a signed
// amount the company owes; the lines settled before the first open one folded into an
// opening balance. No widgets. UI thread only: the walk moves the files' cursors.
#include "data/DrCr_Dat.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TVexaBtrieve;

namespace vx {

struct PayeeDebtRow {
    int64_t Amount = 0;  // whole cents
    QString Document;    // the line's document reference; "LIKUTIS" or "SKOLA" for the sums
    int32_t Date = 0;    // 0 for the sums
    QString Notes;
};

struct PayeeDebts {
    std::vector<PayeeDebtRow> Rows;  // "LIKUTIS" first when not zero, "SKOLA" last
    int64_t Total = 0;
};

// The lines of aCard's customer and kind on every control account, from DCLN key 2 on. A
// line whose control account is not in aAccounts counts 0 and is reported to
// aMissingAccount with that code.
PayeeDebts payeeOpenDebts(TVexaBtrieve& aLines, TVexaBtrieve& aAccounts, const drcr_header_record_type& aCard,
                          const std::function<void(const QString& aAccount)>& aMissingAccount);

}  // namespace vx

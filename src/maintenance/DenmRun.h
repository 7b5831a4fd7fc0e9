#pragma once
// One money conversion of the open company as the dialog starts it: the 28 converted files
// opened (a missing one created empty first), then in one transaction of the company store
// the rounding account's start, every pass of the conversion with the ledger rounding in its
// places, and the commit. Any failure, the commit's included, undoes the whole run and
// leaves the loaded settings as stored; the shared exchange rates are only read. UI thread.
#include "shell/Run.h"

#include <QString>
#include <functional>

class TVexaBtrieve;

namespace vx {

struct MoneyConversionOrder {
    double Factor = 1.0;
    bool Euro = false;
    QString Target;           // the target currency code; may be empty
    QString Source;           // the home currency
    QString RoundingAccount;  // empty: entries stay as converted (a denomination only)
    // The foreign-currency invoices' question; empty: as if in litas.
    std::function<bool(const QString& aQuestion)> Confirm;
};

// aAccounts: the chart, opened by the caller (the dialog's own file).
void runMoneyConversion(TVexaBtrieve& aAccounts, const MoneyConversionOrder& aOrder, const RunHooks& aHooks);

}  // namespace vx

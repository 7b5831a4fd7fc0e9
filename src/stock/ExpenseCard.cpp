/*
 * Decides from the card's control account whether it is an expense card, raising an error when
 * that account is missing or of the wrong type.
 */
#include "stock/ExpenseCard.h"

#include "data/Acct_Dat.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/RepBal.h"

namespace vx {

bool IsExpenseCard(TVexaBtrieve& aAccounts, const product_header_record_type& aCard)
{
    // Answered before the account is looked up, so such a card never raises 1052 or 1093.
    if (aCard.Assembly == 'T')
        return false;
    const QString account = Code2String(aCard.CtrlAcct);
    if (!repbal::findAccount(aAccounts, aCard.CtrlAcct))
        throw EVexadorException(1052, QStringLiteral("Nerasta sąskaita \"") + account);
    // Read from the file's buffer, which the successful findAccount above has filled.
    const auto& found = *static_cast<const account_record_type*>(aAccounts.Data());
    if (found.AccType != 'D')
        throw EVexadorException(1093,
                                QStringLiteral("Atsargos \"") + aCard.ProdCode.text() +
                                    QStringLiteral("\" kontrolinė sąskaita \"") + account + u'"',
                                QStringLiteral("Detalinė"));
    return found.Group == 'd';
}

}  // namespace vx

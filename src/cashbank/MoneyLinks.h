#pragma once
// What a money document is linked to and what it proposes to the journal: the two-line
// entry of a cash order and of a payment order, and the status line that names the journal
// entry, the debt line and the accountable-person line the order is registered with. Reads
// only, through the files it is given (their cursors move). UI thread only.
#include "data/MP_Dat.h"
#include "ledger/GlLink.h"

#include <QString>

class TVexaBtrieve;
struct CustomerDebtCards;

namespace vx {

// The order's files its links lead into; PersonLines (OALN) and PersonCards (OAHD) may be
// null for a dialog that has none.
struct MoneyLinkFiles {
    TVexaBtrieve& Headers;    // GLTH
    TVexaBtrieve& DebtLines;  // DCLN
    TVexaBtrieve* PersonLines = nullptr;
    TVexaBtrieve* PersonCards = nullptr;
};

// The journal entry of a cash order ('R', 'C', 'P'): the cash account against DBAccount,
// on the journal and cash account of "DEFAULT RECEIPT" ('R', 'P') or "DEFAULT CASH ORD"
// ('C'); aCustomerName empty when the counterparty is no customer.
GlProposal cashOrderProposal(const mp_trans_header_record_type& aOrder, const QString& aCustomerName);

// The status line of a cash order: its journal entry, else its debt line's or its
// accountable-person line's (the voucher's employee is OnAcc.PersonCode).
QString cashOrderLinksText(const mp_trans_header_record_type& aOrder, const MoneyLinkFiles& aFiles);

// The debt line a payment order's proposal follows, with its card's account.
struct PaymentDebtLine {
    int64_t DB = 0;
    int64_t CR = 0;
    QString CtrlAcct;
    QString CardAccount;  // the card's counter account
};

// The journal entry of a payment order ('B'): the bank account of "DEFAULT MP" credited,
// "D" debited, or the lines the order's matching debt line asks for.
GlProposal paymentOrderProposal(const mp_trans_header_record_type& aOrder, const QString& aCustomerName,
                                const PaymentDebtLine* aDebtLine);

// The status line of a payment order.
QString paymentOrderLinksText(const mp_trans_header_record_type& aOrder, const MoneyLinkFiles& aFiles);

// Which debt card a cash order's Ctrl+F9 registers on, by the order's type ('R', 'C', 'P'),
// the debt-card mode of "DEFAULT CR MODE" (0 one card, 1 separately, 2 mixed) and the
// counterparty's cards.
enum class CashDebtStep {
    Refused,    // message 1052 "Kreditoriaus", nothing else
    CheckLink,  // no form: only the stored link is checked
    OnCard,     // the card at Position
    NewCard,    // a new card of the counterparty
};
struct CashDebtChoice {
    CashDebtStep Step = CashDebtStep::CheckLink;
    int32_t Position = 0;
};
CashDebtChoice cashOrderDebtCard(char aOrderType, uint8_t aMode, const CustomerDebtCards& aCards);

// "UŽFIKSUOTAS: " or "PANAIKINTAS: " in front of a locked or cancelled order's text.
QString withOrderStatus(char aStatus, const QString& aText);

}  // namespace vx

#pragma once
// The plain debt print-out ("Paprasta") of one card: its customer's name, address and
// phones, the opening balance at the from-date, the card's own list rows of the lines from
// F to T between the column headings, the turnover and the closing balance with the other
// cards' balance after " vs. ". Captions come from the files' field descriptions. And that
// balance of the customer's other cards up to a date. Reads only; UI thread only.
#include "data/DrCr_Dat.h"
#include "debts/DebtPrintLines.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class TDrCrLineCollection;
class TVexaBtrieve;
class TxBtrieve;

namespace vx {

// The four fixed rows of the plain print's column headings.
extern const std::array<QString, 4> DebtListHeadings;

struct DebtPlainPrintInput {
    TVexaBtrieve& Dchd;  // its description gives the card's captions
    TVexaBtrieve& Cust;
    const drcr_header_record_type& Card;
    const TDrCrLineCollection& CardLines;  // the card's lines as the form holds them
    const QStringList& CardRows;           // their list rows, row i of line i
    char dcGroup = 'T';                    // the group of the card's own control account
    DebtPrintOptions Options;
    int64_t OtherCards = 0;  // OtherCardsBalanceAt(T)
};

QStringList debtPlainPrint(const DebtPlainPrintInput& aInput);

// The signed balance of the customer's other debt cards from their lines dated up to aDate,
// against the side of aCard: a card of its side subtracts, one of the other side adds.
int64_t OtherCardsBalanceAt(int32_t aDate, const drcr_header_record_type& aCard, TxBtrieve& aDchd,
                            TxBtrieve& aAcct, TxBtrieve& aDcln);

}  // namespace vx

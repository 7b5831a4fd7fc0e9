#pragma once
// The stock engine on one product card: issue (valued from the card's cost layers), receipt,
// reservation and its release. aHeaderFile's buffer holds the card and its position is on
// it; aLineFile is the card's line file, whose buffer is overwritten. Each routine loads the
// card's lines, works in memory and raises every error (EVexadorException) before its first
// write; with aCommit false it writes nothing and raises the same errors. None begins, ends
// or aborts a transaction: the caller's transaction covers the writes, and on a raise the
// caller aborts it and re-reads the card (the buffer may hold the changed card). Warnings of
// the cost walk go to aWarnings when given. UI thread.
#include "data/Prod_Dat.h"

#include <QString>

#include <cstdint>

class TxBtrieve;

namespace vx {
class CardLineCache;
class StockWarnings;
}

// The aMode of an invoice whose own reservation stands: its reservation is not counted
// against the issue.
constexpr uint8_t kOwnReservationMode = 254;

// Issues aUnits on aDate. aCost is read as the unit cost a purchase return must match and
// returns the average cost of the issue (with aCommit or aWantCost); aTaken always equals the
// units of the issue lines made; aLayerDoc gets the document of the last layer taken from.
// aCards, when given, holds the lines of the cards issued before in the same save, so that
// several lines of one card read its history once.
void TakeProduct(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t aDate, const code_type& aCustCode,
                 int32_t aUnits, const long_doc_type& aDoc, uint8_t aMode, bool aCommit, bool aWantCost,
                 int32_t& aTaken, double& aCost, long_doc_type& aLayerDoc, vx::StockWarnings* aWarnings = nullptr,
                 vx::CardLineCache* aCards = nullptr);

// Adds a receipt of aUnits at aCost. aDate 0 or less becomes the latest date of the card's
// lines and is returned.
void ReceiveProduct(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t& aDate, const code_type& aCustCode,
                    int32_t aUnits, double aCost, const long_doc_type& aDoc, const QString& aDescr, bool aCommit);

// Reserves aUnits for aDoc; aTaken is set to 0.
void OrderProduct(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t aDate, const code_type& aCustCode,
                  int32_t aUnits, const long_doc_type& aDoc, bool aCommit, int32_t& aTaken);

// Releases aUnits of aDoc's reservation, its lines in order; always writes.
void CancelProductOrder(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, const code_type& aCustCode, int32_t aUnits,
                        const long_doc_type& aDoc);

namespace vx {
class InvoiceStockForm;
}

// Writes an invoice's goods off the stock: every line of aForm from its FirstItem with units
// above 0 (kit cards skipped) is issued from its card's lots dated up to aDate as lines
// "Nurašyta" of aCustCode and aDoc. With aCommit the cards and lines are written and each
// invoice line is split into one line per lot taken, priced at the lot's cost, without
// discount or tax; then the lines are shown and recalculated. A shortage leaves the line
// with the units available. Runs inside aForm's save transaction (an assertion otherwise).
void WriteOffInvoiceProducts(vx::InvoiceStockForm& aForm, int32_t aDate, const code_type& aCustCode,
                             const long_doc_type& aDoc, bool aCommit);

/*
 * Turns a sales invoice from a transfer set into a purchase of the receiving company, and brings
 * in product cards the company lacks. The header and line functions only map records and write
 * nothing; provideInvoiceCard needs the purchase line already made, since it searches by that
 * line's account, product and store. An invoice with the moved status changes the store
 * throughout: the goods arrive in the store named by the payee's code.
 */
#include "maintenance/InvoiceToPurchase.h"

#include "data/DocStatus.h"
#include "data/Prod_Dat.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_Dat.h"
#include "stock/CardLines.h"

#include <cstring>

namespace vx {
namespace invoice_to_purchase {

// A purchase taken in from a set is prepared, its stock untouched.
constexpr char kPreparedStatus = 'P';
constexpr char kNoStockAction = 'P';

// The discount of the invoice as an extra amount of the purchase: the same kind, the value
// negated; a kind byte of no known view carries no value.
new_extra_payment_type negated(const new_extra_payment_type& aDisc)
{
    // Cleared as a whole, so the views that are not written stay zero.
    new_extra_payment_type out{};
    out._Type = aDisc._Type;
    switch (aDisc._Type) {
    case wpAMOUNT:
        out.Amount = -aDisc.Amount;
        break;
    case wpPERCENT:
        out.Percent = -aDisc.Percent;
        break;
    case wpTIMES:
        out.Times = -aDisc.Times;
        break;
    default:
        break;
    }
    return out;
}

bool moved(const invoice_header_record_type& aInvoice) { return aInvoice.Status == invsMOVED; }

}  // namespace invoice_to_purchase

namespace itp = invoice_to_purchase;

purchase_header_record_type purchaseFromInvoice(const invoice_header_record_type& aInvoice)
{
    purchase_header_record_type p{};
    p.PrchCode = aInvoice.InvCode;
    p.Date = aInvoice.Date;
    p.Status = itp::kPreparedStatus;
    p.From = aInvoice.Customer;
    p.SoldTo = aInvoice.Payee;
    p.Tax = aInvoice.Tax;
    p.Currency = aInvoice.Currency;
    p.DueDays = aInvoice.DueDays;
    p.Mode = itp::kNoStockAction;
    p.Amount = aInvoice.Amount;
    p.AmountPayed = aInvoice.AmountPayed;
    // A discount taken off the sale becomes a negative extra on the purchase: 5 percent turns into
    // -5 percent.
    p.ExtraAmnt = itp::negated(aInvoice.DiscTaken);
    return p;
}

purchase_detail_record_type purchaseLineFromInvoice(const invoice_header_record_type& aInvoice,
                                                    const invoice_detail_record_type& aLine)
{
    purchase_detail_record_type p{};
    p.PrchCode = aLine.InvCode;
    p.LineNo = aLine.LineNo;
    p.ItemCtrlAcct = aLine.Item.CtrlAcct;
    p.ItemProdCode = aLine.Item.ProdCode;
    // For a moved invoice with line store 1 and payee code 2, the purchase line gets store 2.
    p.ItemStore = itp::moved(aInvoice) ? aInvoice.Payee.Code : aLine.Item.Store;
    p.ItemName = aLine.Item.Name;
    p.ItemMeasure = aLine.Item.Measure;
    p.Decimal = aLine.Item.Decimal;
    p.Quantity = aLine.Item.Units;
    // The seller's sale price is the buyer's purchase price, and the unit cost starts out equal to
    // it.
    p.PrchPrice = aLine.UnitSale.Price;
    p.UnitCost = aLine.UnitSale.Price;
    return p;
}

// Returns true only when a card was inserted. False covers two cases, the company already having
// the card and the set having none, so a caller that must know which has to look for itself.
bool provideInvoiceCard(const invoice_header_record_type& aInvoice, const invoice_detail_record_type& aLine,
                        const purchase_detail_record_type& aPurchaseLine, TxBtrieve& aCompanyCards,
                        TxBtrieve& aSetCards)
{
    if (findCard(aCompanyCards, aPurchaseLine.ItemCtrlAcct, aPurchaseLine.ItemProdCode, aPurchaseLine.ItemStore))
        return false;
    // The seller's card is the one of the store the goods left.
    if (!findCard(aSetCards, aPurchaseLine.ItemCtrlAcct, aPurchaseLine.ItemProdCode,
                  itp::moved(aInvoice) ? aLine.Item.Store : aPurchaseLine.ItemStore))
        return false;
    // The search above must come first: the insert copies whatever record aSetCards then holds.
    // With the stores 1 and 2 of a moved invoice, the set is searched for store 1 and the copy is
    // stored under 2.
    insertCardWithoutStock(aSetCards, aCompanyCards, itp::moved(aInvoice) ? &aInvoice.Payee.Code : nullptr);
    return true;
}

// aSetCards must already stand on the card to copy. A null aStore keeps the card's own store.
void insertCardWithoutStock(TxBtrieve& aSetCards, TxBtrieve& aCompanyCards, const code_type* aStore)
{
    product_header_record_type card;
    // The changes are made on a local copy, so the record held by aSetCards keeps its store and
    // stock.
    std::memcpy(&card, aSetCards.Data(), sizeof card);
    if (aStore)
        card.Store = *aStore;
    // The stock figures in the set are the seller's; carried over, they would give the company
    // stock it never received.
    card.OnHandUnits = 0;
    card.OnOrderUnits = 0;
    card.OnHand = 0;
    std::memcpy(aCompanyCards.Data(), &card, sizeof card);
    aCompanyCards.InsertRecord();
}

}  // namespace vx

/*
 * Finds what a buyer last paid for a product card and settles the price a new line should propose.
 * Two helpers compare cards by their three key parts, and a third narrows an invoice's lines to
 * one card. The search runs over stock lines backwards in time and falls back to the buyer's own
 * invoices when that yields nothing. A caller asks first whether the search is wanted and then
 * passes its result, or nullopt, to the proposal. The search repositions all three files, so a
 * caller in the middle of a walk over one of them loses its place.
 */
#include "sales/InvPrice.h"

#include "data/Data_Utl.h"
#include "data/DocStatus.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "sales/Inv_Low.h"

#include <climits>
#include <cstring>

namespace vx {

namespace {

bool sameCard(const invoice_detail_record_type& l, const product_header_record_type& c)
{
    return vx::sameBytes(l.Item.CtrlAcct, c.CtrlAcct)
           && vx::sameBytes(l.Item.ProdCode, c.ProdCode)
           && vx::sameBytes(l.Item.Store, c.Store);
}

bool sameCard(const product_line_record_type& l, const product_header_record_type& c)
{
    return vx::sameBytes(l.CtrlAcct, c.CtrlAcct) && vx::sameBytes(l.ProdCode, c.ProdCode) && vx::sameBytes(l.Store, c.Store);
}

// Walks the invoice's lines of the card in line order; aTake returns false to stop.
template <typename F>
void eachCardLineOf(TVexaBtrieve& aLines, const long_code_type& aInvCode, const product_header_record_type& aCard,
                    F aTake)
{
    forEachInvoiceLine(aLines, aInvCode, [&](const invoice_detail_record_type& l) { return !sameCard(l, aCard) || aTake(l); });
}

// The stock line types that count as goods going out to a customer; lines of other types are
// passed over by the first search.
bool issuesToBuyer(char aType) { return aType == '-' || aType == 'F' || aType == 'L' || aType == 'U'; }

bool paysForGoods(char aStatus)
{
    return aStatus == invsPAID || aStatus == invsRETURNED || aStatus == invsISSUED || aStatus == invsORDERED;
}

}  // namespace

std::optional<double> buyersLastPrice(const PriceFiles& aFiles, const product_header_record_type& aCard,
                                      const code_type& aBuyer)
{
    // First: the card's lines newest first, to the invoices that took goods for the buyer.
    product_line_record_type probe{};
    probe.CtrlAcct = aCard.CtrlAcct;
    probe.ProdCode = aCard.ProdCode;
    probe.Store = aCard.Store;
    // The highest date and number place the probe after the card's real lines, so the
    // less-or-equal search lands on the newest one. For a card without lines it lands on another
    // card's line or on none, and the loop ends at once.
    probe.Date = INT32_MAX;
    probe.No = INT32_MAX;
    TKeyBuff key{};
    Record2Key(dbPDLN, &probe, keys::PDLN::CtrlAcctProdCodeStoreDateNo, key);
    aFiles.Lines.SetKeyNumber(keys::PDLN::CtrlAcctProdCodeStoreDateNo);
    std::memcpy(aFiles.Lines.Key(), key, sizeof key);
    for (bool ok = aFiles.Lines.FindLessOrEqualRecord(); ok; ok = aFiles.Lines.PrevRecord()) {
        const product_line_record_type l = rec<product_line_record_type>(aFiles.Lines);
        if (!sameCard(l, aCard))
            break;
        // A stock line can come from a document in another file; only a code from the invoice file
        // may be looked up there.
        if (!issuesToBuyer(l._type) || !vx::sameBytes(l.CustCode, aBuyer) || l.Doc.Db != dbINVC)
            continue;
        if (!findEqual(aFiles.Invoices, keys::INVC::InvCode, l.Doc.Code.Chars, sizeof l.Doc.Code.Chars))
            continue;
        const auto& h = rec<invoice_header_record_type>(aFiles.Invoices);
        if (!paysForGoods(h.Status) || h.Mode == invFINAL)
            continue;
        std::optional<double> price;
        eachCardLineOf(aFiles.InvoiceLines, h.InvCode, aCard, [&price](const invoice_detail_record_type& il) {
            price = il.UnitSale.Price;  // the invoice's last such line
            return true;
        });
        // An invoice that no longer holds a line of this card leaves the price empty, and the walk
        // goes on to the next older stock line.
        if (price)
            return price;
    }

    // Second: every invoice of the buyer, whatever its status; the latest date wins and an
    // invoice no later than the best one found is not read line by line.
    invoice_header_record_type hp{};
    // The status stays zero, so the walk enters the buyer's group at its start and leaves it at
    // the first invoice of another buyer.
    hp.Payee.Code = aBuyer;
    Record2Key(dbINVC, &hp, keys::INVC::PayeeCodeStatus, key);
    aFiles.Invoices.SetKeyNumber(keys::INVC::PayeeCodeStatus);
    std::memcpy(aFiles.Invoices.Key(), key, sizeof key);
    std::optional<double> best;
    int32_t bestDate = 0;
    for (bool ok = aFiles.Invoices.FindGreaterOrEqualRecord(); ok; ok = aFiles.Invoices.NextRecord()) {
        const auto& h = rec<invoice_header_record_type>(aFiles.Invoices);
        if (!vx::sameBytes(h.Payee.Code, aBuyer))
            break;
        // The key orders by buyer and status, not by date, so the whole group is walked. With a
        // best date of 45010, an invoice of 45010 or 45003 is skipped and one of 45011 is read;
        // between equal dates the first met with a price stays.
        if (best && h.Date <= bestDate)
            continue;
        const int32_t date = h.Date;
        const long_code_type code = h.InvCode;
        std::optional<double> price;
        eachCardLineOf(aFiles.InvoiceLines, code, aCard, [&price](const invoice_detail_record_type& il) {
            price = il.UnitSale.Price;  // the invoice's first such line
            return false;
        });
        if (price) {
            best = price;
            bestDate = date;
        }
    }
    return best;
}

bool buyersPriceWanted(char aStatus, const QString& aBuyer, const QString& aSeller)
{
    constexpr uint8_t kBuyersLastPrice = 1;
    if (markedByte(DefaultInvoice, gnrl::PriceSourceMarkerAt, 0) != kBuyersLastPrice)
        return false;
    if (aStatus == invsWRITTEN_OFF || aStatus == invsMOVED || aStatus == invsREPRICED)
        return false;
    return aBuyer != aSeller;
}

double proposedSalePrice(const product_header_record_type& aCard, std::optional<double> aBuyersPrice)
{
    double price = aBuyersPrice ? *aBuyersPrice : aCard.UnitSalePrice;
    // A buyer's price of 0 also ends up here and does not fall back to the card's sale price. A
    // value of 12000 over 40 units gives 300, and -12000 over -40 gives 300 too; the test for zero
    // units keeps the division defined.
    if (price == 0 && aCard.OnHandUnits != 0)
        price = aCard.OnHand / Fixed2Float(aCard.Decimal, aCard.OnHandUnits);
    return price;
}

}  // namespace vx

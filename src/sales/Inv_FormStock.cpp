// What the invoice template takes from the stock: where the goods of a line came from (the
// receipt behind the line's issue), the receipt's notes, the cost of a kit over its
// component lines, and the buyer's debt over the debt cards.
#include "sales/Inv_FormPrint.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/DrCr_Dat.h"
#include "data/FixedPoint.h"
#include "data/InvLines.h"
#include "data/Prch_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "sales/Inv_Form.h"
#include "stock/CardLines.h"
#include "stock/CardReceipts.h"
#include "stock/Prod_Det.h"

#include <cstring>
#include <functional>

namespace vx {

namespace {

bool sameKeyPart(const code_type& a, const code_type& b) { return std::memcmp(a.Chars, b.Chars, sizeof a.Chars) == 0; }

CardKey cardOf(const invoice_detail_record_type& aLine)
{
    return {aLine.Item.CtrlAcct, aLine.Item.ProdCode, aLine.Item.Store};
}

// The stored lines of the line's card from aFrom on, in date order, until aTake says stop.
void walkCardLines(TInvcPrtForm& aForm, const invoice_detail_record_type& aLine, int32_t aFrom,
                   const std::function<bool(const product_line_record_type&)>& aTake)
{
    // With the stock line file not open aTake is not called, and the callers end up with no
    // result.
    if (TVexaBtrieve* lines = aForm.Btr(dbPDLN))
        vx::walkCardLines(*lines, cardOf(aLine), aFrom, aTake);
}

bool isThisInvoice(const TInvcPrtForm& aForm, const product_line_record_type& l)
{
    return isIssueLine(l) && l.Doc.Db == dbINVC && l.Doc.Code.raw() == aForm.CurInvc().InvCode.raw();
}

// The receipt behind this invoice's issue of the line dated the invoice date.
std::optional<product_line_record_type> issuedReceipt(TInvcPrtForm& aForm, const invoice_detail_record_type& aLine)
{
    TVexaBtrieve* lines = aForm.Btr(dbPDLN);
    if (!lines)
        return std::nullopt;
    return documentIssueReceipt(*lines, cardOf(aLine), aForm.CurInvc().Date, dbINVC, aForm.CurInvc().InvCode);
}

// The latest receipt of the card dated on or before aUpTo.
std::optional<product_line_record_type> latestReceipt(TInvcPrtForm& aForm, const invoice_detail_record_type& aLine,
                                                      int32_t aUpTo)
{
    // Each receipt overwrites the one before. Receipts on days 100, 120 and 140 with aUpTo 130
    // give the one of day 120: the line of day 140 ends the walk.
    std::optional<product_line_record_type> found;
    walkCardLines(aForm, aLine, 0, [&](const product_line_record_type& l) {
        if (l.Date > aUpTo)
            return false;
        if (isReceiptLine(l))
            found = l;
        return true;
    });
    return found;
}

bool issuedByInvoice(char aStatus) { return aStatus == invsPAID || aStatus == invsISSUED; }

}  // namespace

// n 87 asks for the document code, n 86 for its date. A document stored on the line itself wins;
// the stock lines are searched only when there is none. Whatever is not found comes out as an
// empty text.
QString InvoicePrintValues::lineAcquisition(TInvcPrtForm& aForm, int n)
{
    const invoice_detail_record_type& l = aForm.P->Line;
    if (l.Prch.Doc.Db != 0 && !l.Prch.Doc.Code.isEmpty()) {
        if (n == 87)
            return l.Prch.Doc.Code.text();
        TVexaBtrieve* purchases = aForm.Btr(dbPCHD);
        if (l.Prch.Doc.Db != dbPCHD || !purchases ||
            !findEqual(*purchases, keys::PCHD::PrchCode, l.Prch.Doc.Code.Chars, sizeof l.Prch.Doc.Code.Chars))
            return {};
        return IntDate2Str4(rec<purchase_header_record_type>(*purchases).Date);
    }
    if (l.Item.Units <= 0)
        return {};
    // An issued invoice has its own issue line to trace back from. For the others the newest
    // receipt of the card is used, whatever its date, as INT32_MAX sets no limit.
    const std::optional<product_line_record_type> receipt =
        issuedByInvoice(aForm.CurInvc().Status) ? issuedReceipt(aForm, l) : latestReceipt(aForm, l, INT32_MAX);
    if (!receipt)
        return {};
    return n == 86 ? IntDate2Str4(receipt->Date) : receipt->Doc.Code.text();
}

QString InvoicePrintValues::productNotes(TInvcPrtForm& aForm)
{
    const invoice_detail_record_type& line = aForm.P->Line;
    // layer is the flDate of the first stock line this invoice issued; the second walk looks for a
    // receipt of that date. Without such a line there are no notes.
    std::optional<int32_t> layer;
    walkCardLines(aForm, line, 0, [&](const product_line_record_type& l) {
        if (!isThisInvoice(aForm, l))
            return true;
        layer = l.flDate;
        return false;
    });
    if (!layer)
        return {};
    std::optional<product_line_record_type> receipt, first;
    walkCardLines(aForm, line, 0, [&](const product_line_record_type& l) {
        if (!isReceiptLine(l))
            return true;
        if (!first)
            first = l;
        if (l.Date == *layer) {
            receipt = l;
            return false;
        }
        // Goes on while receipts are older than the layer. With layer 110 and receipts on days 100
        // and 120 the walk stops at 120 without a match, and the fallback gives the notes of day
        // 100.
        return l.Date < *layer;
    });
    if (!receipt)
        receipt = first;
    return receipt ? receipt->Descr.text() : QString();
}

// A kit's components are the lines right after it, up to an empty line, a line without a card or
// the next kit. Two units at 150 and one at 400 sum to 700. No value means the line is not a kit,
// while a kit without components costs 0.
std::optional<double> InvoicePrintValues::kitCost(TInvcPrtForm& aForm)
{
    const product_header_record_type* kit = lineCard(aForm);
    if (!kit || kit->Assembly != 'T')
        return std::nullopt;
    TVexaBtrieve* cards = aForm.Btr(dbPDHD);
    int32_t at = 0;
    // Matched by address, so P has to point into lnList; otherwise at reaches Count and the sum
    // stays 0.
    while (at < aForm.lnList.Count() && aForm.lnList.At(at) != aForm.P)
        ++at;
    double sum = 0;
    for (int32_t i = at + 1; i < aForm.lnList.Count(); ++i) {
        const invoice_detail_record_type& l = aForm.lnList.Line(i);
        if (IsEmptyInvoiceLine(l) || !findCard(*cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store) ||
            rec<product_header_record_type>(*cards).Assembly == 'T')
            break;
        sum += Fixed2Float(l.Item.Decimal, l.Item.Units) * l.Prch.UnitCost;
    }
    return sum;
}

// Starts from the invoice amount and corrects it by the payee's cards: Amount 10000, a D balance
// of 5000 and an L balance of 2000 give 13000. A C card adds or subtracts by the group of its
// control account, and is left out if that account is not found.
std::int64_t InvoicePrintValues::payeeDebt(TInvcPrtForm& aForm)
{
    const invoice_header_record_type& h = aForm.CurInvc();
    std::int64_t debt = h.Amount;
    TVexaBtrieve* cardsFile = aForm.Btr(dbDCHD);
    TVexaBtrieve* accounts = aForm.Btr(dbACCT);
    if (!cardsFile || h.Payee.Code.isEmpty())
        return debt;
    std::vector<drcr_header_record_type> cards;
    // The search gives just the code, the leading part of the key, so the payee's cards follow one
    // another and the first different code ends the loop.
    for (bool ok = findGreaterOrEqual(*cardsFile, keys::DCHD::CodeCtrlAcctType, h.Payee.Code.Chars, sizeof h.Payee.Code.Chars);
         ok && sameKeyPart(rec<drcr_header_record_type>(*cardsFile).Code, h.Payee.Code); ok = cardsFile->NextRecord())
        cards.push_back(rec<drcr_header_record_type>(*cardsFile));
    for (const drcr_header_record_type& c : cards) {
        switch (c._Type) {
        case 'D': debt += c.Balance; break;
        case 'L': debt -= c.Balance; break;
        case 'C':
            if (accounts && findByCode(*accounts, keys::ACCT::Code, c.CtrlAcct.raw()))
                debt += rec<account_record_type>(*accounts).Group == 'T' ? c.Balance : -c.Balance;
            break;
        default: break;
        }
    }
    return debt;
}

}  // namespace vx

// The date and document are found together and kept, so placeholders 80 and 81 share one search.
// prchFlag is set only on success: after a miss S is empty and the next call searches again.
void TInvcPrtForm::FirstLineAcquisition(int n, QString& S)
{
    S.clear();
    if (!prchFlag) {
        if (lnList.Count() == 0 || IsEmptyInvoiceLine(lnList.Line(0)))
            return;
        const invoice_detail_record_type& first = lnList.Line(0);
        std::optional<product_line_record_type> receipt;
        if (vx::issuedByInvoice(CurInvc().Status)) {
            receipt = vx::issuedReceipt(*this, first);
            if (receipt && receipt->Doc.Code.isEmpty())
                receipt.reset();
        } else {
            // Limited by the invoice date, unlike lineAcquisition, which takes the newest receipt
            // of any date.
            receipt = vx::latestReceipt(*this, first, CurInvc().Date);
        }
        if (!receipt)
            return;
        pDateStr = IntDate2Str4(receipt->Date);
        pDocStr = receipt->Doc.Code.text();
        prchFlag = true;
    }
    S = n == 80 ? pDateStr : pDocStr;
}

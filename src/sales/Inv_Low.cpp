/*
 * Turns the texts typed into an invoice's discount, tax and correction fields into per-unit line
 * amounts, and those into header totals. The three recalculation steps pass their results on
 * through the lines in lnList and through tmpInv: discount first, then tax on the discounted
 * price, then the sums. A lookup shared by seller and buyer reads the customer and bank files and
 * returns a PartyView for the form to paint. Files are reached through files_, so a lookup here
 * also moves the position of a file the form has open.
 */
#include "sales/Inv_Low.h"

#include "data/Bank_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Globals.h"
#include "data/Money.h"
#include "data/MoneyToCurrency.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Rate_Dat.h"
#include "data/TaxMode.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "data/Wage_Utl.h"
#include "ledger/CardRecords.h"
#include "ledger/TaxCodes.h"
#include "stock/CardLines.h"

#include <cstring>
#include <memory>

namespace vx {

namespace {

// Items of the customer file's description that the party boxes show.

template <typename R>
const R& bufferOf(TVexaBtrieve& aFile)
{
    // The record is viewed in place, not copied, so the reference shows whatever the file's buffer
    // holds at the time; copy it out if it must outlive another read.
    return *static_cast<const R*>(aFile.Data());
}

// Money counts ten-thousandths, so rounding at place -2 leaves whole cents: 1234.5 cents is 123450
// as money and comes out as 123400 or 123500, depending on MoneyRoundingMode.
int64_t roundedCents(double aCents)
{
    return moneyFromDouble(RoundMoney(-2, MoneyRoundingMode, double(CentsFloat2Money(aCents))));
}

new_extra_payment_type readExtraPayment(const QString& aText)
{
    new_extra_payment_type spec{};
    int32_t errorPos = 0;
    String2ExtraPayment(aText, spec, errorPos);
    return spec;
}

}  // namespace

void forEachInvoiceLine(TVexaBtrieve& aLines, const long_code_type& aInvCode,
                        const std::function<bool(const invoice_detail_record_type&)>& aTake)
{
    // The bytes behind the invoice code stay zero, which sorts before the invoice's line numbers,
    // so the search starts at its first line.
    TKeyBuff key{};
    std::memcpy(key, aInvCode.Chars, sizeof aInvCode.Chars);
    invoice_detail_record_type line{};
    int32_t ref = 0;
    // Lines of one invoice stand together under this key, so the first record with another code
    // ends the walk. The callback sees the local copy, which the next step overwrites.
    for (aLines.SearchRecord(keys::INLN::InvCodeLineNo, key, ref, &line);
         aLines.IsamOK && std::memcmp(line.InvCode.Chars, aInvCode.Chars, sizeof aInvCode.Chars) == 0;
         aLines.xNextRecord(keys::INLN::InvCodeLineNo, key, ref, &line))
        if (!aTake(line))
            return;
}

InvoiceModel::InvoiceModel(InvoiceFileOf aFiles) : files_(std::move(aFiles)) {}

void InvoiceModel::RecalcDiscount()
{
    tmpInv.DiscTaken = readExtraPayment(DiscountText);
    const new_extra_payment_type& disc = tmpInv.DiscTaken;
    const bool empty = IsEmptyExtraPayment(disc);

    // An amount discount is shared out by value. With 10.00 off 2 x 30.00 and 1 x 40.00, s0 is
    // 10000 cents; the lines get 1000 x 3000 / 10000 = 300 and 400 cents per unit, and 2 x 300 +
    // 400 is the 1000 typed.
    double s0 = 0;
    if (disc._Type == wpAMOUNT && disc.Amount != 0)
        for (const invoice_detail_class_type* item : lnList)
            if (!IsEmptyInvoiceLine(item->Line))
                s0 += InvoiceLineQuantity(item->Line) * item->Line.UnitSale.Price;

    for (invoice_detail_class_type* item : lnList) {
        invoice_detail_record_type& l = item->Line;
        if (IsEmptyInvoiceLine(l))
            continue;
        auto& sale = l.UnitSale;
        // Starting again from the price makes this step repeatable; otherwise each keystroke would
        // take the discount off once more.
        sale.Revenue = sale.Price;
        if (empty) {
            sale.DiscTaken.Amount = 0;  // the whole value, whatever its kind
            sale.DiscAmnt = 0;
            continue;
        }
        sale.DiscTaken = disc;
        if (disc._Type == wpAMOUNT && s0 != 0) {
            // The amount spread over the lines by quantity x price; the line keeps its share.
            sale.DiscAmnt = Money2CentsFloat(disc.Amount) * sale.Price / s0;
            // The stored specification is rounded to whole cents while DiscAmnt keeps its
            // fraction, so the total discount still adds up to the typed amount.
            sale.DiscTaken.Amount = CentsFloat2Money(RoundMoney(0, MoneyRoundingMode, sale.DiscAmnt));
        } else if (disc._Type == wpTIMES) {
            // A times discount t leaves the price x t.
            sale.DiscAmnt = sale.Price - sale.Price * double(disc.Times);
        } else {
            // The call returns the reduced price, so the difference is the discount per unit: 2000
            // reduced to 1800 gives 200.
            sale.DiscAmnt = sale.Price - ApplyExtraPaymentFloat('-', disc, sale.Price);
        }
        sale.Revenue -= sale.DiscAmnt;
    }
}

// The code typed in the header is the default for each line, a product card's own code replaces
// it, and a written-off or moved invoice clears both. The result can be true from the header code
// alone, even when the lines end up untaxed.
bool InvoiceModel::RecalcTax()
{
    TaxCodes codes(files_(dbWDED));
    bool found = false;
    tmpInv.Tax.Code.setText(TaxText);
    if (const deduction_record_type* header = codes.find(tmpInv.Tax.Code)) {
        tmpInv.Tax.Mode = header->Mode;
        found = true;
    } else {
        tmpInv.Tax.Mode = 's';
    }
    tmpInv.Tax.Amnt = 0;

    TVexaBtrieve& cards = files_(dbPDHD);
    const bool untaxed = CurInvc.Status == invsWRITTEN_OFF || CurInvc.Status == invsMOVED;
    for (invoice_detail_class_type* item : lnList) {
        invoice_detail_record_type& l = item->Line;
        if (IsEmptyInvoiceLine(l))
            continue;
        auto& tax = l.UnitSale.Tax;
        tax.Code = tmpInv.Tax.Code;
        if (findCard(cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store)) {
            const auto& card = bufferOf<product_header_record_type>(cards);
            if (!card.TaxCode.isEmpty())
                tax.Code = card.TaxCode;
        }
        if (untaxed)
            tax.Code.clear();
        if (const deduction_record_type* code = codes.find(tax.Code)) {
            found = true;
            tax.Mode = code->Mode;
            // The formulas work on one unit's price after discount, so RecalcDiscount must have
            // set DiscAmnt first.
            tax.Amnt = EvalTaxFormulas(code->Formulas, l.UnitSale.Price - l.UnitSale.DiscAmnt);
            // An included tax is already inside the price, so it comes out of Revenue: a tax of
            // 2100 within 12100 leaves 10000.
            if (taxIncluded(code->Mode))
                l.UnitSale.Revenue -= tax.Amnt;
        } else {
            tax.Amnt = 0;
            tax.Mode = 's';
        }
    }
    return found;
}

// Sums price (s), discount (d), tax (v) and the included part of the tax (vt); the total is s - d
// + v - vt. For a price of 10000, a discount of 1000 and a tax of 1890 that is 10890 with the tax
// on top and 9000 with it included.
void InvoiceModel::RecalcTotal()
{
    double s = 0, d = 0, v = 0, vt = 0;
    for (invoice_detail_class_type* item : lnList) {
        invoice_detail_record_type& l = item->Line;
        auto& sale = l.UnitSale;
        const double q = InvoiceLineQuantity(l);
        // Without a positive price the line's own discount and tax are zeroed, not just left out
        // of the sums.
        if (sale.Price <= 0) {
            sale.DiscAmnt = 0;
            sale.Tax.Amnt = 0;
        }
        // Prices are in cents, so the place is two less than the price decimals: 2 decimals round
        // to whole cents, 4 to hundredths of a cent. Each line is rounded before it is added.
        s += RoundMoney(int32_t(SalePriceDecimals) - 2, MoneyRoundingMode, q * sale.Price);
        d += q * sale.DiscAmnt;
        v += q * sale.Tax.Amnt;
        if (taxIncluded(sale.Tax.Mode))
            vt += q * sale.Tax.Amnt;
    }
    // With VAT included the correction goes into the included part: the total moves, the VAT stays.
    tmpInv.ExtraTax = readExtraPayment(ExtraTaxText);
    if (taxIncluded(tmpInv.Tax.Mode))
        vt = ApplyExtraPaymentFloat('+', tmpInv.ExtraTax, vt);
    else
        v = ApplyExtraPaymentFloat('+', tmpInv.ExtraTax, v);

    SumeText = Float2MoneyStr(SalePriceDecimals, s);
    // While browsing, the line sum is the one figure computed here; the other three come from the
    // stored header, and the amounts in tmpInv stay as they were.
    if (!editing()) {
        DiscountAmountText = Money2Text(CurInvc.DiscAmnt);
        TaxAmountText = Money2Text(CurInvc.Tax.Amnt);
        AmountText = Money2Text(CurInvc.Amount);
        return;
    }
    tmpInv.DiscAmnt = roundedCents(d);
    tmpInv.Tax.Amnt = roundedCents(v);
    // Rounded from the raw sums and not from the two rounded figures above, so it may differ from
    // them by a cent.
    tmpInv.Amount = roundedCents((s - d) + (v - vt));
    DiscountAmountText = Money2Text(tmpInv.DiscAmnt);
    TaxAmountText = Money2Text(tmpInv.Tax.Amnt);
    AmountText = Money2Text(tmpInv.Amount);
}

// While browsing, the bank details come from what the invoice stored, while editing from the
// customer's card. aCard, when given, receives a zeroed record if the code is unknown.
PartyView InvoiceModel::showParty(const QString& aText, const r255_doc_customer_record_type& aStored,
                                  customer_record_type* aCard)
{
    if (editing())
        Changed = true;
    PartyView view;
    TVexaBtrieve& customers = files_(dbCUST);
    customer_record_type c{};
    // An unknown code is shaded in both modes; an empty one only while editing, where a party is
    // required.
    view.Found = findByCode(customers, keys::CUST::Code, String2Kbl(aText));
    if (view.Found)
        c = bufferOf<customer_record_type>(customers);
    else
        view.Shaded = editing() || !aText.isEmpty();
    if (aCard)
        *aCard = c;

    view.Name = c.Name.text();
    if (!view.Name.isEmpty()) {
        static const std::unique_ptr<data_descr_type> descr = DataDescrOf(dbCUST);
        view.Register = dataToString(*descr, &c, vx::custRegister);
        view.VatRegister = dataToString(*descr, &c, vx::custVatCode);
        view.Address = dataToString(*descr, &c, vx::custAddress);
        if (editing())
            view.BankAccount = dataToString(*descr, &c, vx::custBankAccount);
    }
    if (!editing())
        view.BankAccount = aStored._Account.text();
    code_type bank{};
    if (!editing())
        bank = aStored.BankCode;
    else if (view.Found)
        bank = c.BankCode;
    TVexaBtrieve& banks = files_(dbBANK);
    if (!bank.isEmpty() && findByCode(banks, keys::BANK::Code, bank.raw()))
        view.BankName = bufferOf<bank_record_type>(banks).Name.text();
    return view;
}

PartyView InvoiceModel::eCustomerCodeChange(const QString& aSellerText)
{
    return showParty(aSellerText, CurInvc.Customer, nullptr);
}

// A known buyer's terms and discount replace the texts in the fields. Payed goes back to a plain
// edit first, so that a list left by the previous buyer does not survive when checkDebts is not
// run.
PartyView InvoiceModel::ePayeeCodeChange(const QString& aBuyerText, const QString& aSellerText)
{
    customer_record_type buyer{};
    PartyView view = showParty(aBuyerText, CurInvc.Payee, &buyer);
    if (editing() && view.Found) {
        const QString terms = buyer.TermsCode.text();
        DueDaysText = terms.isEmpty() ? QStringLiteral("0") : terms;
        DiscountText = ExtraPayment2String(buyer.Discount);
        Payed.DropDown = false;
        Payed.Items.clear();
        Payed.Shaded = false;
        if (byteAt(DefaultInvoice, gnrl::WarnDebtorsAt) == 'T' && aBuyerText != aSellerText)
            checkDebts(buyer);
    }
    return view;
}

double InvoiceModel::MoneyToCurrency(double M)
{
    RateFileRecords records(files_(dbRATE));
    return moneyToCurrency(M, CurInvc.Currency.text(), CurInvc.Date, records);
}

}  // namespace vx

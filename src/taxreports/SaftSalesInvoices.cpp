/*
 * Writes the sales invoices of the period in two passes over the same date range and the same
 * filter: the first counts them and sums their nets for the section's head, the second writes each
 * one. For one invoice, writeSale goes from buyer to ledger transaction to lines to totals, and
 * the card and account found for the buyer serve the elements after it. Lines are read twice, once
 * to be written and once to be grouped by VAT code. A missing party, account or transaction raises
 * an exception that nothing here catches, so it ends the section part-way.
 */
#include "taxreports/SaftSalesInvoices.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/GnrlSettings.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "purchases/PrchTax.h"
#include "taxreports/SaftDescriptionSearch.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftInvoiceParts.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftParties.h"
#include "taxreports/SaftParty.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

#include <cmath>
#include <functional>
#include <optional>

namespace vx::saft {

namespace {

QString saleQuoted(const QString& aText) { return u'"' + aText + u'"'; }

// Both passes go through this one test, so the count in the head and the invoices written agree.
// Statuses and modes are compared as exact letters, so 'n' excludes and 'N' does not.
bool saleReported(const invoice_header_record_type& aInvoice)
{
    const char status = aInvoice.Status;
    return !aInvoice.Tax.Code.isEmpty() && (status == 'A' || status == 'G' || status == 'I') && aInvoice.Mode != 'n' &&
           aInvoice.InvType != 'n';
}

// The reported invoices of the period in date order, each a copy.
void eachReportedSale(SaftRun& aRun, const std::function<void(const invoice_header_record_type&)>& aEach)
{
    TVexaBtrieve& invoices = aRun.file(dbINVC);
    // The search record is zeroed and given its date alone, so the key finds the first invoice
    // dated From or, if that day has none, the next later one.
    invoice_header_record_type from{};
    from.Date = aRun.Reported.From;
    TKeyBuff key{};
    Record2Key(dbINVC, &from, keys::INVC::Date, key);
    for (bool ok = findGreaterOrEqual(invoices, keys::INVC::Date, key, std::size_t(KeyLength(dbINVC, keys::INVC::Date)));
         ok; ok = invoices.NextRecord()) {
        // NextRecord goes on from the file's current position, so aEach must not leave this file
        // standing on another record.
        const invoice_header_record_type invoice = rec<invoice_header_record_type>(invoices);
        // The walk is in date order, so the first later date ends it; an invoice dated To itself
        // still counts.
        if (invoice.Date > aRun.Reported.To)
            break;
        // Comes before the filter, so it is also called for invoices that are then passed over.
        aRun.Hooks.checkStop();
        if (saleReported(invoice))
            aEach(invoice);
    }
}

// The invoice's lines in their order, each a copy.
void eachSaleLine(SaftRun& aRun, const invoice_header_record_type& aInvoice,
                  const std::function<void(const invoice_detail_record_type&)>& aEach)
{
    EachSaftInvoiceLine(aRun, aInvoice.InvCode, aEach);
}

// Amount includes the VAT: an amount of 12100 with tax of 2100 gives a net of 10000.
std::int64_t saleNet(const invoice_header_record_type& aInvoice) { return aInvoice.Amount - aInvoice.Tax.Amnt; }

// A credit document: a returned invoice of positive net, or another of none.
bool saleIsCredit(const invoice_header_record_type& aInvoice)
{
    // The sign of the net turns the meaning of the status round. A net of 500 is a credit with
    // status 'G' and not with 'A'; a net of -500 is a credit with 'A' and not with 'G'. Zero goes
    // with the negative side.
    const bool returned = aInvoice.Status == 'G';
    return saleNet(aInvoice) > 0 ? returned : !returned;
}

// Control account, product code and store together name the card. An empty result is no error: the
// line is still written, with the service revenue account.
std::optional<product_header_record_type> saleProductCard(SaftRun& aRun, const invoice_detail_record_type& aLine)
{
    return FindSaftProductCard(aRun, aLine.Item.CtrlAcct, aLine.Item.ProdCode, aLine.Item.Store);
}

// A line's values in cents: the net unit price, the amount and its VAT.
struct SaleLineValues {
    // The values here keep their sign; the writers drop it only when they format.
    double Quantity = 0;
    double Unit = 0;
    double Base = 0;
    // The VAT of the whole line, not of one unit.
    double Vat = 0;
};

// Works from one unit up to the line, unrounded. With a price of 121, no discount, unit VAT of 21
// and quantity 2, mode 'T' gives Unit 100, Base 200 and Vat 42.
SaleLineValues saleLineValues(const invoice_detail_record_type& aLine)
{
    SaleLineValues v;
    v.Quantity = Fixed2Float(aLine.Item.Decimal, aLine.Item.Units);
    const double vat = aLine.UnitSale.Tax.Amnt;
    // In mode 'T' the price contains the VAT, so it is taken out; in the other modes the price is
    // already net and only the discount comes off.
    v.Unit = aLine.UnitSale.Price - aLine.UnitSale.DiscAmnt - (aLine.UnitSale.Tax.Mode == 'T' ? vat : 0.0);
    v.Base = v.Unit * v.Quantity;
    v.Vat = v.Quantity * vat;
    return v;
}

// The line's own code goes before the invoice's. saleReported lets through only invoices with a
// code, so for them the result is not empty.
code_type saleLineTaxCode(const invoice_header_record_type& aInvoice, const invoice_detail_record_type& aLine)
{
    return aLine.UnitSale.Tax.Code.isEmpty() ? aInvoice.Tax.Code : aLine.UnitSale.Tax.Code;
}

// Finds the buyer in two steps, first the customer list entry by the invoice's payee, then the
// card by that entry's code; a failure of either raises 1052. aCard and aAccount are set only when
// both succeed.
void writeSaleBuyer(SaftRun& aRun, SaftXml& aXml, const invoice_header_record_type& aInvoice,
                    customer_record_type& aCard, code_type& aAccount)
{
    const QString number = aInvoice.InvCode.text();
    const customer_class_type* entry = FindSaftCustomer(aRun, aInvoice.Payee.Code);
    if (!entry)
        throw EVexadorException(1052, QStringLiteral("Išrašytos sąskaitos ") + saleQuoted(number) +
                                          QStringLiteral(" pirkėjo ") + saleQuoted(Code2String(aInvoice.Payee.Code)) +
                                          QStringLiteral(" nėra MasterFiles.Customers"));
    const std::optional<customer_record_type> card = FindSaftPartyCard(aRun, entry->Code);
    if (!card)
        throw EVexadorException(1052, QStringLiteral("Nerastas ") + saleQuoted(Code2String(entry->Code)) +
                                          QStringLiteral(" klientas (pirkėjas)"));
    aCard = *card;
    aAccount = entry->AccountId;
    WriteSaftInvoiceParty(aXml, QStringLiteral("CustomerInfo"), QStringLiteral("CustomerID"),
                          Code2String(aInvoice.Payee.Code), aCard);
}

// The line's revenue account, listed: the product card's, else the invoices' service one.
const account_balance_class_type& saleRevenueAccount(SaftRun& aRun, const invoice_header_record_type& aInvoice,
                                                     const invoice_detail_record_type& aLine,
                                                     const std::optional<product_header_record_type>& aCard)
{
    const QString number = saleQuoted(aInvoice.InvCode.text());
    const QString line = saleQuoted(aLine.Item.Name.text());
    code_type account = aCard ? aCard->RevenueAcct : code_type{};
    // Trimmed first, so a code made of blanks counts as none and the service account takes its
    // place.
    if (Code2String(account).trimmed().isEmpty())
        account = String2Code(settingCode(DefaultInvoice, gnrl::ServiceRevenueAcctAt));
    if (Code2String(account).trimmed().isEmpty())
        throw EVexadorException(1087, QStringLiteral("Išrašytos sąskaitos ") + number + QStringLiteral(" eilutės ") +
                                          line + QStringLiteral(" Pajamų sąskaita"));
    // An account already listed is used as it stands, so several lines on one account do not add
    // it again.
    if (account_balance_class_type* listed = FindSaftAccount(aRun, account))
        return *listed;
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    if (!repbal::findAccount(accounts, account))
        throw EVexadorException(1052, IntDate2Str4(aInvoice.Date) + QStringLiteral(" išrašytos sąskaitos ") + number +
                                          QStringLiteral(" eilutės ") + line + QStringLiteral(" Pajamų sąskaitos ") +
                                          saleQuoted(Code2String(account)));
    // Passes a copy of the record, not a reference into the file's buffer, which a later read of
    // the file would overwrite.
    return AddSaftAccount(aRun, account_record_type(rec<account_record_type>(accounts)));
}

// The written lines; kits and lines without a quantity are not written.
void writeSaleLines(SaftRun& aRun, SaftXml& aXml, const invoice_header_record_type& aInvoice)
{
    // The number and date are kept for the error texts, where the number stands untrimmed.
    const QString number = aInvoice.InvCode.text();
    const QString date = IntDate2Str4(aInvoice.Date);
    int written = 0;
    eachSaleLine(aRun, aInvoice, [&](const invoice_detail_record_type& aLine) {
        const std::optional<product_header_record_type> card = saleProductCard(aRun, aLine);
        // A line without a card is kept; a card marked other than 'N' is a kit and is left out, as
        // is a zero quantity.
        if ((card && card->Assembly != 'N') || aLine.Item.Units == 0)
            return;
        ++written;
        const SaleLineValues v = saleLineValues(aLine);
        const account_balance_class_type& account = saleRevenueAccount(aRun, aInvoice, aLine, card);
        const bool product = !aLine.Item.ProdCode.isEmpty();
        const QString measure = LtUpperCase(aLine.Item.Measure.text());
        aXml.start(QStringLiteral("Line"));
        aXml.text(QStringLiteral("LineNumber"), QString::number(aLine.LineNo + 1));
        aXml.text(QStringLiteral("AccountID"), Code2String(account.Code));
        // Goods are the lines whose revenue is classed as the sale of goods.
        aXml.text(QStringLiteral("GoodsServicesID"),
                  product && Code2String(account.SaftCode) == QLatin1String("5000") ? QStringLiteral("PR")
                                                                                    : QStringLiteral("PS"));
        aXml.text(QStringLiteral("ProductCode"),
                  product ? SaftProductCode(aLine.Item.CtrlAcct, aLine.Item.ProdCode, aLine.Item.Store) : QString());
        aXml.text(QStringLiteral("Quantity"), FormatSaftQuantity(std::fabs(v.Quantity)));
        aXml.text(QStringLiteral("InvoiceUOM"), measure.isEmpty() ? QStringLiteral("VNT") : measure);
        aXml.text(QStringLiteral("UnitPrice"), FormatSaftCents(std::fabs(v.Unit)));
        aXml.text(QStringLiteral("TaxPointDate"), FormatSaftDate(aInvoice.Date));
        aXml.text(QStringLiteral("Description"), aLine.Item.Name.text());
        aXml.start(QStringLiteral("InvoiceLineAmount"));
        aXml.text(QStringLiteral("Amount"), FormatSaftCents(std::fabs(v.Base)));
        aXml.close();
        // The amounts are written without sign and the side comes from the invoice's status, so it
        // is the same for all its lines.
        aXml.text(QStringLiteral("DebitCreditIndicator"),
                  aInvoice.Status == 'G' ? QStringLiteral("K") : QStringLiteral("D"));
        const code_type tax = saleLineTaxCode(aInvoice, aLine);
        const iSafVatCode vat = CheckSaftVatCode(aRun, tax, SaftSaleKind, number);
        aXml.start(QStringLiteral("TaxInformation"));
        WriteSaftTaxInformation(aXml, Code2String(tax), vat.Percent, FormatSaftCents(std::fabs(v.Base)),
                     FormatSaftCents(std::fabs(v.Vat)));
        aXml.close();
        aXml.close();
        // Tests the signed values, since the written ones no longer show a sign. A unit of 100,
        // quantity -2 and unit VAT of 21 give Base -200 and Vat -42 and pass as 2.00 and 0.42;
        // without the VAT the same line raises 1051.
        if (v.Vat == 0 && v.Base < 0)
            throw EVexadorException(1051, date + QStringLiteral(" išrašytoje sąskaitoje ") + saleQuoted(number) +
                                              QStringLiteral(" neigiami skaičiai, patikrinkite PVM"));
    });
    // Reached with zero when the invoice has no lines or all were kits or had no quantity.
    if (written == 0)
        throw EVexadorException(1051, date + QStringLiteral(" išrašytoje sąskaitoje ") + saleQuoted(number) +
                                          QStringLiteral(" nurodytas nulinis kiekis\""));
}

// Each line's figure is rounded before it is merged, so a VAT group is the sum of rounded lines
// and not a rounded sum.
std::int64_t saleCentsToMoney(double aCents)
{
    return vx::moneyFromDouble(RoundMoney(-2, MoneyRoundingMode, double(CentsFloat2Money(aCents))));
}

// The VAT groups of the lines, kits included, with the invoice's own figures where a group
// alone carries the VAT.
void writeSaleTotals(SaftRun& aRun, SaftXml& aXml, const invoice_header_record_type& aInvoice)
{
    TiSAFTaxCollection groups;
    eachSaleLine(aRun, aInvoice, [&](const invoice_detail_record_type& aLine) {
        const code_type code = saleLineTaxCode(aInvoice, aLine);
        const char mode = aLine.UnitSale.Tax.Mode;
        // Looser than the filter of writeSaleLines: a line of zero quantity with a price still
        // passes and brings its group in with zero amounts.
        if ((code.isEmpty() && aLine.UnitSale.Tax.Amnt == 0) || (mode != 'P' && mode != 'T') ||
            (aLine.Item.Units == 0 && aLine.UnitSale.Price == 0))
            return;
        const SaleLineValues v = saleLineValues(aLine);
        groups.Merge(newPurchaseTax(code, mode, saleCentsToMoney(v.Vat), saleCentsToMoney(v.Base), aRun.taxCodes()));
    });
    std::int64_t untaxed = 0;
    int taxed = 0;
    purchase_tax_class_type* carrier = nullptr;
    for (purchase_tax_class_type* g : groups) {
        // Splits the groups by whether they carry VAT. The carrier ends as the last taxed group,
        // so it is used only when the count is exactly one.
        if (g->iSAF.Tax.Amnt == 0) {
            untaxed += g->iSAF.TaxableAmnt;
        } else {
            ++taxed;
            carrier = g;
        }
    }
    // A single group takes the invoice's whole figures, taxed or not. Its own amount may stand in
    // untaxed by now and must be cleared, or it would be subtracted from itself below.
    if (groups.Count() == 1) {
        carrier = groups.At(0);
        untaxed = 0;
        taxed = 1;
    }
    // Makes the groups add up to the invoice despite rounding and kits. With an amount of 171, VAT
    // of 21 and untaxed groups of 50, the carrier's taxable amount becomes 171 - 50 - 21 = 100.
    // With several taxed groups the sums of the lines stand.
    if (taxed == 1) {
        carrier->iSAF.Tax.Amnt = aInvoice.Tax.Amnt;
        carrier->iSAF.TaxableAmnt = aInvoice.Amount - untaxed - aInvoice.Tax.Amnt;
    }
    aXml.start(QStringLiteral("DocumentTotals"));
    for (const purchase_tax_class_type* g : groups) {
        const code_type code = g->iSAF.Tax.Code;
        const iSafVatCode vat = CheckSaftVatCode(aRun, code, QStringLiteral("išrašyta"), aInvoice.InvCode.text());
        aXml.start(QStringLiteral("TaxInformationTotals"));
        WriteSaftTaxInformation(aXml, Code2String(code), vat.Percent, FormatSaftAmount(std::llabs(g->iSAF.TaxableAmnt)),
                     FormatSaftAmount(std::llabs(g->iSAF.Tax.Amnt)));
        aXml.close();
    }
    // The net and gross come from the invoice header, not from adding the groups.
    aXml.text(QStringLiteral("NetTotal"), FormatSaftAmount(std::llabs(saleNet(aInvoice))));
    aXml.text(QStringLiteral("GrossTotal"), FormatSaftAmount(std::llabs(aInvoice.Amount)));
    aXml.close();
}

void writeSale(SaftRun& aRun, SaftXml& aXml, const invoice_header_record_type& aInvoice)
{
    const QString number = aInvoice.InvCode.text();
    aXml.start(QStringLiteral("Invoice"));
    aXml.text(QStringLiteral("InvoiceNo"), number.trimmed());
    customer_record_type card{};
    code_type account{};
    // Must come before AccountID and InvoiceType, which use the account and card it fills in.
    writeSaleBuyer(aRun, aXml, aInvoice, card, account);
    aXml.text(QStringLiteral("AccountID"), Code2String(account));
    aXml.text(QStringLiteral("InvoiceDate"), FormatSaftDate(aInvoice.Date));
    aXml.text(QStringLiteral("InvoiceType"), SaftInvoiceType(saleIsCredit(aInvoice), card));
    const SaftInvoiceTransaction t = FindSaftInvoiceTransaction(aRun, aInvoice);
    // A number below 1 means no ledger transaction was found for the invoice, and it cannot be
    // written without one.
    if (t.Number < 1)
        throw EVexadorException(1052, IntDate2Str4(aInvoice.Date) + QStringLiteral(" išrašytos sąskaitos ") +
                                          saleQuoted(number) + QStringLiteral(" registracija ORŽ"));
    aXml.text(QStringLiteral("GLPostingDate"), FormatSaftDate(t.PostingDate));
    aXml.text(QStringLiteral("SystemID"), number.trimmed());
    aXml.text(QStringLiteral("TransactionID"), QString::number(t.Number));
    writeSaleLines(aRun, aXml, aInvoice);
    writeSaleTotals(aRun, aXml, aInvoice);
    aXml.text(QStringLiteral("GLTransactionID"), QString::number(t.Number));
    aXml.close();
}

}  // namespace

void WriteSaftSalesInvoices(SaftRun& aRun, SaftXml& aXml)
{
    int count = 0;
    std::int64_t debit = 0, credit = 0;
    // The head with the count and totals stands before the invoices, so they must be known before
    // the first is written.
    eachReportedSale(aRun, [&](const invoice_header_record_type& aInvoice) {
        ++count;
        AddSaftDocumentNet(saleNet(aInvoice), aInvoice.Status == 'G', debit, credit);
    });
    // Without reported invoices the element is left out altogether, and no progress is started.
    if (count == 0)
        return;
    aXml.start(QStringLiteral("SalesInvoices"));
    aXml.text(QStringLiteral("NumberOfEntries"), QString::number(count));
    aXml.text(QStringLiteral("TotalDebit"), FormatSaftAmount(debit));
    aXml.text(QStringLiteral("TotalCredit"), FormatSaftAmount(credit));
    // The count of the first pass is the length of the progress; the second pass makes one step
    // per invoice.
    aRun.Hooks.startProgress(count, QStringLiteral("Išrašytos sąskaitos->"));
    eachReportedSale(aRun, [&](const invoice_header_record_type& aInvoice) {
        aRun.step();
        aRun.Hooks.showStatus(IntDate2Str(aInvoice.Date));
        writeSale(aRun, aXml, aInvoice);
    });
    aXml.close();
    aRun.Hooks.showStatus(QString());
    aRun.Hooks.stopProgress();
}

}  // namespace vx::saft

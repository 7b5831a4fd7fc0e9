/*
 * Builds the XML invoice document of one export dialog from the invoice header, its lines and the
 * customer, product and tax files. EdiSoftDocument finds the invoice, creates the root and lets
 * the section writers append to it in the order the elements appear in the output; lines also
 * returns the totals by VAT rate that summary needs. A failed check raises an exception and ends
 * the build, so no document is returned. The form at the end only supplies its texts, its default
 * folder and this builder to the shared dialog base.
 */
#include "sales/InvcSend.h"

#include "data/Cust_Dat.h"
#include "data/DcmRound.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "sales/Inv_Low.h"
#include "sales/InvcEdiXml.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vx {

namespace {

QString rateText(TVexaBtrieve& aDedu, const code_type& aTaxCode)
{
    // The rate is a whole number, so 21 becomes "21.00". Lines are later grouped by this very
    // text, so its form must be the same for equal rates.
    return QString::number(ediVatRate(aDedu, aTaxCode)) + QStringLiteral(".00");
}

// The card's ILN, which the document's routing parts need as 13 digits (error 1017).
QString routingIln(const customer_record_type& aCard)
{
    const QString iln = ediIln(aCard);
    const bool digits = iln.size() == 13 && std::all_of(iln.begin(), iln.end(), [](QChar c) { return c.isDigit(); });
    if (!digits)
        throw EVexadorException(1017,
                                QStringLiteral("Kliento ") + ediQuoted(aCard.Code.text()) + QStringLiteral(" ILN ") +
                                    ediQuoted(iln),
                                kEdiCodeLow, kEdiCodeHigh);
    return iln;
}

// Buyer, Payer, Invoicee, Seller and Payee; the payee has its registration number before
// the seller's code for it.
void party(QDomElement aParent, const QString& aName, const customer_record_type& aCard, bool aSellerSide,
           bool aPayee)
{
    QDomElement p = ediChild(aParent, aName);
    const QString digits = ediRegistrationDigits(aCard);
    // On the seller's side the registration digits serve as the code; a buyer is named by the code
    // of its customer card.
    const QString codeBySeller = aSellerSide ? digits : aCard.Code.text();
    ediText(p, QStringLiteral("ILN"), ediIln(aCard));
    ediText(p, QStringLiteral("TaxID"), ediVatCode(aCard));
    // ediText appends an element at its first use, so the order of these calls is the order in the
    // document. That is why the two branches differ only in sequence.
    if (aPayee) {
        ediText(p, QStringLiteral("UtilizationRegisterNumber"), digits);
        ediText(p, QStringLiteral("CodeBySeller"), codeBySeller);
    } else {
        ediText(p, QStringLiteral("CodeBySeller"), codeBySeller);
        ediText(p, QStringLiteral("UtilizationRegisterNumber"), digits);
    }
    ediText(p, QStringLiteral("Name"), aCard.Name.text());
    ediText(p, QStringLiteral("StreetAndNumber"), aCard.Location.Address[0].text());
    // An empty city or country is left out altogether; ediText would otherwise write an empty
    // element.
    if (const QString city = aCard.Location.Address[1].text(); !city.isEmpty())
        ediText(p, QStringLiteral("CityName"), city);
    if (const QString country = aCard.Location.Country.text(); !country.isEmpty())
        ediText(p, QStringLiteral("Country"), country);
}

void header(QDomElement aRoot, const invoice_header_record_type& h)
{
    QDomElement head = ediChild(aRoot, QStringLiteral("Invoice-Header"));
    ediText(head, QStringLiteral("InvoiceNumber"), h.InvCode.text());
    ediText(head, QStringLiteral("InvoiceDate"), ediDate(h.Date));
    ediText(head, QStringLiteral("InvoiceCurrency"), QStringLiteral("EUR"));
    // The due date comes from the invoice date and the same DueDays that is written below as the
    // payment terms.
    ediText(head, QStringLiteral("InvoicePaymentDueDate"), ediDate(IncIntDate(h.Date, h.DueDays, 0, 0)));
    ediText(head, QStringLiteral("InvoicePaymentTerms"), QString::number(h.DueDays));
    ediText(head, QStringLiteral("DocumentFunctionCode"), QStringLiteral("9"));
    ediText(head, QStringLiteral("DocumentNameCode"), QStringLiteral("380"));
    QDomElement order = ediChild(head, QStringLiteral("Order"));
    // Both order elements are written even when the invoice has no order data; they are then
    // empty.
    ediText(order, QStringLiteral("BuyerOrderNumber"), h.ediSoftOrderNo.text());
    ediText(order, QStringLiteral("BuyerOrderDate"), ediDate(h.ediSoftOrderDate));
}

void delivery(QDomElement aRoot, TVexaBtrieve& aCust, const invoice_header_record_type& h)
{
    // The card and its ILN are checked before the Delivery element is created. An empty or unknown
    // delivery code, or an ILN that is not 13 digits, stops the export here.
    const customer_record_type place = ediDeliveryCard(aCust, h.ediSoftDeliveryCode);
    const QString iln = routingIln(place);
    // Finds the Invoice-Header that header() made and appends to it; called before header(), it
    // would put Delivery ahead of the invoice number.
    QDomElement d = ediChild(ediChild(aRoot, QStringLiteral("Invoice-Header")), QStringLiteral("Delivery"));
    ediText(d, QStringLiteral("DeliveryLocationNumber"), iln);
    ediText(d, QStringLiteral("CodeBySeller"), iln);
    ediText(d, QStringLiteral("Name"), place.Name.text());
    ediText(d, QStringLiteral("StreetAndNumber"), place.Location.Address[0].text());
    if (const QString city = place.Location.Address[1].text(); !city.isEmpty())
        ediText(d, QStringLiteral("CityName"), city);
    if (const QString country = place.Location.Country.text(); !country.isEmpty())
        ediText(d, QStringLiteral("Country"), country);
    // The delivery takes its date and its despatch number from the invoice itself.
    ediText(d, QStringLiteral("DeliveryDate"), ediDate(h.Date));
    ediText(d, QStringLiteral("DespatchNumber"), h.InvCode.text());
}

void documentParties(QDomElement aRoot, const std::optional<customer_record_type>& aSeller,
                     const std::optional<customer_record_type>& aBuyer)
{
    QDomElement parties = ediChild(aRoot, QStringLiteral("Document-Parties"));
    // The seller is tested twice so that Receiver lands between Sender and Creator. A party
    // without a card loses its elements, but raises no error.
    if (aSeller) {
        QDomElement s = ediChild(parties, QStringLiteral("Sender"));
        ediText(s, QStringLiteral("ILN"), routingIln(*aSeller));
        ediText(s, QStringLiteral("Name"), aSeller->Name.text());
    }
    if (aBuyer) {
        QDomElement r = ediChild(parties, QStringLiteral("Receiver"));
        ediText(r, QStringLiteral("ILN"), routingIln(*aBuyer));
        ediText(r, QStringLiteral("Name"), aBuyer->Name.text());
    }
    if (aSeller) {
        QDomElement c = ediChild(parties, QStringLiteral("Creator"));
        // No second check is needed: the same card passed routingIln as Sender above.
        const QString iln = ediIln(*aSeller);
        ediText(c, QStringLiteral("SystemUniqueCode"), iln);
        ediText(c, QStringLiteral("CodeBySender"), iln);
        ediText(c, QStringLiteral("Name"), aSeller->Name.text());
        ediText(c, QStringLiteral("CreationType"), QStringLiteral("E"));
    }
}

void invoiceParties(QDomElement aRoot, const std::optional<customer_record_type>& aSeller,
                    const std::optional<customer_record_type>& aBuyer)
{
    QDomElement parties = ediChild(aRoot, QStringLiteral("Invoice-Parties"));
    // One card fills all three roles, so Buyer, Payer and Invoicee differ only in their element
    // names.
    if (aBuyer)
        for (const char* name : {"Buyer", "Payer", "Invoicee"})
            party(parties, QString::fromLatin1(name), *aBuyer, false, false);
    if (aSeller) {
        party(parties, QStringLiteral("Seller"), *aSeller, true, false);
        party(parties, QStringLiteral("Payee"), *aSeller, true, true);
    }
}

// The VAT and the net amount of the lines of one rate, summed as the lines are written.
struct RateTotal {
    // The text from rateText, compared as a string, which avoids matching floating-point rates.
    QString Rate;
    double Tax = 0;
    double Net = 0;
};

struct LineTotals {
    int Count = 0;
    // Quantities are added whatever their unit: 2 kg and 3 pieces make 5.
    double Units = 0;
    std::vector<RateTotal> Rates;  // in the order of the rates' first lines
};

void addToRate(std::vector<RateTotal>& aRates, const QString& aRate, double aTax, double aNet)
{
    auto it = std::find_if(aRates.begin(), aRates.end(), [&](const RateTotal& r) { return r.Rate == aRate; });
    // A rate not met before is added at the end, which keeps the order of first appearance; insert
    // returns an iterator that is valid even after the vector has grown.
    if (it == aRates.end())
        it = aRates.insert(aRates.end(), RateTotal{aRate});
    it->Tax += aTax;
    it->Net += aNet;
}

// The rounding ediLineMoney does before it prints, so the rate totals add up the rounded line
// amounts. With two decimals, two lines of 0.126 add 0.13 each and total 0.26, not 0.25.
double lineMoney(double aValue) { return RoundMoney(SalePriceDecimals, MoneyRoundingMode, aValue); }

// The lines in line order; answers their count, the sum of their quantities and their
// amounts by rate.
LineTotals lines(QDomElement aRoot, EdiFiles& aFiles, const invoice_header_record_type& h)
{
    QDomElement list = ediChild(aRoot, QStringLiteral("Invoice-Lines"));
    LineTotals t;
    int& count = t.Count;
    forEachInvoiceLine(aFiles.Lines, h.InvCode, [&](const invoice_detail_record_type& l) {
        product_header_record_type product{};
        // A line without a product card is still exported, but without EAN and as type SV. A
        // carded line with a bar code of the wrong length ends the whole export.
        const bool carded = ediFindProduct(aFiles.Prod, l, product);
        if (carded)
            ediCheckBarCode(product);
        const EdiLineAmounts a = ediLineAmounts(l);
        // Line must be appended anew each time; ediChild would find the first one and every
        // invoice line would overwrite it.
        QDomElement item = ediChild(ediAppend(list, QStringLiteral("Line")), QStringLiteral("Line-Item"));
        ediText(item, QStringLiteral("LineNumber"), QString::number(++count));
        if (carded)
            ediText(item, QStringLiteral("EAN"), product.BarCode.text());
        ediText(item, QStringLiteral("SupplierItemCode"), l.Item.ProdCode.text());
        ediText(item, QStringLiteral("ItemDescription"), l.Item.Name.text());
        ediText(item, QStringLiteral("ItemType"), carded ? QStringLiteral("CU") : QStringLiteral("SV"));
        ediText(item, QStringLiteral("InvoiceQuantity"), ediFixed(a.q, 3));
        ediText(item, QStringLiteral("InvoiceUnitNetPrice"), ediLineMoney(a.n / 100));
        ediText(item, QStringLiteral("InvoiceUnitGrossPrice"), ediLineMoney(a.g / 100));
        if (const QString unit = ediUnitCode(l.Item.Measure.text(), QStringLiteral("PCE")); !unit.isEmpty())
            ediText(item, QStringLiteral("UnitOfMeasure"), unit);
        const QString rate = rateText(aFiles.Dedu, l.UnitSale.Tax.Code);
        // Amounts use the already rounded quantity, the one written above, and the division turns
        // cents into currency units. With q = 3, n = 100 and a unit VAT of 21, tax is 0.63, net
        // 3.00 and gross 3.63.
        const double tax = a.q * l.UnitSale.Tax.Amnt / 100;
        const double net = a.q * a.n / 100;
        ediText(item, QStringLiteral("TaxRate"), rate);
        ediText(item, QStringLiteral("TaxCategoryCode"), QStringLiteral("S"));
        ediText(item, QStringLiteral("TaxAmount"), ediLineMoney(tax));
        ediText(item, QStringLiteral("NetAmount"), ediLineMoney(net));
        ediText(item, QStringLiteral("GrossAmount"), ediLineMoney(a.q * a.g / 100));
        // An empty line would add a rate of nothing to the summary.
        if (lineMoney(tax) != 0 || lineMoney(net) != 0)
            addToRate(t.Rates, rate, lineMoney(tax), lineMoney(net));
        // Lines without amounts count here too, although they add no rate.
        t.Units += a.q;
        return true;
    });
    return t;
}

void taxSummaryLine(QDomElement aSummary, const QString& aRate, const QString& aTax, const QString& aTaxable)
{
    // Appended, not looked up, because an invoice with several rates needs several elements of
    // this name.
    QDomElement line = ediAppend(aSummary, QStringLiteral("Tax-Summary-Line"));
    ediText(line, QStringLiteral("TaxRate"), aRate);
    ediText(line, QStringLiteral("TaxCategoryCode"), QStringLiteral("S"));
    ediText(line, QStringLiteral("TaxAmount"), aTax);
    ediText(line, QStringLiteral("TaxableAmount"), aTaxable);
}

// One summary line per VAT rate of the lines; an invoice without amounts on its lines is
// summed by its header.
void summary(QDomElement aRoot, TVexaBtrieve& aDedu, const invoice_header_record_type& h, const LineTotals& aLines)
{
    QDomElement s = ediChild(aRoot, QStringLiteral("Invoice-Summary"));
    ediText(s, QStringLiteral("TotalLines"), QString::number(aLines.Count));
    // Despite the element's name, this is the sum of the line quantities, not money.
    ediText(s, QStringLiteral("TotalInvoicedAmount"), ediFixed(aLines.Units, 3));
    // The three money totals come from the invoice header, not from the lines. An Amount of
    // 1210000 with a tax of 210000 gives 100.00, 21.00 and 121.00.
    ediText(s, QStringLiteral("TotalNetAmount"), ediHeaderMoney(h.Amount - h.Tax.Amnt));
    ediText(s, QStringLiteral("TotalTaxAmount"), ediHeaderMoney(h.Tax.Amnt));
    ediText(s, QStringLiteral("TotalGrossAmount"), ediHeaderMoney(h.Amount));
    QDomElement taxes = ediChild(s, QStringLiteral("Tax-Summary"));
    // Rates is empty when there are no lines or all of them round to zero; the loop below then
    // adds nothing, so the header's line is the only one.
    if (aLines.Rates.empty())
        taxSummaryLine(taxes, rateText(aDedu, h.Tax.Code), ediHeaderMoney(h.Tax.Amnt),
                       ediHeaderMoney(h.Amount - h.Tax.Amnt));
    // Sums are cut to two decimals only here, after adding, so the finer line decimals still count
    // in the total.
    const auto money = [](double aValue) { return ediFixed(RoundMoney(2, MoneyRoundingMode, aValue), 2); };
    for (const RateTotal& r : aLines.Rates)
        taxSummaryLine(taxes, r.Rate, money(r.Tax), money(r.Net));
}

}  // namespace

QDomDocument EdiSoftDocument(EdiFiles& aFiles, const QString& aInvoiceCode,
                             const std::function<void(const QDomDocument&)>& aStarted)
{
    invoice_header_record_type h{};
    if (!ediFindInvoice(aFiles.Invc, aInvoiceCode, h))
        throw EVexadorException(1052, QStringLiteral("Sąskaitos"), ediQuoted(aInvoiceCode));
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.appendChild(doc.createElement(QStringLiteral("Document-Invoice"))).toElement();
    // Copies of a QDomDocument share one tree, so a receiver that keeps its copy also sees the
    // elements added later, including those written before a check raises.
    if (aStarted)
        aStarted(doc);

    // The seller is looked up by the invoice's Customer code and the buyer by its Payee code. A
    // missing card gives nullopt, and the writers below skip that party.
    const std::optional<customer_record_type> seller = ediCustomer(aFiles.Cust, h.Customer.Code);
    const std::optional<customer_record_type> buyer = ediCustomer(aFiles.Cust, h.Payee.Code);
    header(root, h);
    delivery(root, aFiles.Cust, h);
    documentParties(root, seller, buyer);
    invoiceParties(root, seller, buyer);
    // lines() is evaluated as an argument, before the body of summary runs, so Invoice-Lines
    // precedes Invoice-Summary and the totals are complete.
    summary(root, aFiles.Dedu, h, lines(root, aFiles, h));
    return doc;
}

QString EdiSoftDefaultFolder()
{
    // The added slash lets a root that ends in the searched directory match as well. The export
    // folder then lies beside that directory; without a match it lies below the root, as in
    // "D:/WORK/EdiConnector/export/" for "D:/WORK". The closing slash is needed because
    // ediFileName adds none.
    const QString root = ProgramRoot + u'/';
    const qsizetype at = root.indexOf(QStringLiteral("/VEXADOR/"));
    return (at >= 0 ? root.left(at) : ProgramRoot) + QStringLiteral("/EdiConnector/export/");
}

}  // namespace vx

// The braces fill Kind by position, so they must follow the order of its fields. The fifth text is
// the settings key of the remembered folder; another text would make the dialog look elsewhere.
// ProgramRoot must be set before construction, since the default folder is worked out here.
TInvoiceSendForm::TInvoiceSendForm(QWidget* aOwner)
    : TInvoiceEdiForm(aOwner,
                      {"InvoiceSendForm", "Sąskaita ---> ediSoft", bbiSEND, "ediSoft katalogas", "ediSoft", ".XML"},
                      vx::EdiSoftDefaultFolder())
{
    PostAfterCreate();
}

QDomDocument TInvoiceSendForm::BuildDocument(vx::EdiFiles& aFiles, const QString& aInvoiceCode,
                                             const std::function<void(const QDomDocument&)>& aStarted)
{
    // Errors pass through unchanged to OKClick, which shows them and raises them on.
    return vx::EdiSoftDocument(aFiles, aInvoiceCode, aStarted);
}

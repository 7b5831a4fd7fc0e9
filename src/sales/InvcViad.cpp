/*
 * Turns one sales invoice into an XML tree for the channel and supplies the dialog that picks its
 * kind. ViadaDocument finds the header by code, opens the root, reads the seller's and buyer's
 * cards and hands them to envelope, viadHeader, details and footer, which append to the same tree
 * in document order. A failed check throws from whichever step meets it, so the caller gets a
 * whole document or an exception. The form adds the user's part: Options joins the radio choice
 * with the stored settings for each document built.
 */
#include "sales/InvcViad.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSettings>

#include "data/Cust_Dat.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "ledger/TownList.h"
#include "sales/Inv_Low.h"
#include "sales/InvcEdiXml.h"

#include <optional>

namespace vx {

namespace {

// "2024-03-05T00:00:00"; a zero date keeps its time.
QString viadaDate(int32_t aDate) { return ediDate(aDate) + QStringLiteral("T00:00:00"); }

// The waybill choice wins over the invoice's status: a 'G' invoice goes out as "31" when sent as a
// waybill, and as "29" only when sent as a VAT invoice.
QString documentType(const invoice_header_record_type& h, bool aWaybill)
{
    if (aWaybill)
        return QStringLiteral("31");
    return h.Status == 'G' ? QStringLiteral("29") : QStringLiteral("30");
}

// The postal code the channel routes by: error 1087 when neither the card nor its address
// gives one.
QString requiredPostalCode(const customer_record_type& aCard)
{
    const QString code = ViadaPostalCode(aCard);
    if (code.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Kliento ") + ediQuoted(aCard.Code.text()) +
                                          QStringLiteral(" pašto kodas"));
    return code;
}

// aCode is the caller's choice: viadParty gives the registration digits, viadDelivery the card's
// own code. Passing QDomElement by value still changes the caller's tree, since a copy refers to
// the same node.
void dataBySender(QDomElement aParent, const QString& aCode, const customer_record_type& aCard, const QString& aMail)
{
    QDomElement d = ediChild(aParent, QStringLiteral("DataBySender"));
    ediText(d, QStringLiteral("Code"), aCode);
    ediText(d, QStringLiteral("Name"), aCard.Name.text());
    ediText(d, QStringLiteral("Mail"), aMail);
    ediText(d, QStringLiteral("Address"), ediJoinedAddress(aCard));
}

// A party with its tax and registration codes, its address (with the country, with the
// street) and what the sender knows of it.
struct PartyShape {
    // With both flags left false the address holds just the city and postal code, as for Receiver
    // and Buyer. Sender adds the street, Payer the country, and Seller both.
    bool Country = false;
    bool Street = false;
};
void viadParty(QDomElement aParent, const QString& aName, const customer_record_type& aCard, const QString& aMail,
           PartyShape aShape)
{
    QDomElement p = ediChild(aParent, aName);
    // Taken once because the same digits are written twice, as the registration code here and as
    // the Code of DataBySender below.
    const QString digits = ediRegistrationDigits(aCard);
    ediText(p, QStringLiteral("CompanyTaxCode"), ediVatCode(aCard));
    ediText(p, QStringLiteral("CompanyRegistrationCode"), digits);
    QDomElement a = ediChild(p, QStringLiteral("Address"));
    ediText(a, QStringLiteral("City"), ViadaCity(aCard));
    if (aShape.Country) {
        ediText(a, QStringLiteral("Country"), QStringLiteral("Lithuania"));
        ediText(a, QStringLiteral("CountryCode"), QStringLiteral("LT"));
    }
    // Throws 1087 in the middle of the party. The half-built tree is then dropped, as
    // ViadaDocument never gets to return it.
    ediText(a, QStringLiteral("PostalCode"), requiredPostalCode(aCard));
    if (aShape.Street)
        ediText(a, QStringLiteral("StreetAddressOne"), ediJoinedAddress(aCard));
    dataBySender(p, digits, aCard, aMail);
}

// A party whose card was not found is left out without an error, while the Receivers element is
// created even when it stays empty.
void envelope(QDomElement aRoot, const std::optional<customer_record_type>& aSeller,
              const std::optional<customer_record_type>& aBuyer, const ViadaOptions& o)
{
    QDomElement env = ediChild(aRoot, QStringLiteral("Envelope"));
    if (aSeller)
        viadParty(env, QStringLiteral("Sender"), *aSeller, o.SenderMail, {.Street = true});
    QDomElement receivers = ediChild(env, QStringLiteral("Receivers"));
    if (aBuyer)
        viadParty(receivers, QStringLiteral("Receiver"), *aBuyer, o.ReceiverMail, {});
}

// Unlike viadParty this writes no tax or registration codes, and its postal code comes straight
// from ViadaPostalCode, so an empty one does not stop the export here.
void viadDelivery(QDomElement aParties, const customer_record_type& aPlace, const ViadaOptions& o)
{
    QDomElement d = ediChild(aParties, QStringLiteral("Delivery"));
    QDomElement a = ediChild(d, QStringLiteral("Address"));
    ediText(a, QStringLiteral("City"), ViadaCity(aPlace));
    ediText(a, QStringLiteral("Country"), QStringLiteral("Lithuania"));
    ediText(a, QStringLiteral("Name"), aPlace.Name.text());
    ediText(a, QStringLiteral("PostalCode"), ViadaPostalCode(aPlace));
    ediText(a, QStringLiteral("StreetAddressOne"), ediJoinedAddress(aPlace));
    dataBySender(d, aPlace.Code.text(), aPlace, o.SenderMail);
}

void viadHeader(QDomElement aDocument, TVexaBtrieve& aCust, const invoice_header_record_type& h,
            const std::optional<customer_record_type>& aSeller, const std::optional<customer_record_type>& aBuyer,
            const ViadaOptions& o)
{
    QDomElement head = ediChild(aDocument, QStringLiteral("Header"));
    ediText(head, QStringLiteral("DocumentNumber"), h.InvCode.text());
    ediText(head, QStringLiteral("OriginalDocumentId"), QString());
    ediText(head, QStringLiteral("DocumentType"), documentType(h, o.Waybill));
    ediText(head, QStringLiteral("FunctionCode"), QStringLiteral("O"));
    ediText(head, QStringLiteral("Date"), viadaDate(h.Date));
    // The header's single date serves as both the document date and the delivery date.
    ediText(head, QStringLiteral("DeliveryDate"), viadaDate(h.Date));
    ediText(head, QStringLiteral("Currency"), QStringLiteral("EUR"));
    // The reference element exists only for an invoice that carries an order number; without one
    // it is omitted rather than left empty.
    if (const QString order = h.ediSoftOrderNo.text(); !order.isEmpty())
        ediText(head, QStringLiteral("RefDocumentNumber"), order);
    ediText(head, QStringLiteral("Notes"), QStringLiteral("PVM SĄSKAITA-FAKTŪRA"));
    QDomElement parties = ediChild(head, QStringLiteral("Parties"));
    if (aSeller)
        viadParty(parties, QStringLiteral("Seller"), *aSeller, o.SenderMail, {.Country = true, .Street = true});
    // One card fills both roles; Payer differs from Buyer only by the country. Both carry the
    // sender's mail here, whereas the envelope gives the receiver its own.
    if (aBuyer) {
        viadParty(parties, QStringLiteral("Buyer"), *aBuyer, o.SenderMail, {});
        viadParty(parties, QStringLiteral("Payer"), *aBuyer, o.SenderMail, {.Country = true});
    }
    // The delivery card is looked up last, so a missing postal code of the seller or buyer is
    // reported before any trouble with the delivery place.
    viadDelivery(parties, ediDeliveryCard(aCust, h.ediSoftDeliveryCode), o);
}

// Only lines of a positive quantity with a product card are written, numbered on.
void details(QDomElement aDocument, EdiFiles& aFiles, const invoice_header_record_type& h)
{
    QDomElement list = ediChild(aDocument, QStringLiteral("Details"));
    int count = 0;
    forEachInvoiceLine(aFiles.Lines, h.InvCode, [&](const invoice_detail_record_type& l) {
        // Cleared for each line, so no field of the previous product can carry over.
        product_header_record_type product{};
        // The quantity is tested first, which spares the product lookup for returns and zero
        // lines. A skipped line returns true just as a written one does.
        if (l.Item.Units <= 0 || !ediFindProduct(aFiles.Prod, l, product))
            return true;
        // Checked after the skip and before the element is appended: a bad bar code on a line that
        // is not exported does not stop the document.
        ediCheckBarCode(product);
        const EdiLineAmounts a = ediLineAmounts(l);
        QDomElement line = ediAppend(list, QStringLiteral("Line"));
        // Raised only for written lines, so the numbers have no gaps: when the second of three
        // lines is skipped, the third becomes 2.
        ediText(line, QStringLiteral("LineNumber"), QString::number(++count));
        QDomElement d = ediChild(ediChild(line, QStringLiteral("Item")), QStringLiteral("DataBySender"));
        ediText(d, QStringLiteral("Description"), l.Item.Name.text());
        ediText(d, QStringLiteral("Code"), product.ViadaCode.text());
        ediText(d, QStringLiteral("Barcode"), product.BarCode.text());
        if (const QString unit = ediUnitCode(l.Item.Measure.text(), QStringLiteral("VNT")); !unit.isEmpty())
            ediText(d, QStringLiteral("Unit"), unit);
        // Prices are in hundredths and per unit: a quantity of 3 at a.n = 200 gives 3 * 200 / 100
        // = 6 here and a NetPrice of 200 / 100 = 2. The tax and gross amounts below scale the same
        // way.
        const QString net = ediLineMoney(a.q * a.n / 100);
        ediText(d, QStringLiteral("InvoiceQty"), ediFixed(a.q, 3));
        ediText(d, QStringLiteral("NetPrice"), ediLineMoney(a.n / 100));
        ediText(d, QStringLiteral("VAT"), QString::number(ediVatRate(aFiles.Dedu, l.UnitSale.Tax.Code)));
        ediText(d, QStringLiteral("Discount"), QStringLiteral("0"));
        ediText(d, QStringLiteral("VATAmount"), ediLineMoney(a.q * l.UnitSale.Tax.Amnt / 100));
        ediText(d, QStringLiteral("DiscountAmount"), QStringLiteral("0"));
        ediText(d, QStringLiteral("NetAmount"), net);
        // Equal to NetAmount because the line discount is written as a constant zero.
        ediText(d, QStringLiteral("NetDiscountedAmount"), net);
        ediText(d, QStringLiteral("GrossAmount"), ediLineMoney(a.q * a.g / 100));
        return true;
    });
}

// The totals come from the header record, not from a sum over the lines. Amount includes the tax:
// 12100 with a tax of 2100 gives a net of 10000. Net and discounted net agree because
// ViadaDocument refuses a header discount.
void footer(QDomElement aDocument, const invoice_header_record_type& h)
{
    QDomElement f = ediChild(aDocument, QStringLiteral("Footer"));
    const QString net = ediHeaderMoney(h.Amount - h.Tax.Amnt);
    ediText(f, QStringLiteral("TotalNetAmount"), net);
    ediText(f, QStringLiteral("TotalNetDiscountedAmount"), net);
    ediText(f, QStringLiteral("TotalVATAmount"), ediHeaderMoney(h.Tax.Amnt));
    ediText(f, QStringLiteral("TotalGrossAmount"), ediHeaderMoney(h.Amount));
}

// The run of non-blank characters right before aAt in aText.
QString wordBefore(const QString& aText, qsizetype aAt)
{
    // Walks left until a blank or the start of the text. When aAt is 0 or another blank stands
    // right before it, the result is empty and ViadaCity drops that mark.
    qsizetype start = aAt;
    while (start > 0 && aText[start - 1] != u' ')
        --start;
    return aText.mid(start, aAt - start);
}

// The position of aMark in aText, else of aLonger; -1 for neither.
qsizetype markAt(const QString& aText, const QString& aMark, const QString& aLonger)
{
    // The longer form counts only when the short one is nowhere in the text, even if it stands
    // earlier.
    const qsizetype at = aText.indexOf(aMark);
    return at >= 0 ? at : aText.indexOf(aLonger);
}

}  // namespace

// Each source is tried only when the one before gave nothing. With no town found, "Bajorų k.,
// Trakų r." yields "Bajorų k. Trakų r.": the word before each mark is kept and the mark written in
// its short form, so " raj." also becomes " r.".
QString ViadaCity(const customer_record_type& aCard)
{
    if (const QString city = aCard.City.text(); !city.isEmpty())
        return city;
    const QString address = ediJoinedAddress(aCard);
    if (const QString town = TownInAddress(address); !town.isEmpty())
        return town;
    QString city;
    if (const qsizetype at = markAt(address, QStringLiteral(" k."), QStringLiteral(" km.")); at >= 0)
        if (const QString village = wordBefore(address, at); !village.isEmpty())
            city += village + QStringLiteral(" k. ");
    if (const qsizetype at = markAt(address, QStringLiteral(" r."), QStringLiteral(" raj.")); at >= 0)
        if (const QString district = wordBefore(address, at); !district.isEmpty())
            city += district + QStringLiteral(" r.");
    // Removes the blank left after a village without a district. The result is empty when the
    // address has neither mark, and callers write it as it is.
    return city.trimmed();
}

// A filled card field is returned unchanged, without a look at its form; the address is searched
// only when the field is empty.
QString ViadaPostalCode(const customer_record_type& aCard)
{
    if (const QString code = aCard.PostCode.text(); !code.isEmpty())
        return code;
    return PostalCodeInAddress(ediJoinedAddress(aCard));
}

QDomDocument ViadaDocument(EdiFiles& aFiles, const QString& aInvoiceCode, const ViadaOptions& aOptions,
                           const std::function<void(const QDomDocument&)>& aStarted)
{
    invoice_header_record_type h{};
    if (!ediFindInvoice(aFiles.Invc, aInvoiceCode, h))
        throw EVexadorException(1052, QStringLiteral("Sąskaitos"), ediQuoted(aInvoiceCode));
    // Refused before anything is built, since details and footer write fixed zero discounts and
    // would misstate a discounted invoice.
    if (h.DiscAmnt != 0)
        throw EVexadorException(1143, QStringLiteral("Nuolaida perduodant sąskaitą į Viada"));
    QDomDocument doc;
    // The declaration has to be appended before the root, because children are written out in the
    // order they were added.
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    const QString rootName = QStringLiteral("EdiDoc");
    QDomElement root =
        doc.appendChild(aOptions.Namespace.isEmpty() ? doc.createElement(rootName)
                                                     : doc.createElementNS(aOptions.Namespace, rootName))
            .toElement();
    // The callback sees only the declaration and the root. QDomDocument copies share one tree, so
    // a copy kept by the callback fills up as the steps below run, and stays partly filled if one
    // of them throws.
    if (aStarted)
        aStarted(doc);

    const std::optional<customer_record_type> seller = ediCustomer(aFiles.Cust, h.Customer.Code);
    const std::optional<customer_record_type> buyer = ediCustomer(aFiles.Cust, h.Payee.Code);
    envelope(root, seller, buyer, aOptions);
    QDomElement document = ediChild(root, QStringLiteral("Document"));
    viadHeader(document, aFiles.Cust, h, seller, buyer, aOptions);
    details(document, aFiles, h);
    footer(document, h);
    return doc;
}

QString ViadaDefaultFolder() { return ProgramRoot + QStringLiteral("/Viada/export/"); }

}  // namespace vx

TInvoiceViadaForm::TInvoiceViadaForm(QWidget* aOwner)
    : TInvoiceEdiForm(aOwner,
                      {"InvoiceViadaForm", "Sąskaita ---> Viada", bbiVIADA, "VIADA katalogas", "Viada", ".xml"},
                      vx::ViadaDefaultFolder())
{
    rzrgDocType = new QGroupBox(QStringLiteral("Siunčiamas dokumentas"), GroupBox1);
    rzrgDocType->setObjectName(QStringLiteral("rzrgDocType"));
    rzrgDocTypeButtons = new QButtonGroup(rzrgDocType);
    auto* row = new QHBoxLayout(rzrgDocType);
    const QString kinds[] = {QStringLiteral("Važtaraštis"), QStringLiteral("PVM SF")};
    // The button ids are what Options reads: 0 is the waybill and 1 the VAT invoice, so the order
    // of kinds must not change alone.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(kinds[i], rzrgDocType);
        rzrgDocTypeButtons->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch(1);
    rzrgDocTypeButtons->button(0)->setChecked(true);
    grid->addWidget(rzrgDocType, 1, 0, 1, 2, Qt::AlignTop);
    // The dialog grows in height only.
    setMaximumWidth(std::max(minimumSizeHint().width(), width()));
    PostAfterCreate();
}

vx::ViadaOptions TInvoiceViadaForm::Options() const
{
    vx::ViadaOptions o;
    // Anything but id 1 means a waybill, including the -1 that checkedId gives when no button is
    // checked.
    o.Waybill = rzrgDocTypeButtons->checkedId() != 1;
    const auto settings = openSettings();
    const QString key = DialogKey() + u'/';
    // A key that is not stored gives an empty string, and an empty namespace makes ViadaDocument
    // create a plain root.
    o.Namespace = settings->value(key + QStringLiteral("Namespace")).toString();
    o.SenderMail = settings->value(key + QStringLiteral("SenderMail")).toString();
    o.ReceiverMail = settings->value(key + QStringLiteral("ReceiverMail")).toString();
    return o;
}

// Options is read anew for each document, so a changed radio button or setting takes effect on the
// next one.
QDomDocument TInvoiceViadaForm::BuildDocument(vx::EdiFiles& aFiles, const QString& aInvoiceCode,
                                              const std::function<void(const QDomDocument&)>& aStarted)
{
    return vx::ViadaDocument(aFiles, aInvoiceCode, Options(), aStarted);
}

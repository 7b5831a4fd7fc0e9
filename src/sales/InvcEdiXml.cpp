/*
 * Turns invoice, customer and product records into the texts and DOM elements an EDI invoice is
 * made of. A builder finds its records by code, formats their values without the locale and hangs
 * them into the tree through ediChild, ediText and ediAppend; ediFileName and ediSave come last,
 * when the tree is whole. Plain look-ups answer false for a missing record, while the delivery
 * card, the bar code check and the file write raise. Money texts follow the program-wide
 * SalePriceDecimals and MoneyRoundingMode.
 */
#include "sales/InvcEdiXml.h"

#include "data/Cust_Dat.h"
#include "data/DcmRound.h"
#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "data/TaxMode.h"
#include "data/Vexa_DB.h"
#include "ledger/VatCodes.h"
#include "platform/files/WholeFile.h"

#include <cmath>
#include <cstring>

namespace vx {

QString ediFixed(double aValue, int aDecimals)
{
    // QString::number ignores the locale; a value that rounds to zero keeps no sign.
    QString text = QString::number(aValue, 'f', aDecimals);
    // The text is a zero when everything but the sign and the point is "0": "-0.00" has 5
    // characters and 3 zeros, 5 - 2; without decimals "-0" has 2 and 1, 2 - 1.
    if (text.startsWith(u'-') && text.count(u'0') == text.size() - (aDecimals > 0 ? 2 : 1))
        text.remove(0, 1);
    return text;
}

QString ediHeaderMoney(int64_t aAmount) { return ediFixed(double(aAmount) / 10000.0, 2); }

QString ediDate(int32_t aDate) { return IntDate2DotStr(aDate).replace(u'.', u'-'); }

QString ediLineMoney(double aValue) { return ediFixed(RoundMoney(SalePriceDecimals, MoneyRoundingMode, aValue), 4); }

EdiLineAmounts ediLineAmounts(const invoice_detail_record_type& aLine)
{
    EdiLineAmounts a;
    a.q = RoundMoney(3, MoneyRoundingMode, Fixed2Float(aLine.Item.Decimal, aLine.Item.Units));
    const double price = aLine.UnitSale.Price - aLine.UnitSale.DiscAmnt;
    const bool included = taxIncluded(aLine.UnitSale.Tax.Mode);
    // Tax.Amnt is the VAT of one unit. A discounted price of 121 with 21 VAT included gives n =
    // 100 and g = 121; a price of 100 without VAT gives the same pair.
    a.n = included ? price - aLine.UnitSale.Tax.Amnt : price;
    a.g = included ? price : price + aLine.UnitSale.Tax.Amnt;
    return a;
}

QString ediUnitCode(const QString& aMeasure, const QString& aPieceCode)
{
    const QString unit = LtUpperCase(aMeasure);
    // KG is tested first, so a measure that holds both texts becomes KGM.
    if (unit.contains(QLatin1String("KG")))
        return QStringLiteral("KGM");
    if (unit.contains(QLatin1String("VNT")))
        return aPieceCode;
    return unit;
}

int ediVatRate(TVexaBtrieve& aDedu, const code_type& aTaxCode)
{
    // The code stands in for its group until a record with a non-empty group is found, so a failed
    // look-up still has something to compare.
    QByteArray group = aTaxCode.raw();
    if (!aTaxCode.isEmpty()) {
        TKeyBuff key{};
        std::memcpy(key, aTaxCode.Chars, sizeof aTaxCode.Chars);
        deduction_record_type code{};
        int32_t ref = 0;
        aDedu.FindRecord(keys::WDED::Code, key, ref, &code);
        if (aDedu.IsamOK && !code.GroupCode.isEmpty())
            group = code.GroupCode.raw();
    }
    for (const isaf_vat_code_type& entry : iSafVatCodeList)
        if (group == entry.Code)
            return int(std::trunc(entry.Rate));
    return 21;
}

bool ediFindInvoice(TVexaBtrieve& aInvc, const QString& aCode, invoice_header_record_type& aInvoice)
{
    TKeyBuff key{};
    // The cut to the field's size bounds the copy into the key; a shorter code leaves the rest of
    // the key zero.
    const QByteArray code = String2Kbl(aCode).left(int(sizeof aInvoice.InvCode.Chars));
    std::memcpy(key, code.constData(), std::size_t(code.size()));
    int32_t ref = 0;
    aInvc.FindRecord(keys::INVC::InvCode, key, ref, &aInvoice);
    return aInvc.IsamOK;
}

bool ediFindCustomer(TVexaBtrieve& aCust, const code_type& aCode, customer_record_type& aCard)
{
    if (aCode.isEmpty())
        return false;
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    int32_t ref = 0;
    aCust.FindRecord(keys::CUST::Code, key, ref, &aCard);
    return aCust.IsamOK;
}

bool ediFindProduct(TVexaBtrieve& aProd, const invoice_detail_record_type& aLine, product_header_record_type& aCard)
{
    // Only the three fields that make up the composite key are filled; Record2Key takes the key
    // from this probe.
    product_header_record_type probe{};
    probe.CtrlAcct = aLine.Item.CtrlAcct;
    probe.ProdCode = aLine.Item.ProdCode;
    probe.Store = aLine.Item.Store;
    TKeyBuff key{};
    Record2Key(dbPDHD, &probe, keys::PDHD::CtrlAcctProdCodeStore, key);
    int32_t ref = 0;
    aProd.FindRecord(keys::PDHD::CtrlAcctProdCodeStore, key, ref, &aCard);
    return aProd.IsamOK;
}

std::optional<customer_record_type> ediCustomer(TVexaBtrieve& aCust, const code_type& aCode)
{
    customer_record_type c{};
    if (!ediFindCustomer(aCust, aCode, c))
        return std::nullopt;
    return c;
}

customer_record_type ediDeliveryCard(TVexaBtrieve& aCust, const code_type& aCode)
{
    if (aCode.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Pristatymo vietos"));
    const std::optional<customer_record_type> place = ediCustomer(aCust, aCode);
    if (!place)
        throw EVexadorException(1052, QStringLiteral("Pristatymo vietos"), ediQuoted(aCode.text()));
    return *place;
}

// The extern declaration in the header gives these constants external linkage, which a const at
// namespace scope would otherwise lack.
const QString kEdiCodeLow = QStringLiteral("0000000000000");
const QString kEdiCodeHigh = QStringLiteral("9999999999999");

QString ediQuoted(const QString& aText) { return u'"' + aText + u'"'; }

void ediCheckBarCode(const product_header_record_type& aCard)
{
    // Any 13 characters pass: the partner checks the digits.
    if (aCard.BarCode.raw().size() != 13)
        throw EVexadorException(1017,
                                QStringLiteral("Atsargų kortelės ") + ediQuoted(aCard.ProdCode.text()) +
                                    QStringLiteral(" Barkodas ") + ediQuoted(aCard.BarCode.text()),
                                kEdiCodeLow, kEdiCodeHigh);
}

QString ediIln(const customer_record_type& aCard)
{
    QString text;
    ILN2String(aCard.ILNcode, text);
    return text;
}

QString ediRegistrationDigits(const customer_record_type& aCard)
{
    QString digits;
    // Only the first 35 characters are looked at, and only 0 to 9 are kept: "LT 123-45" gives
    // "12345".
    for (QChar c : aCard._Register.text().left(35))
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

QString ediVatCode(const customer_record_type& aCard) { return aCard.newVATRegisterCode.text().trimmed(); }

QString ediJoinedAddress(const customer_record_type& aCard)
{
    QString joined;
    for (const address_line_type& line : aCard.Location.Address)
        joined += line.text() + u' ';
    // Only the ends are trimmed, so an empty middle line leaves two blanks between its neighbours.
    return joined.trimmed();
}

QDomElement ediAppend(QDomElement aParent, const QString& aName)
{
    // Written without a namespace of its own, the element is read in the root's default one.
    return aParent.appendChild(aParent.ownerDocument().createElement(aName)).toElement();
}

QDomElement ediChild(QDomElement aParent, const QString& aName)
{
    // Only direct children are searched, so the same name deeper in the tree is not taken by
    // mistake.
    QDomElement found = aParent.firstChildElement(aName);
    return found.isNull() ? ediAppend(aParent, aName) : found;
}

QDomElement ediText(QDomElement aParent, const QString& aName, const QString& aText)
{
    QDomElement e = ediChild(aParent, aName);
    // The element itself stays, and with it its place among its siblings; only its content is
    // replaced. An empty aText leaves an empty element, so callers that want none must skip the
    // call.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    if (!aText.isEmpty())
        e.appendChild(e.ownerDocument().createTextNode(aText));
    return e;
}

QString ediFileName(const QString& aFolderText, const QString& aInvoiceCode, const QString& aExtension)
{
    // The folder text is joined as it stands, so it must already end with a separator.
    return aFolderText + QStringLiteral("INVOICE_") + DocumentFileNamePart(aInvoiceCode) + aExtension;
}

void ediSave(const QDomDocument& aDoc, const QString& aFile)
{
    if (!writeWholeFile(aFile, aDoc.toByteArray(1)))
        throw EEdiFileError(QStringLiteral("Nepavyko įrašyti failo %1").arg(aFile));
}

}  // namespace vx

/*
 * Holds the pieces that the sales and the purchase invoice sections share. The writing functions
 * add elements to an XML block the caller has open, and the finders answer copies of records, or
 * nothing when there is no match. The Each functions walk one document's or card's lines along a
 * key, starting at its first line and ending at the first line that belongs elsewhere, so they
 * rely on the key keeping those lines together.
 */
#include "taxreports/SaftInvoiceParts.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "taxreports/SaftParty.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

namespace vx::saft {

// Both totals only grow, since a negative net is subtracted. A net of -500 adds 500 to the credit
// side, or to the debit side for a returned document; 0 changes nothing.
void AddSaftDocumentNet(std::int64_t aNet, bool aReturned, std::int64_t& aDebit, std::int64_t& aCredit)
{
    if (aNet > 0)
        (aReturned ? aCredit : aDebit) += aNet;
    else
        (aReturned ? aDebit : aCredit) -= aNet;
}

QString SaftInvoiceType(bool aCredit, const customer_record_type& aCard)
{
    if (Code2String(aCard.Proprty) == QLatin1String("ADVNTR"))
        return aCredit ? QStringLiteral("VK") : QStringLiteral("VS");
    return aCredit ? QStringLiteral("KS") : QStringLiteral("SF");
}

void WriteSaftInvoiceParty(SaftXml& aXml, const QString& aElement, const QString& aIdElement, const QString& aId,
                           const customer_record_type& aCard)
{
    QString registration = aCard.newVATRegisterCode.text().trimmed();
    QString type = QStringLiteral("PVM");
    // Each fallback sets the number and its type together, so that TaxType always tells which kind
    // of number was written. The party's own code comes last and is written as it is.
    if (registration.isEmpty()) {
        registration = SaftRegistrationDigits(aCard._Register.text());
        type = QStringLiteral("MMR");
    }
    if (registration.isEmpty()) {
        registration = Code2String(aCard.Code);
        type = QStringLiteral("KT");
    }
    aXml.start(aElement);
    aXml.text(aIdElement, aId);
    aXml.text(QStringLiteral("TaxRegistrationNumber"), registration);
    aXml.text(QStringLiteral("TaxType"), type);
    aXml.text(QStringLiteral("Country"), SaftCountryCode(aCard, true));
    aXml.close();
}

// Writes into a block that the caller opens and closes; only TaxAmount is opened and closed here.
void WriteSaftTaxInformation(SaftXml& aXml, const QString& aCode, const QString& aPercent, const QString& aBase,
                             const QString& aVat)
{
    aXml.text(QStringLiteral("TaxCode"), aCode);
    // This rate text is a marker and not a number, so the element is left out.
    if (aPercent != QLatin1String("xsi:nil"))
        aXml.text(QStringLiteral("TaxPercentage"), aPercent);
    aXml.text(QStringLiteral("TaxBase"), aBase);
    aXml.start(QStringLiteral("TaxAmount"));
    aXml.text(QStringLiteral("Amount"), aVat);
    aXml.close();
}

std::optional<product_header_record_type> FindSaftProductCard(SaftRun& aRun, const code_type& aCtrlAcct,
                                                              const product_code_type& aProduct,
                                                              const code_type& aStore)
{
    if (aProduct.isEmpty())
        return std::nullopt;
    product_header_record_type key{};
    key.CtrlAcct = aCtrlAcct;
    key.ProdCode = aProduct;
    key.Store = aStore;
    TKeyBuff image{};
    Record2Key(dbPDHD, &key, keys::PDHD::CtrlAcctProdCodeStore, image);
    TVexaBtrieve& cards = aRun.file(dbPDHD);
    // The search uses the full key length, so control account, product and store must all match.
    if (!findEqual(cards, keys::PDHD::CtrlAcctProdCodeStore, image,
                   std::size_t(KeyLength(dbPDHD, keys::PDHD::CtrlAcctProdCodeStore))))
        return std::nullopt;
    return rec<product_header_record_type>(cards);
}

QString SaftProductCode(const code_type& aCtrlAcct, const product_code_type& aProduct, const code_type& aStore)
{
    // The order differs from the parameters': account "2040", product "P1" and store "S" give
    // "P1:S:2040".
    return aProduct.text() + u':' + Code2String(aStore) + u':' + Code2String(aCtrlAcct);
}

std::optional<customer_record_type> FindSaftPartyCard(SaftRun& aRun, const code_type& aCode)
{
    TVexaBtrieve& customers = aRun.file(dbCUST);
    if (!vx::findByCode(customers, keys::CUST::Code, aCode.raw()))
        return std::nullopt;
    return rec<customer_record_type>(customers);
}

void EachSaftPurchaseLine(SaftRun& aRun, const long_code_type& aCode,
                          const std::function<void(const purchase_detail_record_type&)>& aEach)
{
    TVexaBtrieve& lines = aRun.file(dbPCLN);
    // Only the code part of the key is given, without a line number, so the search lands on the
    // purchase's first line. For a purchase without lines it lands on another one's line or on
    // none, and aEach is not called.
    for (bool ok = findGreaterOrEqual(lines, keys::PCLN::PrchCodeLineNo, aCode.Chars, sizeof aCode.Chars); ok;
         ok = lines.NextRecord()) {
        // The line is a copy, but the walk goes on from the file's position, so aEach must not
        // move dbPCLN.
        const purchase_detail_record_type line = rec<purchase_detail_record_type>(lines);
        if (line.PrchCode.raw() != aCode.raw())
            break;
        aEach(line);
    }
}

void EachSaftInvoiceLine(SaftRun& aRun, const long_code_type& aCode,
                         const std::function<void(const invoice_detail_record_type&)>& aEach)
{
    TVexaBtrieve& lines = aRun.file(dbINLN);
    // Works as the purchase walk does, by the invoice code alone; here aEach must leave the
    // position of dbINLN as it is.
    for (bool ok = findGreaterOrEqual(lines, keys::INLN::InvCodeLineNo, aCode.Chars, sizeof aCode.Chars); ok;
         ok = lines.NextRecord()) {
        const invoice_detail_record_type line = rec<invoice_detail_record_type>(lines);
        if (line.InvCode.raw() != aCode.raw())
            break;
        aEach(line);
    }
}

void EachSaftCardLine(SaftRun& aRun, const product_header_record_type& aCard,
                      const std::function<bool(const product_line_record_type&)>& aEach)
{
    TVexaBtrieve& lines = aRun.file(dbPDLN);
    // Date and number stay zero, so that the key sorts ahead of the card's dated lines and the
    // search starts at the first of them.
    product_line_record_type from{};
    from.CtrlAcct = aCard.CtrlAcct;
    from.ProdCode = aCard.ProdCode;
    from.Store = aCard.Store;
    TKeyBuff key{};
    Record2Key(dbPDLN, &from, keys::PDLN::CtrlAcctProdCodeStoreDateNo, key);
    for (bool ok = findGreaterOrEqual(lines, keys::PDLN::CtrlAcctProdCodeStoreDateNo, key,
                                      std::size_t(KeyLength(dbPDLN, keys::PDLN::CtrlAcctProdCodeStoreDateNo)));
         ok; ok = lines.NextRecord()) {
        const product_line_record_type line = rec<product_line_record_type>(lines);
        // The card is compared before aEach is called, so aEach never sees a line of another card.
        // Its answer false ends the walk just as the next card's line does.
        if (line.ProdCode.raw() != aCard.ProdCode.raw() || line.CtrlAcct.raw() != aCard.CtrlAcct.raw() ||
            line.Store.raw() != aCard.Store.raw() || !aEach(line))
            break;
    }
}

}  // namespace vx::saft

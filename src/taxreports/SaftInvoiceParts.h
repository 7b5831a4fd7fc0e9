#pragma once
// What the audit file's sales and purchase invoices write alike: the totals of the count
// pass, the party block with its registration of three kinds, the document kind, a tax
// information block, and the product card of a line. UI thread only.
#include "data/Fld_Dat.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

struct customer_record_type;
struct invoice_detail_record_type;
struct product_header_record_type;
struct product_line_record_type;
struct purchase_detail_record_type;

namespace vx::saft {

class SaftRun;
class SaftXml;

// A document's net into the file's totals: a positive net on the debit side, on the credit
// side for a returned document, and the other way round for a net of 0 or below.
void AddSaftDocumentNet(std::int64_t aNet, bool aReturned, std::int64_t& aDebit, std::int64_t& aCredit);

// "SF" or "KS" for a credit document, "VS" or "VK" for a party of the attribute "ADVNTR".
QString SaftInvoiceType(bool aCredit, const customer_record_type& aCard);

// aElement ("CustomerInfo", "SupplierInfo") with aIdElement := aId, the party's VAT code
// ("PVM"), else its registration digits ("MMR"), else its code ("KT"), and its country.
void WriteSaftInvoiceParty(SaftXml& aXml, const QString& aElement, const QString& aIdElement, const QString& aId,
                           const customer_record_type& aCard);

// TaxCode, TaxPercentage unless the rate text is "xsi:nil", TaxBase and TaxAmount/Amount.
void WriteSaftTaxInformation(SaftXml& aXml, const QString& aCode, const QString& aPercent, const QString& aBase,
                             const QString& aVat);

// The product card of a line's control account, product and store; none without a product.
std::optional<product_header_record_type> FindSaftProductCard(SaftRun& aRun, const code_type& aCtrlAcct,
                                                              const product_code_type& aProduct,
                                                              const code_type& aStore);

// The file's name of a product: its code, store and control account joined by ":".
QString SaftProductCode(const code_type& aCtrlAcct, const product_code_type& aProduct, const code_type& aStore);

// The party's customer card, read by its code; nothing when there is none.
std::optional<customer_record_type> FindSaftPartyCard(SaftRun& aRun, const code_type& aCode);

// The lines of purchase aCode in their order, each a copy.
void EachSaftPurchaseLine(SaftRun& aRun, const long_code_type& aCode,
                          const std::function<void(const purchase_detail_record_type&)>& aEach);
// The lines of sales invoice aCode in their order, each a copy.
void EachSaftInvoiceLine(SaftRun& aRun, const long_code_type& aCode,
                         const std::function<void(const invoice_detail_record_type&)>& aEach);
// The card's stock lines in the order of its line key (date, then number), each a copy,
// while aEach answers true.
void EachSaftCardLine(SaftRun& aRun, const product_header_record_type& aCard,
                      const std::function<bool(const product_line_record_type&)>& aEach);

}  // namespace vx::saft

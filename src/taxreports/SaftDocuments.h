#pragma once
// The audit file's checks and lookups on the documents and cards its sections write: a tax
// code's VAT classifier entry under the file's rules, whether a product card is an expense
// card, whether an asset was in use in the reported period, and the GL transaction a
// purchase invoice reached the ledger by. They read through the run's own files; a failed
// check raises EVexadorException, which ends the run. UI thread only.
#include "taxreports/iSafVatCode.h"

#include <QString>
#include <cstdint>

struct fixed_assets_header_record_type;
struct mp_trans_header_record_type;
struct product_header_record_type;
struct purchase_header_record_type;

namespace vx::saft {

class SaftRun;

// The document kind words of the VAT code messages.
inline const QString SaftSaleKind = QStringLiteral("pardavimo");

// The VAT classifier code of tax code aTaxCode on document aNumber of kind aKind: the code,
// its iSafVatCodeList index and its rate text ("21", "9", ... or "xsi:nil" for no rate).
// Refusals: 1051 (not listed, no longer usable, not of the form "PVM" and digits), 1122 (the
// tax code is not a VAT code of the file), 1160 (the first formula line states another rate),
// 1143 (a formula on a code of any rate).
iSafVatCode CheckSaftVatCode(SaftRun& aRun, const code_type& aTaxCode, const QString& aKind, const QString& aNumber);

// Whether the card's stock is an expense: its control account, which must be a detail account,
// is of group 'd'. A kit card never is. 1052 for a missing account, 1093 for a summary one.
bool IsExpenseProductCard(SaftRun& aRun, const product_header_record_type& aCard);

// Whether the asset counts in the reported period: marked in use, or depreciated in one of
// its months. Monthly lines count only while the company depreciates monthly.
bool AssetInUseInPeriod(SaftRun& aRun, const fixed_assets_header_record_type& aCard);

// Whether the money document brings money in (a cash receipt order or voucher): its payer is
// then the company's customer; any other pays out, and its payee is a supplier.
bool SaftMoneyReceived(const mp_trans_header_record_type& aOrder);

// The purchase's GL transaction: its own, else that of its line on the linked debt card (the
// first line of this invoice and date), else 0. A link to no card counts as none.
std::int32_t PurchaseGlTransNo(SaftRun& aRun, const purchase_header_record_type& aPurchase);

}  // namespace vx::saft

/*
 * Answers questions the audit file's sections ask about a tax code, product card, asset, money
 * document or purchase. CheckSaftVatCode resolves a tax code to its classifier entry and throws at
 * the first rule it breaks; the asset check goes through stored depreciation lines. The files are
 * reached through the SaftRun passed in, and no state is kept here between calls.
 */
#include "taxreports/SaftDocuments.h"

#include "assets/FAssDepreciation.h"
#include "assets/FAssStoredRows.h"
#include "data/Acct_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/FAss_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "ledger/RepBal.h"
#include "ledger/VatCodes.h"
#include "purchases/Prch_Low.h"
#include "stock/ExpenseCard.h"
#include "taxreports/SaftRun.h"

namespace vx::saft {

namespace {

QString docQuoted(const QString& aText) { return u'"' + aText + u'"'; }

// "PVM" and one to three digits.
bool isVatPattern(const QString& aCode)
{
    if (aCode.size() < 4 || aCode.size() > 6 || !aCode.startsWith(QLatin1String("PVM")))
        return false;
    for (int i = 3; i < aCode.size(); ++i)
        if (aCode[i] < u'0' || aCode[i] > u'9')
            return false;
    return true;
}

}  // namespace

// The order of the checks matters: the list index must be known to be nonzero before the list is
// read, and the rate text is made only for a code that has passed them all.
iSafVatCode CheckSaftVatCode(SaftRun& aRun, const code_type& aTaxCode, const QString& aKind, const QString& aNumber)
{
    const deduction_record_type* record = aRun.taxCodes().find(aTaxCode);
    iSafVatCode out;
    out.Code = iSafClassifierCode(aTaxCode, record);
    const QString document = QStringLiteral(" (") + aKind + QStringLiteral(" sąskaita ") + aNumber + u')';
    const QString unusable = QStringLiteral(" (nenaudojamas) PVM kodas/grupė ");

    out.Index = vx::iSafVatCodeIndex(out.Code);
    if (out.Index == 0)
        throw EVexadorException(1051, unusable, Code2String(aTaxCode) + u'/' + out.Code + document);
    // A tax code without a record skips this check and is judged by its classifier code alone.
    if (record && record->TaxType != 'P')
        throw EVexadorException(1122,
                                QStringLiteral("Sąskaitos ") + docQuoted(aNumber) + QStringLiteral(" PVM kodo ") +
                                    docQuoted(Code2String(aTaxCode)) + QStringLiteral(" i.SAF-T tipas"),
                                QStringLiteral("[PVM]"));
    // Index counts from 1, with 0 for not listed, so entry 1 is element 0 of the list. A rate of
    // -99 marks an entry refused here.
    if (iSafVatCodeList[out.Index - 1].Rate == -99)
        throw EVexadorException(1051, unusable, out.Code + document);
    if (!isVatPattern(out.Code))
        throw EVexadorException(1051,
                                QStringLiteral(" ne i.SAF (4..6 simboliai, šablonas PVM[0-99]) PVM kodas/grupė "),
                                out.Code + document);
    out.Percent = iSafRateText(out.Code, out.Index, record);
    return out;
}

bool IsExpenseProductCard(SaftRun& aRun, const product_header_record_type& aCard)
{
    return vx::IsExpenseCard(aRun.file(dbACCT), aCard);
}

// A card whose mode says it is in use is accepted without reading its lines. For other modes one
// counted line with positive depreciation inside the period is enough.
bool AssetInUseInPeriod(SaftRun& aRun, const fixed_assets_header_record_type& aCard)
{
    if (aCard.Mode == faUSE_MARKED || aCard.Mode == faUSE_IN_USE)
        return true;
    // The period is compared by whole months, both ends included: a period from 15 March still
    // takes in a line of March.
    const int32_t first = IntDate2MonthIndex(aRun.Reported.From);
    const int32_t last = IntDate2MonthIndex(aRun.Reported.To);
    // A monthly line left over from before the company went quarterly is no depreciation.
    const bool quarterly = QuarterlyDepreciation();
    for (const fixed_assets_line_record_type& line : StoredAssetLines(aRun.file(dbFALN), aCard.Code)) {
        // Quarterly lines pass whichever way the company depreciates; monthly ones pass only when
        // it is not quarterly. Zero or negative depreciation shows no use.
        if (line.Depreciation <= 0 || (!faQuarterlyLine(line) && quarterly))
            continue;
        const int32_t index = faLineMonthIndex(line);
        if (index >= first && index <= last)
            return true;
    }
    return false;
}

bool SaftMoneyReceived(const mp_trans_header_record_type& aOrder)
{
    return aOrder.OrderType == 'P' || aOrder.OrderType == 'R';
}

std::int32_t PurchaseGlTransNo(SaftRun& aRun, const purchase_header_record_type& aPurchase)
{
    return purchaseRegNo(aPurchase, aRun.file(dbDCHD), aRun.file(dbDCLN));
}

}  // namespace vx::saft

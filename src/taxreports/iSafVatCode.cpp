/*
 * Finds the VAT classifier code for an invoice line, checks it against the classifier list and
 * gives the rate text for it. The code comes from the deduction record's group or else the tax
 * code, then its list index is looked up, and last the rate is compared with the record's first
 * formula line. Each mismatch throws; the public entry shows the message before passing the
 * exception on.
 */
#include "taxreports/iSafVatCode.h"

#include "data/Dedu_Dat.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "ledger/TaxCodes.h"
#include "ledger/VatCodes.h"

namespace {

iSafVatCode checkedVatCode(const QString& aKind, const QString& aNumber, const code_type& aTaxCode,
                           const deduction_record_type* aRecord)
{
    iSafVatCode out;
    out.Code = iSafClassifierCode(aTaxCode, aRecord);

    out.Index = vx::iSafVatCodeIndex(out.Code);
    // Index counts from 1 and 0 means not found, so the zero test must come before the list is
    // read at Index - 1. A rate of -99 marks an entry that is refused like an unknown code.
    if (out.Index == 0 || iSafVatCodeList[out.Index - 1].Rate == -99)
        throw EVexadorException(1051, QStringLiteral(" (nenaudojamas) PVM kodas/grupė "),
                                out.Code + QStringLiteral(" (") + aKind + QStringLiteral(" sąskaita ") + aNumber +
                                    QLatin1Char(')'));
    out.Percent = iSafRateText(out.Code, out.Index, aRecord);
    return out;
}

}  // namespace

QString iSafRateText(const QString& aCode, int aIndex, const deduction_record_type* aRecord)
{
    // aIndex must already be a valid index from 1 up; it is not checked here.
    const float rate = iSafVatCodeList[aIndex - 1].Rate;
    bool statesNoRate = rate == -1;
    if (aRecord) {
        const QString line1 = aRecord->Formulas[0].text();
        // A list rate of -1 means no rate, so a formula in the record contradicts it. Without a
        // record the list alone decides.
        if (rate == -1) {
            if (!line1.isEmpty())
                throw EVexadorException(1143, aCode, QStringLiteral("formulė"));
        } else if (line1.isEmpty() && vx::iSafNilRateIndex(aIndex)) {
            // An empty formula is accepted here only for the indexes that may go without a rate;
            // for others it goes on to the comparison below.
            statesNoRate = true;
        } else if (vx::vatRateOfFormulaLine(line1) != double(rate)) {
            throw EVexadorException(1160, line1, Float2Str6(rate));
        }
    }
    if (statesNoRate)
        return QStringLiteral("xsi:nil");
    QString text = Float2Str6(rate).replace(QLatin1Char(','), QLatin1Char('.'));
    // A whole rate loses its decimal: "21.0" becomes "21".
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QString iSafClassifierCode(const code_type& aTaxCode, const deduction_record_type* aRecord)
{
    const QString group = aRecord ? Code2String(aRecord->GroupCode) : QString();
    return group.isEmpty() ? Code2String(aTaxCode) : group;
}

iSafVatCode CheckISafVatCode(const QString& aKind, const QString& aNumber, const code_type& aTaxCode,
                             const deduction_record_type* aRecord, const TaxStatusShow& aShow)
{
    try {
        return checkedVatCode(aKind, aNumber, aTaxCode, aRecord);
    } catch (const EVexadorException& e) {
        if (aShow)
            aShow(e.message());
        // Rethrows the same exception, so the caller still has to handle it after the message was
        // shown.
        throw;
    }
}

iSafVatCode CheckISafVatCode(const QString& aKind, const QString& aNumber, const code_type& aTaxCode,
                             vx::TaxCodes& aCodes, const TaxStatusShow& aShow)
{
    return CheckISafVatCode(aKind, aNumber, aTaxCode, aCodes.find(aTaxCode), aShow);
}

#pragma once
// The VAT classifier code a tax file writes for one VAT total: the tax code's group (or the
// code itself), its index in iSafVatCodeList and the percentage text, after the checks that
// the group is listed and usable and that the code's first formula line agrees with its
// rate. A failed check raises EVexadorException; its message goes to aShow (the dialog's
// status bar) first. Any failure ends the export run: no total is written with a part of
// a code. UI thread only (the file lookup).
#include "data/Fld_Dat.h"

#include <QString>
#include <functional>

struct deduction_record_type;

namespace vx {
class TaxCodes;
}

// The document kind words of the messages.
inline const QString iSafIssuedKind = QStringLiteral("išrašyta");
inline const QString iSafReceivedKind = QStringLiteral("įsigijimo");

struct iSafVatCode {
    QString Code;     // the classifier code
    int Index = 0;    // 1-based in iSafVatCodeList
    QString Percent;  // "21", "9", ..., or "xsi:nil" for a code that states no percentage
};

using TaxStatusShow = std::function<void(const QString&)>;

// The classifier code a tax code stands for: its record's group, or the code itself when the
// record has none or there is no record (aRecord nullptr).
QString iSafClassifierCode(const code_type& aTaxCode, const deduction_record_type* aRecord);

// The rate text of list entry aIndex (1-based) for the code's record (nullptr: none, no
// formula check): "xsi:nil" for a code of any rate or a nil-rate code without a formula.
// 1143 for a formula on a code of any rate, 1160 for a formula of another rate.
QString iSafRateText(const QString& aCode, int aIndex, const deduction_record_type* aRecord);

// aKind and aNumber name the document in the messages; aRecord is the tax code's record,
// nullptr when the file holds none (no formula check then).
iSafVatCode CheckISafVatCode(const QString& aKind, const QString& aNumber, const code_type& aTaxCode,
                             const deduction_record_type* aRecord, const TaxStatusShow& aShow = {});
// The same with the record looked up by code in aCodes.
iSafVatCode CheckISafVatCode(const QString& aKind, const QString& aNumber, const code_type& aTaxCode,
                             vx::TaxCodes& aCodes, const TaxStatusShow& aShow = {});

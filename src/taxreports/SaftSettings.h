#pragma once
// The installation's settings of the audit file, kept with the other tax-file settings: the
// folder its files are offered in, the company's tax accounting basis of its header and the
// tax authority's namespace of its root. A setting left unset (or, for the basis, set to
// another letter) gives its default.
#include <QString>

inline const QString kSaftFolderSetting = QStringLiteral("TaxFiles/SaftFolder");
inline const QString kSaftTaxAccountingBasisSetting = QStringLiteral("TaxFiles/SaftTaxAccountingBasis");
inline const QString kSaftNamespaceSetting = QStringLiteral("TaxFiles/SaftNamespace");

// By default the folder "SAF-T" under the program root.
QString SaftFolderSetting();
// "K" (accrual) by default, or "P" (cash).
QString SaftTaxAccountingBasis();
// The default namespace of the file's root.
QString SaftNamespace();

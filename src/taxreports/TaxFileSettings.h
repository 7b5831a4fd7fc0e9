#pragma once
// The installation's settings of the tax files (per-user store "Kevrolith"/"Vexador", falling
// back to the system-wide one): the software company the file headers name and the tax
// authority's namespace of each file. A setting left unset gives its built-in default.
#include <QString>

inline const QString kTaxFileSoftwareCompanySetting = QStringLiteral("TaxFiles/SoftwareCompanyName");
inline const QString kiSafNamespaceSetting = QStringLiteral("TaxFiles/iSafNamespace");

// "SoftwareCompanyName" of the i.SAF, i.VAZ and SAF-T headers.
QString TaxFileSoftwareCompanyName();
// The i.SAF namespace, by default the one of the published schema.
QString iSafNamespace();

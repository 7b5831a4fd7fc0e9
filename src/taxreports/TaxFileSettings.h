#pragma once
// The installation's settings of the tax files (per-user store "Kevrolith"/"Vexador", falling
// back to the system-wide one): the software company the file headers name and the tax
// authority's namespace of each file. A setting left unset gives its built-in default.
#include <QString>

inline const QString kTaxFileSoftwareCompanySetting = QStringLiteral("TaxFiles/SoftwareCompanyName");
inline const QString kiSafNamespaceSetting = QStringLiteral("TaxFiles/iSafNamespace");
inline const QString kiVazNamespaceSetting = QStringLiteral("TaxFiles/iVazNamespace");
inline const QString kiSafFolderSetting = QStringLiteral("iSAF/Path");

// "SoftwareCompanyName" of the i.SAF, i.VAZ and SAF-T headers.
QString TaxFileSoftwareCompanyName();
// The i.SAF namespace, by default the one of the published schema.
QString iSafNamespace();
// The i.VAZ namespace, by default the one of the published schema.
QString iVazNamespace();

// The folder of the i.SAF files: the one a file was last saved into, by default the spool
// folder without its final separator. A store that cannot be read or written is passed over.
QString iSafFolderSetting();
void storeISafFolderSetting(const QString& aFolder);

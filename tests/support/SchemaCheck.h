#pragma once
// Validates a written or fixture XML file against one of the official schemas of the shared
// folder with xmllint; answers xmllint's complaints, empty when the file is valid. A
// missing xmllint or schema is a complaint too, so a test cannot pass unchecked.
#include <QString>

namespace vxtest {

// aSchema: the file name in the shared schemas folder, e.g. "camt.053.001.02.xsd".
QString schemaErrors(const QString& aXmlPath, const QString& aSchema);
// Where that schema lies in the shared folder.
QString schemaPath(const QString& aSchema);
// Where a reference data file (e.g. "saft_accounts.tsv") lies in the shared folder.
QString sharedDataPath(const QString& aName);

}  // namespace vxtest
